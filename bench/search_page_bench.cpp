// The search page over the 100,000-bill files of bench_bill_files.h (book -1): a keyword search
// through the presenter, month grouping and model to the first painted window, and the opening
// search with an empty keyword (every bill) to its painted first rows, then its summary over
// every bill.
#include "bean/billlist/bill_list_model.h"
#include "ui/search/search_page.h"
#include "ui/search/search_presenter.h"
#include "ui/widget/text_editing_controller.h"

#include "bench_app.h"
#include "bench_bill_files.h"
#include "bench_memory.h"

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace search_page_bench {

using namespace bench_bill_files;
using bench_bill_files::kUser;

void openShape(Shape shape) {
    benchApp();
    use(shape);
    signInBenchUser();
}

// Runs the event loop until done() holds; the longest single turn is what the window stood
// still for.
template <typename Done>
void spinUntil(Done done, double& longestTurnMs) {
    QElapsedTimer turn;
    while (!done()) {
        turn.start();
        QCoreApplication::processEvents();
        longestTurnMs = std::max(longestTurnMs, double(turn.nsecsElapsed()) / 1e6);
    }
}

struct SearchWindow {
    QWidget w;
    SearchPage* page = new SearchPage;
    double longestTurnMs = 0;
    // Shown with its first rows painted.
    SearchWindow() {
        auto* l = new QVBoxLayout(&w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(page);
        w.resize(390, 800);
        w.show();
        spinUntil([this] { return page->runs().latest() != 0 && !page->isLoading(); }, longestTurnMs);
        benchmark::DoNotOptimize(w.grab());
    }
    void waitForTotals() {
        spinUntil([this] { return !page->totalsLoading(); }, longestTurnMs);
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

// The opening search: the window with its first rows painted (first_rows_ms), then the summary
// over every bill (totals_ms, the case's time); longest_turn_ms is the longest the event loop
// was kept from running.
void BM_SearchPageOpen(benchmark::State& state) {
    openShape(shapeOf(state));
    int rows = 0;
    double firstRows = 0, longest = 0;
    bench_memory::CasePeak peak(state);
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        SearchWindow win;
        firstRows = std::max(firstRows, double(clock.nsecsElapsed()) / 1e6);
        win.waitForTotals();
        benchmark::DoNotOptimize(win.w.grab());
        longest = std::max(longest, win.longestTurnMs);
        rows = win.page->model()->rowCount();
    }
    state.counters["rows"] = rows;
    state.counters["first_rows_ms"] = firstRows;
    state.counters["longest_turn_ms"] = longest;
}

// The database's part of the keyword case: the first page of the search read alone.
void BM_SearchFirstPageRead(benchmark::State& state) {
    openShape(shapeOf(state));
    BillSearchQuery q;
    q.keyword = state.range(0) ? QStringLiteral("n9999") : QStringLiteral("bill 9999");
    q.bookIds = {-1};
    bench_memory::CasePeak peak(state);
    size_t n = 0;
    for (auto _ : state) {
        BillSearchCursor cursor;
        n = size_t(BillDao().searchPage(kUser, q, cursor, SearchPresenterImpl::kPageSize).bills.size());
    }
    state.counters["bills"] = double(n);
}

BENCHMARK(BM_SearchPageKeyword)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchPageOpen)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFirstPageRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace search_page_bench
