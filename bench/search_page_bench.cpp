// The search page over the 100,000-bill files of bench_bill_files.h (book -1): a keyword search
// through the presenter, month grouping and model to the first painted window, and the opening
// search with an empty keyword (every bill) to its painted window with the summary.
#include "bean/billlist/bill_list_model.h"
#include "ui/search/search_page.h"
#include "ui/widget/text_editing_controller.h"

#include "bench_app.h"
#include "bench_bill_files.h"
#include "bench_memory.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <benchmark/benchmark.h>

namespace search_page_bench {

using namespace bench_bill_files;
using bench_bill_files::kUser;

void openShape(Shape shape) {
    benchApp();
    use(shape);
    signInBenchUser();
}

struct SearchWindow {
    QWidget w;
    SearchPage* page = new SearchPage;
    SearchWindow() {
        auto* l = new QVBoxLayout(&w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(page);
        w.resize(390, 800);
        w.show();
        while (page->runs().latest() == 0 || page->isLoading())
            QCoreApplication::processEvents();
    }
};

void BM_SearchPageKeyword(benchmark::State& state) {
    openShape(shapeOf(state));
    SearchWindow win;
    const QString keyword = state.range(0) ? QStringLiteral("n9999") : QStringLiteral("bill 9999");
    bench_memory::CasePeak peak(state);
    for (auto _ : state) {
        win.page->keyword()->setText(keyword);
        win.page->loadFromLocal();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(win.w.grab());
    }
    state.counters["rows"] = win.page->model()->rowCount();
}

void BM_SearchPageOpen(benchmark::State& state) {
    openShape(shapeOf(state));
    int rows = 0;
    bench_memory::CasePeak peak(state);
    for (auto _ : state) {
        SearchWindow win;
        benchmark::DoNotOptimize(win.w.grab());
        rows = win.page->model()->rowCount();
    }
    state.counters["rows"] = rows;
}

BENCHMARK(BM_SearchPageKeyword)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchPageOpen)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace search_page_bench
