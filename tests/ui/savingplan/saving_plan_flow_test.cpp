/*
 * Walks the savings plan screens from the home page's menu to a stored deposit by key presses, as
 * a signed-in user. The fixture resets the shared managers, routes, hooks and syncer around the
 * test, since they outlive a single test. The steps build on one another: the form makes the plan
 * whose card opens the detail page, and that page's first cell opens the deposit. Between steps
 * the test polls with waitUntil, because pages appear and lists reload through the event loop.
 */
#include "saving_fixture.h"

#include "../cycle/cycle_keys_fixture.h"
#include "bean/user.h"
#include "core/account_manager.h"
#include "core/book_manager.h"
#include "core/global/root_hooks.h"
#include "core/sync/data_syncer_v2.h"
#include "database/saving_plan_dao.h"
#include "logic/doors/home_routes.h"
#include "logic/state/home_state_provider.h"
#include "ui/home_page/home_page.h"
#include "ui/home_page/home_startup_logic.h"
#include "ui/savingplan/data/saving_plan_level_logic.h"
#include "ui/savingplan/deposit/saving_plan_deposit_page.h"
#include "ui/savingplan/details/saving_plan_detail_page.h"
#include "ui/savingplan/details/saving_transaction_item_widgets.h"
#include "ui/savingplan/home/saving_plan_home_page.h"
#include "ui/savingplan/submit/saving_plan_submit_pages.h"
#include "ui/savingplan/widget/deposit_level_confetti_widget.h"
#include "ui/savingplan/widget/saving_plan_item_widget.h"
#include "ui/services.h"
#include "ui/widget/empty/empty_list_hint_widget.h"
#include "ui/widget/zv_process_button.h"
#include "utils/kv.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

namespace saving_plan_flow_test_impl {

// Signed in with the home page's menu, as the program starts.
class SavingFlowTest : public SavingTest {
protected:
    void SetUp() override {
        SavingTest::SetUp();
        home_providers::resetForTest();
        home_routes::resetForTest();
        RootHooks::resetForTest();
        dataSyncerV2().resetForTest();
        auto user = std::make_shared<User>();
        user->id = uid;
        user->name = QStringLiteral("Ann");
        AccountManager::instance().onPreLogin(user, token);
        KV::saveSysBool(HomeStartupLogic::upgradeLogKey(), true);
    }
    void TearDown() override {
        // A sync may still be running when the test ends, and resetting the account or the syncer
        // under it would pull its state away. The wait is bounded and its result unchecked, so
        // tear-down goes on either way.
        testenv::waitUntil([] { return !dataSyncerV2().syncing(); }, 5000);
        AccountManager::instance().resetForTest();
        BookManager::instance().resetForTest();
        home_routes::resetForTest();
        RootHooks::resetForTest();
        home_providers::resetForTest();
        dataSyncerV2().resetForTest();
        SavingTest::TearDown();
    }
};

} // namespace saving_plan_flow_test_impl

using namespace saving_plan_flow_test_impl;
using namespace cycle_keys;

// The whole way by keyboard: the menu's "Savings", the add action, the 52-week row, the name and
// Save; the card, the first planned cell and the deposit's Save; the cell is done, the card shows
// its percent and the level dialog comes and goes.
TEST_F(SavingFlowTest, APlanMadeAndDepositedIntoByKeyboard) {
    KitWindow w(1200, 700);
    // Qt gives keyboard focus to widgets of the active window, so the Tab walk needs this window
    // active first.
    QApplication::setActiveWindow(w.window.get());
    installScreenParts();
    w.nav->setRootPage(new HomePage);
    KitWindow::settle();

    // The menu is reached from its header by Tab.
    QWidget* menuRow = tabToMenuRow(w, QStringLiteral("leftSide_saving_plan"));
    ASSERT_TRUE(menuRow) << passed().mid(0, 30).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(menuRow->accessibleName(), QStringLiteral("Savings"));
    key(w, Qt::Key_Return);
    SavingPlanHomePage* home = nullptr;
    // Waits beyond the page's appearance until its final list is in, since the empty hint checked
    // next depends on that list.
    ASSERT_TRUE(testenv::waitUntil([&] {
        home = shown<SavingPlanHomePage>(w);
        return home && home->presenter() && home->presenter()->finalShown();
    }));
    EXPECT_TRUE(home->emptyHint()->isVisible());

    ASSERT_TRUE(tabToWidget(w, home->addAction())) << passed().mid(0, 30).join(QLatin1Char(' ')).toStdString();
    key(w, Qt::Key_Return);
    // The row is searched for anew in each poll, as it may not exist yet just after the key press.
    ASSERT_TRUE(testenv::waitUntil([&] {
        return tabTo(
            w, [](QWidget* f) { return f->accessibleName() == QStringLiteral("52-Weeks Savings Challenge"); }, 40);
    }));
    key(w, Qt::Key_Space);
    SubmitSavingPlanIncreasingPage* form = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] { return (form = shown<SubmitSavingPlanIncreasingPage>(w)) != nullptr; }));
    ASSERT_TRUE(tabToWidget(w, form->nameField()));
    QTest::keyClicks(form->nameField(), QStringLiteral("Trip"));
    ASSERT_TRUE(tabToWidget(w, form->saveButton()));
    key(w, Qt::Key_Return);
    // Saving has to close the form and also bring the new card to the home page, which stays alive
    // beneath the form.
    ASSERT_TRUE(
        testenv::waitUntil([&] { return !shown<SubmitSavingPlanIncreasingPage>(w) && home->cards().size() == 1; }));
    EXPECT_EQ(SavingPlanDao().listAllPlans(uid).size(), 1);
    SavingPlanItemWidget* card = home->cards().first();
    // With nothing saved the percent is an empty text, not 0%.
    EXPECT_EQ(card->percentText(), "");

    ASSERT_TRUE(tabToWidget(w, card)) << passed().mid(0, 30).join(QLatin1Char(' ')).toStdString();
    key(w, Qt::Key_Return);
    SavingPlanDetailPage* detail = nullptr;
    // There are 52 cells before a single deposit: planned weeks have cells too, and hasRecord()
    // later tells a filled one from an open one.
    ASSERT_TRUE(
        testenv::waitUntil([&] { return (detail = shown<SavingPlanDetailPage>(w)) && detail->cells().size() == 52; }));
    QWidget* firstCell = detail->cells().first();
    ASSERT_TRUE(tabToWidget(w, firstCell)) << passed().mid(0, 30).join(QLatin1Char(' ')).toStdString();
    key(w, Qt::Key_Return);
    SavingPlanDepositPage* deposit = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] { return (deposit = shown<SavingPlanDepositPage>(w)) != nullptr; }));
    EXPECT_EQ(deposit->amountField()->text(), "100");
    ASSERT_TRUE(tabToWidget(w, deposit->saveAction())) << passed().mid(0, 30).join(QLatin1Char(' ')).toStdString();
    key(w, Qt::Key_Return);
    // Page and cell are looked up again in each poll, as the reload may replace them. The
    // isEmpty() test has to come before first(), which must not be called on an empty list.
    ASSERT_TRUE(testenv::waitUntil([&] {
        detail = shown<SavingPlanDetailPage>(w);
        if (!detail || shown<SavingPlanDepositPage>(w) || detail->cells().isEmpty()) return false;
        auto* cell = qobject_cast<SavingTransactionGridItemWidget*>(detail->cells().first());
        return cell && cell->entry().hasRecord();
    }));
    // The count stays at 52 because the deposit fills its planned cell and adds none. 100 out of a
    // total near 6,500 gives the 1.53%.
    EXPECT_EQ(detail->cells().size(), 52);
    EXPECT_EQ(detail->card()->percentText(), "1.53%");

    DepositLevelConfettiWidget* level = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] { return (level = shown<DepositLevelConfettiWidget>(w)) != nullptr; }));
    // 1.53% is below 25%, hence level 1. The dialog shows title and message apart, so they are
    // joined with ;; again to match an entry of the list.
    EXPECT_TRUE(SavingPlanLevel::textsOf(1).contains(level->title() + ";;" + level->message()));
    // The close button takes the focus without a Tab, so Return alone closes the dialog.
    ASSERT_TRUE(testenv::waitUntil([&] { return current(w) == level->closeButton(); }));
    key(w, Qt::Key_Return);
    ASSERT_TRUE(testenv::waitUntil([&] { return !shown<DepositLevelConfettiWidget>(w); }));
}
