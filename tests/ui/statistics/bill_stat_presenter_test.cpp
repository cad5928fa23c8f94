/*
 * Checks how the statistics page gets its numbers: the presenter loads a period, adds the period
 * before where there is one, and hands the result to a StatView. One fixture runs this against the
 * test database. Another replaces the loader with one whose runs end when the test opens a gate,
 * which fixes the order in which overlapping refreshes finish. The last covers the shared filter
 * providers, which live while a page watches them and start again from their defaults afterwards.
 */
#include "database/db_fixture.h"
#include "support/scoped_tz.h"

#include "bean/category.h"
#include "bean/filter/book_filters.h"
#include "core/book_manager.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "ui/statistics/bill_stat_presenter.h"
#include "ui/statistics/bill_stat_provider.h"
#include "ui/statistics/stat_list_logic.h"
#include "utils/clock.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QtCore/QMap>

#include <stdexcept>

namespace bill_stat_presenter_test {

// Noon in the local zone, so the result depends on the zone in force at the call. The month test
// therefore builds its bills after ScopedTz has been set.
qint64 at(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(12, 0)).toSecsSinceEpoch(); }

Bill bill(int type, double money, qint64 time, qint64 cateid) {
    // The counter runs on across tests, so no two bills made here share an id and one cannot
    // replace another when saved.
    static qint64 nextId = 7000;
    Bill b;
    b.id = ++nextId;
    b.type = type;
    b.money = money;
    b.time = time;
    b.cateid = cateid;
    b.userid = "u1";
    b.status = 1;
    return b;
}

Category cate(qint64 id, int type) {
    Category c(QString("c%1").arg(id), type);
    // Book -1 and user u1 are the pair that run() filters by.
    c.id = id;
    c.bookId = -1;
    c.userid = "u1";
    return c;
}

struct FakeView : StatView {
    QList<TimeRangeStatistics> results;
    QStringList failures;
    void onGetData(const TimeRangeStatistics& r) override { results << r; }
    void onStatFailed(const QString& m) override { failures << m; }
};

} // namespace bill_stat_presenter_test

using namespace bill_stat_presenter_test;

class BillStatPresenterTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        userId = "u1";
        Clock::setFixed(QDateTime(QDate(2024, 6, 5), QTime(9, 0)));
        // Category 1 is for spending (type 0) and category 2 for income (type 1); the bills below
        // pair their type and category in the same way.
        CategoryDao().saveAll({cate(1, 0), cate(2, 1)});
    }
    void TearDown() override {
        Clock::reset();
        DbTest::TearDown();
    }
    TimeRangeStatistics run(const DateFilter& period) {
        FakeView view;
        StatPresenterImpl presenter(&view);
        BookFilter books(Book(-1, "u1"));
        // The view and the presenter are locals, so the refresh has to end before this function
        // returns.
        QCoro::waitFor(presenter.refresh(period, &books, nullptr, std::nullopt, false));
        EXPECT_EQ(view.results.size(), 1);
        // value(0) gives an empty result when nothing arrived, so a missing result shows up as
        // failed expectations and not as an access past the end of the list.
        return view.results.value(0);
    }
};

TEST_F(BillStatPresenterTest, AMonthCarriesThePeriodBeforeAndARangeNone) {
    for (const char* tz : {"UTC", "Europe/Berlin"}) {
        testenv::ScopedTz zone(tz);
        // The bills are saved anew for each zone under fresh ids. Without this, those of the first
        // zone would be added in and March would come to 60, not 30.
        db().execute("DELETE FROM user_bill");
        BillDao().saveAll({bill(0, 30, at(2024, 3, 31), 1), bill(0, 12, at(2024, 2, 1), 1),
                           bill(1, 100, at(2024, 2, 29), 2), bill(0, 7, at(2023, 12, 31), 1)});

        // The bills sit on the edges of their months: 31 March, 1 February, the leap day and 31
        // December. A bound that is off by a day would move one into the wrong period. 31 March
        // 2024 is also the day Berlin changes to summer time.
        const TimeRangeStatistics march = run(DateFilter::newMonthFilter({.month = 3, .year = 2024}));
        EXPECT_DOUBLE_EQ(march.getTotalSpend(), 30) << tz;
        ASSERT_TRUE(march.lastPeriodStat) << tz;
        EXPECT_DOUBLE_EQ(march.lastPeriodStat->getTotalSpend(), 12) << tz;
        EXPECT_DOUBLE_EQ(march.lastPeriodStat->getTotalIncome(), 100) << tz;
        // The period before is compared row by row.
        EXPECT_EQ(stat_list::previousValue(march, 0, march.spendCateStats->first()), std::optional<double>(12)) << tz;

        // January's period before is December of the year before.
        const TimeRangeStatistics january = run(DateFilter::newMonthFilter({.month = 1, .year = 2024}));
        ASSERT_TRUE(january.lastPeriodStat) << tz;
        EXPECT_DOUBLE_EQ(january.lastPeriodStat->getTotalSpend(), 7) << tz;

        const TimeRangeStatistics year = run(DateFilter::newYearFilter(2024));
        ASSERT_TRUE(year.lastPeriodStat) << tz;
        EXPECT_DOUBLE_EQ(year.lastPeriodStat->getTotalSpend(), 7) << tz;

        DateFilter range;
        range.setTimeRangeFilter(QDateTime(QDate(2024, 2, 1), QTime(0, 0)), QDateTime(QDate(2024, 3, 31), QTime(0, 0)));
        const TimeRangeStatistics ranged = run(range);
        // 12 from 1 February and 30 from 31 March. The range ends at 00:00 on 31 March but the
        // bill of that noon counts, so the last day is included whole.
        EXPECT_DOUBLE_EQ(ranged.getTotalSpend(), 42) << tz;
        EXPECT_FALSE(ranged.lastPeriodStat) << tz;
        EXPECT_FALSE(run(DateFilter::newAllFilter()).lastPeriodStat) << tz;
    }
}

TEST_F(BillStatPresenterTest, AnIncomeOnlyPeriodTurnsThePageToIncome) {
    BillDao().saveAll({bill(1, 100, at(2024, 5, 2), 2)});
    const TimeRangeStatistics may = run(DateFilter::newMonthFilter({.month = 5, .year = 2024}));
    // Side 0 is spending and side 1 income. May has income only, so asking for 0 gives 1, and 1
    // stays as it is.
    EXPECT_EQ(stat_list::fixSide(may, 0), 1);
    EXPECT_EQ(stat_list::fixSide(may, 1), 1);
    // With rows on neither side the shown side flips on every result.
    const TimeRangeStatistics april = run(DateFilter::newMonthFilter({.month = 4, .year = 2024}));
    EXPECT_EQ(stat_list::fixSide(april, 0), 1);
    EXPECT_EQ(stat_list::fixSide(april, 1), 0);
}

// Each run waits for its own gate, so the test decides which ends first.
class StatRunOrderTest : public ::testing::Test {
protected:
    // The object name serves as the state: empty means closed. Setting it raises
    // objectNameChanged, a signal QObject already has, so the coroutine can wait for it without
    // Gate declaring one.
    struct Gate : QObject {
        void open() { setObjectName("open"); }
        bool failing = false;
    };
    QMap<int, std::shared_ptr<Gate>> gates; // by the period's month
    FakeView view;
    int loads = 0;

    StatPresenterImpl::Loader loader() {
        // The query is taken by value and the gate is held through a shared pointer, so both stay
        // valid while the load is suspended, even if the caller's objects or the map entry go.
        return [this](StatQuery q) -> QCoro::Task<TimeRangeStatistics> {
            ++loads;
            auto gate = gates[q.period.month];
            if (!gate) gate = gates[q.period.month] = std::make_shared<Gate>();
            // A gate that is already open raises no further signal, so waiting on it would never
            // end; hence the check of the name first.
            if (gate->objectName().isEmpty()) co_await qCoro(gate.get(), &QObject::objectNameChanged);
            // Read only after the gate has opened, so a test may set failing at any time until
            // then.
            if (gate->failing) throw std::runtime_error("disk gone");
            TimeRangeStatistics r;
            // The month travels in billCount, which lets the tests tell which period a result was
            // loaded for.
            r.billCount = q.period.month;
            co_return r;
        };
    }
    std::shared_ptr<Gate> gate(int month) {
        if (!gates[month]) gates[month] = std::make_shared<Gate>();
        return gates[month];
    }
};

TEST_F(StatRunOrderTest, OfTwoRefreshesOnlyTheNewerIsShownInEitherOrder) {
    for (bool olderEndsLast : {true, false}) {
        gates.clear();
        view.results.clear();
        StatPresenterImpl presenter(&view, nullptr, loader());
        // Ranges have no period before: one load per run.
        DateFilter older = DateFilter::newMonthFilter({.month = 3, .year = 2024});
        DateFilter newer = DateFilter::newMonthFilter({.month = 5, .year = 2024});
        // February and April are the periods before March and May. Opening them in advance leaves
        // gates 3 and 5 alone to decide which refresh ends first.
        gate(2)->open();
        gate(4)->open();
        auto a = presenter.refresh(older, nullptr, nullptr, std::nullopt, false);
        auto b = presenter.refresh(newer, nullptr, nullptr, std::nullopt, false);
        if (olderEndsLast) {
            gate(5)->open();
            gate(3)->open();
        } else {
            gate(3)->open();
            gate(5)->open();
        }
        // Both tasks are waited for, including the one whose result is dropped, so no run is still
        // suspended when the presenter goes at the end of the pass.
        QCoro::waitFor(std::move(a));
        QCoro::waitFor(std::move(b));
        // In both orders only May arrives, with April as its period before. March is dropped even
        // when it ends first, because the newer refresh had already started by then.
        ASSERT_EQ(view.results.size(), 1) << olderEndsLast;
        EXPECT_EQ(view.results.first().billCount, 5);
        ASSERT_TRUE(view.results.first().lastPeriodStat);
        EXPECT_EQ(view.results.first().lastPeriodStat->billCount, 4);
    }
}

TEST_F(StatRunOrderTest, AFailedRunIsReportedUnlessANewerOneStarted) {
    StatPresenterImpl presenter(&view, nullptr, loader());
    gate(7)->failing = true;
    gate(7)->open();
    // Gate 6 stays closed, yet this returns: the failure of the period itself ends the run without
    // waiting for the period before.
    QCoro::waitFor(presenter.refresh(DateFilter::newMonthFilter({.month = 7, .year = 2024}), nullptr, nullptr,
                                     std::nullopt, false));
    EXPECT_EQ(view.failures.size(), 1);
    EXPECT_FALSE(view.failures.first().isEmpty());
    EXPECT_TRUE(view.results.isEmpty());

    // A failure of a stale run says nothing; the newer result stands.
    gate(9)->failing = true;
    // This run stops at gate 9, which is still closed. The refresh for November starts meanwhile
    // and makes it stale before it can fail.
    auto stale = presenter.refresh(DateFilter::newMonthFilter({.month = 9, .year = 2024}), nullptr, nullptr,
                                   std::nullopt, false);
    gate(10)->open();
    gate(11)->open();
    QCoro::waitFor(presenter.refresh(DateFilter::newMonthFilter({.month = 11, .year = 2024}), nullptr, nullptr,
                                     std::nullopt, false));
    gate(9)->open();
    QCoro::waitFor(std::move(stale));
    EXPECT_EQ(view.failures.size(), 1);
    ASSERT_EQ(view.results.size(), 1);

    // A page that went hears nothing.
    presenter.detachView();
    QCoro::waitFor(presenter.refresh(DateFilter::newMonthFilter({.month = 11, .year = 2024}), nullptr, nullptr,
                                     std::nullopt, false));
    EXPECT_EQ(view.results.size(), 1);
}

class StatProvidersTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::setFixed(QDateTime(QDate(2024, 6, 5), QTime(9, 0))); }
    void TearDown() override { Clock::reset(); }
};

TEST_F(StatProvidersTest, ThePeriodClearsTheCurrencyAndEveryWatcherGoneStartsAgain) {
    using namespace stat_providers;
    {
        // The inner block ends the page and the three pointers together, so that the providers are
        // gone when isAlive is asked after it.
        QObject page;
        auto period = statDateFilterProvider().watch(&page);
        auto currency = statCurrencyFilterProvider().watch(&page);
        auto counter = statRefreshProvider().watch(&page);
        int reloads = 0;
        QObject::connect(counter.get(), &StateNode::changed, &page, [&] { ++reloads; });
        EXPECT_EQ(period->value(), DateFilter::newMonthFilter());
        EXPECT_EQ(statBookFilterProvider().get()->firstId(), BookManager::instance().currentBook().bookid);

        setStatCurrency(CurrencyFilter("USD"));
        setStatPeriod(DateFilter::newYearFilter(2023));
        EXPECT_EQ(period->value(), DateFilter::newYearFilter(2023));
        EXPECT_FALSE(currency->value());
        // The same period again also clears it.
        setStatCurrency(CurrencyFilter("USD"));
        setStatPeriod(DateFilter::newYearFilter(2023));
        EXPECT_FALSE(currency->value());
        // So does a writer that sets the period provider itself.
        setStatCurrency(CurrencyFilter("USD"));
        // This bypasses setStatPeriod, so the clearing must also follow from the period provider's
        // own change and not only from that function.
        period->set(DateFilter::newMonthFilter({.month = 2, .year = 2023}));
        EXPECT_FALSE(currency->value());

        // None of the period and currency changes above asked for a reload; only bumpStatRefresh
        // moves the counter, once per call.
        EXPECT_EQ(reloads, 0);
        bumpStatRefresh();
        bumpStatRefresh();
        EXPECT_EQ(reloads, 2);
    }
    EXPECT_FALSE(stat_providers::statDateFilterProvider().isAlive());
    EXPECT_FALSE(stat_providers::statCurrencyFilterProvider().isAlive());
    QObject page;
    // The new watcher gets the default month, not the February 2023 that was set last.
    EXPECT_EQ(stat_providers::statDateFilterProvider().watch(&page)->value(), DateFilter::newMonthFilter());
}
