/*
 * Walks from the home menu into the settings page by key presses and checks what each choice
 * changes outside the page: stored values, the palette, the menu, the config sent to the server
 * and the lock. SetUp signs in and prepares the shared state, then a test calls build, which puts
 * the root view in a window of the given size. From there a step tabs to its target, sends a key
 * and waits for the visible result. The lock part depends on the fixed clock, which moves just
 * when the test advances it.
 */
#include "../cycle/cycle_keys_fixture.h"
#include "settings_fixture.h"

#include "core/api_configs.h"
#include "core/global/root_hooks.h"
#include "core/local_auth.h"
#include "generated/s.h"
#include "logic/doors/home_routes.h"
#include "logic/state/home_state_provider.h"
#include "ui/auth/local_auth_code_set_widget.h"
#include "ui/auth/local_auth_page.h"
#include "ui/base/decorations.h"
#include "ui/home_page/home_page.h"
#include "ui/home_page/home_startup_logic.h"
#include "ui/home_page/leftside/left_side.h"
#include "ui/services.h"
#include "ui/settings/security_protect_option_sheet.h"
#include "ui/settings/settings_page.h"
#include "ui/startup/root_state_logic.h"
#include "ui/startup/root_view.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/lifecycle/page_lifecycle_listener.h"
#include "ui/widget/listtile/zv_listtile.h"
#include "utils/kv.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>

namespace settings_flow_test_impl {

// Signed in at the stand-in with the program's root view: the home page with its menu, the real
// lock page, and the lock following the program's lifecycle.
class SettingsFlowTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        // With the clock fixed, the background times of 60'000 and 60'001 ms in the lock test are
        // exact and do not depend on how fast the machine runs.
        Clock::setFixedMs(1'780'000'000'000);
        signIn();
        home_providers::resetForTest();
        home_routes::resetForTest();
        RootHooks::resetForTest();
        KV::saveSysBool(HomeStartupLogic::upgradeLogKey(), true);
        // The factory is a static of the class and outlives the view, so TearDown sets an empty
        // one.
        RootView::setLockPageFactory(&LocalAuthPage::makeLockPage);
        themeProvider().set(QStringLiteral("white"));
    }
    void TearDown() override {
        // The window goes before the providers and routes are reset, so no live page reacts to
        // those resets.
        view = nullptr;
        win.reset();
        RootView::setLockPageFactory({});
        // This comes before the base TearDown, while the test's user is still the current one.
        LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_NONE);
        themeProvider().set(QString());
        home_routes::resetForTest();
        RootHooks::resetForTest();
        home_providers::resetForTest();
        SettingsTest::TearDown();
    }

    void build(int w, int h) {
        win = std::make_unique<KitWindow>(w, h);
        // Qt gives keyboard focus to widgets of the active window, so the window is made active by
        // hand before keys are sent.
        QApplication::setActiveWindow(win->window.get());
        installScreenParts();
        auto* state = new RootStateLogic({.isQuickOpen = [] { return false; }});
        view = new RootView(state);
        // The view becomes the parent of the state, so the raw pointer captured by the listener
        // below stays valid while the view lives.
        state->setParent(view);
        view->setHomePage(new HomePage);
        new PageLifecycleListener([state](qint64) { state->onResumed(); }, [state] { state->onInactive(); }, view);
        win->nav->setRootPage(view);
        // The start comes last, when the view has its home page and is already the root of the
        // window.
        state->start();
        KitWindow::settle();
    }
    // The shown settings page once its rows are on screen.
    SettingsPage* shownSettings() {
        SettingsPage* page = nullptr;
        // The page is looked up again on each poll, and the wait ends when its "theme" row is
        // visible. If time runs out, the result is what the last poll found, which may be null.
        testenv::waitUntil([&] {
            page = cycle_keys::shown<SettingsPage>(*win);
            if (!page || !page->content() || !page->content()->loaded()) return false;
            QWidget* first = page->content()->row(QStringLiteral("theme"));
            return first && first->isVisible();
        });
        return page;
    }
    // Gives a failed Tab search its trace: at most the first 40 entries of what the focus passed.
    QString way() const { return cycle_keys::passed().mid(0, 40).join(QLatin1Char(' ')); }

    std::unique_ptr<KitWindow> win;
    RootView* view = nullptr;
};

} // namespace settings_flow_test_impl

using namespace settings_flow_test_impl;
using namespace cycle_keys;

// The menu's Settings, then by keys only: the dark theme, the reimbursement switch off, a PIN
// lock that returns after a minute in the background and opens with the PIN.
TEST_F(SettingsFlowTest, ThemeReimbursementAndPinLockByKeyboardOnly) {
    // The provider and the stored user switch are both on before the window is built, so the menu
    // starts with the entry that the test later makes disappear.
    home_providers::baoxiaoSwitchProvider().get()->set(true);
    UserApiConfigs::updateUserSwitch(QStringLiteral("baoxiaoon"), 1);
    build(1200, 700);
    ASSERT_FALSE(view->isLocked());
    ASSERT_TRUE(testenv::waitUntil([&] {
        QWidget* r = win->window->findChild<QWidget*>(QStringLiteral("leftSide_baoxiao"));
        return r && r->isVisible();
    }));

    QWidget* menuRow = tabToMenuRow(*win, QStringLiteral("leftSide_settings"));
    ASSERT_TRUE(menuRow) << way().toStdString();
    key(*win, Qt::Key_Return);
    SettingsPage* page = shownSettings();
    ASSERT_TRUE(page);

    // Theme: Enter opens the choices, Down to "Dark", Enter.
    ASSERT_TRUE(tabToWidget(*win, page->content()->row(QStringLiteral("theme")))) << way().toStdString();
    key(*win, Qt::Key_Return);
    const QString dark = S::of().theme_id_dark();
    bool reached = false;
    // The focused choice is compared before Down is pressed, so a choice that already has the
    // focus needs no key. With "Dark" two places below, the loop presses Down twice and stops on
    // the third look.
    for (int i = 0; i < 6 && !reached; ++i) {
        QWidget* f = current(*win);
        auto* b = qobject_cast<QAbstractButton*>(f);
        reached = f && (f->accessibleName() == dark || (b && b->text() == dark));
        if (!reached) key(*win, Qt::Key_Down);
    }
    ASSERT_TRUE(reached) << "Down never reached " << dark.toStdString();
    key(*win, Qt::Key_Return);
    EXPECT_EQ(KV::getSysString(QStringLiteral("theme_id")), QStringLiteral("dblack"));
    EXPECT_TRUE(testenv::waitUntil([&] { return isDarkTheme(view); }));
    // Lightness runs from 0 to 255, so a value below 128 is in the dark half.
    EXPECT_LT(view->palette().color(QPalette::Window).lightness(), 128) << "the open window repaints dark";

    // Reimbursements: Space on the switch row; the menu loses its entry and the server hears it.
    page = shownSettings();
    ASSERT_TRUE(page);
    ASSERT_TRUE(tabToWidget(*win, page->content()->row(QStringLiteral("baoxiao")))) << way().toStdString();
    key(*win, Qt::Key_Space);
    EXPECT_FALSE(home_providers::baoxiaoSwitchProvider().get()->value());
    EXPECT_TRUE(testenv::waitUntil([&] {
        QWidget* r = win->window->findChild<QWidget*>(QStringLiteral("leftSide_baoxiao"));
        // An entry that was removed and one that is merely hidden both count as gone.
        return !r || !r->isVisible();
    }));
    // The whole object must match, so the request may carry no other key. Until it arrives
    // lastConfig does not match and the wait goes on.
    EXPECT_TRUE(testenv::waitUntil([&] { return lastConfig() == nlohmann::json({{"baoxiaoon", 0}}); }));

    // The lock: Numeric, the PIN twice on the pad's keys.
    page = shownSettings();
    ASSERT_TRUE(page);
    ASSERT_TRUE(tabToWidget(*win, page->content()->row(QStringLiteral("security")))) << way().toStdString();
    key(*win, Qt::Key_Return);
    SecurityProtectOptionSheet* sheet = nullptr;
    // The assignment inside the condition keeps the sheet that the last poll found for the steps
    // below.
    ASSERT_TRUE(testenv::waitUntil([&] { return (sheet = shown<SecurityProtectOptionSheet>(*win)) != nullptr; }));
    ASSERT_TRUE(tabToWidget(*win, sheet->codeRow())) << way().toStdString();
    key(*win, Qt::Key_Space);
    LocalAuthCodeSetWidget* pad = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] { return (pad = shown<LocalAuthCodeSetWidget>(*win)) != nullptr; }));
    // The pad holds the focus; the PIN is typed twice.
    ASSERT_TRUE(testenv::waitUntil([&] {
        // The digits go to the focused widget, so they must not be sent before the focus is on the
        // pad or inside it.
        QWidget* f = current(*win);
        return f && (f == pad || pad->isAncestorOf(f));
    }));
    for (auto k : {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4})
        key(*win, k);
    ASSERT_TRUE(testenv::waitUntil([&] { return LocalAuthKit::securityType() == LocalAuthKit::Security_Protect_PIN; }));
    EXPECT_TRUE(LocalAuthKit::checkSecurityCode(QStringLiteral("1234")));

    // A minute in the background keeps it open; longer locks it.
    AppLifecycle::instance().report(AppLifecycleState::Inactive);
    Clock::advanceMs(60'000);
    AppLifecycle::instance().report(AppLifecycleState::Resumed);
    KitWindow::settle();
    EXPECT_FALSE(view->isLocked());
    AppLifecycle::instance().report(AppLifecycleState::Inactive);
    // One millisecond more than the span that stayed open above: 60'000 does not lock and 60'001
    // does.
    Clock::advanceMs(60'001);
    AppLifecycle::instance().report(AppLifecycleState::Resumed);
    KitWindow::settle();
    ASSERT_TRUE(view->isLocked());
    // The cover and the lock page in it are checked apart, since the page may come after the view
    // reports itself locked.
    ASSERT_TRUE(testenv::waitUntil([&] { return view->lockCover()->findChild<LocalAuthPage*>() != nullptr; }));
    for (auto k : {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4}) {
        // The focus is read again for each digit and must lie in the cover, so the PIN cannot be
        // going to the page behind it.
        QWidget* f = current(*win);
        ASSERT_TRUE(f && (f == view->lockCover() || view->lockCover()->isAncestorOf(f)));
        QTest::keyClick(f, k);
    }
    KitWindow::settle();
    EXPECT_TRUE(testenv::waitUntil([&] { return !view->isLocked(); }));
}

// On a phone the drawer's Settings opens the page.
TEST_F(SettingsFlowTest, ThePhoneDrawerOpensSettings) {
    build(390, 800);
    showHomeDrawer(view);
    QWidget* row = nullptr;
    // The row may exist before the drawer shows it, so the wait asks for visibility and not just
    // for the widget.
    ASSERT_TRUE(testenv::waitUntil([&] {
        row = win->window->findChild<QWidget*>(QStringLiteral("leftSide_settings"));
        return row && row->isVisible();
    }));
    ASSERT_TRUE(tabToWidget(*win, row)) << way().toStdString();
    key(*win, Qt::Key_Return);
    SettingsPage* page = shownSettings();
    ASSERT_TRUE(page);
    // At a width of 390 the page has no desktop part, so desktop() is null.
    EXPECT_FALSE(page->desktop());
}
