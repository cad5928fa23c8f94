#include "utils/prefs_store.h"

#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

namespace settings_bench_impl {

// One write into a store that already holds the given number of keys (texts, numbers and
// doubles, about the mix of a settings file of a long-used installation).
void BM_SettingsWrite(benchmark::State& state) {
    QTemporaryDir dir;
    PrefsStore store(dir.filePath("settings.json"));
    const int keys = int(state.range(0));
    for (int i = 0; i < keys; ++i) {
        const QString key = QStringLiteral("u1_key_%1").arg(i);
        switch (i % 3) {
        case 0: store.setString(key, QStringLiteral("value of the key number %1").arg(i)); break;
        case 1: store.setInteger(key, 1'700'000'000'000 + i); break;
        default: store.setReal(key, i * 1.25); break;
        }
    }
    qint64 n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.setReal(QStringLiteral("window_last_w"), double(800 + (n++ % 400))));
    state.SetLabel(std::to_string(keys) + " keys");
}
BENCHMARK(BM_SettingsWrite)->Arg(20)->Arg(2000)->Unit(benchmark::kMillisecond);

// Opening the store, as at start-up.
void BM_SettingsLoad(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    {
        PrefsStore store(path);
        for (int i = 0; i < int(state.range(0)); ++i)
            store.setString(QStringLiteral("u1_key_%1").arg(i), QStringLiteral("value %1").arg(i));
    }
    for (auto _ : state) {
        PrefsStore store(path);
        benchmark::DoNotOptimize(store.size());
    }
}
BENCHMARK(BM_SettingsLoad)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace settings_bench_impl
