/*
 * Drives a real navigator inside a test window and checks how pages and popups open, close and
 * report back. Coroutines wait for a page's result while the test pops it, presses Escape or
 * destroys the window; observers and route ids show what happened to the stack. Mouse and key
 * events are sent straight to widgets, so barrier and Escape handling run as they would for a
 * user.
 */
#include "ui/base/base.h"
#include "ui/kit_fixture.h"
#include "utils/crash/detach.h"

#include <QCoroTask>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

namespace navigator_test_impl {

// Starts a coroutine that records what gotoPage4Result gives.
struct ResultProbe {
    // Tells a coroutine that has not resumed from one that resumed with no value, as value is
    // empty in both cases.
    bool done = false;
    std::optional<int> value;
};

// The probe is a shared pointer taken by value, so the coroutine's frame keeps it alive for as
// long as the wait lasts, even past the window.
QCoro::Task<void> openForResult(QWidget* context, QWidget* page, std::shared_ptr<ResultProbe> probe) {
    probe->value = co_await gotoPage4Result<int>(context, page);
    probe->done = true;
}

} // namespace navigator_test_impl

using namespace navigator_test_impl;

TEST(Navigator, PushForResultGetsThePoppedValueAndNothingOnEscape) {
    KitWindow win;
    auto probe = std::make_shared<ResultProbe>();
    auto* page = new QLabel("page");
    // The coroutine runs at once up to its co_await, so the page is already on top when detach
    // returns.
    detach(openForResult(win.root, page, probe), "page result");
    EXPECT_EQ(win.nav->topContent(), page);
    EXPECT_FALSE(probe->done);
    // The waiter resumes inside pop, which is why done can be asserted without running the event
    // loop.
    win.nav->pop(QVariant(42));
    ASSERT_TRUE(probe->done);
    EXPECT_EQ(probe->value, 42);

    auto escaped = std::make_shared<ResultProbe>();
    auto* second = new QLabel("second");
    detach(openForResult(win.root, second, escaped), "page result");
    QTest::keyClick(second, Qt::Key_Escape);
    ASSERT_TRUE(escaped->done);
    EXPECT_EQ(escaped->value, std::nullopt);
    EXPECT_EQ(win.nav->depth(), 0);

    // With depth 0 just the root is left, and Escape must not close it.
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
    // The popup opens above the page, so changes are expected in nested order: the popup is pushed
    // last and popped first.
    const int popup = win.nav->pushPopup(new QLabel("menu"), {.name = "menu"});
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
    // Both ways out are switched off, so neither the click nor the key below may close this popup.
    const int id = win.nav->pushPopup(fixed, {.barrierDismissible = false, .escapeCloses = false});
    KitWindow::settle();
    // The popup's parent widget is the barrier, so a click near its corner lands beside the 100 by
    // 100 label.
    QWidget* barrier = fixed->parentWidget();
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
    // Dismissing the upper popup must leave the one beneath it open.
    EXPECT_TRUE(win.nav->isOpen(id));
}

TEST(Navigator, WaitersOfAClosedWindowResumeWithNothing) {
    auto win = std::make_unique<KitWindow>();
    auto probe = std::make_shared<ResultProbe>();
    detach(openForResult(win->root, new QLabel("page"), probe), "page result");
    // Destroys the window while the coroutine still waits; it has to be resumed with nothing
    // instead of being left suspended.
    win.reset();
    EXPECT_TRUE(testenv::waitUntil([&] { return probe->done; }));
    EXPECT_EQ(probe->value, std::nullopt);
}

// The drawer is 304 wide but leaves at least 56 free beside it. At 1200 its left edge is 1200 -
// 304 = 896; at 300 its width shrinks to 300 - 56 = 244, starting at x 56. In a right-to-left
// window it starts at x 0.
TEST(Navigator, AnEndPopupFillsTheTrailingEdgeAndClosesByBarrierOrEscape) {
    const struct {
        int w, h;
        Qt::LayoutDirection dir;
        QRect expected;
    } cases[] = {
        {1200, 700, Qt::LeftToRight, QRect(896, 0, 304, 700)},
        {390, 800, Qt::LeftToRight, QRect(86, 0, 304, 800)},
        {300, 600, Qt::LeftToRight, QRect(56, 0, 244, 600)}, // narrower than 304 + 56
        {1200, 700, Qt::RightToLeft, QRect(0, 0, 304, 700)}, // the trailing edge is the left one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.dir == Qt::RightToLeft ? " rtl" : ""));
        KitWindow win(c.w, c.h);
        // Set before the popup is pushed, so the drawer is placed for this direction from the
        // start.
        win.window->setLayoutDirection(c.dir);
        auto* drawer = new QLabel("drawer");
        const int id = win.nav->pushPopup(drawer, {.name = "drawer", .placement = PopupOptions::Placement::End});
        // It slides in, then rests against the edge.
        EXPECT_TRUE(testenv::waitUntil([&] { return drawer->geometry() == c.expected; }))
            << drawer->geometry().x() << "," << drawer->geometry().width();
        win.resize(c.w, c.h + 50);
        // Checked right after the resize: an open drawer follows the window's height without
        // another wait.
        EXPECT_EQ(drawer->height(), c.h + 50);

        // A tap on the drawer itself keeps it; one on the barrier beside it closes it.
        QTest::mouseClick(drawer->parentWidget(), Qt::LeftButton, {}, c.expected.center());
        EXPECT_TRUE(win.nav->isOpen(id));
        // Five pixels from the side opposite the drawer, which is on the barrier even at width
        // 300, where 56 pixels stay free.
        const QPoint beside = c.dir == Qt::RightToLeft ? QPoint(c.w - 5, 5) : QPoint(5, 5);
        QTest::mouseClick(drawer->parentWidget(), Qt::LeftButton, {}, beside);
        EXPECT_FALSE(win.nav->isOpen(id));

        auto* again = new QLabel("again");
        const int id2 = win.nav->pushPopup(again, {.placement = PopupOptions::Placement::End});
        KitWindow::settle();
        QTest::keyClick(again, Qt::Key_Escape);
        EXPECT_FALSE(win.nav->isOpen(id2));
    }
}
