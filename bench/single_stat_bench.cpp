// The statistics of one item over the real-use 100,000-bill file, 1200 x 700: a first-level
// category with sub-categories and a member, each for a year, from the page made to its first
// painted rows; and a member tapped in the statistics page's side pane to the repainted month.
#include "bean/billlist/bill_list_model.h"
#include "database/book_dao.h"
#include "database/category_dao.h"
#include "ui/statistics/bill_stat_page.h"
#include "ui/statistics/category/single_stat_page.h"
#include "ui/statistics/stat_filter/bill_stat_filter_list.h"
#include "ui/widget/button/pressable_widget.h"
#include "utils/clock.h"
#include "utils/time_gates.h"

#include "bench_app.h"
#include "bench_bill_files.h"

#include <QtWidgets/QVBoxLayout>
#include <benchmark/benchmark.h>

namespace single_stat_bench {

using namespace bench_bill_files;

// Ids 101 to 103 sit at level 2 under parent 1, the id that BM_SingleStatCategoryYear gives its
// first-level item.
void addSubCategories() {
    QList<Category> subs;
    for (int i = 1; i <= 3; ++i) {
        Category c(QStringLiteral("sub%1").arg(i), 0);
        c.id = 100 + i;
        c.parentId = 1;
        c.level = 2;
        c.bookId = -1;
        c.userid = kUser;
        subs << c;
    }
    CategoryDao().saveAll(subs);
}

void openSingle(benchmark::State& state, const single_stat::Item& item) {
    benchApp();
    use(Shape::Real);
    signInBenchUser();
    addSubCategories();
    Clock::setFixed(QDateTime(QDate(2023, 12, 20), QTime(10, 0)));
    // The constructor of the page takes only the item, so the year is set on the shared provider
    // before the first page is made.
    single_stat::categoryDateProvider().get()->set(DateFilter::newYearFilter(2023));
    // Held until the function returns, across all the pages made and deleted in the loop.
    auto keep = single_stat::categoryDateProvider().get();
    qint64 rows = 0;
    for (auto _ : state) {
        QWidget w;
        auto* l = new QVBoxLayout(&w);
        l->setContentsMargins(0, 0, 0, 0);
        auto* page = new SingleStatPage(item);
        l->addWidget(page);
        w.resize(1200, 700);
        w.show();
        page->refreshData();
        // repaint() paints before it returns; update() would leave the painting to the event loop,
        // which this loop enters only while the timing is paused.
        w.repaint();
        rows = page->model()->rowCount();
        // Hiding, deleting and the events left over stay out of the measured time. The page is
        // deleted before the window, which then no longer has it as a child to delete.
        state.PauseTiming();
        w.hide();
        delete page;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
    // The fixed time is shared by the whole process, so it is lifted for the benchmarks that run
    // next.
    Clock::reset();
}

void BM_SingleStatCategoryYear(benchmark::State& state) {
    Category food(QStringLiteral("cat1"), 0);
    food.id = 1;
    food.parentId = -1;
    food.level = 1;
    food.bookId = -1;
    food.userid = kUser;
    openSingle(state, single_stat::ofCategory(food));
}

void BM_SingleStatMemberYear(benchmark::State& state) {
    openSingle(state, single_stat::ofMember(BookMember(-1, QString("Bench"), kUser)));
}

// The side pane of the month statistics: a tap on the member to the repainted page.
void BM_StatPaneMemberTap(benchmark::State& state) {
    benchApp();
    use(Shape::Real);
    signInBenchUser();
    Book book(-1, kUser);
    book.name = QStringLiteral("Bench");
    BookDao().insertOrReplace(book);
    BookMemberDao().saveAll({BookMember(-1, QString("Bench"), kUser), BookMember(-1, QString("Other"), "u2")}, -1);
    // The two values differ, so at least one of these calls passes something other than the value
    // stamped before.
    gateStamp(gates::bookList, QStringLiteral("1"));
    gateStamp(gates::bookList, QStringLiteral("0"));
    Clock::setFixed(QDateTime(QDate(2023, 6, 20), QTime(10, 0)));
    QWidget w;
    auto* l = new QVBoxLayout(&w);
    l->setContentsMargins(0, 0, 0, 0);
    auto* page = new BillStatPage(DateFilter::create(2023, {.month = 6}));
    l->addWidget(page);
    w.resize(1200, 700);
    w.show();
    // Returns once the page counts n results, or after 4000 passes. The 5 is an upper limit in
    // milliseconds: a pass with no events pending ends sooner.
    const auto waitResults = [&](int n) {
        for (int i = 0; i < 4000 && page->results() < n; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    waitResults(1);
    PressableWidget* chip = nullptr;
    // The pane and its chip may come later than the first result, so they are polled for.
    for (int i = 0; i < 400 && !chip; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (page->filterPane()) chip = page->filterPane()->memberList()->chipOf(kUser);
    }
    if (!chip) {
        state.SkipWithError("no member chip");
        return;
    }
    for (auto _ : state) {
        // Read before the click, so that only a newer result ends the wait: with 1 result so far,
        // it waits for the second.
        const int before = page->results();
        // Looked up anew each round, so the loop does not rely on the chip found above outliving a
        // new result.
        page->filterPane()->memberList()->chipOf(kUser)->click();
        waitResults(before + 1);
        w.repaint();
    }
    Clock::reset();
}

BENCHMARK(BM_SingleStatCategoryYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SingleStatMemberYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatPaneMemberTap)->Unit(benchmark::kMillisecond);

} // namespace single_stat_bench
