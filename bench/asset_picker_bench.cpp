// The account picker over the 100,000-bill "real" file of bench_bill_files.h: its accounts 1-10
// and a variant of 200 accounts in 10 groups. Each case opens the picker, in list and in grid
// form, to its first painted rows.
#include "bean/asset.h"
#include "bean/home_records.h"
#include "database/asset_dao.h"
#include "database/asset_group_dao.h"
#include "ui/base/navigator.h"
#include "ui/parts/asset/choose_asset_sheet_widget.h"
#include "ui/widget/sheet/sheets.h"
#include "utils/kv.h"
#include "utils/time_gates.h"

#include "bench_app.h"
#include "bench_bill_files.h"
#include "bench_memory.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <benchmark/benchmark.h>

namespace asset_picker_bench {

using namespace bench_bill_files;

Asset pickerBenchAccount(qint64 id, int type, int stype, double money) {
    return benchAccount(id, type, stype, money, QStringLiteral("Account %1").arg(id));
}

// 0: the real file's ten accounts; 1: two hundred in ten groups.
void usePickerAccounts(int shape) {
    use(Shape::Real);
    signInBenchUser();
    AssetDao dao;
    dao.deleteAll({QStringLiteral("userid")}, {kUser});
    QList<Asset> list;
    QList<AssetGroup> groups;
    if (shape == 0) {
        const int types[10][2] = {{1, 11}, {1, 12}, {1, 12}, {2, 21}, {2, 21},
                                  {3, 31}, {4, 41}, {1, 12}, {5, 51}, {4, 42}};
        for (int i = 0; i < 10; ++i)
            list << pickerBenchAccount(i + 1, types[i][0], types[i][1], 1500.0 * (i + 1));
    } else {
        for (int g = 0; g < 10; ++g) {
            AssetGroup group;
            group.id = QStringLiteral("g%1").arg(g);
            group.name = QStringLiteral("Group %1").arg(g);
            group.sort = g;
            group.userid = kUser;
            groups << group;
        }
        for (int i = 0; i < 200; ++i) {
            const int type = i % 7 == 3 ? Asset::Credit : 1 + (i % 3 == 2 ? 2 : 0);
            Asset a = pickerBenchAccount(i + 1, type, type == Asset::Credit ? 21 : 12, 100.0 + i);
            if (i % 4 != 0) a.groupId = QStringLiteral("g%1").arg(i % 10);
            list << a;
        }
    }
    dao.saveAll(list);
    AssetGroupDao().saveGroups(kUser, groups);
    // Within its gate: the picker shows the stored accounts and asks no server.
    gateStamp(gates::assets);
}

struct PickerWindow {
    QWidget w;
    QWidget* root = nullptr;
    PickerWindow() {
        auto* l = new QVBoxLayout(&w);
        l->setContentsMargins(0, 0, 0, 0);
        root = new QWidget;
        l->addWidget(new Navigator(root));
        w.resize(1200, 700);
        w.show();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

// Opening to painted rows: the accounts and groups read and placed, the rows or cells made, the
// sheet painted. Arg 0: the accounts' shape; arg 1: 2 list, 1 grid.
void BM_AccountPickerOpen(benchmark::State& state) {
    benchApp();
    usePickerAccounts(int(state.range(0)));
    KV::saveUserInt(QString::fromLatin1(ChooseAssetSheetLogic::kModeKey), state.range(1));
    PickerWindow win;
    bench_memory::CasePeak peak(state);
    int rows = 0;
    for (auto _ : state) {
        openSheet(win.root, [] { return new ChooseAssetSheetWidget({}); });
        ChooseAssetSheetWidget* sheet = nullptr;
        for (int i = 0; i < 100; ++i) {
            QCoreApplication::processEvents();
            sheet = win.w.findChild<ChooseAssetSheetWidget*>();
            if (sheet && !sheet->loading() && (sheet->grid() || !sheet->rowWidgets().isEmpty())) break;
        }
        benchmark::DoNotOptimize(win.w.grab());
        state.PauseTiming();
        rows = sheet ? int(sheet->rowWidgets().size()) : 0;
        if (sheet) {
            closeSheetOf(sheet);
            sheet->deleteLater();
        }
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}

BENCHMARK(BM_AccountPickerOpen)
    ->Args({0, 2})
    ->Args({0, 1})
    ->Args({1, 2})
    ->Args({1, 1})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

} // namespace asset_picker_bench
