#pragma once

#include <QtCore/QString>

// The App Center app secret and ingestion host of this installation (configuration
// "appcenter.app_secret" and "appcenter.host"). The secret never reaches a log.
class AppCenterConfigs {
public:
    static QString getApiToken(); // kept once read
    static QString ingestionHost();
    static void resetForTest();
};
