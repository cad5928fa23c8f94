/*
 * Reads and writes rows of the automatic-recording log, holding the parameters as a JSON map in
 * memory and accepting them either as a map or as JSON text.
 */
#include "bean/auto_bill_log.h"

using namespace json_utils;

std::optional<AutoBillLog> AutoBillLog::fromJson(const Json& map) {
    if (json_utils::refuseDeep(map, "auto bill log")) return std::nullopt;
    if (!map.is_object() || map.empty()) return std::nullopt;
    try {
        AutoBillLog l;
        // The id and time are required, while userid and billid fall back to "" and 0.
        l.id = reqStr(map, "id");
        l.userid = strOr(map, "userid", QString(""));
        l.billid = intOr(map, "billid", 0);
        l.time = reqInt(map, "time");
        const Json& p = get(map, "params");
        if (p.is_string()) {
            Json decoded = decode(p.get_ref<const std::string&>());
            // Text holding JSON null becomes an empty map; other text that is not a map, such as
            // [1], throws, and the catch below drops the whole row.
            if (!decoded.is_object() && !decoded.is_null()) throw BeanError("\"params\" is not a map");
            l.params = decoded.is_object() ? std::move(decoded) : Json::object();
        } else if (p.is_object()) {
            l.params = p;
        } else if (!p.is_null()) {
            throw BeanError("\"params\" is not a map");
        }
        return l;
    } catch (const std::exception& e) {
        logRefused("automatic recording log", e);
        return std::nullopt;
    }
}

Json AutoBillLog::toJson() const {
    Json j = Json::object();
    j["id"] = id.toStdString();
    j["userid"] = userid.toStdString();
    j["billid"] = billid;
    j["params"] = params.dump();
    j["time"] = time;
    return j;
}
