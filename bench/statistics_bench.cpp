// The reads behind the home list, the statistics, the budget and the search, over 100,000 bills on
// two files: "even" (ids in time order, evenly spaced times) and "real" (random times over five
// years, ids not in time order, 20 flat categories, 10 accounts, remarks "n<id>"). Each case
// reports its own peak resident memory (bench_memory.h).
#include "bean/billlist/home_page_data_list.h"
#include "bean/book.h"
#include "bean/filter/book_filters.h"
#include "bean/filter/date_filter.h"
#include "bean/stat/bill_stat_item.h"
#include "bean/stat/budget_set_v2.h"
#include "bean/stat/stat_rows.h"
#include "core/book_manager.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "database/db_provider.h"
#include "database/user_budget_dao.h"
#include "logic/statistics/local_stat_engine.h"
#include "utils/app_paths.h"
#include "utils/database/sqlite_db.h"
#include "utils/malloc_tuning.h"
#include "utils/session.h"

#include "bench_bill_files.h"
#include "bench_memory.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <numeric>
#include <vector>

namespace statistics_bench {

using namespace bench_bill_files;
// Other benchmarks of the batch name a user of their own.
using bench_bill_files::kUser;

void BM_MonthListAndHomeGroups(benchmark::State& state) {
    use(shapeOf(state));
    Peak peak(state);
    BillDao dao;
    const DateFilter filter = DateFilter::create(2023, {.month = 6});
    size_t n = 0;
    for (auto _ : state) {
        QList<Bill> bills = dao.listByTime(kUser, {-1}, utc(2023, 6, 1), utc(2023, 6, 30, 23, 59, 59));
        HomePageDataList home(filter);
        home.refresh(bills, filter);
        n = bills.size();
        benchmark::DoNotOptimize(home.totalSpend());
    }
    state.counters["bills"] = double(n);
    state.counters["bill_bytes"] = double(sizeof(Bill));
}

// What the statistics engine does with a year: each bill's contribution into the total and its
// category row.
void BM_YearSpendByCategoryFromList(benchmark::State& state) {
    use(shapeOf(state));
    Peak peak(state);
    BillDao dao;
    size_t rows = 0;
    for (auto _ : state) {
        const QList<Bill> bills = dao.listByTime(kUser, {-1}, utc(2023, 1, 1), utc(2023, 12, 31, 23, 59, 59));
        StatSet total;
        QHash<qint64, CategoryStat> cates;
        for (const Bill& b : bills) {
            const BillStatItem item = BillStatItem::fromBill(b);
            total.copy(item.statSet);
            if (b.category && item.statSet.pureSpend > 0 && b.isAllSpend()) {
                auto it = cates.find(b.cateid.value_or(-1));
                if (it == cates.end()) it = cates.insert(b.cateid.value_or(-1), CategoryStat(b.category));
                it->statSet.addPureSpend(item.statSet.pureSpend);
            }
        }
        rows = size_t(cates.size());
        benchmark::DoNotOptimize(total.totalSpend());
    }
    state.counters["categories"] = double(rows);
}

void BM_AllTimeTotalFromList(benchmark::State& state) {
    use(shapeOf(state));
    Peak peak(state);
    BillDao dao;
    double spend = 0;
    for (auto _ : state) {
        const QList<Bill> bills = dao.listByTime(kUser, {-1}, 0, utc(9999, 12, 31, 23, 59, 59));
        StatSet total;
        for (const Bill& b : bills)
            total.copy(BillStatItem::fromBill(b).statSet);
        spend = total.totalSpend();
    }
    state.counters["spend"] = spend;
}

// The same through the statistic sets of the period: summed by the database where exact.
void BM_YearSpendByCategory(benchmark::State& state) {
    use(shapeOf(state));
    Peak peak(state);
    BillDao dao;
    size_t rows = 0;
    for (auto _ : state) {
        const BillStats stats = dao.statByTime(kUser, {-1}, utc(2023, 1, 1), utc(2023, 12, 31, 23, 59, 59));
        QHash<qint64, CategoryStat> cates;
        for (const BillCategorySum& g : stats.categories) {
            if (!g.category || g.booked <= 0 || (g.type != Bill::Spend && g.type != Bill::InterestSpend)) continue;
            auto it = cates.find(g.cateid.value_or(-1));
            if (it == cates.end()) it = cates.insert(g.cateid.value_or(-1), CategoryStat(g.category));
            it->statSet.pureSpend += g.booked;
            it->statSet.spendCount += g.bookedCount;
        }
        rows = size_t(cates.size());
        benchmark::DoNotOptimize(stats.total.totalSpend());
    }
    state.counters["categories"] = double(rows);
}

void BM_AllTimeTotal(benchmark::State& state) {
    use(shapeOf(state));
    Peak peak(state);
    BillDao dao;
    double spend = 0;
    for (auto _ : state)
        spend = dao.statByTime(kUser, {-1}, 0, utc(9999, 12, 31, 23, 59, 59)).total.totalSpend();
    state.counters["spend"] = spend;
}

// Every bill one by one, streamed without a list.
void BM_AllTimeTotalStreamed(benchmark::State& state) {
    use(shapeOf(state));
    Peak peak(state);
    BillDao dao;
    double spend = 0;
    for (auto _ : state) {
        StatSet total;
        dao.forEachByTime(kUser, {-1}, 0, utc(9999, 12, 31, 23, 59, 59), {},
                          [&](const Bill& b) { total.copy(BillStatItem::fromBill(b).statSet); });
        spend = total.totalSpend();
    }
    state.counters["spend"] = spend;
}

void BM_RemarkSearch(benchmark::State& state) {
    use(shapeOf(state));
    Peak peak(state);
    BillDao dao;
    BillSearchQuery q;
    q.keyword = state.range(0) ? QStringLiteral("n9999") : QStringLiteral("bill 9999");
    q.bookIds = {-1};
    size_t n = 0;
    for (auto _ : state)
        n = dao.search(kUser, q).size();
    state.counters["bills"] = double(n);
}

// Where the bytes of a bill list go: the list's own array of bills, and the heap blocks of the
// texts and of the out-of-line parts, each shared block counted once.
struct ListBytes {
    double array = 0, userid = 0, remark = 0, otherText = 0, extra = 0, side = 0;
    int extraBills = 0, sideBills = 0;
};

double blockBytes(const QString& s, QSet<const void*>& seen) {
    QString copy = s; // shares the block
    const void* d = copy.data_ptr().d_ptr();
    if (!d || seen.contains(d)) return 0;
    seen.insert(d);
    return double(malloc_usable_size(const_cast<void*>(d)));
}
double blockBytes(const std::optional<QString>& s, QSet<const void*>& seen) { return s ? blockBytes(*s, seen) : 0; }

ListBytes listBytes(const QList<Bill>& bills) {
    ListBytes out;
    out.array = double(bills.capacity()) * double(sizeof(Bill));
    QSet<const void*> seen;
    for (const Bill& b : bills) {
        out.userid += blockBytes(b.userid, seen);
        out.remark += blockBytes(b.remark, seen);
        out.otherText += blockBytes(b.descinfo, seen) + blockBytes(b.fromact, seen) + blockBytes(b.targetact, seen);
        if (b.extra) {
            ++out.extraBills;
            out.extra += double(sizeof(BillExtra));
        }
        if (b.hasSide()) {
            ++out.sideBills;
            out.side += double(sizeof(Bill::Side));
        }
    }
    return out;
}

// Every bill of the file read as one list, as a screen holding 100,000 bills gets them: the
// heap the list holds (list_MB, per bill bill_bytes) and where it goes (*_MB of the parts).
void BM_BillListRead(benchmark::State& state) {
    use(shapeOf(state));
    BillDao dao;
    double held = 0;
    ListBytes parts;
    qsizetype n = 0;
    {
        Peak peak(state);
        for (auto _ : state) {
            state.PauseTiming();
            double alive = 0;
            state.ResumeTiming();
            {
                const QList<Bill> bills = dao.listByTime(kUser, {-1}, 0, utc(9999, 12, 31, 23, 59, 59));
                state.PauseTiming();
                alive = bench_memory::heapBytes();
                n = bills.size();
                parts = listBytes(bills);
            }
            // What the list held, without the pages the database keeps in its cache.
            held = alive - bench_memory::heapBytes();
            state.ResumeTiming();
        }
    }
    const double mb = bench_memory::kMiB;
    state.counters["bills"] = double(n);
    state.counters["list_MB"] = held / mb;
    state.counters["bill_bytes"] = n ? held / double(n) : 0;
    state.counters["sizeof_Bill"] = double(sizeof(Bill));
    state.counters["array_MB"] = parts.array / mb;
    state.counters["userid_MB"] = parts.userid / mb;
    state.counters["remark_MB"] = parts.remark / mb;
    state.counters["texts_MB"] = parts.otherText / mb;
    state.counters["extra_bills"] = parts.extraBills;
    state.counters["side_bills"] = parts.sideBills;
}

// The statistics engine on the filters of the statistics page: the period and the one before.
TimeRangeStatistics statOf(const DateFilter& period, bool sqlSums = true) {
    BookFilter books{Book(-1, kUser)};
    return QCoro::waitFor(LocalStatHelper().stat({&books, &period}, {.sqlSums = sqlSums}));
}

void statCase(benchmark::State& state, const QList<DateFilter>& periods, bool sqlSums) {
    use(shapeOf(state));
    Peak peak(state);
    qint64 bills = 0;
    for (auto _ : state) {
        bills = 0;
        for (const DateFilter& p : periods)
            bills += statOf(p, sqlSums).billCount;
    }
    state.counters["bills"] = double(bills);
}

void BM_StatMonthWithPrevious(benchmark::State& state) {
    statCase(state, {DateFilter::create(2023, {.month = 6}), DateFilter::create(2023, {.month = 5})}, true);
}
void BM_StatYearWithPrevious(benchmark::State& state) {
    statCase(state, {DateFilter::newYearFilter(2023), DateFilter::newYearFilter(2022)}, true);
}
void BM_StatAllTime(benchmark::State& state) { statCase(state, {DateFilter::newAllFilter()}, true); }
void BM_StatYearEveryBill(benchmark::State& state) { statCase(state, {DateFilter::newYearFilter(2023)}, false); }

// The statistics year 2023 on the real file (range(0) 0) and on its million-bill form (1), summed
// by the database where exact (range(1) 1) or bill by bill (0), with ids in random order
// (range(2) 0) or following the bills' times (1): ten times the bills of the year should take
// about ten times as long.
void BM_StatYearAtScale(benchmark::State& state) {
    const bool byTime = state.range(2) != 0;
    use(state.range(0) ? (byTime ? Shape::Real1MByTime : Shape::Real1M) : (byTime ? Shape::RealByTime : Shape::Real));
    Peak peak(state);
    qint64 bills = 0;
    for (auto _ : state)
        bills = statOf(DateFilter::newYearFilter(2023), state.range(1) != 0).billCount;
    state.counters["bills"] = double(bills);
}

void BM_ProcessStatMonth(benchmark::State& state) {
    use(shapeOf(state));
    const QList<Bill> bills = BillDao().listByTime(kUser, {-1}, utc(2023, 6, 1), utc(2023, 6, 30, 23, 59, 59));
    BookFilter books{Book(-1, kUser)};
    const DateFilter june = DateFilter::create(2023, {.month = 6});
    qint64 n = 0;
    for (auto _ : state)
        n = QCoro::waitFor(LocalStatHelper().processStat(bills, &books, QStringLiteral("CNY"), june)).billCount;
    state.counters["bills"] = double(n);
}

// The budget screens: one total and 20 category budgets of a period, read with their use from
// the local bills and rebuilt into display order, and the use of one new category budget.
void putBudgets(const DateFilter& f) {
    QList<UserBudget> list;
    UserBudget total(-1, UserBudget::Total, UserBudget::buildTypeByFilter(f), UserBudget::buildTypeInfo(f), kUser,
                     100000);
    total.budgetId = 1;
    total.createtime = 1;
    list << total;
    for (int c = 1; c <= 20; ++c) {
        UserBudget b(-1, UserBudget::ForCategory, UserBudget::buildTypeByFilter(f), UserBudget::buildTypeInfo(f), kUser,
                     1000 + c);
        b.budgetId = 1 + c;
        b.cateid = c;
        b.createtime = 1;
        list << b;
    }
    UserBudgetDao().saveBudgetList(-1, f, list);
}

void budgetSet(benchmark::State& state, const DateFilter& f) {
    use(shapeOf(state));
    putBudgets(f);
    Peak peak(state);
    const Book book(-1, kUser);
    size_t n = 0;
    for (auto _ : state) {
        BudgetSetV2 set(f);
        set.refresh(UserBudgetDao().listByDateFilter(kUser, book, f));
        n = set.budgets.size();
        benchmark::DoNotOptimize(set.getTotalCateLimit());
    }
    state.counters["budgets"] = double(n);
}

void BM_BudgetMonthSet(benchmark::State& state) { budgetSet(state, DateFilter::create(2023, {.month = 6})); }
void BM_BudgetYearSet(benchmark::State& state) { budgetSet(state, DateFilter::newYearFilter(2023)); }

void BM_BudgetCategoryStat(benchmark::State& state) {
    use(shapeOf(state));
    Peak peak(state);
    const DateFilter f = DateFilter::create(2023, {.month = 6});
    Category c(QStringLiteral("cat1"), 0);
    c.id = 1;
    UserBudget b =
        UserBudget::newCategoryBudget(kUser, -1, UserBudget::Month, UserBudget::buildTypeInfo(f), c, 0, 100, 0);
    for (auto _ : state) {
        UserBudgetDao().loadCateBudgetStat(kUser, BookManager::instance().currentBook(), f, b);
        benchmark::DoNotOptimize(b.used);
    }
    state.counters["bills"] = double(b.count);
}

// range(0): 0 the even file, 1 the real-use file.
BENCHMARK(BM_MonthListAndHomeGroups)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearSpendByCategoryFromList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllTimeTotalFromList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearSpendByCategory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllTimeTotal)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllTimeTotalStreamed)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemarkSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BillListRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_StatMonthWithPrevious)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatYearWithPrevious)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatYearAtScale)->ArgsProduct({{0, 1}, {1, 0}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatAllTime)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatYearEveryBill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessStatMonth)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BudgetMonthSet)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BudgetYearSet)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BudgetCategoryStat)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace statistics_bench
