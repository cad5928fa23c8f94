/*
 * Drives the lock page and the PIN set-up sheet through real widgets, with mouse clicks and key
 * presses. LockPageTest::build() stores a lock type, builds the root view over a home page and
 * starts the state logic, which puts the lock up; the tests then tap digits and look at the cover,
 * the focus and the toasts. Digit checks run on a worker thread, so a test has to wait for them
 * before it reads the result. Two tests at the end cover choosing a new PIN, and some runs save
 * pictures after a layout check.
 */
#include "core/core_ports_fixture.h"
#include "support/screenshot_forms.h"
#include "ui/widget/sheet/sheets.h"

#include "generated/s.h"
#include "ui/auth/auth_panel_code.h"
#include "ui/auth/auth_panel_logic.h"
#include "ui/auth/local_auth_code_set_widget.h"
#include "ui/auth/local_auth_error_sheet.h"
#include "ui/auth/local_auth_page.h"
#include "ui/base/kit_ui_host.h"
#include "ui/base/navigator.h"
#include "ui/base/toast.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"
#include "ui/parts/auth/pin_code_panel.h"
#include "ui/startup/root_state_logic.h"
#include "ui/startup/root_view.h"
#include "ui/theme/app_theme.h"
#include "utils/clock.h"
#include "utils/kv.h"

#include <qcoro/qcorotask.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace local_auth_page_test_impl {

// The program's root view with the real lock page over a home page, a user signed in.
class LockPageTest : public CoreStateTest {
protected:
    void SetUp() override {
        CoreStateTest::SetUp();
        // The kit's own host takes the interface calls from here on, so toasts can be read back
        // through Toast in the tests.
        UiHooks::setHost(&kitUiHost());
        signIn("u1");
        Clock::setFixedMs(1'700'000'000'000);
        RootView::setLockPageFactory(&LocalAuthPage::makeLockPage);
    }
    void TearDown() override {
        // The listener holds this and uses view, so it is taken off before the view goes.
        unlisten(events::accountChange, token);
        view.reset();
        RootView::setLockPageFactory({});
        Clock::reset();
        // The picture runs change the theme, and later tests should find the plain one.
        themeProvider().set("white");
        CoreStateTest::TearDown();
    }
    void build(int type, int w = 1200, int h = 700) {
        // For type 1 the result of saving does not matter, as the next line stores that type
        // directly; other types must be accepted together with the PIN 2580.
        ASSERT_TRUE(LocalAuthKit::saveSecurityType(type, QString("2580")) || type == 1);
        if (type == 1) LocalAuthKit::storeTypeForTest(1);
        // Reads the stored type back before the root view and its logic are made, since they act
        // on it.
        LocalAuthKit::init();
        state = new RootStateLogic({.isQuickOpen = [] { return false; }});
        view = std::make_unique<RootView>(state);
        // From here the view owns the logic, so resetting view also ends state.
        state->setParent(view.get());
        auto* home = new QLabel("Balance 1,234.56");
        home->setAlignment(Qt::AlignCenter);
        view->setHomePage(home);
        view->resize(w, h);
        view->show();
        // Key events and focus need an active window, which showing alone does not promise in a
        // test run.
        QApplication::setActiveWindow(view.get());
        // The lock follows sign-in changes as in the program.
        token = listen(events::accountChange, [this](bool) {
            // The lock type is read again first; a rebuild before that would still follow the
            // previous user's lock.
            LocalAuthKit::init();
            if (view) view->rebuild();
        });
        state->start();
        settle();
    }
    // Several rounds, because handling one event can post further ones.
    static void settle(int rounds = 5) {
        for (int i = 0; i < rounds; ++i)
            QCoreApplication::processEvents();
    }
    // Null when there is no view or no cover, which is how the helpers below notice that the lock
    // has gone.
    LocalAuthPage* page() const {
        return view && view->lockCover() ? view->lockCover()->findChild<LocalAuthPage*>() : nullptr;
    }
    AuthPanelCode* panel() const { return page() ? page()->findChild<AuthPanelCode*>() : nullptr; }
    // Clicks the panel's own buttons, then waits, so the caller sees the state after a check that
    // the fourth digit may have started. The panel must exist on entry.
    void tap(const QString& keys) {
        for (QChar c : keys)
            QTest::mouseClick(panel()->key(QString(c)), Qt::LeftButton);
        waitChecked();
    }
    // The check of four digits runs on a worker thread.
    void waitChecked() {
        // A right PIN removes the panel, so a missing panel also ends the wait.
        testenv::waitUntil([this] { return !panel() || !panel()->checking(); });
        settle();
    }
    void saveShot(const QString& name) {
        const QString dir = screenshots::dir();
        const QString path = dir + "/" + name + ".png";
        // An empty description means the layout check found nothing; otherwise the findings and
        // the picture's path are printed.
        EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(view.get(), path)), "") << path.toStdString();
    }

    // Belongs to view once build() has run.
    RootStateLogic* state = nullptr;
    std::unique_ptr<RootView> view;
    EventBus::Token token{};
};

} // namespace local_auth_page_test_impl

using local_auth_page_test_impl::LockPageTest;

TEST_F(LockPageTest, APinUnlocksOnceAndAWrongOneKeepsTheSamePage) {
    build(2);
    ASSERT_TRUE(view->isLocked());
    ASSERT_TRUE(panel());
    // A guarded pointer: had the wrong PIN caused the page to be rebuilt, it would no longer equal
    // page() below.
    QPointer<LocalAuthPage> first = page();
    tap("2581");
    EXPECT_EQ(panel()->marks()->filled(), 0);
    EXPECT_EQ(panel()->titleLabel()->text(), S::of().security_code_verify_failed());
    tap("2");
    EXPECT_EQ(panel()->marks()->filled(), 1);
    // The new digit fills a mark, but the failure text stays until a right entry.
    EXPECT_EQ(panel()->titleLabel()->text(), S::of().security_code_verify_failed());
    QTest::keyClick(panel(), Qt::Key_Backspace);
    EXPECT_EQ(panel()->marks()->filled(), 0);
    EXPECT_EQ(first, page());

    // The keyboard reaches the panel: the lock holds the focus.
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_TRUE(view->lockCover()->isAncestorOf(QApplication::focusWidget()));
    // Sent to whatever holds the focus, not to the panel, so this also proves that typing needs no
    // click first.
    for (auto k : {Qt::Key_2, Qt::Key_5, Qt::Key_8})
        QTest::keyClick(QApplication::focusWidget(), k);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_0);
    waitChecked();
    EXPECT_FALSE(view->isLocked());
    // Unlocking stamps the time; with the clock fixed, the two values can be compared exactly.
    EXPECT_EQ(state->lastInactiveMs(), Clock::nowMs());
}

TEST_F(LockPageTest, TheLockReturnsOnlyAfterMoreThanAMinute) {
    build(2);
    tap("2580");
    ASSERT_FALSE(view->isLocked());
    state->onInactive();
    // Exactly 60000 ms away is still within the limit; one more makes 60001 and locks. The resume
    // in between must not restart the count, or the extra millisecond would not be enough.
    Clock::advanceMs(60'000);
    state->onResumed();
    settle();
    EXPECT_FALSE(view->isLocked());
    Clock::advanceMs(1);
    state->onResumed();
    settle();
    EXPECT_TRUE(view->isLocked());
    EXPECT_TRUE(panel());
}

TEST_F(LockPageTest, EscapeClicksAndPushedPagesLeaveTheLockInPlace) {
    build(2);
    Navigator* nav = view->navigator();
    // Pushed while the lock is up, to show that a new page lands beneath the cover and not over
    // it.
    auto* secret = new QLineEdit("secret bill");
    nav->push(secret, "page");
    settle();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // Points near two opposite corners, away from the middle, where a click beside the content
    // might be taken as a wish to close.
    QTest::mouseClick(view->lockCover(), Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseClick(view->lockCover(), Qt::LeftButton, {}, QPoint(view->width() - 3, view->height() - 3));
    settle();
    EXPECT_TRUE(view->isLocked());
    // Escape must not have popped the pushed page either.
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_TRUE(view->lockCover()->geometry() == view->rect());
    EXPECT_FALSE(nav->isEnabled());
    // The disabled navigator makes Qt refuse focus to its children, so typing cannot reach the
    // page below.
    secret->setFocus();
    settle();
    EXPECT_FALSE(secret->hasFocus());
    // What shows at the centre of the window is the lock.
    QWidget* atCentre = view->childAt(view->rect().center());
    ASSERT_TRUE(atCentre);
    EXPECT_TRUE(view->lockCover()->isAncestorOf(atCentre));
}

TEST_F(LockPageTest, WithBiometricsThePlatformSaysNoOnceAndThePinStillWorks) {
    // The count may already stand above zero from earlier tests, so the difference is what is
    // compared.
    const int before = Toast::shownCount();
    build(3);
    // The check starts after a delay, so the toast is waited for and its number is tested
    // afterwards.
    EXPECT_TRUE(testenv::waitUntil([&] { return Toast::shownCount() - before >= 1; }));
    EXPECT_EQ(Toast::shownCount() - before, 1);
    settle();
    EXPECT_EQ(Toast::last().text, S::of().bio_disabled());
    ASSERT_TRUE(view->isLocked()) << "a failed check keeps the lock";
    ASSERT_TRUE(panel());
    ASSERT_TRUE(panel()->failedLink());
    // A sleep on purpose: the page may not start the check again within another delay.
    QTest::qWait(AuthBioCheck::kAutoStartMs + 100);
    EXPECT_EQ(Toast::shownCount() - before, 1) << "the same page runs the check once";
    tap("2580");
    EXPECT_FALSE(view->isLocked());
}

TEST_F(LockPageTest, TheErrorSheetSignsOutAndRemovesTheLock) {
    build(2);
    QTest::mouseClick(panel()->key("left"), Qt::LeftButton);
    settle();
    auto* sheet = page()->findChild<LocalAuthErrorSheet*>();
    ASSERT_TRUE(sheet) << "the sheet opens inside the lock";
    EXPECT_TRUE(sheet->isVisible());
    QTest::mouseClick(sheet->logoutButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(AccountManager::instance().getLoginUserId(), "");
    EXPECT_TRUE(LocalAuthKit::isNotSet());
    EXPECT_FALSE(view->isLocked());
    // Going back to the same user shows that the stored lock was removed, not just the state in
    // memory: init() finds none and gives -1.
    Session::setUserIdForTest("u1");
    EXPECT_EQ(LocalAuthKit::init(), -1);
}

TEST_F(LockPageTest, TypeOneOffersOnlyTheWayOutThroughTheSheet) {
    build(1);
    ASSERT_TRUE(view->isLocked());
    // A sleep on purpose: the lock must stay past the moment a check would start.
    QTest::qWait(AuthBioCheck::kAutoStartMs + 200);
    settle();
    EXPECT_TRUE(view->isLocked());
}

TEST_F(LockPageTest, Screenshots) {
    struct Shot {
        const char* name;
        int type;
        bool sheet;
    } shots[] = {
        {"lock_pin", 2, false}, {"lock_pin_bio", 3, false}, {"lock_bio", 1, false}, {"lock_error_sheet", 2, true}};
    screenshots::forEachForm([&](const char* theme, const screenshots::Size& s) {
        for (const auto& shot : shots) {
            SCOPED_TRACE(shot.name);
            // build() makes a new view and overwrites token, so the old view and its listener go
            // first; otherwise that listener could not be taken off any more.
            view.reset();
            unlisten(events::accountChange, token);
            build(shot.type, s.w, s.h);
            ASSERT_TRUE(page());
            // Two of four digits show filled and hollow marks side by side without starting a
            // check.
            if (shot.type == 2 && !shot.sheet) tap("25");
            if (shot.sheet) LocalAuthErrorSheet::open(panel());
            settle(10);
            QTest::qWait(50);
            // For the theme "white" at 1200 by 700 the first name becomes lock_pin_white_1200x700.
            saveShot(QString("%1_%2_%3x%4").arg(shot.name, theme).arg(s.w).arg(s.h));
        }
    });
    unlisten(events::accountChange, token);
}

TEST_F(LockPageTest, TheSetUpEntryStoresThePinLock) {
    KitWindow win;
    // The task is kept and waited for after the clicks; waiting here would block with nobody
    // typing.
    QCoro::Task<bool> task = startPinCodeSetup(win.root);
    KitWindow::settle();
    auto* widget = win.window->findChild<LocalAuthCodeSetWidget*>();
    ASSERT_TRUE(widget);
    // The first four digits choose the PIN and the next four repeat it.
    for (QString d : {"1", "2", "3", "4", "1", "2", "3", "4"})
        QTest::mouseClick(widget->findChild<QAbstractButton*>("pinKey_" + d), Qt::LeftButton);
    EXPECT_TRUE(QCoro::waitFor(std::move(task)));
    EXPECT_EQ(LocalAuthKit::securityType(), 2);
    EXPECT_TRUE(LocalAuthKit::checkSecurityCode("1234"));
    EXPECT_EQ(Toast::last().text, S::of().security_protect_opened());
    // processEvents() does not carry out deleteLater() by itself in a test without a running loop,
    // so the pending deletions are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(win.window->findChild<LocalAuthCodeSetWidget*>()) << "the sheet closed";
}

TEST(PinSetUpWidget, TypesTwiceInASheetAndStoresThePin) {
    testenv::ScopedDataDir dir;
    for (const char* theme : {"white", "dblack"}) {
        themeProvider().set(theme);
        for (auto [w, h] : {std::pair{1200, 700}, std::pair{390, 800}}) {
            KitWindow win(w, h);
            QStringList done;
            // The sheet takes the widget over; done collects the PINs that the widget reports as
            // finished.
            auto* widget = new LocalAuthCodeSetWidget([&](const QString& pin) { done << pin; });
            openSheet(win.root, [widget] { return widget; });
            KitWindow::settle();
            auto key = [&](const QString& d) {
                QTest::mouseClick(widget->findChild<QAbstractButton*>("pinKey_" + d), Qt::LeftButton);
            };
            // 5678 does not match 1234, so step 2 starts again with empty marks and an error,
            // while 1234 is kept as the choice.
            for (QString d : {"1", "2", "3", "4", "5", "6", "7", "8"})
                key(d);
            EXPECT_EQ(widget->errorLabel()->text(), S::of().security_code_step_error());
            EXPECT_EQ(widget->stepLabel()->text(), S::of().security_code_step_2());
            EXPECT_EQ(widget->marks()->filled(), 0);
            // One digit before the picture, so it shows a filled mark and the error line together.
            key("1");
            KitWindow::settle();
            const QString dir2 = screenshots::dir();
            const QString path = QString("%1/pin_setup_%2_%3x%4.png").arg(dir2, theme).arg(w).arg(h);
            EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), path)), "")
                << path.toStdString();
            for (QString d : {"2", "3", "4"})
                key(d);
            // A single entry also shows that the failed repetition reported nothing.
            EXPECT_EQ(done, QStringList{"1234"});
        }
    }
    themeProvider().set("white");
}
