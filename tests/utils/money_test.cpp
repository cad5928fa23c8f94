/*
 * Pins down the arithmetic of Money: sums stay exact to the cent, products are rounded to the
 * cent, and quotients are plain numbers with eight places. The rule that amounts and doubles do
 * not mix is checked at compile time, so breaking it stops the build instead of failing a test.
 */
#include "utils/money.h"

#include <gtest/gtest.h>

#include <type_traits>

// Amounts never mix with bare doubles: no conversion either way, no operator with a double.
static_assert(!std::is_convertible_v<double, Money>);
static_assert(!std::is_convertible_v<Money, double>);
namespace money_test_impl {
// The requires expression turns a missing operator into false; written directly in a static_assert
// on concrete types, the same expression would not compile.
template <typename A, typename B>
concept Addable = requires(A a, B b) {
    a + b;
};
template <typename A, typename B>
concept Subtractable = requires(A a, B b) {
    a - b;
};
template <typename A, typename B>
concept Multipliable = requires(A a, B b) {
    a* b;
};
} // namespace money_test_impl
static_assert(money_test_impl::Addable<Money, Money>);
static_assert(!money_test_impl::Addable<Money, double>);
static_assert(!money_test_impl::Addable<double, Money>);
static_assert(!money_test_impl::Subtractable<double, Money>);
static_assert(!money_test_impl::Multipliable<Money, double>);

TEST(Money, SumsAndDifferencesAreExactToTheCent) {
    EXPECT_EQ(Money::of(0.1) + Money::of(0.2), Money::of(0.3));
    EXPECT_EQ((Money::of(0.1) + Money::of(0.2)).value(), 0.3);
    EXPECT_EQ((Money::of(100) - Money::of(0.01)).value(), 99.99);
    EXPECT_EQ(Money::sum({0.1, 0.2, 0.3, 0.4}).value(), 1.0);
    // Adding 0.1 ten times as doubles ends at 0.9999999999999999, so a result of exactly 1.0 shows
    // that no binary error builds up.
    Money running;
    for (int i = 0; i < 10; ++i)
        running += Money::of(0.1);
    EXPECT_EQ(running.value(), 1.0);
    running -= Money::of(1.01);
    EXPECT_EQ(running.value(), -0.01);
    EXPECT_TRUE(running.isNegative());
    EXPECT_EQ(running.abs().value(), 0.01);
    EXPECT_TRUE((Money::of(5) - Money::of(5)).isZero());
    EXPECT_LT(Money::of(1.99), Money::of(2));
}

TEST(Money, ADivisionKeepsEightPlacesAndATimesRoundsToTheCent) {
    EXPECT_EQ(Money::of(10).dividedBy(3), 3.33333333);
    EXPECT_EQ(Money::of(-10).dividedBy(3), -3.33333333);
    EXPECT_EQ(Money::of(1).dividedBy(Money::of(7)), 0.14285714);
    // The quotient 3.33333333 has to go through Money::of to become an amount again, which rounds
    // it to 3.33.
    EXPECT_EQ(Money::of(Money::of(10).dividedBy(3)).value(), 3.33);
    EXPECT_EQ(Money::of(19.99).times(3).value(), 59.97);
    EXPECT_EQ(Money::of(100).times(0.075).value(), 7.5);
    EXPECT_EQ(Money::of(33.33).times(1.0 / 3).value(), 11.11);
}

TEST(Money, HalvesRoundAwayFromZero) {
    struct Case {
        double in;
        double cents;
    };
    // The stored binary value decides what counts as a half: 0.125 is exact and goes to 0.13,
    // while 1.005 lies just below its half and goes to 1.0.
    const Case cases[] = {
        {0.125, 0.13}, {-0.125, -0.13}, {1.005, 1.0},        {0.005, 0.01}, {-0.005, -0.01}, {2.675, 2.67},
        {0.375, 0.38}, {-0.375, -0.38}, {1234.565, 1234.57}, {0.0049, 0.0}, {99.995, 100.0}, {-99.995, -100.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Money::of(c.in).value(), c.cents) << c.in;
}
