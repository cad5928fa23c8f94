#include "core/account_manager.h"
#include "core/local_auth.h"
#include "support/test_env.h"
#include "ui/base/navigator.h"
#include "ui/settings/labs_logic.h"
#include "ui/startup/root_state_logic.h"
#include "ui/startup/root_view.h"
#include "ui/theme/app_theme.h"
#include "utils/clock.h"
#include "utils/kv.h"
#include "utils/session.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace root_view_test_impl {

// A lock page with a PIN field; the test finishes it through `done`.
struct FakeLock {
    std::function<void(bool)> done;
    // Tells a new lock from the one still showing, since each lock asks the factory for a page.
    int made = 0;
    QPointer<QLineEdit> field;
};

class RootViewTest : public ::testing::Test {
protected:
    // The PIN is saved before init(), the order that the test without a PIN repeats for its own
    // setting. The clock stands still, so time away is exactly what a test adds.
    void SetUp() override {
        KV::closeForTest();
        Session::setUserIdForTest({});
        LocalAuthKit::resetForTest();
        ASSERT_TRUE(LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_PIN, QString("2580")));
        LocalAuthKit::init();
        Clock::setFixedMs(1'700'000'000'000);
        RootView::setLockPageFactory([this](std::function<void(bool)> done) {
            lock.done = std::move(done);
            ++lock.made;
            auto* page = new QWidget;
            page->setObjectName("fakeLockPage");
            auto* col = new QVBoxLayout(page);
            col->addStretch(1);
            auto* title = new QLabel("Enter your PIN");
            title->setAlignment(Qt::AlignCenter);
            col->addWidget(title);
            lock.field = new QLineEdit;
            lock.field->setEchoMode(QLineEdit::Password);
            lock.field->setMaximumWidth(240);
            col->addWidget(lock.field, 0, Qt::AlignHCenter);
            col->addStretch(1);
            return page;
        });
    }
    // The view goes first, while the settings and the clock it was built on are still in place.
    // The factory is static and holds `this`, so it must not outlast the fixture.
    void TearDown() override {
        view.reset();
        RootView::setLockPageFactory({});
        Clock::reset();
        LocalAuthKit::resetForTest();
        KV::closeForTest();
    }

    // Whether a lock applies is not stubbed here, so tests steer it through LocalAuthKit. The home
    // page is in place before the window shows, and start() comes after, so the lock meets a
    // visible view.
    void build(bool quickOpen = false) {
        state = new RootStateLogic(
            {.isQuickOpen = [quickOpen] { return quickOpen; }, .openBillEntry = [this] { ++entries; }});
        view = std::make_unique<RootView>(state);
        // From here the view owns the state: view.reset() deletes both, and `state` must not be
        // used until the next build().
        state->setParent(view.get());
        auto* home = new QLabel("Home page");
        home->setAlignment(Qt::AlignCenter);
        view->setHomePage(home);
        view->resize(1200, 700);
        view->show();
        // Without an active window QApplication::focusWidget() is null and the focus checks would
        // have nothing to look at.
        QApplication::setActiveWindow(view.get());
        state->start();
        settle();
    }
    // One event often posts the next, such as a layout and then a paint, hence several rounds. It
    // does not wait for timers; what takes time needs waitUntil.
    static void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // The cover must fill the view and stand above the navigator: siblings are painted in the
    // order of the children list, so a later index lies on top. The navigator must be disabled
    // too, or the keyboard could still reach what is hidden.
    bool coversAll() const {
        QWidget* c = view->lockCover();
        return c && c->isVisible() && c->geometry() == view->rect() && !view->navigator()->isEnabled() &&
               view->children().indexOf(c) > view->children().indexOf(view->navigator());
    }

    testenv::ScopedDataDir dir;
    FakeLock lock;
    RootStateLogic* state = nullptr;
    std::unique_ptr<RootView> view;
    int entries = 0;
};

} // namespace root_view_test_impl

using root_view_test_impl::RootViewTest;

TEST_F(RootViewTest, TheLockCoversEveryRouteAndKeepsTheFocus) {
    build();
    ASSERT_TRUE(view->isLocked());
    Navigator* nav = view->navigator();
    auto* page = new QLineEdit("secret bill");
    nav->push(page, "page");
    auto* popup = new QLineEdit("secret popup");
    nav->pushPopup(popup, {.name = "popup"});
    settle();
    EXPECT_TRUE(coversAll());
    // Page and popup make 2; the home page is not counted.
    EXPECT_EQ(nav->depth(), 2);

    // Escape reaches the lock and closes nothing.
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    EXPECT_TRUE(view->lockCover()->isAncestorOf(focused) || focused == view->lockCover());
    QTest::keyClick(focused, Qt::Key_Escape);
    settle();
    EXPECT_EQ(nav->depth(), 2);
    EXPECT_TRUE(view->isLocked());

    // The routes below can take no focus.
    popup->setFocus();
    settle();
    EXPECT_FALSE(popup->hasFocus());

    // The pictures go beside the test program for a person to look at; no check compares them.
    const QString shots = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(shots);
    for (const char* theme : {"white", "dblack"}) {
        themeProvider().set(theme);
        // Every veil of the old colours has faded out before the shot.
        EXPECT_TRUE(testenv::waitUntil([&] {
            // No veil at all, or one without an effect, counts as faded.
            return std::ranges::all_of(view->findChildren<QWidget*>(QStringLiteral("rootThemeFade")), [](QWidget* v) {
                auto* e = qobject_cast<QGraphicsOpacityEffect*>(v->graphicsEffect());
                return !e || e->opacity() == 0.0;
            });
        }));
        view->grab().save(shots + QStringLiteral("/root_lock_%1_1200x700.png").arg(theme));
        // The cover has to follow the window to a narrow size. Going back to 1200x700 afterwards
        // gives the next theme the same start.
        view->resize(390, 800);
        settle();
        EXPECT_TRUE(coversAll());
        view->grab().save(shots + QStringLiteral("/root_lock_%1_390x800.png").arg(theme));
        view->resize(1200, 700);
        settle();
    }
    // The theme is shared by the process, so later tests get the light one back.
    themeProvider().set("white");
}

TEST_F(RootViewTest, AFailedUnlockKeepsTheLockAndASuccessOpensTheEntryOnce) {
    build(/*quickOpen=*/true);
    // A sleep on purpose: nothing may open within the quick open's delay.
    QTest::qWait(RootStateLogic::kQuickOpenDelayMs + 100);
    EXPECT_EQ(entries, 0) << "the quick open waits for the unlock";

    // A failed attempt must leave no trace: the lock stays and the time remains -1, as if nobody
    // had unlocked.
    lock.done(false);
    settle();
    EXPECT_TRUE(view->isLocked());
    EXPECT_EQ(state->lastInactiveMs(), -1);

    lock.done(true);
    settle();
    EXPECT_FALSE(view->isLocked());
    EXPECT_TRUE(view->navigator()->isEnabled());
    EXPECT_EQ(state->lastInactiveMs(), Clock::nowMs());
    // The unlock starts the quick open's delay, so nothing is open yet at this moment; the entry
    // comes during the wait below.
    EXPECT_EQ(entries, 0);
    ASSERT_TRUE(testenv::waitUntil([&] { return entries == 1; }, 2000));
    // A sleep on purpose: no second entry opens within another delay.
    QTest::qWait(RootStateLogic::kQuickOpenDelayMs + 100);
    EXPECT_EQ(entries, 1);
}

TEST_F(RootViewTest, TheLockReturnsOnlyAfterMoreThanAMinuteAway) {
    build();
    lock.done(true);
    settle();
    ASSERT_FALSE(view->isLocked());

    // The time away counts from here. After 60,000 ms the view stays open, as the limit itself
    // does not lock. One more millisecond makes 60,001 and locks, which also shows that the resume
    // in between did not restart the count.
    state->onInactive();
    Clock::advanceMs(60'000);
    state->onResumed();
    settle();
    EXPECT_FALSE(view->isLocked());

    Clock::advanceMs(1);
    state->onResumed();
    settle();
    EXPECT_TRUE(view->isLocked());
    // One page from build() and one for the lock that came back.
    EXPECT_EQ(lock.made, 2);
}

TEST_F(RootViewTest, WithoutALockPageTheCoverIsOpaque) {
    RootView::setLockPageFactory({});
    build();
    ASSERT_TRUE(view->isLocked());
    EXPECT_TRUE(coversAll());
    EXPECT_TRUE(view->lockCover()->autoFillBackground());
    EXPECT_EQ(view->lockCover()->palette().color(QPalette::Window).alpha(), 255) << "nothing of the home page shows";

    // The cover wears the theme: the page colour, and text that stands out from it.
    for (const char* theme : {"white", "dblack"}) {
        themeProvider().set(theme);
        settle();
        QWidget* cover = view->lockCover();
        const QImage shot = cover->grab().toImage();
        const QColor canvas = AppTheme::current().canvasColor;
        // The middle of the cover must be plain background, so no text may cross that pixel.
        EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), canvas) << theme;
        const QColor bg = cover->palette().color(QPalette::Window);
        const QColor fg = cover->palette().color(QPalette::WindowText);
        EXPECT_EQ(bg, canvas) << theme;
        // Lightness runs from 0 to 1, so text and background must lie more than half the scale
        // apart. The next check ties the light background to "white" alone, which catches a cover
        // that kept the colours of the theme before.
        EXPECT_GT(std::abs(bg.lightnessF() - fg.lightnessF()), 0.5) << theme;
        EXPECT_EQ(bg.lightnessF() > 0.5, QString(theme) == "white") << theme;
    }
    themeProvider().set("white");
}

TEST_F(RootViewTest, NoLockWithoutAPinAndNoFpsOverlayUnlessAskedFor) {
    ASSERT_TRUE(LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_NONE));
    // SetUp has already run init() with a PIN, so it runs again for the changed setting, before
    // the view is built.
    LocalAuthKit::init();
    build(/*quickOpen=*/true);
    EXPECT_FALSE(view->isLocked());
    EXPECT_FALSE(view->fpsOverlay());
    ASSERT_TRUE(testenv::waitUntil([&] { return entries == 1; }, 2000));

    // build() replaces the view, but the old one should be gone before the setting changes, so
    // that the overlay belongs to a view built with it on.
    view.reset();
    KV::saveSysInt("enable_fps", 1);
    build();
    EXPECT_TRUE(view->fpsOverlay());
    // The labs switch takes it away and brings it back at once.
    labs_tools::toggleFps();
    EXPECT_FALSE(view->fpsOverlay());
    EXPECT_EQ(KV::getSysInt("enable_fps"), 0);
    labs_tools::toggleFps();
    EXPECT_TRUE(view->fpsOverlay());
    // From 1 the three switches give 0, 1 and 0, so the setting ends switched off.
    labs_tools::toggleFps();
}

// The overlay counts the window's frames, whichever widget repaints, and sits in the middle of the
// top edge, clear of the bars' ends where their controls are.
TEST_F(RootViewTest, TheFpsOverlayCountsTheWindowsFramesAndSitsClearOfTheBarControls) {
    KV::saveSysInt("enable_fps", 1);
    build();
    auto* overlay = qobject_cast<QLabel*>(view->fpsOverlay());
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    const QRect r = overlay->geometry();
    // QRect's centre is rounded down: an 80 pixel label from 560 ends at 639 and has its centre at
    // 599, one off from 600. With a width of 1200 the next two checks keep it between 200 and
    // 1000.
    EXPECT_LT(std::abs(r.center().x() - view->width() / 2), 2);
    EXPECT_GT(r.left(), 200);
    EXPECT_LT(r.right(), view->width() - 200);
    // A page far inside the navigator repaints; the overlay reads frames, not "0 fps".
    QWidget* label = view->navigator()->topContent();
    ASSERT_TRUE(label);
    EXPECT_TRUE(testenv::waitUntil(
        [&] {
            // Asks for a repaint on every poll, since a still window has no frames to count. The
            // wait ends at the first reading that is neither zero nor the dashes.
            label->update();
            settle();
            const QString t = overlay->text();
            return t.endsWith(" fps") && t != "0 fps" && t != "-- fps";
        },
        5000))
        << overlay->text().toStdString();
    labs_tools::toggleFps();
    EXPECT_FALSE(view->fpsOverlay());
}
