/*
 * Drives one whole installment creation with simulated keys, from the home page's menu to the rows
 * in the local tables. The steps depend on their order: a key press opens a page or sheet, a wait
 * catches its pointer, and the next step tabs to a control inside it. The fixture seeds the
 * signed-in user and the card that the wizard picks, and resets the shared singletons before and
 * after, so that nothing leaks between tests.
 */
#include "cycle_fixture.h"
#include "cycle_keys_fixture.h"

#include "bean/user.h"
#include "core/account_manager.h"
#include "core/book_manager.h"
#include "core/global/root_hooks.h"
#include "core/sync/data_syncer_v2.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/installment_dao.h"
#include "generated/s.h"
#include "logic/doors/home_routes.h"
#include "logic/state/home_state_provider.h"
#include "ui/base/base.h"
#include "ui/cycle/installment/installment_plan_bills_sheet.h"
#include "ui/cycle/installment/list/installment_list_page.h"
#include "ui/cycle/installment/submit/installment_submit_page.h"
#include "ui/cycle/installment/submit/installment_submit_pages.h"
#include "ui/cycle/repeattask_tab_page.h"
#include "ui/home_page/home_page.h"
#include "ui/home_page/home_startup_logic.h"
#include "ui/kit_fixture.h"
#include "ui/parts/asset/choose_asset_sheet_widget.h"
#include "ui/parts/book/book_views.h"
#include "ui/parts/book/choose_book_sheet.h"
#include "ui/parts/category/choose_category_sheet.h"
#include "ui/services.h"
#include "ui/widget/button/zv_button_common.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/zv_option_item.h"
#include "ui/widget/zv_process_button.h"
#include "utils/kv.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

namespace installment_flow_test {

// Signed in with the home page's menu, as the program starts.
class InstallmentFlowTest : public CycleTest {
protected:
    // The resets come before the sign-in, so the user is set on top of emptied state and is not
    // wiped again by them.
    void SetUp() override {
        CycleTest::SetUp();
        home_providers::resetForTest();
        home_routes::resetForTest();
        RootHooks::resetForTest();
        dataSyncerV2().resetForTest();
        auto user = std::make_shared<User>();
        user->id = uid;
        user->name = QStringLiteral("Ann");
        AccountManager::instance().onPreLogin(user, token);
        Asset card(uid);
        card.id = 72;
        // The card sheet is later searched for the accessible name "Card", so this name and that
        // search must stay the same.
        card.name = QStringLiteral("Card");
        card.icon = QStringLiteral("asset_card.png");
        card.type = Asset::Credit;
        AssetDao().insertOrReplace(card);
        // Stored before the test builds the home page, so start-up code that reads this flag finds
        // it already true.
        KV::saveSysBool(HomeStartupLogic::upgradeLogKey(), true);
    }
    // A sync may still be running when the test body ends. It gets up to five seconds to finish
    // before the singletons it works with are reset under it.
    void TearDown() override {
        testenv::waitUntil([] { return !dataSyncerV2().syncing(); }, 5000);
        AccountManager::instance().resetForTest();
        BookManager::instance().resetForTest();
        home_routes::resetForTest();
        RootHooks::resetForTest();
        home_providers::resetForTest();
        dataSyncerV2().resetForTest();
        CycleTest::TearDown();
    }
};

} // namespace installment_flow_test

using namespace installment_flow_test;
using namespace cycle_keys;

// The whole way by keyboard: the menu's "Recurring", "+ Add", the three steps with the card,
// book and category picked in their sheets, the preview, Save and its question; the plan is
// listed and its bills are stored here.
TEST_F(InstallmentFlowTest, AddingAPlanFromTheMenuByKeyboardStoresItAndItsBills) {
    KitWindow w(1200, 700);
    // Qt gives keyboard focus to widgets of the active window, so without this call the Tab and
    // Return presses below would have no focused target.
    QApplication::setActiveWindow(w.window.get());
    installScreenParts();
    w.nav->setRootPage(new HomePage);
    KitWindow::settle();

    // The menu is reached from its header by Tab.
    QWidget* menuRow = tabToMenuRow(w, QStringLiteral("leftSide_install_repeat"));
    // On failure the message lists the first 30 entries of the focus trail, which shows where Tab
    // went instead of the menu row.
    ASSERT_TRUE(menuRow) << passed().mid(0, 30).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(menuRow->accessibleName(), QStringLiteral("Recurring"));
    key(w, Qt::Key_Return);
    RepeatTaskTabPage* tab = nullptr;
    // The page is looked up again on each poll. Its presenter is waited for as well, because the
    // page can be in the window before the presenter exists.
    ASSERT_TRUE(testenv::waitUntil([&] {
        tab = shown<RepeatTaskTabPage>(w);
        return tab && tab->installmentPage()->presenter() != nullptr;
    }));

    ASSERT_TRUE(tabToWidget(w, tab->installmentPage()->addButton()));
    key(w, Qt::Key_Space);
    InstallmentSubmitPage* wizard = nullptr;
    // The assignment inside the condition keeps the found pointer for the steps below. The sheets
    // further down are caught in the same way.
    ASSERT_TRUE(testenv::waitUntil([&] { return (wizard = shown<InstallmentSubmitPage>(w)) != nullptr; }));

    // Information: the name, then the card picked in its sheet.
    auto* step0 = qobject_cast<InstallmentSubmitPage0*>(wizard->currentStep());
    // The cast gives null when another step is current, so this also proves that the wizard starts
    // at its first step.
    ASSERT_TRUE(step0);
    ASSERT_TRUE(tabToWidget(w, step0->nameField()));
    QTest::keyClicks(step0->nameField(), QStringLiteral("Laptop"));
    ASSERT_TRUE(tabToWidget(w, step0->accountRow()));
    key(w, Qt::Key_Return);
    ChooseAssetSheetWidget* cards = nullptr;
    // A sheet can be visible while its rows are still loading, and tabbing at that moment would
    // not find the card. Both conditions must hold before the search.
    ASSERT_TRUE(testenv::waitUntil([&] { return (cards = shown<ChooseAssetSheetWidget>(w)) && !cards->loading(); }));
    if (!cards->mode()) {
        // The picker's first opening asks how to show the accounts: as a list.
        ASSERT_TRUE(tabTo(w, [](QWidget* f) { return f->accessibleName() == S::of().choose_asset_mode_list(); }));
        key(w, Qt::Key_Space);
        // Choosing the list can start another load, so the wait covers the mode and the loading
        // state together.
        ASSERT_TRUE(testenv::waitUntil([&] { return cards->mode() && !cards->loading(); }));
    }
    ASSERT_TRUE(tabTo(w, [](QWidget* f) { return f->accessibleName() == QStringLiteral("Card"); }));
    key(w, Qt::Key_Space);
    ASSERT_TRUE(testenv::waitUntil([&] { return !shown<ChooseAssetSheetWidget>(w); }));
    // Focus is expected to land on Next once the sheet closes, which is why Return can follow
    // without another Tab.
    EXPECT_EQ(current(w), step0->nextButton());
    key(w, Qt::Key_Return);
    // Pages count from 0, so 1 is the second step.
    ASSERT_EQ(wizard->currentPage(), 1);

    // Bill type: the book, then the category in the sheet that follows it.
    auto* step1 = qobject_cast<InstallmentSubmitPage1*>(wizard->currentStep());
    ASSERT_TRUE(step1);
    // The name typed in the first step is carried over as the remark of the bills.
    EXPECT_EQ(step1->remarkField()->text(), QStringLiteral("Laptop"));
    ASSERT_TRUE(tabToWidget(w, step1->categoryRow()));
    key(w, Qt::Key_Return);
    ChooseBookSheet* books = nullptr;
    ASSERT_TRUE(testenv::waitUntil(
        [&] { return (books = shown<ChooseBookSheet>(w)) && !books->loading() && !books->items().isEmpty(); }));
    // The row is matched by its book id and not by its text, so the shown name of the book does
    // not matter here.
    ASSERT_TRUE(tabTo(w, [](QWidget* f) {
        auto* row = qobject_cast<BookItemForChooseWidget*>(f);
        return row && row->book().bookid == -1;
    }));
    key(w, Qt::Key_Space);
    ChooseCategorySheetWidget* categories = nullptr;
    // The rows view is part of the condition because arrowTo takes it as its argument: this list
    // is walked with the arrow keys, not with Tab.
    ASSERT_TRUE(testenv::waitUntil([&] {
        return (categories = shown<ChooseCategorySheetWidget>(w)) && !categories->loading() &&
               !categories->items().isEmpty() && categories->rowsView();
    }));
    ASSERT_TRUE(arrowTo(categories->rowsView(), cateName));
    key(w, Qt::Key_Return);
    ASSERT_TRUE(testenv::waitUntil([&] { return !shown<ChooseCategorySheetWidget>(w); }));
    EXPECT_EQ(current(w), step1->nextButton());
    key(w, Qt::Key_Return);
    ASSERT_EQ(wizard->currentPage(), 2);

    // Amounts: a start a month back, 1200 over 12 periods, the preview, then Save.
    auto* step2 = qobject_cast<InstallmentSubmitPage2*>(wizard->currentStep());
    ASSERT_TRUE(step2);
    // Save stays hidden until the preview has been opened. isVisibleTo asks about the button
    // relative to its step, so the state of the outer windows does not affect the answer.
    EXPECT_FALSE(step2->saveButton()->isVisibleTo(step2));
    // The start is set through the setter, not by keys. One month back fits the two bills expected
    // at the end: one at the start and one a month later.
    step2->setStart(QDateTime(QDate::currentDate().addMonths(-1), QTime(10, 0)));
    ASSERT_TRUE(tabToWidget(w, step2->principalField()));
    QTest::keyClicks(step2->principalField(), QStringLiteral("1200"));
    ASSERT_TRUE(tabToWidget(w, step2->periodsField()));
    QTest::keyClicks(step2->periodsField(), QStringLiteral("12"));
    ASSERT_TRUE(tabToWidget(w, step2->previewButton()));
    key(w, Qt::Key_Space);
    InstallmentPlanBillsSheet* plan = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] { return (plan = shown<InstallmentPlanBillsSheet>(w)) && !plan->loading(); }));
    // The preview shows the full plan of twelve bills, while the table later holds just the two
    // that are already due.
    EXPECT_EQ(plan->items().size(), 12);
    QTest::keyClick(plan, Qt::Key_Escape);
    KitWindow::settle();
    ASSERT_TRUE(testenv::waitUntil([&] { return !shown<InstallmentPlanBillsSheet>(w); }));
    // The sheet must be gone first, since the next Tab presses have to reach the wizard's own Save
    // button.
    ASSERT_TRUE(testenv::waitUntil([&] { return step2->saveButton()->isVisibleTo(step2); }));
    ASSERT_TRUE(tabToWidget(w, step2->saveButton()));
    key(w, Qt::Key_Space);
    ZVDialogReact* question = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] { return (question = shown<ZVDialogReact>(w)) != nullptr; }));
    // The search is limited to buttons inside the dialog, so a button with the same text elsewhere
    // in the window cannot be pressed by mistake.
    ASSERT_TRUE(tabTo(w, [question](QWidget* f) {
        auto* b = qobject_cast<QAbstractButton*>(f);
        return b && question->isAncestorOf(b) && b->text() == QStringLiteral("Confirm");
    })) << passed().join(QLatin1Char(' ')).toStdString();
    key(w, Qt::Key_Space);
    ASSERT_TRUE(testenv::waitUntil([&] { return !shown<InstallmentSubmitPage>(w); }));

    // The tab page stayed beneath the wizard, so the pointer from the start is still good. Its
    // list must pick up the new plan without being reopened.
    ASSERT_TRUE(testenv::waitUntil([&] { return tab->installmentPage()->cardCount() == 1; }));
    const auto stored = InstallmentDao().listOfUser(uid, QStringLiteral("id"), true);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().name, QStringLiteral("Laptop"));
    EXPECT_EQ(stored.first().data->cateid, cateId);
    // Bills are tied to their plan by its pack id. Two of the twelve are stored, for the periods
    // reached so far.
    EXPECT_EQ(BillDao().listByPackId(uid, *stored.first().packid).size(), 2);
}
