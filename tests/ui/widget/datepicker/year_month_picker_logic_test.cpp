/*
 * Drives the picker's choice of face (month, year or all) and the display-mode rows beside it,
 * recording what reaches the page through hooks. Two paths are kept apart: a step in the rows
 * hands the picker a new book config, which changes the face at once but leaves reporting and
 * saving to the next pick. The last test pins the size and scroll arithmetic of the faces. The
 * fixed clock keeps the results independent of the day the tests run.
 */
#include "generated/s.h"
#include "ui/parts/date/zv_year_month_picker_logic.h"
#include "utils/clock.h"
#include "utils/tz_fixture.h"

#include <gtest/gtest.h>

namespace year_month_picker_logic_test {

// The hooks capture this rig, so it must stay in place and outlive the picker that holds them.
// currentBook reads the book at call time and not a copy from when hooks() ran.
struct Rig {
    QList<DateFilter> reported;
    QList<Book> saved;
    Book book{7, "u1"};
    int rebuilds = 0;
    YearMonthPickerLogic::Hooks hooks() {
        return {.onChange = [this](const DateFilter& f) { reported << f; },
                .changed = [this] { ++rebuilds; },
                .save = [this](const Book& b) { saved << b; },
                .currentBook = [this] { return book; }};
    }
};

// Gives nullopt both for a book without a config and for a config without a range; these tests
// treat the two alike.
std::optional<QString> ruleOf(const Book& b) { return b.config ? b.config->range : std::nullopt; }

} // namespace year_month_picker_logic_test
using namespace year_month_picker_logic_test;

TEST(YearMonthPicker, FacesFollowTheInitialPeriod) {
    ScopedTimeZone zone("Europe/Berlin");
    Clock::setFixed(QDateTime(QDate(2026, 5, 20), QTime(10, 37)));
    Rig r;
    YearMonthPickerLogic m(DateFilter::create(2024, {.month = 3}), r.hooks());
    EXPECT_EQ(m.face(), YearMonthPickerLogic::month);
    EXPECT_EQ(m.monthFaceYear(), 2024);
    EXPECT_EQ(m.monthFaceMonth(), 3);
    m.onMonthSelected(2023, 5);
    ASSERT_EQ(r.reported.size(), 1);
    EXPECT_EQ(r.reported[0], DateFilter::create(2023, {.month = 5}));

    YearMonthPickerLogic y(DateFilter::newYearFilter(2022), r.hooks());
    EXPECT_EQ(y.face(), YearMonthPickerLogic::year);
    y.onYearSelected(2019);
    EXPECT_EQ(r.reported.back(), DateFilter::newYearFilter(2019));

    YearMonthPickerLogic a(DateFilter::newAllFilter(), r.hooks());
    EXPECT_EQ(a.face(), YearMonthPickerLogic::all);
    a.onAllConfirmed();
    EXPECT_TRUE(r.reported.back().isAll());
    EXPECT_TRUE(r.saved.isEmpty());

    // A range has no year: the month face takes the range's start year, never year -1.
    DateFilter range;
    range.setTimeRangeFilter(QDateTime(QDate(2021, 4, 2), QTime()), QDateTime(QDate(2021, 6, 1), QTime()));
    YearMonthPickerLogic g(range, r.hooks());
    EXPECT_EQ(g.face(), YearMonthPickerLogic::month);
    EXPECT_EQ(g.monthFaceYear(), 2021);
    // The range runs from April to June, so no single month is marked: the year comes from the
    // start date and the month is -1.
    EXPECT_EQ(g.monthFaceMonth(), -1);
}

TEST(YearMonthPicker, ADisplayModeStepSavesOnlyAfterAPickAndOnlyWhenChanged) {
    Clock::setFixed(QDateTime(QDate(2026, 5, 20), QTime(10, 37)));
    Rig r;
    YearMonthPickerLogic p(DateFilter::create(2026, {.month = 5}), r.hooks());
    MonthPickerRangeLogic rows(r.book.config);
    EXPECT_EQ(rows.getModeValue(), S::of().book_display_mode_monthly());
    // switchMode() advances the rows and also returns the resulting config. The picker learns of
    // the step only through this call.
    p.onRangeConfigChanged(rows.switchMode());
    EXPECT_EQ(rows.getModeValue(), S::of().book_display_mode_annual());
    EXPECT_EQ(p.face(), YearMonthPickerLogic::year);
    // The month filter for May 2026 widens to the whole year 2026 when the face turns to year.
    EXPECT_EQ(p.curDateFilter(), DateFilter::newYearFilter(2026));
    EXPECT_TRUE(r.reported.isEmpty());
    EXPECT_TRUE(r.saved.isEmpty());
    // The pick commits the pending step, so the changed rule is saved here.
    p.onYearSelected(2025);
    ASSERT_EQ(r.saved.size(), 1);
    EXPECT_EQ(ruleOf(r.saved[0]), QString("y"));

    // Same rule as the book: nothing is sent.
    Rig same;
    // The rule must be set before the rows are built from it. Three steps (y, all, month, y) then
    // end on the book's own rule.
    same.book.config = BookConfig(QString("y"));
    YearMonthPickerLogic s(DateFilter::newYearFilter(2026), same.hooks());
    MonthPickerRangeLogic sameRows(same.book.config);
    sameRows.switchMode();                         // all
    sameRows.switchMode();                         // month
    s.onRangeConfigChanged(sameRows.switchMode()); // y again
    s.onYearSelected(2026);
    EXPECT_TRUE(same.saved.isEmpty());

    // Stepping without a pick (a tap outside) saves nothing.
    Rig outside;
    YearMonthPickerLogic o(DateFilter::create(2026, {.month = 5}), outside.hooks());
    MonthPickerRangeLogic oRows(outside.book.config);
    o.onRangeConfigChanged(oRows.switchMode());
    EXPECT_TRUE(outside.saved.isEmpty());
}

TEST(YearMonthPicker, ACustomMonthCycledBackToMonthlyLosesItsStartDay) {
    Clock::setFixed(QDateTime(QDate(2026, 5, 20), QTime(10, 37)));
    Rig r;
    // "m5" is a monthly rule starting on day 5, shown by the rows as "05".
    r.book.config = BookConfig(QString("m5"));
    MonthPickerRangeLogic rows(r.book.config);
    EXPECT_TRUE(rows.isMonth());
    EXPECT_EQ(rows.getRangeValue(), "05");
    YearMonthPickerLogic p(DateFilter::create(2026, {.month = 5}), r.hooks());
    p.onRangeConfigChanged(rows.switchMode());
    EXPECT_EQ(rows.getModeValue(), S::of().book_display_mode_annual());
    p.onRangeConfigChanged(rows.switchMode());
    EXPECT_EQ(rows.getModeValue(), S::of().book_display_mode_all());
    EXPECT_EQ(p.face(), YearMonthPickerLogic::all);
    p.onRangeConfigChanged(rows.switchMode());
    EXPECT_EQ(p.face(), YearMonthPickerLogic::month);
    // The all face in between carried no month, so none is marked on return. The rows restart at
    // "01", not "05".
    EXPECT_EQ(p.monthFaceMonth(), -1);
    EXPECT_EQ(rows.getRangeValue(), "01");
    p.onMonthSelected(2026, 4);
    ASSERT_EQ(r.saved.size(), 1);
    // Plain monthly is saved as a config without a range, which differs from "m5" and therefore
    // counts as a change.
    EXPECT_FALSE(ruleOf(r.saved[0]).has_value());

    // The three-step cycle has no quarter mode; a book that starts on quarter leaves it for annual
    // with the first step.
    MonthPickerRangeLogic q(BookConfig(QString("q")));
    EXPECT_EQ(q.getModeValue(), S::of().book_display_mode_quarter());
    EXPECT_EQ(q.switchMode().range, QString("y"));
}

TEST(YearMonthPicker, FaceSizes) {
    // Both end years count: 2036 - 1990 + 1 = 47.
    EXPECT_EQ(month_face::yearItemCount(1990, 2036), 47);
    EXPECT_EQ(month_face::columns(true), 3);
    // Twelve months make 4 rows in 3 columns or 6 rows in 2, at 52 per row: 4 * 52 = 208 and 6 *
    // 52 = 312.
    EXPECT_EQ(month_face::height(true), 208);
    EXPECT_EQ(month_face::columns(false), 2);
    EXPECT_EQ(month_face::height(false), 312);
    EXPECT_EQ(month_face::initialYearOffset(2036, 2024), 8 * 52);
    EXPECT_EQ(month_face::initialYearOffset(2036, -1), 0);
    // Years count down from the last one: 2036 - 2022 = 14, and 14 / 3 gives row 4 by integer
    // division. Two rows are kept above it, so the offset is 2 * 48 = 96.
    EXPECT_EQ(year_face::scrollOffsetForYear(1990, 2036, 2022, 48), (14 / 3 - 2) * 48);
    // Here 8 / 3 gives row 2, and taking off two rows leaves the list at its top.
    EXPECT_EQ(year_face::scrollOffsetForYear(2020, 2030, 2022, 48), 0);
}
