// The home page's forms: 1200 -> 390 -> 1200 wide, each form built and painted (list loads are
// not part of it: the home lists fill their slots later).
#include "bench_app.h"
#include "ui/home_page/home_page.h"
#include "utils/app_paths.h"
#include "utils/kv.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <benchmark/benchmark.h>

namespace home_bench_impl {

void BM_HomeFormSwitch(benchmark::State& state) {
    benchApp();
    QTemporaryDir dir;
    AppPaths::overrideDataDir(dir.path());
    KV::init();
    QWidget window;
    auto* l = new QVBoxLayout(&window);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new HomePage);
    window.resize(1200, 700);
    window.show();
    QCoreApplication::processEvents();
    const QSize sizes[] = {{390, 800}, {1200, 700}};
    for (auto _ : state) {
        for (const QSize& s : sizes) {
            window.resize(s);
            QCoreApplication::processEvents();
            benchmark::DoNotOptimize(window.grab());
        }
    }
    state.SetItemsProcessed(state.iterations() * 2);
    KV::closeForTest();
    AppPaths::overrideDataDir(QString());
}

} // namespace home_bench_impl

BENCHMARK(home_bench_impl::BM_HomeFormSwitch)->Unit(benchmark::kMillisecond);
