// The settings list to its first painted rows, the unsynced bills page over 20,000 waiting bills,
// and the reset of the sync state over the 100,000 synced bills of the "real" file.
#include "database/bill_dao.h"
#include "database/db_provider.h"
#include "ui/settings/labs_logic.h"
#include "ui/settings/settings_page.h"
#include "ui/settings/unsync_bill_list_page.h"
#include "utils/database/sqlite_db.h"

#include "bench_app.h"
#include "bench_bill_files.h"
#include "bench_memory.h"

#include <QCoroTask>
#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <benchmark/benchmark.h>

namespace settings_page_bench {

using namespace bench_bill_files;

void openFile() {
    benchApp();
    use(Shape::Real);
    signInBenchUser();
}

zdb::Database& db() { return DBProvider::db().database(); }

// The page built in a shown window until its rows are painted.
void BM_SettingsPageOpen(benchmark::State& state) {
    openFile();
    SettingsPageContent::setStartDelayForTest(0);
    int rows = 0;
    bench_memory::CasePeak peak(state);
    for (auto _ : state) {
        QWidget w;
        auto* l = new QVBoxLayout(&w);
        l->setContentsMargins(0, 0, 0, 0);
        auto* page = new SettingsPage;
        l->addWidget(page);
        w.resize(390, 800);
        w.show();
        while (!page->content() || !page->content()->loaded())
            QCoreApplication::processEvents();
        benchmark::DoNotOptimize(w.grab());
        rows = int(page->content()->rowKeys().size());
    }
    state.counters["rows"] = rows;
    SettingsPageContent::setStartDelayForTest(std::nullopt);
}
BENCHMARK(BM_SettingsPageOpen)->Unit(benchmark::kMillisecond);

// 20,000 bills waiting to be pushed: read, grouped by day and painted at first.
void BM_UnSyncBills20000(benchmark::State& state) {
    openFile();
    db().exec(QStringLiteral("BEGIN"));
    db().exec(QStringLiteral("UPDATE user_bill SET status=2 WHERE rowid IN (SELECT rowid FROM user_bill LIMIT 20000)"));
    int count = 0;
    bench_memory::CasePeak peak(state);
    for (auto _ : state) {
        QWidget w;
        auto* l = new QVBoxLayout(&w);
        l->setContentsMargins(0, 0, 0, 0);
        auto* page = new UnSyncBillListPage;
        l->addWidget(page);
        w.resize(390, 800);
        w.show();
        while (!page->loaded())
            QCoreApplication::processEvents();
        benchmark::DoNotOptimize(w.grab());
        count = page->billCount();
    }
    db().exec(QStringLiteral("ROLLBACK"));
    state.counters["bills"] = count;
}
BENCHMARK(BM_UnSyncBills20000)->Unit(benchmark::kMillisecond);

// Every synced bill of the user deleted in the reset's chunks; max_chunk_ms is the longest stretch
// the user-interface thread is held. Rolled back after each run.
void BM_ResetSyncDelete100k(benchmark::State& state) {
    openFile();
    qint64 deleted = 0;
    double maxChunk = 0;
    for (auto _ : state) {
        state.PauseTiming();
        db().exec(QStringLiteral("BEGIN"));
        state.ResumeTiming();
        const BillDao dao;
        deleted = 0;
        for (;;) {
            QElapsedTimer t;
            t.start();
            const qint64 n = dao.deleteSyncedChunkOfUser(kUser, labs_tools::kResetChunk);
            maxChunk = std::max(maxChunk, double(t.nsecsElapsed()) / 1e6);
            deleted += n;
            if (n < labs_tools::kResetChunk) break;
            QCoreApplication::processEvents();
        }
        state.PauseTiming();
        db().exec(QStringLiteral("ROLLBACK"));
        state.ResumeTiming();
    }
    state.counters["deleted"] = double(deleted);
    state.counters["max_chunk_ms"] = maxChunk;
}
BENCHMARK(BM_ResetSyncDelete100k)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace settings_page_bench
