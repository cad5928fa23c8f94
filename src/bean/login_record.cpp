/*
 * Reads a sign-in from its JSON map and decides whether it belongs to the current device. The
 * server's mark wins; only without it are device ids compared.
 */
#include "bean/login_record.h"

#include "utils/device_info_compat.h"

using namespace json_utils;

std::optional<LoginRecord> LoginRecord::fromJson(const Json& map) {
    if (json_utils::refuseDeep(map, "login record")) return std::nullopt;
    // A map without "id" is turned away silently; an "id" that cannot be read throws and is
    // logged.
    if (!map.is_object() || !map.contains("id")) return std::nullopt;
    try {
        LoginRecord r;
        r.id = reqInt(map, "id");
        r.time = optInt(map, "time").value_or(0);
        r.deviceid = optStr(map, "deviceid").value_or(QString());
        auto current = map.find("iscurrent");
        // Only the integer 1 counts: true, "1" and 1.0 all read as false and do not throw.
        r.iscurrent = current != map.end() && current->is_number_integer() && current->get<qint64>() == 1;
        r.name = optStr(map, "name").value_or(QString());
        return r;
    } catch (const std::exception& e) {
        logRefused("login record", e);
        return std::nullopt;
    }
}

bool LoginRecord::isCurrentLogin(const std::optional<QString>& thisDeviceId) const {
    if (iscurrent) return true;
    if (!thisDeviceId || thisDeviceId->isEmpty()) return false;
    return *thisDeviceId == deviceid;
}

bool LoginRecord::isCurrentLogin() const { return isCurrentLogin(DeviceInfoCompat::instance().getDeviceIdOrNull()); }
