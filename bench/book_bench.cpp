// Books on the 100,000-bill real-use shape (random times over five years, ids not in time
// order): the grid of 30 books to its first painted cards, the migration's local step (the
// source's synced bills deleted) and clearing one year. The migration step runs inside a
// transaction rolled back outside the timing; the year's clear is timed as the user waits for it,
// with its own commit, and its bills are written back outside the timing, so every repetition
// sees the full file.

#include "bean/bill.h"
#include "bean/book.h"
#include "bean/user.h"
#include "bench_app.h"
#include "bench_real_bills.h"
#include "core/account_manager.h"
#include "database/bill_dao.h"
#include "database/book_dao.h"
#include "database/db_provider.h"
#include "logic/book/book_list_presenter.h"
#include "ui/book/book_list_page.h"
#include "utils/app_paths.h"
#include "utils/database/sqlite_db.h"
#include "utils/session.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

namespace book_bench {

constexpr int kBills = 100'000;
constexpr qint64 kBook = 5;
const QString kUser = QStringLiteral("u1");

qint64 utc(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0), Qt::UTC).toSecsSinceEpoch(); }

QTemporaryDir& tempDir() {
    static QTemporaryDir dir;
    return dir;
}

void open() {
    static bool done = false;
    if (done) return;
    done = true;
    const QString kept = qEnvironmentVariable("ZELVO_BENCH_DIR");
    const QString dir = (kept.isEmpty() ? tempDir().path() : kept) + QStringLiteral("/books");
    QDir().mkpath(dir);
    Session::setUserIdForTest(kUser);
    auto user = std::make_shared<User>();
    user->id = kUser;
    AccountManager::instance().onPreLogin(user, QStringLiteral("bench-token"));
    DBProvider::db().close();
    AppPaths::overrideDataDir(dir);
    if (!DBProvider::db().database().query(QStringLiteral("SELECT id FROM user_bill WHERE id=?"), {kBills}).isEmpty())
        return;
    const QList<Bill> bills = bench_real_bills::make(kUser, kBills, 20, [](Bill& b) {
        b.bookId = kBook;
        if (b.id % 50 == 0) b.status = Bill::Changed;
    });
    BillDao().saveAll(bills);
    QList<Book> books;
    for (int i = 0; i < 30; ++i) {
        Book b(i + 1, kUser);
        b.name = QStringLiteral("Book %1").arg(i + 1);
        b.cover = QStringLiteral("-");
        b.sort = i;
        b.createtime = 1'700'000'000 + i;
        books << b;
    }
    BookDao().saveAll(books);
    DBProvider::db().database().exec(QStringLiteral("ANALYZE"));
}

} // namespace book_bench

static void BM_BookGridFirstCards(benchmark::State& state) {
    benchApp();
    book_bench::open();
    for (auto _ : state) {
        BookListPage page(1);
        page.resize(1200, 700);
        page.onGetList(BookListPresenterImpl::loadFromDB(1), true);
        const QImage shot = page.grab().toImage();
        benchmark::DoNotOptimize(shot.bits());
        if (page.shown().size() != 30) state.SkipWithError("expected 30 books");
    }
}
BENCHMARK(BM_BookGridFirstCards)->Unit(benchmark::kMillisecond);

namespace book_bench {

// Times the migration's local step as the program runs it, its commit included; the deleted
// bills are kept aside and written back outside the timing, and the log is checkpointed so each
// run starts from the same file.
void timeCommittedMigrationStep(benchmark::State& state) {
    open();
    zdb::Database& db = DBProvider::db().database();
    for (auto _ : state) {
        state.PauseTiming();
        db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.bench_moved"));
        db.execute(
            QStringLiteral("CREATE TEMP TABLE bench_moved AS SELECT * FROM user_bill WHERE bookid=? AND status=1"),
            {kBook});
        db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        state.ResumeTiming();
        const qint64 n = BillDao().deleteSyncedOfBook(kUser, kBook);
        state.PauseTiming();
        db.exec(QStringLiteral("INSERT INTO user_bill SELECT * FROM temp.bench_moved"));
        db.exec(QStringLiteral("DROP TABLE temp.bench_moved"));
        if (n < kBills * 9 / 10) state.SkipWithError("too few bills deleted");
        state.ResumeTiming();
    }
    db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

} // namespace book_bench

static void BM_BookMigrationLocalStep(benchmark::State& state) { book_bench::timeCommittedMigrationStep(state); }
BENCHMARK(BM_BookMigrationLocalStep)->Unit(benchmark::kMillisecond);

namespace book_bench {

// Times the clear of one year with its commit; the cleared bills are kept aside and written back
// outside the timing, and the log is checkpointed so each clear starts from the same file.
void timeCommittedClear(benchmark::State& state, qint64 start, qint64 end) {
    open();
    zdb::Database& db = DBProvider::db().database();
    const QVariantList range{kBook, start, end};
    for (auto _ : state) {
        state.PauseTiming();
        db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.bench_cleared"));
        db.execute(QStringLiteral("CREATE TEMP TABLE bench_cleared AS SELECT * FROM user_bill "
                                  "WHERE bookid=? AND time>=? AND time<=?"),
                   range);
        db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        state.ResumeTiming();
        const qint64 n = BillDao().clearBook(kUser, kBook, start, end);
        state.PauseTiming();
        db.exec(QStringLiteral("INSERT INTO user_bill SELECT * FROM temp.bench_cleared"));
        db.exec(QStringLiteral("DROP TABLE temp.bench_cleared"));
        if (n < 1) state.SkipWithError("nothing was cleared");
        state.ResumeTiming();
    }
    db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

} // namespace book_bench

static void BM_BookClearOneYear(benchmark::State& state) {
    book_bench::timeCommittedClear(state, book_bench::utc(2023, 1, 1), book_bench::utc(2024, 1, 1) - 1);
}
BENCHMARK(BM_BookClearOneYear)->Unit(benchmark::kMillisecond);
