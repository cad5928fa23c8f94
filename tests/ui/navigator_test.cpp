/*
 * Drives a test window's navigator with pushes, pops, Escape and clicks beside popups, and checks
 * the route stack, the observers and the coroutines waiting for a page's result. A waiting
 * coroutine writes to a shared probe, which tells the test whether it has resumed and with what
 * value. The waits must end however the page goes: popped with a value, closed by Escape, or lost
 * with its window.
 */
#include "kit_fixture.h"
#include "ui/base/base.h"

#include <QCoroTask>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

namespace navigator_test_impl {

// Starts a coroutine that records what gotoPage4Result gives.
struct ResultProbe {
    bool done = false;
    std::optional<int> value;
};

// Takes the probe by value, so the coroutine keeps its own share of it while suspended.
QCoro::Task<void> openForResult(QWidget* context, QWidget* page, std::shared_ptr<ResultProbe> probe) {
    probe->value = co_await gotoPage4Result<int>(context, page);
    // Separates "resumed with nothing" from "still waiting", since value is empty in both.
    probe->done = true;
}

} // namespace navigator_test_impl

using namespace navigator_test_impl;

TEST(Navigator, PushForResultGetsThePoppedValueAndNothingOnEscape) {
    KitWindow win;
    auto probe = std::make_shared<ResultProbe>();
    auto* page = new QLabel("page");
    // The returned task is dropped: a QCoro task starts at once and runs to its first suspension,
    // so the page is already on top in the next line.
    openForResult(win.root, page, probe);
    EXPECT_EQ(win.nav->topContent(), page);
    EXPECT_FALSE(probe->done);
    win.nav->pop(QVariant(42));
    ASSERT_TRUE(probe->done);
    EXPECT_EQ(probe->value, 42);

    auto escaped = std::make_shared<ResultProbe>();
    auto* second = new QLabel("second");
    openForResult(win.root, second, escaped);
    QTest::keyClick(second, Qt::Key_Escape);
    ASSERT_TRUE(escaped->done);
    EXPECT_EQ(escaped->value, std::nullopt);
    // Depth does not count the root page, so it is 0 while the root still shows.
    EXPECT_EQ(win.nav->depth(), 0);

    QTest::keyClick(win.root, Qt::Key_Escape); // the root page never closes
    EXPECT_EQ(win.nav->topContent(), win.root);
}

TEST(Navigator, ObserversSeePagesAndPopupsByName) {
    KitWindow win;
    QList<std::tuple<RouteChange, QString, bool>> seen;
    QObject ctx;
    win.nav->addObserver(&ctx, [&](RouteChange c, const RouteInfo& r, const RouteInfo*) {
        seen.append({c, r.name, r.isPopup});
    });
    gotoPageWithRouteName(win.root, new QLabel("batch"));
    const int popup = win.nav->pushPopup(new QLabel("menu"), {.name = "menu"});
    // Closing by id is reported as a Pop, just like the pop() that follows it.
    win.nav->closeRoute(popup);
    win.nav->pop();
    const QList<std::tuple<RouteChange, QString, bool>> expected = {
        {RouteChange::Push, "batch_modify_page", false},
        {RouteChange::Push, "menu", true},
        {RouteChange::Pop, "menu", true},
        {RouteChange::Pop, "batch_modify_page", false},
    };
    EXPECT_EQ(seen, expected);
}

TEST(Navigator, BarrierTapClosesOnlyDismissiblePopups) {
    KitWindow win;
    auto* fixed = new QLabel("fixed");
    fixed->setFixedSize(100, 100);
    const int id = win.nav->pushPopup(fixed, {.barrierDismissible = false, .escapeCloses = false});
    KitWindow::settle();
    QWidget* barrier = fixed->parentWidget();
    // The point (5, 5) of the parent stands for a tap beside the 100 by 100 popup.
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(fixed, Qt::Key_Escape);
    EXPECT_TRUE(win.nav->isOpen(id));

    bool dismissed = false;
    auto* open = new QLabel("open");
    open->setFixedSize(100, 100);
    const int id2 = win.nav->pushPopup(open, {.onDismissed = [&] { dismissed = true; }});
    KitWindow::settle();
    QTest::mouseClick(open->parentWidget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(win.nav->isOpen(id2));
    EXPECT_TRUE(dismissed);
    // The tap on the upper popup's barrier must leave the one beneath it open.
    EXPECT_TRUE(win.nav->isOpen(id));
}

TEST(Navigator, WaitersOfAClosedWindowResumeWithNothing) {
    auto win = std::make_unique<KitWindow>();
    auto probe = std::make_shared<ResultProbe>();
    openForResult(win->root, new QLabel("page"), probe);
    win.reset();
    // Polls because the waiter need not resume inside the window's destructor. The probe is
    // shared, so it can still be read once the window is gone.
    EXPECT_TRUE(testenv::waitUntil([&] { return probe->done; }));
    EXPECT_EQ(probe->value, std::nullopt);
}
