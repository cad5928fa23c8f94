/*
 * Checks the amount keypad's logic without any widget: cell presses go in, and the expression
 * text, the callbacks and the toasts come out. Most tests build a CalculatePanelLogic, feed it
 * characters through press() and compare text() with the expected expression. The decimal
 * separators and the clock are process-wide, so they are set before the logic runs and reset by
 * the fixture. Toasts are read back from the recorded service calls, which a test must clear
 * before it counts them.
 */
#include "generated/s.h"
#include "support/test_services.h"
#include "ui/bill/submit/calculate_panel_logic.h"
#include "utils/clock.h"
#include "utils/zv_money_formatter.h"

#include <gtest/gtest.h>

namespace calculate_panel_logic_test {

// Presses one cell per character: digits, '+', '-', '.' (the separator), 'D' (delete).
bool press(CalculatePanelLogic& k, QChar c) {
    // The keypad is four cells wide with digits in the first three columns, so digit d sits at row
    // (d-1)/3, column (d-1)%3. For 5 that is row 1, column 1, cell 1*4+1 = 5; for 9 it is cell
    // 2*4+2 = 10. Zero lies outside this pattern and has its own constant.
    if (c.isDigit()) {
        const int d = c.digitValue();
        if (d == 0) return k.onCellCallback(CalculatePanelLogic::kZero);
        const int i = d - 1;
        return k.onCellCallback(i / 3 * 4 + i % 3);
    }
    switch (c.unicode()) {
    case u'+': return k.onCellCallback(CalculatePanelLogic::kPlus);
    case u'-': return k.onCellCallback(CalculatePanelLogic::kMinus);
    case u'.': return k.onCellCallback(CalculatePanelLogic::kSeparator);
    case u'D': return k.onCellCallback(CalculatePanelLogic::kDelete);
    default: return false;
    }
}

// Types into a fresh keypad and returns the final text. Results of single presses are dropped on
// purpose, because many cases include keys that are refused. The separators must be set first, and
// '.' in keys means the separator cell whichever character sep is.
QString typed(const QString& keys, const QString& sep = QStringLiteral(".")) {
    ZVMoneyFormatter::setSeparators(sep, sep == "." ? "," : ".");
    CalculatePanelLogic k({}, true, 0);
    for (QChar c : keys)
        press(k, c);
    return k.text();
}

QStringList toasts() {
    QStringList out;
    // Recorded calls of other kinds are skipped, and mid(6) cuts off the six characters of
    // "toast:".
    for (const QString& c : testsupport::services().calls)
        if (c.startsWith("toast:")) out << c.mid(6);
    return out;
}

class CalculatePanelTest : public ::testing::Test {
protected:
    // Fixes '.' as the decimal separator so the expected texts do not depend on the machine's
    // locale.
    void SetUp() override { ZVMoneyFormatter::setSeparators(".", ","); }
    void TearDown() override {
        ZVMoneyFormatter::resetSeparators();
        Clock::reset();
    }
};

} // namespace calculate_panel_logic_test

using namespace calculate_panel_logic_test;

TEST_F(CalculatePanelTest, KeySequencesBuildTheExpression) {
    struct Case {
        const char* keys;
        const char* text;
    };
    // The less obvious rules: an operator pressed again right after itself flips, so "5++" ends in
    // minus and a further minus turns it back to plus. An operator after a complete pair first
    // works out the result, as in 5+3- giving "8-". A result of zero takes no operator, so "5-8+",
    // where the difference stops at 0, ends as "0". An operator also rewrites a fractional first
    // operand with two decimals, which is why deleting the 1 from "12.5+1" leaves "12.50+".
    const Case cases[] = {
        {"00", "0"},     {"05", "5"},         {"5D", "0"},      {"D", "0"},       {"5+", "5+"},
        {"5++", "5-"},   {"5++-", "5+"},      {"5+3-", "8-"},   {"5-8+", "0"},    {"12.50+", "12.50+"},
        {"12.+", "12+"}, {"5+.", "5+0."},     {"5+..", "5+0."}, {"5+03", "5+03"}, {"1.2.", "1.2"},
        {"+", "0"},      {"5.5+4.5+", "10+"}, {"9-9-", "0"},    {"12.3D", "12."}, {"12.5+1D", "12.50+"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(typed(c.keys), c.text) << c.keys;
    EXPECT_EQ(typed("12.50+", ","), "12,50+") << "the separator is the platform's";
    EXPECT_EQ(typed("1.2.", ","), "1,2");
}

TEST_F(CalculatePanelTest, DigitLimitsAreRefusedWithTheirToasts) {
    for (const QString& sep : {QStringLiteral("."), QStringLiteral(",")}) {
        // The recorded calls are shared by the whole process, so without clearing them the list
        // would still hold toasts from the previous step or separator.
        testsupport::services().calls.clear();
        EXPECT_EQ(typed("12345678901", sep), "1234567890") << "ten integer digits in the first operand";
        EXPECT_EQ(toasts(), QStringList{S::of().bill_money_too_large()});

        testsupport::services().calls.clear();
        EXPECT_EQ(typed("1+123456789012", sep), "1+12345678901") << "eleven in the second";
        EXPECT_EQ(toasts(), QStringList{S::of().bill_money_too_large()});

        testsupport::services().calls.clear();
        // The third decimal is refused in either operand, and each of these two runs raises one
        // toast, hence two in the list.
        EXPECT_EQ(typed("12.345", sep), QString("12") + sep + "34");
        EXPECT_EQ(typed("1+2.345", sep), QString("1+2") + sep + "34");
        EXPECT_EQ(toasts(),
                  (QStringList{S::of().calculator_two_long_digital(), S::of().calculator_two_long_digital()}));
    }
}

TEST_F(CalculatePanelTest, EveryHandledPressReportsValueAndText) {
    QList<QPair<double, QString>> changes;
    CalculatePanelLogic k({.change = [&](double v, const QString& t) { changes.append({v, t}); }}, true, 0);
    EXPECT_TRUE(press(k, '5'));
    EXPECT_TRUE(press(k, '+'));
    EXPECT_TRUE(press(k, '3'));
    EXPECT_FALSE(k.onCellCallback(CalculatePanelLogic::kDelete + 100)) << "no such cell";
    // Three handled presses make three reports; the unknown cell adds none. The reported value is
    // the evaluated expression, so after "5+3" it is already 8 although no operator has closed it.
    ASSERT_EQ(changes.size(), 3);
    EXPECT_EQ(changes[2], (QPair<double, QString>{8.0, "5+3"}));
    CalculatePanelLogic zero({.change = [&](double v, const QString& t) { changes.append({v, t}); }}, true, 0);
    EXPECT_FALSE(press(zero, 'D')) << "delete on 0 is refused and reports nothing";
    EXPECT_EQ(changes.size(), 3);
    // Clearing from code reports a change as well, so a listener sees the amount return to zero.
    k.clearAll();
    EXPECT_EQ(changes.last(), (QPair<double, QString>{0.0, "0"}));
}

TEST_F(CalculatePanelTest, EvaluatorReadsEveryKeypadText) {
    struct Case {
        const char* text;
        double value;
    };
    // A difference below zero counts as 0, a trailing operator or separator is ignored, and empty
    // or unreadable text gives 0 instead of failing.
    const Case cases[] = {{"5+3", 8},  {"5-8", 0}, {"5+", 5}, {"", 0},  {"0.1+0.2", 0.3},
                          {"12.", 12}, {"x", 0},   {"5-", 5}, {"0.", 0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CalculatePanelLogic::calculateValue(c.text), c.value) << c.text;
    ZVMoneyFormatter::setSeparators(",", ".");
    EXPECT_DOUBLE_EQ(CalculatePanelLogic::calculateValue("1,5+2,25"), 3.75);
}

TEST_F(CalculatePanelTest, InitialValueIsWrittenWithOneDecimalAtLeast) {
    // A whole starting value gets ".0" and keeps that zero as a typed decimal, so pressing 5 fills
    // the second place and gives 12.05. Zero is the exception and stays "0".
    CalculatePanelLogic k({}, true, 12);
    EXPECT_EQ(k.text(), "12.0");
    press(k, '5');
    EXPECT_EQ(k.text(), "12.05");
    EXPECT_EQ(CalculatePanelLogic::initialText(12.5), "12.5");
    EXPECT_EQ(CalculatePanelLogic::initialText(0.1), "0.1");
    EXPECT_EQ(CalculatePanelLogic::initialText(0), "0");
    ZVMoneyFormatter::setSeparators(",", ".");
    EXPECT_EQ(CalculatePanelLogic::initialText(1234567.5), "1234567,5") << "no grouping";
}

TEST_F(CalculatePanelTest, SaveClearsOnlyWhenThePageAcceptsIt) {
    bool accept = false;
    QList<QPair<bool, double>> saves;
    // The callback's answer decides both the return value of the press and whether the text is
    // cleared. The first save is turned down and keeps "7", so the second one delivers 7.0 again.
    // The false in each recorded pair marks a plain save, not Add Another.
    CalculatePanelLogic k({.save =
                               [&](bool another, double v) {
                                   saves.append({another, v});
                                   return accept;
                               }},
                          true, 0);
    press(k, '7');
    EXPECT_FALSE(k.onCellCallback(CalculatePanelLogic::kSave));
    EXPECT_EQ(k.text(), "7") << "a refused save keeps the text";
    accept = true;
    EXPECT_TRUE(k.onCellCallback(CalculatePanelLogic::kSave));
    EXPECT_EQ(k.text(), "0");
    EXPECT_EQ(saves, (QList<QPair<bool, double>>{{false, 7.0}, {false, 7.0}}));
}

TEST_F(CalculatePanelTest, AddAnotherNeedsThreeHundredMillisecondsBetweenPresses) {
    Clock::setFixedMs(1'000'000);
    int saves = 0;
    CalculatePanelLogic k({.save =
                               [&](bool another, double) {
                                   EXPECT_TRUE(another);
                                   ++saves;
                                   return true;
                               }},
                          true, 0);
    EXPECT_TRUE(k.onCellCallback(CalculatePanelLogic::kAddAnother));
    // 200 ms after the accepted press is too early. The next advance puts the clock at 600 ms
    // after that press and 400 ms after the refused one, beyond the 300 ms gap by either measure.
    Clock::advanceMs(200);
    EXPECT_FALSE(k.onCellCallback(CalculatePanelLogic::kAddAnother));
    EXPECT_EQ(saves, 1);
    Clock::advanceMs(400);
    EXPECT_TRUE(k.onCellCallback(CalculatePanelLogic::kAddAnother));
    EXPECT_EQ(saves, 2);

    // The second constructor argument switches Add Another off. The press is refused before the
    // callback runs, so the count stays at 2.
    CalculatePanelLogic disabled({.save = [&](bool, double) { return ++saves > 0; }}, false, 0);
    EXPECT_FALSE(disabled.onCellCallback(CalculatePanelLogic::kAddAnother));
    EXPECT_EQ(saves, 2);
}

TEST_F(CalculatePanelTest, HardwareKeysPressTheirCells) {
    using M = Qt::KeyboardModifiers;
    struct Case {
        int key;
        M mods;
        const char* text;
        int cell;
    };
    const M kp = Qt::KeypadModifier;
    // The modifier matters for two keys: '=' acts as plus and ',' as the separator only when they
    // come from the numeric keypad; on the main keys both give -1. The last row has no usable key
    // code and is matched by its text, the ideographic full stop, which also presses the
    // separator.
    const Case cases[] = {
        {Qt::Key_1, {}, "1", 0},       {Qt::Key_3, kp, "3", 2},      {Qt::Key_4, {}, "4", 4},
        {Qt::Key_9, kp, "9", 10},      {Qt::Key_0, {}, "0", 13},     {Qt::Key_Backspace, {}, "", 3},
        {Qt::Key_Delete, {}, "", 3},   {Qt::Key_Minus, kp, "-", 7},  {Qt::Key_Plus, {}, "+", 11},
        {Qt::Key_Equal, kp, "=", 11},  {Qt::Key_Equal, {}, "=", -1}, {Qt::Key_Period, {}, ".", 14},
        {Qt::Key_Comma, kp, ",", 14},  {Qt::Key_Comma, {}, ",", -1}, {Qt::Key_Return, {}, "\r", 15},
        {Qt::Key_Enter, kp, "\r", 15}, {Qt::Key_A, {}, "a", -1},     {Qt::Key_unknown, {}, "\u3002", 14},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalculatePanelLogic::cellForKey(c.key, c.mods, QString::fromUtf8(c.text)), c.cell) << c.key;

    CalculatePanelLogic k({}, true, 0);
    EXPECT_FALSE(k.onKeyboardInput(Qt::Key_5, {}, "5", false)) << "a release does nothing";
    EXPECT_TRUE(k.onKeyboardInput(Qt::Key_5, {}, "5", true));
    // The keypad's '=' lands on the plus cell, so the text becomes "5+" and nothing is evaluated.
    EXPECT_TRUE(k.onKeyboardInput(Qt::Key_Equal, kp, "=", true));
    EXPECT_EQ(k.text(), "5+");
    EXPECT_FALSE(k.onKeyboardInput(Qt::Key_A, {}, "a", true));
}

TEST_F(CalculatePanelTest, LayoutFollowsTheWindowClass) {
    // The first argument is the window class and the second a flag. In classes 0 and 2 the flag
    // raises the ratio to 5, and in class 1 it lowers the margin from 12 to 8.
    EXPECT_EQ(CalculatePanelLogic::layoutFor(0, false).ratio, 2.0);
    EXPECT_EQ(CalculatePanelLogic::layoutFor(0, true).ratio, 5.0);
    EXPECT_EQ(CalculatePanelLogic::layoutFor(0, false).margin, 6);
    EXPECT_EQ(CalculatePanelLogic::layoutFor(1, false).ratio, 2.5);
    EXPECT_EQ(CalculatePanelLogic::layoutFor(1, true).margin, 8);
    EXPECT_EQ(CalculatePanelLogic::layoutFor(1, false).margin, 12);
    EXPECT_EQ(CalculatePanelLogic::layoutFor(2, false).ratio, 3.0);
    EXPECT_EQ(CalculatePanelLogic::layoutFor(2, true).ratio, 5.0);
    EXPECT_EQ(CalculatePanelLogic::digitOf(0), 1);
    // digitOf undoes the cell arithmetic in press(): cell 10 is row 2, column 2, so 2*3+2+1 = 9.
    // Cells without a digit, such as delete at 3, give -1.
    EXPECT_EQ(CalculatePanelLogic::digitOf(10), 9);
    EXPECT_EQ(CalculatePanelLogic::digitOf(13), 0);
    EXPECT_EQ(CalculatePanelLogic::digitOf(3), -1);
}
