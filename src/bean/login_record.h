#pragma once

#include "bean/json_utils.h"

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <optional>

// One sign-in of the account that the server keeps: which device, when, and whether it is the
// one asking.
class LoginRecord {
public:
    qint64 id = 0;
    qint64 time = 0; // seconds
    QString deviceid;
    bool iscurrent = false; // "iscurrent" is 1
    QString name;

    // None for a map that is not an object or lacks "id"; a malformed one is refused with a log line.
    static std::optional<LoginRecord> fromJson(const Json& map);

    // Marked current by the server, or signed in from this device (an empty device id matches nothing).
    bool isCurrentLogin(const std::optional<QString>& thisDeviceId) const;
    bool isCurrentLogin() const; // with DeviceInfoCompat's id

    bool operator==(const LoginRecord&) const = default;
};

Q_DECLARE_METATYPE(LoginRecord)
Q_DECLARE_METATYPE(QList<LoginRecord>)
