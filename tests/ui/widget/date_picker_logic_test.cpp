/*
 * Tests the logic behind the date and time pickers without widgets, feeding in picks, drags and
 * key presses and checking the resulting wall time and callbacks. The clock is fixed, so "today"
 * and the time guard after a month change are known exactly. The general date rules run once per
 * zone in kZonesUnderTest, while the Berlin tests cover the nights when the clocks change. The
 * time zone has to be set before the clock, because the fixed time is a local wall time.
 */
#include "generated/s.h"
#include "ui/widget/date_picker_logic.h"
#include "ui/widget/timepicker/custom_date_picker_logic.h"
#include "ui/widget/timepicker/custom_time_picker_logic.h"
#include "utils/clock.h"
#include "utils/date_utils.h"
#include "utils/tz_fixture.h"

#include <gtest/gtest.h>
#include <optional>

namespace date_picker_logic_test {

// Builds a local time, which is read in the zone in force, so a test sets its zone before calling
// this.
QDateTime wallAt(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, mi, s));
}

// Records what the picker reports: the last confirmed value and the number of confirmations, so
// that a second, unwanted one is noticed too.
class DatePickerZones : public ::testing::TestWithParam<const char*> {
protected:
    // As a member it is in place before SetUp runs, so the clock is fixed in the zone under test.
    ScopedTimeZone zone{GetParam()};
    std::optional<QDateTime> confirmed;
    int confirms = 0;

    DatePickerOptions opts(bool enableTime) {
        // The 25 seconds are there on purpose: they show which actions keep the seconds and which
        // set them to 0.
        return {.initialDateTime = wallAt(2026, 5, 20, 10, 37, 25),
                .enableTime = enableTime,
                .showQuickSelect = true,
                .onConfirm = [this](const QDateTime& v) {
                    confirmed = v;
                    ++confirms;
                }};
    }
    void SetUp() override { Clock::setFixed(wallAt(2026, 5, 20, 10, 37, 25)); }
};

} // namespace date_picker_logic_test
using namespace date_picker_logic_test;

TEST_P(DatePickerZones, QuickPickWithoutTimeConfirmsTheDayBeforeAtOnce) {
    DatePickerLogic p(opts(false));
    // The argument is the number of days back: 0 is today, 1 yesterday, 2 the day before.
    p.onQuickPick(1);
    ASSERT_EQ(confirms, 1);
    EXPECT_EQ(*confirmed, wallAt(2026, 5, 19, 10, 37, 0));
    EXPECT_EQ(p.mode(), DatePickerMode::date);
}

TEST_P(DatePickerZones, WithTimeADayPickShowsTheWheelsAndConfirmReportsBoth) {
    DatePickerLogic p(opts(true));
    p.onCalendarPicked(QDate(2026, 5, 3));
    // With time enabled a day pick is just the first half, so nothing is reported until onConfirm.
    EXPECT_EQ(confirms, 0);
    EXPECT_EQ(p.mode(), DatePickerMode::time);
    EXPECT_EQ(p.title(), S::of().select_time());
    // The chip shows the half that is not on screen: the date while the wheels are up, the time
    // while the calendar is.
    EXPECT_EQ(p.timeChipLabel(), S::of().date() + " 2026-05-03");
    p.onTimeChanged(8, 5);
    p.onConfirm();
    ASSERT_EQ(confirms, 1);
    EXPECT_EQ(*confirmed, wallAt(2026, 5, 3, 8, 5, 0));
    // A quick pick on the time face sets the day and goes back to the calendar.
    p.onQuickPick(0);
    EXPECT_EQ(p.mode(), DatePickerMode::date);
    // Just the day changes, to today; 08:05 from the wheels stays.
    EXPECT_EQ(p.currentValue(), wallAt(2026, 5, 20, 8, 5, 0));
}

TEST_P(DatePickerZones, CalendarPickKeepsSecondsQuickPickAndTimeChangeZeroThem) {
    DatePickerLogic p(opts(true));
    EXPECT_EQ(p.timeChipLabel(), S::of().time() + " 10:37");
    p.onCalendarPicked(QDate(2026, 5, 10));
    EXPECT_EQ(p.currentValue(), wallAt(2026, 5, 10, 10, 37, 25));
    DatePickerLogic q(opts(true));
    q.onQuickPick(2);
    EXPECT_EQ(q.currentValue(), wallAt(2026, 5, 18, 10, 37, 0));
    DatePickerLogic r(opts(true));
    r.onTimeChanged(10, 38);
    EXPECT_EQ(r.currentValue(), wallAt(2026, 5, 20, 10, 38, 0));
}

TEST_P(DatePickerZones, DayChipsFollowTheMinimumAndMarkTheCurrentDay) {
    struct Case {
        QDateTime min;
        bool yesterday, dayBefore;
    };
    // Minimums around today, 20 May: a chip is shown if its day is not before the minimum, so 19
    // May allows yesterday but not the day before.
    const Case cases[] = {
        {wallAt(2026, 5, 20), false, false},
        {wallAt(2026, 5, 19), true, false},
        {wallAt(2026, 5, 18), true, true},
        {wallAt(1990, 1, 1), true, true},
    };
    for (const Case& c : cases) {
        auto o = opts(false);
        o.minDate = c.min;
        DatePickerLogic p(o);
        EXPECT_TRUE(p.quickVisible(0));
        EXPECT_EQ(p.quickVisible(1), c.yesterday) << c.min.toString().toStdString();
        EXPECT_EQ(p.quickVisible(2), c.dayBefore) << c.min.toString().toStdString();
    }
    DatePickerLogic p(opts(false));
    EXPECT_TRUE(p.quickMarked(0));
    EXPECT_FALSE(p.quickMarked(1));
}

TEST_P(DatePickerZones, StartUsesTheDefaultsAndClampsOnlyToTheMinimum) {
    DatePickerLogic d({});
    EXPECT_EQ(d.currentValue(), Clock::now());
    EXPECT_EQ(d.minDate(), wallAt(1990, 1, 1));
    // With the clock in 2026 the default maximum is the last day of 2031.
    EXPECT_EQ(d.maxDate(), wallAt(2031, 12, 31));
    EXPECT_EQ(d.title(), S::of().select_date());

    auto early = opts(false);
    early.initialDateTime = wallAt(2020, 1, 1);
    early.minDate = wallAt(2024, 2, 3, 4, 5);
    DatePickerLogic e(early);
    // An initial value from 2020 is raised to the minimum together with its time, 04:05, and not
    // just to its day.
    EXPECT_EQ(e.currentValue(), wallAt(2024, 2, 3, 4, 5));

    auto late = opts(false);
    late.initialDateTime = wallAt(2040, 6, 1, 9, 0);
    DatePickerLogic l(late);
    l.onConfirm();
    // 2040 lies beyond the default maximum, yet it is confirmed unchanged: the maximum does not
    // limit the initial value.
    EXPECT_EQ(*confirmed, wallAt(2040, 6, 1, 9, 0));

    // A quick pick is held only by the minimum: today even after a maximum in the past.
    auto past = opts(false);
    past.maxDate = wallAt(2020, 1, 1);
    DatePickerLogic q(past);
    q.onQuickPick(0);
    EXPECT_EQ(confirmed->date(), QDate(2026, 5, 20));
}

TEST_P(DatePickerZones, AMaximumBeforeTheMinimumLeavesTheMinimumsDayAlone) {
    auto o = opts(false);
    o.minDate = wallAt(2026, 6, 3, 12, 0);
    o.maxDate = wallAt(2026, 5, 1);
    DatePickerLogic p(o);
    // When the maximum is before the minimum, the range shrinks to the minimum's day instead of
    // being empty or reversed.
    EXPECT_EQ(p.calendarFirst(), QDate(2026, 6, 3));
    EXPECT_EQ(p.calendarLast(), QDate(2026, 6, 3));
    // A pick earlier that day is lifted to the minimum.
    p.onChooseDate(wallAt(2026, 6, 3, 8, 0));
    EXPECT_EQ(*confirmed, wallAt(2026, 6, 3, 12, 0));
}

TEST_P(DatePickerZones, AYearChangeNeitherConfirmsNorChangesTheValue) {
    DatePickerLogic p(opts(false));
    p.onShownMonthChanged();
    // Comes at the same clock time as the month change and so falls within the guard: the pick is
    // dropped without touching the value.
    p.onCalendarPicked(QDate(2021, 5, 20));
    EXPECT_EQ(confirms, 0);
    EXPECT_EQ(p.currentValue(), wallAt(2026, 5, 20, 10, 37, 25));
    // The guard runs on Clock, so the test steps past it by hand; the next pick counts again.
    Clock::advanceMs(DatePickerLogic::kYearChangeGuardMs + 50);
    p.onCalendarPicked(QDate(2021, 5, 21));
    ASSERT_EQ(confirms, 1);
    EXPECT_EQ(confirmed->date(), QDate(2021, 5, 21));
}

TEST_P(DatePickerZones, APageTurnedByADayTapStillPicks) {
    DatePickerLogic p(opts(false));
    // The true marks a page turned by tapping a day. No guard applies then, so the pick at the
    // same instant is confirmed.
    p.onShownMonthChanged(true);
    p.onCalendarPicked(QDate(2026, 6, 2));
    ASSERT_EQ(confirms, 1);
    EXPECT_EQ(*confirmed, wallAt(2026, 6, 2, 10, 37, 25));
}

INSTANTIATE_TEST_SUITE_P(Zones, DatePickerZones, ::testing::ValuesIn(kZonesUnderTest));

TEST(DatePickerBerlin, QuickPicksCountCalendarDaysAfterMidnight) {
    ScopedTimeZone zone("Europe/Berlin");
    // The night after the spring change: 24 hours back is already 28 March.
    Clock::setFixed(wallAt(2026, 3, 30, 0, 30));
    std::optional<QDateTime> got;
    DatePickerLogic p({.initialDateTime = wallAt(2026, 3, 30, 0, 30),
                       .showQuickSelect = true,
                       .onConfirm = [&](const QDateTime& v) { got = v; }});
    p.onQuickPick(1);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->date(), QDate(2026, 3, 29));
    EXPECT_EQ(got->time(), QTime(0, 30));
    // Counts from today and not from the day picked before, which would give 27 March.
    p.onQuickPick(2);
    EXPECT_EQ(got->date(), QDate(2026, 3, 28));
}

TEST(DatePickerBerlin, AWallTimeInTheSpringGapMovesForwardByTheGap) {
    ScopedTimeZone zone("Europe/Berlin");
    Clock::setFixed(wallAt(2026, 3, 29, 12, 0));
    std::optional<QDateTime> got;
    DatePickerLogic p({.initialDateTime = wallAt(2026, 3, 29, 9, 0),
                       .enableTime = true,
                       .onConfirm = [&](const QDateTime& v) { got = v; }});
    // On this day the clock jumps from 02:00 to 03:00, so 02:30 does not exist. It becomes 03:30
    // with the summer offset of two hours.
    p.onTimeChanged(2, 30);
    p.onConfirm();
    ASSERT_TRUE(got && got->isValid());
    EXPECT_EQ(got->time(), QTime(3, 30));
    EXPECT_EQ(got->offsetFromUtc(), 2 * 3600);

    const QDateTime joined = wallclock::join(QDate(2026, 3, 29), QTime(2, 0));
    ASSERT_TRUE(joined.isValid());
    EXPECT_EQ(joined.time(), QTime(3, 0));
    // Outside the gap the wall time is taken as it stands.
    EXPECT_EQ(wallclock::join(QDate(2026, 3, 29), QTime(3, 0)).time(), QTime(3, 0));
    // 02:30 occurs twice on this autumn night; the wall time is kept either way.
    EXPECT_EQ(wallclock::join(QDate(2026, 10, 25), QTime(2, 30)).time(), QTime(2, 30));
}

TEST(TimeWheelBerlin, HourStepsOnTheAutumnNightShowEachHourOnce) {
    ScopedTimeZone zone("Europe/Berlin");
    TimePickerLogic t(wallAt(2026, 10, 25, 0, 0));
    t.setFocused(TimePickerLogic::Field::hour);
    QList<int> hours;
    for (int i = 0; i < 3; ++i) {
        // Down adds an hour of wall time. Adding 60 real minutes instead would show 2 twice, as
        // that hour is repeated on this night.
        t.onInput({.key = Qt::Key_Down});
        hours << t.hour();
    }
    EXPECT_EQ(hours, (QList<int>{1, 2, 3}));
    EXPECT_EQ(t.wall().date, QDate(2026, 10, 25));
}

// --- the wheels ---

TEST(DateWheels, ADayBeyondTheMonthCarriesIntoTheNext) {
    struct Case {
        int y, m, d;
        QDate want;
    };
    const Case cases[] = {
        {2026, 4, 31, QDate(2026, 5, 1)}, // 31 March turned to April
        {2025, 2, 29, QDate(2025, 3, 1)}, // 29 February 2024 turned to 2025
        {2024, 2, 29, QDate(2024, 2, 29)}, {2026, 12, 31, QDate(2026, 12, 31)}, {2026, 2, 1, QDate(2026, 2, 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(date_wheels::compose(c.y, c.m, c.d), c.want) << c.y << "-" << c.m << "-" << c.d;
    // An impossible month must still give a valid date.
    EXPECT_TRUE(date_wheels::compose(2026, 13, 1).isValid());
}

TEST(DateWheels, LabelsAreLocalisedOrThePaddedNumber) {
    date_utils::setFormatLocale("en");
    // The last argument is the width to pad to: 3 becomes "03".
    EXPECT_EQ(date_wheels::label(date_wheels::Part::month, 3, 2), "03");
    EXPECT_EQ(date_wheels::label(date_wheels::Part::year, 2024, 4), "2024");
    date_utils::setFormatLocale("zh_CN");
    EXPECT_EQ(date_wheels::label(date_wheels::Part::month, 3, 2), "03月");
    EXPECT_EQ(date_wheels::label(date_wheels::Part::day, 5, 2), "05日");
    EXPECT_EQ(date_wheels::label(date_wheels::Part::year, 2024, 4), "2024年");
    // Drops the locale set above, so that it does not affect later tests.
    date_utils::setFormatLocale({});
    EXPECT_EQ(date_wheels::timeLabel(7), " 07 ");
}

TEST(WheelModel, LoopsStepsAndSnapsToWholeRows) {
    WheelModel hour(0, 23, 23);
    // The wheel stands at 23, the end of 0 to 23, so one row further wraps to 0 and a full turn of
    // 24 rows back is 23 again.
    EXPECT_EQ(hour.valueAt(1), 0);
    EXPECT_EQ(hour.valueAt(-24), 23);
    hour.step(1);
    EXPECT_EQ(hour.value(), 0);
    // Dragging down by more than half a row shows the value above.
    hour.drag(25, 42);
    EXPECT_EQ(hour.value(), 23);
    hour.snap(42);
    EXPECT_EQ(hour.offset(), 0);
    // Dragging up by three rows steps from 23 over 0 and 1 to 2.
    hour.drag(-42 * 3, 42);
    EXPECT_EQ(hour.value(), 2);

    // Without looping there is nothing past the last value: valueAt reports that through ok, and a
    // drag of almost five rows stops at 3.
    WheelModel flat(1, 3, 3, false);
    bool ok = true;
    flat.valueAt(1, &ok);
    EXPECT_FALSE(ok);
    flat.drag(-200, 42);
    EXPECT_EQ(flat.value(), 3);
    // A shorter month keeps the day inside it.
    WheelModel day(1, 31, 31);
    day.setRange(1, 30);
    EXPECT_EQ(day.value(), 30);
}

// --- keyboard entry of the time wheel ---

namespace date_picker_logic_test {

// Wraps the time picker logic and records what its hooks report. shown gets one entry per change,
// so the values between two key presses can be checked as well. The hooks hold a pointer to this
// object, so it must stay where it was built.
struct KeyRig {
    TimePickerLogic logic;
    int confirms = 0;
    // The answer the focusNext hook gives, which decides whether Tab counts as handled.
    bool tabMoves = false;
    QList<QString> shown; // HH:mm after every change
    explicit KeyRig(const QDateTime& v) : logic(v) {
        logic.setHooks({.changed = [this] { shown << logic.wall().time.toString("HH:mm"); },
                        .confirm = [this] { ++confirms; },
                        .focusNext = [this] { return tabMoves; }});
        logic.setFocused(TimePickerLogic::Field::hour);
    }
    bool press(int key, const QString& text = {}) { return logic.onInput({.key = key, .text = text}); }
    // Turns digit characters into key codes; this works because Qt numbers Key_0 to Key_9 in
    // sequence. The string may contain nothing but 0 to 9.
    void digits(const QString& ds) {
        for (QChar c : ds)
            press(Qt::Key_0 + (c.unicode() - '0'));
    }
};

} // namespace date_picker_logic_test
using namespace date_picker_logic_test;

TEST(TimeKeys, TypedDigitsFollowTheTwoDigitRule) {
    KeyRig a(wallAt(2026, 5, 20, 10, 37));
    // The second digit completes the hour and moves the focus, so 30 goes to the minutes without a
    // further key.
    a.digits("0830");
    EXPECT_EQ(a.logic.wall().time, QTime(8, 30));
    EXPECT_EQ(a.logic.focused(), TimePickerLogic::Field::minute);

    KeyRig b(wallAt(2026, 5, 20, 10, 37));
    b.digits("25");
    // 2 gives 02, but 25 is no hour, so the 5 starts again as 05.
    EXPECT_EQ(b.shown, (QList<QString>{"02:37", "05:37"}));

    KeyRig c(wallAt(2026, 5, 20, 10, 37));
    c.logic.setFocused(TimePickerLogic::Field::minute);
    c.digits("451");
    // A third digit starts a new entry: 04, then 45, then 01. In the next case 75 exceeds 59, so
    // the 5 stands alone.
    EXPECT_EQ(c.shown, (QList<QString>{"10:04", "10:45", "10:01"}));

    KeyRig d(wallAt(2026, 5, 20, 10, 37));
    d.logic.setFocused(TimePickerLogic::Field::minute);
    d.digits("75");
    EXPECT_EQ(d.shown, (QList<QString>{"10:07", "10:05"}));

    QList<int> list;
    // The list keeps the digits typed so far, and the last argument is the limit, which is not
    // reached itself: 1 and then 9 make 19, below 24.
    EXPECT_EQ(TimePickerLogic::checkInput(list, 1, 24), 1);
    EXPECT_EQ(TimePickerLogic::checkInput(list, 9, 24), 19);
}

TEST(TimeKeys, DigitsComeFromTheMainRowTheKeypadOrAOneDigitText) {
    EXPECT_EQ(TimePickerLogic::digitOf({.key = Qt::Key_7}), 7);
    EXPECT_EQ(TimePickerLogic::digitOf({.key = Qt::Key_3, .keypad = true}), 3);
    // Neither the key nor its position says 4 here; the text does, as on layouts where the digit
    // row gives symbols.
    EXPECT_EQ(TimePickerLogic::digitOf({.key = Qt::Key_Ampersand, .text = "4"}), 4);
    EXPECT_EQ(TimePickerLogic::digitOf({.key = Qt::Key_A, .text = "a"}), -1);
    EXPECT_EQ(TimePickerLogic::digitOf({.key = Qt::Key_A, .text = "12"}), -1);
}

TEST(TimeKeys, StepsArrowsTabEnterAndReleases) {
    KeyRig up(wallAt(2026, 5, 20, 0, 15));
    EXPECT_TRUE(up.press(Qt::Key_Up));
    EXPECT_EQ(up.logic.wall().time, QTime(23, 15));
    // Stepping back over midnight takes the date along, to 19 May.
    EXPECT_EQ(up.logic.wall().date, QDate(2026, 5, 19));

    KeyRig carry(wallAt(2026, 5, 20, 10, 59));
    carry.logic.setFocused(TimePickerLogic::Field::minute);
    EXPECT_TRUE(carry.press(Qt::Key_Plus));
    EXPECT_EQ(carry.logic.wall().time, QTime(11, 0));

    KeyRig rel(wallAt(2026, 5, 20, 10, 37));
    EXPECT_FALSE(rel.logic.onInput({.key = Qt::Key_5, .pressed = false}));
    EXPECT_TRUE(rel.shown.isEmpty());

    KeyRig arrows(wallAt(2026, 5, 20, 10, 37));
    arrows.logic.onInput({.key = Qt::Key_1});
    EXPECT_TRUE(arrows.press(Qt::Key_Right));
    EXPECT_EQ(arrows.logic.focused(), TimePickerLogic::Field::minute);
    // Moving with an arrow drops the half-typed hour, so a later digit starts afresh.
    EXPECT_TRUE(arrows.logic.hourDigits().isEmpty());
    EXPECT_TRUE(arrows.press(Qt::Key_Left));
    EXPECT_EQ(arrows.logic.focused(), TimePickerLogic::Field::hour);
    arrows.logic.setFocused(TimePickerLogic::Field::none);
    // With no field focused the keys are accepted but change nothing: the time stays at 01:37,
    // from the 1 typed earlier.
    EXPECT_TRUE(arrows.press(Qt::Key_Left));
    EXPECT_TRUE(arrows.press(Qt::Key_4));
    EXPECT_EQ(arrows.logic.wall().time, QTime(1, 37));

    KeyRig tab(wallAt(2026, 5, 20, 10, 37));
    EXPECT_FALSE(tab.press(Qt::Key_Tab));
    tab.tabMoves = true;
    EXPECT_TRUE(tab.press(Qt::Key_Tab));
    EXPECT_TRUE(tab.press(Qt::Key_Enter));
    EXPECT_TRUE(tab.press(Qt::Key_Return));
    EXPECT_EQ(tab.confirms, 2);
    EXPECT_FALSE(tab.press(Qt::Key_A, "a"));
}

TEST(TimeKeys, TapsMoveFocusAndKeepTheDigits) {
    KeyRig k(wallAt(2026, 5, 20, 10, 37));
    k.press(Qt::Key_1);
    k.logic.onTapPicker(false);
    EXPECT_EQ(k.logic.focused(), TimePickerLogic::Field::minute);
    // A tap on the minute side moves the focus but keeps the typed hour digit, unlike the arrow
    // keys.
    EXPECT_EQ(k.logic.hourDigits(), QList<int>{1});
}

TEST(TimeKeys, HiddenDigitsFieldReadsTheLastFourDigits) {
    struct Case {
        const char* text;
        QTime want;
    };
    // Short text is filled with zeros on the left, so 7 means 00:07, and longer text keeps its
    // last four digits. A pair over its limit shrinks to one digit: 123456 gives 34 and so 4, 2575
    // gives 5 and 5. If its second digit is 0 the first one counts, so 3060 gives 3 and 6.
    const Case cases[] = {
        {"1230", QTime(12, 30)}, {"123456", QTime(4, 56)}, {"7", QTime(0, 7)},    {"960", QTime(9, 6)},
        {"-5", QTime(0, 0)},     {"2575", QTime(5, 5)},    {"3060", QTime(3, 6)},
    };
    for (const Case& c : cases) {
        KeyRig k(wallAt(2026, 5, 20, 10, 37));
        k.logic.checkHiddenInputValue(c.text);
        EXPECT_EQ(k.logic.wall().time, c.want) << c.text;
        EXPECT_TRUE(k.logic.value().isValid()) << c.text;
    }
    KeyRig none(wallAt(2026, 5, 20, 10, 37));
    // Empty text is not taken as zero: the time stays and no change is reported.
    none.logic.checkHiddenInputValue("");
    EXPECT_TRUE(none.shown.isEmpty());
}
