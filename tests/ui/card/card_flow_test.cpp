#include "../cycle/cycle_keys_fixture.h"
#include "bean/user.h"
#include "core/account_manager.h"
#include "core/book_manager.h"
#include "core/global/root_hooks.h"
#include "core/sync/data_syncer_v2.h"
#include "database/card_dao.h"
#include "generated/s.h"
#include "logic/doors/home_routes.h"
#include "logic/state/home_state_provider.h"
#include "support/standin_fixture.h"
#include "ui/card/card_item_widget.h"
#include "ui/card/list/card_manage.h"
#include "ui/card/submit/card_submit_page.h"
#include "ui/home_page/home_page.h"
#include "ui/home_page/home_startup_logic.h"
#include "ui/services.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "ui/widget/zv_process_button.h"
#include "utils/kv.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

namespace card_flow_test_impl {

// Signed in with the home page's menu, as the program starts.
class CardFlowTest : public StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        signIn();
        // State left by an earlier test is dropped before the home page registers its own routes,
        // hooks and providers.
        home_providers::resetForTest();
        home_routes::resetForTest();
        RootHooks::resetForTest();
        dataSyncerV2().resetForTest();
        auto user = std::make_shared<User>();
        // The account's user has the same id as the session, so both agree on who is signed in.
        user->id = uid;
        user->name = QStringLiteral("Ann");
        AccountManager::instance().onPreLogin(user, token);
        // Both flags are stored before a page opens, as the keyboard steps count on the focus
        // staying in the page they walk through.
        KV::saveSysBool(HomeStartupLogic::upgradeLogKey(), true);
        KV::saveUserBool(QStringLiteral("show_user_card_sort_guide2"), true);
    }
    void TearDown() override {
        // The wait comes before the resets, so a running sync does not go on while the account,
        // book and syncer are being cleared.
        testenv::waitUntil([] { return !dataSyncerV2().syncing(); }, 5000);
        AccountManager::instance().resetForTest();
        BookManager::instance().resetForTest();
        home_routes::resetForTest();
        RootHooks::resetForTest();
        home_providers::resetForTest();
        dataSyncerV2().resetForTest();
        StandinTest::TearDown();
    }
};

} // namespace card_flow_test_impl

using namespace card_flow_test_impl;
using namespace cycle_keys;

// The menu's "Cards", Add, the bank and sixteen digits, Save; then the card's options and
// "Copy Card Number": every step by keyboard.
TEST_F(CardFlowTest, ACardAddedAndCopiedByKeyboardThroughTheMenu) {
    KitWindow w(1200, 700);
    // Key presses follow the focus, and the focus needs an active window.
    QApplication::setActiveWindow(w.window.get());
    // Installed before the home page is built, so the page finds its screen parts.
    installScreenParts();
    w.nav->setRootPage(new HomePage);
    KitWindow::settle();

    // The menu is reached from its header by Tab.
    QWidget* menuRow = tabToMenuRow(w, QStringLiteral("leftSide_cards"));
    // On failure the message lists the first 30 stops Tab made, which shows where the walk went
    // astray.
    ASSERT_TRUE(menuRow) << passed().mid(0, 30).join(QLatin1Char(' ')).toStdString();
    key(w, Qt::Key_Return);
    CardManage* page = nullptr;
    // The page pointer is set inside the wait. Finding the page is not enough, since its list may
    // still be loading, so the arrival is checked too.
    ASSERT_TRUE(testenv::waitUntil([&] { return (page = shown<CardManage>(w)) && page->listArrived(); }));
    EXPECT_TRUE(testenv::waitUntil([&] { return arrived("usercard/mycards") == 1; })) << "an empty wallet asks at once";
    ASSERT_TRUE(tabToWidget(w, page->addAction())) << passed().mid(0, 30).join(QLatin1Char(' ')).toStdString();
    key(w, Qt::Key_Return);
    CardSubmitPage* editor = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] { return (editor = shown<CardSubmitPage>(w)) != nullptr; }));
    // The Tab below starts from the focused field, so typing waits until the focus is in Bank.
    ASSERT_TRUE(testenv::waitUntil([&] { return current(w) == editor->nameField(); })) << "the editor starts in Bank";
    QTest::keyClicks(editor->nameField(), QStringLiteral("Everyday"));
    key(w, Qt::Key_Tab);
    // A single Tab must lead from the bank to the number, so the order of the fields is part of
    // the check.
    ASSERT_EQ(current(w), editor->numberField());
    QTest::keyClicks(editor->numberField(), QStringLiteral("6222020200112233"));
    ASSERT_TRUE(tabToWidget(w, editor->saveButton())) << passed().mid(0, 30).join(QLatin1Char(' ')).toStdString();
    key(w, Qt::Key_Return);
    // The wallet stays beneath the editor, so its pointer still holds. Save is done when the
    // editor has gone and the new row is in the list.
    ASSERT_TRUE(testenv::waitUntil([&] { return !shown<CardSubmitPage>(w) && page->model()->rowCount() == 1; }));
    EXPECT_EQ(CardDao().listAll().size(), 1);

    QAbstractItemView* list = page->list()->listView();
    ASSERT_TRUE(tabToWidget(w, list)) << passed().mid(0, 30).join(QLatin1Char(' ')).toStdString();
    // The row is found by its display text, the bank and the number with a space between them.
    ASSERT_TRUE(arrowTo(list, QStringLiteral("Everyday 6222020200112233")));
    key(w, Qt::Key_Return);
    // The options appear some time after Return, so the walk is tried again until the copy choice
    // has the focus, with at most 20 Tabs a try.
    ASSERT_TRUE(testenv::waitUntil([&] {
        return tabTo(
            w, [](QWidget* f) { return f->accessibleName() == S::of().card_copy_short(); }, 20);
    }));
    key(w, Qt::Key_Return);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("6222020200112233"));
}

// The phone drawer opens the wallet as a page, also signed out; it then asks nothing.
TEST_F(CardFlowTest, TheDrawerOpensTheWalletSignedOut) {
    // The fixture has signed in, so both the account and the session's user id are cleared before
    // the window and the page exist.
    AccountManager::instance().resetForTest();
    Session::setUserIdForTest({});
    KitWindow w(390, 800);
    installScreenParts();
    w.nav->setRootPage(new HomePage);
    KitWindow::settle();
    ASSERT_TRUE(home_routes::openPage(w.root, QStringLiteral("cards")));
    CardManage* page = nullptr;
    // The list reports arrival even without a user, so the page ends on its empty view and does
    // not wait for cards.
    ASSERT_TRUE(testenv::waitUntil([&] { return (page = shown<CardManage>(w)) && page->listArrived(); }));
    EXPECT_TRUE(page->emptyView()->isVisible());
    // Read after the list has arrived, when a request made on opening would already have been
    // counted.
    EXPECT_EQ(arrived("usercard/mycards"), 0);
}
