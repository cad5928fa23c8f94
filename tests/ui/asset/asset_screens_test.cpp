// The asset list on screen: its pictures in every form, the keyboard path from the menu to
// hiding an account, and the phone's tab.
#include "asset_list_fixture.h"

#include "generated/s.h"
#include "logic/state/home_state_provider.h"
#include "support/screen_shots.h"
#include "ui/asset/preview/asset_list_page.h"
#include "ui/asset/preview/asset_top_header_widget.h"
#include "ui/base/base.h"
#include "ui/home_page/home_page.h"
#include "ui/home_page/home_startup_logic.h"
#include "ui/home_page/tabbar/home_page_for_mobile.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "utils/currency_helper.h"
#include "utils/kv.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QTimer>
#include <QtGui/QContextMenuEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

namespace asset_screens_test_impl {

// Drives the asset list page in a test window over seeded accounts, opening it directly or by way
// of the home page. Rows, menus and dialogs appear only as events are handled, so the tests wait
// for a condition before they read a widget. Whether amounts are visible and who is signed in is
// state outside the page: tests change it while the page is open or before building it, and
// TearDown resets the providers.
AssetListPage* shownPage(KitWindow& w) { return w.window->findChild<AssetListPage*>(); }

// Tells the picture run when a list is ready; a page that is not there yet counts as not ready
// rather than being dereferenced.
bool rowsShown(KitWindow& w) {
    AssetListPage* p = shownPage(w);
    return p && !accountRowsOf(p).isEmpty();
}

// A null result means there is no such row, which the tests use both to wait for a row to appear
// and to see that it has gone. Look the row up again after a change instead of keeping the
// pointer.
const AssetListItem* rowNamed(const AssetListPage* page, const QString& name) { return accountItem(page, name); }

// Builds the expected header text from the base currency sign and the app's formatter, so no
// currency or number format is written into the tests.
QString netAssets(double value) { return CurrencyHelper::getBaseCurrencySign() + date_utils::formatMoney(value); }

} // namespace asset_screens_test_impl

using namespace asset_screens_test_impl;

class AssetScreens : public AssetListTest {
protected:
    // The flag is saved after the base SetUp and before a test builds its HomePage, so the home
    // page finds it set when it starts.
    void SetUp() override {
        AssetListTest::SetUp();
        KV::saveSysBool(HomeStartupLogic::upgradeLogKey(), true);
    }
    // Clears provider values such as hidden amounts, which would otherwise carry over into the
    // next test.
    void TearDown() override {
        home_providers::resetForTest();
        AssetListTest::TearDown();
    }
    // Adds the server's balances as Money and converts to double only at the end. The debt is
    // added like the rest, so its sign must already be in its balance.
    double seededNet(const standin::TrialAccounts& ids) {
        return (Money::of(serverMoney(ids.cash)) + Money::of(serverMoney(ids.bank)) + Money::of(serverMoney(ids.card)) +
                Money::of(serverMoney(ids.debt)))
            .value();
    }
};

TEST_F(AssetScreens, Pictures) {
    seedWithFamilyGroup();
    // The signed-out picture signs out; the next form's pictures of the list sign in again.
    auto signedIn = [this] {
        // Signing in again is needed only after the signed-out picture; otherwise the fixture's
        // session is kept. The same uid is used, so the seeded accounts still belong to the user.
        if (AccountManager::instance().isLogin()) return;
        auto user = std::make_shared<User>();
        user->id = uid;
        AccountManager::instance().onPreLogin(user, QString::fromStdString(session->signInOnThisDevice(suid())));
        Session::setUserIdForTest(uid);
    };
    // Each entry pairs a step that opens the page with a test for when it may be photographed. The
    // entries share the sign-in and the amount visibility, so their order matters: each has to
    // undo what an earlier one left behind.
    screenshots::shootAll("asset", {
                                       {"list",
                                        [signedIn](KitWindow& w) {
                                            signedIn();
                                            gotoPage(w.root, new AssetListPage);
                                        },
                                        rowsShown},
                                       {"list_hidden_amounts",
                                        [signedIn](KitWindow& w) {
                                            signedIn();
                                            home_providers::assetAmountVisibleProvider().set(false);
                                            gotoPage(w.root, new AssetListPage);
                                        },
                                        rowsShown},
                                       {"list_signed_out",
                                        [](KitWindow& w) {
                                            // Undoes the hidden amounts of the entry before, and
                                            // leaves them visible for the plain list of the next
                                            // form, which does not set this itself.
                                            home_providers::assetAmountVisibleProvider().set(true);
                                            AccountManager::instance().resetForTest();
                                            Session::setUserIdForTest({});
                                            gotoPage(w.root, new AssetListPage);
                                        },
                                        [](KitWindow& w) {
                                            AssetListPage* p = shownPage(w);
                                            // The guide alone is not enough: the picture also
                                            // needs the user to be really signed out.
                                            return p && p->guide() && !AccountManager::instance().isLogin();
                                        }},
                                   });
}

TEST_F(AssetScreens, HiddenAmountsAndSignedOutShowNoFigures) {
    seed();
    KitWindow w(1200, 700);
    home_providers::assetAmountVisibleProvider().set(false);
    auto* page = new AssetListPage;
    gotoPage(w.root, page);
    ASSERT_TRUE(testenv::waitUntil([&] { return rowNamed(page, "Cash") != nullptr; }));
    EXPECT_EQ(page->topHeader()->netText(), "******");
    EXPECT_EQ(rowNamed(page, "Cash")->amount, "******");
    // The page stays open while the amounts come back, so this checks that an existing header
    // follows the provider, not just a newly built one.
    home_providers::assetAmountVisibleProvider().set(true);
    KitWindow::settle();
    EXPECT_NE(page->topHeader()->netText(), "******");

    AccountManager::instance().resetForTest();
    Session::setUserIdForTest({});
    // The resets above change the sign-in without telling the open page; this event makes it
    // switch to the guide.
    send(events::accountChange, false);
    ASSERT_TRUE(testenv::waitUntil([&] { return page->guide() != nullptr; }));
    auto* guide = qobject_cast<QLabel*>(page->guide());
    ASSERT_TRUE(guide);
    EXPECT_EQ(guide->text(), "If you don't want to use the Assets feature, you can disable it in the settings.");
    // Signed out, the header shows a formatted zero, not the stars that stand for hidden amounts.
    EXPECT_EQ(page->topHeader()->netText(), netAssets(0));
    EXPECT_FALSE(page->debtLoanEntry());
    EXPECT_FALSE(page->appBar()->findChild<QWidget*>("assetRefresh"));
    EXPECT_FALSE(page->appBar()->findChild<QWidget*>("assetMore"));
    EXPECT_TRUE(accountRowsOf(page).isEmpty());
}

TEST_F(AssetScreens, ShowingOrHidingAmountsPlacesTheRebuiltRowsAtOnce) {
    seedWithFamilyGroup();
    KitWindow w(390, 800);
    auto* page = new AssetListPage;
    gotoPage(w.root, page);
    ASSERT_TRUE(testenv::waitUntil([&] { return rowNamed(page, "Family card") != nullptr; }));
    for (bool visible : {false, true}) {
        home_providers::assetAmountVisibleProvider().set(visible);
        // No event is handled in between: the rows must already stand one under the other at
        // their full height.
        int bottom = -1;
        int accounts = 0;
        for (int r = 0; r < page->model()->rowCount(); ++r) {
            const QRect box = page->listView()->visualRect(page->rowIndex(r));
            EXPECT_GE(box.height(), AssetListDelegate::heightOf(*page->model()->at(r))) << visible;
            // QRect::bottom() is the last pixel inside the row, so the next top must be strictly
            // greater. A row at 0 with a height of 60 has its bottom at 59, and the next may start
            // at 60. Starting from -1 lets the first row stand at 0.
            EXPECT_GT(box.top(), bottom) << visible;
            bottom = box.bottom();
            accounts += page->model()->at(r)->kind == AssetListItem::Kind::Account;
        }
        // Without this count an empty model would pass, since the loop would check nothing.
        EXPECT_GE(accounts, 4);
    }
}

TEST_F(AssetScreens, FromTheMenuToHidingCashByKeyboardOnly) {
    const standin::TrialAccounts ids = seed();
    KitWindow w(1200, 700);
    auto* home = new HomePage;
    w.nav->setRootPage(home);
    KitWindow::settle();
    QWidget* entry = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] { return (entry = home->findChild<QWidget*>("leftSide_assets")) != nullptr; }));
    // Qt reports a focus widget only for the active window, so the window must be active before
    // focus is set and read.
    QApplication::setActiveWindow(w.window.get());
    entry->setFocus(Qt::TabFocusReason);
    // Tabs on only if the entry did not take focus directly. The limit of 40 turns an unreachable
    // entry into a failed assertion instead of an endless loop.
    for (int i = 0; i < 40 && QApplication::focusWidget() != entry; ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : entry->window(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), entry);
    QTest::keyClick(entry, Qt::Key_Return);
    AssetListPage* page = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] {
        page = home->findChild<AssetListPage*>();
        return page && rowNamed(page, "Cash");
    }));
    EXPECT_TRUE(page->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == page)
        << "the page takes focus when it opens";
    // Net assets are the seeded balances.
    EXPECT_EQ(page->topHeader()->netText(), netAssets(seededNet(ids)));

    // The server's list has come and the rows are the ones it drew.
    ASSERT_TRUE(testenv::waitUntil([&] { return session->server().arrivedCount("asset/list") >= 1; }));
    ASSERT_TRUE(screenshots::waitForQuiet());
    ASSERT_TRUE(testenv::waitUntil([&] { return rowNamed(page, "Cash") != nullptr; }));
    // Tab reaches the list; the arrows go on to Cash.
    QAbstractItemView* view = page->listView();
    for (int i = 0; i < 40 && QApplication::focusWidget() != view; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), view);
    // Taken only after the server's list has settled, because a plain QModelIndex does not survive
    // a rebuild of the model.
    const QModelIndex cash = accountIndex(page, "Cash");
    for (int i = 0; i < 40 && view->currentIndex() != cash; ++i)
        QTest::keyClick(view, Qt::Key_Down);
    ASSERT_EQ(view->currentIndex(), cash);
    bool menuSeen = false;
    // Armed before the menu opens: the menu runs its own event loop inside sendEvent below, so the
    // keys have to come from a timer that fires within it. menuSeen shows that this really
    // happened.
    QTimer::singleShot(100, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        menuSeen = true;
        int hide = -1;
        for (int i = 0; i < menu->actions().size(); ++i)
            if (menu->actions()[i]->text() == S::of().asset_hide()) hide = i;
        EXPECT_GE(hide, 0);
        // The first Down selects the first action, so index hide takes hide + 1 presses; an action
        // at index 2 needs three.
        for (int i = 0; i <= hide; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // The menu key as the platform hands it on: a keyboard request for the focused list's menu.
    const QPoint at = view->visualRect(cash).center();
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view, &menuKey);
    EXPECT_TRUE(menuSeen);
    ZVDialogReact* dialog = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] { return (dialog = w.window->findChild<ZVDialogReact*>()) != nullptr; }));
    KitWindow::settle();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && dialog->isAncestorOf(focus))
        << "the dialog takes focus, not " << (focus ? focus->metaObject()->className() : "nothing") << " "
        << (focus ? focus->objectName().toStdString() : std::string());
    // The confirm button holds the focus from the start, so a single Return confirms without any
    // Tab.
    EXPECT_EQ(focus->objectName(), "dialogConfirm");
    QTest::keyClick(focus, Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible()) << "Return answers the dialog";
    EXPECT_TRUE(testenv::waitUntil([&] { return session->server().arrivedCount("asset/visible") == 1; }));
    EXPECT_TRUE(testenv::waitUntil([&] { return !rowNamed(page, "Cash"); }));
    // Hiding keeps the stored account and changes only its status; the row leaves the list, the
    // record stays.
    EXPECT_EQ(AssetDao().findById(ids.cash)->status, Asset::Hidden);
}

TEST_F(AssetScreens, ThePhoneTabShowsTheListWithoutABarOfItsOwn) {
    const standin::TrialAccounts ids = seed();
    KitWindow w(390, 800);
    auto* home = new HomePage;
    w.nav->setRootPage(home);
    KitWindow::settle();
    HomePageForMobile* phone = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] { return (phone = home->findChild<HomePageForMobile*>()) != nullptr; }));
    ASSERT_EQ(phone->_tabCount(), 3);
    // Index 2 is the last of the three tabs, the one that holds the asset list.
    phone->_setCurrentPage(2);
    AssetListPage* page = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] {
        page = home->findChild<AssetListPage*>();
        // Visibility is checked as well, since a page may exist in the widget tree without being
        // the tab on screen.
        return page && page->isVisible() && rowNamed(page, "Cash");
    }));
    EXPECT_FALSE(page->appBar());
    EXPECT_EQ(page->topHeader()->netText(), netAssets(seededNet(ids)));
}
