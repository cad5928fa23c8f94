// The category manager over a real-use file of 100,000 bills in 20 categories (about 5,000 each):
// a tab's first painted cards, the deletion check's local count and the local delete with a
// replacement (the row and the move of its bills in one transaction).
#include "bean/bill.h"
#include "bench_app.h"
#include "bench_real_bills.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "database/db_provider.h"
#include "database/log_checkpoints.h"
#include "logic/category/manage_presenter.h"
#include "ui/category/category_manage_page.h"
#include "utils/app_paths.h"
#include "utils/database/sqlite_db.h"
#include "utils/session.h"

#include <QtCore/QDateTime>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

namespace category_bench {

constexpr int kBills = 100'000;
constexpr int kCategories = 20;
const QString kUser = QStringLiteral("u1");

QList<Category> categories() {
    QList<Category> cats;
    for (int i = 1; i <= kCategories + 1; ++i) { // the last one stays unused: the replacement
        Category c(QStringLiteral("cat%1").arg(i), 0);
        c.id = i;
        c.parentId = -1;
        c.level = 1;
        c.sort = i;
        c.bookId = -1;
        c.userid = kUser;
        c.icon = QStringLiteral("cateic_gouwu.png");
        cats << c;
    }
    return cats;
}

void fill() {
    CategoryDao().saveAll(categories());
    const QList<Bill> bills = bench_real_bills::make(kUser, kBills, kCategories, [](Bill& b) {
        if (b.id % 50 == 0) b.status = Bill::Changed;
    });
    BillDao().saveAll(bills);
    DBProvider::db().database().exec(QStringLiteral("ANALYZE"));
}

QTemporaryDir& tempDir() {
    static QTemporaryDir dir;
    return dir;
}

void open() {
    static bool filled = false;
    Session::setUserIdForTest(kUser);
    if (filled) return;
    DBProvider::db().close();
    AppPaths::overrideDataDir(tempDir().path());
    fill();
    filled = true;
}

} // namespace category_bench

using namespace category_bench;

// Reading a tab's tree and building its cards, up to the first paint.
static void BM_CategoryTabFirstCards(benchmark::State& state) {
    benchApp();
    open();
    for (auto _ : state) {
        CateManageSinglePage tab({.type = 0, .book = Book::newDefaultBook()});
        tab.resize(390, 800);
        tab.show();
        tab.reload();
        benchmark::DoNotOptimize(tab.grab());
    }
}

static void BM_CategoryDeleteCheckLocalCount(benchmark::State& state) {
    open();
    ManagePresenter p;
    for (auto _ : state)
        benchmark::DoNotOptimize(p.localBillCount(7));
    state.counters["bills"] = double(p.localBillCount(7));
}

// The row delete and the move of about 5,000 bills to the replacement, in one transaction; each
// run moves them back outside the timing and lets the log checkpoint that started finish, so
// each delete starts as a user's does, with no checkpoint running.
static void BM_CategoryLocalDeleteWithReplacement(benchmark::State& state) {
    open();
    CategoryDao dao;
    const Category seven = categories()[6];
    for (auto _ : state) {
        ManagePresenter().removeLocally(7, kCategories + 1, std::nullopt);
        state.PauseTiming();
        dao.insertOrReplace(seven);
        BillDao().updateFieldsBy({QStringLiteral("cateid")}, {kCategories + 1}, zdb::Row{{"cateid", 7}});
        log_checkpoints::waitForRunning();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_CategoryTabFirstCards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CategoryDeleteCheckLocalCount)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CategoryLocalDeleteWithReplacement)->Unit(benchmark::kMillisecond);
