/*
 * Reads the text of an import file strictly: readCsv splits it into rows of fields or gives one
 * refusal for the whole file, and the other functions check single cells. readCsv first makes sure
 * that the text is UTF-8, so its refusals can name a line or a row. Amounts and times come back
 * empty when they do not fit, which lets the caller reject one row and keep the rest. cutRemark
 * shortens a text without splitting a character.
 */
#include "routes_import_csv.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace standin::import_csv {

namespace routes_import_csv_impl {

std::string say(bool chinese, const std::string& en, const std::string& zh) { return chinese ? zh : en; }

// Length of the UTF-8 sequence at i when it is well formed, else 0.
size_t sequenceAt(const std::string& s, size_t i) {
    const auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = at(i);
    if (c < 0x80) return 1;
    size_t n = 0;
    // The range of the second byte, narrowed below for some first bytes. The higher lower bounds
    // after E0 and F0 shut out longer spellings of characters that fit in fewer bytes, as does
    // starting the two-byte range at C2.
    unsigned lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F; // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    // Must come before the bytes after the first are read, as a sequence may be cut off by the end
    // of the text.
    if (i + n > s.size()) return 0;
    if (at(i + 1) < lo || at(i + 1) > hi) return 0;
    for (size_t k = 2; k < n; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
    return n;
}

// An empty range is false, so a missing number never passes as one.
bool digits(const std::string& s, size_t from, size_t to) {
    if (from >= to) return false;
    for (size_t i = from; i < to; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// The number of the fixed-width field s[from, from + width), when it is all ASCII digits.
std::optional<int> field(const std::string& s, size_t from, size_t width) {
    if (from + width > s.size() || !digits(s, from, from + width)) return std::nullopt;
    return std::atoi(s.substr(from, width).c_str());
}

// 2000 and 2024 are leap years, 2100 is not.
bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, as it indexes the table; strictTime tests it before calling.
int daysIn(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : days[m - 1];
}

} // namespace routes_import_csv_impl

using namespace routes_import_csv_impl;

std::optional<size_t> firstBadUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const size_t n = sequenceAt(text, i);
        if (n == 0) return i;
        i += n;
    }
    return std::nullopt;
}

CsvResult readCsv(std::string text, bool chinese) {
    CsvResult out;
    // A byte order mark would otherwise become part of the first cell, and the header would no
    // longer begin with "ID".
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    if (const std::optional<size_t> bad = firstBadUtf8(text)) {
        long long line = 1;
        for (size_t i = 0; i < *bad; ++i)
            if (text[i] == '\n') ++line;
        out.refusal =
            say(chinese, "The file is not UTF-8 text: line " + std::to_string(line) + " holds bytes that are not",
                "文件不是 UTF-8 文本：第 " + std::to_string(line) + " 行含有无法识别的字节");
        return out;
    }
    std::vector<std::string> row;
    std::string field;
    // A field is quoted when its first character is a quote; after the closing quote only a
    // separator or the end of the record may follow.
    bool quoted = false, closed = false, started = false;
    long long record = 1, openedAt = 0;
    auto endField = [&] {
        row.push_back(std::move(field));
        field.clear();
        quoted = closed = started = false;
    };
    // Ends the open field first, so an empty line becomes a row with one empty field, which
    // submitfile skips. The record number can fall behind the line number, since a quoted field
    // may span several lines.
    auto endRecord = [&] {
        endField();
        out.rows.push_back(std::move(row));
        row.clear();
        ++record;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        // Inside quotes, commas and line breaks are plain text, and only a quote has a meaning:
        // two in a row stand for one, and a single one closes the field. The text "a ""b""" within
        // quotes reads as a "b".
        if (quoted) {
            if (ch != '"') {
                field += ch;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else {
                quoted = false;
                closed = true;
            }
            continue;
        }
        if (ch == ',') {
            endField();
        } else if (ch == '\r' || ch == '\n') {
            // CR and LF together end one record, not two; either of them alone ends one as well.
            if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            endRecord();
        } else if (closed) {
            out.refusal = say(chinese, "Row " + std::to_string(record) + ": text follows a closing quote",
                              "第 " + std::to_string(record) + " 行：引号结束后还有文字");
            return out;
        } else if (ch == '"') {
            if (started) {
                out.refusal = say(chinese, "Row " + std::to_string(record) + ": a quote inside a field without quotes",
                                  "第 " + std::to_string(record) + " 行：未加引号的字段中含有引号");
                return out;
            }
            quoted = true;
            started = true;
            // Kept for the message at the end: an unclosed quote swallows the rest of the file, so
            // only the row where it opened helps to find it.
            openedAt = record;
        } else {
            field += ch;
            started = true;
        }
    }
    if (quoted) {
        out.rows.clear();
        out.refusal = say(chinese, "Row " + std::to_string(openedAt) + ": a quote is opened and never closed",
                          "第 " + std::to_string(openedAt) + " 行：引号没有结束");
        return out;
    }
    // Adds a last record without a line break. A file ending in a line break leaves nothing open
    // and gets no extra row, while a final "a," still gives two fields, the second empty.
    if (started || closed || !row.empty()) endRecord();
    return out;
}

// Accepts an optional minus, digits, and a point only with digits on both sides: "-12.50" passes,
// while "5.", ".5", "+5", "1e3" and "1,000" do not. The shape is checked first because strtod
// alone would take some of these, or stop early without complaint.
std::optional<double> plainAmount(const std::string& text) {
    const size_t from = !text.empty() && text[0] == '-' ? 1 : 0;
    const size_t point = text.find('.', from);
    const size_t whole = point == std::string::npos ? text.size() : point;
    if (!digits(text, from, whole)) return std::nullopt;
    if (point != std::string::npos && !digits(text, point + 1, text.size())) return std::nullopt;
    const double v = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(v) || std::fabs(v) > kMaxAmount) return std::nullopt;
    return v;
}

std::optional<long long> strictTime(const std::string& text) {
    // yyyy-MM-dd[ HH:mm[:ss]]
    if (text.size() != 10 && text.size() != 16 && text.size() != 19) return std::nullopt;
    if (text[4] != '-' || text[7] != '-') return std::nullopt;
    const std::optional<int> y = field(text, 0, 4), m = field(text, 5, 2), d = field(text, 8, 2);
    // A part the text leaves out stays 0, so "2024-05-01" means midnight. A part that is present
    // but not numeric becomes empty and fails the test below.
    std::optional<int> hh = 0, mm = 0, ss = 0;
    if (text.size() >= 16) {
        if (text[10] != ' ' || text[13] != ':') return std::nullopt;
        hh = field(text, 11, 2);
        mm = field(text, 14, 2);
    }
    if (text.size() == 19) {
        if (text[16] != ':') return std::nullopt;
        ss = field(text, 17, 2);
    }
    if (!y || !m || !d || !hh || !mm || !ss) return std::nullopt;
    // The month is tested before daysIn uses it. mktime would quietly turn February 30 into a day
    // in March, so such dates have to be refused here.
    if (*y < 1970 || *m < 1 || *m > 12 || *d < 1 || *d > daysIn(*y, *m)) return std::nullopt;
    if (*hh > 23 || *mm > 59 || *ss > 59) return std::nullopt;
    std::tm tm{};
    tm.tm_year = *y - 1900;
    tm.tm_mon = *m - 1;
    tm.tm_mday = *d;
    tm.tm_hour = *hh;
    tm.tm_min = *mm;
    tm.tm_sec = *ss;
    // Lets mktime find out whether daylight saving time applies; the text is read as local time.
    tm.tm_isdst = -1;
    const long long t = static_cast<long long>(std::mktime(&tm));
    // The first hours of 1970 east of Greenwich lie before the epoch.
    if (t < 0 || t > 253'402'300'799LL) return std::nullopt;
    return t;
}

std::string cutRemark(const std::string& text, bool* cut) {
    size_t units = 0;
    for (size_t i = 0; i < text.size();) {
        // A malformed byte has length 0 and is counted as one, so the loop always moves on.
        const size_t n = std::max<size_t>(1, sequenceAt(text, i));
        // The limit counts UTF-16 units, where a four-byte character takes two. With one unit
        // left, such a character is dropped whole and the cut falls before it.
        const size_t add = n == 4 ? 2 : 1;
        if (units + add > kRemarkMaxUnits) {
            if (cut) *cut = true;
            return text.substr(0, i);
        }
        units += add;
        i += n;
    }
    if (cut) *cut = false;
    return text;
}

} // namespace standin::import_csv
