// The statistics charts over a 365-day range: building the bar data, painting bars and lines at
// 1200 x 400 (the whole chart each time), and the hit test of a pointer position.
#include "bench_app.h"
#include "logic/statistics/stat_chart_builder_logic.h"
#include "ui/parts/statistics/stat_chart_views.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <benchmark/benchmark.h>

namespace chart_bench {

DateFilter year365() {
    DateFilter f;
    f.setTimeRangeFilter(QDate(2023, 1, 1).startOfDay(), QDate(2023, 12, 31).startOfDay());
    return f;
}

stat_chart::TimeRows rows365() {
    QList<std::shared_ptr<TimeGroupStat>> rows;
    for (QDate d(2023, 12, 31); d.year() == 2023; d = d.addDays(-1)) {
        auto r = std::make_shared<DayStat>();
        r->time = QDateTime(d, QTime(12, 0)).toSecsSinceEpoch();
        r->statSet.addPureSpend(d.dayOfYear() % 97 + 1);
        r->statSet.addPureIncome(d.dayOfYear() % 5 == 0 ? 300 : 0);
        rows.append(r);
    }
    auto avg = std::make_shared<DayStat>();
    avg->isAverage = true;
    rows.append(avg);
    return rows;
}

void BM_DayChartBuild365(benchmark::State& state) {
    const stat_chart::TimeRows rows = rows365();
    const DateFilter f = year365();
    for (auto _ : state) {
        chart::BarChartData d = stat_chart::barChartData(stat_chart::buildDailyBar(f, nullptr, rows, -1));
        benchmark::DoNotOptimize(d.groups.size());
    }
}

// Each run paints the whole chart: a font change drops any picture the view keeps of its still
// parts, as new data or a new size would.
template <class View>
void paintCase(benchmark::State& state, View& view) {
    view.resize(1200, 400);
    view.setTouchedIndex(100);
    view.finishAnimation();
    QImage img(1200, 400, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        img.fill(Qt::transparent);
        QEvent changed(QEvent::FontChange);
        QCoreApplication::sendEvent(&view, &changed);
        view.render(&img);
        benchmark::DoNotOptimize(img.bits());
    }
}

void BM_DayBarChartPaint365(benchmark::State& state) {
    benchApp();
    StatBarChartView view(stat_chart::buildDailyBar(year365(), nullptr, rows365(), -1));
    paintCase(state, view);
}

void BM_DayLineChartPaint365(benchmark::State& state) {
    benchApp();
    StatLineChartView view(stat_chart::buildDailyLine(year365(), nullptr, rows365(), -1));
    paintCase(state, view);
}

void BM_ChartHitTest365(benchmark::State& state) {
    benchApp();
    StatBarChartView view(stat_chart::buildDailyBar(year365(), nullptr, rows365(), -1));
    view.resize(1200, 400);
    double x = 50;
    for (auto _ : state) {
        benchmark::DoNotOptimize(view.groupAt(x));
        x = x > 1150 ? 50 : x + 7;
    }
}

BENCHMARK(BM_DayChartBuild365)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DayBarChartPaint365)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayLineChartPaint365)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartHitTest365)->Unit(benchmark::kMicrosecond);

} // namespace chart_bench
