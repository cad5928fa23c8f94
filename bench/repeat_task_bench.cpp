// Repeat tasks over a real-use file of 100,000 bills plus 200 tasks, one of them with 1,000 bills
// of its own: the list's local read to its painted cards and the task's page to its painted bill
// rows.
#include "bean/bill.h"
#include "bean/repeat_task.h"
#include "bean/user.h"
#include "bench_app.h"
#include "bench_data_folder.h"
#include "bench_real_bills.h"
#include "core/account_manager.h"
#include "database/bill_dao.h"
#include "database/db_provider.h"
#include "database/repeat_task_dao.h"
#include "ui/cycle/pack_bills_view.h"
#include "ui/cycle/repeattask/detail/repeattask_detail_page.h"
#include "ui/cycle/repeattask/list/repeat_task_list_page.h"
#include "utils/app_paths.h"
#include "utils/database/sqlite_db.h"
#include "utils/events.h"
#include "utils/kv.h"
#include "utils/session.h"
#include "utils/time_gates.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <benchmark/benchmark.h>

namespace repeat_task_bench {

constexpr int kBills = 100'000;
constexpr int kTasks = 200;
constexpr int kPackBills = 1'000;
constexpr qint64 kPackId = 700'001;
const QString kUser = QStringLiteral("u1");

RepeatTask taskOf(int i) {
    static const char* kinds[] = {"day", "week", "month", "year", "bystep"};
    static const QStringList values[] = {{}, {"1", "3"}, {"1", "15", "32"}, {"3-15", "12-1"}, {"15"}};
    RepeatTask t;
    t.id = 2000 + i;
    t.userid = kUser;
    t.createtime = 1'700'000'000 + i;
    t.type = i % 7 == 0 ? 2 : 0;
    t.status = i % 9 == 0 ? 0 : 1;
    t.count = i;
    t.packid = i == 0 ? kPackId : 600'000 + i;
    RepeatTaskData d;
    d.start = QStringLiteral("2024-01-01");
    d.repeat = RepeatConfig{QString::fromLatin1(kinds[i % 5]), values[i % 5]};
    d.money = 100 + i;
    d.fee = i % 4 == 0 ? -5 : 0;
    d.remark = QStringLiteral("Task %1").arg(i);
    d.bookid = -1;
    d.cateid = 1 + i % 20;
    d.fromid = 1 + i % 10;
    d.time = QStringLiteral("9:0");
    t.data = d;
    return t;
}

void fill() {
    QList<Bill> bills = bench_real_bills::make(kUser, kBills);
    for (int i = 0; i < kPackBills; ++i) {
        Bill& b = bills[i * 97];
        b.packId = kPackId;
        b.platform = 120;
    }
    BillDao().saveAll(bills);
    QList<RepeatTask> tasks;
    for (int i = 0; i < kTasks; ++i)
        tasks << taskOf(i);
    RepeatTaskDao().replaceAllOfUser(kUser, tasks);
}

void open() {
    static bench_data_folder::Folder folder;
    folder.open(kUser, fill);
    // A fresh gate: the list shows its stored tasks and asks no server.
    gateStamp(gates::repeatTasks);
}

} // namespace repeat_task_bench

// The list page's local read of 200 tasks, their cards built, laid out and painted (the refresh
// the list makes on the event). The page's own 250 ms pause before its first read is not part
// of the case.
static void BM_RepeatTaskListLocalToPaintedCards(benchmark::State& state) {
    repeat_task_bench::open();
    QWidget w;
    auto* l = new QVBoxLayout(&w);
    l->setContentsMargins(0, 0, 0, 0);
    auto* page = new RepeatTaskListPage;
    l->addWidget(page);
    w.resize(int(state.range(0)), int(state.range(1)));
    w.show();
    while (page->cards().size() != repeat_task_bench::kTasks)
        QCoreApplication::processEvents();
    for (auto _ : state) {
        page->presenter()->sort(0, false);
        benchmark::DoNotOptimize(w.grab());
    }
    state.counters["cards"] = double(page->cards().size());
}

// A fresh page of the task with 1,000 bills, shown with its rows painted.
static void BM_RepeatTaskDetailToPaintedRows(benchmark::State& state) {
    repeat_task_bench::open();
    const RepeatTask task = repeat_task_bench::taskOf(0);
    int rows = 0;
    for (auto _ : state) {
        RepeatTaskDetailPage page(task);
        page.resize(int(state.range(0)), int(state.range(1)));
        page.show();
        benchmark::DoNotOptimize(page.grab());
        rows = page.billsView()->billCount();
    }
    state.counters["bills"] = rows;
}

BENCHMARK(BM_RepeatTaskListLocalToPaintedCards)->Args({1200, 700})->Args({390, 800})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepeatTaskDetailToPaintedRows)->Args({1200, 700})->Args({390, 800})->Unit(benchmark::kMillisecond);
