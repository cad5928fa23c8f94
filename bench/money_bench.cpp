/*
 * Times a decimal add, a divide and two money formatters, each call taking the next of 1,024
 * amounts built before the timed loop.
 */
#include "utils/decimal.h"
#include "utils/zv_money_formatter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace money_bench_impl {

std::vector<double> amounts() {
    std::vector<double> v;
    v.reserve(1024);
    // The remainder scatters the cents, and i % 3 adds nothing, half a cent or a whole one: i = 1
    // gives 79.19 + 0.005 = 79.195.
    for (int i = 0; i < 1024; ++i)
        v.push_back((i * 7919 % 1000003) / 100.0 + 0.005 * (i % 3));
    return v;
}

void BM_DecimalAdd(benchmark::State& state) {
    const auto v = amounts();
    std::size_t i = 0;
    double sum = 0.0;
    for (auto _ : state) {
        // The mask wraps the index only because amounts() returns 1,024 values, a power of two;
        // change both together.
        sum = Decimal::add(sum, v[i++ & 1023]);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_DecimalAdd);

void BM_DecimalDiv(benchmark::State& state) {
    const auto v = amounts();
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Decimal::div(v[i++ & 1023], 3.0));
}
BENCHMARK(BM_DecimalDiv);

void BM_FormatThousands(benchmark::State& state) {
    const auto v = amounts();
    std::size_t i = 0;
    // Scaling by 1000 gives most amounts thousands to group: 79.195 becomes 79195.
    for (auto _ : state)
        benchmark::DoNotOptimize(ZVMoneyFormatter::format(v[i++ & 1023] * 1000, false, true));
}
BENCHMARK(BM_FormatThousands);

void BM_FormatMoney(benchmark::State& state) {
    const auto v = amounts();
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(date_utils::formatMoney(v[i++ & 1023], {.billType = 0, .currencySign = "¥"}));
}
BENCHMARK(BM_FormatMoney);

} // namespace money_bench_impl
