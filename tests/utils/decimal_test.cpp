/*
 * Checks Decimal's sums, rounding and text against fixed tables and against a slow reference built
 * here. referenceFixed writes a double out in full and rounds the digits by hand; parse turns that
 * text back into a double, so one expected string serves both toFixed and round. The expected
 * values follow the double as stored, not the decimal as typed, which is why some apparent halves
 * round down.
 */
#include "utils/decimal.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace decimal_test_impl {

// Independent reference: the full exact decimal expansion of the double, cut at `places`
// digits, rounded half away from zero by looking at the first dropped digit.
std::string referenceFixed(double v, int places) {
    // Big enough for the longest result: a sign, 309 integer digits, the point and 1100 places. No
    // double needs more than 1074 places, so the expansion is exact. The buffer is static and
    // overwritten by each call; the digits are copied into a string before use.
    static char buf[2000];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1100);
    std::string s(buf, res.ptr);
    bool neg = s[0] == '-';
    if (neg) s.erase(0, 1);
    const auto dot = s.find('.');
    // The point is left out so that a carry can run from the fraction into the integer part. For
    // 2.675 the expansion starts 2.67499, so digits is "267", the first dropped digit is 4 and
    // nothing is raised.
    std::string digits = s.substr(0, dot) + s.substr(dot + 1, places);
    if (s[dot + 1 + places] >= '5') {
        int i = int(digits.size()) - 1;
        // Carry: each trailing 9 becomes 0 until a smaller digit can be raised. 9.999 at two
        // places gives "999", then "000", then "1000" with the inserted 1.
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i < 0)
            digits.insert(0, "1");
        else
            ++digits[i];
    }
    std::string out = neg ? "-" : "";
    // Taken after the carry, which may have added a digit: "1000" with two places gives two
    // integer digits and "10.00".
    const size_t intLen = digits.size() - places;
    out += digits.substr(0, intLen);
    if (places) out += "." + digits.substr(intLen);
    return out;
}

// Gives the double nearest to the text, whatever the locale, and 0 if the text is no number.
double parse(const std::string& s) {
    double d = 0;
    std::from_chars(s.data(), s.data() + s.size(), d);
    return d;
}

} // namespace decimal_test_impl

using namespace decimal_test_impl;

TEST(Decimal, OperationsGiveWholeCents) {
    struct Case {
        const char* what;
        double got;
        double want;
    };
    // div keeps eight places, the other operations two. addM rounds only the total, so 0.004 twice
    // gives 0.008 and then 0.01, while rounding each 0.004 first gives 0. 0.125 is an exact half
    // and moves away from zero; 1.005 is stored slightly below its half and drops to 1.0.
    const Case cases[] = {
        {"add(0.1, 0.2)", Decimal::add(0.1, 0.2), 0.3},
        {"sub(0.3, 0.1)", Decimal::sub(0.3, 0.1), 0.2},
        {"multiple(19.99, 3)", Decimal::multiple(19.99, 3), 59.97},
        {"div(10, 3)", Decimal::div(10, 3), 3.33333333},
        {"div(2, 3)", Decimal::div(2, 3), 0.66666667},
        {"addM()", Decimal::addM(QList<double>{}), 0.0},
        {"addM(0.1, 0.2, 0.3)", Decimal::addM({0.1, 0.2, 0.3}), 0.6},
        {"addM(0.004, 0.004)", Decimal::addM({0.004, 0.004}), 0.01},
        {"add of rounded 0.004s", Decimal::add(Decimal::forceDigital(0.004), Decimal::forceDigital(0.004)), 0.0},
        {"forceDigital(12)", Decimal::forceDigital(12), 12.0},
        {"forceDigital(0.125)", Decimal::forceDigital(0.125), 0.13},
        {"forceDigital(-0.125)", Decimal::forceDigital(-0.125), -0.13},
        {"forceDigital(2.675)", Decimal::forceDigital(2.675), 2.67},
        {"forceDigital(1.005)", Decimal::forceDigital(1.005), 1.0},
        {"forceDigital(-0.005)", Decimal::forceDigital(-0.005), -0.01},
        {"forceDigital(0.995)", Decimal::forceDigital(0.995), 0.99},
        {"forceDigital(9.995)", Decimal::forceDigital(9.995), 9.99},
        {"forceDigital(99.5)", Decimal::forceDigital(99.5), 99.5},
        {"forceDigital(1e15 + 0.125)", Decimal::forceDigital(1e15 + 0.125), 1e15 + 0.125},
        {"forceDigital(123456789012.345)", Decimal::forceDigital(123456789012.345), 123456789012.35},
        {"div(1e9, 7)", Decimal::div(1e9, 7), 142857142.85714286},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(Decimal, ZeroFromBelowIsNegativeZero) {
    const double r = Decimal::forceDigital(-0.004);
    EXPECT_EQ(r, 0.0);
    // -0.0 == 0.0 holds, so only the sign bit shows that the minus survived.
    EXPECT_TRUE(std::signbit(r));
}

TEST(Decimal, NonFiniteAndHugeValuesPassThrough) {
    EXPECT_TRUE(std::isinf(Decimal::div(5, 0)));
    EXPECT_TRUE(std::isinf(Decimal::div(-5, 0)) && Decimal::div(-5, 0) < 0);
    EXPECT_TRUE(std::isnan(Decimal::div(0, 0)));
    EXPECT_EQ(Decimal::forceDigital(1.2345e21), 1.2345e21);
    EXPECT_EQ(Decimal::forceDigital(std::numeric_limits<double>::max()), std::numeric_limits<double>::max());
    EXPECT_EQ(Decimal::forceDigital(std::numeric_limits<double>::denorm_min()), 0.0);
}

// Every rounding agrees with the exact decimal reference, near halves and far from them,
// for 2 and 8 places, on the fast and the slow path.
TEST(Decimal, AgreesWithExactReference) {
    std::mt19937_64 rng(20240305);
    std::uniform_int_distribution<long long> cents(-10'000'000'000LL, 10'000'000'000LL);
    std::uniform_real_distribution<double> any(-1e7, 1e7);
    std::uniform_int_distribution<int> magnitude(-3, 20);
    int checked = 0;
    for (int i = 0; i < 20000; ++i) {
        // Values written with three decimals ending in 5: the halves of two-place rounding.
        const double half = (cents(rng) * 10 + 5) / 1000.0;
        // The factor runs from 1e-10 to 1e13, so sizes reach up to about 1e20.
        const double wide = any(rng) * std::pow(10.0, magnitude(rng) - 7);
        for (double v : {half, wide, std::nextafter(half, 0.0), std::nextafter(half, 1e300)}) {
            for (int places : {2, 8}) {
                const std::string want = referenceFixed(v, places);
                ASSERT_EQ(Decimal::toFixed(v, places), want) << v << " places " << places;
                ASSERT_EQ(Decimal::round(v, places), parse(want)) << v << " places " << places;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 0);
}

TEST(Decimal, TextForm) {
    struct Case {
        double v;
        int places;
        const char* want;
    };
    // Places out of range are clamped: -3 acts as 0, and 40 is cut to 15.
    const Case cases[] = {
        {0.125, 2, "0.13"},
        {2.675, 2, "2.67"},
        {-1234.5, 2, "-1234.50"},
        {0.0, 2, "0.00"},
        {9.999, 2, "10.00"},
        {7.0, 0, "7"},
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {1.5, -3, "2"},
        {0.1, 40, "0.100000000000000"},
        {123456789012345.67, 2, "123456789012345.67"},
        {1e20, 2, "100000000000000000000.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decimal::toFixed(c.v, c.places), c.want) << c.v;
}
