// Saving plans over a real-use file of 100,000 bills plus 50 plans, ten of them 365-day plans with
// a deposit on each of their 365 days: the home page to its painted cards, and the detail page of
// such a plan to its painted grid of 365 cells.
#include "bean/saving_plan.h"
#include "bean/user.h"
#include "bench_app.h"
#include "bench_data_folder.h"
#include "bench_real_bills.h"
#include "core/account_manager.h"
#include "database/bill_dao.h"
#include "database/db_provider.h"
#include "database/saving_plan_dao.h"
#include "ui/savingplan/details/saving_plan_detail_page.h"
#include "ui/savingplan/home/saving_plan_home_page.h"
#include "utils/app_paths.h"
#include "utils/database/sqlite_db.h"
#include "utils/kv.h"
#include "utils/session.h"
#include "utils/time_gates.h"

#include <QtCore/QDateTime>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <benchmark/benchmark.h>

namespace saving_plan_bench {

constexpr int kBills = 100'000;
constexpr int kPlans = 50;
constexpr int kDailyPlans = 10;
constexpr int kDays = 365;
const QString kUser = QStringLiteral("u1");

SavingPlan planOf(int i) {
    SavingPlan p;
    p.planid = QStringLiteral("sp%1").arg(i);
    p.userid = kUser;
    p.name = QStringLiteral("Plan %1").arg(i);
    p.createtime = 1'700'000'000 + i;
    p.sort = i;
    const qint64 start = QDateTime(QDate(2025, 1, 1), QTime(0, 0)).toSecsSinceEpoch();
    if (i < kDailyPlans) {
        p.mode = SavingsMode::daily365;
        p.rule = Json{{"initialAmount", 1}, {"increment", 1}, {"period", kDays}, {"start", start}};
        for (int d = 0; d < kDays; ++d) {
            SavingTransaction t;
            t.transid = QStringLiteral("t%1_%2").arg(i).arg(d);
            t.planid = p.planid;
            t.userid = kUser;
            t.amount = d + 1;
            t.time = QDate(2025, 1, 1).addDays(d).startOfDay().toSecsSinceEpoch();
            p.transactions << t;
        }
    } else if (i % 2 == 0) {
        p.mode = SavingsMode::weekly52;
        p.rule = Json{{"initialAmount", 10}, {"increment", 10}, {"period", 52}, {"start", start}};
    } else {
        p.mode = SavingsMode::custom;
        p.rule = Json{{"total", 1000 + i}, {"start", start}, {"end", nullptr}};
        p.remark = QStringLiteral("A plan of its own");
    }
    return p;
}

void fill() {
    BillDao().saveAll(bench_real_bills::make(kUser, kBills));
    QList<SavingPlan> plans;
    for (int i = 0; i < kPlans; ++i)
        plans << planOf(i);
    SavingPlanDao().savePlans(plans);
}

void open() {
    static bench_data_folder::Folder folder;
    folder.open(kUser, fill);
    // A fresh gate: the home shows its stored plans and asks no server.
    gateStamp(gates::savingPlans);
}

} // namespace saving_plan_bench

// A fresh home page: the local read of 50 plans with their saved amounts, the cards built, laid
// out and painted.
static void BM_SavingHomeToPaintedCards(benchmark::State& state) {
    saving_plan_bench::open();
    int cards = 0;
    for (auto _ : state) {
        SavingPlanHomePage page;
        page.resize(int(state.range(0)), int(state.range(1)));
        page.show();
        bench_data_folder::spinUntil([&page] { return page.cards().size() == saving_plan_bench::kPlans; });
        benchmark::DoNotOptimize(page.grab());
        cards = int(page.cards().size());
    }
    state.counters["cards"] = cards;
}

// A fresh detail page of a 365-day plan with 365 deposits: read, merged and painted as a grid.
static void BM_SavingDetail365ToPaintedGrid(benchmark::State& state) {
    saving_plan_bench::open();
    const SavingPlan plan = saving_plan_bench::planOf(0);
    int cells = 0;
    for (auto _ : state) {
        SavingPlanDetailPage page(plan);
        page.resize(int(state.range(0)), int(state.range(1)));
        page.show();
        bench_data_folder::spinUntil([&page] { return page.cells().size() == saving_plan_bench::kDays; });
        benchmark::DoNotOptimize(page.grab());
        cells = int(page.cells().size());
    }
    state.counters["cells"] = cells;
}

BENCHMARK(BM_SavingHomeToPaintedCards)->Args({1200, 700})->Args({390, 800})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavingDetail365ToPaintedGrid)->Args({1200, 700})->Args({390, 800})->Unit(benchmark::kMillisecond);
