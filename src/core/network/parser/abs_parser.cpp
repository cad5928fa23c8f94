/*
 * Reads single values under "v" and the items of lists from an answer's data. The parsers differ
 * on bad input: IntValueParser throws, which fails the call, while the others return none, which
 * becomes an invalid QVariant or, for a list item, drops that item.
 */
#include "core/network/parser/abs_parser.h"

#include <cmath>
#include <limits>

namespace abs_parser_impl {
// The pointer leads into data and is valid only as long as data is.
const nlohmann::ordered_json* valueOf(const nlohmann::ordered_json* data) {
    if (!data || !data->is_object()) return nullptr;
    auto it = data->find("v");
    return it == data->end() ? nullptr : &*it;
}

// A JSON number as a 64-bit integer (doubles lose their fraction); none when out of range.
std::optional<qint64> int64Of(const nlohmann::ordered_json& j) {
    // Tested before the signed case, which also matches unsigned numbers and would wrap those
    // above 2^63-1 to negative ones.
    if (j.is_number_unsigned()) {
        const quint64 u = j.get<quint64>();
        if (u > quint64(std::numeric_limits<qint64>::max())) return std::nullopt;
        return qint64(u);
    }
    if (j.is_number_integer()) return j.get<qint64>();
    // Drops the fraction toward zero: 3.9 gives 3 and -3.9 gives -3.
    const double d = std::trunc(j.get<double>());
    // 2^63 is the first double past the range; every double below it converts exactly.
    if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0) return std::nullopt;
    return qint64(d);
}
} // namespace abs_parser_impl

using namespace abs_parser_impl;

std::optional<qint64> IntValueParser::parse(const Json* data) {
    const Json* v = valueOf(data);
    // Data that is missing or not an object also ends here as 0.
    if (!v || v->is_null()) return 0;
    if (v->is_number()) {
        if (auto n = int64Of(*v)) return n;
        throw ParseError("\"v\" is out of range");
    }
    if (v->is_string()) {
        // The text "42" is accepted; "4.2" or an empty text leaves ok false and throws.
        bool ok = false;
        const qint64 n = QString::fromStdString(v->get<std::string>()).toLongLong(&ok);
        if (ok) return n;
    }
    throw ParseError("\"v\" is not an integer");
}

std::optional<QString> JsonValueParser::parse(const Json* data) {
    const Json* v = valueOf(data);
    if (!v || !v->is_object()) return std::nullopt;
    return QString::fromStdString(v->dump());
}

std::optional<QString> StringValueParser::parse(const Json* data) {
    const Json* v = valueOf(data);
    if (!v || !v->is_string()) return std::nullopt;
    return QString::fromStdString(v->get<std::string>());
}

// A number out of range is dropped here, not thrown as in IntValueParser, and digits in a string
// are not read.
std::optional<qint64> IntListParser::parseItem(const Json& item) {
    if (item.is_number()) return int64Of(item);
    return std::nullopt;
}

std::optional<QString> StringListParser::parseItem(const Json& item) {
    if (!item.is_string()) return std::nullopt;
    return QString::fromStdString(item.get<std::string>());
}
