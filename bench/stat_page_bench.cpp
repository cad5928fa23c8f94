// The statistics page as a person opens it over the real-use 100,000-bill file, 1200 x 700:
// from the page made until both runs (the period and the one before) are in and its rows are
// painted. A year "in season" (26 December) keeps every bill of the year for the report card.
// And the day line chart painted the first time for new rows, as a new result paints it.
#include "core/book_manager.h"
#include "logic/statistics/stat_chart_builder_logic.h"
#include "ui/parts/statistics/stat_chart_views.h"
#include "ui/statistics/bill_stat_page.h"
#include "utils/clock.h"

#include "bench_app.h"
#include "bench_bill_files.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QImage>
#include <QtWidgets/QVBoxLayout>
#include <benchmark/benchmark.h>

namespace stat_page_bench {

using namespace bench_bill_files;

// Opens the page on the period in a shown window and waits for its result and first paint.
void openPage(benchmark::State& state, const DateFilter& period, const QDateTime& now) {
    benchApp();
    use(Shape::Real);
    signInBenchUser();
    Clock::setFixed(now);
    qint64 bills = 0;
    for (auto _ : state) {
        QWidget w;
        auto* l = new QVBoxLayout(&w);
        l->setContentsMargins(0, 0, 0, 0);
        auto* page = new BillStatPage(period);
        l->addWidget(page);
        w.resize(1200, 700);
        w.show();
        for (int i = 0; i < 2000 && !(page->reloads() > 0 && page->result().billCount > 0); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        w.repaint();
        bills = page->result().billCount;
        state.PauseTiming();
        w.hide();
        delete page;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["bills"] = double(bills);
    Clock::reset();
}

void BM_StatPageOpenMonth(benchmark::State& state) {
    openPage(state, DateFilter::create(2023, {.month = 6}), QDateTime(QDate(2023, 6, 20), QTime(10, 0)));
}

void BM_StatPageOpenYearInSeason(benchmark::State& state) {
    openPage(state, DateFilter::newYearFilter(2023), QDateTime(QDate(2023, 12, 26), QTime(10, 0)));
}

// New rows every time: the chart has no picture of its still parts to reuse.
void BM_DayLineChartFirstPaint365(benchmark::State& state) {
    benchApp();
    DateFilter range;
    range.setTimeRangeFilter(QDate(2023, 1, 1).startOfDay(), QDate(2023, 12, 31).startOfDay());
    QImage img(1200, 400, QImage::Format_ARGB32_Premultiplied);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QList<std::shared_ptr<TimeGroupStat>> rows;
        for (QDate d(2023, 12, 31); d.year() == 2023; d = d.addDays(-1)) {
            auto r = std::make_shared<DayStat>();
            r->time = QDateTime(d, QTime(12, 0)).toSecsSinceEpoch();
            r->statSet.addPureSpend((d.dayOfYear() + round) % 97 + 1);
            rows.append(r);
        }
        ++round;
        img.fill(Qt::transparent);
        state.ResumeTiming();
        StatLineChartView view(stat_chart::buildDailyLine(range, nullptr, rows, -1));
        view.resize(1200, 400);
        view.finishAnimation();
        view.render(&img);
        benchmark::DoNotOptimize(img.bits());
    }
}

BENCHMARK(BM_StatPageOpenMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatPageOpenYearInSeason)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayLineChartFirstPaint365)->Unit(benchmark::kMillisecond);

} // namespace stat_page_bench
