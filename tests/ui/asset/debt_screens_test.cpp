// The detail, hidden and debt screens: their rows, selection, the keyboard path to a new debt, a
// demo debt repaid end to end, and their pictures.
#include "asset_list_fixture.h"

#include "core/bills/bill_batch_operations.h"
#include "generated/s.h"
#include "logic/doors/asset_doors.h"
#include "logic/doors/bill_doors.h"
#include "logic/state/home_state_provider.h"
#include "support/screen_shots.h"
#include "ui/asset/asset_screens.h"
#include "ui/asset/debtloan/debt_forms.h"
#include "ui/asset/debtloan/debt_loan_home_page.h"
#include "ui/asset/detail/asset_detail_page.h"
#include "ui/asset/detail/asset_helper.h"
#include "ui/asset/detail/bill_group_in_out_widget.h"
#include "ui/asset/detail/debt_asset_detail_page.h"
#include "ui/asset/preview/asset_list_page.h"
#include "ui/asset/preview/asset_top_header_widget.h"
#include "ui/asset/preview/hide_asset_list_page.h"
#include "ui/base/base.h"
#include "ui/base/toast.h"
#include "ui/parts/bill/batch/bill_batch_list_binding.h"
#include "ui/parts/bill/batch/bill_batch_provider.h"
#include "ui/parts/bill/bill_handler_logic.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "ui/widget/zv_option_edittext.h"
#include "ui/widget/zv_process_button.h"
#include "utils/zv_money_formatter.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

namespace debt_screens_test_impl {

// Presses Tab until the target has the focus, so a control that the keyboard cannot reach fails
// the test. The limit ends the walk when the focus only goes round in a circle. The start widget
// is used only while nothing has the focus; otherwise the walk goes on from where the focus is.
bool tabToControl(QWidget* target, QWidget* start, int limit = 80) {
    if (!QApplication::focusWidget()) start->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < limit && QApplication::focusWidget() != target; ++i) {
        QWidget* f = QApplication::focusWidget() ? QApplication::focusWidget() : start;
        QTest::keyClick(f, Qt::Key_Tab);
    }
    return QApplication::focusWidget() == target;
}

template <typename T>
T* findIn(KitWindow& w) {
    // Searches the whole window and gives null while there is no such widget, so tests use it both
    // to wait for a page and to show that none was opened.
    return w.window->findChild<T*>();
}

} // namespace debt_screens_test_impl

using namespace debt_screens_test_impl;

class DebtScreens : public AssetListTest {
protected:
    void SetUp() override {
        AssetListTest::SetUp();
        // The doors are shared by the whole program, so they are copied before the installs below
        // change them, and TearDown puts the copy back.
        saved = assetDoors();
        asset_screens::install();
        AssetHelper::install();
        // The seeded accounts exist on the server first. The refresh brings them to the device,
        // and the bills follow with the sync.
        ids = seed();
        run(list.doRefresh(true));
        // The demo bills, as a sync brings them.
        EXPECT_TRUE(run(dataSyncerV2().startSync()));
    }
    void TearDown() override {
        // Selection lives in a provider shared between pages and tests; a test that ends while
        // selecting would otherwise pass that state on to the next one.
        billBatchProvider()->exitSelectionMode();
        assetDoors() = saved;
        home_providers::resetForTest();
        AssetListTest::TearDown();
    }
    qint64 put(const nlohmann::ordered_json& j) {
        // The id is declared outside the block so that the mutex is released before the refresh
        // runs.
        qint64 id;
        {
            std::lock_guard lock(store().mutex());
            id = standin::putAsset(store(), suid(), j);
        }
        run(list.doRefresh(true));
        return id;
    }
    Asset stored(qint64 id) { return *AssetDao().findById(id); }

    AssetDoors saved;
    standin::TrialAccounts ids;
    FakeAssetListView listView;
    AssetListPresenter list{&listView};
};

TEST_F(DebtScreens, SelectionHidesTheBottomBarAndATapToggles) {
    KitWindow w(1200, 700);
    auto* page = new CommonAssetDetailPage(stored(ids.bank));
    gotoPage(w.root, page);
    // The bills arrive after the page opens, so the test waits for rows before it looks for one to
    // press.
    ASSERT_TRUE(testenv::waitUntil([&] { return page->presenter().model().rowCount() > 2; }));
    ASSERT_TRUE(page->bottomBar());
    // The list mixes group rows with bill rows, and the test needs a bill, so it looks for the
    // first row that is not a group instead of assuming an index.
    int billRow = -1;
    for (int r = 0; r < page->presenter().model().rowCount() && billRow < 0; ++r)
        if (!page->presenter().model().rowAt(r)->isGroup()) billRow = r;
    ASSERT_GE(billRow, 0);
    page->batch()->onItemLongPress(billRow);
    KitWindow::settle();
    EXPECT_TRUE(page->batch()->isSelecting());
    // The page may either remove the bar or merely hide it while selecting; both pass here. Once
    // selecting ends, the bar has to exist and be visible again.
    EXPECT_FALSE(page->bottomBar() && page->bottomBar()->isVisibleTo(page));
    EXPECT_EQ(billBatchProvider()->state().selectedCount(), 1);
    // A tap toggles the row instead of opening it; the last one off ends selecting.
    page->clickRow(billRow, {});
    KitWindow::settle();
    EXPECT_EQ(billBatchProvider()->state().selectedCount(), 0);
    EXPECT_FALSE(page->batch()->isSelecting());
    ASSERT_TRUE(page->bottomBar());
    EXPECT_TRUE(page->bottomBar()->isVisibleTo(page));
}

TEST_F(DebtScreens, AGroupWithOnlySpendingListsOneDivider) {
    StatSet spend;
    // With spending alone there are two lines and a single divider. Adding an income to the same
    // figures brings the second divider.
    spend.spendOut = 12.5;
    InOutDetailsWidget only(spend, QStringLiteral("¥"));
    EXPECT_EQ(only.dividers(), 1);
    EXPECT_EQ(only.lines().size(), 2);
    spend.incomeIn = 3;
    InOutDetailsWidget both(spend, QStringLiteral("¥"));
    EXPECT_EQ(both.dividers(), 2);
}

TEST_F(DebtScreens, ADebtDetailTellsAClearedDebtAndOpensANegativeLoansForm) {
    KitWindow w(1200, 700);
    // A principal of 50 fully paid leaves a balance of 0, so repaying has nothing to act on and
    // has to answer with a toast instead of the form.
    const qint64 cleared = put(
        {{"name", "Cleared"}, {"money", 0}, {"type", 5}, {"stype", 51}, {"loan", {{"money", -50}, {"totalpay", 50}}}});
    auto* page = new DebtAssetDetailPage(stored(cleared));
    gotoPage(w.root, page);
    KitWindow::settle();
    // Toasts are counted for the whole program, so the test compares with the count before the
    // call and then checks the text of the newest.
    const int toasts = Toast::shownCount();
    page->onRepay();
    EXPECT_EQ(Toast::shownCount(), toasts + 1);
    EXPECT_EQ(Toast::last().text, S::of().debgloan_has_cleared());
    EXPECT_FALSE(findIn<PayDebtPage>(w));
    // 6 cells (no dates) on a tablet width: 4 columns.
    EXPECT_EQ(page->cells().size(), 6);
    // The column count depends on both width and number of cells: 800 wide gives 4 columns for six
    // cells but 2 for four, and 390 wide gives 2 even for six.
    EXPECT_EQ(DebtAssetDetailPage::columnsFor({800, 700}, 6), 4);
    EXPECT_EQ(DebtAssetDetailPage::columnsFor({800, 700}, 4), 2);
    EXPECT_EQ(DebtAssetDetailPage::columnsFor({390, 800}, 6), 2);
    w.nav->popToRoot();

    // 120 received on 100 lent gives 100 - 120 = -20. The first cell shows that as 0, yet the loan
    // does not count as cleared, so the form still opens.
    const qint64 over = put({{"name", "Overpaid"},
                             {"money", -20},
                             {"type", 5},
                             {"stype", 52},
                             {"loan", {{"money", 100}, {"totalpay", 120}}}});
    auto* loan = new DebtAssetDetailPage(stored(over));
    gotoPage(w.root, loan);
    KitWindow::settle();
    EXPECT_EQ(loan->cells().first().second, date_utils::formatMoney(0.0));
    loan->onRepay();
    EXPECT_TRUE(testenv::waitUntil([&] { return findIn<PayDebtPage>(w) != nullptr; }));
}

TEST_F(DebtScreens, KeyboardFromTheDebtTileToANewDebt) {
    KitWindow w(1200, 700);
    // Qt gives keyboard focus only to widgets in the active window, and the focus checks below
    // depend on it.
    QApplication::setActiveWindow(w.window.get());
    auto* assets = new AssetListPage;
    gotoPage(w.root, assets);
    ASSERT_TRUE(testenv::waitUntil([&] { return assets->debtLoanEntry() != nullptr; }));
    ASSERT_TRUE(tabToControl(assets->debtLoanEntry()->debtTile(), assets));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    DebtLoanHomePage* home = nullptr;
    // The wait also stores the page it finds in the local pointer, which the steps after it use.
    ASSERT_TRUE(testenv::waitUntil([&] { return (home = findIn<DebtLoanHomePage>(w)) && home->isVisible(); }));
    // The new page has to hold the focus before Tab is pressed again. tabToControl continues from
    // the current focus, so it would otherwise walk through the page underneath.
    ASSERT_TRUE(
        testenv::waitUntil([&] { return home->isAncestorOf(QApplication::focusWidget()) || home->hasFocus(); }));
    ASSERT_TRUE(tabToControl(home->addButton(), home));
    QTest::keyClick(home->addButton(), Qt::Key_Return);
    SubmitLoanPage* form = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] { return (form = findIn<SubmitLoanPage>(w)) != nullptr; }));
    // The form has to put the cursor in the name field by itself; the test never clicks there.
    ASSERT_TRUE(testenv::waitUntil([&] { return form->nameField()->hasFocus(); }));
    QTest::keyClicks(form->nameField(), QStringLiteral("Jo"));
    QTest::keyClick(form->nameField(), Qt::Key_Tab);
    ASSERT_TRUE(form->amountField()->hasFocus());
    QTest::keyClicks(form->amountField(), QStringLiteral("100"));
    ASSERT_TRUE(tabToControl(form->saveButton(), form->amountField()));
    QTest::keyClick(form->saveButton(), Qt::Key_Return);
    // The save finishes later, so the rows are read afresh on each try until the new name turns
    // up. The row shows the debt as a plain 100, without the minus sign it is stored with.
    ASSERT_TRUE(testenv::waitUntil([&] {
        for (DebtLoanItemWidget* r : home->rows())
            if (r->asset().name == QStringLiteral("Jo")) return r->amountText() == date_utils::formatMoney(100.0);
        return false;
    }));
}

TEST_F(DebtScreens, TheDemoDebtRepaidFromItsRowThenItsBillsDeleted) {
    KitWindow w(1200, 700);
    DebtLoanHomePage::open(w.root, 51);
    DebtLoanHomePage* home = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] { return (home = findIn<DebtLoanHomePage>(w)) && !home->rows().isEmpty(); }));
    // Both balances are taken before the repayment, as the later checks are differences from them
    // and, in the end, a return to exactly these values.
    const double bank = localMoney(ids.bank);
    const double before = localMoney(ids.debt);
    home->rows().first()->click();
    DebtAssetDetailPage* page = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] { return (page = findIn<DebtAssetDetailPage>(w)) != nullptr; }));
    page->onRepay();
    PayDebtPage* pay = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] { return (pay = findIn<PayDebtPage>(w)) != nullptr; }));
    // The account is set on the presenter directly, while both amounts go through the real fields
    // by keyboard.
    pay->presenter().setAccount(AssetDao().findById(ids.bank));
    QTest::keyClicks(pay->amountField(), QStringLiteral("250"));
    QTest::keyClicks(pay->interestField(), QStringLiteral("5.5"));
    pay->save();
    // The form closing is the sign that the save is through; the figures are read only after that.
    ASSERT_TRUE(testenv::waitUntil([&] { return findIn<PayDebtPage>(w) == nullptr; }));
    // The debt rises by 250 alone, since interest does not pay it off, while the bank loses 250 +
    // 5.5 = 255.5. The sums go through Money so that the expected values are computed to the cent
    // instead of in raw doubles.
    EXPECT_DOUBLE_EQ(localMoney(ids.debt), (Money::of(before) + Money::of(250)).value());
    EXPECT_DOUBLE_EQ(localMoney(ids.bank), (Money::of(bank) - Money::of(255.5)).value());
    EXPECT_DOUBLE_EQ(serverMoney(ids.debt), localMoney(ids.debt));
    // The detail page followed the save.
    ASSERT_TRUE(testenv::waitUntil([&] { return Money::of(page->asset().money) == Money::of(localMoney(ids.debt)); }));
    // Only bills dated within the last hour are deleted, which is meant to pick the two just saved
    // and leave older demo bills alone. The interest bill turns up in the debt's list too, because
    // it names the debt as its source.
    for (const Bill& b : BillDao().listByAsset(uid, ids.debt, {.startTimeInSec = -1}))
        if (b.time > Clock::nowSeconds() - 3600) run(bill_handler_logic::deleteLocally(b));
    // The deletions are local until this push, so the server's balance can only be compared
    // afterwards.
    ASSERT_TRUE(run(bill_batch_operations::pushWaitingBills()));
    EXPECT_DOUBLE_EQ(localMoney(ids.debt), before);
    EXPECT_DOUBLE_EQ(localMoney(ids.bank), bank);
    EXPECT_DOUBLE_EQ(serverMoney(ids.bank), bank);
}

TEST_F(DebtScreens, TheFinishedListHasNoHeaderActionsOrButtons) {
    // Status 1 puts the debt in the finished list, which the page shows when its second argument
    // is 1.
    put({{"name", "Settled"}, {"money", 0}, {"type", 5}, {"stype", 51}, {"status", 1}});
    KitWindow w(1200, 700);
    auto* page = new DebtLoanHomePage(51, 1);
    gotoPage(w.root, page);
    ASSERT_TRUE(testenv::waitUntil([&] { return !page->rows().isEmpty(); }));
    EXPECT_FALSE(page->header());
    EXPECT_FALSE(page->addButton());
    EXPECT_FALSE(page->finishedButton());
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("debtLoanHelp")));
    // The open list serves as the counterpart: the same page built with 0 does have the header,
    // the help action and the add button, so their absence above comes from the finished state.
    auto* open = new DebtLoanHomePage(51, 0);
    gotoPage(w.root, open);
    ASSERT_TRUE(testenv::waitUntil([&] { return open->header() != nullptr; }));
    EXPECT_TRUE(open->findChild<QWidget*>(QStringLiteral("debtLoanHelp")));
    EXPECT_TRUE(open->addButton());
}

TEST_F(DebtScreens, HiddenPageEmptyHasNoHelp) {
    KitWindow w(390, 800);
    HideAssetListPage::open(w.root);
    HideAssetListPage* page = nullptr;
    // The page is ready only when its empty hint exists; checking for the help action earlier
    // could pass simply because nothing had been built yet.
    ASSERT_TRUE(testenv::waitUntil([&] { return (page = findIn<HideAssetListPage>(w)) && page->emptyHint(); }));
    EXPECT_FALSE(page->helpAction());
}

TEST_F(DebtScreens, TheBillSheetsAccountRowOpensACardsPage) {
    KitWindow w(390, 800);
    ASSERT_TRUE(billDoors().assetDetails);
    // The caller hands over just an account, so the door has to choose the page from it: a card
    // has to open the credit page and not the common one.
    billDoors().assetDetails(w.root, stored(ids.card));
    EXPECT_TRUE(testenv::waitUntil([&] { return findIn<CreditAssetDetailPage>(w) != nullptr; }));
}

TEST_F(DebtScreens, Pictures) {
    // Status 2 makes this account hidden, and the settled debt below has status 1. Together with
    // the loan, where 500 lent and 200 received leave 300, they fill lists that the pictures need.
    put({{"name", "Old wallet"}, {"money", 5}, {"type", 1}, {"stype", 12}, {"status", 2}});
    put({{"name", "Lent to Sam"},
         {"money", 300},
         {"type", 5},
         {"stype", 52},
         {"loan", {{"money", 500}, {"totalpay", 200}, {"startdate", "2026-01-05"}}}});
    put({{"name", "Settled"},
         {"money", 0},
         {"type", 5},
         {"stype", 51},
         {"status", 1},
         {"loan", {{"money", -80}, {"totalpay", 80}}},
         {"extra", {{"ftime", 1767225600}}}});
    // Read once here and captured by value below, so that each picture's builder has its own copy
    // whenever it runs.
    const Asset bank = stored(ids.bank), card = stored(ids.card), debt = stored(ids.debt);
    // A detail page counts as ready after its first refresh, so that it is not photographed while
    // still empty.
    auto ready = [](KitWindow& w) {
        auto* p = w.window->findChild<AbsAssetDetailPage*>();
        return p && p->presenter().refreshCount() > 0;
    };
    screenshots::shootAll(
        "asset_detail",
        {
            {"common", [bank](KitWindow& w) { gotoPage(w.root, new CommonAssetDetailPage(bank)); }, ready},
            {"credit", [card](KitWindow& w) { gotoPage(w.root, new CreditAssetDetailPage(card)); }, ready},
            {"debt", [debt](KitWindow& w) { gotoPage(w.root, new DebtAssetDetailPage(debt)); }, ready},
            {"selection",
             [bank](KitWindow& w) {
                 auto* p = new CommonAssetDetailPage(bank);
                 gotoPage(w.root, p);
             },
             [](KitWindow& w) {
                 // This check also acts: once there are at least two rows, so that index 1 exists,
                 // it presses row 1 to start selecting. It may run many times, and the isSelecting
                 // guard keeps a later run from pressing again.
                 auto* p = w.window->findChild<AbsAssetDetailPage*>();
                 if (!p || p->presenter().model().rowCount() < 2) return false;
                 if (!p->batch()->isSelecting()) p->batch()->onItemLongPress(1);
                 return p->batch()->isSelecting();
             }},
            {"hidden", [](KitWindow& w) { HideAssetListPage::open(w.root); },
             [](KitWindow& w) {
                 auto* p = w.window->findChild<HideAssetListPage*>();
                 return p && !p->rows().isEmpty();
             }},
            {"debt_home", [](KitWindow& w) { DebtLoanHomePage::open(w.root, 51); },
             [](KitWindow& w) {
                 auto* p = w.window->findChild<DebtLoanHomePage*>();
                 return p && p->header();
             }},
            {"loan_home", [](KitWindow& w) { DebtLoanHomePage::open(w.root, 52); },
             [](KitWindow& w) {
                 auto* p = w.window->findChild<DebtLoanHomePage*>();
                 return p && p->header();
             }},
            {"debt_finished", [](KitWindow& w) { DebtLoanHomePage::open(w.root, 51, 1); },
             [](KitWindow& w) {
                 auto* p = w.window->findChild<DebtLoanHomePage*>();
                 return p && !p->rows().isEmpty();
             }},
            {"new_debt", [](KitWindow& w) { gotoPage(w.root, new SubmitLoanPage(51, std::nullopt)); }},
            {"append", [debt](KitWindow& w) { AppendDebtPage::open(w.root, debt); }},
            {"repay", [debt](KitWindow& w) { PayDebtPage::open(w.root, debt); }},
        });
    // The selection picture leaves the shared provider selecting, which would otherwise carry over
    // into what follows.
    billBatchProvider()->exitSelectionMode();
    // Nothing hidden is left: the empty state.
    for (const Asset& a : AssetDao().listAllAssets(uid, Asset::Hidden))
        run(HideAssetListPresenter(nullptr).cancelHide(a));
    {
        std::lock_guard lock(store().mutex());
        // The server's copies have to be shown again as well, or the page's next request could
        // bring a hidden account back. Each record is a copy, so the changed one must be stored
        // again to take effect.
        for (standin::Record r : standin::listRecords(store(), "asset", suid())) {
            if (standin::jsonInt(r.body.value("status", nlohmann::ordered_json(0))) != 2) continue;
            r.body["status"] = 0;
            standin::putRecord(store(), "asset", r);
        }
    }
    screenshots::shootAll("asset_detail", {{"hidden_empty", [](KitWindow& w) { HideAssetListPage::open(w.root); },
                                            [](KitWindow& w) {
                                                auto* p = w.window->findChild<HideAssetListPage*>();
                                                // The empty hint alone is not enough: the page must
                                                // also have asked the server, so that the picture
                                                // shows the settled state and not a first look at
                                                // the local data.
                                                return p && p->emptyHint() && p->presenter().serverAsks() > 0;
                                            }}});
}
