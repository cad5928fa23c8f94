// The home lists over the real-use 100,000-bill file (bench_bill_files.h): the phone list's
// reload of a month and of all time to its first painted rows, a month switch, the scroll to the
// end of all time, the desktop home of a month (with the budget panel, chart and table) and the
// calendar view's month. Peaks are reported.
#include "bean/billlist/bill_list_model.h"
#include "bean/billlist/home_page_data_list.h"
#include "bean/user.h"
#include "core/account_manager.h"
#include "core/book_manager.h"
#include "logic/budget/home_budget_loader_logic.h"
#include "logic/budget/home_budget_provider.h"
#include "logic/state/home_data_loader_logic.h"
#include "logic/state/home_state_provider.h"
#include "logic/weekly/weekly_entry_provider.h"
#include "ui/calendarhub/calendar_hub_page.h"
#include "ui/home_page/budget/budget_entry_for_mobile.h"
#include "ui/home_page/dashboard/main_dashboard_page.h"
#include "ui/home_page/mainbilllist/main_bill_list_for_mobile.h"
#include "ui/home_page/mainbilllist/main_bill_list_for_pc.h"
#include "ui/home_page/weeklyentry/weekly_entry_widget.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "utils/clock.h"
#include "utils/kv.h"
#include "utils/time_gates.h"

#include "bench_app.h"
#include "bench_bill_files.h"

#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>
#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

namespace home_list_bench {

using namespace bench_bill_files;
// Other benchmarks of the batch name a user of their own.
using bench_bill_files::kUser;

// The real file, with its user signed in (no server is reached: the hosts are the built-in ones).
void openReal() {
    benchApp();
    use(Shape::Real);
    signInBenchUser();
}

DateFilter month(int y, int m) { return DateFilter::create(y, {.month = m}); }

// The phone list's budget and weekly cards, on a day of June 2023 (so the weekly card shows).
struct HomeCards {
    HomeCards() {
        static const bool installed = [] {
            BudgetEntryForMobile::install();
            installHomeBudgetProviders();
            WeeklyEntryWidget::install();
            weekly_entry::installWeeklyEntryProviders();
            return true;
        }();
        (void)installed;
        Clock::setFixed(QDateTime(QDate(2023, 6, 14), QTime(12, 0)));
        // The budgets count as fetched: no server is reached.
        for (int m : {6, 7})
            gateStamp(gates::budgets,
                      HomeBudgetLoader::refreshKeySuffix(BookManager::instance().currentBook(), month(2023, m)));
    }
    ~HomeCards() { Clock::reset(); }
};

struct Window {
    QWidget w;
    explicit Window(QWidget* content, QSize size) {
        auto* l = new QVBoxLayout(&w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(content);
        w.resize(size);
        w.show();
        QCoreApplication::processEvents();
    }
};

// Reloads the list for the period and paints the window.
void loadAndPaint(MainBillListForMobile* list, Window& win, const DateFilter& f) {
    home_providers::homeTimeProvider().set(f);
    QCoro::waitFor(list->notifier().refreshData());
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(win.w.grab());
}

// Moves the home to another period as the month head does and paints the window into its own
// backing store, as the shown window paints (not into a new picture each time): the list's own
// period listener reads it (no second read of its own; a period already set is read once).
void switchAndPaint(MainBillListForMobile* list, Window& win, const DateFilter& f) {
    if (home_providers::homeTimeProvider().value() == f)
        QCoro::waitFor(list->notifier().refreshData());
    else
        home_providers::homeTimeProvider().set(f);
    for (int i = 0; i < 1000 && !(list->notifier().monthData()->dateFilter == f); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    win.w.repaint();
}

void BM_HomeMonthFirstRows(benchmark::State& state) {
    openReal();
    HomeCards cards;
    auto* list = new MainBillListForMobile;
    Window win(list, {390, 800});
    bench_memory::CasePeak peak(state);
    for (auto _ : state)
        loadAndPaint(list, win, month(2023, 6));
    state.counters["rows"] = list->model()->rowCount();
}

void BM_HomeSwitchMonth(benchmark::State& state) {
    openReal();
    auto* list = new MainBillListForMobile;
    Window win(list, {390, 800});
    bench_memory::CasePeak peak(state);
    int i = 0;
    for (auto _ : state)
        switchAndPaint(list, win, month(2023, 6 + (i++ % 2)));
}

void BM_HomeAllTimeFirstRows(benchmark::State& state) {
    openReal();
    auto* list = new MainBillListForMobile;
    Window win(list, {390, 800});
    bench_memory::CasePeak peak(state);
    for (auto _ : state)
        loadAndPaint(list, win, DateFilter::newAllFilter());
    state.counters["rows"] = list->model()->rowCount();
}

void BM_HomeAllTimeScrollToEnd(benchmark::State& state) {
    openReal();
    auto* list = new MainBillListForMobile;
    Window win(list, {390, 800});
    loadAndPaint(list, win, DateFilter::newAllFilter());
    QScrollBar* bar = list->list()->listView()->verticalScrollBar();
    bench_memory::CasePeak peak(state);
    int i = 0;
    for (auto _ : state) {
        bar->setValue(i++ % 2 ? 0 : bar->maximum());
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(list->list()->listView()->viewport()->grab());
    }
    state.counters["widgets"] = double(list->findChildren<QWidget*>().size());
}

void BM_DesktopHomeMonth(benchmark::State& state) {
    openReal();
    HomeCards cards;
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new MainDashBoardPage, 5);
    h->addWidget(new MainBillListForPC, 3);
    Window win(row, {1200, 700});
    bench_memory::CasePeak peak(state);
    int i = 0;
    for (auto _ : state) {
        const DateFilter f = month(2023, 6 + (i++ % 2));
        home_providers::homeTimeProvider().set(f);
        home_data_loader::loadData(f);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        benchmark::DoNotOptimize(win.w.grab());
    }
}

void BM_CalendarHubMonth(benchmark::State& state) {
    openReal();
    auto* page = new CalendarHubPage(2023, 6);
    Window win(page, {390, 800});
    while (!page->loaded())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    bench_memory::CasePeak peak(state);
    int i = 0;
    for (auto _ : state) {
        page->onMonthChosen(month(2023, 6 + (i++ % 2)));
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(win.w.grab());
    }
}

} // namespace home_list_bench

BENCHMARK(home_list_bench::BM_HomeMonthFirstRows)->Unit(benchmark::kMillisecond);
BENCHMARK(home_list_bench::BM_HomeSwitchMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(home_list_bench::BM_HomeAllTimeFirstRows)->Unit(benchmark::kMillisecond);
BENCHMARK(home_list_bench::BM_HomeAllTimeScrollToEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(home_list_bench::BM_DesktopHomeMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(home_list_bench::BM_CalendarHubMonth)->Unit(benchmark::kMillisecond);
