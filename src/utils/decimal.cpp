#include "utils/decimal.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace decimal_impl {

constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
constexpr double kTwo52 = 4503599627370496.0;
constexpr double kPassThrough = 1e21;

// Slow, exact path for large magnitudes: the exact decimal digits of the double, then a
// half-up step on the first dropped digit (the digits are exact, so "5" means at least half).
std::string exactRoundedText(double value, int places) {
    // Doubles at or above 2^52 / 10^15 have at most ~50 fraction bits; 64 digits are exact.
    char buf[512];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 64);
    std::string s(buf, res.ptr);
    const bool neg = !s.empty() && s[0] == '-';
    if (neg) s.erase(0, 1);
    const auto dot = s.find('.');
    std::string intPart = s.substr(0, dot);
    std::string frac = s.substr(dot + 1);
    const bool up = frac[places] >= '5';
    std::string digits = intPart + frac.substr(0, places);
    if (up) {
        int i = static_cast<int>(digits.size()) - 1;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i < 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i];
    }
    std::string out;
    if (neg) out.push_back('-');
    const std::size_t intLen = digits.size() - places;
    out.append(digits, 0, intLen);
    if (places > 0) {
        out.push_back('.');
        out.append(digits, intLen, places);
    }
    return out;
}

} // namespace decimal_impl

using namespace decimal_impl;

namespace decimal_impl {
int clampPlaces(int places) { return places < 0 ? 0 : (places > 15 ? 15 : places); }
} // namespace decimal_impl

using namespace decimal_impl;

bool Decimal::scaledRound(double value, int places, std::uint64_t& scaled, bool& negative) {
    places = clampPlaces(places);
    negative = std::signbit(value);
    const double a = std::fabs(value);
    if (!(a < kTwo52)) return false; // also NaN and infinities
    const double s = kPow10[places];
    const double p = a * s;
    if (!(p < kTwo52)) return false;
    if (p < 0.25) { // far below a half; also keeps the error term clear of underflow
        scaled = 0;
        return true;
    }
    // a * s == p + e exactly.
    const double e = std::fma(a, s, -p);
    const double f = std::floor(p);
    // (p - f) and (p - f) - 0.5 are exact; the sign of d + e is the sign of the exact sum.
    const double d = (p - f) - 0.5;
    const double t = d + e;
    scaled = static_cast<std::uint64_t>(f) + (t >= 0.0 ? 1u : 0u);
    return true;
}

double Decimal::round(double value, int places) {
    places = clampPlaces(places);
    std::uint64_t n;
    bool neg;
    if (scaledRound(value, places, n, neg)) {
        const double r = static_cast<double>(n) / kPow10[places];
        return neg ? -r : r;
    }
    if (!std::isfinite(value) || std::fabs(value) >= kPassThrough) return value;
    const std::string text = exactRoundedText(value, places);
    double out = value;
    std::from_chars(text.data(), text.data() + text.size(), out);
    return out;
}

double Decimal::addM(const QList<double>& values) {
    double sum = 0.0;
    for (double v : values)
        sum += v;
    return round2(sum);
}

double Decimal::addM(std::initializer_list<double> values) {
    double sum = 0.0;
    for (double v : values)
        sum += v;
    return round2(sum);
}

std::string Decimal::toFixed(double value, int places) {
    places = clampPlaces(places);
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    std::uint64_t n;
    bool neg;
    if (!scaledRound(value, places, n, neg)) return exactRoundedText(value, places);
    char buf[40];
    char* end = buf + sizeof buf;
    char* p = end;
    for (int i = 0; i < places; ++i) {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    if (places > 0) *--p = '.';
    do {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n);
    if (neg) *--p = '-';
    return std::string(p, end);
}
