// Asset records over the 100,000-bill "real" file of bench_bill_files.h with its ten accounts
// (created January 2020), on 15 June 2025: the net-worth trend page to its first painted month
// cards (and the longest turn of the event loop on the way), the loader alone, and the month
// line page of account 1.
#include "assetrecord/assetline/list/asset_line_page.h"
#include "assetrecord/assettrend/asset_trend_data_loader_logic.h"
#include "assetrecord/assettrend/asset_trend_page.h"
#include "bean/asset.h"
#include "database/asset_dao.h"
#include "database/asset_group_dao.h"
#include "database/asset_snapshot_dao.h"
#include "database/installment_dao.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "utils/clock.h"
#include "utils/time_gates.h"

#include "bench_app.h"
#include "bench_bill_files.h"
#include "bench_memory.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace asset_record_bench {

using namespace bench_bill_files;

// The user's accounts are these ten alone, whatever an earlier case of the run left behind: no
// other accounts, groups, plans or stored month values.
void useAccounts() {
    use(Shape::Real);
    signInBenchUser();
    Clock::setFixed(QDateTime(QDate(2025, 6, 15), QTime(10, 0)));
    AssetDao().deleteAll({QStringLiteral("userid")}, {kUser});
    AssetGroupDao().saveGroups(kUser, {});
    InstallmentDao().replaceAllOfUser(kUser, {});
    AssetSnapshotDao().deleteAll();
    QList<Asset> assets;
    for (int i = 1; i <= 10; ++i)
        assets << benchAccount(i, Asset::Cash, 12, 1000.0 * i, QStringLiteral("Account %1").arg(i));
    AssetDao().saveAll(assets);
    // The server's list is not asked: its gate was stamped just now.
    gateStamp(gates::assetSnapshots);
}

// What the round let go of by deleteLater() goes, as the running loop does it, untimed.
void deliverDeletions() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

struct Window {
    QWidget w;
    QWidget* root = new QWidget;
    Window() {
        auto* l = new QVBoxLayout(&w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new Navigator(root));
        w.resize(1200, 700);
        w.show();
    }
};

// The trend page of the current year to its month cards painted.
void BM_AssetTrendPageOpen(benchmark::State& state) {
    benchApp();
    useAccounts();
    int cards = 0;
    double longest = 0;
    bench_memory::CasePeak peak(state);
    for (auto _ : state) {
        Window win;
        auto* page = new AssetTrendPage(nullptr);
        QElapsedTimer turn;
        turn.start();
        gotoPage(win.root, page);
        longest = std::max(longest, double(turn.nsecsElapsed()) / 1e6);
        while (page->monthCards().isEmpty()) {
            turn.start();
            QCoreApplication::processEvents();
            longest = std::max(longest, double(turn.nsecsElapsed()) / 1e6);
        }
        benchmark::DoNotOptimize(win.w.grab());
        cards = int(page->monthCards().size());
        state.PauseTiming();
        deliverDeletions();
        state.ResumeTiming();
    }
    state.counters["cards"] = cards;
    // The longest the event loop stood still for.
    state.counters["longest_turn_ms"] = longest;
}

// The loader alone: every account's line and the sheets of January to May.
void BM_AssetTrendLoad(benchmark::State& state) {
    benchApp();
    useAccounts();
    DateFilter from, to;
    from.setMonthFilter(2025, 1);
    to.setMonthFilter(2025, 12);
    bench_memory::CasePeak peak(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(AssetTrendDataLoader().load(from, to));
}

// The line page of account 1 (about 10,000 bills) to its chart and table painted.
void BM_AssetLinePageOpen(benchmark::State& state) {
    benchApp();
    useAccounts();
    const Asset a = *AssetDao().findById(1);
    int rows = 0;
    bench_memory::CasePeak peak(state);
    for (auto _ : state) {
        Window win;
        auto* page = new AssetLinePage(a);
        gotoPage(win.root, page);
        while (!page->presenter().loaded())
            QCoreApplication::processEvents();
        benchmark::DoNotOptimize(win.w.grab());
        rows = int(page->rows().size());
        state.PauseTiming();
        deliverDeletions();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}

BENCHMARK(BM_AssetTrendPageOpen)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssetTrendLoad)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssetLinePageOpen)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace asset_record_bench
