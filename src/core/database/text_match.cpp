/*
 * Provides a caseless "text contains keyword" test, both as the SQL function zv_contains and as a
 * C++ function. The SQL side prepares the keyword once and leaves it with SQLite for the following
 * rows. Each row then takes a plain byte search when both sides are ASCII, and a regular
 * expression otherwise. Both routes must give the same answer, so a change to the matching rule
 * belongs in each of them and in containsIgnoringCase.
 */
#include "core/database/text_match.h"

#include <QtCore/QRegularExpression>
#include <sqlite3.h>

#include <string_view>

namespace text_match_impl {

bool isAscii(std::string_view s) {
    for (unsigned char c : s) {
        if (c >= 0x80) return false;
    }
    return true;
}

unsigned char lowerAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// For ASCII on both sides caseless matching folds only A-Z, as the regular expression does.
bool asciiContains(std::string_view text, std::string_view keyword) {
    if (keyword.size() > text.size()) return false;
    // The last start tried is the length difference: "cd" in "abcd" is tried at 0, 1 and 2. An
    // empty keyword matches at once, even in an empty text.
    for (size_t i = 0; i + keyword.size() <= text.size(); ++i) {
        size_t j = 0;
        while (j < keyword.size() && lowerAscii(text[i + j]) == lowerAscii(keyword[j]))
            ++j;
        if (j == keyword.size()) return true;
    }
    return false;
}

// Holds its own copy of the keyword, because SQLite's value pointers do not outlive the call.
struct Keyword {
    std::string bytes;
    bool ascii;
    QRegularExpression re;
};

void destroyKeyword(void* p) { delete static_cast<Keyword*>(p); }

void containsFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 2) {
        sqlite3_result_error(ctx, "zv_contains takes two arguments", -1);
        return;
    }
    // NULL gives 0, not NULL, so a negated test is true for such rows. Numbers and blobs give 1
    // without a look at the keyword.
    const int textType = sqlite3_value_type(argv[0]);
    if (textType == SQLITE_NULL) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    if (textType != SQLITE_TEXT) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    // SQLite keeps this data only while the second argument is constant within the statement; a
    // keyword that changes by row is prepared again.
    auto* kw = static_cast<Keyword*>(sqlite3_get_auxdata(ctx, 1));
    if (!kw) {
        const auto* k = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
        const std::string bytes = k ? std::string(k, size_t(sqlite3_value_bytes(argv[1]))) : std::string();
        const QString keyword = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        kw = new Keyword{
            bytes, isAscii(bytes),
            QRegularExpression(QRegularExpression::escape(keyword), QRegularExpression::CaseInsensitiveOption)};
        sqlite3_set_auxdata(ctx, 1, kw, destroyKeyword);
        // Fetched again because SQLite owns the object from here on and may already have deleted
        // it.
        kw = static_cast<Keyword*>(sqlite3_get_auxdata(ctx, 1));
        if (!kw) { // SQLite could not keep it: it has already been destroyed, build one for this row
            const QRegularExpression re(QRegularExpression::escape(keyword), QRegularExpression::CaseInsensitiveOption);
            const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
            const QString text = QString::fromUtf8(t, sqlite3_value_bytes(argv[0]));
            sqlite3_result_int(ctx, re.match(text).hasMatch() ? 1 : 0);
            return;
        }
    }
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const std::string_view text(t ? t : "", t ? size_t(sqlite3_value_bytes(argv[0])) : 0);
    if (kw->ascii && isAscii(text)) {
        sqlite3_result_int(ctx, asciiContains(text, kw->bytes) ? 1 : 0);
        return;
    }
    // Letters beyond ASCII need Unicode case folding: the keyword "Ä" has to find "ä".
    const QString q = QString::fromUtf8(text.data(), qsizetype(text.size()));
    sqlite3_result_int(ctx, kw->re.match(q).hasMatch() ? 1 : 0);
}

} // namespace text_match_impl

namespace zdb {

// SQL functions belong to one connection, so each connection whose statements use zv_contains
// needs this call.
void registerTextFunctions(sqlite3* db) {
    sqlite3_create_function_v2(db, "zv_contains", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               text_match_impl::containsFunction, nullptr, nullptr, nullptr);
}

bool containsIgnoringCase(const QString& text, const QString& keyword) {
    return QRegularExpression(QRegularExpression::escape(keyword), QRegularExpression::CaseInsensitiveOption)
        .match(text)
        .hasMatch();
}

} // namespace zdb
