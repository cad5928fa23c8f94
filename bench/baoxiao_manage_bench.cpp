// The reimbursement manager over the "realbx" file of bench_bill_files.h (book -1): opening the
// page on "UnReimb" to its first painted window, switching to "All", and a keyword refresh.
#include "database/bill_dao.h"
#include "ui/baoxiao/baoxiao_manage_logic.h"
#include "ui/baoxiao/baoxiao_manage_page.h"
#include "ui/baoxiao/baoxiao_presenter.h"
#include "utils/kv.h"

#include "bench_app.h"
#include "bench_bill_files.h"
#include "bench_memory.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <benchmark/benchmark.h>

namespace baoxiao_manage_bench {

using namespace bench_bill_files;

void openFile() {
    benchApp();
    use(Shape::RealBx);
    signInBenchUser();
    KV::saveUserBool(QString::fromLatin1(BxPresenterImpl::kUpgradeKey), true);
}

struct ManagerWindow {
    QWidget w;
    BxManagePage* page = new BxManagePage(0);
    ManagerWindow() {
        auto* l = new QVBoxLayout(&w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(page);
        w.resize(390, 800);
        w.show();
        while (!page->logic().loaded())
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    int rows() { return page->logic().model().rowCount(); }
};

// Opening on "UnReimb": the page, the list read and grouped, the first paint.
void BM_BaoxiaoManageOpenUnReimb(benchmark::State& state) {
    openFile();
    int rows = 0;
    bench_memory::CasePeak peak(state);
    for (auto _ : state) {
        ManagerWindow win;
        benchmark::DoNotOptimize(win.w.grab());
        rows = win.rows();
    }
    state.counters["rows"] = rows;
}

// "All" chosen on an open page: reimbursed bills with their records and refunds, then the paint.
void BM_BaoxiaoManageAll(benchmark::State& state) {
    openFile();
    ManagerWindow win;
    bench_memory::CasePeak peak(state);
    for (auto _ : state) {
        state.PauseTiming();
        win.page->logic().setFilterType(BXFilterType::Not);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        win.page->logic().setFilterType(BXFilterType::All);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(win.w.grab());
    }
    state.counters["rows"] = win.rows();
}

// A keyword on "UnReimb" (range 0) or "All" (range 1): the refresh and the paint.
void BM_BaoxiaoManageKeyword(benchmark::State& state) {
    openFile();
    ManagerWindow win;
    if (state.range(0)) win.page->logic().setFilterType(BXFilterType::All);
    bench_memory::CasePeak peak(state);
    for (auto _ : state) {
        win.page->logic().search(QStringLiteral("n99"));
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(win.w.grab());
    }
    state.counters["rows"] = win.rows();
}

// The opening's read alone: the book's spends not yet reimbursed, with their refunds.
void BM_BaoxiaoReadUnReimb(benchmark::State& state) {
    openFile();
    qsizetype bills = 0;
    for (auto _ : state) {
        const QList<Bill> list = BillDao().loadBaoxiao(kUser, -1, BXFilterType::Not, std::nullopt, false);
        bills = list.size();
        benchmark::DoNotOptimize(list.constData());
    }
    state.counters["bills"] = double(bills);
}

BENCHMARK(BM_BaoxiaoManageOpenUnReimb)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaoxiaoManageAll)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaoxiaoManageKeyword)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaoxiaoReadUnReimb)->Unit(benchmark::kMillisecond);

} // namespace baoxiao_manage_bench
