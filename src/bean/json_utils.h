#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

// Shared JSON plumbing of the records: the map forms are nlohmann ordered JSON (key order kept,
// 64-bit integers exact). Nested records travel as maps or as JSON text; numbers arrive as
// numbers, as texts, or as doubles where SQLite kept an integer with NUMERIC affinity.
using Json = nlohmann::ordered_json;

// A record that cannot be read: a required key is missing or a value has the wrong kind. The
// readers below throw it; every public fromJson catches it, logs one line and answers nothing.
class BeanError : public std::runtime_error {
public:
    explicit BeanError(const std::string& what) : std::runtime_error(what) {}
};

namespace json_utils {

// The deepest nesting a record's map may have (the JSON door's limit).
constexpr int kMaxRecordDepth = 128;

// A record's toJson() map, or null; as JSON text when asText (a missing record is "null").
Json convert_to_json(const std::optional<Json>& map, bool asText);

template <class R>
Json convert_to_json(const R* record, bool asText) {
    return convert_to_json(record ? std::optional<Json>(record->toJson()) : std::nullopt, asText);
}
template <class R>
Json convert_to_json(const std::optional<R>& record, bool asText) {
    return convert_to_json(record ? &*record : static_cast<const R*>(nullptr), asText);
}

// Null, JSON text, a list or a map to a map with text keys; none for null, "null" and an empty
// list (an empty object written as "[]"). Throws BeanError for malformed text, a non-empty list
// or any other value.
std::optional<Json> string_to_map(const Json& value);
std::optional<Json> string_to_map(Json&& value); // moves a map, never copies it
std::optional<Json> string_to_map(const QString& text);

// Whether arrays and objects of v nest deeper than limit: an iterative walk, safe at any depth.
bool nestsDeeperThan(const Json& v, int limit);
// True (one line logged naming the record) when v nests deeper than a record may: the readers
// refuse such a value before they copy or print any part of it.
bool refuseDeep(const Json& v, const char* record);

// Decodes JSON text; throws BeanError when it does not parse.
Json decode(const std::string& text);

// The text of a JSON value for QString fields.
inline QString qstr(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
inline Json jstr(const std::optional<QString>& s) { return s ? Json(s->toStdString()) : Json(nullptr); }
Json jstrList(const std::optional<QStringList>& list);
template <class T>
Json jopt(const std::optional<T>& v) {
    return v ? Json(*v) : Json(nullptr);
}
// A list of texts (null items skipped); throws BeanError for anything but a list or null.
QStringList toStrList(const Json& v, const char* key);

// The key's value, or nullptr when absent.
inline const Json* find(const Json& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}
inline bool isNull(const Json* v) { return v == nullptr || v->is_null(); }
// The key's value, or null when absent.
const Json& get(const Json& map, const char* key);

// Conversions of one value; throw BeanError (naming `key`) for the wrong kind.
// Integers: an integer, a double holding a whole number, or a text holding a decimal integer.
qint64 toInt(const Json& v, const char* key);
// Numbers: an integer, a double or a text holding a decimal number.
double toNum(const Json& v, const char* key);
QString toStr(const Json& v, const char* key);
// Whether an integer value could be read (no throwing): used by the lenient readers.
bool tryInt(const Json& v, qint64& out);
bool tryNum(const Json& v, double& out);

// Keyed readers on a map.
qint64 reqInt(const Json& map, const char* key);
QString reqStr(const Json& map, const char* key);
std::optional<qint64> optInt(const Json& map, const char* key); // absent or null: none
std::optional<int> optInt32(const Json& map, const char* key);
std::optional<QString> optStr(const Json& map, const char* key);
qint64 intOr(const Json& map, const char* key, qint64 def); // absent or null: def
// The same for int fields: a value outside int refuses the record (BeanError), never wraps.
int toInt32(const Json& v, const char* key);
int reqInt32(const Json& map, const char* key);
int intOr32(const Json& map, const char* key, int def);
int checkedInt32(qint64 v, const char* key);
// A JSON number truncated toward zero; BeanError when it lies outside 64 bits.
qint64 truncatedInt(const Json& v, const char* key);
QString strOr(const Json& map, const char* key, const QString& def);

// Logs why a record was refused; used by the public readers.
void logRefused(const char* record, const std::exception& e);

// Dart-like number text: 100.0 for a whole double, 12.5, 1e+21 beyond.
QString doubleText(double v);
// "{key: value, key: value}" with texts unquoted and nested maps in the same form.
QString mapText(const Json& map);

} // namespace json_utils
