#pragma once

#include <QtCore/QByteArray>
#include <nlohmann/json.hpp>
#include <string_view>

// The one door for JSON text from outside (server answers, stored settings and records, the
// configuration): text nested deeper than kMaxDepth is refused before any value is built, so a
// hostile document cannot exhaust the stack when its values are copied or destroyed.
namespace json_input {

constexpr int kMaxDepth = 128;

// Whether arrays and objects nest deeper than `limit` (a scan of the text; strings are skipped).
bool nestsDeeperThan(std::string_view text, int limit = kMaxDepth);

// The parsed value, or a discarded value (is_discarded()) for text that does not parse or nests
// too deep; both logged with `what` naming the source. Never throws.
nlohmann::ordered_json parse(std::string_view text, const char* what);
inline nlohmann::ordered_json parse(const QByteArray& bytes, const char* what) {
    return parse(std::string_view(bytes.constData(), size_t(bytes.size())), what);
}

// Hands the text's events to `sax` without building a value (for large stored files read once);
// false, logged with `what`, for text that does not parse, nests too deep or that the handler
// stops. Never throws.
bool saxParse(std::string_view text, nlohmann::json_sax<nlohmann::ordered_json>* sax, const char* what);

} // namespace json_input
