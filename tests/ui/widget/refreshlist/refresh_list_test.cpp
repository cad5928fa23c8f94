/*
 * Tests a paged list view that shows headers, the items of a model owned by the caller, and a
 * footer. Feed plays the caller: its load action counts itself, waits at a gate, then either
 * throws or appends rows and tells the view that no more follow. A test can thus look at the list
 * while a page is under way and end the wait with open(). Scroll bar moves, wheel gestures, mouse
 * presses and keys drive loading, pull to refresh, clicks and focus, with the windows settled
 * before positions are read.
 */
#include "ui/base/base.h"
#include "ui/kit_fixture.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/list/plain_row_delegate.h"
#include "ui/widget/refreshindicator/zv_refresh_indicator.h"
#include "ui/widget/refreshlist/refresh_list_no_more_widget.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "utils/crash/detach.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QtCore/QSet>
#include <QtCore/QStringListModel>
#include <QtGui/QGuiApplication>
#include <QtGui/QStyleHints>
#include <QtGui/QWheelEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <algorithm>
#include <stdexcept>

namespace refresh_list_test_impl {

// Holds back the caller's page until the test lets it through.
struct PageGate : QObject {
    // Qt emits objectNameChanged only when the name really differs, so each call makes it longer:
    // empty, "x", "xx". The signal wakes only those already waiting; an open() before the load has
    // reached its co_await is lost, and that load then waits for the next one.
    void open() { setObjectName(objectName() + "x"); }
};

// A null widget, or one that is not a label, gives an empty string, so painted rows can be passed
// in too.
QString labelText(const QWidget* w) {
    auto* l = qobject_cast<const QLabel*>(w);
    return l ? l->text() : QString();
}

// A caller of the list: owns the model and the paging, like a feedback list.
struct Feed {
    QStringListModel model;
    bool hasMore = true;
    int pageSize = 20;
    int loads = 0;
    int refreshes = 0;
    // Works once: it is read after the gate opens and cleared before the throw, so the load after
    // a failed one succeeds.
    bool failNext = false;
    std::shared_ptr<PageGate> gate = std::make_shared<PageGate>();
    // Turns null when the view is deleted, so a page that arrives later skips the view. It is also
    // null when a test creates the view itself and does not set it; the view is then not told
    // about hasMore.
    QPointer<RefreshListView> view;

    explicit Feed(int count) { append(count); }
    // Adds the rows with a single insertRows, so a page is one insertion for whoever watches the
    // model, and fills in the texts afterwards. Numbering goes on from the current end: append(20)
    // on 20 rows writes "bill 20" to "bill 39".
    void append(int n) {
        const int start = model.rowCount();
        model.insertRows(start, n);
        for (int i = 0; i < n; ++i)
            model.setData(model.index(start + i), QString("bill %1").arg(start + i));
    }
    QString item(int i) const { return model.index(i).data().toString(); }

    RefreshListView::Options options(int headers = 0) {
        RefreshListView::Options o;
        o.onLoadMore = [this]() -> QCoro::Task<void> {
            // Counted before the wait, so a test sees the load as soon as it starts.
            ++loads;
            auto g = gate; // the feed outlives the page in these tests; the gate is shared
            co_await qCoro(g.get(), &QObject::objectNameChanged);
            if (failNext) {
                failNext = false;
                throw std::runtime_error("server down");
            }
            // One successful page ends the paging: a feed of 20 stops at 40 items. A failed load
            // throws above this line and leaves both the rows and hasMore as they were.
            append(pageSize);
            hasMore = false;
            if (view) view->setHasMore(hasMore);
        };
        o.headerBuilder = [](const QWidget*, int i) {
            auto* l = new QLabel(QString("header %1").arg(i));
            l->setFixedHeight(40);
            return l;
        };
        o.model = &model;
        o.separatorHeight = 1;
        o.headerCount = headers;
        // Takes the value of this moment. A test that wants a complete list has to set
        // feed.hasMore before it asks for the options; later changes reach the view through
        // setHasMore.
        o.hasMore = hasMore;
        o.emptyView = [] { return new QLabel("nothing here"); };
        o.noMoreView = [] { return new RefreshListNoMoreWidget("All bills shown"); };
        return o;
    }

    // Keeps the new view in the feed, which is how a finished page finds it.
    RefreshListView* build(QWidget* parent, int headers = 0) {
        view = new RefreshListView(options(headers), parent);
        return view;
    }
};

// A window of phone size holding one list.
struct ListWindow {
    QWidget window;
    explicit ListWindow(int h = 800) {
        // Without margins the list gets the full 390 pixels and the whole height, which the scroll
        // ranges in the tests rely on.
        window.setLayout(new QVBoxLayout);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        window.resize(390, h);
    }
    void show() {
        window.show();
        KitWindow::settle();
    }
};

QScrollBar* bar(RefreshListView* v) { return v->listView()->verticalScrollBar(); }

void scrollTo(RefreshListView* v, int value) {
    bar(v)->setValue(value);
    KitWindow::settle();
}

// Awaits a load and turns its exception into text, leaving error untouched on success. The string
// is written when the load ends, not when this is called, so it has to live until then.
QCoro::Task<void> awaitLoad(RefreshListView* v, QString* error) {
    try {
        co_await v->loadMore();
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
    }
}

// Sends one step of a touchpad-like gesture, handled before the call returns. A positive dy pulls
// down from the top; a gesture is a begin, some updates and an end, and the tests rely on that
// order.
void wheel(QWidget* viewport, int dy, Qt::ScrollPhase phase) {
    const QPointF pos(100, 100);
    QWheelEvent e(pos, viewport->mapToGlobal(pos), QPoint(0, dy), QPoint(0, dy * 3), Qt::NoButton, Qt::NoModifier,
                  phase, false);
    QCoreApplication::sendEvent(viewport, &e);
}

} // namespace refresh_list_test_impl

using namespace refresh_list_test_impl;

TEST(RefreshListView, RowsAreHeadersItemsAndFooterWithSeparatorsBetween) {
    Feed feed(3);
    feed.hasMore = false;
    ListWindow w;
    RefreshListView* v = feed.build(&w.window, 2);
    w.window.layout()->addWidget(v);
    w.show();
    ASSERT_EQ(v->rowCount(), 2 + 3 + 1);
    EXPECT_EQ(labelText(v->rowWidget(0)), "header 0");
    EXPECT_EQ(labelText(v->rowWidget(1)), "header 1");
    // Items are painted rows, not widgets.
    EXPECT_EQ(v->rowWidget(2), nullptr);
    EXPECT_EQ(v->rowWidget(4), nullptr);
    // Rows follow each other from the top with a one-pixel separator between every two.
    for (int r = 1; r < v->rowCount(); ++r)
        EXPECT_EQ(v->rowRect(r).top(), v->rowRect(r - 1).bottom() + 1) << r;
    // The separator belongs to the row above it: row 0 covers y 0 to 40, which is 41 pixels, and
    // row 1 starts at 41, while the header widget keeps its own 40.
    EXPECT_EQ(v->rowRect(0).height(), 40 + 1);
    EXPECT_EQ(v->rowWidget(0)->height(), 40);
    EXPECT_EQ(v->rowRect(2).height(), 48 + 1);
    // The last row has no separator after it.
    EXPECT_EQ(v->rowRect(5).height(), v->footerContent()->height());
    auto* noMore = qobject_cast<RefreshListNoMoreWidget*>(v->footerContent());
    ASSERT_TRUE(noMore);
    EXPECT_EQ(noMore->shownText(), "--- All bills shown ---");
    EXPECT_TRUE(noMore->isVisible());
    // The footer is a real widget laid over its row, so its position is mapped to the viewport
    // before it is compared with the row's rectangle.
    EXPECT_EQ(v->footerContent()->mapTo(v->listView()->viewport(), QPoint(0, 0)).y(), v->rowRect(5).top());
}

TEST(RefreshListView, ScrollNearTheEndLoadsOnePageAtATime) {
    Feed feed(20);
    // Twenty item rows of 48 + 1 pixels make 980, so a window of 600 leaves at least 380 to
    // scroll, enough to start outside the loading zone.
    ListWindow w(600);
    RefreshListView* v = feed.build(&w.window);
    w.window.layout()->addWidget(v);
    w.show();
    const int max = bar(v)->maximum();
    ASSERT_GT(max, RefreshListView::kLoadMoreExtent);
    EXPECT_EQ(v->footerContent()->objectName(), "loadMoreIdle");

    // 201 pixels short of the end is still outside the zone and 199 is inside it; the test does
    // not pin down exactly 200.
    scrollTo(v, max - 201);
    EXPECT_EQ(feed.loads, 0);
    scrollTo(v, max - 199);
    EXPECT_EQ(feed.loads, 1);
    EXPECT_TRUE(v->loadingMore());
    ASSERT_EQ(v->footerContent()->objectName(), "loadMoreIndicator");
    auto* spinner = v->footerContent()->findChild<ActivityIndicator*>();
    ASSERT_TRUE(spinner);
    EXPECT_EQ(spinner->size(), QSize(24, 24));

    // Scrolling on while the page loads starts nothing.
    scrollTo(v, bar(v)->maximum());
    // The maximum is read again for each move, since the footer changed when the load began and
    // the range may have changed with it.
    scrollTo(v, bar(v)->maximum() - 50);
    EXPECT_EQ(feed.loads, 1);

    // Taken while the load still waits, to compare once the rows have been inserted above the
    // footer.
    const int before = bar(v)->value();
    feed.gate->open();
    ASSERT_TRUE(testenv::waitUntil([&] { return !v->loadingMore(); }));
    KitWindow::settle();
    EXPECT_EQ(v->rowCount(), 40 + 1);
    EXPECT_EQ(v->itemCount(), 40);
    EXPECT_EQ(bar(v)->value(), before); // the new page does not move the list
    ASSERT_TRUE(qobject_cast<RefreshListNoMoreWidget*>(v->footerContent()));

    // The last page is in: the end of the list starts nothing.
    scrollTo(v, bar(v)->maximum());
    EXPECT_EQ(feed.loads, 1);
}

TEST(RefreshListView, APageLoadInsertsItsRowsAndKeepsTheRowWidgets) {
    Feed feed(20);
    ListWindow w;
    RefreshListView* v = feed.build(&w.window, 1);
    w.window.layout()->addWidget(v);
    w.show();
    // Becomes null if the header is deleted, so the comparisons below fail when the view builds a
    // new header instead of keeping this one.
    QPointer<QWidget> header = v->rowWidget(0);
    // The spies watch the model the list itself shows, not the feed's model, because a reset there
    // would throw away the row widgets.
    QAbstractItemModel* rows = v->listView()->model();
    QSignalSpy resets(rows, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
    const QRect firstItem = v->rowRect(1);
    for (int page = 0; page < 5; ++page)
        feed.append(20);
    KitWindow::settle();
    EXPECT_TRUE(resets.isEmpty());
    // Five appends give five insertions, one for each page: nothing is merged and nothing is
    // split. The items go from 20 to 120.
    ASSERT_EQ(inserted.size(), 5);
    EXPECT_EQ(v->itemCount(), 120);
    EXPECT_EQ(v->rowWidget(0), header.data());
    EXPECT_EQ(v->rowRect(1), firstItem);
    // A new list (a new filter) replaces the rows; the header stays.
    feed.model.setStringList({"one", "two"});
    KitWindow::settle();
    EXPECT_EQ(v->itemCount(), 2);
    EXPECT_EQ(v->rowWidget(0), header.data());
    feed.model.setStringList({});
    KitWindow::settle();
    // With no items left, the row after the single header belongs to the empty view and the footer
    // is hidden.
    EXPECT_EQ(labelText(v->rowWidget(1)), "nothing here");
    EXPECT_TRUE(v->rowWidget(1)->isVisible());
    EXPECT_EQ(v->footerContent()->isVisible(), false);
}

// Records the item rows it is asked to measure.
class MeasuringDelegate : public PlainRowDelegate {
public:
    // Mutable because sizeHint is const.
    mutable QList<int> measured;
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        measured << i.row();
        return PlainRowDelegate::sizeHint(o, i);
    }
};

TEST(RefreshListView, APageLoadMeasuresOnlyItsOwnRows) {
    Feed feed(200);
    ListWindow w;
    auto* delegate = new MeasuringDelegate;
    RefreshListView::Options o = feed.options(1);
    o.delegate = delegate;
    auto* v = new RefreshListView(o, &w.window);
    // The options carry the delegate as a plain pointer; as a child of the view it is deleted
    // along with it.
    delegate->setParent(v);
    w.window.layout()->addWidget(v);
    w.show();
    const QRect firstItem = v->rowRect(1);
    for (int page = 1; page <= 10; ++page) {
        // Emptied before each page, so the record holds only what that page caused.
        delegate->measured.clear();
        const int before = feed.model.rowCount();
        feed.append(200);
        KitWindow::settle();
        // Has to stop the test: min_element on an empty list returns end(), which the next line
        // would dereference.
        ASSERT_FALSE(delegate->measured.isEmpty()) << page;
        // Page 1 starts from 200 rows, so no row below 200 may be measured again. This keeps the
        // cost of a page from growing with the length of the list.
        EXPECT_GE(*std::min_element(delegate->measured.begin(), delegate->measured.end()), before) << page;
    }
    EXPECT_EQ(v->itemCount(), 2200);
    EXPECT_EQ(v->rowRect(1), firstItem);
    // The last rows lie where the measured heights put them, and the list scrolls to them.
    bar(v)->setValue(bar(v)->maximum());
    KitWindow::settle();
    // The last row is the footer, so the last item is one before it: 1 + 2200 + 1 rows make 2202,
    // and row 2200 holds item 2199.
    const QRect last = v->rowRect(v->rowCount() - 2);
    EXPECT_EQ(last.height(), 48 + 1);
    EXPECT_LE(last.bottom(), v->listView()->viewport()->height());
    EXPECT_EQ(v->listView()->indexAt(last.center()).data().toString(), feed.item(2199));
}

TEST(RefreshListView, EmptyListShowsHeadersAndEmptyViewAndNeverLoads) {
    Feed feed(0);
    ListWindow w(300);
    RefreshListView::Options o = feed.options(2);
    o.headerBuilder = [](const QWidget*, int i) {
        auto* l = new QLabel(QString("header %1").arg(i));
        l->setFixedHeight(400); // taller than the window, so the list scrolls
        return l;
    };
    auto* v = new RefreshListView(o, &w.window);
    feed.view = v;
    w.window.layout()->addWidget(v);
    w.show();
    // Two headers and the empty view; the footer takes no row here.
    ASSERT_EQ(v->rowCount(), 3);
    EXPECT_EQ(labelText(v->rowWidget(1)), "header 1");
    EXPECT_EQ(labelText(v->rowWidget(2)), "nothing here");
    // The footer may be missing or just hidden; both will do.
    EXPECT_FALSE(v->footerContent() && v->footerContent()->isVisible());
    ASSERT_GT(bar(v)->maximum(), 0);
    scrollTo(v, bar(v)->maximum());
    // The feed still has hasMore set and the bar stands at its end, so it is the lack of items
    // that keeps the list from loading.
    EXPECT_EQ(feed.loads, 0);
}

TEST(RefreshListView, ShortListLoadsNothingUntilScrolled) {
    Feed feed(3);
    ListWindow w;
    RefreshListView* v = feed.build(&w.window);
    w.window.layout()->addWidget(v);
    w.show();
    KitWindow::settle();
    // Three rows of about 49 pixels fit easily into 800, so there is no scroll range. The list is
    // then at its end from the start, and that alone must not fetch a page although hasMore is
    // true.
    EXPECT_EQ(bar(v)->maximum(), 0);
    EXPECT_EQ(feed.loads, 0);
    EXPECT_FALSE(v->loadingMore());
}

TEST(RefreshListView, FailedLoadEndsLoadingIsThrownOnAndTheNextScrollTriesAgain) {
    Feed feed(20);
    ListWindow w;
    RefreshListView* v = feed.build(&w.window);
    w.window.layout()->addWidget(v);
    w.show();

    feed.failNext = true;
    QString error;
    // Runs up to the gate before detach returns, which is why loadingMore is already true on the
    // next line and the gate can be opened straight away.
    detach(awaitLoad(v, &error), "load");
    EXPECT_TRUE(v->loadingMore());
    feed.gate->open();
    ASSERT_TRUE(testenv::waitUntil([&] { return !v->loadingMore(); }));
    EXPECT_EQ(error, "server down");
    EXPECT_EQ(v->footerContent()->objectName(), "loadMoreIdle");
    // The failure came before the append, so the 20 items and the footer are unchanged.
    EXPECT_EQ(v->rowCount(), 20 + 1);

    // A failure of a load started by scrolling is logged and also ends the loading state.
    feed.failNext = true;
    scrollTo(v, bar(v)->maximum());
    // One load was called directly and one came from the scroll, so the failed first load did not
    // block the second.
    EXPECT_EQ(feed.loads, 2);
    feed.gate->open();
    ASSERT_TRUE(testenv::waitUntil([&] { return !v->loadingMore(); }));

    // The bar already stands at the end, and a scroll bar reports only a changed value. Ten pixels
    // back is a real move that is still inside the loading zone.
    scrollTo(v, bar(v)->maximum() - 10);
    EXPECT_EQ(feed.loads, 3);
    feed.gate->open();
    ASSERT_TRUE(testenv::waitUntil([&] { return !v->loadingMore(); }));
    EXPECT_EQ(v->rowCount(), 40 + 1);
}

TEST(RefreshListView, ClosingThePageWhileALoadRunsTouchesNothingOfIt) {
    KitWindow win(390, 800);
    Feed feed(20);
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    RefreshListView* v = feed.build(page);
    l->addWidget(v);
    gotoPage(win.root, page);
    KitWindow::settle();
    scrollTo(v, bar(v)->maximum());
    ASSERT_EQ(feed.loads, 1);
    ASSERT_TRUE(win.nav->pop());
    // Carries out pending deleteLater calls now, so the view is surely gone before the gate opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(feed.view.isNull());
    feed.gate->open(); // the caller's page arrives after the view is gone
    KitWindow::settle();
    // The load belongs to the caller and still finishes: its 20 rows reach the model, and only the
    // call to the view is skipped.
    EXPECT_EQ(feed.model.rowCount(), 40);
}

TEST(RefreshListView, PullToRefreshOnlyWithAnAction) {
    Feed plain(5);
    ListWindow w;
    RefreshListView* v = plain.build(&w.window);
    EXPECT_EQ(v->refreshIndicator(), nullptr);

    Feed feed(30);
    RefreshListView::Options o = feed.options();
    // Waits at the same gate as a page load, which keeps the indicator in its refreshing state
    // until the test calls open().
    o.onRefresh = [&feed]() -> QCoro::Task<void> {
        ++feed.refreshes;
        auto g = feed.gate;
        co_await qCoro(g.get(), &QObject::objectNameChanged);
    };
    auto* r = new RefreshListView(o, &w.window);
    w.window.layout()->addWidget(r);
    w.show();
    ZVRefreshIndicator* ind = r->refreshIndicator();
    ASSERT_TRUE(ind);
    EXPECT_EQ(ind->child(), r->listView());
    EXPECT_TRUE(ind->pullEnabled());
    QWidget* vp = r->listView()->viewport();

    // Too short a pull does nothing.
    wheel(vp, 0, Qt::ScrollBegin);
    // Far enough to show the indicator but not to reload; letting go brings the distance back to
    // 0.
    wheel(vp, 30, Qt::ScrollUpdate);
    EXPECT_GT(ind->pullDistance(), 0);
    wheel(vp, 0, Qt::ScrollEnd);
    EXPECT_EQ(feed.refreshes, 0);
    EXPECT_EQ(ind->pullDistance(), 0);

    // A gesture that began below the top does not pull when it reaches the top.
    scrollTo(r, 40);
    wheel(vp, 0, Qt::ScrollBegin);
    wheel(vp, 40, Qt::ScrollUpdate);
    scrollTo(r, 0);
    // These 120 pixels would be more than enough from the top, as the next gesture reloads with
    // 100. What holds them back is the start of the gesture, at 40 pixels below the top.
    wheel(vp, 60, Qt::ScrollUpdate);
    wheel(vp, 60, Qt::ScrollUpdate);
    wheel(vp, 0, Qt::ScrollEnd);
    EXPECT_EQ(feed.refreshes, 0);

    // A full pull from the top reloads once; the indicator spins until the reload completes.
    wheel(vp, 0, Qt::ScrollBegin);
    wheel(vp, 50, Qt::ScrollUpdate);
    wheel(vp, 50, Qt::ScrollUpdate);
    wheel(vp, 0, Qt::ScrollEnd);
    EXPECT_EQ(feed.refreshes, 1);
    EXPECT_TRUE(ind->refreshing());
    wheel(vp, 0, Qt::ScrollBegin);
    // A pull during a running reload must not start a second one, so the count stays at 1.
    wheel(vp, 100, Qt::ScrollUpdate);
    wheel(vp, 0, Qt::ScrollEnd);
    EXPECT_EQ(feed.refreshes, 1);
    feed.gate->open();
    ASSERT_TRUE(testenv::waitUntil([&] { return !ind->refreshing(); }));

    // A drag down from the top works the same way.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 50), vp->mapToGlobal(QPointF(50, 50)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(vp, &press);
    // A drag of 100 pixels, from y 50 to 150. As in real Qt move events, the button that caused
    // the event is none, while the left one is listed as held.
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 150), vp->mapToGlobal(QPointF(50, 150)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(vp, &move);
    EXPECT_GE(ind->pullDistance(), ZVRefreshIndicator::kPullExtent);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(50, 150), vp->mapToGlobal(QPointF(50, 150)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(vp, &release);
    EXPECT_EQ(feed.refreshes, 2);
    feed.gate->open();
    ASSERT_TRUE(testenv::waitUntil([&] { return !ind->refreshing(); }));

    // Taking the action away turns pulling off.
    RefreshListView::Options none = feed.options();
    // These options have no onRefresh. The indicator itself stays, since ind is still used below;
    // only pulling is switched off, and even 200 pixels do nothing.
    r->setOptions(none);
    EXPECT_FALSE(ind->pullEnabled());
    wheel(vp, 0, Qt::ScrollBegin);
    wheel(vp, 200, Qt::ScrollUpdate);
    wheel(vp, 0, Qt::ScrollEnd);
    EXPECT_EQ(feed.refreshes, 2);
}

TEST(ZVRefreshIndicator, DisabledNeverPullsAndColourAvoidsWhitePrimary) {
    auto* area = new QScrollArea;
    area->setWidget(new QLabel("rows"));
    int runs = 0;
    ZVRefreshIndicator ind({.child = area, .enabled = false, .onRefresh = [&runs]() -> QCoro::Task<void> {
                                ++runs;
                                co_return;
                            }});
    ind.resize(390, 600);
    ind.show();
    KitWindow::settle();
    QWidget* vp = area->viewport();
    wheel(vp, 0, Qt::ScrollBegin);
    for (int i = 0; i < 5; ++i)
        wheel(vp, 100, Qt::ScrollUpdate);
    // Read before the end event, because letting go resets the distance and would hide a pull that
    // had begun.
    EXPECT_EQ(ind.pullDistance(), 0);
    wheel(vp, 0, Qt::ScrollEnd);
    EXPECT_EQ(runs, 0);

    // Started from code it runs even when pulling is off.
    detach(ind.showRefresh(), "refresh");
    // The action never suspends, so the whole refresh is over when detach returns: it has run once
    // and the indicator is idle again.
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(ind.refreshing());

    // The light theme's primary colour is white: the indicator takes the secondary colour.
    themeProvider().set("white");
    // Guards the premise: if the light primary were not white, the next check would say nothing
    // about the fallback.
    ASSERT_EQ(AppTheme::current().scheme.primary, QColor(Qt::white));
    EXPECT_EQ(ZVRefreshIndicator::indicatorColor(), AppTheme::current().scheme.secondary);
    themeProvider().set("dblack");
    EXPECT_EQ(ZVRefreshIndicator::indicatorColor(), AppTheme::current().scheme.primary);
    themeProvider().set("white");
}

TEST(RefreshListView, APressHeldOnAnItemIsALongPressAndNoClick) {
    Feed feed(3);
    feed.hasMore = false;
    ListWindow w;
    RefreshListView* v = feed.build(&w.window, 1);
    w.window.layout()->addWidget(v);
    w.show();
    QList<int> clicks, presses;
    // Starts from the view's current options, so setOptions changes the click action and keeps the
    // model, the header and the rest.
    RefreshListView::Options o = v->options();
    o.onItemClick = [&](int row) { clicks << row; };
    v->setOptions(o);
    QWidget* vp = v->listView()->viewport();
    // Row 2 after one header is item 1, and the actions report item numbers, so 1 is expected
    // below.
    const QPoint second = v->rowRect(2).center();
    // The platform's own hold time with 150 ms to spare, so the wait outlasts it.
    const int hold = QGuiApplication::styleHints()->mousePressAndHoldInterval() + 150;

    // Without a long-press action a held press is still a click.
    QTest::mousePress(vp, Qt::LeftButton, {}, second);
    QTest::qWait(hold);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, second);
    EXPECT_EQ(clicks, QList<int>{1});

    o.onItemLongPress = [&](int row) { presses << row; };
    v->setOptions(o);
    QTest::mousePress(vp, Qt::LeftButton, {}, second);
    QTest::qWait(hold);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, second);
    EXPECT_EQ(presses, QList<int>{1});
    // Still the one click from before: the release after a long press adds none.
    EXPECT_EQ(clicks, QList<int>{1});

    // A press that moves away is neither; a short one is a click.
    QTest::mousePress(vp, Qt::LeftButton, {}, second);
    // The row is 49 pixels high, so 30 below its centre lies on the next item. The release there
    // must count for neither item.
    QTest::mouseMove(vp, second + QPoint(0, 30));
    QTest::qWait(hold);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, second + QPoint(0, 30));
    EXPECT_EQ(presses, QList<int>{1});
    QTest::mouseClick(vp, Qt::LeftButton, {}, second);
    EXPECT_EQ(clicks, (QList<int>{1, 1}));
}

TEST(RefreshListView, EnterReturnAndSpaceOpenTheCurrentItemOnce) {
    Feed feed(3);
    feed.hasMore = false;
    ListWindow w;
    RefreshListView* v = feed.build(&w.window, 1);
    w.window.layout()->addWidget(v);
    w.show();
    QList<int> clicks;
    RefreshListView::Options o = v->options();
    o.onItemClick = [&](int row) { clicks << row; };
    v->setOptions(o);
    QAbstractItemView* list = v->listView();
    list->setFocus();
    // The header row opens nothing; the item rows follow it in the list's own model.
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(clicks.isEmpty());
    // Row 3 of the list's own model is item 1, although rowRect and rowWidget count the same item
    // as row 2. The two numberings differ, so do not use one in place of the other.
    list->setCurrentIndex(list->model()->index(3, 0));
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Enter);
    QTest::keyClick(list, Qt::Key_Space);
    // One entry for each key: an item opened twice by a single key press would make the list
    // longer.
    EXPECT_EQ(clicks, (QList<int>{1, 1, 1}));
    // Down moves to the next item.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(clicks.last(), 2);
}

// A row delegate that notes which rows it was asked to paint as focused.
struct FocusNotingDelegate : PlainRowDelegate {
    // A set, so a row painted several times counts once.
    mutable QSet<int> focused;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (option.state & QStyle::State_HasFocus) focused.insert(index.row());
        PlainRowDelegate::paint(p, option, index);
    }
};

TEST(RefreshListView, OnlyTheCurrentRowOfAFocusedListIsPaintedFocused) {
    ListWindow w;
    Feed feed(5);
    feed.hasMore = false;
    FocusNotingDelegate rows;
    RefreshListView::Options o = feed.options(1);
    o.delegate = &rows;
    // Created without a parent; adding it to the window's layout gives it one.
    auto* list = new RefreshListView(o);
    w.window.layout()->addWidget(list);
    w.show();
    QAbstractItemView* view = list->listView();
    // A widget holds the keyboard focus only in the active window, so without this no row might be
    // painted as focused.
    QApplication::setActiveWindow(&w.window);
    view->setFocus(Qt::TabFocusReason);
    view->setCurrentIndex(view->model()->index(3, 0));
    // Forgets what was painted while the list was shown and the row chosen; repaint() then paints
    // at once, so the set holds exactly one pass.
    rows.focused.clear();
    view->viewport()->repaint();
    ASSERT_EQ(rows.focused.size(), 1);
    // The delegate's row number is taken as it comes and not assumed to be 3; the test checks only
    // that it grows by one with the current row.
    const int first = *rows.focused.begin();
    view->setCurrentIndex(view->model()->index(4, 0));
    rows.focused.clear();
    view->viewport()->repaint();
    EXPECT_EQ(rows.focused, QSet<int>{first + 1}) << "the ring follows the current row";

    view->clearFocus();
    KitWindow::settle();
    rows.focused.clear();
    view->viewport()->repaint();
    EXPECT_TRUE(rows.focused.isEmpty()) << "no ring once the list has lost the focus";
}
