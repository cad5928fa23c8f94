/*
 * Checks the repeat picker on two levels. The first test replays lists of taps on a
 * RepeatPickerLogic with no window and compares what confirm() returns with a table of rules and
 * refusals. The second opens the real sheet, works its chips and wheels with key events and reads
 * the rule from the callback. Both count on the picker starting on the month kind when no rule is
 * given, and on month day 32 meaning End of Month.
 */
#include "bean/repeat_task.h"
#include "support/test_env.h"
#include "ui/base/base.h"
#include "ui/cycle/repeattask/widget/repeat_picker.h"
#include "ui/cycle/repeattask/widget/repeat_picker_logic.h"
#include "ui/kit_fixture.h"
#include "ui/widget/timepicker/number_wheel.h"
#include "ui/widget/zv_chip.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

namespace repeat_picker_test {

using Result = RepeatPickerLogic::Result;

// One tap of the sheet: a kind chip, a weekday, a month day, a year day added by the wheels.
struct Tap {
    // The kind decides which fields are read: Week, Month and Step use a alone, Year takes a as
    // the month and b as the day, and Kind_ reads only the string.
    enum Kind { Kind_, Week, Month, Year, Step } what;
    int a = 0;
    int b = 0;
    QString kind = {};
};

// Each run gets its own logic object, so no case sees another's taps. A refused tap does not end
// the run: its text goes to toasts, if given, and the remaining taps still follow.
std::variant<QString, Result> afterTaps(const std::optional<RepeatConfig>& rule, const QList<Tap>& taps,
                                        QStringList* toasts = nullptr) {
    RepeatPickerLogic l(rule);
    for (const Tap& t : taps) {
        // Declared inside the loop so that one tap's refusal is not noted again for the next.
        std::optional<QString> refusal;
        switch (t.what) {
        case Tap::Kind_: l.setType(t.kind); break;
        case Tap::Week: refusal = l.tapWeekday(t.a); break;
        case Tap::Month: refusal = l.tapMonthDay(t.a); break;
        case Tap::Year:
            // addYearDay takes no arguments and works from these two fields, so both are set
            // before the call.
            l.yearMonth = t.a;
            l.yearDay = t.b;
            refusal = l.addYearDay();
            break;
        case Tap::Step: l.setStep(t.a); break;
        }
        if (refusal && toasts) *toasts << *refusal;
    }
    return l.confirm();
}

Tap kind(const char* k) { return {Tap::Kind_, 0, 0, QString::fromLatin1(k)}; }

} // namespace repeat_picker_test

using namespace repeat_picker_test;

TEST(RepeatPickerLogic, TapSequencesGiveOrderedRulesOrARefusal) {
    struct Case {
        const char* what;
        std::optional<RepeatConfig> rule;
        QList<Tap> taps;
        std::variant<QString, Result> expected;
    };
    // One tap more than the ten days allowed. No kind chip comes first, because a new picker is
    // already on month.
    QList<Tap> eleven;
    for (int d = 1; d <= 11; ++d)
        eleven << Tap{Tap::Month, d};
    // Days 1 to 10 fill the limit; tapping 3 again takes it off, which leaves nine and makes room
    // for 20.
    QList<Tap> tenThenSwap = eleven.mid(0, 10);
    tenThenSwap << Tap{Tap::Month, 3} << Tap{Tap::Month, 20};
    // Values are expected in number order, not text order: "5" before "32", and "3-15" before
    // "12-1". All seven weekdays collapse into "day" without values. A weekday tapped twice goes
    // off, but a year day added twice stays, once.
    const Case cases[] = {
        {"a new task's Confirm", std::nullopt, {}, QStringLiteral("Please select a recurring cycle")},
        {"daily", std::nullopt, {kind("day")}, Result{"day", std::nullopt}},
        {"Wed then Mon",
         std::nullopt,
         {kind("week"), {Tap::Week, 3}, {Tap::Week, 1}},
         Result{"week", QStringList{"1", "3"}}},
        {"all seven days",
         std::nullopt,
         {kind("week"),
          {Tap::Week, 7},
          {Tap::Week, 1},
          {Tap::Week, 2},
          {Tap::Week, 3},
          {Tap::Week, 4},
          {Tap::Week, 5},
          {Tap::Week, 6}},
         Result{"day", std::nullopt}},
        {"a weekday tapped twice",
         std::nullopt,
         {kind("week"), {Tap::Week, 2}, {Tap::Week, 2}},
         QStringLiteral("Please select a recurring cycle")},
        {"an eleventh month day", std::nullopt, eleven,
         Result{"month", QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}}},
        {"one off, another on", std::nullopt, tenThenSwap,
         Result{"month", QStringList{"1", "2", "4", "5", "6", "7", "8", "9", "10", "20"}}},
        {"End of Month and the 5th",
         std::nullopt,
         {{Tap::Month, 32}, {Tap::Month, 5}},
         Result{"month", QStringList{"5", "32"}}},
        {"12-1, 3-15, 12-1",
         std::nullopt,
         {kind("year"), {Tap::Year, 12, 1}, {Tap::Year, 3, 15}, {Tap::Year, 12, 1}},
         Result{"year", QStringList{"3-15", "12-1"}}},
        {"a new interval", std::nullopt, {kind("bystep")}, Result{"bystep", QStringList{"15"}}},
        {"an interval turned", std::nullopt, {kind("bystep"), {Tap::Step, 40}}, Result{"bystep", QStringList{"40"}}},
        {"Monthly, Weekly, Monthly",
         RepeatConfig{"month", {"1", "15"}},
         {kind("week"), kind("month")},
         Result{"month", QStringList{"1", "15"}}},
        {"a stored weekly rule", RepeatConfig{"week", {"5", "2"}}, {}, Result{"week", QStringList{"2", "5"}}},
    };
    for (const Case& c : cases) {
        QStringList toasts;
        EXPECT_EQ(afterTaps(c.rule, c.taps, &toasts), c.expected) << c.what;
    }
    // The loop above does not compare toasts, so the eleven taps run again: ten pass silently and
    // only the last one leaves a text.
    QStringList toasts;
    afterTaps(std::nullopt, eleven, &toasts);
    EXPECT_EQ(toasts, QStringList{"Maximum of 10 can be added"});
}

TEST(RepeatPicker, ChipsAndWheelsWorkByKeyboardAndConfirmClosesTheSheet) {
    KitWindow w(390, 800);
    QString kindBack;
    std::optional<QStringList> valuesBack;
    bool called = false;
    RepeatTaskRepeatPicker::open(w.root, std::nullopt, [&](const QString& k, const std::optional<QStringList>& v) {
        called = true;
        kindBack = k;
        valuesBack = v;
    });
    KitWindow::settle();
    auto* picker = w.window->findChild<RepeatTaskRepeatPicker*>();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->logic().type(), QStringLiteral("month"));
    EXPECT_TRUE(picker->kindChips()[2]->isMarked());
    // Stops here if the count is off, since the chips are indexed by day minus one below: 4 is the
    // 5th and 31 is End of Month.
    ASSERT_EQ(picker->dayChips().size(), 32);

    // The 5th and End of Month by Space and Enter.
    picker->dayChips()[4]->setFocus();
    QTest::keyClick(picker->dayChips()[4], Qt::Key_Space);
    picker->dayChips()[31]->setFocus();
    QTest::keyClick(picker->dayChips()[31], Qt::Key_Return);
    EXPECT_TRUE(picker->dayChips()[4]->isMarked());
    EXPECT_TRUE(picker->dayChips()[31]->isMarked());

    // A year day from the wheels, by the arrow keys.
    picker->kindChips()[3]->setFocus();
    QTest::keyClick(picker->kindChips()[3], Qt::Key_Space);
    ASSERT_TRUE(picker->monthWheel());
    picker->monthWheel()->setFocus();
    // The test does not fix where the wheels start, so the expected year day is read back from
    // them afterwards.
    QTest::keyClick(picker->monthWheel(), Qt::Key_Down);
    QTest::keyClick(picker->monthWheel(), Qt::Key_Down);
    picker->dayWheel()->setFocus();
    QTest::keyClick(picker->dayWheel(), Qt::Key_Down);
    picker->addYearButton()->setFocus();
    QTest::keyClick(picker->addYearButton(), Qt::Key_Space);
    KitWindow::settle();
    ASSERT_EQ(picker->yearChips().size(), 1);
    EXPECT_EQ(picker->logic().values(),
              QStringList{QStringLiteral("%1-%2").arg(picker->monthWheel()->value()).arg(picker->dayWheel()->value())});

    // Back to Monthly: its days are kept; Confirm hands them back in order and closes.
    picker->kindChips()[2]->setFocus();
    QTest::keyClick(picker->kindChips()[2], Qt::Key_Space);
    EXPECT_TRUE(picker->dayChips()[4]->isMarked());
    picker->onConfirm();
    KitWindow::settle();
    EXPECT_TRUE(called);
    EXPECT_EQ(kindBack, QStringLiteral("month"));
    EXPECT_EQ(valuesBack, (QStringList{"5", "32"}));
    // A sheet that is hidden but not yet deleted counts as closed too.
    EXPECT_TRUE(testenv::waitUntil([&] {
        auto* open = w.window->findChild<RepeatTaskRepeatPicker*>();
        return !open || !open->isVisible();
    }));
}
