// The bill entry over a 100,000-bill file shaped like real use (random times over five years, 20
// categories, 10 accounts): opening the page to its first painted frame with the spend grid and
// the account last used with the first category, and saving one spend (commit and "bill.add").
#include "bean/user.h"
#include "bench_real_bills.h"
#include "core/account_manager.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "database/db_provider.h"
#include "ui/bill/submit/submit_bill_page.h"
#include "ui/bill/submit/submit_bill_presenter.h"
#include "utils/app_paths.h"
#include "utils/database/sqlite_db.h"
#include "utils/events.h"
#include "utils/session.h"

#include "bench_app.h"

#include <QtCore/QDir>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <benchmark/benchmark.h>

namespace bill_entry_bench {

constexpr int kBills = 100'000;
const QString kUser = QStringLiteral("u1");

// The ids 1..20 and 1..10 must cover what bench_real_bills::make draws: cateid from 1 to 20 by
// default, assetid from 1 to 10. With fewer rows here, some bills would point at a missing
// category or account.
void fill() {
    QList<Category> cats;
    for (int i = 1; i <= 20; ++i) {
        Category c(QStringLiteral("cat%1").arg(i), 0);
        c.id = i;
        c.bookId = -1;
        c.userid = kUser;
        c.sort = i;
        cats << c;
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
    const QList<Bill> bills = bench_real_bills::make(kUser, kBills);
    BillDao().saveAll(bills);
    // Run after the rows are in, since the planner's statistics describe the tables as they are at
    // that moment.
    DBProvider::db().database().exec(QStringLiteral("ANALYZE"));
}

// The real-use file, filled once per process (ZELVO_BENCH_DIR keeps it), with u1 signed in.
void use() {
    // Both benchmarks call this, and again for each repetition; later calls return here.
    static bool ready = false;
    if (ready) return;
    ready = true;
    // Static because the folder is deleted with this object, while the database in it is used long
    // after this call.
    static QTemporaryDir tmp;
    const QString kept = qEnvironmentVariable("ZELVO_BENCH_DIR");
    const QString dir = (kept.isEmpty() ? tmp.path() : kept) + QStringLiteral("/entry");
    QDir().mkpath(dir);
    Session::setUserIdForTest(kUser);
    auto user = std::make_shared<User>();
    user->id = kUser;
    AccountManager::instance().onPreLogin(user, QStringLiteral("token"));
    DBProvider::db().close();
    AppPaths::overrideDataDir(dir);
    // Bills are saved last, so a kept folder that has bill 100000, the highest id made, counts as
    // filled.
    if (DBProvider::db().database().query(QStringLiteral("SELECT id FROM user_bill WHERE id=?"), {kBills}).isEmpty())
        fill();
}

// Lets the presenter run without a page, so the save timing holds no widget work.
struct NoView : ISubmitBillView {
    void updateCalculateValue(const QString&) override {}
    void setRemarkText(const QString&) override {}
    void showFeeLayout(bool) override {}
    bool openCurrencyConvert(const std::optional<QString>&) override { return false; }
    void closePage() override {}
    void rebuild() override {}
};

} // namespace bill_entry_bench

using namespace bill_entry_bench;

static void BM_EntryOpenToFirstFrame(benchmark::State& state) {
    benchApp();
    use();
    for (auto _ : state) {
        auto* page = new SubmitBillPage({});
        page->resize(1200, 700);
        page->show();
        // Handling one event can post others, so a single pass may end before the page is painted.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        benchmark::DoNotOptimize(page->presenter().getChooseAsset());
        // Tearing the page down is left out of the time, and its events are drained before the
        // next page opens.
        state.PauseTiming();
        delete page;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EntryOpenToFirstFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

static void BM_EntrySpendSave(benchmark::State& state) {
    benchApp();
    use();
    NoView view;
    SubmitBillPresenter p(&view, {}, {.startPush = [] {}});
    // With no page to drive the presenter, its opening steps are called by hand before anything is
    // picked.
    p.start();
    p.afterFirstFrame();
    Category c(QStringLiteral("cat1"), 0);
    c.id = 1;
    c.bookId = -1;
    p.categoryNotifier(0)->select(c);
    p.onAssetPicked(AssetDao().findById(1));
    int heard = 0;
    const auto token = listen(events::billAdd, [&heard](const Bill&) { ++heard; });
    for (auto _ : state) {
        p.onKeypadChange(10, QStringLiteral("10"));
        benchmark::DoNotOptimize(p.onSave(true));
    }
    // The listener holds a reference to the local heard, so it must be gone before this function
    // returns.
    unlisten(events::billAdd, token);
    // A plain total for the run: 50 iterations whose saves each send one event give 50.
    state.counters["bills_heard"] = heard;
}
BENCHMARK(BM_EntrySpendSave)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
