// The account detail pages over the 100,000-bill "real" file of bench_bill_files.h: account 1
// (about 10,000 bills) opened as a common and as a credit page to its first painted rows, an
// event refresh, and a repayment save with interest on a debt.
#include "bean/asset.h"
#include "database/asset_dao.h"
#include "ui/asset/debtloan/debt_bill_save_logic.h"
#include "ui/asset/detail/asset_detail_page.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "utils/events.h"

#include "bench_app.h"
#include "bench_bill_files.h"
#include "bench_memory.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <benchmark/benchmark.h>

namespace asset_detail_bench {

using namespace bench_bill_files;

Asset account(int type) {
    Asset a(kUser);
    a.id = 1;
    a.name = QStringLiteral("Account 1");
    a.type = type;
    a.stype = type == Asset::Credit ? 21 : 12;
    a.money = -1500;
    if (type == Asset::Credit) {
        CreditInfo c;
        c.limit = 20000;
        c.statedate = 5;
        c.paydate2 = QStringLiteral("25");
        a.creditInfo = c;
    }
    return a;
}

void useAccount(int type) {
    use(Shape::Real);
    signInBenchUser();
    AssetDao().insertOrReplace(account(type));
}

struct DetailWindow {
    QWidget w;
    QWidget* root = new QWidget;
    AbsAssetDetailPage* page = nullptr;
    explicit DetailWindow(int type) {
        auto* l = new QVBoxLayout(&w);
        l->setContentsMargins(0, 0, 0, 0);
        auto* nav = new Navigator(root);
        l->addWidget(nav);
        w.resize(1200, 700);
        w.show();
        if (type == Asset::Credit)
            page = new CreditAssetDetailPage(account(type));
        else
            page = new CommonAssetDetailPage(account(type));
        gotoPage(root, page);
        while (page->presenter().refreshCount() == 0)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

// Opening the page (range 0: common, 1: credit): the bills read, grouped and the first paint.
void BM_AssetDetailOpen(benchmark::State& state) {
    benchApp();
    const int type = state.range(0) ? Asset::Credit : Asset::Cash;
    useAccount(type);
    int rows = 0;
    bench_memory::CasePeak peak(state);
    for (auto _ : state) {
        DetailWindow win(type);
        benchmark::DoNotOptimize(win.w.grab());
        rows = win.page->presenter().model().rowCount();
    }
    state.counters["rows"] = rows;
}

// An event of the shown account: the bills read again, regrouped and painted.
void BM_AssetDetailEventRefresh(benchmark::State& state) {
    benchApp();
    useAccount(Asset::Cash);
    DetailWindow win(Asset::Cash);
    const Asset a = *AssetDao().findById(1);
    bench_memory::CasePeak peak(state);
    for (auto _ : state) {
        send(events::assetDetailChangeSingle, a);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(win.w.grab());
    }
}

// A repayment of 300 with 20 interest from account 1: two bills and both accounts in one
// transaction.
void BM_AssetDetailRepaymentSave(benchmark::State& state) {
    benchApp();
    useAccount(Asset::Cash);
    Asset debt(kUser);
    debt.id = 9;
    debt.name = QStringLiteral("Debt");
    debt.type = Asset::DebtLoan;
    debt.stype = Asset::Debt;
    debt.money = -1'000'000;
    LoanInfo l;
    l.money = -1'000'000;
    l.totalpay = 0;
    debt.loanInfo = l;
    AssetDao().insertOrReplace(debt);
    for (auto _ : state) {
        benchmark::DoNotOptimize(debt_bills::savePay({.debtId = 9,
                                                      .accountId = 1,
                                                      .type = Bill::DebtRepay,
                                                      .principal = 300,
                                                      .interest = 20,
                                                      .time = utc(2024, 6, 1)}));
    }
}

BENCHMARK(BM_AssetDetailOpen)->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssetDetailEventRefresh)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssetDetailRepaymentSave)->Iterations(50)->Unit(benchmark::kMillisecond);

} // namespace asset_detail_bench
