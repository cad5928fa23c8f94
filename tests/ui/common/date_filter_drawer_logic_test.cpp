/*
 * Tests the decisions of the date filter drawer without any widgets. A Rig supplies the hooks and
 * records what comes through them, while the fixture fixes the time zone and the clock. A chip tap
 * is reported at once; a month goes through the picker hook, comes back through the stored
 * callback and is reported only on confirming. Rig::pick() therefore has to follow a tap on the
 * start or end month.
 */
#include "generated/s.h"
#include "ui/parts/date/date_filter_drawer_logic.h"
#include "utils/clock.h"
#include "utils/tz_fixture.h"

#include <gtest/gtest.h>

namespace date_filter_drawer_logic_test {

using Chip = DateFilterDrawerLogic::Chip;

// Records what the drawer reports, when it rebuilds and where it opens the month picker; the
// picker's answer is handed back by pick().
struct Rig {
    QList<DateFilter> reported;
    int rebuilds = 0;
    QList<DateFilter> pickerOpenedOn;
    // Empty while no answer is awaited. Opening the picker again replaces the callback, so pick()
    // answers the latest opening only.
    std::function<void(const DateFilter&)> pending;
    // The hooks hold a pointer to this Rig, so it must stay in place and outlive the logic. The
    // tests declare the Rig first, and locals are destroyed in reverse order.
    DateFilterDrawerLogic::Hooks hooks() {
        return {.onChange = [this](const DateFilter& f) { reported << f; },
                .changed = [this] { ++rebuilds; },
                .pickMonth =
                    [this](const DateFilter& initial, std::function<void(const DateFilter&)> onPicked) {
                        pickerOpenedOn << initial;
                        pending = std::move(onPicked);
                    }};
    }
    void pick(int year, int month) {
        // A failed ASSERT leaves only pick(); the calling test carries on.
        ASSERT_TRUE(pending);
        // The callback is taken out and the field cleared before the call, so a picker opened from
        // within the callback would not have its own callback wiped. The explicit nullptr is
        // needed because a moved-from std::function has no specified content.
        auto fn = std::move(pending);
        pending = nullptr;
        fn(DateFilter::create(year, {.month = month}));
    }
};

QList<Chip> markedChips(const DateFilterDrawerLogic& l) {
    QList<Chip> out;
    for (Chip c : DateFilterDrawerLogic::kChips)
        if (l.isMarked(c)) out << c;
    return out;
}

// Midnight in local time, so call it only while the zone of the test is set.
QDateTime firstOf(int y, int m) { return QDateTime(QDate(y, m, 1), QTime(0, 0)); }

DateFilter range(QDate a, QDate b) {
    DateFilter f;
    f.setTimeRangeFilter(QDateTime(a, QTime(0, 0)), QDateTime(b, QTime(0, 0)));
    return f;
}

// Each test runs in a zone without and one with daylight saving, on 20 May 2026.
class DrawerLogic : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // The zone comes before the clock, as the fixed time is built in local time: 10:37 is
        // meant in the zone under test.
        zone = std::make_unique<ScopedTimeZone>(GetParam());
        Clock::setFixed(QDateTime(QDate(2026, 5, 20), QTime(10, 37)));
    }
    void TearDown() override { zone.reset(); }
    std::unique_ptr<ScopedTimeZone> zone;
};

} // namespace date_filter_drawer_logic_test
using namespace date_filter_drawer_logic_test;

// In Berlin, midnight on 1 March 2025 is UTC+1 and on 1 June 2025 UTC+2, so the custom range below
// spans a clock change there but not in Shanghai.
INSTANTIATE_TEST_SUITE_P(Zones, DrawerLogic, ::testing::Values("Asia/Shanghai", "Europe/Berlin"));

// The table separates two results: whether the logic holds a period at all, and whether a chip
// stands for it. The year 2020 and the custom range give a period without a chip, all time gives
// both, and the five defaults give neither. The filters are built in the test body, after SetUp
// has fixed the date.
TEST_P(DrawerLogic, TheOpeningPeriodMarksAChipOnlyWhenItIsNotADefault) {
    const struct {
        const char* name;
        DateFilter initial;
        bool hasPeriod;
        QList<Chip> marked;
    } cases[] = {
        {"current year", DateFilter::newYearFilter(2026), false, {}},
        {"last year", DateFilter::newYearFilter(2025), false, {}},
        {"current month", DateFilter::newMonthFilter(), false, {}},
        {"last month", DateFilter::newLastMonthFilter(), false, {}},
        {"two years", DateFilter().convertThis2Year(), false, {}},
        {"all time", DateFilter::newAllFilter(), true, {Chip::all}},
        {"another year", DateFilter::newYearFilter(2020), true, {}},
        {"a custom range", range(QDate(2025, 3, 1), QDate(2025, 6, 1)), true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        DateFilterDrawerLogic l(c.initial, rig.hooks());
        EXPECT_EQ(l.period().has_value(), c.hasPeriod);
        if (c.hasPeriod) {
            EXPECT_EQ(*l.period(), c.initial);
        }
        EXPECT_EQ(markedChips(l), c.marked);
        // Months chosen on an earlier visit are never restored.
        EXPECT_FALSE(l.startMonth());
        EXPECT_FALSE(l.endMonth());
        EXPECT_EQ(l.startLabel(), "Start month");
        EXPECT_EQ(l.endLabel(), "End month");
        EXPECT_FALSE(l.canConfirm());
        EXPECT_TRUE(rig.reported.isEmpty());
    }
}

// The drawer opens on 2026, which marks no chip. A mark after tapping thisYear thus comes from the
// tap, even though the filter equals the opening one.
TEST_P(DrawerLogic, AChipTapMarksItReportsAtOnceAndClearsTheCustomMonths) {
    const struct {
        Chip chip;
        DateFilter expected;
        QString label;
    } cases[] = {
        {Chip::thisYear, DateFilter::newYearFilter(2026), "Current year"},
        {Chip::lastYear, DateFilter::newYearFilter(2025), "Last year"},
        {Chip::twoYears, range(QDate(2025, 1, 1), QDate(2026, 12, 31)), "2025 ~ 2026"},
        {Chip::all, DateFilter::newAllFilter(), "All"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        Rig rig;
        DateFilterDrawerLogic l(DateFilter::newYearFilter(2026), rig.hooks());
        EXPECT_EQ(DateFilterDrawerLogic::chipLabel(c.chip), c.label);
        // A start month is set first so that there is something for the chip tap to clear.
        l.onStartTapped();
        rig.pick(2024, 2);
        ASSERT_TRUE(l.startMonth());

        l.onChipTapped(c.chip);
        // The list was not emptied after the pick, so a size of one also shows that choosing the
        // month reported nothing.
        ASSERT_EQ(rig.reported.size(), 1);
        EXPECT_EQ(rig.reported[0], c.expected);
        EXPECT_EQ(markedChips(l), QList<Chip>{c.chip});
        EXPECT_FALSE(l.startMonth());
        EXPECT_EQ(l.startLabel(), "Start month");
    }
}

// The start, March 2025, lies after the end, January 2025. The logic must neither swap nor reject
// them, and the end stays at the first of its month, not the last day.
TEST_P(DrawerLogic, TheCustomRangeIsConfirmedOnlyWithBothMonthsAndPassedOnAsChosen) {
    Rig rig;
    DateFilterDrawerLogic l(DateFilter::newYearFilter(2026), rig.hooks());
    l.onStartTapped();
    rig.pick(2025, 3);
    EXPECT_EQ(l.startMonth(), firstOf(2025, 3));
    EXPECT_EQ(l.startLabel(), "3/2025");
    EXPECT_FALSE(l.canConfirm());
    l.onConfirm(); // nothing to confirm yet
    EXPECT_TRUE(rig.reported.isEmpty());
    // Choosing a month changes the months only, not the period.
    EXPECT_FALSE(l.period());
    // Only a lower bound: the test requires a rebuild but leaves the exact number open.
    EXPECT_GE(rig.rebuilds, 1);

    l.onEndTapped();
    rig.pick(2025, 1);
    EXPECT_EQ(l.endLabel(), "1/2025");
    ASSERT_TRUE(l.canConfirm());
    EXPECT_TRUE(rig.reported.isEmpty());
    l.onConfirm();
    ASSERT_EQ(rig.reported.size(), 1);
    const DateFilter& f = rig.reported[0];
    EXPECT_TRUE(f.isRange());
    EXPECT_EQ(f.start, firstOf(2025, 3));
    EXPECT_EQ(f.end, firstOf(2025, 1));
    EXPECT_TRUE(markedChips(l).isEmpty());
    // The months stay for another change of either end.
    EXPECT_TRUE(l.canConfirm());
}

// Expected ends are pairs of year and month. The range from 14 August 2023 to 3 February 2024
// gives {2023, 8} and {2024, 2}, dropping the days. A plain year such as 2019 falls back to May
// 2026, the month of the fixed clock, as does all time.
TEST_P(DrawerLogic, TheMonthPickerOpensOnTheEndsOfThePeriodElseOnTheCurrentMonth) {
    const struct {
        const char* name;
        std::optional<Chip> tapped; // none: the drawer as opened on the current year
        DateFilter initial;
        std::pair<int, int> start, end;
    } cases[] = {
        {"two years", Chip::twoYears, DateFilter::newYearFilter(2026), {2025, 1}, {2026, 12}},
        {"no period", std::nullopt, DateFilter::newYearFilter(2026), {2026, 5}, {2026, 5}},
        {"a year has no ends", std::nullopt, DateFilter::newYearFilter(2019), {2026, 5}, {2026, 5}},
        {"all time", Chip::all, DateFilter::newYearFilter(2026), {2026, 5}, {2026, 5}},
        {"a range", std::nullopt, range(QDate(2023, 8, 14), QDate(2024, 2, 3)), {2023, 8}, {2024, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        DateFilterDrawerLogic l(c.initial, rig.hooks());
        if (c.tapped) l.onChipTapped(*c.tapped);
        // Both ends are tapped without picking, so the second opening cannot be influenced by a
        // chosen start month.
        l.onStartTapped();
        l.onEndTapped();
        // Must stop the test on failure, since the lines below index both entries.
        ASSERT_EQ(rig.pickerOpenedOn.size(), 2);
        EXPECT_TRUE(rig.pickerOpenedOn[0].isMonthFilter());
        EXPECT_EQ(std::pair(rig.pickerOpenedOn[0].year, rig.pickerOpenedOn[0].month), c.start);
        EXPECT_EQ(std::pair(rig.pickerOpenedOn[1].year, rig.pickerOpenedOn[1].month), c.end);
    }
}
