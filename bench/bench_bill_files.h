#pragma once

// The 100,000-bill files of the benchmarks: "even" (ids in time order, evenly spaced times),
// "real" (random times over five years, ids not in time order, 20 flat categories, 10 accounts,
// remarks "n<id>") and "realbx" (the real file with a tenth of the spends reimbursable, a third of
// those reimbursed, some refunded), opened with use(shape), and the Peak counters of a case.
// "real1m" is the real file ten times over: 1,000,000 bills, each of the 100,000 repeated with
// ids and remarks of its own at the same times (so a year holds ten times the bills).
#include "bean/asset.h"
#include "bean/category.h"
#include "bean/user.h"
#include "bench_real_bills.h"
#include "core/account_manager.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "database/db_provider.h"
#include "utils/app_paths.h"
#include "utils/database/sqlite_db.h"
#include "utils/kv.h"
#include "utils/malloc_tuning.h"
#include "utils/session.h"

#include "bench_memory.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

namespace bench_bill_files {

inline constexpr int kBills = 100'000;
inline const QString kUser = QStringLiteral("u1");

// RealByTime and Real1MByTime are the real-use files with ids that follow the bills' times, as ids
// handed out when the bills are written do.
enum class Shape { Even, Real, RealBx, Real1M, RealByTime, Real1MByTime };

inline int billsOf(Shape shape) {
    return shape == Shape::Real1M || shape == Shape::Real1MByTime ? 10 * kBills : kBills;
}

inline qint64 utc(int y, int m, int d, int h = 0, int min = 0, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::UTC).toSecsSinceEpoch();
}

// One of the bench user's accounts, ordered by its id; a credit card has a limit of 20,000, its
// bill on the 5th and payment on the 25th.
inline Asset benchAccount(qint64 id, int type, int stype, double money, const QString& name) {
    Asset a(kUser);
    a.id = id;
    a.name = name;
    a.type = type;
    a.stype = stype;
    a.money = money;
    a.sort = int(id);
    a.createtime = utc(2020, 1, 1);
    if (type == Asset::Credit) {
        CreditInfo c;
        c.limit = 20000;
        c.statedate = 5;
        c.paydate2 = QStringLiteral("25");
        a.creditInfo = c;
    }
    return a;
}

inline Bill evenBill(qint64 id, qint64 time, int status) {
    Bill b;
    b.id = id;
    b.userid = kUser;
    b.time = time;
    b.createtime = time;
    b.updatetime = time;
    b.status = status;
    b.money = double(id % 9973) / 100.0;
    b.type = id % 10 == 0 ? Bill::Transfer : (id % 7 == 0 ? Bill::Income : Bill::Spend);
    b.cateid = b.type == Bill::Transfer ? std::nullopt : std::optional<qint64>(id % 30 + 1);
    if (b.type == Bill::Transfer) {
        b.fromid = id % 20 + 1;
        b.targetid = (id + 1) % 20 + 1;
    } else {
        b.assetid = id % 20 + 1;
    }
    b.remark = QStringLiteral("bill %1").arg(id);
    return b;
}

// Makes the spend reimbursable (type 5): every third reimbursed by a record (type 21), in full or
// in part, and every seventh refunded in part (type 20); the records and refunds go to bills.
inline void addReimbursable(Bill& b, QList<Bill>& bills) {
    b.type = Bill::Baoxiao;
    BillExtra e;
    if (b.id % 3 == 0) {
        Bill r = b;
        r.id = 10'000'000 + b.id;
        r.type = Bill::BaoxiaoRecord;
        r.time = b.time + 86'400;
        r.money = b.id % 2 ? b.money : double(qRound64(b.money * 50)) / 100.0;
        BillExtra re;
        re.bxsid = b.id;
        r.extra = re;
        e.bxs = IdAmountMap{{r.id, r.money}};
        bills << r;
    }
    if (b.id % 7 == 0) {
        Bill f = b;
        f.id = 20'000'000 + b.id;
        f.type = Bill::Refund;
        f.time = b.time + 3600;
        f.money = double(qRound64(b.money * 20)) / 100.0;
        BillExtra fe;
        fe.refundsid = b.id;
        f.extra = fe;
        e.rfds = IdAmountMap{{f.id, f.money}};
        bills << f;
    }
    b.extra = e;
}

inline void fillEven() {
    QList<Category> cats;
    for (int i = 1; i <= 30; ++i) {
        Category c(QStringLiteral("c%1").arg(i), 0);
        c.id = i;
        c.parentId = i > 10 ? (i % 10) + 1 : -1;
        c.level = i > 10 ? 2 : 1;
        c.bookId = -1;
        c.userid = kUser;
        cats << c;
    }
    CategoryDao().saveAll(cats);
    const qint64 start = utc(2020, 1, 1);
    const qint64 span = 5LL * 365 * 86'400;
    QList<Bill> bills;
    bills.reserve(kBills);
    for (int i = 0; i < kBills; ++i)
        bills << evenBill(i + 1, start + qint64(i) * (span / kBills), i % 33 == 0 ? 2 : 1);
    BillDao().saveAll(bills);
}

inline void fillReal(bool reimbursable = false, bool idsByTime = false) {
    QList<Category> cats;
    for (int i = 1; i <= 20; ++i) {
        Category c(QStringLiteral("cat%1").arg(i), 0);
        c.id = i;
        c.parentId = -1;
        c.level = 1;
        c.bookId = -1;
        c.userid = kUser;
        cats << c;
    }
    CategoryDao().saveAll(cats);
    QList<Bill> bills = bench_real_bills::make(kUser, kBills);
    if (idsByTime) {
        std::stable_sort(bills.begin(), bills.end(), [](const Bill& a, const Bill& b) { return a.time < b.time; });
        for (qsizetype i = 0; i < bills.size(); ++i)
            bills[i].id = i + 1;
    }
    if (reimbursable) {
        QRandomGenerator pick(11);
        QList<Bill> linked;
        for (Bill& b : bills)
            if (pick.bounded(10) == 0) addReimbursable(b, linked);
        bills << linked;
    }
    // Times are random: unless renumbered, id order says nothing about time order.
    BillDao().saveAll(bills);
}

// The real file's bills nine times more, copied by the database itself (no million bills in memory).
inline void fillReal1M(bool idsByTime = false) {
    fillReal(false, idsByTime);
    zdb::Database& db = DBProvider::db().database();
    QStringList cols, values;
    for (const zdb::Row& r : db.query(QStringLiteral("PRAGMA table_info(user_bill)"))) {
        const QString name = QString::fromStdString(r.at("name").get<std::string>());
        cols << name;
        values << (name == QLatin1String("id")       ? QStringLiteral("id+?1")
                   : name == QLatin1String("remark") ? QStringLiteral("'n'||(id+?1)")
                                                     : name);
    }
    for (int k = 1; k < 10; ++k)
        db.execute(QStringLiteral("INSERT INTO user_bill (%1) SELECT %2 FROM user_bill WHERE id<=%3")
                       .arg(cols.join(','), values.join(','))
                       .arg(kBills),
                   {qint64(k) * kBills});
}

inline QTemporaryDir& tempDir() {
    static QTemporaryDir dir;
    return dir;
}

// Opens (and fills once) the file of a shape. ZELVO_BENCH_DIR keeps both files between runs.
// ZELVO_BENCH_SQL=1 prints each distinct statement once, with its values, to run it in sqlite3.
inline void traceStatements() {
    if (qEnvironmentVariable("ZELVO_BENCH_SQL") != QLatin1String("1")) return;
    DBProvider::db().database().setTrace([](const QString& sql) {
        static QSet<QString> seen;
        if (!seen.contains(sql)) {
            seen.insert(sql);
            fprintf(stderr, "SQL: %s;\n", qPrintable(sql));
        }
    });
}

// The program's allocator thresholds, unless ZELVO_BENCH_MALLOC=default keeps glibc's moving ones.
inline void use(Shape shape) {
    static const bool tuned = [] {
        if (qEnvironmentVariable("ZELVO_BENCH_MALLOC") == QLatin1String("default")) return false;
        malloc_tuning::fixThresholds();
        return true;
    }();
    (void)tuned;
    static int open = -1;
    if (open == int(shape)) return;
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type >= QtWarningMsg) fprintf(stderr, "%s\n", qPrintable(msg));
    });
    const QString kept = qEnvironmentVariable("ZELVO_BENCH_DIR");
    const QString root = kept.isEmpty() ? tempDir().path() : kept;
    const QString dir = root + (shape == Shape::Even         ? QStringLiteral("/even")
                                : shape == Shape::Real       ? QStringLiteral("/real")
                                : shape == Shape::RealBx     ? QStringLiteral("/realbx")
                                : shape == Shape::Real1M     ? QStringLiteral("/real1m")
                                : shape == Shape::RealByTime ? QStringLiteral("/realt")
                                                             : QStringLiteral("/real1mt"));
    QDir().mkpath(dir);
    Session::setUserIdForTest(kUser);
    DBProvider::db().close();
    AppPaths::overrideDataDir(dir);
    open = int(shape);
    traceStatements();
    if (!DBProvider::db()
             .database()
             .query(QStringLiteral("SELECT id FROM user_bill WHERE id=?"), {billsOf(shape)})
             .isEmpty())
        return;
    if (shape == Shape::Even)
        fillEven();
    else if (shape == Shape::Real1M || shape == Shape::Real1MByTime)
        fillReal1M(shape == Shape::Real1MByTime);
    else
        fillReal(shape == Shape::RealBx, shape == Shape::RealByTime);
    DBProvider::db().database().exec(QStringLiteral("ANALYZE"));
    // Reopened, so that the cases start with the page cache of a process that only opened the
    // file; the freed memory of the fill goes back before each case (CasePeak).
    DBProvider::db().close();
    traceStatements();
}

// The case's own peak (bench_memory.h), with what SQLite took of it: sqlite_peak_MB is the most
// memory SQLite held at once while the case ran (its page cache and statements), cache_MB the
// page cache of the connection at the end.
class Peak {
public:
    explicit Peak(benchmark::State& s) : _state(s), _peak(s) {
        sqlite3_int64 cur = 0, high = 0;
        sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &cur, &high, 1);
    }
    ~Peak() {
        sqlite3_int64 cur = 0, high = 0;
        sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &cur, &high, 0);
        int cache = 0, unused = 0;
        sqlite3_db_status(DBProvider::db().database().handle(), SQLITE_DBSTATUS_CACHE_USED, &cache, &unused, 0);
        _state.counters["sqlite_peak_MB"] = double(high) / bench_memory::kMiB;
        _state.counters["cache_MB"] = double(cache) / bench_memory::kMiB;
    }
    Peak(const Peak&) = delete;
    Peak& operator=(const Peak&) = delete;

private:
    benchmark::State& _state;
    bench_memory::CasePeak _peak;
};

inline Shape shapeOf(const benchmark::State& state) { return state.range(0) ? Shape::Real : Shape::Even; }

// The files' user signed in (no server is reached: the hosts are the built-in ones).
inline void signInBenchUser() {
    KV::init();
    if (AccountManager::instance().isLogin()) return;
    auto user = std::make_shared<User>();
    user->id = kUser;
    user->name = QStringLiteral("Bench");
    AccountManager::instance().onPreLogin(user, QStringLiteral("bench-token"));
}

} // namespace bench_bill_files
