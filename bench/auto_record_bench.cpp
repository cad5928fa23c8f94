// Automatic recording over a 100,000-bill file shaped like real use: one payload to its bill and
// account rows written (a spend from an account), and the full shortcut data of five books, ten
// accounts and tags encoded as JSON.
#include "bean/book.h"
#include "bean/tag.h"
#include "bench_data_folder.h"
#include "bench_real_bills.h"
#include "core/native/native_method_channel.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/book_dao.h"
#include "database/category_dao.h"
#include "database/tag_dao.h"
#include "ui/auto/shortcuts/shortcuts_handler_logic.h"
#include "utils/kv.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace auto_record_bench {

constexpr int kBills = 100'000;
const QString kUser = QStringLiteral("u1");

// Fills an empty file with the fixed ids the cases rely on: the payload below names category 101
// and account 3, both made here.
void fill() {
    QList<Category> cats;
    for (qint64 book = 1; book <= 5; ++book) {
        Book b(book, kUser);
        b.name = QStringLiteral("book %1").arg(book);
        b.sort = int(book);
        BookDao().insertOrReplace(b);
        for (int i = 1; i <= 20; ++i) {
            Category c(QStringLiteral("cat%1").arg(i), i % 2);
            // Ids are the book times 100 plus i, so book 1 has 101 to 120 and no two books
            // collide.
            c.id = book * 100 + i;
            c.bookId = book;
            c.userid = kUser;
            c.sort = i;
            // The last eight hang under the first eight of the same book: 113 under 101, 120 under
            // 108. The step of 12 is even, so a child gets the same i % 2 as its parent.
            if (i > 12) {
                c.level = 2;
                c.parentId = book * 100 + (i - 12);
            }
            cats << c;
        }
    }
    CategoryDao().saveAll(cats);
    QList<Asset> assets;
    for (int i = 1; i <= 10; ++i) {
        Asset a(kUser);
        a.id = i;
        a.name = QStringLiteral("account %1").arg(i);
        a.money = 1000;
        a.icon = QStringLiteral("asset_cash.png");
        assets << a;
    }
    AssetDao().saveAll(assets);
    for (int i = 1; i <= 30; ++i) {
        Tag t;
        t.id = QStringLiteral("t%1").arg(i);
        t.name = QStringLiteral("tag %1").arg(i);
        t.userid = kUser;
        t.sort = i;
        TagDao().insertOrReplace(t);
    }
    BillDao().saveAll(bench_real_bills::make(kUser, kBills));
    KV::saveUserInt(ShortcutsHandler::kAddedKey, 1'700'000'000);
}

void use() {
    // Static, so both cases and their repetitions share one folder object that lives until the
    // process ends.
    static bench_data_folder::Folder folder;
    folder.open(kUser, fill);
    // Set on every call and not just in fill, so a case starts with this value whatever an earlier
    // one left in the key.
    KV::saveUserInt(ShortcutsHandler::kAddedKey, 1'700'000'000);
    // The push hook is replaced by one that does nothing, which keeps its work out of the timings.
    ShortcutsHandler::startPush() = [] {};
}

void BM_AutoRecordPayload(benchmark::State& state) {
    use();
    // Encoded once before the loop, so the rounds time the handling of the payload and not the
    // making of it.
    const QString payload = QString::fromStdString(
        nlohmann::ordered_json{{"amount", 12.5}, {"cateLevel1Id", 101}, {"assetId", 3}, {"remark", "Lunch"}}.dump());
    for (auto _ : state) {
        const AutoResult r = ShortcutsHandler::handleShortcuts(payload);
        // A refused payload marks the case as failed, so the time of a refusal is not reported as
        // that of a saved bill.
        if (!r.result) state.SkipWithError("refused");
        benchmark::DoNotOptimize(r);
    }
}
// Each accepted round adds a bill to the file; the fixed count keeps that to 50 a repetition,
// little beside 100,000.
BENCHMARK(BM_AutoRecordPayload)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(3);

void BM_ShortcutDataAll(benchmark::State& state) {
    use();
    for (auto _ : state) {
        // waitFor blocks until the coroutine has finished, so each round times the whole update.
        const bool sent = QCoro::waitFor(ShortcutsHandler::updateAllConfig());
        if (!sent) state.SkipWithError("nothing sent");
        benchmark::DoNotOptimize(NativeMethodChannel::instance().lastShortcutData());
    }
}
BENCHMARK(BM_ShortcutDataAll)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(3);

} // namespace auto_record_bench
