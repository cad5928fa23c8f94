/*
 * Times two ways of reaching the totals of a large set of bills: grouping them by day with a
 * summary per range, and folding each bill's own statistics straight into one set with no
 * grouping. Both cases get their bills from the same seeded builder, which runs before the timed
 * loop, so its cost stays out of the figures. Each run builds a fresh result object, so nothing is
 * carried from one run to the next.
 */
#include "bean/billlist/abs_range_bill_list.h"
#include "bean/category.h"
#include "bean/stat/bill_stat_item.h"
#include "bean/tag.h"

#include "bench_memory.h"

#include <benchmark/benchmark.h>

#include <QtCore/QRandomGenerator>

namespace billlist_bench_impl {

// 100,000 bills over three years: mostly expenses, some income, transfers, reimbursable spend,
// refunds, fees and tags, in random order.
QList<Bill> fixture(int count) {
    // The fixed seed gives the same bills on each run. Every draw moves the sequence on, so
    // adding, removing or reordering one changes the bills after it and makes earlier figures
    // incomparable.
    QRandomGenerator rng(42);
    QList<std::shared_ptr<const Category>> cats;
    // Ids run from 100 to 139: the first 30 categories have type 0 and serve spending, the last 10
    // have type 1 and serve income.
    for (int i = 0; i < 40; ++i) {
        auto c = std::make_shared<Category>(QStringLiteral("cat %1").arg(i), i < 30 ? 0 : 1);
        c->id = 100 + i;
        cats.append(c);
    }
    Tag tag;
    tag.id = QStringLiteral("tag-1");
    tag.name = QStringLiteral("Trip");
    const qint64 start = QDateTime(QDate(2022, 1, 1), QTime(0, 0)).toSecsSinceEpoch();
    const qint64 span = QDateTime(QDate(2025, 1, 1), QTime(0, 0)).toSecsSinceEpoch() - start;

    QList<Bill> bills;
    bills.reserve(count);
    for (int i = 0; i < count; ++i) {
        Bill b;
        b.id = 1000000 + i;
        // The span is 1,096 days, or 94,694,400 seconds, which fits a quint32. The upper bound is
        // excluded.
        b.time = start + qint64(rng.bounded(quint32(span)));
        b.money = double(rng.bounded(1, 100000)) / 100.0;
        b.assetid = rng.bounded(1, 6);
        const quint32 r = rng.bounded(100);
        if (r < 70)
            b.type = Bill::Spend;
        else if (r < 85)
            b.type = Bill::Income;
        else if (r < 91)
            b.type = Bill::Transfer;
        else if (r < 94)
            b.type = Bill::Baoxiao;
        else if (r < 96)
            b.type = Bill::Refund;
        else if (r < 98)
            b.type = Bill::Repayment;
        else
            b.type = Bill::InterestSpend;
        if (b.type == Bill::Spend || b.type == Bill::Baoxiao || b.type == Bill::Refund) {
            b.category = cats[rng.bounded(30)];
        } else if (b.type == Bill::Income) {
            b.category = cats[30 + rng.bounded(10)];
        }
        if (b.category) b.cateid = b.category->id;
        if (b.type == Bill::Transfer || b.type == Bill::Repayment) {
            b.fromid = rng.bounded(1, 6);
            b.targetid = rng.bounded(1, 6);
            // A third of these bills get 2.0, two fifteenths get -1.5 and the rest 0; the second
            // draw happens only when the first is not 0.
            b.ensureExtra().transfee = rng.bounded(3) == 0 ? 2.0 : (rng.bounded(5) == 0 ? -1.5 : 0.0);
        }
        if (rng.bounded(20) == 0) b.setTagList(QList<Tag>{tag});
        if (rng.bounded(50) == 0) b.setFlag(1);
        bills.append(std::move(b));
    }
    return bills;
}

// range(1): 1 hands the bills in newest first, as the bill table gives them; 0 in random order.
void BM_DayListAndTotals(benchmark::State& state) {
    QList<Bill> bills = fixture(int(state.range(0)));
    if (state.range(1)) Bill::sortByTime(bills, true);
    bench_memory::CasePeak peak(state); // base_MB holds the bills; query_MB is the grouping
    double total = 0;
    for (auto _ : state) {
        RangeBillListDay list(true);
        list.refresh(bills);
        total = list.statSet.totalIncome() + list.statSet.totalSpend() + list.statSet.jieYu();
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(list.size());
    }
}
BENCHMARK(BM_DayListAndTotals)->Args({100000, 1})->Args({100000, 0})->Unit(benchmark::kMillisecond);

void BM_StatSetTotals(benchmark::State& state) {
    const QList<Bill> bills = fixture(int(state.range(0)));
    for (auto _ : state) {
        StatSet set;
        for (const Bill& b : bills)
            set.copy(BillStatItem::fromBill(b).statSet);
        benchmark::DoNotOptimize(set.totalSpend());
    }
}
BENCHMARK(BM_StatSetTotals)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace billlist_bench_impl
