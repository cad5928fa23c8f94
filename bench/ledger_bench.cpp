// The ledger's bulk writes over a 100,000-bill file shaped like real use (10 accounts): a batch
// delete of 1,000 bills in one commit, with their account moves undone (/1) and as the batch bar
// stores the server's answer, without moves (/0). Each run puts the bills and the accounts back
// first, outside the timing.
#include "bean/user.h"
#include "bench_real_bills.h"
#include "core/account_manager.h"
#include "core/bills/ledger.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/db_provider.h"
#include "utils/app_paths.h"
#include "utils/database/sqlite_db.h"
#include "utils/session.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

namespace ledger_bench {

constexpr int kBills = 100'000;
constexpr int kBatch = 1'000;
const QString kUser = QStringLiteral("u1");

QList<Asset> accounts() {
    QList<Asset> out;
    for (int i = 1; i <= 10; ++i) {
        Asset a(kUser);
        a.id = i;
        a.name = QStringLiteral("account %1").arg(i);
        a.money = 1000;
        a.icon = QStringLiteral("asset_cash.png");
        out << a;
    }
    return out;
}

// The real-use file, filled once per process (ZELVO_BENCH_DIR keeps it), with u1 signed in; the
// batch is every 100th bill.
const QList<Bill>& batch() {
    static QList<Bill> picked;
    if (!picked.isEmpty()) return picked;
    static QTemporaryDir tmp;
    const QString kept = qEnvironmentVariable("ZELVO_BENCH_DIR");
    const QString dir = (kept.isEmpty() ? tmp.path() : kept) + QStringLiteral("/ledger");
    QDir().mkpath(dir);
    Session::setUserIdForTest(kUser);
    auto user = std::make_shared<User>();
    user->id = kUser;
    AccountManager::instance().onPreLogin(user, QStringLiteral("token"));
    ledger::setPushStarter({});
    DBProvider::db().close();
    AppPaths::overrideDataDir(dir);
    const QList<Bill> bills = bench_real_bills::make(kUser, kBills);
    if (DBProvider::db().database().query(QStringLiteral("SELECT id FROM user_bill WHERE id=?"), {kBills}).isEmpty()) {
        AssetDao().saveAll(accounts());
        BillDao().saveAll(bills);
        DBProvider::db().database().exec(QStringLiteral("ANALYZE"));
    }
    for (qsizetype i = 0; i < bills.size() && picked.size() < kBatch; i += kBills / kBatch)
        picked << bills[i];
    return picked;
}

} // namespace ledger_bench

static void BM_LedgerBatchDelete1000(benchmark::State& state) {
    const QList<Bill>& bills = ledger_bench::batch();
    QList<qint64> ids;
    for (const Bill& b : bills)
        ids << b.id;
    const bool withMoves = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        AssetDao().saveAll(ledger_bench::accounts());
        BillDao().saveAll(bills);
        state.ResumeTiming();
        ledger::Write write;
        if (withMoves)
            write.erase(ids);
        else
            write.eraseAsIs(ids);
        const ledger::Result r = write.refreshLists().batchDeleted().push(false).commit();
        benchmark::DoNotOptimize(r.assets.size());
    }
    state.counters["bills"] = ledger_bench::kBatch;
}
BENCHMARK(BM_LedgerBatchDelete1000)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
