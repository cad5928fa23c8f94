// The bill queries over 100,000 bills of one book spread over five years.
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "database/db_provider.h"
#include "database/sqlite_malformed_checker.h"
#include "utils/app_paths.h"
#include "utils/database/sqlite_db.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

namespace database_bench_impl {

// Ids run from 1 to this number, so it is also the id of the last bill, which the fixture looks up
// to see whether a kept file is already filled.
constexpr int kBills = 100'000;
constexpr int kAccounts = 20;
constexpr qint64 kStart = 1'577'836'800; // 2020-01-01 UTC
// The LL suffix keeps the product in 64 bits. It comes to 157,680,000 seconds, and as 2020 and
// 2024 are leap years the span ends on 2024-12-30.
constexpr qint64 kSpan = 5LL * 365 * 86'400;

struct Fixture {
    Fixture() {
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
            if (type >= QtWarningMsg) fprintf(stderr, "%s\n", qPrintable(msg));
        });
        // ZELVO_BENCH_DIR keeps the file between runs (and reuses one left there).
        const QString kept = qEnvironmentVariable("ZELVO_BENCH_DIR");
        AppPaths::overrideDataDir(kept.isEmpty() ? dir.path() : kept);
        // The last bill's id stands for a finished fill, and finding it skips the rest of the
        // constructor. A kept file is therefore not rebuilt when the shape of the bills below
        // changes; delete it first.
        if (!kept.isEmpty() && QFile::exists(kept + QStringLiteral("/zelvoapp.db")) &&
            !DBProvider::db()
                 .database()
                 .query(QStringLiteral("SELECT id FROM user_bill WHERE id=?"), {kBills})
                 .isEmpty())
            return;
        QList<Category> cats;
        for (int i = 1; i <= 30; ++i) {
            Category c(QStringLiteral("c%1").arg(i), 0);
            c.id = i;
            // Categories 1 to 10 are top level and 11 to 30 hang below them: 11 goes under 2, 19
            // under 10 and 20 under 1, so each parent exists.
            c.parentId = i > 10 ? (i % 10) + 1 : -1;
            c.level = i > 10 ? 2 : 1;
            c.bookId = -1;
            c.userid = QStringLiteral("u1");
            cats << c;
        }
        CategoryDao().saveAll(cats);
        QList<Bill> bills;
        bills.reserve(kBills);
        // The division is a whole number, so bills lie 1,576 seconds apart, about 55 a day. Every
        // 33rd gets status 2, which makes 3,031 of them.
        for (int i = 0; i < kBills; ++i)
            bills << bill(i + 1, kStart + qint64(i) * (kSpan / kBills), i % 33 == 0 ? 2 : 1);
        BillDao().saveAll(bills);
    }

    static Bill bill(qint64 id, qint64 time, int status) {
        Bill b;
        b.id = id;
        b.userid = QStringLiteral("u1");
        b.time = time;
        b.createtime = time;
        b.updatetime = time;
        b.status = status;
        b.money = double(id % 9973) / 100.0;
        // The test for 10 comes first, so id 70 is a transfer although 7 divides it too.
        b.type = id % 10 == 0 ? Bill::Transfer : (id % 7 == 0 ? Bill::Income : Bill::Spend);
        b.cateid = b.type == Bill::Transfer ? std::nullopt : std::optional<qint64>(id % 30 + 1);
        if (b.type == Bill::Transfer) {
            // The two sides are neighbours and never the same account: id 10 moves from 11 to 12,
            // id 20 from 1 to 2.
            b.fromid = id % kAccounts + 1;
            b.targetid = (id + 1) % kAccounts + 1;
        } else {
            b.assetid = id % kAccounts + 1;
        }
        b.remark = QStringLiteral("bill %1").arg(id);
        return b;
    }

    // Built before the constructor's body runs, so its path is ready there. The folder goes when
    // the static fixture is destroyed at exit.
    QTemporaryDir dir;
};

// The first case to run pays for the fill; each case calls this before its timed loop, so the fill
// stays out of the figures.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_ListByTimeMonth(benchmark::State& state) {
    fixture();
    BillDao dao;
    // The bounds are in UTC like kStart. June holds about 1,645 bills at one per 1,576 seconds.
    const qint64 start = QDateTime(QDate(2023, 6, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    const qint64 end = QDateTime(QDate(2023, 6, 30), QTime(23, 59, 59), Qt::UTC).toSecsSinceEpoch();
    size_t n = 0;
    for (auto _ : state)
        n = dao.listByTime(QStringLiteral("u1"), {-1}, start, end).size();
    state.counters["bills"] = double(n);
}
BENCHMARK(BM_ListByTimeMonth)->Unit(benchmark::kMillisecond);

void BM_ListByAsset(benchmark::State& state) {
    // Account 5 belongs to the bills whose id leaves 4 when divided by 20: 5,000 bills, none of
    // them a transfer.
    fixture();
    BillDao dao;
    size_t n = 0;
    for (auto _ : state)
        n = dao.listByAsset(QStringLiteral("u1"), 5).size();
    state.counters["bills"] = double(n);
}
BENCHMARK(BM_ListByAsset)->Unit(benchmark::kMillisecond);

void BM_ListUnSync(benchmark::State& state) {
    fixture();
    BillDao dao;
    size_t n = 0;
    for (auto _ : state)
        n = dao.listUnSync(QStringLiteral("u1"), 200).size();
    state.counters["bills"] = double(n);
}
BENCHMARK(BM_ListUnSync)->Unit(benchmark::kMillisecond);

void BM_Insert10000(benchmark::State& state) {
    fixture();
    BillDao dao;
    // New ids start far above the fixture's and keep rising from run to run. The DELETE below
    // repeats this number, so change both together, or rows stay behind and later runs insert into
    // a larger table.
    qint64 next = 10'000'000;
    for (auto _ : state) {
        state.PauseTiming();
        QList<Bill> batch;
        batch.reserve(10'000);
        for (int i = 0; i < 10'000; ++i, ++next)
            batch << Fixture::bill(next, kStart + (next % kSpan), 2);
        state.ResumeTiming();
        dao.saveAll(batch);
        state.PauseTiming();
        DBProvider::db().database().execute(QStringLiteral("DELETE FROM user_bill WHERE id >= 10000000"));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Insert10000)->Unit(benchmark::kMillisecond);

// The start-up check of the database file: PRAGMA quick_check over its own connection.
void BM_QuickCheck(benchmark::State& state) {
    fixture();
    const QString path = DBProvider::db().getDataBaseFile();
    bool damaged = false;
    for (auto _ : state)
        damaged = SqliteMalformedChecker::quickCheck(path);
    state.counters["damaged"] = damaged ? 1 : 0;
}
BENCHMARK(BM_QuickCheck)->Unit(benchmark::kMillisecond);

} // namespace database_bench_impl
