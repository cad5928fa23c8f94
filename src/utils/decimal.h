#pragma once

#include <QtCore/QList>

#include <cstdint>
#include <initializer_list>
#include <string>

// Money arithmetic: every result is brought back to a whole number of cents (8 places for a
// division). Rounding is done on the exact value the double holds; an exact half goes away
// from zero. So 0.125 -> 0.13, while 2.675 (stored just below the half) -> 2.67.
// Magnitudes of 1e21 or more, infinities and NaN pass through unchanged.
class Decimal {
public:
    static double add(double a, double b) { return round2(a + b); }
    static double sub(double a, double b) { return round2(a - b); }
    static double multiple(double a, double b) { return round2(a * b); }
    static double div(double a, double b) { return round(a / b, 8); }
    static double addM(const QList<double>& values);
    static double addM(std::initializer_list<double> values);
    static double forceDigital(double value) { return round2(value); }
    static double forceDigital(qint64 value) { return round2(static_cast<double>(value)); }
    static double forceDigital(int value) { return round2(static_cast<double>(value)); }

    // The double nearest to value rounded to `places` decimals (0..15).
    static double round(double value, int places);
    static double round2(double value) { return round(value, 2); }

    // |value| x 10^places rounded as above, into `scaled`; false when it does not fit the fast
    // path (non-finite, or 10^places x |value| of 2^52 or more). `negative` is the sign bit.
    static bool scaledRound(double value, int places, std::uint64_t& scaled, bool& negative);

    // The decimal text of `value` rounded as above: optional "-", digits, and for places > 0
    // "." and exactly `places` digits. No grouping. Non-finite values give "nan", "inf", "-inf".
    static std::string toFixed(double value, int places);
};
