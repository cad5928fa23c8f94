/*
 * Supplies the checked field readers and text writers that the record classes build on. The try
 * readers report failure by their result, the to readers turn that into a BeanError naming the
 * key, and the req, opt and Or readers add the rule for a missing entry: throw, give none or use a
 * default. In these, null counts as missing, while a value of the wrong kind throws. The last two
 * functions limit how deep a record may nest, and record readers call them before anything else.
 */
#include "bean/json_utils.h"
#include "bean/json_amounts.h"
#include "utils/json_input.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace json_utils {

// None becomes JSON null, and as text the four letters null, which string_to_map reads back as
// none.
Json convert_to_json(const std::optional<Json>& map, bool asText) {
    const Json value = map ? *map : Json(nullptr);
    if (asText) {
        return Json(value.dump());
    }
    return value;
}

Json decode(const std::string& text) {
    Json v = json_input::parse(text, "record field");
    if (v.is_discarded()) {
        // The message quotes at most the first 80 bytes, which keeps the log line short for a long
        // field.
        throw BeanError("not JSON text (or nested too deep): " + text.substr(0, 80));
    }
    return v;
}

std::optional<Json> string_to_map(const Json& value) {
    if (value.is_null()) {
        return std::nullopt;
    }
    if (value.is_string()) {
        // Decoding may yield text again, in which case this repeats until something other than
        // text comes out. The decoded value is a temporary, so a map goes to the moving overload
        // and is not copied.
        return string_to_map(decode(value.get_ref<const std::string&>()));
    }
    if (value.is_array()) {
        // An empty list counts as no map, but a list with entries is an error.
        if (value.empty()) {
            return std::nullopt;
        }
        throw BeanError("a list where a map is expected");
    }
    if (value.is_object()) {
        return value;
    }
    throw BeanError("a " + std::string(value.type_name()) + " where a map is expected");
}

std::optional<Json> string_to_map(Json&& value) {
    if (value.is_object()) {
        return std::optional<Json>(std::move(value));
    }
    return string_to_map(static_cast<const Json&>(value));
}

std::optional<Json> string_to_map(const QString& text) {
    if (text.isNull()) {
        // Just a null QString means none. Other text has to decode, or decode throws.
        return std::nullopt;
    }
    return string_to_map(decode(text.toStdString()));
}

const Json& get(const Json& map, const char* key) {
    // One shared null stands in for absent keys, so callers can test the result without a pointer
    // check. A found value is a reference into the map and lasts no longer than the map does.
    static const Json null;
    const Json* v = find(map, key);
    return v ? *v : null;
}

Json jstrList(const std::optional<QStringList>& list) {
    if (!list) {
        return nullptr;
    }
    Json a = Json::array();
    for (const QString& s : *list) {
        a.push_back(s.toStdString());
    }
    return a;
}

QStringList toStrList(const Json& v, const char* key) {
    QStringList out;
    if (v.is_null()) return out;
    if (!v.is_array()) throw BeanError(std::string("\"") + key + "\" is not a list");
    for (const Json& item : v) {
        // Null entries are skipped, but a number in the list throws, since toStr takes nothing but
        // text.
        if (!item.is_null()) out.append(toStr(item, key));
    }
    return out;
}

namespace json_utils_impl {

// Does not return, so callers may use their out value after the failed branch. For a text under
// "id" the message reads: "id" is a string, not an integer.
[[noreturn]] void wrongKind(const Json& v, const char* key, const char* want) {
    throw BeanError(std::string("\"") + key + "\" is a " + v.type_name() + ", not " + want);
}

// from_chars takes neither leading spaces nor a plus sign, so both are stepped over first. The
// whole rest must be digits after an optional minus: " +42 " gives 42, while "42a" and "4.0" fail.
// As out may be written even on failure, callers must look at the result first.
bool parseIntText(const std::string& s, qint64& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    while (b < e && *b == ' ')
        ++b;
    while (e > b && e[-1] == ' ')
        --e;
    if (b < e && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e && b != e;
}

bool parseNumText(const std::string& s, double& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    while (b < e && *b == ' ')
        ++b;
    while (e > b && e[-1] == ' ')
        --e;
    if (b < e && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, out);
    // from_chars also accepts words such as "inf" and "nan", which the last test turns away. "1e3"
    // is a number here and gives 1000.
    return ec == std::errc() && p == e && b != e && std::isfinite(out);
}

} // namespace json_utils_impl

using namespace json_utils_impl;

bool tryInt(const Json& v, qint64& out) {
    if (v.is_number_integer()) {
        // An unsigned value above the signed maximum would turn negative in the conversion, so it
        // is refused.
        if (v.is_number_unsigned() && v.get<quint64>() > quint64(std::numeric_limits<qint64>::max())) {
            return false;
        }
        out = v.get<qint64>();
        return true;
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // A float passes if it is whole: 2.0 gives 2 and 2.5 fails. The bound lies just under
        // 2^63, about 9.22e18, so the cast stays in range.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18) {
            out = qint64(d);
            return true;
        }
        return false;
    }
    if (v.is_string()) {
        return parseIntText(v.get_ref<const std::string&>(), out);
    }
    return false;
}

bool tryNum(const Json& v, double& out) {
    if (v.is_number()) {
        out = v.get<double>();
        return true;
    }
    if (v.is_string()) {
        return parseNumText(v.get_ref<const std::string&>(), out);
    }
    return false;
}

qint64 toInt(const Json& v, const char* key) {
    qint64 out = 0;
    if (!tryInt(v, out)) {
        wrongKind(v, key, "an integer");
    }
    return out;
}

double toNum(const Json& v, const char* key) {
    double out = 0;
    if (!tryNum(v, out)) {
        wrongKind(v, key, "a number");
    }
    return out;
}

double checkedAmount(double v, const char* key) {
    // NaN compares false with everything, so the size test alone would let it through. The limit
    // itself is still accepted, with either sign.
    if (!std::isfinite(v) || std::fabs(v) > kMaxAmount)
        throw BeanError(std::string("\"") + key + "\" is beyond the amounts kept to the cent");
    return v;
}

double toMoney(const Json& v, const char* key) { return checkedAmount(toNum(v, key), key); }

std::optional<double> optMoney(const Json& map, const char* key) {
    const Json* v = find(map, key);
    if (isNull(v)) return std::nullopt;
    return toMoney(*v, key);
}

double moneyOr(const Json& map, const char* key, double def) {
    const Json* v = find(map, key);
    // The default is returned without the amount check, which covers just what was read.
    return isNull(v) ? def : toMoney(*v, key);
}

QString toStr(const Json& v, const char* key) {
    if (!v.is_string()) {
        wrongKind(v, key, "a text");
    }
    return qstr(v.get_ref<const std::string&>());
}

namespace json_utils_impl {
const Json& required(const Json& map, const char* key) {
    const Json* v = find(map, key);
    // An entry that is present but null is reported as missing, the same as an absent one.
    if (isNull(v)) {
        throw BeanError(std::string("\"") + key + "\" is missing");
    }
    return *v;
}
} // namespace json_utils_impl

using namespace json_utils_impl;

qint64 reqInt(const Json& map, const char* key) { return toInt(required(map, key), key); }
QString reqStr(const Json& map, const char* key) { return toStr(required(map, key), key); }

std::optional<qint64> optInt(const Json& map, const char* key) {
    const Json* v = find(map, key);
    if (isNull(v)) return std::nullopt;
    return toInt(*v, key);
}
std::optional<int> optInt32(const Json& map, const char* key) {
    auto v = optInt(map, key);
    return v ? std::optional<int>(checkedInt32(*v, key)) : std::nullopt;
}
int checkedInt32(qint64 v, const char* key) {
    // Out-of-range values are refused and not wrapped: 3000000000 would otherwise become a
    // negative int.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        throw BeanError(std::string("\"") + key + "\" is out of range: " + std::to_string(v));
    }
    return int(v);
}
qint64 truncatedInt(const Json& v, const char* key) {
    // Integers skip the detour through double, which cannot hold all whole numbers above 2^53
    // exactly.
    if (v.is_number_integer()) return toInt(v, key);
    // The fraction is cut towards zero: 7.9 gives 7 and -7.9 gives -7.
    const double d = std::trunc(toNum(v, key));
    // The upper test uses >= because 2^63 is itself a double but one too large for qint64, while
    // -2^63 still fits.
    if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0) {
        throw BeanError(std::string("\"") + key + "\" is out of range");
    }
    return qint64(d);
}
int toInt32(const Json& v, const char* key) { return checkedInt32(toInt(v, key), key); }
int reqInt32(const Json& map, const char* key) { return checkedInt32(reqInt(map, key), key); }
int intOr32(const Json& map, const char* key, int def) { return checkedInt32(intOr(map, key, def), key); }
std::optional<QString> optStr(const Json& map, const char* key) {
    const Json* v = find(map, key);
    if (isNull(v)) return std::nullopt;
    return toStr(*v, key);
}
qint64 intOr(const Json& map, const char* key, qint64 def) {
    const Json* v = find(map, key);
    // The default replaces a missing or null entry alone. A text such as "abc" still throws.
    return isNull(v) ? def : toInt(*v, key);
}
QString strOr(const Json& map, const char* key, const QString& def) {
    const Json* v = find(map, key);
    return isNull(v) ? def : toStr(*v, key);
}

void logRefused(const char* record, const std::exception& e) {
    qCWarning(lcCore).noquote() << "unreadable" << record << "record:" << e.what();
}

QString doubleText(double v) {
    if (std::isnan(v)) return QStringLiteral("NaN");
    if (std::isinf(v)) return v > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Whole numbers get one fraction digit, so 100 gives "100.0". Below 1e21 that is at most 21
    // digits plus sign and fraction, which fits the buffer. Others take the shortest text that
    // reads back the same, such as "0.1".
    if (v == std::trunc(v) && std::fabs(v) < 1e21) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.1f", v);
        return QString::fromLatin1(buf);
    }
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, p - buf);
}

namespace json_utils_impl {
// Works in turn with mapText, which handles objects and calls back for each value. Texts are
// written without quotes, so {"a": [1, "x"]} becomes {a: [1, x]}, meant for reading and not for
// parsing back.
void appendValueText(QString& out, const Json& v) {
    if (v.is_object()) {
        out += mapText(v);
    } else if (v.is_array()) {
        out += QLatin1Char('[');
        bool first = true;
        for (const Json& item : v) {
            if (!first) out += QLatin1String(", ");
            first = false;
            appendValueText(out, item);
        }
        out += QLatin1Char(']');
    } else if (v.is_string()) {
        out += qstr(v.get_ref<const std::string&>());
    } else if (v.is_number_float()) {
        out += doubleText(v.get<double>());
    } else {
        out += qstr(v.dump());
    }
}
} // namespace json_utils_impl

using namespace json_utils_impl;

QString mapText(const Json& map) {
    // Values that are not objects go to appendValueText, which calls back here just for objects,
    // so the two cannot loop on the same value.
    if (!map.is_object()) {
        QString s;
        appendValueText(s, map);
        return s;
    }
    QString out = QStringLiteral("{");
    bool first = true;
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (!first) out += QLatin1String(", ");
        first = false;
        out += qstr(it.key());
        out += QLatin1String(": ");
        appendValueText(out, it.value());
    }
    out += QLatin1Char('}');
    return out;
}

} // namespace json_utils

namespace json_utils {

bool nestsDeeperThan(const Json& v, int limit) {
    // An explicit stack is used instead of recursion, so a very deep value cannot exhaust the call
    // stack during the check itself.
    std::vector<std::pair<const Json*, int>> stack;
    stack.emplace_back(&v, 0);
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        if (!node->is_structured()) continue;
        // A flat map counts as depth 1 and a plain value as 0. With limit 1, {"a": {"b": 1}}
        // passes at the outer map, then the inner one gives 1 + 1 > 1 and the answer is true.
        if (depth + 1 > limit) return true;
        for (const Json& child : *node)
            if (child.is_structured()) stack.emplace_back(&child, depth + 1);
    }
    return false;
}

bool refuseDeep(const Json& v, const char* record) {
    // True means refused and already logged, so the caller has to stop there and needs no log line
    // of its own. A depth equal to the limit is still accepted.
    if (!nestsDeeperThan(v, kMaxRecordDepth)) return false;
    qCWarning(lcCore) << "record refused:" << record << "nests deeper than" << kMaxRecordDepth;
    return true;
}

} // namespace json_utils
