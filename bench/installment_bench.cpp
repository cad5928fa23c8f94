// Installments over a real-use file of 100,000 bills plus 200 plans, one of them with 36 bills of
// its own: the list's local read to its painted cards, the detail page to its painted bill rows,
// and the plan sheet of a plan of 9999 periods to its painted first rows.
#include "bean/bill.h"
#include "bean/installment.h"
#include "bean/user.h"
#include "bench_app.h"
#include "bench_data_folder.h"
#include "bench_memory.h"
#include "bench_real_bills.h"
#include "core/account_manager.h"
#include "database/bill_dao.h"
#include "database/db_provider.h"
#include "database/installment_dao.h"
#include "ui/cycle/installment/detail/installment_detail_page.h"
#include "ui/cycle/installment/installment_plan_bills_sheet.h"
#include "ui/cycle/installment/list/installment_list_page.h"
#include "utils/app_paths.h"
#include "utils/database/sqlite_db.h"
#include "utils/events.h"
#include "utils/kv.h"
#include "utils/session.h"
#include "utils/time_gates.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QEvent>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <benchmark/benchmark.h>

namespace installment_bench {

constexpr int kBills = 100'000;
constexpr int kPlans = 200;
constexpr int kPackBills = 36;
constexpr qint64 kPackId = 900'001;
const QString kUser = QStringLiteral("u1");

Installment planOf(int i) {
    Installment p = Installment::newInstance();
    p.id = 1000 + i;
    p.name = QStringLiteral("Plan %1").arg(i);
    p.userid = kUser;
    p.assetid = 1 + i % 10;
    p.starttime = QDateTime(QDate(2023, 1 + i % 12, 1 + i % 28), QTime(10, 0)).toSecsSinceEpoch();
    p.createtime = p.starttime;
    p.totalcount = 12 + i % 36;
    p.count = i % 12;
    p.totalmoney = 1200 + i;
    p.totalfee = 36;
    p.money = 600;
    p.fee = 18;
    p.status = i % 5 == 0 ? Installment::Completed : Installment::InProgress;
    p.packid = i == 0 ? kPackId : 800'000 + i;
    p.incount = i % 3 == 0 ? 0 : 1;
    InstallmentData d;
    d.cateid = 1 + i % 20;
    d.remark = p.name;
    d.feetype = QStringLiteral("ave");
    d.lefttype = QStringLiteral("first");
    d.asset = QStringLiteral("Card %1").arg(1 + i % 10);
    p.data = d;
    return p;
}

void fill() {
    QList<Bill> bills = bench_real_bills::make(kUser, kBills);
    // The first plan's bills: a year and a half of its periods among the others.
    for (int i = 0; i < kPackBills; ++i) {
        Bill& b = bills[i * 997];
        b.packId = kPackId;
        b.platform = 121;
    }
    BillDao().saveAll(bills);
    QList<Installment> plans;
    for (int i = 0; i < kPlans; ++i)
        plans << planOf(i);
    InstallmentDao().replaceAllOfUser(kUser, plans);
}

void open() {
    static bench_data_folder::Folder folder;
    folder.open(kUser, fill);
    // A fresh gate: the list shows its stored plans and asks no server.
    gateStamp(gates::installments);
}

} // namespace installment_bench

// The list page's local read of 200 plans, their cards laid out and painted (the event the list
// reloads on), with the deletions the loop would run delivered each round. The page itself waits
// 250 ms after it opens before its first read; that pause is not part of the case.
static void BM_InstallmentListLocalToPaintedCards(benchmark::State& state) {
    installment_bench::open();
    bench_memory::CasePeak peak(state);
    QWidget w;
    auto* l = new QVBoxLayout(&w);
    l->setContentsMargins(0, 0, 0, 0);
    auto* page = new InstallmentListPage;
    l->addWidget(page);
    w.resize(int(state.range(0)), int(state.range(1)));
    w.show();
    bench_data_folder::spinUntil([page] { return page->cardCount() == installment_bench::kPlans; });
    for (auto _ : state) {
        send(events::installRefreshLoc);
        benchmark::DoNotOptimize(w.grab());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["cards"] = double(page->cardCount());
}

// A fresh detail page of the plan with 36 bills, shown with its bill rows painted.
static void BM_InstallmentDetailToPaintedRows(benchmark::State& state) {
    installment_bench::open();
    bench_memory::CasePeak peak(state);
    const Installment plan = installment_bench::planOf(0);
    int rows = 0;
    for (auto _ : state) {
        InstallmentDetailPage page(plan);
        page.resize(int(state.range(0)), int(state.range(1)));
        page.show();
        benchmark::DoNotOptimize(page.grab());
        rows = page.billCount();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["bills"] = rows;
}

// The plan sheet of 9999 periods: the preview made (120 rows shown) and painted.
static void BM_InstallmentPlanSheet9999(benchmark::State& state) {
    installment_bench::open();
    Installment plan = installment_bench::planOf(1);
    plan.totalcount = 9999;
    plan.totalmoney = 99'990'000.87;
    plan.totalfee = 1234.5;
    for (auto _ : state) {
        InstallmentPlanBillsSheet sheet(plan);
        sheet.resize(390, 800);
        sheet.show();
        bench_data_folder::spinUntil([&sheet] { return !sheet.loading(); });
        benchmark::DoNotOptimize(sheet.grab());
    }
}

BENCHMARK(BM_InstallmentListLocalToPaintedCards)->Args({1200, 700})->Args({390, 800})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InstallmentDetailToPaintedRows)->Args({1200, 700})->Args({390, 800})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InstallmentPlanSheet9999)->Unit(benchmark::kMillisecond);
