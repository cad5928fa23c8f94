/*
 * Drives the bill entry page in a real window, from key presses and clicks through the presenter
 * to the stored bills and account balances, and tests the category grid, flag dialog and account
 * picker logic on its own. Page tests seed categories before opening, then settle or wait until
 * the grid has read its list, because its contents are not there at once. The grid logic tests
 * replace loading, refreshing and the staleness check with lambdas, so they decide what the server
 * answers and when. Tests that call installScreenParts() end by resetting the root hooks, which
 * are shared by the whole process.
 */
#include "entry_fixture.h"

#include "../kit_fixture.h"
#include "../layout_check_fixture.h"
#include "core/api_configs.h"
#include "core/global/configs.h"
#include "core/global/root_hooks.h"
#include "database/category_dao.h"
#include "generated/s.h"
#include "logic/doors/bill_doors.h"
#include "support/screenshot_forms.h"
#include "ui/base/base.h"
#include "ui/base/toast.h"
#include "ui/bill/submit/calculate_panel.h"
#include "ui/bill/submit/choose_category_logic.h"
#include "ui/bill/submit/choose_category_page.h"
#include "ui/bill/submit/submit_bill_page.h"
#include "ui/bill/submit/transfer_page.h"
#include "ui/parts/asset/choose_asset_sheet_widget.h"
#include "ui/parts/billflag/bill_flag_dialog.h"
#include "ui/services.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/zv_switch_widget.h"
#include "utils/time_gates.h"
#include "utils/time_stamps.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <qcoro/qcorotimer.h>

namespace submit_bill_page_test {

// Ids start at 100 for type 0 and 200 for type 1, so seeding 17 and 6 gives 100 to 116 and 200 to
// 205 without a clash. Sub-categories go under the first category alone and count from 1000
// whatever the type, so two types seeded with sub-categories would collide. With n = 0 an empty
// list is saved.
QList<Category> seedCategories(int n, int type = 0, int subsOfFirst = 0) {
    QList<Category> list;
    for (int i = 0; i < n; ++i) {
        Category c(QStringLiteral("C%1").arg(i + 1), type);
        c.id = 100 * (type + 1) + i;
        c.bookId = -1;
        c.userid = "u1";
        c.sort = i;
        if (i == 0 && subsOfFirst > 0) {
            QList<Category> subs;
            for (int k = 0; k < subsOfFirst; ++k) {
                Category s(QStringLiteral("S%1").arg(k + 1), type);
                s.id = 1000 + k;
                s.bookId = -1;
                s.userid = "u1";
                s.level = 2;
                s.parentId = c.id;
                s.sort = k;
                subs << s;
            }
            c.subList = subs;
        }
        list << c;
    }
    CategoryDao().saveNewList("u1", list, type, true);
    return list;
}

// Gives null when the top content is some other page, which is how a test sees that the entry page
// has closed.
SubmitBillPage* topEntry(KitWindow& win) { return qobject_cast<SubmitBillPage*>(win.nav->topContent()); }

} // namespace submit_bill_page_test

using namespace submit_bill_page_test;

TEST_F(EntryTest, TypedKeysCategoryAndAccountSaveFromTheOpenedPage) {
    seedCategories(3);
    KitWindow win(1200, 700);
    installScreenParts();
    RootHooks::openBillEntry(win.root, 0);
    KitWindow::settle();
    SubmitBillPage* page = topEntry(win);
    ASSERT_TRUE(page);
    // The grid page and its list arrive after the window is up; list().at(1) further down would be
    // out of range before the read is done.
    testenv::waitUntil([&] { return page->categoryPage(0) && page->categoryPage(0)->logic().hasRead(); });
    for (int key : {Qt::Key_1, Qt::Key_2, Qt::Key_Period, Qt::Key_5, Qt::Key_Plus, Qt::Key_3})
        QTest::keyClick(page, Qt::Key(key));
    // 12.5 is rewritten as 12.50 when the plus arrives, while the second operand stays as typed.
    EXPECT_EQ(page->presenter().moneyText(), "12.50+3") << "an operator folds the first operand";
    const QWidget* cell = page->keypad()->cell(0);
    EXPECT_NEAR(double(cell->width()) / cell->height(), 5.0, 0.3) << "desktop landscape cells keep their ratio";
    EXPECT_EQ(page->amountLabel()->text(), "12.50+3");
    ChooseCategoryPage* grid = page->categoryPage(0);
    const Category second = grid->logic().list().at(1);
    // Row 0, column 1 is the place of the second category, whose id is 101.
    grid->logic().onClickParent(second, 0, 1);
    page->presenter().onAssetPicked(asset(2));
    QTest::keyClick(page, Qt::Key_Return);
    KitWindow::settle();
    ASSERT_EQ(storedBills().size(), 1);
    EXPECT_DOUBLE_EQ(storedBills().first().money, 15.5);
    EXPECT_EQ(storedBills().first().cateid, second.id);
    // The sum 12.50 + 3 = 15.5 is taken from account 2, which goes from 5000 to 4984.5.
    EXPECT_DOUBLE_EQ(balance(2), 4984.5);
    ASSERT_EQ(added.size(), 1);
    // Sent to the window and not to the page, which may be on its way out by now; a second Enter
    // in that time must not save the bill twice.
    QTest::keyClick(win.window.get(), Qt::Key_Return);
    KitWindow::settle();
    EXPECT_EQ(billCount(), 1) << "the closed page stores nothing more";
    // The page can remain on the stack for a while after the save, so its departure is waited for.
    testenv::waitUntil([&] { return !topEntry(win); });
    EXPECT_FALSE(topEntry(win));
    RootHooks::resetForTest();
}

TEST_F(EntryTest, BillRowsEditAndCopyThroughTheEntryPage) {
    KitWindow win(1200, 700);
    installScreenParts();
    ASSERT_TRUE(billDoors().submitBill);
    Bill b;
    b.id = 77;
    b.userid = "u1";
    b.type = 1;
    b.money = 25;
    b.bookId = -1;
    b.time = Clock::nowSeconds();
    // Used for comparing addresses, not for access. The edit page is not closed before the copy
    // opens, so a reused page would show up as an equal pointer.
    const SubmitBillPage* previous = nullptr;
    for (const bool copy : {false, true}) {
        billDoors().submitBill(win.root, b, copy);
        KitWindow::settle();
        SubmitBillPage* page = topEntry(win);
        ASSERT_TRUE(page);
        EXPECT_NE(page, previous);
        EXPECT_EQ(page->presenter().isEdit(), !copy);
        EXPECT_EQ(page->presenter().isCopy(), copy);
        EXPECT_EQ(page->presenter().moneyText(), "25.00") << (copy ? "copy" : "edit");
        previous = page;
    }
    // The doors are global. Emptying them keeps later tests from opening pages through the ones
    // installed here.
    billDoors() = BillDoors{};
    RootHooks::resetForTest();
}

TEST_F(EntryTest, TheRemarkTakesTheTypingAndOtherControlsDoNot) {
    KitWindow win(390, 800);
    SubmitBillPage* page = SubmitBillPage::open(win.root, {});
    KitWindow::settle();
    page->remarkField()->setFocus();
    // Sent straight to the field, so this shows that the field consumes its keys and does not pass
    // them up to the page, where they would change the amount.
    QTest::keyClicks(page->remarkField(), "45");
    EXPECT_EQ(page->remarkField()->text(), "45");
    EXPECT_EQ(page->presenter().moneyText(), "0");
    EXPECT_EQ(page->presenter().remark(), "45");
    page->setFocus();
    QTest::keyClick(page, Qt::Key_4);
    // keyClick has already sent a release; one more must not enter a second 4.
    QTest::keyRelease(page, Qt::Key_4);
    EXPECT_EQ(page->presenter().moneyText(), "4");
    QTest::keyClick(page->keypad()->cell(0), Qt::Key_7);
    EXPECT_EQ(page->presenter().moneyText(), "47") << "a focused cell hands its keys to the keypad";
}

TEST_F(EntryTest, KeysReachTheAmountWhereverTheFocusIsAndEnterOnAChipSaves) {
    seedCategories(3);
    KitWindow win(1200, 700);
    SubmitBillPage* page = SubmitBillPage::open(win.root, {});
    KitWindow::settle();
    ASSERT_TRUE(testenv::waitUntil([&] { return page->categoryPage(0) && page->categoryPage(0)->logic().hasRead(); }));
    ChooseCategoryPage* grid = page->categoryPage(0);
    const Category second = grid->logic().list().at(1);
    QWidget* cell = nullptr;
    // Cells are found by object name and then by accessible name, which carries the category's
    // name, so the test does not depend on their position.
    for (QWidget* w : grid->findChildren<QWidget*>(QStringLiteral("categoryItem")))
        if (w->accessibleName() == second.name) cell = w;
    ASSERT_TRUE(cell);
    cell->setFocus();
    // The click rebuilds the grid's cells, so the cell pointer must not be used after this. The
    // steps below ask the window for its focus widget instead.
    QTest::mouseClick(cell, Qt::LeftButton);
    KitWindow::settle();
    ASSERT_EQ(grid->logic().chosen()->id, second.id);
    win.type("12.5");
    EXPECT_EQ(page->presenter().moneyText(), "12.5") << "after a click on a category cell, which the grid rebuilds";
    ASSERT_TRUE(win.window->focusWidget());
    EXPECT_EQ(win.window->focusWidget()->accessibleName(), second.name) << "the rebuilt cell keeps the focus";

    // With no focus widget in the window, keys have no natural receiver, and the entry page still
    // has to get them.
    win.window->focusWidget()->clearFocus();
    win.type("+1");
    EXPECT_EQ(page->presenter().moneyText(), "12.50+1") << "with the focus nowhere";

    page->remarkField()->setFocus();
    win.type("45");
    EXPECT_EQ(page->remarkField()->text(), "45");
    EXPECT_EQ(page->presenter().moneyText(), "12.50+1") << "the remark keeps its typing";

    ASSERT_TRUE(page->chip(QStringLiteral("date")));
    page->chip(QStringLiteral("date"))->setFocus();
    // With the date chip focused, Backspace edits the amount: "12.50+1" becomes "12.50+". Saving
    // then ignores the operator left at the end and stores 12.5.
    win.press(Qt::Key_Backspace);
    EXPECT_EQ(page->presenter().moneyText(), "12.50+");
    win.press(Qt::Key_Return);
    KitWindow::settle();
    ASSERT_EQ(storedBills().size(), 1) << "Enter on a chip saves";
    EXPECT_DOUBLE_EQ(storedBills().first().money, 12.5);
    EXPECT_EQ(storedBills().first().cateid, second.id);
    EXPECT_EQ(storedBills().first().remark, "45");
}

TEST_F(EntryTest, TheAmountCapHoldsForTheKeypadsSum) {
    seedCategories(2);
    KitWindow win(1200, 700);
    SubmitBillPage* page = SubmitBillPage::open(win.root, {});
    KitWindow::settle();
    ASSERT_TRUE(testenv::waitUntil([&] { return page->categoryPage(0) && page->categoryPage(0)->logic().hasRead(); }));
    win.type("9999999999+9999999999");
    ASSERT_EQ(page->presenter().moneyText(), "9999999999+9999999999");
    // Counted before the two refused steps. The plus and the Return must each show one toast,
    // which makes before + 2; comparing the text alone could not tell a second toast from the
    // first.
    const int before = Toast::shownCount();
    win.type("+");
    EXPECT_EQ(page->presenter().moneyText(), "9999999999+9999999999") << "the sum is not folded";
    EXPECT_EQ(Toast::last().text, S::of().bill_money_too_large());
    win.press(Qt::Key_Return);
    KitWindow::settle();
    EXPECT_EQ(billCount(), 0) << "nor saved";
    EXPECT_EQ(Toast::shownCount(), before + 2);
    EXPECT_EQ(Toast::last().text, S::of().bill_money_too_large());
    // The text is 21 characters long because the refused plus was not added. Twelve deletions
    // leave nine nines, and typing 8+1 makes 9999999998+1, whose sum is 9999999999, the largest
    // amount accepted.
    for (int i = 0; i < 12; ++i)
        win.press(Qt::Key_Backspace);
    win.type("8+1");
    ASSERT_EQ(page->presenter().moneyText(), "9999999998+1");
    win.press(Qt::Key_Return);
    KitWindow::settle();
    ASSERT_EQ(billCount(), 1) << "a sum at the cap itself is taken";
    EXPECT_DOUBLE_EQ(storedBills().first().money, 9999999999.0);
}

TEST_F(EntryTest, CategoryGridLaysOutByWindowAndOpensTheFirstPanel) {
    seedCategories(17, 0, 2);
    // Columns and cell ratio depend on the window's size and form. Here 17 categories in 8 columns
    // need three rows, the last holding one; a 360 x 700 window gets 5 columns.
    const auto g = ChooseCategoryLogic::gridFor(false, true, false, true, 1600, 900);
    EXPECT_EQ(g.columns, 8);
    EXPECT_DOUBLE_EQ(g.ratio, 2.0);
    EXPECT_EQ(ChooseCategoryLogic::rowCount(17, g.columns), 3);
    EXPECT_EQ(17 - 2 * g.columns, 1) << "rows of 8, 8 and 1";
    EXPECT_DOUBLE_EQ(ChooseCategoryLogic::gridFor(false, true, false, false, 1100, 1000).ratio, 1.0);
    EXPECT_EQ(ChooseCategoryLogic::gridFor(true, false, false, false, 360, 700).columns, 5);
    EXPECT_DOUBLE_EQ(ChooseCategoryLogic::gridFor(false, false, true, true, 900, 600).ratio, 2.2);

    QList<std::optional<Category>> picks;
    // One notifier serves both logic objects in this test, so the second starts with the first
    // one's choice already in it and must replace it with its own initial category.
    auto notifier = chooseCategoryProvider().get(0);
    ChooseCategoryLogic logic(notifier, {.type = 0,
                                         .initCategoryId = -1,
                                         .expandSubListDefault = true,
                                         .onSelected = [&](const std::optional<Category>& c, bool) { picks << c; }});
    logic.initCategoryList(-1);
    ASSERT_EQ(logic.list().size(), 17);
    EXPECT_EQ(logic.chosen()->id, 100);
    // The node is the open sub-category panel. The first category has sub-categories and
    // expandSubListDefault is set, so reading the list opens it at row 0, column 0.
    ASSERT_TRUE(logic.node());
    EXPECT_EQ(logic.node()->row, 0);
    EXPECT_EQ(logic.node()->column, 0);
    const Category a = logic.list()[0];
    const Category a1 = a.subList->at(0);
    logic.onClickSub(a1);
    EXPECT_EQ(logic.chosen()->id, a1.id);
    std::optional<Category> shown;
    EXPECT_TRUE(logic.parentSelected(a, &shown));
    EXPECT_EQ(shown->id, a1.id) << "the parent cell shows the chosen sub-category";

    const int before = int(picks.size());
    // The panel of A is already open, so this tap closes it. The choice moves from A1 back to A,
    // yet onSelected is not called; a page that relied on the callback alone would miss the
    // change.
    logic.onClickParent(a, 0, 0);
    EXPECT_FALSE(logic.node()->category) << "tapping the open parent closes its panel";
    EXPECT_EQ(logic.chosen()->id, a.id);
    EXPECT_EQ(picks.size(), before) << "and reports nothing";

    logic.onClickSub(a1);
    // The same call now opens the panel, and the two results differ on purpose: the callback
    // receives A, but the notifier keeps A1, because A1 belongs to A.
    logic.onClickParent(a, 0, 0);
    EXPECT_EQ(logic.chosen()->id, a1.id) << "opening A keeps A1";
    EXPECT_EQ(logic.node()->category->id, a.id);
    EXPECT_EQ(picks.last()->id, a.id);

    EXPECT_TRUE(ChooseCategoryLogic::canAddSub(a));
    EXPECT_FALSE(ChooseCategoryLogic::canAddSub(a1));

    // Starting from a sub-category id, the logic has to look inside the sub-lists, as 1000 is not
    // among the top-level ids 100 to 116.
    ChooseCategoryLogic edit(notifier, {.type = 0, .initCategoryId = *a1.id});
    edit.initCategoryList(-1);
    EXPECT_EQ(edit.chosen()->id, a1.id);
    EXPECT_FALSE(edit.node()) << "an edit opens no panel";
}

TEST_F(EntryTest, AServerAnswerKeepsATappedCategoryAndIsNotReportedAsATap) {
    // Takes the sub-categories by value so that it can write the new parent's id into them; the
    // caller's copy, such as a1, keeps its own parentId.
    auto cat = [](qint64 id, QList<Category> subs = {}) {
        Category c(QStringLiteral("C%1").arg(id), 0);
        c.id = id;
        c.bookId = -1;
        for (Category& s : subs)
            s.parentId = id;
        if (!subs.isEmpty()) c.subList = subs;
        return c;
    };
    const Category a1 = cat(11);
    const Category a = cat(1, {a1});
    const Category b = cat(2);
    const Category c = cat(3);
    enum class Tap { None, Parent, Sub, Notifier };
    // The local list is {A, B} with ids 1 and 2, so A is chosen at first. The rows vary how the
    // choice was made and whether it is in the answer. For example, after a tap on sub-category 11
    // the answer {B, A} keeps 11, since A still contains it, although B now comes first.
    const struct {
        const char* name;
        Tap tap;
        QList<Category> answer;
        qint64 chosen;
        bool reported; // the answer's choice reaches the page, as no tap
    } cases[] = {
        {"no tap: the answer's first category", Tap::None, {b, a}, 2, true},
        {"a tapped parent stays", Tap::Parent, {b, a}, 1, false},
        {"a tapped sub-category stays", Tap::Sub, {b, a}, 11, false},
        {"a tapped category that is gone gives way", Tap::Parent, {b, c}, 2, true},
        {"a category set through the notifier stays", Tap::Notifier, {c, b}, 2, false},
        {"a category set through the notifier that is gone gives way", Tap::Notifier, {c, a}, 3, true},
    };
    for (const auto& t : cases) {
        QList<std::pair<qint64, bool>> picks;
        ChooseCategoryLogic logic(chooseCategoryProvider().get(0),
                                  {.type = 0,
                                   .expandSubListDefault = false,
                                   .onSelected =
                                       [&](const std::optional<Category>& x, bool tapped) {
                                           // Records -1 for an empty choice, so clearing the
                                           // category would appear in the comparison as well.
                                           picks.append({x ? x->id.value_or(-1) : -1, tapped});
                                       },
                                   .loadList =
                                       [&](qint64, int) {
                                           return QList<Category>{a, b};
                                       },
                                   .needRefresh = [](qint64, int) { return false; }});
        // needRefresh returns false, so no request starts here; the answer is handed in by the
        // onRefreshed() call below, after the tap. The first choice is reported once, as no tap.
        logic.initCategoryList(-1);
        ASSERT_EQ(picks, (QList<std::pair<qint64, bool>>{{1, false}})) << t.name;
        if (t.tap == Tap::Parent) logic.onClickParent(a, 0, 0);
        if (t.tap == Tap::Sub) logic.onClickSub(a1);
        // Goes past the logic: get(0) returns the notifier the logic was built on, so B is chosen
        // without any click handler running.
        if (t.tap == Tap::Notifier) chooseCategoryProvider().get(0)->select(b);
        if (t.tap == Tap::Parent || t.tap == Tap::Sub) {
            EXPECT_TRUE(picks.last().second) << t.name;
        }
        // Taken after the tap, so that mid(before) holds just what the answer caused. It is empty
        // where the choice was kept.
        const qsizetype before = picks.size();
        logic.onRefreshed(t.answer);
        ASSERT_TRUE(logic.chosen()) << t.name;
        EXPECT_EQ(logic.chosen()->id, t.chosen) << t.name;
        EXPECT_EQ(logic.list().size(), t.answer.size()) << t.name;
        const QList<std::pair<qint64, bool>> reported =
            t.reported ? QList<std::pair<qint64, bool>>{{t.chosen, false}} : QList<std::pair<qint64, bool>>{};
        EXPECT_EQ(picks.mid(before), reported) << t.name;
    }
}

TEST_F(EntryTest, FlagDialogHandsBackItsBitsAndCanSwitchTheFeatureOff) {
    BillFlagLogic income(3, 1);
    EXPECT_FALSE(income.showBudgetRow());
    // The not-count bit is 1, so 3 becomes 2. The budget bit stays set even though an income bill
    // shows no budget row.
    income.toggleFlag(BillFlagLogic::kNotCount);
    EXPECT_EQ(income.result(), (std::pair<bool, int>{true, 2}));
    BillFlagLogic batch(0, std::nullopt);
    EXPECT_TRUE(batch.showBudgetRow());
    BillFlagLogic other(4 | 1, 0);
    // The budget bit is 2: 4 + 1 + 2 = 7, with the 4 carried through untouched.
    other.toggleFlag(BillFlagLogic::kNotBudget);
    EXPECT_EQ(other.result().second, 7) << "unknown bits stay";

    KitWindow win(390, 800);
    QList<std::pair<bool, int>> results;
    openSheet(win.root, [&]() -> QWidget* {
        return new BillFlagDialog({.flags = 1, .billType = 0, .onResult = [&](bool on, int f) {
                                       results.append({on, f});
                                   }});
    });
    KitWindow::settle();
    auto* dialog = win.window->findChild<BillFlagDialog*>();
    ASSERT_TRUE(dialog);
    // A tap turns the switch off at once and leaves the matter open until the answer: false
    // restores it, true makes it final.
    dialog->onSwitchTapped();
    EXPECT_FALSE(dialog->logic().switchOn());
    dialog->onSwitchOffAnswer(false);
    EXPECT_TRUE(dialog->logic().switchOn()) << "cancel turns it on again";
    dialog->onSwitchTapped();
    dialog->onSwitchOffAnswer(true);
    // The single entry shows that cancelling reported nothing. Switching the feature off hands
    // back 0, although the dialog was opened with flags 1.
    EXPECT_EQ(results, (QList<std::pair<bool, int>>{{false, 0}}));
    EXPECT_FALSE(UserApiConfigs::isBillFlagOpen());
}

TEST_F(EntryTest, AccountPickerListsShownAccountsInOrderWithTheNoAccountRow) {
    putAsset(4, "Hidden", 10, Asset::Cash, Asset::Hidden);
    const QList<Asset> local = ChooseAssetSheetLogic::loadLocal("u1");
    EXPECT_EQ(local.size(), 4);
    const QList<ChooseAssetItem> rows = ChooseAssetSheetLogic::filterList(local, {.canChooseNull = true});
    // One "no account" row and three shown accounts. The list further down also has four rows, but
    // for another reason: a status of -1 lets the hidden account in, and no null row was
    // requested.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].kind, ChooseAssetItem::None);
    EXPECT_EQ(rows[1].asset->id, 3) << "credit cards first";
    const QList<ChooseAssetItem> all = ChooseAssetSheetLogic::filterList(local, {.assetStatus = -1});
    EXPECT_EQ(all.size(), 4) << "hidden accounts only with every status";
    // Account 3 is the sole account of type 2, so excluding it leaves nothing.
    EXPECT_EQ(ChooseAssetSheetLogic::filterList(local, {.assetType = 2, .excludeIds = {3}}).size(), 0);
    const QList<ChooseAssetItem> none = ChooseAssetSheetLogic::filterList({}, {.canChooseNull = true});
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none[0].kind, ChooseAssetItem::Empty) << "no No Account row without accounts";
    EXPECT_TRUE(ChooseAssetSheetLogic::needRefresh(1));
}

TEST_F(EntryTest, PagesAndSheetsLookRightInEveryForm) {
    {
        {
            seedCategories(17, 0, 3);
            seedCategories(6, 1);
            UserApiConfigs::updateUserSwitch("baoxiaoon", 1);
            // Stamping the gates marks the seeded data as just fetched, so that opening the pages
            // does not go to the server and alter what is drawn. The category gate is kept per
            // book and type, "-1_0" and "-1_1" here.
            gateStamp(gates::assets); // the local accounts are fresh
            for (int type : {0, 1})   // and so are the categories
                gateStamp(gates::categories, QString("-1_%1").arg(type));
            struct Case {
                const char* name;
                // The builder writes the page it opens into the reference, because later steps of
                // the same builder act on that page.
                std::function<void(SubmitBillPage*&, KitWindow&)> build;
            };
            Bill edited;
            edited.id = 77;
            edited.userid = "u1";
            edited.type = 0;
            edited.money = 25;
            edited.assetid = 1;
            edited.cateid = 101;
            edited.bookId = -1;
            edited.remark = "Lunch";
            edited.time = Clock::nowSeconds();
            const Case cases[] = {
                {"entry_expense", [](SubmitBillPage*& p, KitWindow& w) { p = SubmitBillPage::open(w.root, {}); }},
                {"entry_income",
                 [](SubmitBillPage*& p, KitWindow& w) { p = SubmitBillPage::open(w.root, {.initType = 1}); }},
                {"entry_transfer_repayment",
                 [](SubmitBillPage*& p, KitWindow& w) {
                     p = SubmitBillPage::open(w.root, {.initAssetId = 2, .initType = 2, .transferInAssetId = 3});
                 }},
                {"entry_edit", [edited](SubmitBillPage*& p,
                                        KitWindow& w) { p = SubmitBillPage::open(w.root, {.editBill = edited}); }},
                {"entry_fee_input",
                 [](SubmitBillPage*& p, KitWindow& w) {
                     p = SubmitBillPage::open(w.root, {.initAssetId = 2, .initType = 2});
                     KitWindow::settle();
                     // The order matters: keypad input goes to whichever field is open, so 100
                     // becomes the amount, and after switchFee() the 2 becomes the fee.
                     p->presenter().onKeypadChange(100, "100");
                     p->presenter().switchFee();
                     p->presenter().onKeypadChange(2, "2");
                 }},
                {"entry_flag_dialog",
                 [](SubmitBillPage*& p, KitWindow& w) {
                     p = SubmitBillPage::open(w.root, {});
                     KitWindow::settle();
                     p->openBillFlagDialog();
                 }},
                {"entry_category_options",
                 [](SubmitBillPage*& p, KitWindow& w) {
                     p = SubmitBillPage::open(w.root, {});
                     // list().first() on the next line needs a list that has been read; on an
                     // empty one it would be invalid.
                     testenv::waitUntil([&] { return p->categoryPage(0) && p->categoryPage(0)->logic().hasRead(); });
                     p->categoryPage(0)->showCategoryOption(p->categoryPage(0)->logic().list().first());
                 }},
                {"entry_account_picker",
                 [](SubmitBillPage*& p, KitWindow& w) {
                     p = SubmitBillPage::open(w.root, {});
                     KitWindow::settle();
                     p->showChooseAssetSheet();
                 }},
            };
            for (const Case& c : cases) {
                screenshots::forEachForm([&](const char* theme, const screenshots::Size& s) {
                    // A new window and page for each theme and size, so no state carries over from
                    // one picture to the next.
                    KitWindow win(s.w, s.h);
                    SubmitBillPage* page = nullptr;
                    c.build(page, win);
                    for (int i = 0; i < 10; ++i)
                        KitWindow::settle();
                    // The predicate stays false, so this simply keeps events running until the
                    // timeout, giving animations and late layout time to finish before the picture
                    // is taken.
                    testenv::waitUntil([] { return false; }, 150);
                    const QString file =
                        QString("%1/%2_%3_%4x%5.png").arg(screenshots::dir(), c.name, theme).arg(s.w).arg(s.h);
                    // describe() must come back empty; otherwise its text appears in the failure
                    // along with the picture's file name.
                    EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), file)), "")
                        << file.toStdString();
                });
            }
        }
    }
}

TEST_F(EntryTest, CategoryGridAsksTheServerWhenEmptyOrStaleAndKeepsItsListOnAFailure) {
    // localCount is what the database holds, stale is what needRefresh returns. An empty local
    // list leads to a request even when the gate is fresh, and an empty answer does not wipe a
    // list of three.
    struct Case {
        const char* what;
        int localCount;
        bool stale;
        int answerCount; // -1: the server is not asked
        int shownAfter;
    } cases[] = {
        {"fresh local list: no request", 3, false, -1, 3},
        {"empty local list: asked though fresh", 0, false, 2, 2},
        {"stale gate: asked, the answer replaces", 3, true, 5, 5},
        {"stale gate, failed or empty answer: the list stays", 3, true, 0, 3},
    };
    for (const Case& c : cases) {
        // The rows of the previous case would otherwise remain, and the empty-list case would not
        // be empty.
        CategoryDao().deleteAll();
        seedCategories(c.localCount);
        QList<Category> answer;
        for (int i = 0; i < c.answerCount; ++i) {
            Category s(QStringLiteral("R%1").arg(i + 1), 0);
            s.id = 500 + i;
            answer << s;
        }
        QList<QPair<qint64, int>> asked;
        ChooseCategoryLogic logic(chooseCategoryProvider().get(0),
                                  {.type = 0,
                                   .refresh = [&](qint64 bookId, int type) -> QCoro::Task<QList<QList<Category>>> {
                                       asked << qMakePair(bookId, type);
                                       // The first inner list is the one a grid of type 0 shows;
                                       // the second stays empty. For answerCount -1 the loop above
                                       // adds nothing, and this lambda is not expected to run.
                                       co_return QList<QList<Category>>{answer, {}};
                                   },
                                   .needRefresh = [&](qint64, int) { return c.stale; }});
        logic.initCategoryList(-1);
        testenv::waitUntil([&] { return !logic.refreshing(); });
        EXPECT_EQ(asked.size(), c.answerCount < 0 ? 0 : 1) << c.what;
        if (!asked.isEmpty()) {
            EXPECT_EQ(asked.first(), qMakePair(qint64(-1), 0)) << c.what;
        }
        EXPECT_EQ(logic.list().size(), c.shownAfter) << c.what;
        // The answer's ids start at 500 and the seeded ones at 100, so a choice of 500 proves that
        // the old choice was given up along with the old list.
        if (c.answerCount > 0) {
            EXPECT_EQ(logic.chosen()->id, 500) << c.what << ": a new bill takes the first again";
        }
    }
}

TEST_F(EntryTest, CategoryGridDropsAnAnswerForABookNoLongerShown) {
    seedCategories(2);
    int asked = 0;
    ChooseCategoryLogic logic(chooseCategoryProvider().get(0),
                              {.type = 0,
                               .refresh = [&](qint64 bookId, int) -> QCoro::Task<QList<QList<Category>>> {
                                   ++asked;
                                   // Holds back the answer for book -1 so that it arrives after
                                   // the one for book 12. After the pause just bookId is used, a
                                   // parameter that lives in the coroutine's own frame.
                                   if (bookId == -1) co_await QCoro::sleepFor(std::chrono::milliseconds(100));
                                   Category s(QStringLiteral("of book %1").arg(bookId), 0);
                                   s.id = bookId == -1 ? 700 : 800;
                                   co_return QList<QList<Category>>{{s}, {}};
                               },
                               .needRefresh = [](qint64, int) { return true; }});
    logic.initCategoryList(-1);
    logic.onBookChanged(12);
    // Both requests have started by now: the change of book does not wait for the one still
    // running.
    EXPECT_EQ(asked, 2);
    testenv::waitUntil([&] { return !logic.refreshing(); }, 2000);
    // The refresh may count as finished once book 12 has answered, so the test goes on for longer
    // than the 100 ms delay. Without this the late answer, id 700, might not have arrived yet and
    // the check would prove nothing.
    testenv::waitUntil([] { return false; }, 150);
    ASSERT_EQ(logic.list().size(), 1);
    EXPECT_EQ(logic.list().first().id, 800) << "the earlier book's answer came last and was dropped";
    EXPECT_EQ(logic.bookId(), 12);
}
