/*
 * Converts the three symbol and amount pairs to and from a JSON map with two-letter keys; reading
 * accepts null and rejects other kinds, while writing emits a fixed shape.
 */
#include "bean/currency_extra.h"

#include "bean/bill_extra.h"

std::optional<CurrencyExtra> CurrencyExtra::fromJson(const Json& map) {
    // A refused map yields none, the same result as null; a value of another kind throws instead.
    if (json_utils::refuseDeep(map, "currency extra")) return std::nullopt;
    if (map.is_null()) {
        return std::nullopt;
    }
    if (!map.is_object()) {
        throw BeanError("currency values are not a map");
    }
    using namespace json_utils;
    CurrencyExtra c;
    c.srcSymbol = optStr(map, "ss");
    c.targetSymbol = optStr(map, "ts");
    c.baseSymbol = optStr(map, "bs");
    c.srcValue = BillExtra::parseAsDouble(get(map, "sv"));
    c.targetValue = BillExtra::parseAsDouble(get(map, "tv"));
    c.baseValue = BillExtra::parseAsDouble(get(map, "bv"));
    return c;
}

Json CurrencyExtra::toJson() const {
    using json_utils::jstr;
    Json j = Json::object();
    j["ss"] = jstr(srcSymbol);
    j["sv"] = srcValue;
    j["ts"] = jstr(targetSymbol);
    j["tv"] = targetValue;
    j["bs"] = jstr(baseSymbol);
    j["bv"] = baseValue;
    return j;
}

QString CurrencyExtra::toString() const { return json_utils::mapText(toJson()); }
