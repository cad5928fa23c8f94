// The statistics of synced bills, end to end: bills put on the stand-in, pulled into the
// device's SQLite file, summed by the engine and drawn by the day chart card.
#include "sync_fixture.h"

#include "bean/book.h"
#include "bean/filter/book_filters.h"
#include "bean/filter/date_filter.h"
#include "logic/statistics/local_stat_engine.h"
#include "logic/statistics/stat_chart_builder_logic.h"
#include "ui/parts/statistics/stat_chart_views.h"
#include "ui/statistics/base_chart_wrapper.h"
#include "utils/zv_money_formatter.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

namespace stat_sync_test_impl {

constexpr int kBills = 40;
constexpr int kDays = 12;

// Groups of the chart with a rod above zero.
int nonEmptyGroups(const chart::BarChartData& d) {
    int n = 0;
    for (const chart::BarGroup& g : d.groups)
        for (const chart::BarRod& r : g.rods)
            if (r.value > 0) {
                ++n;
                break;
            }
    return n;
}

} // namespace stat_sync_test_impl

using namespace stat_sync_test_impl;

class StatSyncTest : public SyncTest {
protected:
    // Bill i of the stand-in: an expense of 1.25 + i on day i % 12 + 1 of the clock's month.
    standin::Json bill(int i, double money) {
        Bill b = localBill(500 + i, QStringLiteral("e2e"));
        b.money = money;
        b.time = QDateTime(QDate(year, month, i % kDays + 1), QTime(8 + i % 12, 15)).toSecsSinceEpoch();
        b.createtime = b.time;
        b.updatetime = Clock::nowSeconds();
        return b.toJson();
    }
    TimeRangeStatistics statOfMonth() {
        BookFilter books;
        books.addAll({Book(-1, uid)});
        const DateFilter period = DateFilter::newMonthFilter({.month = month, .year = year});
        return QCoro::waitFor(LocalStatHelper().stat({&books, &period}));
    }
    int year = 0;
    int month = 0;
};

TEST_F(StatSyncTest, SyncedBillsDrawTheirDaysAndAChangeOnTheServerMovesItsBar) {
    const QDate today = Clock::now().toLocalTime().date();
    year = today.year();
    month = today.month();
    std::vector<standin::Json> bills;
    std::map<int, double> spendOfDay;
    for (int i = 0; i < kBills; ++i) {
        bills.push_back(bill(i, 1.25 + i));
        spendOfDay[i % kDays + 1] += 1.25 + i;
    }
    server->putBillsAs(uid.toStdString(), bills);
    ASSERT_TRUE(fullSync());
    ASSERT_EQ(localLive().size(), size_t(kBills));

    TimeRangeStatistics st = statOfMonth();
    ASSERT_TRUE(st.timeGroupStats);
    EXPECT_EQ(st.billCount, kBills);

    QWidget window;
    auto* col = new QVBoxLayout(&window);
    const DateFilter period = DateFilter::newMonthFilter({.month = month, .year = year});
    KV::saveSysInt(chart_wrapper::kModeKey, chart_wrapper::kBars); // users of before 2022 start on lines
    auto* card = new DailyChartWrapper(0, period, std::nullopt, *st.timeGroupStats);
    col->addWidget(card);
    col->addStretch(1);
    window.resize(1200, 700);
    window.show();
    QCoreApplication::processEvents();
    auto* bars = qobject_cast<StatBarChartView*>(card->chartView());
    ASSERT_TRUE(bars);
    bars->finishAnimation();
    EXPECT_EQ(bars->data().groups.size(), QDate(year, month, 1).daysInMonth());
    EXPECT_EQ(nonEmptyGroups(bars->data()), kDays);

    // Hovering day 5 shows the stand-in's sum of that day.
    const int day5 = 4;
    QTest::mouseMove(bars, bars->rodRect(day5, 0).center().toPoint());
    QCoreApplication::processEvents();
    EXPECT_EQ(bars->touchedIndex(), day5);
    const QString shown = bars->accessibleDescription();
    EXPECT_EQ(shown, stat_chart::barTooltip(bars->model(), day5));
    EXPECT_TRUE(shown.contains(date_utils::formatMoney(spendOfDay[5]))) << shown.toStdString();
    const double heightBefore = bars->rodRect(day5, 0).height();

    // Another device raises one bill of day 5 by 100; the next sync moves that bar only.
    Clock::advanceMs(5'000);
    const int changed = 4; // bill 4 lies on day 5
    server->putBillsAs(uid.toStdString(), {bill(changed, 1.25 + changed + 100)});
    ASSERT_TRUE(fullSync());
    st = statOfMonth();
    card->setTimeStats(period, std::nullopt, *st.timeGroupStats);
    QCoreApplication::processEvents();
    EXPECT_EQ(card->chartView(), bars);
    bars->finishAnimation();
    EXPECT_EQ(bars->touchedIndex(), day5); // the touch stays on the new data
    EXPECT_TRUE(bars->accessibleDescription().contains(date_utils::formatMoney(spendOfDay[5] + 100)))
        << bars->accessibleDescription().toStdString();
    EXPECT_GT(bars->rodRect(day5, 0).height(), heightBefore);
    EXPECT_EQ(nonEmptyGroups(bars->data()), kDays);
}
