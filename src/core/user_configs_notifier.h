#pragma once

#include <QtCore/QObject>

// Tells its watchers that the signed-in user's server switches were stored (a sign-in, a refresh
// of the client configuration, a switch changed in the settings).
class UserConfigsNotifier : public QObject {
    Q_OBJECT
public:
    static UserConfigsNotifier& instance();

signals:
    void changed();
};
