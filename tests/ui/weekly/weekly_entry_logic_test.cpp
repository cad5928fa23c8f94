/*
 * Checks the weekly card's logic without widgets: date ranges and mode codes, the day series made
 * from bills, the providers that hold it, and the chart's geometry. A mode code picks a range and
 * a content; the range picks bills, the bills become one or two chart entries a day, and the
 * layout turns those into bars and labels. Tests built on WeeklyData share the fixture's fixed
 * clock and database as well as process-wide providers, so those that use the providers install
 * them first. The data provider reads bills only while a card is attached.
 */
#include "weekly_fixture.h"

#include "logic/weekly/weekly_entry_helper_logic.h"
#include "ui/home_page/weeklyentry/weekly_chart_logic.h"
#include "utils/kv.h"

using namespace WeeklyEntryHelper;

namespace weekly_entry_logic_test_impl {

QDateTime day(int y, int m, int d, int h = 0, int min = 0, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

QList<int> daysOf(const QList<WeeklyChartEntry>& series) {
    QList<int> out;
    for (const auto& e : series)
        out << e.day;
    return out;
}

} // namespace weekly_entry_logic_test_impl

using namespace weekly_entry_logic_test_impl;

// Both ends belong to the range: it runs from midnight to 23:59:59 of the seventh day. A week's
// start goes back to the nearest chosen weekday, today included. On Friday 24 May with a Saturday
// start that is six days back, the 18th; on a Monday with a Monday start it is the same day.
TEST(WeeklyRange, WeeksStartOnTheChosenDayAndTheLastSevenDaysEndToday) {
    struct Case {
        const char* what;
        int mode;
        QDateTime now;
        int weekStart;
        QDateTime start, end;
    };
    const QList<Case> cases = {
        {"Sunday start on a Sunday", 1, day(2024, 5, 19, 9), 7, day(2024, 5, 19), day(2024, 5, 25, 23, 59, 59)},
        {"Monday start on a Wednesday", 14, day(2024, 5, 22, 9), 1, day(2024, 5, 20), day(2024, 5, 26, 23, 59, 59)},
        {"Saturday start on a Friday", 13, day(2024, 5, 24, 23, 59), 6, day(2024, 5, 18), day(2024, 5, 24, 23, 59, 59)},
        {"Monday start on a Monday at midnight", 12, day(2024, 5, 20), 1, day(2024, 5, 20),
         day(2024, 5, 26, 23, 59, 59)},
        {"last 7 days", 2, day(2024, 5, 22, 9), 1, day(2024, 5, 16), day(2024, 5, 22, 23, 59, 59)},
        {"last 7 days over a month end", 24, day(2024, 3, 2, 9), 7, day(2024, 2, 25), day(2024, 3, 2, 23, 59, 59)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // weekStart counts as ISO weekdays do, 1 for Monday and 7 for Sunday. The last-seven-days
        // modes ignore it: 22 May minus six days is Thursday the 16th, although Monday is passed.
        const auto [start, end] = getWeeklyDateRange(c.mode, c.now, c.weekStart);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
    const QDateTime now = day(2024, 5, 22, 9, 30);
    EXPECT_EQ(getWeeklyDateRange(5, now, 1), qMakePair(now, now)) << "a mode outside the table";
    EXPECT_EQ(getWeeklyDateRange(-1, now, 1), qMakePair(now, now));
}

// Days must be counted on the calendar, not as 86400 seconds. From Sunday 23:30, six times 86400
// seconds back is Tuesday 22 October 00:30, because the extra hour is used up on Sunday, and the
// week would begin a day late.
TEST(WeeklyRange, AWeekAcrossTheAutumnClockChangeHasSevenDays) {
    testenv::ScopedTz tz("Europe/Berlin");
    // Sunday 27 October 2024 has 25 hours.
    const QDateTime sunday = day(2024, 10, 27, 23, 30);
    const auto [start, end] = getWeeklyDateRange(1, sunday, 1);
    EXPECT_EQ(start, day(2024, 10, 21));
    EXPECT_EQ(end, day(2024, 10, 27, 23, 59, 59));
    RangeBillListDay empty;
    EXPECT_EQ(daysOf(processData(1, empty, sunday, 1)), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    const QDateTime tuesday = day(2024, 10, 29, 0, 30);
    const auto [s7, e7] = getWeeklyDateRange(2, tuesday, 1);
    EXPECT_EQ(s7, day(2024, 10, 23));
    // Steps of 86400 seconds from Wednesday 23 October would land on Sunday the 27th at 00:00 and
    // again at 23:00, giving 7 twice; the expected list has each weekday once.
    EXPECT_EQ(daysOf(processData(2, empty, tuesday, 1)), (QList<int>{3, 4, 5, 6, 7, 1, 2}));
}

// split gives display and content as two indexes, and compose is its inverse for the eight known
// codes. Display 1 is this week and 2 the last seven days; content runs spend, income, balance,
// both from 0. So 23 splits into (2, 2), the balance of the last seven days.
TEST(WeeklyModes, SheetChoicesSplitAndComposeBack) {
    for (int mode : {1, 12, 13, 14, 2, 22, 23, 24}) {
        const auto [display, content] = weekly_mode::split(mode);
        EXPECT_EQ(weekly_mode::compose(display, content), mode) << mode;
    }
    EXPECT_EQ(weekly_mode::split(-1), qMakePair(0, 0));
    EXPECT_EQ(weekly_mode::split(7), qMakePair(0, 0)) << "outside the table";
    // Hidden has one code: with display 0 the content is dropped, so (0, 2) gives -1. A display
    // beyond the table gives -1 as well.
    EXPECT_EQ(weekly_mode::compose(0, 2), -1);
    EXPECT_EQ(weekly_mode::compose(3, 0), -1);
    EXPECT_EQ(weekly_mode::split(23), qMakePair(2, 2));
}

class WeeklyData : public WeeklyTest {
protected:
    // The data are read while a card shows them.
    struct CardShown {
        // Tied to a scope so that attach and detach stay paired even when an ASSERT leaves the
        // test early.
        CardShown() { weekly_entry::attachCard(); }
        ~CardShown() { weekly_entry::detachCard(); }
    };
};

TEST_F(WeeklyData, SeriesHasOneOrTwoEntriesADayByMode) {
    // Monday 20 May to Sunday 26 May; today is Wednesday the 22nd.
    RangeBillListDay list;
    list.refresh({spend(1, 30, at(5, 20)), spend(2, 12.5, at(5, 20, 18)), income(3, 100, at(5, 21)),
                  spend(4, 40, at(5, 22)), income(5, 10, at(5, 22, 11))});
    const QDateTime now = day(2024, 5, 22, 12);
    const auto values = [&](int mode) {
        QList<std::pair<QString, double>> out;
        for (const auto& e : processData(mode, list, now, 1))
            out.append({e.type, e.value});
        return out;
    };
    using V = QList<std::pair<QString, double>>;
    // Days after today are in the series too, each with a 0, so this week has seven days on a
    // Wednesday as well.
    EXPECT_EQ(
        values(1),
        (V{{"spend", 42.5}, {"spend", 0}, {"spend", 40}, {"spend", 0}, {"spend", 0}, {"spend", 0}, {"spend", 0}}));
    EXPECT_EQ(values(12).at(1), (std::pair<QString, double>{"income", 100}));
    EXPECT_EQ(values(13).at(0), (std::pair<QString, double>{"balance", -42.5}));
    EXPECT_EQ(values(13).at(2), (std::pair<QString, double>{"balance", -30}));
    EXPECT_EQ(values(14), (V{{"spend", 42.5},
                             {"income", 100},
                             {"spend", 40},
                             {"income", 10},
                             {"spend", 0},
                             {"spend", 0},
                             {"spend", 0},
                             {"spend", 0}}))
        << "both: an empty day is one spend entry of 0, a day with both is spend then income";
    const QList<WeeklyChartEntry> both = processData(14, list, now, 1);
    // Position in the list and place in the week part ways in this mode: Wednesday's spend and
    // income are items 2 and 3, and both carry index 2.
    EXPECT_EQ(both.at(2).index, 2);
    EXPECT_EQ(both.at(3).index, 2) << "the second entry of a day keeps the day's place";
    EXPECT_EQ(both.at(3).day, 3);
    EXPECT_TRUE(processData(9, list, now, 1).isEmpty()) << "a mode outside the table";
}

// With the clock at 22 May, mode 24 covers the 16th to the 22nd. Bill 2 lies a day too early and
// bill 4 is in book 77, which leaves 30 spent and 50 earned.
TEST_F(WeeklyData, LoadReadsTheRangesBillsOfTheBook) {
    BillDao().saveAll(
        {spend(1, 30, at(5, 16)), spend(2, 20, at(5, 15)), income(3, 50, at(5, 22)), spend(4, 99, at(5, 21), 77)});
    const std::shared_ptr<WeeklyEntryData> data = loadData(24, -1);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->mode, 24);
    EXPECT_EQ(data->dayList->bills().size(), 2) << "the 15th is before the range, book 77 another book";
    EXPECT_DOUBLE_EQ(data->dayList->statSet.totalSpend(), 30);
    EXPECT_DOUBLE_EQ(data->dayList->statSet.totalIncome(), 50);
    ASSERT_EQ(data->chartData.size(), 7);
    EXPECT_EQ(data->chartData.first(), (WeeklyChartEntry{0, "spend", 30, 4}));
    EXPECT_EQ(data->chartData.last(), (WeeklyChartEntry{6, "income", 50, 3}));
    EXPECT_FALSE(loadData(-1, -1)) << "a hidden card loads nothing";
}

// add, update and remove return whether the held data changed. The data are refreshed with mode 2,
// so the range is 16 to 22 May and the last chart entry is today's.
TEST_F(WeeklyData, InPlaceChangesFollowTheBookAndTheRange) {
    WeeklyEntryData data;
    data.bookId = -1;
    data.refresh(2, {spend(1, 30, at(5, 20))});
    EXPECT_FALSE(data.add(spend(2, 10, at(5, 21), 77))) << "another book";
    EXPECT_FALSE(data.add(spend(3, 10, at(5, 10)))) << "before the range";
    EXPECT_FALSE(data.add(spend(4, 10, at(5, 23)))) << "after today";
    EXPECT_TRUE(data.add(spend(5, 10, at(5, 22))));
    EXPECT_DOUBLE_EQ(data.chartData.last().value, 10);

    EXPECT_TRUE(data.update(spend(5, 25, at(5, 22))));
    EXPECT_DOUBLE_EQ(data.chartData.last().value, 25);
    // A bill that no longer fits still returns true, since taking it out changes the data; its day
    // falls back to 0.
    EXPECT_TRUE(data.update(spend(5, 25, at(5, 22), 77))) << "moved to another book: it leaves the data";
    EXPECT_DOUBLE_EQ(data.chartData.last().value, 0);
    EXPECT_EQ(data.dayList->bills().size(), 1);
    EXPECT_FALSE(data.update(spend(6, 5, at(5, 22), 77))) << "another book's bill was never here";
    EXPECT_TRUE(data.update(spend(1, 30, at(5, 1)))) << "moved out of the range";
    EXPECT_TRUE(data.dayList->bills().isEmpty());

    data.refresh(2, {spend(1, 30, at(5, 20)), spend(9, 4, at(5, 21))});
    Bill other = spend(9, 4, at(5, 21), 77);
    EXPECT_TRUE(data.remove(other)) << "remove ignores the book";
    EXPECT_FALSE(data.remove(other));
    EXPECT_DOUBLE_EQ(data.chartData.at(5).value, 0);
}

TEST_F(WeeklyData, ParamsAreHiddenOutsideTheHomePeriodAndFollowTheStoredMode) {
    KV::saveUserInt(QStringLiteral("main_week_entry_-1"), 13);
    EXPECT_EQ(showWeeklyEntry(-1), 13);
    EXPECT_EQ(showWeeklyEntry(5), 1) << "the default";
    weekly_entry::installWeeklyEntryProviders();
    CardShown card;
    // The clock stands in May, so April's home period does not hold today and the card is hidden
    // whatever mode is stored.
    home_providers::homeTimeProvider().set(DateFilter::newMonthFilter({.month = 4, .year = 2024}));
    EXPECT_EQ(weeklyEntryParamProvider().value().mode, -1);
    // Hidden counts as loaded with a null pointer, so there are two checks to make: hasData for
    // the state, then the pointer itself.
    EXPECT_TRUE(weeklyEntryDataProvider().value().hasData());
    EXPECT_FALSE(*weeklyEntryDataProvider().value().data) << "nothing loaded while hidden";
    home_providers::homeTimeProvider().set(DateFilter::newMonthFilter({.month = 5, .year = 2024}));
    EXPECT_EQ(weeklyEntryParamProvider().value(), (WeeklyEntryStatParams{.mode = 13, .reload = 0}));
    ASSERT_TRUE(*weeklyEntryDataProvider().value().data);
    EXPECT_EQ((*weeklyEntryDataProvider().value().data)->mode, 13);

    // refresh leaves the mode and raises reload by one. The params then compare unequal to the old
    // ones, which is what lets the same mode be read again.
    weeklyEntryParamProvider().refresh();
    EXPECT_EQ(weeklyEntryParamProvider().value(), (WeeklyEntryStatParams{.mode = 13, .reload = 1}));
    weeklyEntryParamProvider().refreshType(13);
    EXPECT_EQ(weeklyEntryParamProvider().value().reload, 1) << "the same mode does nothing";
    weeklyEntryParamProvider().refreshType(2);
    EXPECT_EQ(weeklyEntryParamProvider().value(), (WeeklyEntryStatParams{.mode = 2, .reload = 1}));
    EXPECT_EQ((*weeklyEntryDataProvider().value().data)->mode, 2);

    // A bill added by the home list joins the held data.
    BillDao().saveAll({spend(1, 8, at(5, 22))});
    EXPECT_TRUE(weekly_entry::onBillAdd(spend(1, 8, at(5, 22))));
    EXPECT_FALSE(weekly_entry::onBillAdd(spend(2, 8, at(5, 22), 77)));
}

// ---- the chart's layout

namespace weekly_entry_logic_test_impl {
// A made-up font, 6 wide a character and 12 high, keeps the expected positions simple and free of
// the machine's fonts.
const weekly_chart::TextMeasure kMeasure{.width = [](const QString& t) { return 6.0 * t.size(); }, .height = 12};
const QStringList kDays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

QList<WeeklyChartEntry> week(const QList<double>& values, const QString& type = "spend") {
    QList<WeeklyChartEntry> out;
    for (int i = 0; i < values.size(); ++i)
        out.append({i, type, values[i], i + 1});
    return out;
}
} // namespace weekly_entry_logic_test_impl

using namespace weekly_entry_logic_test_impl;

TEST(WeeklyChart, AllZeroDaysSitOnTheAxisWithZeroLabels) {
    const weekly_chart::Layout l = weekly_chart::layout(week({0, 0, 0, 0, 0, 0, 0}), kDays, 350, 140, 1, kMeasure);
    EXPECT_EQ(l.largest, 1);
    EXPECT_EQ(l.bottomMargin, 20);
    EXPECT_EQ(l.axisY, 120);
    ASSERT_EQ(l.bars.size(), 7);
    ASSERT_EQ(l.valueLabels.size(), 7);
    for (const auto& b : l.bars)
        EXPECT_EQ(b.rect.height(), 0);
    // A zero label: 5 above the bar's top, then its height and 2 more.
    EXPECT_EQ(l.valueLabels[0].rect.top(), 120 - 5 - 12 - 2);
    EXPECT_EQ(l.dayLabels.size(), 7);
    EXPECT_EQ(l.dayLabels[0].rect.top(), 140 - 12);
    EXPECT_EQ(l.dayLabels[0].rect.center().x(), 25) << "the centre of the first of seven slots";
}

TEST(WeeklyChart, NegativeBalanceDaysHangBelowTheRaisedAxis) {
    const weekly_chart::Layout l =
        weekly_chart::layout(week({30, -10, 0, 0, 0, 0, 0}, "balance"), kDays, 350, 140, 1, kMeasure);
    EXPECT_EQ(l.bottomMargin, 30);
    // The band is 90 high and spans 30 above and 10 below zero, 40 in all. The axis sits at 20 +
    // 67.5 = 87.5, the tall bar fills those 67.5, and the negative one gets 22.5 * 0.9 = 20.25.
    const double h = 140 - 30 - 20;
    EXPECT_DOUBLE_EQ(l.axisY, 20 + h * 30 / 40);
    const weekly_chart::Bar& up = l.bars[0];
    const weekly_chart::Bar& down = l.bars[1];
    EXPECT_EQ(up.colour, weekly_chart::Colour::Income);
    EXPECT_EQ(down.colour, weekly_chart::Colour::Spend);
    EXPECT_FALSE(down.roundTop);
    EXPECT_DOUBLE_EQ(down.rect.top(), l.axisY);
    EXPECT_DOUBLE_EQ(down.rect.height(), 10.0 / 40 * h * 0.9);
    EXPECT_DOUBLE_EQ(up.rect.height(), 30.0 / 40 * h);
    EXPECT_DOUBLE_EQ(l.valueLabels[1].rect.top(), down.rect.bottom() + 5) << "its label below it";

    const weekly_chart::Layout allDown = weekly_chart::layout(week({-5, -10}, "balance"), kDays, 350, 140, 1, kMeasure);
    EXPECT_EQ(allDown.axisY, 20) << "nothing above zero: the axis at the top of the band";
}

TEST(WeeklyChart, CloseSpendAndIncomeStackTheirLabelsOverTheTallerBar) {
    // Tuesday's 300 keeps Monday's bars below the top of the band.
    QList<WeeklyChartEntry> s = {{0, "spend", 80, 1}, {0, "income", 100, 1}, {1, "spend", 300, 2}};
    const weekly_chart::Layout close = weekly_chart::layout(s, kDays, 350, 140, 1, kMeasure);
    ASSERT_EQ(close.bars.size(), 8);
    ASSERT_GT(close.bars[0].rect.top(), 40);
    const weekly_chart::Bar& income = close.bars[0];
    const weekly_chart::Bar& spend = close.bars[1];
    EXPECT_EQ(income.colour, weekly_chart::Colour::Income);
    EXPECT_DOUBLE_EQ(spend.rect.left(), income.rect.left() + 10 + 4);
    const double top = std::min(income.rect.top(), spend.rect.top());
    ASSERT_GE(close.valueLabels.size(), 2);
    // The two labels end 13 apart, one more than their height of 12, so they do not overlap.
    // Stacking is for bars of near heights, where labels side by side could run into each other.
    EXPECT_DOUBLE_EQ(close.valueLabels[0].rect.bottom(), top - 11.5) << "the larger value on top";
    EXPECT_DOUBLE_EQ(close.valueLabels[1].rect.bottom(), top + 1.5);

    s[0].value = 20;
    const weekly_chart::Layout apart = weekly_chart::layout(s, kDays, 350, 140, 1, kMeasure);
    EXPECT_DOUBLE_EQ(apart.valueLabels[1].rect.bottom(), apart.bars[1].rect.top() - 5) << "each over its own bar";
}

TEST(WeeklyChart, BarsWidenAbove400Pixels) {
    EXPECT_EQ(weekly_chart::layout(week({5}), kDays, 400, 140, 1, kMeasure).barWidth, 10);
    const weekly_chart::Layout wide = weekly_chart::layout(week({5}), kDays, 401, 140, 1, kMeasure);
    EXPECT_EQ(wide.barWidth, 15);
    EXPECT_EQ(wide.bars[0].rect.width(), 15);
    EXPECT_TRUE(weekly_chart::layout({}, kDays, 401, 140, 1, kMeasure).bars.isEmpty()) << "an empty series";
}

TEST_F(WeeklyData, ABookSwitchReadsThatBooksModeAndBills) {
    weekly_entry::installWeeklyEntryProviders();
    CardShown card;
    WeeklyEntryHelper::setWeeklyEntry(-1, 13);
    WeeklyEntryHelper::setWeeklyEntry(5, 22);
    BillDao().saveAll({income(1, 70, at(5, 21), 5), income(2, 9, at(5, 21))});
    weekly_entry::rebuildParams();
    ASSERT_EQ(weeklyEntryParamProvider().value().mode, 13);
    Book other(5, QStringLiteral("u1"));
    ASSERT_TRUE(BookManager::instance().switchBook(other, false));
    EXPECT_EQ(weeklyEntryParamProvider().value().mode, 22) << "the mode is kept per book";
    const auto& data = *weeklyEntryDataProvider().value().data;
    ASSERT_TRUE(data);
    EXPECT_EQ(data->bookId, 5);
    EXPECT_DOUBLE_EQ(data->dayList->statSet.totalIncome(), 70);
}

TEST_F(WeeklyData, NothingIsReadWhileNoCardShowsAndTheFirstCardReads) {
    weekly_entry::installWeeklyEntryProviders();
    BillDao().saveAll({spend(1, 12, at(5, 21))});
    int reads = 0;
    // context is declared after reads and so destroyed first, which ends the connection before the
    // counter it writes to is gone.
    QObject context;
    QObject::connect(&weeklyEntryDataProvider(), &StateNode::changed, &context, [&] { ++reads; });
    weekly_entry::rebuildParams();
    weeklyEntryParamProvider().refresh(); // a sync run that moved bills, with no card
    KV::saveUserInt(QStringLiteral("main_week_entry_-1"), 2);
    weekly_entry::rebuildParams();
    EXPECT_EQ(weeklyEntryParamProvider().value().mode, 2);
    EXPECT_EQ(reads, 0) << "not read without a card";
    {
        // Attaching makes up for the skipped reads with the params as they are now, so mode 2 is
        // loaded and not the default 1.
        CardShown card;
        EXPECT_GT(reads, 0);
        ASSERT_TRUE(weeklyEntryDataProvider().value().hasData());
        const auto& data = *weeklyEntryDataProvider().value().data;
        ASSERT_TRUE(data);
        EXPECT_EQ(data->mode, 2);
        EXPECT_DOUBLE_EQ(data->dayList->statSet.totalSpend(), 12);
    }
}
