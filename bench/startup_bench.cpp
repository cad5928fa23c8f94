// Launch to first frame of the built program, offscreen, with ZELVO_STARTUP_PROBE=1: once with an
// empty data folder and once with the folder of ZELVO_BENCH_DIR (the 100,000-bill file the
// database benchmark leaves there), when set.
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

namespace startup_bench_impl {

// The program's own figure: milliseconds from process start to its first frame; -1 on failure.
double launchOnce(const QString& dataDir) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ZELVO_STARTUP_PROBE", "1");
    env.insert("ZELVO_DATA_DIR", dataDir);
    p.setProcessEnvironment(env);
    p.start(ZELVO_APP_PATH, {});
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    const auto m =
        QRegularExpression(R"(first frame after (\d+) ms)").match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

void run(benchmark::State& state, const QString& dir) {
    for (auto _ : state) {
        const double ms = launchOnce(dir);
        if (ms < 0) {
            state.SkipWithError("the program did not report its first frame");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}

void BM_StartupEmptyDataFolder(benchmark::State& state) {
    QTemporaryDir dir;
    run(state, dir.path());
}

void BM_StartupWith100kBills(benchmark::State& state) {
    const QString kept = qEnvironmentVariable("ZELVO_BENCH_DIR");
    if (kept.isEmpty()) {
        state.SkipWithError("ZELVO_BENCH_DIR not set");
        return;
    }
    run(state, kept);
}

} // namespace startup_bench_impl

BENCHMARK(startup_bench_impl::BM_StartupEmptyDataFolder)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(startup_bench_impl::BM_StartupWith100kBills)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
