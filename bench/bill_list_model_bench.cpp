#include "bean/billlist/bill_list_model.h"
#include "logic/state/home_state_provider.h"
#include "ui/parts/bill/batch/bill_batch_list_binding.h"
#include "ui/parts/bill/batch/bill_batch_provider.h"
#include "ui/parts/bill/bill_item.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/refreshlist/refresh_list_view.h"

#include "bench_app.h"
#include "bench_memory.h"

#include <benchmark/benchmark.h>

#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

#include <memory>

namespace bill_list_model_bench {

// Newest first, as the bill table pages them: about 40 bills a day.
QList<Bill> pagesOfBills(int count) {
    QRandomGenerator rng(7);
    QList<Bill> bills;
    bills.reserve(count);
    qint64 t = QDateTime(QDate(2025, 1, 1), QTime(0, 0)).toSecsSinceEpoch();
    for (int i = 0; i < count; ++i) {
        t -= rng.bounded(60, 4000);
        Bill b;
        b.id = 2000000 + i;
        b.time = t;
        b.type = rng.bounded(100) < 80 ? Bill::Spend : Bill::Income;
        b.money = double(rng.bounded(1, 100000)) / 100.0;
        b.assetid = rng.bounded(1, 6);
        b.remark = QStringLiteral("bill %1").arg(i);
        bills.append(std::move(b));
    }
    return bills;
}

const QList<Bill>& allBills() {
    static const QList<Bill> bills = pagesOfBills(100000);
    return bills;
}

// The same bills as the lists show them: categories with parents, tags, images, fees and
// accounts (captions) on some.
QList<Bill> richBills(int count) {
    QList<Bill> bills = pagesOfBills(count);
    auto parent = std::make_shared<Category>(QStringLiteral("Daily"), 0);
    QList<std::shared_ptr<const Category>> cats;
    for (int i = 0; i < 20; ++i) {
        auto c = std::make_shared<Category>(QStringLiteral("Category %1").arg(i), 0);
        c->id = 100 + i;
        cats << c;
    }
    Tag tag;
    tag.id = QStringLiteral("t1");
    tag.name = QStringLiteral("trip");
    for (int i = 0; i < bills.size(); ++i) {
        Bill& b = bills[i];
        b.category = cats[i % 20];
        b.editSide().parentCategory = parent;
        if (i % 7 == 0) b.setTagList(QList<Tag>{tag});
        if (i % 9 == 0) b.images = QStringList{QStringLiteral("img%1").arg(i)};
        if (i % 5 == 0) b.ensureExtra().transfee = 1;
        if (i % 3 == 0) b.descinfo = QStringLiteral("Card %1").arg(i % 4);
    }
    return bills;
}

const QList<Bill>& allRichBills() {
    static const QList<Bill> bills = richBills(50000);
    return bills;
}

QApplication& app() { return benchApp(); }

long residentKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

constexpr int kPage = 200;

QList<Bill> page(int n) { return allRichBills().mid(qsizetype(n) * kPage, kPage); }

// The cost of loading page range(0) (counted from 1) of 200 bills into a model that holds the
// pages before it; flat when a page load is O(page).
void BM_BillListModelPageLoad(benchmark::State& state) {
    const int n = int(state.range(0));
    std::vector<QList<Bill>> pages;
    for (int i = 0; i < n; ++i)
        pages.push_back(page(i));
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<BillListModel>();
        for (int i = 0; i + 1 < n; ++i)
            model->appendPage(pages[size_t(i)]);
        state.ResumeTiming();
        model->appendPage(pages.back());
        benchmark::DoNotOptimize(model->rowCount());
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    state.counters["rows_before"] = double(n - 1) * kPage;
}
BENCHMARK(BM_BillListModelPageLoad)->Arg(1)->Arg(50)->Arg(250)->Arg(500)->Unit(benchmark::kMicrosecond);

// One page of 200 bills loaded into a model shown by a list view (offscreen) that holds the
// pages before it, with the view laying the page out: page 1 and page 50 cost about the same
// when the view measures only the new rows.
void BM_BillListViewPageLoad(benchmark::State& state) {
    app();
    allRichBills();
    themeProvider().set(QStringLiteral("white"));
    AppTheme::install();
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<BillListModel>();
        auto view = std::make_unique<RefreshListView>(
            RefreshListView::Options{.model = model.get(), .delegate = new BillItemDelegate, .hasMore = true});
        view->resize(390, 800);
        view->show();
        for (int i = 0; i + 1 < n; ++i)
            model->appendPage(page(i));
        QCoreApplication::processEvents();
        state.ResumeTiming();
        model->appendPage(page(n - 1));
        QCoreApplication::processEvents(); // the view lays the new rows out and repaints
        state.PauseTiming();
        benchmark::DoNotOptimize(view->itemCount());
        view.reset();
        model.reset();
        state.ResumeTiming();
    }
    state.counters["rows_before"] = double(n - 1) * kPage;
}
BENCHMARK(BM_BillListViewPageLoad)->Arg(1)->Arg(50)->Arg(250)->Iterations(20)->Unit(benchmark::kMicrosecond);

// 100,000 bills loaded page by page into a model shown by a list view: the time of all 500
// page loads with the view laying out, and the memory of the screen with every page in. The
// pages are made fresh for each run and dropped once loaded, so the model and the view hold the
// only copies: model_MB is the heap they hold, bill_bytes that per bill, rss_growth_MB the
// resident memory they added (bench_memory.h).
void BM_BillListViewAllPages(benchmark::State& state) {
    app();
    themeProvider().set(QStringLiteral("white"));
    AppTheme::install();
    double held = 0;
    long grown = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench_memory::giveBackFreedHeap();
        const double heapBefore = bench_memory::heapBytes();
        const long before = residentKb();
        std::vector<QList<Bill>> pages;
        {
            const QList<Bill> fresh = pagesOfBills(100000);
            for (int i = 0; i < 500; ++i)
                pages.push_back(fresh.mid(qsizetype(i) * kPage, kPage));
        }
        auto model = std::make_unique<BillListModel>();
        auto view = std::make_unique<RefreshListView>(
            RefreshListView::Options{.model = model.get(), .delegate = new BillItemDelegate, .hasMore = true});
        view->resize(390, 800);
        view->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        for (const QList<Bill>& p : pages) {
            model->appendPage(p);
            QCoreApplication::processEvents(); // the view lays the new rows out
        }
        state.PauseTiming();
        pages.clear(); // the model holds the only copies now
        bench_memory::giveBackFreedHeap();
        held = bench_memory::heapBytes() - heapBefore;
        grown = residentKb() - before;
        rows = model->rowCount();
        benchmark::DoNotOptimize(view->itemCount());
        view.reset();
        model.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.counters["model_MB"] = held / bench_memory::kMiB;
    state.counters["bill_bytes"] = held / 100000.0;
    state.counters["rss_growth_MB"] = double(grown) / 1024.0;
    state.counters["resident_MB"] = double(residentKb()) / 1024.0;
}
BENCHMARK(BM_BillListViewAllPages)->Iterations(2)->Unit(benchmark::kMillisecond);

// Counts the rows it paints.
class CountingDelegate : public BillItemDelegate {
public:
    mutable int painted = 0;
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        ++painted;
        BillItemDelegate::paint(p, o, i);
    }
};

// Scrolling a 20,000-row list to its end and painting it: only the rows in sight are painted,
// the model is not touched and no row widget is made.
void BM_BillListScrollToEnd(benchmark::State& state) {
    app();
    AppTheme::install();
    BillListModel model;
    QList<Bill> bills = allRichBills().mid(0, 17000); // about 20,000 rows with the day headers
    model.refresh(bills);
    auto* delegate = new CountingDelegate;
    RefreshListView view({.model = &model, .delegate = delegate});
    view.resize(390, 800);
    view.show();
    QCoreApplication::processEvents();
    QScrollBar* bar = view.listView()->verticalScrollBar();
    int widgets = 0;
    int painted = 0;
    for (auto _ : state) {
        bar->setValue(0);
        view.listView()->viewport()->repaint();
        delegate->painted = 0;
        const int before = int(view.listView()->viewport()->findChildren<QWidget*>().size());
        bar->setValue(bar->maximum());
        view.listView()->viewport()->repaint();
        painted = delegate->painted;
        widgets = int(view.listView()->viewport()->findChildren<QWidget*>().size()) - before;
    }
    state.counters["rows"] = model.rowCount();
    state.counters["rows_painted"] = painted;
    state.counters["widgets_made"] = widgets;
}
BENCHMARK(BM_BillListScrollToEnd)->Unit(benchmark::kMillisecond);

// A display switch flipped while a window of rows is in sight: the rows repaint with the new
// look, nothing is measured again.
void BM_BillRowSwitchFlip(benchmark::State& state) {
    app();
    AppTheme::install();
    BillListModel model;
    model.refresh(allRichBills().mid(0, 2000));
    auto* delegate = new CountingDelegate;
    RefreshListView view({.model = &model, .delegate = delegate});
    view.resize(390, 800);
    view.show();
    QCoreApplication::processEvents();
    bool on = false;
    int painted = 0;
    for (auto _ : state) {
        on = !on;
        delegate->painted = 0;
        home_providers::billRemarkFirstSwitchProvider().get()->set(on);
        home_providers::billFullCategorySwitchProvider().get()->set(on);
        view.listView()->viewport()->repaint();
        painted = delegate->painted;
    }
    home_providers::billRemarkFirstSwitchProvider().get()->set(false);
    home_providers::billFullCategorySwitchProvider().get()->set(false);
    state.counters["rows_painted"] = painted;
}
BENCHMARK(BM_BillRowSwitchFlip)->Unit(benchmark::kMillisecond);

// One tick while selecting in the 20,000-row list: the window repaints, the model is not reset
// and no row is measured again.
void BM_BillListBatchToggle(benchmark::State& state) {
    app();
    AppTheme::install();
    BillListModel model;
    model.refresh(allRichBills().mid(0, 17000));
    auto* delegate = new CountingDelegate;
    BillBatchListBinding binding(delegate, &model);
    RefreshListView view({.model = &model, .delegate = delegate});
    view.resize(390, 800);
    view.show();
    QCoreApplication::processEvents();
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    int first = -1, second = -1;
    for (int r = 0; r < model.rowCount() && second < 0; ++r) {
        const BillListRow* row = model.rowAt(r);
        if (!row || !row->bill) continue;
        (first < 0 ? first : second) = r;
    }
    binding.onItemLongPress(first);
    int painted = 0;
    for (auto _ : state) {
        delegate->painted = 0;
        binding.onItemClick(second);
        view.listView()->viewport()->repaint();
        painted = delegate->painted;
    }
    billBatchProvider()->exitSelectionMode();
    state.counters["rows"] = model.rowCount();
    state.counters["rows_painted"] = painted;
    state.counters["model_resets"] = resets;
}
BENCHMARK(BM_BillListBatchToggle)->Unit(benchmark::kMillisecond);

} // namespace bill_list_model_bench
