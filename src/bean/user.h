#pragma once

#include "bean/json_utils.h"

#include <QtCore/QDateTime>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <optional>

// The signed-in user's record as the sign-in and profile answers give it.
class User {
public:
    enum Platform { Phone = 2, Weibo = 3, QQ = 5, Email = 6, WeChat = 7, Apple = 10 };

    QString id;
    std::optional<QString> name;
    std::optional<QString> avatar;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> headerimg;
    std::optional<qint64> time; // registration, seconds
    std::optional<int> platform;
    std::optional<QString> weixinid;
    std::optional<QString> appleid;

    // None for a null map or one without "id"; a malformed map is refused with a log line.
    static std::optional<User> fromJson(const Json& map);
    Json toJson() const;

    // A missing registration time is set to now on first use and kept.
    QDateTime registTime();
    int dayCount();
    QString getAccount() const;
};

Q_DECLARE_METATYPE(User)
