/*
 * Checks how amounts become text, how text becomes amounts again, and which currency signs go with
 * them. The separators and the display switches are process-wide state, so a test sets them first
 * and then compares the results with fixed strings. Separators are set directly, by a locale
 * look-up, or by a look-up deferred to the first number; once they are known, a further look-up
 * changes nothing until a reset. The switches come from lambdas a test installs or from the user's
 * stored settings.
 */
#include "core/api_configs.h"
#include "utils/core_ports.h"
#include "utils/currency_helper.h"

#include "support/test_env.h"
#include "utils/money_display_config.h"
#include "utils/session.h"
#include "utils/zv_money_formatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using date_utils::formatMoney;

// Both hooks do the same reset, because separators and the display source outlive a test; without
// it a result would depend on which test ran before.
class MoneyFormat : public ::testing::Test {
protected:
    void SetUp() override {
        ZVMoneyFormatter::resetSeparators();
        ports::install(&UserApiConfigs::moneyDisplay());
    }
    void TearDown() override {
        ZVMoneyFormatter::resetSeparators();
        ports::install(&UserApiConfigs::moneyDisplay());
    }
    // The lambdas capture their values by copy, since they are called after this function has
    // returned. A second call replaces the source as a whole, so thousands goes back to off unless
    // it is passed again.
    static void multiCurrency(bool on, const QString& base = "CNY", bool thousands = false) {
        MoneyDisplayConfig::setSource({.thousandsEnabled = [thousands] { return thousands; },
                                       .multiCurrencyOpen = [on] { return on; },
                                       .baseCurrency = [base] { return base; }});
    }
};

TEST_F(MoneyFormat, NumberTextWithDefaultSeparators) {
    struct Case {
        double v;
        bool keepInt;
        bool thousands;
        int decimals;
        QString want;
    };
    // Rounding works on the stored binary value: 0.125 is exactly a half and goes up to 0.13,
    // while 2.675 is stored slightly below its half and gives 2.67. -0.004 rounds to zero and must
    // lose its minus. The keepInt flag drops the decimals of a whole amount, so 1200.0 gives 1,200
    // but 1200.5 still shows both places.
    const Case cases[] = {
        {1234567.891, false, true, 2, "1,234,567.89"},
        {1234567.891, false, false, 2, "1234567.89"},
        {1200.0, true, true, 2, "1,200"},
        {1200.5, true, true, 2, "1,200.50"},
        {0.125, false, true, 2, "0.13"},
        {2.675, false, true, 2, "2.67"},
        {999.999, false, true, 2, "1,000.00"},
        {-1234.5, false, true, 2, "-1,234.50"},
        {-0.004, false, true, 2, "0.00"},
        {123.0, false, true, 0, "123"},
        {100.0, false, true, 2, "100.00"},
        {1.5, false, true, 1, "1.5"},
        {1e18, false, true, 2, "1,000,000,000,000,000,000.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZVMoneyFormatter::format(c.v, c.keepInt, c.thousands, c.decimals), c.want) << c.v;
}

TEST_F(MoneyFormat, CommaDecimalRoundTrips) {
    ZVMoneyFormatter::setSeparators(",", ".");
    const QString text = ZVMoneyFormatter::format(1234.5, false, true);
    EXPECT_EQ(text, "1.234,50");
    EXPECT_EQ(ZVMoneyFormatter::string2Double(text), 1234.5);
    EXPECT_EQ(ZVMoneyFormatter::format(1234567.891, false, false), "1234567,89");
    EXPECT_EQ(ZVMoneyFormatter::string2Double(" -1.234.567,89 "), -1234567.89);
    EXPECT_EQ(ZVMoneyFormatter::getEmptyMoneyHint(), "0,00");
    ZVMoneyFormatter::setSeparators(".", "\u202f");
    EXPECT_EQ(ZVMoneyFormatter::format(1234567.0, false, true), "1\u202f234\u202f567.00");
    EXPECT_EQ(ZVMoneyFormatter::string2Double("1\u202f234\u202f567.00"), 1234567.0);
}

// Empty text means zero even when another default is given, but text that is not entirely a number
// gives the default. 12abc is not read as 12, and 1e999 must not become infinity.
TEST_F(MoneyFormat, ParsingBadTextGivesDefault) {
    struct Case {
        QString text;
        double def;
        double want;
    };
    const Case cases[] = {
        {"", 7.0, 0.0},    {"abc", 7.0, 7.0}, {"12abc", 7.0, 7.0}, {"1.2.3", 7.0, 7.0},    {"inf", 7.0, 7.0},
        {"nan", 7.0, 7.0}, {"-", 7.0, 7.0},   {"1e999", 7.0, 7.0}, {"1,234.5", 0, 1234.5}, {"+3.5", 0, 3.5},
        {"-0.5", 0, -0.5}, {".5", 0, 0.5},    {"  42 ", 0, 42.0},  {"¥12", 7.0, 7.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZVMoneyFormatter::string2Double(c.text, c.def), c.want) << c.text.toStdString();
    EXPECT_EQ(ZVMoneyFormatter::getEmptyMoneyHint(), "0.00");
}

// The first look-up wins: after de_DE neither en_US nor the native locale changes the symbols. A
// reset forgets them, and then en_US takes effect.
TEST_F(MoneyFormat, SeparatorsFromLocaleOnlyOnce) {
    ZVMoneyFormatter::initFromLocale("de_DE");
    EXPECT_EQ(ZVMoneyFormatter::decimalSeparator(), ",");
    EXPECT_EQ(ZVMoneyFormatter::groupingSeparator(), ".");
    ZVMoneyFormatter::initFromLocale("en_US");
    ZVMoneyFormatter::initFromNative();
    EXPECT_EQ(ZVMoneyFormatter::decimalSeparator(), ",");
    ZVMoneyFormatter::resetSeparators();
    ZVMoneyFormatter::initFromLocale("en_US");
    EXPECT_EQ(ZVMoneyFormatter::decimalSeparator(), ".");
    EXPECT_EQ(ZVMoneyFormatter::groupingSeparator(), ",");
}

TEST_F(MoneyFormat, DeferredLookUpRunsAtFirstUseUnlessSeparatorsAreSetFirst) {
    struct Case {
        const char* name;
        // Runs between the deferral and the first format call, while the pending look-up can still
        // be replaced or dropped.
        std::function<void()> beforeFirstUse;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {"the look-up gives the first number its symbols", [] {}, "1.234,50"},
        {"a setting before the first number wins", [] { ZVMoneyFormatter::setSeparators(".", " "); }, "1 234.50"},
        {"a reset drops the look-up", [] { ZVMoneyFormatter::resetSeparators(); }, "1,234.50"},
    };
    for (const Case& c : cases) {
        // The reset has to come first: initOnFirstUse defers nothing once separators are known,
        // and they still are from the case before.
        ZVMoneyFormatter::resetSeparators();
        ZVMoneyFormatter::initOnFirstUse(QStringLiteral("de_DE"));
        c.beforeFirstUse();
        EXPECT_EQ(ZVMoneyFormatter::format(1234.5, false, true), c.shown) << c.name;
        // Looked up once: a later named look-up changes nothing.
        ZVMoneyFormatter::initFromLocale(QStringLiteral("en_US"));
        EXPECT_EQ(ZVMoneyFormatter::format(1234.5, false, true), c.shown) << c.name;
    }
    // Separators already known: nothing is deferred.
    ZVMoneyFormatter::resetSeparators();
    ZVMoneyFormatter::initFromLocale(QStringLiteral("en_US"));
    ZVMoneyFormatter::initOnFirstUse(QStringLiteral("de_DE"));
    EXPECT_EQ(ZVMoneyFormatter::decimalSeparator(), ".");
}

// An unknown region falls back to the language alone, so de with QQ gives de, while an unknown or
// empty language gives no code.
TEST_F(MoneyFormat, LocalCode) {
    EXPECT_EQ(ZVMoneyFormatter::localCodeFor("de", "DE"), "de_DE");
    EXPECT_EQ(ZVMoneyFormatter::localCodeFor("de", "QQ"), "de");
    EXPECT_EQ(ZVMoneyFormatter::localCodeFor("qq", "QQ"), std::nullopt);
    EXPECT_EQ(ZVMoneyFormatter::localCodeFor("", "DE"), std::nullopt);
    EXPECT_TRUE(ZVMoneyFormatter::debugInfo().startsWith("DECIMAL_SEP=. GROUP_SEP=, code="));
}

TEST_F(MoneyFormat, BillRowPrefixes) {
    struct Case {
        std::optional<double> v;
        date_utils::FormatMoneyOptions o;
        QString want;
    };
    // Types 0 and 10 ask for a minus, 1 and 11 for a plus, and 2 for neither. The sign depends on
    // the rounded amount, so 0.004 with type 0 shows 0.00. A negative amount keeps its minus
    // instead of taking the plus of type 1, and the minus goes before the currency sign.
    const Case cases[] = {
        {12.5, {.billType = 0}, "-12.50"},
        {12.5, {.billType = 10}, "-12.50"},
        {12.5, {.billType = 1}, "+12.50"},
        {12.5, {.billType = 11}, "+12.50"},
        {12.5, {.billType = 2}, "12.50"},
        {-12.5, {.billType = 1}, "-12.50"},
        {-3, {.currencySign = "¥"}, "-¥3.00"},
        {0.004, {.billType = 0}, "0.00"},
        {std::nullopt, {.billType = 1}, "0.00"},
        {1234.0, {.billType = 1, .keepInt = true, .withThousands = true}, "+1,234"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatMoney(c.v, c.o), c.want) << c.want.toStdString();

    // Thousands follow the user's switch when not given.
    EXPECT_EQ(formatMoney(1234.5), "1234.50");
    multiCurrency(false, "CNY", true);
    EXPECT_EQ(formatMoney(1234.5), "1,234.50");
}

TEST_F(MoneyFormat, ChartLabelsAndCompactValues) {
    struct Case {
        double v;
        QString want;
    };
    // The unit is picked from the unrounded value: 999,999 is below a million, so it becomes
    // 999.999 thousands and then rounds to 1000.0K rather than moving on to 1.0M.
    for (const Case& c : {Case{1500, "1.5K"}, Case{2'500'000, "2.5M"}, Case{-1500, "-1.5K"}, Case{999, "999.0"},
                          Case{1000, "1.0K"}, Case{999'999, "1000.0K"}})
        EXPECT_EQ(date_utils::formatChartValue(c.v), c.want) << c.v;
    EXPECT_EQ(date_utils::formatChartValue(1500, {.withSign = false}), "1.5K");
    multiCurrency(true, "USD");
    EXPECT_EQ(date_utils::formatChartValue(1500), "$1.5K");
    EXPECT_EQ(date_utils::formatChartValue(-1500), "-$1.5K");
    EXPECT_EQ(date_utils::formatChartValue(1500, {.withSign = false}), "1.5K");

    // beautyValue drops the decimals of a whole scaled value, so 2000 gives 2K but 1500 gives
    // 1.50K. Zero is the exception and keeps its two places.
    for (const Case& c : {Case{0, "0.00"}, Case{1500, "1.50K"}, Case{2000, "2K"}, Case{999.5, "999.50"},
                          Case{3'250'000, "3.25M"}, Case{-2000, "-2K"}, Case{42, "42"}})
        EXPECT_EQ(beautyValue(c.v), c.want) << c.v;
}

TEST_F(MoneyFormat, PercentRounding) {
    // The product with 100 is rounded: 0.015 and 2.675 are stored just below their halves, but
    // their products are the halves 1.5 and 267.5.
    struct Case {
        double value;
        double want;
    };
    // 1.005 times 100 stays just below 100.5 and so gives 1.0. Rounding the product also makes
    // this differ from the money formatter, which shows 2.675 as 2.67 where formatDouble gives
    // 2.68.
    for (const Case& c :
         {Case{0.015, 0.02}, Case{2.675, 2.68}, Case{0.125, 0.13}, Case{-0.125, -0.13}, Case{12.345, 12.35},
          Case{33.333333, 33.33}, Case{1.005, 1.0}, Case{-2.675, -2.68}, Case{0.0, 0.0}})
        EXPECT_EQ(date_utils::formatDouble(c.value), c.want) << c.value;
}

TEST_F(MoneyFormat, CurrencySignsFollowTheSwitch) {
    EXPECT_EQ(CurrencyHelper::tableSize(), 143);
    // Off: empty everywhere, except the given default.
    multiCurrency(false, "CNY");
    EXPECT_EQ(CurrencyHelper::getCurrencySign(QString("USD")), "");
    EXPECT_EQ(CurrencyHelper::getCommonCurrencySign(), "");
    EXPECT_EQ(CurrencyHelper::getBaseCurrencySign(), "");
    EXPECT_EQ(CurrencyHelper::getBaseCurrencySign("-"), "-");
    EXPECT_EQ(CurrencyHelper::getAssetSign(true, QString("USD")), "");
    EXPECT_EQ(CurrencyHelper::getBillCurrencySign(QString("USD")), "");
    // The symbol of a bill is a currency code, not a sign, so it is filled in even while the
    // switch is off.
    EXPECT_EQ(CurrencyHelper::getBillCurrencySymbol(std::nullopt), "CNY");
    EXPECT_EQ(CurrencyHelper::getAssetMoneyFormat(-3, QString("USD")), "-3.00");

    multiCurrency(true, "CNY");
    struct Case {
        std::optional<QString> code;
        QString want;
    };
    // A missing and an empty code both mean the base currency. JPY gets J¥ so that it can be told
    // from the plain ¥ of CNY, and XAU shows the general currency sign ¤.
    const Case cases[] = {{std::nullopt, "¥"},     {QString(""), "¥"},    {QString("JPY"), "J¥"},
                          {QString("XAU"), "¤"},   {QString("EUR"), "€"}, {QString("SEK"), "kr"},
                          {QString("AED"), "د.إ"}, {QString("ZWL"), "Z$"}};
    for (const Case& c : cases)
        EXPECT_EQ(CurrencyHelper::getCurrencySign(c.code), c.want) << c.want.toStdString();
    EXPECT_EQ(CurrencyHelper::getCommonCurrencySign(), "¥");
    EXPECT_EQ(CurrencyHelper::getBaseCurrencySign("-"), "¥");
    EXPECT_EQ(CurrencyHelper::getAssetSign(false, QString("USD")), "");
    EXPECT_EQ(CurrencyHelper::getAssetSign(true, std::nullopt), "¥");
    EXPECT_EQ(CurrencyHelper::getAssetMoneyFormat(-3, QString("USD")), "-$3.00");
    EXPECT_EQ(CurrencyHelper::getBillCurrencySymbol(QString("HKD")), "HKD");
    EXPECT_EQ(CurrencyHelper::getBillCurrencySign(std::nullopt), "¥");
    EXPECT_EQ(CurrencyHelper::getBillCurrencySign(QString("GBP")), "£");
}

// Without an installed source the switches come from the user's server-sent settings.
TEST_F(MoneyFormat, SwitchesFollowTheUserSettings) {
    testenv::ScopedDataDir dir;
    // The settings below are written with u1 as the user, so the user is set first and cleared
    // last.
    Session::setUserIdForTest("u1");
    UserApiConfigs::updateUserSwitch("thousands", 1);
    UserApiConfigs::updateUserSwitch("mcurrency", 1);
    UserApiConfigs::updateBaseCurrency("EUR");
    EXPECT_EQ(formatMoney(-1234.5, {.currencySign = CurrencyHelper::getCommonCurrencySign()}), "-€1,234.50");
    UserApiConfigs::updateUserSwitch("mcurrency", 0);
    EXPECT_EQ(CurrencyHelper::getCurrencySign(QString("USD")), "");
    UserApiConfigs::updateUserSwitch("thousands", 0);
    UserApiConfigs::updateBaseCurrency("CNY");
    Session::setUserIdForTest({});
}

TEST_F(MoneyFormat, TypedAmountsArePlainDecimalsWithinTheField) {
    struct Case {
        QString text;
        std::optional<double> want;
    };
    ZVMoneyFormatter::setSeparators(".", ",");
    // At most 12 digits are accepted, counted on both sides of the decimal mark and without the
    // separators: 9999999999.99 has 10 + 2 and passes, 99999999999.99 has 11 + 2 and is refused.
    // Three digits must follow a grouping mark, so 12,34.5 and 1,234, fail. Exponents are refused
    // even where the value would fit, as with 1e5.
    const Case dotComma[] = {
        {"1,234.5", 1234.5},
        {"1234.5", 1234.5},
        {"12,345,678.90", 12345678.9},
        {"-0.5", -0.5},
        {"999999999999", 999999999999.0}, // 12 digits
        {"9999999999.99", 9999999999.99},
        {"1e5", std::nullopt},
        {"1e64", std::nullopt},
        {"1E5", std::nullopt},
        {"1,2,3", std::nullopt},
        {"12,34.5", std::nullopt},
        {",123", std::nullopt},
        {"1,234,", std::nullopt},
        {"1234567890123", std::nullopt}, // 13 digits
        {"99999999999.99", std::nullopt},
        {"0x10", std::nullopt},
        {"1.2.3", std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
    };
    for (const Case& c : dotComma) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ZVMoneyFormatter::parseTypedAmount(c.text), c.want);
    }
    EXPECT_EQ(ZVMoneyFormatter::typedAmountMessage(), "Please enter an amount");
    // The compatible reader follows the same notation, only without the length limit.
    EXPECT_EQ(ZVMoneyFormatter::string2Double("1e5", -1), -1);
    EXPECT_EQ(ZVMoneyFormatter::string2Double("1e64", -1), -1);
    EXPECT_EQ(ZVMoneyFormatter::string2Double("1,2,3", -1), -1);
    EXPECT_EQ(ZVMoneyFormatter::string2Double("1234567890123", -1), 1234567890123.0);

    // With the marks swapped, 1,234.5 has a grouping mark after the decimal comma and 1.2.3 has
    // groups of one digit, so neither may be read as some nearby number.
    ZVMoneyFormatter::setSeparators(",", ".");
    EXPECT_EQ(ZVMoneyFormatter::parseTypedAmount("1.234,5"), 1234.5);
    EXPECT_EQ(ZVMoneyFormatter::parseTypedAmount("1,234.5"), std::nullopt);
    EXPECT_EQ(ZVMoneyFormatter::parseTypedAmount("1.2.3"), std::nullopt);
}
