// The desktop home as a person meets it, over the real-use 100,000-bill file: the home page
// listening to the bus (its dashboard and the list with the calendar card shown, 1200 x 700),
// a spend saved as the bill entry saves it until the list shows it painted, and the calendar
// head's month switch until painted. Each step runs as event-loop turns: the step's own turn,
// then the turns of what it posted until none is left (deferred deletions run in each, as in the
// running loop); the paint is Qt's own update request among them, which paints only what changed (list_paints counts the list's paints, so a round
// that did not paint the list shows). longest_turn_ms is the longest turn (the longest the window
// could not answer), averaged over the iterations; full_paint_ms, outside the timing, is what a
// repaint of the whole window costs, for comparison.
#include "bean/bill.h"
#include "bean/billlist/bill_list_model.h"
#include "core/bills/ledger.h"
#include "core/book_manager.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "database/db_provider.h"
#include "logic/state/home_state_provider.h"
#include "ui/base/navigator.h"
#include "ui/bill/submit/submit_bill_page.h"
#include "ui/bill/submit/submit_bill_presenter.h"
#include "ui/home_page/dashboard/main_dashboard_page.h"
#include "ui/home_page/mainbilllist/calendar_dashboard_daily.h"
#include "ui/home_page/mainbilllist/main_bill_list_for_pc.h"
#include "ui/home_page/pc/home_page_for_pc.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "utils/database/sqlite_db.h"
#include "utils/events.h"

#include "bench_app.h"
#include "bench_bill_files.h"
#include "bench_requests.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QElapsedTimer>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <benchmark/benchmark.h>

namespace home_screen_bench {

using namespace bench_bill_files;
using bench_bill_files::kUser;

DateFilter screenMonth(int y, int m) { return DateFilter::create(y, {.month = m}); }

// The application and the signed-in real file, before any widget.
struct RealFileApp {
    RealFileApp() {
        benchApp();
        use(Shape::Real);
        signInBenchUser();
    }
};

// The home window, shown and settled on a month of the file.
struct HomeWindow : RealFileApp {
    QWidget w;
    HomePageForPC* home = nullptr;
    Navigator* nav = nullptr;
    HomeWindow() {
        main_bill_list_pc::registerSlot();
        main_dashboard::registerSlot();
        home_providers::homeTimeProvider().set(screenMonth(2023, 6));
        auto* l = new QVBoxLayout(&w);
        l->setContentsMargins(0, 0, 0, 0);
        home = new HomePageForPC;
        nav = new Navigator(home);
        l->addWidget(nav);
        w.resize(1200, 700);
        w.show();
        settle();
    }
    static void settle() {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
};

// Counts the paint events of one widget.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Turns of the event loop after a step: what the step posted, each processEvents one turn,
// until a turn finds nothing to do. The paint of what changed is one of them.
class Turns {
public:
    void step(const std::function<void()>& fn) {
        QElapsedTimer t;
        t.start();
        fn();
        stepNs = t.nsecsElapsed();
        note(stepNs);
    }
    void drain() {
        for (int i = 0; i < 50; ++i) {
            QElapsedTimer t;
            t.start();
            const bool did = QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents);
            QCoreApplication::sendPostedEvents();
            // As the running loop does: widgets let go by deleteLater() go, not pile up.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            note(t.nsecsElapsed());
            ++count;
            if (!did) break;
        }
    }
    qint64 stepNs = 0;
    int count = 0;
    double longestMs() const { return double(_longest) / 1e6; }

private:
    void note(qint64 ns) { _longest = std::max(_longest, ns); }
    qint64 _longest = 0;
};

// The turns of every round, averaged into the case's counters.
struct TurnTotals {
    double longest = 0, step = 0, count = 0, fullPaint = 0, listPaints = 0;
    void add(const Turns& t, int paintsOfList) {
        longest += t.longestMs();
        step += double(t.stepNs) / 1e6;
        count += t.count;
        listPaints += paintsOfList;
    }
    // A repaint of the whole window, untimed.
    void paintWhole(benchmark::State& state, QWidget& w) {
        state.PauseTiming();
        QElapsedTimer t;
        t.start();
        w.repaint();
        fullPaint += double(t.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
    }
    void report(benchmark::State& state) const {
        const double n = double(state.iterations());
        state.counters["longest_turn_ms"] = longest / n;
        state.counters["step_ms"] = step / n;
        state.counters["turns"] = count / n;
        state.counters["full_paint_ms"] = fullPaint / n;
        state.counters["list_paints"] = listPaints / n;
    }
};

// The spend is saved as a person saves it: the entry page open over the home with an amount, a
// category and an account, Save pressed; the presenter writes through the ledger, the page's
// route closes, the push starts (against a closed loopback port, so it fails at once), and the
// home shows the bill.
void BM_HomeScreenSaveSpend(benchmark::State& state) {
    HomeWindow win;
    auto* list = win.home->findChild<MainBillListForPC*>();
    if (!list || !list->dailyCard()) {
        state.SkipWithError("the desktop home has no list or calendar card");
        return;
    }
    bench_requests::pointRequestsAt(QStringLiteral("http://127.0.0.1:9/"));
    PaintCount listPaints(list->findChild<RefreshListView*>()->listView()->viewport());
    bench_memory::CasePeak peak(state);
    TurnTotals totals;
    const std::optional<Category> category = CategoryDao().findById(3);
    std::optional<Asset> account = AssetDao().findById(std::optional<qint64>(2));
    if (!account) { // the real file has no accounts: one to pay from, so the save moves a balance
        ledger::Write().putAsset(benchAccount(2, 1, 12, 5000, QStringLiteral("Wallet"))).push(false).commit();
        account = AssetDao().findById(std::optional<qint64>(2));
    }
    if (!category || !account) {
        state.SkipWithError("the real file has no category 3 or account 2");
        return;
    }
    int saved = 0, closed = 0;
    qint64 lastId = -1;
    const auto token = listen(events::billAdd, [&saved, &lastId](const Bill& b) {
        ++saved;
        lastId = b.id;
    });
    for (auto _ : state) {
        state.PauseTiming();
        auto* page = new SubmitBillPage({.billTime = QDateTime::fromSecsSinceEpoch(utc(2023, 6, 14, 12, 0))});
        win.nav->push(page);
        HomeWindow::settle();
        SubmitBillPresenter& p = page->presenter();
        p.categoryNotifier(0)->select(*category);
        p.onAssetPicked(account);
        p.onKeypadChange(12.5, QStringLiteral("12.5"));
        HomeWindow::settle();
        const int paintsBefore = listPaints.paints;
        state.ResumeTiming();

        Turns turns;
        turns.step([&] { benchmark::DoNotOptimize(p.onSave(false)); });
        turns.drain();
        totals.add(turns, listPaints.paints - paintsBefore);
        totals.paintWhole(state, win.w);

        state.PauseTiming();
        if (win.nav->depth() == 0) ++closed;
        // The next save meets the same month: the bill goes again, out of sight of the home.
        if (lastId > 0) ledger::Write().erase({lastId}).push(false).commit();
        lastId = -1;
        home_providers::homeTimeProvider().set(screenMonth(2023, 7));
        HomeWindow::settle();
        home_providers::homeTimeProvider().set(screenMonth(2023, 6));
        HomeWindow::settle();
        state.ResumeTiming();
    }
    unlisten(events::billAdd, token);
    totals.report(state);
    state.counters["rows"] = list->model()->rowCount();
    state.counters["bills_heard"] = saved;
    state.counters["pages_closed"] = closed;
}

void BM_HomeScreenMonthSwitch(benchmark::State& state) {
    HomeWindow win;
    auto* list = win.home->findChild<MainBillListForPC*>();
    if (!list || !list->dailyCard()) {
        state.SkipWithError("the desktop home has no list or calendar card");
        return;
    }
    PaintCount listPaints(list->findChild<RefreshListView*>()->listView()->viewport());
    bench_memory::CasePeak peak(state);
    TurnTotals totals;
    int i = 0;
    for (auto _ : state) {
        Turns turns;
        const int paintsBefore = listPaints.paints;
        const DateFilter f = screenMonth(2023, 6 + (++i % 2));
        turns.step([&] { home_providers::homeTimeProvider().set(f); });
        turns.drain();
        totals.add(turns, listPaints.paints - paintsBefore);
        totals.paintWhole(state, win.w);
    }
    totals.report(state);
}

} // namespace home_screen_bench

BENCHMARK(home_screen_bench::BM_HomeScreenSaveSpend)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(home_screen_bench::BM_HomeScreenMonthSwitch)->Iterations(30)->Unit(benchmark::kMillisecond);
