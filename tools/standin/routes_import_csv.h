#pragma once

#include <optional>
#include <string>
#include <vector>

// The strict readers of an import file: the CSV records, amounts, times and remarks. A refusal
// is a text for the user, in Chinese when `chinese`.
namespace standin::import_csv {

// The longest remark a bill keeps, in UTF-16 units as the bill entry counts them.
constexpr size_t kRemarkMaxUnits = 500;
// The largest amount, as the program's records read it.
constexpr double kMaxAmount = 9e13;

// The first byte offset that is not well-formed UTF-8; none when all of it is.
std::optional<size_t> firstBadUtf8(const std::string& text);

// Records of RFC 4180 text: fields split by ",", a field in quotes may hold commas, line breaks
// and doubled quotes; records end at CR LF, LF or CR. A byte-order mark at the start is skipped.
// Refuses (with the message) invalid UTF-8, a quote that is never closed, a quote inside an
// unquoted field and text after a closing quote.
struct CsvResult {
    std::vector<std::vector<std::string>> rows;
    std::optional<std::string> refusal;
};
CsvResult readCsv(std::string text, bool chinese);

// A plain decimal: an optional "-", ASCII digits, optionally "." and more digits, within
// kMaxAmount. Nothing else: no spaces, no grouping, no exponent, no hexadecimal, no nan or inf.
std::optional<double> plainAmount(const std::string& text);

// "yyyy-MM-dd", "yyyy-MM-dd HH:mm" or "yyyy-MM-dd HH:mm:ss" in local time, of a day that exists,
// in the years 1970 to 9999; seconds since the epoch. Nothing is normalised.
std::optional<long long> strictTime(const std::string& text);

// The remark cut to kRemarkMaxUnits UTF-16 units, never inside a character; `cut` tells.
std::string cutRemark(const std::string& text, bool* cut = nullptr);

} // namespace standin::import_csv
