// The weekly card's data over the real-use 100,000-bill file: reading a week's bills of the book
// and turning them into the chart's series.
#include "logic/weekly/weekly_entry_helper_logic.h"
#include "utils/clock.h"

#include "bench_app.h"
#include "bench_bill_files.h"

#include <benchmark/benchmark.h>

namespace weekly_entry_bench {

using namespace bench_bill_files;

void BM_WeeklyEntryLoad(benchmark::State& state) {
    benchApp();
    use(Shape::Real);
    signInBenchUser();
    Clock::setFixed(QDateTime(QDate(2023, 6, 14), QTime(12, 0)));
    int bills = 0;
    for (auto _ : state) {
        const std::shared_ptr<WeeklyEntryData> data = WeeklyEntryHelper::loadData(24, -1);
        bills = int(data->dayList->bills().size());
        benchmark::DoNotOptimize(data->chartData.size());
    }
    state.counters["bills"] = bills;
    Clock::reset();
}

} // namespace weekly_entry_bench

BENCHMARK(weekly_entry_bench::BM_WeeklyEntryLoad)->Unit(benchmark::kMillisecond);
