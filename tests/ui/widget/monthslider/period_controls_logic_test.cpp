/*
 * Checks the date logic behind the month slider, the year range switch and the monthly/annual
 * title switch without creating a widget. The slider logic builds year and month chips from a
 * given day and turns a period into an index among them; the year logic moves a five-year window
 * between bounds; the title functions turn a shown period and a segment into a new period. Results
 * that depend on today, such as 2024-5, rest on the clock of PeriodClockTest, which stands in May
 * 2026.
 */
#include "ui/parts/date/date_picker_title_logic.h"
#include "ui/parts/date/month_slider_logic.h"
#include "ui/period_clock_fixture.h"
#include "ui/widget/yearswitch/range_year_switch_logic.h"
#include "utils/clock.h"
#include "utils/date_utils.h"

#include <QtCore/QDateTime>
#include <QtCore/QStringList>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace period_controls_logic_test {

// A short text for comparing periods, with the month unpadded as in 2024-3. Ranges and all time
// share one key, so it cannot tell those apart.
QString periodKey(const DateFilter& f) {
    if (f.isYearFilter()) return QString::number(f.year);
    if (f.isMonthFilter()) return QStringLiteral("%1-%2").arg(f.year).arg(f.month);
    return QStringLiteral("other");
}

DateFilter dateRange(QDate from, QDate to) {
    DateFilter f;
    // The end is the first moment of its day, not the last.
    f.setTimeRangeFilter(QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(0, 0)));
    return f;
}

class PeriodControlsLogic : public PeriodClockTest {};

} // namespace period_controls_logic_test
using namespace period_controls_logic_test;

TEST_F(PeriodControlsLogic, TheSliderListsTwelveYearsEachFollowedByItsMonthsNewestFirst) {
    const QList<DateFilter> chips = MonthSliderLogic::buildChips(QDate(2026, 5, 20));
    // The current year gives 1 + 5 chips up to May, and the 11 years from 2025 to 2015 give 13
    // each: 6 + 143 = 149.
    ASSERT_EQ(chips.size(), 149);
    QStringList keys;
    for (const auto& c : chips)
        keys << periodKey(c);
    EXPECT_EQ(keys.mid(0, 8),
              (QStringList{"2026", "2026-5", "2026-4", "2026-3", "2026-2", "2026-1", "2025", "2025-12"}));
    // 2025 starts at index 6 and its January is at 18, so the 2024 chip follows at 19.
    EXPECT_EQ(keys.mid(18, 3), (QStringList{"2025-1", "2024", "2024-12"}));
    // The oldest year starts at 6 + 10 * 13 = 136 and fills the list to its end.
    EXPECT_EQ(keys.mid(136), (QStringList{"2015", "2015-12", "2015-11", "2015-10", "2015-9", "2015-8", "2015-7",
                                          "2015-6", "2015-5", "2015-4", "2015-3", "2015-2", "2015-1"}));
    // In January the current year has one month chip.
    EXPECT_EQ(MonthSliderLogic::buildChips(QDate(2026, 1, 1)).size(), 2 + 11 * 13);
}

TEST_F(PeriodControlsLogic, APeriodScrollsToItsYearOrMonthChipAndOthersToNone) {
    const MonthSliderLogic logic(QDate(2026, 5, 20));
    // March 2024 comes after 6 chips of 2026, 13 of 2025, the 2024 chip and nine months from
    // December to April, which makes index 29. June 2026 has no chip because the strip ends at the
    // given day's month. A range is no month period, even when it covers exactly March.
    const struct {
        const char* name;
        DateFilter period;
        std::optional<int> index;
    } cases[] = {
        {"this year", DateFilter::newYearFilter(2026), 0},
        {"this month", DateFilter::create(2026, {.month = 5}), 1},
        {"a past year", DateFilter::newYearFilter(2025), 6},
        {"March 2024", DateFilter::create(2024, {.month = 3}), 6 + 13 + 1 + 9},
        {"the oldest month", DateFilter::create(2015, {.month = 1}), 148},
        {"a month not yet come", DateFilter::create(2026, {.month = 6}), std::nullopt},
        {"a year before the strip", DateFilter::newYearFilter(2014), std::nullopt},
        {"a range", dateRange(QDate(2024, 3, 1), QDate(2024, 3, 31)), std::nullopt},
        {"all time", DateFilter::newAllFilter(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = logic.scrollTargetOf(c.period);
        EXPECT_EQ(got, c.index);
        if (got) {
            // Checks the index against the chip list itself, so an error in the hand-made sums
            // cannot go unnoticed.
            EXPECT_EQ(periodKey(logic.chips()[*got]), periodKey(c.period));
        }
    }
}

TEST_F(PeriodControlsLogic, SelectionAndTapsCompareYearAndMonthOnly) {
    const DateFilter march = DateFilter::create(2024, {.month = 3});
    const DateFilter year = DateFilter::newYearFilter(2024);
    const DateFilter range = dateRange(QDate(2024, 3, 1), QDate(2024, 3, 31));
    EXPECT_TRUE(MonthSliderLogic::isSelected(march, march));
    // The chip comes first and the current period second: a year chip is not marked while one of
    // its months is chosen.
    EXPECT_FALSE(MonthSliderLogic::isSelected(year, march));
    EXPECT_FALSE(MonthSliderLogic::isSelected(march, range));
    EXPECT_FALSE(MonthSliderLogic::isSelected(year, range));

    // An empty result means that the tap changes nothing; otherwise the chip's own period comes
    // back.
    EXPECT_FALSE(MonthSliderLogic::tapResult(march, march));
    ASSERT_TRUE(MonthSliderLogic::tapResult(year, march));
    EXPECT_EQ(*MonthSliderLogic::tapResult(year, march), year);
    ASSERT_TRUE(MonthSliderLogic::tapResult(march, range));
    EXPECT_EQ(*MonthSliderLogic::tapResult(march, range), march);
}

TEST_F(PeriodControlsLogic, ABuildScrollsOnlyWhenYearOrMonthChangedAndNoScrollIsPending) {
    MonthSliderLogic logic(QDate(2026, 5, 20));
    EXPECT_EQ(logic.onBuild(DateFilter::newYearFilter(2026)), 0); // the first build
    EXPECT_TRUE(logic.scrollPending());
    // A change before the scheduled scroll ran schedules no second one.
    EXPECT_EQ(logic.onBuild(DateFilter::create(2024, {.month = 3})), std::nullopt);
    // The change that scheduled nothing was remembered all the same, so the next build with March
    // 2024 finds nothing new.
    logic.scrollDone();
    // The same period again is no change.
    EXPECT_EQ(logic.onBuild(DateFilter::create(2024, {.month = 3})), std::nullopt);
    EXPECT_EQ(logic.onBuild(DateFilter::newYearFilter(2024)), 6 + 13);
    logic.scrollDone();
    // A range changes the period but has no chip: nothing scrolls, nothing stays pending.
    EXPECT_EQ(logic.onBuild(dateRange(QDate(2024, 3, 1), QDate(2024, 3, 31))), std::nullopt);
    EXPECT_FALSE(logic.scrollPending());
    // Index 29 is returned because the range left no scroll pending; a pending one would have held
    // this back.
    EXPECT_EQ(logic.onBuild(DateFilter::create(2024, {.month = 3})), 6 + 13 + 1 + 9);
}

TEST_F(PeriodControlsLogic, ChipLabels) {
    EXPECT_EQ(MonthSliderLogic::chipLabel(DateFilter::newYearFilter(2024)), "2024");
    // Month labels put the month first and unpadded, while the dates of a range are padded.
    EXPECT_EQ(MonthSliderLogic::chipLabel(DateFilter::create(2024, {.month = 3})), "3/2024");
    EXPECT_EQ(MonthSliderLogic::chipLabel(dateRange(QDate(2024, 3, 1), QDate(2024, 4, 15))), "2024-03-01~2024-04-15");
    EXPECT_EQ(MonthSliderLogic::chipLabel(DateFilter::newAllFilter()), "All");
}

TEST_F(PeriodControlsLogic, TheYearWindowMovesByFiveInsideItsBounds) {
    enum Step { Left, Right };
    // With a minimum of 2020, Left from 2022-2026 would reach 2017-2021, so the window shifts to
    // 2020-2024 and stays five years wide. Right from there gives 2025-2029, cut at the maximum to
    // 2025-2026, so the two steps do not undo each other. A minimum of -1 or a maximum of 0 sets
    // no bound. A maximum of 2020 leaves the single year 2020 at the start.
    struct Case {
        const char* name;
        int minYear, maxYear;
        std::vector<Step> steps;
        std::pair<int, int> window;
        bool left, right;
        std::vector<std::pair<int, int>> reported;
    };
    const Case cases[] = {
        {"trend page at start", -1, 2026, {}, {2022, 2026}, true, false, {}},
        {"trend page, left", -1, 2026, {Left}, {2017, 2021}, true, true, {{2017, 2021}}},
        {"trend page, left then right",
         -1,
         2026,
         {Left, Right},
         {2022, 2026},
         true,
         false,
         {{2017, 2021}, {2022, 2026}}},
        {"bounded at start", 2020, 2026, {}, {2022, 2026}, true, false, {}},
        {"bounded, left stops at the minimum", 2020, 2026, {Left}, {2020, 2024}, false, true, {{2020, 2024}}},
        {"bounded, a disabled arrow does nothing", 2020, 2026, {Left, Left}, {2020, 2024}, false, true, {{2020, 2024}}},
        {"bounded, right ends at the maximum",
         2020,
         2026,
         {Left, Right},
         {2025, 2026},
         true,
         false,
         {{2020, 2024}, {2025, 2026}}},
        {"no bounds", 0, 0, {Right}, {2027, 2031}, true, true, {{2027, 2031}}},
        {"a maximum before the window", -1, 2020, {}, {2020, 2020}, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<int, int>> reported;
        // Windows are collected in the order they are reported. Neither the opening window nor a
        // step that a bound refuses may appear here.
        RangeYearSwitchLogic logic(2026, {.minYear = c.minYear,
                                          .maxYear = c.maxYear,
                                          .onChange = [&](std::pair<int, int> w) { reported.push_back(w); }});
        // The steps are called without asking canGoLeft() or canGoRight(), so they have to refuse
        // by themselves.
        for (Step s : c.steps)
            s == Left ? logic._goLeft() : logic._goRight();
        EXPECT_EQ(std::make_pair(logic.firstYear(), logic.lastYear()), c.window);
        EXPECT_EQ(logic.canGoLeft(), c.left);
        EXPECT_EQ(logic.canGoRight(), c.right);
        EXPECT_EQ(reported, c.reported);
    }
}

TEST_F(PeriodControlsLogic, TheYearWindowTitle) {
    EXPECT_EQ(RangeYearSwitchLogic(2026, {.maxYear = 2026})._getTitle(), "2022-2026");
    // First and last year are the same here, so the title is one year without a dash.
    EXPECT_EQ(RangeYearSwitchLogic(2026, {.maxYear = 2020})._getTitle(), "2020");
}

TEST_F(PeriodControlsLogic, TheTitleSwitchKeepsTheShownYear) {
    using namespace date_picker_title;
    // Going to monthly combines the shown year with today's month, so even March 2024 becomes
    // 2024-5. All time and ranges lend no year, so today's 2026 is used, even for a range inside
    // 2023. In this table the annual segment is selected for the year period alone.
    const struct {
        const char* name;
        DateFilter shown;
        int selected;
        int chosen;
        QString gives;
    } cases[] = {
        {"March 2024 to annual", DateFilter::create(2024, {.month = 3}), kMonthSegment, kYearSegment, "2024"},
        {"2024 to monthly: the current month of 2024", DateFilter::newYearFilter(2024), kYearSegment, kMonthSegment,
         "2024-5"},
        {"March 2024 to monthly again: the current month", DateFilter::create(2024, {.month = 3}), kMonthSegment,
         kMonthSegment, "2024-5"},
        {"all time to monthly", DateFilter::newAllFilter(), kMonthSegment, kMonthSegment, "2026-5"},
        {"all time to annual", DateFilter::newAllFilter(), kMonthSegment, kYearSegment, "2026"},
        {"a range to annual", dateRange(QDate(2023, 1, 1), QDate(2023, 6, 30)), kMonthSegment, kYearSegment, "2026"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(selectedSegment(c.shown), c.selected);
        EXPECT_EQ(periodKey(periodForSegment(c.shown, c.chosen)), c.gives);
    }
}
