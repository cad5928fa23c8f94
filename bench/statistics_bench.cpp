// The reads behind the home list, the statistics, the budget and the search, over 100,000 bills on
// two files: "even" (ids in time order, evenly spaced times) and "real" (random times over five
// years, ids not in time order, 20 flat categories, 10 accounts, remarks "n<id>"). Each case
// reports the peak resident memory of the process while it ran.
#include "bean/billlist/home_page_data_list.h"
#include "bean/filter/date_filter.h"
#include "bean/stat/bill_stat_item.h"
#include "bean/stat/stat_rows.h"
#include "core/app_paths.h"
#include "core/database/sqlite_db.h"
#include "core/session.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "database/db_provider.h"
#include "utils/malloc_tuning.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

namespace statistics_bench {

constexpr int kBills = 100'000;
const QString kUser = QStringLiteral("u1");

enum class Shape { Even, Real };

qint64 utc(int y, int m, int d, int h = 0, int min = 0, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::UTC).toSecsSinceEpoch();
}

// VmHWM after clear_refs 5: the peak since the reset, so each case gets its own peak.
void resetPeak() {
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}
double statusMb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(in, line)) {
        if (line.rfind(prefix, 0) == 0) return std::stod(line.substr(prefix.size())) / 1024.0;
    }
    return 0;
}

Bill evenBill(qint64 id, qint64 time, int status) {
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

void fillEven() {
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

void fillReal() {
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
    QRandomGenerator rng(7);
    const qint64 start = utc(2020, 1, 1);
    const qint64 span = utc(2025, 1, 1) - start;
    std::vector<qint64> ids(kBills);
    std::iota(ids.begin(), ids.end(), 1);
    QList<Bill> bills;
    bills.reserve(kBills);
    for (qint64 id : ids) {
        Bill b;
        b.id = id;
        b.userid = kUser;
        b.time = start + qint64(rng.bounded(quint32(span)));
        b.createtime = b.updatetime = b.time;
        b.status = 1;
        b.type = Bill::Spend;
        b.money = double(rng.bounded(20000)) / 100.0;
        b.cateid = rng.bounded(1, 21);
        b.assetid = rng.bounded(1, 11);
        b.remark = QStringLiteral("n%1").arg(id);
        bills << b;
    }
    // Times are random, so id order says nothing about time order.
    BillDao().saveAll(bills);
}

QTemporaryDir& tempDir() {
    static QTemporaryDir dir;
    return dir;
}

// Opens (and fills once) the file of a shape. ZELVO_BENCH_DIR keeps both files between runs.
// ZELVO_BENCH_SQL=1 prints each distinct statement once, with its values, to run it in sqlite3.
void traceStatements() {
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
void use(Shape shape) {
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
    const QString dir = root + (shape == Shape::Even ? QStringLiteral("/even") : QStringLiteral("/real"));
    QDir().mkpath(dir);
    Session::setUserIdForTest(kUser);
    DBProvider::db().close();
    AppPaths::overrideDataDir(dir);
    open = int(shape);
    traceStatements();
    if (!DBProvider::db().database().query(QStringLiteral("SELECT id FROM user_bill WHERE id=?"), {kBills}).isEmpty())
        return;
    if (shape == Shape::Even)
        fillEven();
    else
        fillReal();
    DBProvider::db().database().exec(QStringLiteral("ANALYZE"));
}

struct Peak {
    explicit Peak(benchmark::State& s) : state(s) {
        resetPeak();
        base = statusMb("VmRSS");
    }
    ~Peak() {
        state.counters["peak_MB"] = statusMb("VmHWM");
        state.counters["growth_MB"] = statusMb("VmHWM") - base;
    }
    benchmark::State& state;
    double base = 0;
};

Shape shapeOf(const benchmark::State& state) { return state.range(0) ? Shape::Real : Shape::Even; }

void BM_MonthListAndHomeGroups(benchmark::State& state) {
    use(shapeOf(state));
    Peak peak(state);
    BillDao dao;
    const DateFilter filter = DateFilter::create(2023, {.month = 6});
    size_t n = 0;
    for (auto _ : state) {
        QList<Bill> bills = dao.listByTime(kUser, {-1}, utc(2023, 6, 1), utc(2023, 6, 30, 23, 59, 59));
        HomePageDataList home(filter);
        home.refresh(bills, filter);
        n = bills.size();
        benchmark::DoNotOptimize(home.totalSpend());
    }
    state.counters["bills"] = double(n);
    state.counters["bill_bytes"] = double(sizeof(Bill));
}

// What the statistics engine does with a year: each bill's contribution into the total and its
// category row.
void BM_YearSpendByCategoryFromList(benchmark::State& state) {
    use(shapeOf(state));
    Peak peak(state);
    BillDao dao;
    size_t rows = 0;
    for (auto _ : state) {
        const QList<Bill> bills = dao.listByTime(kUser, {-1}, utc(2023, 1, 1), utc(2023, 12, 31, 23, 59, 59));
        StatSet total;
        QHash<qint64, CategoryStat> cates;
        for (const Bill& b : bills) {
            const BillStatItem item = BillStatItem::fromBill(b);
            total.copy(item.statSet);
            if (b.category && item.statSet.pureSpend > 0 && b.isAllSpend()) {
                auto it = cates.find(b.cateid.value_or(-1));
                if (it == cates.end()) it = cates.insert(b.cateid.value_or(-1), CategoryStat(b.category));
                it->statSet.addPureSpend(item.statSet.pureSpend);
            }
        }
        rows = size_t(cates.size());
        benchmark::DoNotOptimize(total.totalSpend());
    }
    state.counters["categories"] = double(rows);
}

void BM_AllTimeTotalFromList(benchmark::State& state) {
    use(shapeOf(state));
    Peak peak(state);
    BillDao dao;
    double spend = 0;
    for (auto _ : state) {
        const QList<Bill> bills = dao.listByTime(kUser, {-1}, 0, utc(9999, 12, 31, 23, 59, 59));
        StatSet total;
        for (const Bill& b : bills)
            total.copy(BillStatItem::fromBill(b).statSet);
        spend = total.totalSpend();
    }
    state.counters["spend"] = spend;
}

// The same through the statistic sets of the period: summed by the database where exact.
void BM_YearSpendByCategory(benchmark::State& state) {
    use(shapeOf(state));
    Peak peak(state);
    BillDao dao;
    size_t rows = 0;
    for (auto _ : state) {
        const BillStats stats = dao.statByTime(kUser, {-1}, utc(2023, 1, 1), utc(2023, 12, 31, 23, 59, 59));
        QHash<qint64, CategoryStat> cates;
        for (const BillCategorySum& g : stats.categories) {
            if (!g.category || g.booked <= 0 || (g.type != Bill::Spend && g.type != Bill::InterestSpend)) continue;
            auto it = cates.find(g.cateid.value_or(-1));
            if (it == cates.end()) it = cates.insert(g.cateid.value_or(-1), CategoryStat(g.category));
            it->statSet.pureSpend += g.booked;
            it->statSet.spendCount += g.bookedCount;
        }
        rows = size_t(cates.size());
        benchmark::DoNotOptimize(stats.total.totalSpend());
    }
    state.counters["categories"] = double(rows);
}

void BM_AllTimeTotal(benchmark::State& state) {
    use(shapeOf(state));
    Peak peak(state);
    BillDao dao;
    double spend = 0;
    for (auto _ : state)
        spend = dao.statByTime(kUser, {-1}, 0, utc(9999, 12, 31, 23, 59, 59)).total.totalSpend();
    state.counters["spend"] = spend;
}

// Every bill one by one, streamed without a list.
void BM_AllTimeTotalStreamed(benchmark::State& state) {
    use(shapeOf(state));
    Peak peak(state);
    BillDao dao;
    double spend = 0;
    for (auto _ : state) {
        StatSet total;
        dao.forEachByTime(kUser, {-1}, 0, utc(9999, 12, 31, 23, 59, 59), {},
                          [&](const Bill& b) { total.copy(BillStatItem::fromBill(b).statSet); });
        spend = total.totalSpend();
    }
    state.counters["spend"] = spend;
}

void BM_RemarkSearch(benchmark::State& state) {
    use(shapeOf(state));
    Peak peak(state);
    BillDao dao;
    BillSearchQuery q;
    q.keyword = state.range(0) ? QStringLiteral("n9999") : QStringLiteral("bill 9999");
    q.bookIds = {-1};
    size_t n = 0;
    for (auto _ : state)
        n = dao.search(kUser, q).size();
    state.counters["bills"] = double(n);
}

// range(0): 0 the even file, 1 the real-use file.
BENCHMARK(BM_MonthListAndHomeGroups)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearSpendByCategoryFromList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllTimeTotalFromList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearSpendByCategory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllTimeTotal)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllTimeTotalStreamed)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemarkSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace statistics_bench
