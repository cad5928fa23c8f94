// Asset groups and the card wallet over a real-use file of 100,000 bills with 200 accounts in 20
// groups and 500 cards: the group manager to its painted member grids, and the card list to its
// first painted rows (after the list's fixed start delay).
#include "bean/asset.h"
#include "bean/asset_type.h"
#include "bean/home_records.h"
#include "bench_app.h"
#include "bench_data_folder.h"
#include "bench_memory.h"
#include "bench_real_bills.h"
#include "database/asset_dao.h"
#include "database/asset_group_dao.h"
#include "database/bill_dao.h"
#include "database/card_dao.h"
#include "ui/asset/group/asset_group_page.h"
#include "ui/card/card_item_widget.h"
#include "ui/card/list/card_manage.h"
#include "utils/kv.h"
#include "utils/session.h"
#include "utils/time_gates.h"

#include <QtCore/QEvent>
#include <QtWidgets/QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace asset_group_bench {

constexpr int kBills = 100'000;
constexpr int kAccounts = 200;
constexpr int kGroups = 20;
constexpr int kCards = 500;
const QString kUser = QStringLiteral("u1");

void fill() {
    BillDao().saveAll(bench_real_bills::make(kUser, kBills));
    QList<AssetGroup> groups;
    for (int g = 0; g < kGroups; ++g) {
        AssetGroup group;
        group.id = QStringLiteral("g%1").arg(g);
        group.name = QStringLiteral("Group %1").arg(g);
        group.sort = g;
        group.userid = kUser;
        groups << group;
    }
    AssetGroupDao().saveGroups(kUser, groups);
    QList<Asset> assets;
    for (int i = 0; i < kAccounts; ++i) {
        Asset a;
        a.id = 1000 + i;
        a.userid = kUser;
        a.name = QStringLiteral("Account %1").arg(i);
        a.type = 1 + i % 4;
        a.money = 100.0 + i;
        a.sort = i;
        a.createtime = 1'700'000'000 + i;
        a.groupId = QStringLiteral("g%1").arg(i % kGroups);
        assets << a;
    }
    AssetDao().saveAll(assets);
    QList<Card> cards;
    for (int i = 0; i < kCards; ++i) {
        Card c;
        c.id = 5000 + i;
        c.userid = kUser;
        c.type = i % 5;
        c.cardno = QStringLiteral("6222%1").arg(i, 12, 10, QLatin1Char('0'));
        c.bank = QStringLiteral("Bank %1").arg(i % 30);
        c.owner = QStringLiteral("Holder");
        c.remark = i % 3 ? QString() : QStringLiteral("Remark %1").arg(i);
        c.sort = i;
        c.createtime = 1'700'000'000 + i;
        cards << c;
    }
    CardDao().saveAll(cards);
}

void open() {
    static bench_data_folder::Folder folder;
    folder.open(kUser, fill);
    // Fresh gates: both pages show their stored lists and ask no server.
    gateStamp(gates::assetGroups);
    gateStamp(gates::cardList);
    KV::saveUserBool(QStringLiteral("show_user_card_sort_guide2"), true);
}

} // namespace asset_group_bench

// A fresh group manager: the stored groups and accounts read, 20 cards of member cells built,
// laid out and painted.
static void BM_AssetGroupManagerToPaintedGroups(benchmark::State& state) {
    asset_group_bench::open();
    bench_memory::CasePeak peak(state);
    int cards = 0;
    for (auto _ : state) {
        AssetGroupPage page;
        page.resize(int(state.range(0)), int(state.range(1)));
        page.show();
        bench_data_folder::spinUntil([&page] { return page.groupCards().size() == asset_group_bench::kGroups; });
        benchmark::DoNotOptimize(page.grab());
        cards = int(page.groupCards().size());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["groups"] = cards;
}

// A fresh card list from the end of its fixed start delay: the stored 500 cards read, the chips
// and the first painted rows. The delay itself is not timed; it is reported as its own counter.
static void BM_CardListToFirstPaintedRows(benchmark::State& state) {
    asset_group_bench::open();
    bench_memory::CasePeak peak(state);
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto page = std::make_unique<CardManage>();
        page->resize(int(state.range(0)), int(state.range(1)));
        page->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        page->startList(); // what the delay's end runs
        bench_data_folder::spinUntil([&page] { return page->model() && page->model()->rowCount() > 0; });
        benchmark::DoNotOptimize(page->grab());
        rows = page->model()->rowCount();
        state.PauseTiming();
        page.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["cards"] = rows;
    state.counters["start_delay_ms"] = CardManage::kPresenterDelayMs;
}

BENCHMARK(BM_AssetGroupManagerToPaintedGroups)->Args({1200, 700})->Args({390, 800})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardListToFirstPaintedRows)->Args({1200, 700})->Args({390, 800})->Unit(benchmark::kMillisecond);
