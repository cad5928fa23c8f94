// Export and import over the real-use bills: the export of the 100,000-bill file (read, rows and
// write, from the start button to the written file) with the longest event-loop turn of the
// window's thread and the largest step of the share the button shows; and the import preview of
// 2,000 parsed bills to its first painted rows.
#include "bean/book.h"
#include "bean/import_pack.h"
#include "ui/export/export_presenter.h"
#include "ui/import/import_preview_page.h"

#include "bench_app.h"
#include "bench_bill_files.h"
#include "bench_memory.h"
#include "bench_real_bills.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <benchmark/benchmark.h>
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

void BM_Export100k(benchmark::State& state) {
    benchApp();
    use(Shape::Real);
    signInBenchUser();
    QTemporaryDir dir;
    SaveToFolder view;
    view.path = dir.filePath(QStringLiteral("export.csv"));
    Book book;
    book.bookid = -1;
    book.name = QStringLiteral("Bench");
    double longestTurn = 0, largestStep = 0, bytes = 0, rows = 0;
    bench_bill_files::Peak peak(state);
    for (auto _ : state) {
        view.shares.clear();
        ExportPresenter p(&view);
        p.start(book);
        qint64 longest = 0;
        QElapsedTimer turn;
        turn.start();
        QCoro::Task<void> task = p._startExport();
        longest = turn.nsecsElapsed();
        // The window's thread as the event loop runs it: each turn timed, idle turns sleep.
        while (p.exporting()) {
            turn.restart();
            const bool did = QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents);
            QCoreApplication::sendPostedEvents();
            longest = std::max(longest, turn.nsecsElapsed());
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
    const double n = double(state.iterations());
    state.counters["longest_turn_ms"] = longestTurn / n;
    state.counters["largest_share_step"] = largestStep / n;
    state.counters["rows"] = rows;
    state.counters["file_MB"] = bytes / bench_memory::kMiB;
}

// 2,000 parsed bills as the server answers a large file: categories, remarks, some tags.
ImportPack bigPack() {
    ImportPack pack;
    pack.id = 7;
    pack.count = 2000;
    pack.spend_count = 0;
    pack.income_count = 0;
    pack.new_accounts = {QStringLiteral("Bank"), QStringLiteral("Cash")};
    pack.new_spend_cates = {QStringLiteral("Food"), QStringLiteral("Travel")};
    const QList<Bill> bills = bench_real_bills::make(QStringLiteral("u1"), 2000);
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

// The preview opened on 2,000 parsed bills until its first rows are painted (range: the width).
void BM_ImportPreviewFirstRows(benchmark::State& state) {
    benchApp();
    signInBenchUser();
    const ImportPack pack = bigPack();
    const int width = int(state.range(0));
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

BENCHMARK(BM_Export100k)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportPreviewFirstRows)->Arg(1200)->Arg(390)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace export_import_bench
