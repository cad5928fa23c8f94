// Export and import over the real-use bills: the export of the 100,000-bill file and of a file of
// 1,000,000 bills (read, rows and write, from the start button to the written file) with the
// longest event-loop turn of the window's thread, the largest step of the share the button shows
// and the case's peak memory; and the import preview of 2,000, 100,000 and 1,000,000 parsed bills
// to its first painted rows.
#include "bean/book.h"
#include "bean/import_pack.h"
#include "database/bill_dao.h"
#include "database/db_provider.h"
#include "ui/export/export_presenter.h"
#include "ui/import/import_preview_page.h"
#include "utils/app_paths.h"
#include "utils/database/sqlite_db.h"
#include "utils/session.h"

#include "bench_app.h"
#include "bench_bill_files.h"
#include "bench_memory.h"
#include "bench_real_bills.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <benchmark/benchmark.h>
#include <map>
#include <qcoro/qcorotask.h>

namespace export_import_bench {

using namespace bench_bill_files;

// The page's side of an export: the save dialog answers a fixed path; the shares are kept.
struct SaveToFolder : IExportView {
    QString path;
    QList<double> shares;
    void rebuild() override {}
    void toast(const QString&) override {}
    QCoro::Task<std::optional<QString>> askSaveFile(const QString&) override {
        std::optional<QString> p = path;
        co_return p;
    }
    void progress(double share) override { shares << share; }
};

// The 1,000,000-bill file: the real-use bills ten times over, each copy a little later. Kept in
// ZELVO_BENCH_DIR like the others.
void useMillion() {
    static bool open = false;
    if (open) return;
    const QString kept = qEnvironmentVariable("ZELVO_BENCH_DIR");
    const QString dir = (kept.isEmpty() ? bench_bill_files::tempDir().path() : kept) + QStringLiteral("/million");
    QDir().mkpath(dir);
    Session::setUserIdForTest(bench_bill_files::kUser);
    DBProvider::db().close();
    AppPaths::overrideDataDir(dir);
    open = true;
    if (!DBProvider::db()
             .database()
             .query(QStringLiteral("SELECT id FROM user_bill WHERE id=?"), {10 * bench_bill_files::kBills})
             .isEmpty())
        return;
    const QList<Bill> base = bench_real_bills::make(bench_bill_files::kUser, bench_bill_files::kBills);
    for (int copy = 0; copy < 10; ++copy) {
        QList<Bill> bills = base;
        for (Bill& b : bills) {
            b.id += qint64(copy) * bench_bill_files::kBills;
            b.time += copy * 61;
        }
        BillDao().saveAll(bills);
    }
    DBProvider::db().database().exec(QStringLiteral("ANALYZE"));
    DBProvider::db().close();
}

// range(0): 0 the 100,000-bill real-use file, 1 the 1,000,000-bill file.
void BM_Export(benchmark::State& state) {
    benchApp();
    if (state.range(0) == 0)
        use(Shape::Real);
    else
        useMillion();
    signInBenchUser();
    QTemporaryDir dir;
    SaveToFolder view;
    view.path = dir.filePath(QStringLiteral("export.csv"));
    Book book;
    book.bookid = -1;
    book.name = QStringLiteral("Bench");
    double longestTurn = 0, largestStep = 0, bytes = 0, rows = 0;
    bench_bill_files::Peak peak(state);
    // The peak counts the database's mapped pages as they are read; the heap's own share is the
    // anonymous memory, sampled while the export runs.
    const double anonBase = bench_memory::statusMb("RssAnon");
    double anonPeak = anonBase;
    for (auto _ : state) {
        view.shares.clear();
        ExportPresenter p(&view);
        p.start(book);
        qint64 longest = 0;
        QElapsedTimer turn, sampled;
        turn.start();
        sampled.start();
        QCoro::Task<void> task = p._startExport();
        longest = turn.nsecsElapsed();
        // The window's thread as the event loop runs it: each turn timed, idle turns sleep.
        while (p.exporting()) {
            turn.restart();
            const bool did = QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents);
            QCoreApplication::sendPostedEvents();
            longest = std::max(longest, turn.nsecsElapsed());
            if (sampled.elapsed() >= 5) {
                anonPeak = std::max(anonPeak, bench_memory::statusMb("RssAnon"));
                sampled.restart();
            }
            if (!did) QThread::usleep(200);
        }
        if (!p.exportedFile()) {
            state.SkipWithError("the export wrote no file");
            return;
        }
        double last = 0, step = 0;
        for (double s : view.shares) {
            step = std::max(step, s - last);
            last = s;
        }
        step = std::max(step, 1.0 - last);
        longestTurn += double(longest) / 1e6;
        largestStep += step;
        bytes = double(QFileInfo(view.path).size());
        rows = p.exportedCount();
    }
    // ZELVO_BENCH_EXPORT_COPY=<file> keeps the last export there, to compare builds.
    if (const QString copy = qEnvironmentVariable("ZELVO_BENCH_EXPORT_COPY"); !copy.isEmpty()) {
        QFile::remove(copy);
        QFile::copy(view.path, copy);
    }
    const double n = double(state.iterations());
    state.counters["longest_turn_ms"] = longestTurn / n;
    state.counters["largest_share_step"] = largestStep / n;
    state.counters["rows"] = rows;
    state.counters["file_MB"] = bytes / bench_memory::kMiB;
    state.counters["anon_MB"] = anonPeak - anonBase;
}

// Parsed bills as the server answers a large file: categories, remarks, some tags.
ImportPack bigPack(int count) {
    ImportPack pack;
    pack.id = 7;
    pack.count = count;
    pack.spend_count = 0;
    pack.income_count = 0;
    pack.new_accounts = {QStringLiteral("Bank"), QStringLiteral("Cash")};
    pack.new_spend_cates = {QStringLiteral("Food"), QStringLiteral("Travel")};
    pack.billlist.reserve(count);
    const QList<Bill> bills = bench_real_bills::make(QStringLiteral("u1"), count);
    for (const Bill& b : bills) {
        ImportBill ib;
        static_cast<Bill&>(ib) = b;
        ib.type = b.id % 5 == 0 ? Bill::Income : Bill::Spend;
        ib.catename = QStringLiteral("cat%1").arg(*b.cateid);
        if (b.id % 4 == 0) {
            Tag t;
            t.id = QStringLiteral("t%1").arg(b.id % 8);
            t.name = QStringLiteral("tag%1").arg(b.id % 8);
            ib.editSide().tagList = QList<Tag>{t};
        }
        (ib.type == Bill::Income ? *pack.income_count : *pack.spend_count) += 1;
        pack.billlist << ib;
    }
    return pack;
}

// The preview opened on parsed bills until its first rows are painted (range: the bills, the
// width). The pack is made before the case; query_MB is what the preview adds to it.
void BM_ImportPreviewFirstRows(benchmark::State& state) {
    benchApp();
    signInBenchUser();
    static std::map<int, ImportPack> packs;
    const int count = int(state.range(0));
    if (!packs.contains(count)) {
        packs.clear();
        packs.emplace(count, bigPack(count));
    }
    const ImportPack& pack = packs.at(count);
    const int width = int(state.range(1));
    const int height = width > 600 ? 700 : 800;
    int painted = 0;
    bench_memory::CasePeak peak(state);
    for (auto _ : state) {
        QWidget w;
        auto* l = new QVBoxLayout(&w);
        l->setContentsMargins(0, 0, 0, 0);
        auto* page = new ImportPreviewPage(pack);
        l->addWidget(page);
        w.resize(width, height);
        w.show();
        QCoreApplication::sendPostedEvents();
        benchmark::DoNotOptimize(w.grab());
        painted = page->billRowCount();
    }
    state.counters["bills"] = painted;
}

BENCHMARK(BM_Export)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportPreviewFirstRows)
    ->Args({2000, 1200})
    ->Args({2000, 390})
    ->Args({100'000, 1200})
    ->Args({1'000'000, 1200})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace export_import_bench
