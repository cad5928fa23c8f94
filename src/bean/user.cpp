/*
 * Reads and writes the user record as JSON and derives the registration date, the number of days
 * since then and an account label. registTime and dayCount are not const because they may fill in
 * a missing time, which toJson then writes out like a received one.
 */
#include "bean/user.h"

#include "generated/s.h"
#include "utils/clock.h"

#include <algorithm>

using namespace json_utils;

std::optional<User> User::fromJson(const Json& map) {
    if (json_utils::refuseDeep(map, "user")) return std::nullopt;
    if (!map.is_object() || !map.contains("id")) return std::nullopt;
    try {
        User u;
        u.id = reqStr(map, "id");
        u.name = optStr(map, "name");
        u.avatar = optStr(map, "avatar");
        u.phone = optStr(map, "phone");
        u.email = optStr(map, "email");
        u.headerimg = optStr(map, "headerimg");
        u.time = optInt(map, "time");
        u.platform = optInt32(map, "platform");
        u.weixinid = optStr(map, "weixinid");
        u.appleid = optStr(map, "appleid");
        return u;
    } catch (const std::exception& e) {
        logRefused("user", e);
        return std::nullopt;
    }
}

Json User::toJson() const {
    Json j = Json::object();
    j["id"] = id.toStdString();
    j["name"] = jstr(name);
    j["avatar"] = jstr(avatar);
    j["phone"] = jstr(phone);
    j["email"] = jstr(email);
    j["headerimg"] = jstr(headerimg);
    j["time"] = jopt(time);
    j["platform"] = jopt(platform);
    j["weixinid"] = jstr(weixinid);
    j["appleid"] = jstr(appleid);
    return j;
}

QDateTime User::registTime() {
    if (!time) time = Clock::nowSeconds();
    return QDateTime::fromSecsSinceEpoch(*time);
}

// Counts full 24-hour spans, with 1 as the floor: 3600 seconds give 1, 172800 give 2, and a
// registration time in the future gives 1.
int User::dayCount() {
    const qint64 seconds = registTime().secsTo(Clock::now());
    return int(std::max<qint64>(1, seconds / 86400));
}

QString User::getAccount() const {
    // A missing platform becomes 0, which matches no case and ends at "--". A missing phone gives
    // an empty text, while a missing or empty email gives "--".
    switch (platform.value_or(0)) {
    case Phone: return phone.value_or(QString());
    case Weibo: return S::of().platform_weibo();
    case QQ: return QStringLiteral("QQ");
    case Email: return email && !email->isEmpty() ? *email : QStringLiteral("--");
    case WeChat: return S::of().platform_wechat();
    case Apple: return QStringLiteral("AppleID");
    default: return QStringLiteral("--");
    }
}
