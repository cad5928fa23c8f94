/*
 * Tests whether a text contains a keyword regardless of case, for SQL statements and for C++
 * callers. The SQL function prepares the keyword once and keeps it with the running statement,
 * then tries a plain byte search before the costlier regular expression. The byte search may
 * settle a row only where both ways must agree: on a hit, or on a miss in pure ASCII text.
 */
#include "utils/database/text_match.h"

#include <QtCore/QRegularExpression>
#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <string_view>

namespace text_match_impl {

bool isAscii(std::string_view s) {
    size_t i = 0;
    // Tests eight bytes at once: a byte outside ASCII has its top bit set, and the mask picks
    // those bits. memcpy avoids an unaligned read.
    for (; i + sizeof(std::uint64_t) <= s.size(); i += sizeof(std::uint64_t)) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + i, sizeof word);
        if (word & 0x8080808080808080ULL) return false;
    }
    for (; i < s.size(); ++i) {
        if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
    }
    return true;
}

// Bytes from 0x80 up pass unchanged, so UTF-8 sequences stay whole.
unsigned char lowerAscii(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

std::string foldAscii(std::string s) {
    for (char& c : s)
        c = char(lowerAscii(static_cast<unsigned char>(c)));
    return s;
}

// For an ASCII keyword caseless matching folds only A-Z, as the regular expression does; the
// keyword comes folded already. ASCII bytes are whole characters in UTF-8, so a match found in
// any text is a match of the regular expression too.
bool asciiContains(std::string_view text, std::string_view folded) {
    const size_t n = folded.size();
    if (n > text.size()) return false;
    // Must come before folded[0] is read.
    if (n == 0) return true;
    const unsigned char first = static_cast<unsigned char>(folded[0]);
    // For "Hello" and "lo", i runs from 0 to 3: at 2 the second letter differs, at 3 both fit.
    for (size_t i = 0; i + n <= text.size(); ++i) {
        if (lowerAscii(static_cast<unsigned char>(text[i])) != first) continue;
        size_t j = 1;
        while (j < n && lowerAscii(static_cast<unsigned char>(text[i + j])) == static_cast<unsigned char>(folded[j]))
            ++j;
        if (j == n) return true;
    }
    return false;
}

// The keyword as a statement's rows test it, made once per statement.
struct Keyword {
    std::string folded; // A-Z folded, for an ASCII keyword
    bool ascii;
    QRegularExpression re;
};

void destroyKeyword(void* p) { delete static_cast<Keyword*>(p); }

void containsFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 2) {
        sqlite3_result_error(ctx, "zv_contains takes two arguments", -1);
        return;
    }
    // The type is read before any text call, since a conversion can change what SQLite reports.
    const int textType = sqlite3_value_type(argv[0]);
    if (textType == SQLITE_NULL) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    if (textType != SQLITE_TEXT) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    // SQLite keeps this data between rows while the second argument is constant, such as a bound
    // parameter; otherwise it returns null and the keyword is prepared again.
    auto* kw = static_cast<Keyword*>(sqlite3_get_auxdata(ctx, 1));
    if (!kw) {
        const auto* k = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
        const std::string bytes = k ? std::string(k, size_t(sqlite3_value_bytes(argv[1]))) : std::string();
        const QString keyword = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        kw = new Keyword{
            foldAscii(bytes), isAscii(bytes),
            QRegularExpression(QRegularExpression::escape(keyword), QRegularExpression::CaseInsensitiveOption)};
        sqlite3_set_auxdata(ctx, 1, kw, destroyKeyword);
        // SQLite owns the object from the call above and may have deleted it at once, so the old
        // pointer must not be used; only what this returns is valid.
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
    if (kw->ascii) {
        if (asciiContains(text, kw->folded)) {
            sqlite3_result_int(ctx, 1);
            return;
        }
        // A miss is final only for ASCII text. Unicode case rules also pair k with the Kelvin sign
        // U+212A, which the byte search cannot see, so other text goes on to the regular
        // expression.
        if (isAscii(text)) {
            sqlite3_result_int(ctx, 0);
            return;
        }
    }
    const QString q = QString::fromUtf8(text.data(), qsizetype(text.size()));
    sqlite3_result_int(ctx, kw->re.match(q).hasMatch() ? 1 : 0);
}

} // namespace text_match_impl

namespace zdb {

void registerTextFunctions(sqlite3* db) {
    // SQLITE_DETERMINISTIC promises equal results for equal arguments, which lets SQLite compute a
    // call with constant arguments just once.
    sqlite3_create_function_v2(db, "zv_contains", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               text_match_impl::containsFunction, nullptr, nullptr, nullptr);
}

bool containsIgnoringCase(const QString& text, const QString& keyword) {
    // Escaping makes the keyword literal: "a.b" does not match "axb". An empty keyword matches any
    // text.
    return QRegularExpression(QRegularExpression::escape(keyword), QRegularExpression::CaseInsensitiveOption)
        .match(text)
        .hasMatch();
}

} // namespace zdb
