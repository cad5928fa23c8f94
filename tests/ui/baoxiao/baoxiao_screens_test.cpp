/*
 * Drives the reimbursement manager page in a test window against stored bills, from the list and
 * its filters to selection, reimbursing, cancelling and spoken row names. A test stores its bills
 * first, opens the page through the fixture class, then acts on the page's logic object and checks
 * the model, the side panel, the database or the accessibility tree. The upgrade flag decides what
 * opens: with it set the bill list loads, without it the upgrade card appears. Loading and syncing
 * finish later than the calls that start them, so tests wait on conditions before they check
 * results.
 */
#include "baoxiao_fixture.h"

#include "bean/billlist/bill_group.h"
#include "bean/book.h"
#include "core/api_configs.h"
#include "core/book_manager.h"
#include "core/sync/data_syncer_v2.h"
#include "generated/s.h"
#include "logic/doors/home_routes.h"
#include "support/screen_shots.h"
#include "support/screenshot_forms.h"
#include "ui/baoxiao/baoxiao_action_panel.h"
#include "ui/baoxiao/baoxiao_finish_sheet.h"
#include "ui/baoxiao/baoxiao_manage_page.h"
#include "ui/baoxiao/baoxiao_upgrade_widget.h"
#include "ui/base/accessibility.h"
#include "ui/base/base.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "ui/widget/search_widget_in_list.h"
#include "ui/widget/zv_option_edittext.h"
#include "utils/kv.h"

#include <QtCore/QDateTime>
#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>

using namespace baoxiao_fixture;

namespace baoxiao_screens_test {

// Gives 10:00 local time on a day of 2026, the year the fixture fixes the clock to, so the months
// used here lie close to the tests' "today".
qint64 at(int month, int day) { return QDateTime(QDate(2026, month, day), QTime(10, 0)).toSecsSinceEpoch(); }

// Finds the page by type inside the window and gives null when there is none, which is why callers
// assert the result before using it.
BxManagePage* pageIn(KitWindow& w) { return w.window->findChild<BxManagePage*>(); }

} // namespace baoxiao_screens_test

using namespace baoxiao_screens_test;

// Holds the steps the tests share: a fixed clock, the November and December bills, opening the
// page, and lookups over the model's list. The lookups return null when nothing matches, and their
// pointers come straight from the list's rows, so fetch them again after a change to the list.
class BaoxiaoScreens : public BaoxiaoTest {
protected:
    void SetUp() override {
        BaoxiaoTest::SetUp();
        // Set after the base set-up and undone in TearDown before the base tear-down. Bills are
        // dated up to 5 December, so they all lie before this moment.
        Clock::setFixed(QDateTime(QDate(2026, 12, 10), QTime(12, 0)));
        UserApiConfigs::updateUserSwitch("asseton", 1);
    }
    void TearDown() override {
        // Gives a sync still running up to three seconds to end before the routes, clock and base
        // fixture are taken down under it. The result is not checked, so a timeout here does not
        // fail the test.
        testenv::waitUntil([] { return !dataSyncerV2().syncing(); }, 3000);
        home_routes::resetForTest();
        Clock::reset();
        BaoxiaoTest::TearDown();
    }
    // Writes the stored flag directly, without the upgrade card and the sync that card starts. It
    // has to run before the page is opened.
    void upgrade() { KV::saveUserBool(QString::fromLatin1(BxPresenterImpl::kUpgradeKey), true); }
    // Two November bills and one December bill.
    void putMonths() {
        // November adds up to 30 + 45.50 = 75.50 and December to 12. The accessibility test finds
        // its rows by the texts 75.50 and 45.50, so a changed amount here must be changed there
        // too.
        putSpend(8001, 30, at(11, 3));
        putSpend(8002, 45.5, at(11, 20));
        putSpend(8003, 12, at(12, 2));
    }
    // The manager over the upgraded file with the months' bills.
    BxManagePage* openWithMonths(KitWindow& w) {
        upgrade();
        putMonths();
        return open(w);
    }
    // Navigates to a new page, lets the window settle and looks the page up again. Call it after
    // the bills and the flag are stored.
    BxManagePage* open(KitWindow& w) {
        gotoPage(w.root, new BxManagePage(0));
        KitWindow::settle();
        BxManagePage* p = pageIn(w);
        // Before the upgrade the logic does not load, so waiting for it would only run into the
        // timeout.
        if (p && p->upgraded()) {
            EXPECT_TRUE(testenv::waitUntil([&] { return p->logic().loaded(); }));
        }
        return p;
    }
    // Walks the rows, skipping those without a bill such as month headings, and returns the list's
    // own bill instead of a copy from the database.
    const Bill* listed(BxManagePage* p, qint64 id) {
        const AbsRangeBillList& list = p->logic().model().list();
        for (int i = 0; i < list.size(); ++i)
            if (list.item(i).bill && list.item(i).bill->id == id) return list.item(i).bill;
        return nullptr;
    }
    // Counts month headings from the top and passes over bill rows: with the bills of putMonths, 0
    // is December and 1 is November.
    const AbsBillGroup* group(BxManagePage* p, int index) {
        const AbsRangeBillList& list = p->logic().model().list();
        int n = 0;
        // The counter moves on only for rows that have a group, because the left side of the
        // condition is tested first.
        for (int i = 0; i < list.size(); ++i)
            if (list.item(i).group && n++ == index) return list.item(i).group;
        return nullptr;
    }
    // Reads the model's bills rather than its rows, so the bills of a collapsed month count as
    // well. The ids are sorted to keep comparisons independent of display order.
    QList<qint64> listedIds(BxManagePage* p) {
        QList<qint64> ids;
        for (const Bill& b : p->logic().model().list().bills())
            ids << b.id;
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

// Covers the three filters over one waiting bill, one partly reimbursed bill and two untouched
// ones. The waiting bill 8004 stays out under each of them, even under All.
TEST_F(BaoxiaoScreens, ListsOnlySynchronisedBillsByFilter) {
    upgrade();
    putMonths();
    Bill waiting = spend5(8004, 9, at(12, 3), uid);
    // Status 2 makes this the waiting bill; apart from its id, date and amount, it is the only
    // thing set differently here.
    waiting.status = 2;
    BillDao().insertOrReplace(waiting);
    BxPresenterImpl p;
    // Reimburses 10 of the 30 on 8001, leaving 20 open. Even a part moves the bill from the
    // default list to the OnlyHas one. It is done before the page opens, so the first load already
    // sees it.
    ASSERT_TRUE(bxRun(p.doBaoxiao({{8001, *stored(8001)}}, {.time = at(12, 5), .amount = 10})));
    KitWindow w(390, 800);
    BxManagePage* page = open(w);
    ASSERT_TRUE(page);
    EXPECT_EQ(listedIds(page), (QList<qint64>{8002, 8003})) << "a waiting bill and a partly reimbursed one are out";
    page->logic().setFilterType(BXFilterType::OnlyHas);
    EXPECT_EQ(listedIds(page), (QList<qint64>{8001}));
    page->logic().setFilterType(BXFilterType::All);
    EXPECT_EQ(listedIds(page), (QList<qint64>{8001, 8002, 8003}));
}

// Follows one selection through the month check box, a single tap, a book change, a search and a
// filter change, checking the panel along the way.
TEST_F(BaoxiaoScreens, MonthCheckBoxesSelectionAndPanel) {
    KitWindow w(1200, 700);
    BxManagePage* page = openWithMonths(w);
    ASSERT_TRUE(page);
    BaoxiaoManageLogic& logic = page->logic();
    const AbsBillGroup* nov = group(page, 1);
    ASSERT_TRUE(nov);
    logic.toggleGroupSelect(*nov, true);
    KitWindow::settle();
    EXPECT_EQ(logic.selection().length(), 2) << "the collapsed month's bills too";
    EXPECT_TRUE(logic.isGroupChecked(*nov));
    EXPECT_TRUE(logic.panelVisible());
    EXPECT_EQ(page->panel()->mode(), BaoxiaoActionPanel::Mode::Form);
    // Tapping a selected bill clears it, leaving 8002 alone. The argument comes from the database
    // and not from the list, so the match does not rest on being the same object.
    logic.tapBill(*stored(8001));
    EXPECT_EQ(logic.selection().length(), 1);
    EXPECT_FALSE(logic.isGroupChecked(*group(page, 1))) << "clearing one bill unchecks its month";
    EXPECT_TRUE(logic.selection().contains(8002));

    // A book change keeps the selection; a search or filter clears it.
    EXPECT_FALSE(logic.chooseBook(logic.bookId()));
    EXPECT_TRUE(logic.chooseBook(777));
    EXPECT_EQ(logic.selection().length(), 1);
    // Back to the book that holds the bills, since a month is looked up in the list again below.
    logic.chooseBook(BookManager::instance().currentBook().bookid);
    logic.search("zzz");
    EXPECT_TRUE(logic.selection().isEmpty());
    EXPECT_FALSE(logic.panelVisible());
    // With the search text emptied the months are listed again; otherwise the lookup on the next
    // line would find no group to dereference.
    logic.search("");
    logic.toggleGroupSelect(*group(page, 0), true);
    logic.setFilterType(BXFilterType::All);
    EXPECT_TRUE(logic.selection().isEmpty());
    EXPECT_EQ(page->panel()->mode(), BaoxiaoActionPanel::Mode::Empty);
}

// The first bill tapped sets the currency of the selection. The second one carries currency values
// of its own, so it is turned down with a dialog and the selection keeps its one bill.
TEST_F(BaoxiaoScreens, ABillInAnotherCurrencyIsRefused) {
    upgrade();
    putSpend(8001, 30, at(12, 1));
    Bill foreign = spend5(8002, 10, at(12, 2), uid);
    foreign.setCurrencyExtra(
        values(BeanEnv::baseCurrency(), 10, BeanEnv::baseCurrency(), 10, BeanEnv::baseCurrency(), 10));
    BillDao().insertOrReplace(foreign);
    KitWindow w(1200, 700);
    BxManagePage* page = open(w);
    ASSERT_TRUE(page);
    page->logic().tapBill(*stored(8001));
    page->logic().tapBill(foreign);
    KitWindow::settle();
    EXPECT_EQ(page->logic().selection().length(), 1) << "values in the base code are still another currency";
    auto* dialog = w.window->findChild<ZVDialogReact*>();
    ASSERT_TRUE(dialog) << "the refusal dialog";
    EXPECT_EQ(dialog->messageLabel()->text(), S::of().baoxiao_can_not_select_multiple_currency());
}

// Starts without the flag and goes through the real upgrade card, so the flag and the list must
// both come from the upgrade itself.
TEST_F(BaoxiaoScreens, UpgradeShowsTheListEvenWhenTheSyncIsRefused) {
    putSpend(8001, 30, at(12, 1));
    // A sync that just ran: the one the upgrade starts is refused by its gate.
    bxRun(dataSyncerV2().startSync());
    KitWindow w(390, 800);
    BxManagePage* page = open(w);
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->upgradeScreen());
    EXPECT_FALSE(page->logic().loaded());
    page->upgradeScreen()->card()->startUpgrade();
    // The upgrade ends some time after the call, and the list loads after that, so both conditions
    // are awaited together.
    ASSERT_TRUE(testenv::waitUntil([&] { return page->upgraded() && page->logic().loaded(); }));
    EXPECT_TRUE(BxPresenterImpl::isUpgraded());
    EXPECT_EQ(listedIds(page), (QList<qint64>{8001}));
}

// Runs a whole round: upgrade, reimburse two bills with one amount, then cancel. After cancelling,
// the account balance, the type 21 rows and the default list are back where they began.
TEST_F(BaoxiaoScreens, ReimburseThenCancelMovesTheAccountAndTheRows) {
    putSpend(8001, 30, at(11, 3));
    putSpend(8002, 70, at(12, 2));
    KitWindow w(1200, 700);
    BxManagePage* page = open(w);
    ASSERT_TRUE(page);
    page->upgradeScreen()->card()->startUpgrade();
    ASSERT_TRUE(testenv::waitUntil([&] { return page->upgraded() && page->logic().loaded(); }));
    // Lets the sync that the upgrade started come to rest, so that it does not overlap the
    // reimbursement below.
    testenv::waitUntil([] { return !dataSyncerV2().syncing(); }, 3000);
    BaoxiaoManageLogic& logic = page->logic();
    logic.tapBill(*listed(page, 8002));
    logic.toggleGroupSelect(*group(page, 1), true);
    ASSERT_EQ(logic.selection().length(), 2);
    BoxiaoFinishSheet* form = page->panel()->form();
    ASSERT_TRUE(form);
    form->presenter().chooseAccount(cash);
    // The two bills total 100 but only 80 is paid back. The amount fills 8001 first with its 30,
    // and the remaining 50 goes to 8002, although 8002 was tapped first.
    form->presenter().applyCustomAmount("80");
    ASSERT_TRUE(bxRun(form->presenter().doBaoXiao()));
    ASSERT_TRUE(testenv::waitUntil([&] { return listedIds(page).isEmpty(); })) << "both bills left the open list";
    // The account goes from 100 to 180 through the 80 received. Two bills were reimbursed, so two
    // type 21 rows exist, and 8002 has left the open list with 20 still unpaid.
    EXPECT_DOUBLE_EQ(balance(41), 180);
    EXPECT_DOUBLE_EQ(stored(8001)->getBaoXiaoedMoneyCompat(), 30);
    EXPECT_DOUBLE_EQ(stored(8002)->getBaoXiaoedMoneyCompat(), 50);
    EXPECT_EQ(db().query("SELECT COUNT(*) AS n FROM user_bill WHERE type=21").first()["n"].get<qint64>(), 2);
    EXPECT_FALSE(logic.panelVisible());

    logic.setFilterType(BXFilterType::OnlyHas);
    ASSERT_EQ(listedIds(page), (QList<qint64>{8001, 8002}));
    // Selected again because finishing the reimbursement emptied the selection. With reimbursed
    // bills chosen the panel offers options in place of the form.
    logic.toggleGroupSelect(*group(page, 0), true);
    logic.toggleGroupSelect(*group(page, 1), true);
    KitWindow::settle();
    EXPECT_EQ(page->panel()->mode(), BaoxiaoActionPanel::Mode::Options);
    // Cancelling removes both type 21 rows and takes the 80 back out of the account. The bills
    // then leave the OnlyHas list, and the Not filter shows them again.
    ASSERT_TRUE(bxRun(logic.cancel()));
    ASSERT_TRUE(testenv::waitUntil([&] { return listedIds(page).isEmpty(); }));
    EXPECT_DOUBLE_EQ(balance(41), 100);
    EXPECT_EQ(db().query("SELECT COUNT(*) AS n FROM user_bill WHERE type=21").first()["n"].get<qint64>(), 0);
    logic.setFilterType(BXFilterType::Not);
    EXPECT_EQ(listedIds(page), (QList<qint64>{8001, 8002}));
}

// Checks the remark field in two parts: first the hint, the stored text and the growing height,
// then the way the field refuses focus while a sheet is open and for a moment after.
TEST_F(BaoxiaoScreens, TheRemarkTakesSeveralLinesAndWaitsOutEveryPicker) {
    KitWindow w(1200, 700);
    BxManagePage* page = openWithMonths(w);
    ASSERT_TRUE(page);
    page->logic().toggleGroupSelect(*group(page, 0), true);
    KitWindow::settle();
    BoxiaoFinishSheet* form = page->panel()->form();
    ASSERT_TRUE(form);
    QPlainTextEdit* remark = form->remarkField();
    ASSERT_TRUE(remark);
    auto* item = form->findChild<OptionEditItem*>("baoxiaoRemark");
    ASSERT_TRUE(item && item->hintLabel());
    EXPECT_EQ(item->hintLabel()->text(), S::of().common_click_to_input());
    EXPECT_TRUE(item->hintLabel()->isVisible());
    EXPECT_TRUE(item->hintLabel()->alignment() & Qt::AlignRight) << "the hint stands where the text goes";
    EXPECT_EQ(item->hintLabel()->palette().color(QPalette::WindowText), AppTheme::current().hintColor);
    QStringList lines;
    // Fifteen lines are more than the twelve the field shows, so the test can tell the stored
    // text, which stays whole, from the visible height.
    for (int i = 1; i <= 15; ++i)
        lines << QString("line %1").arg(i);
    remark->setPlainText(lines.join('\n'));
    KitWindow::settle();
    EXPECT_EQ(form->presenter().remark(), lines.join('\n'));
    EXPECT_FALSE(item->hintLabel()->isVisible());
    EXPECT_EQ(item->shownLines(), 12) << "it grows to twelve lines, then scrolls";

    // Remembered before the sheet opens, to check at the end that the same policy is put back.
    const Qt::FocusPolicy policy = remark->focusPolicy();
    form->showMoneyTipsSheet();
    KitWindow::settle();
    EXPECT_TRUE(form->remarkFocusHeld());
    EXPECT_EQ(remark->focusPolicy(), Qt::NoFocus);
    // Qt's setFocus() works whatever the focus policy is, so this asks more of the form than the
    // NoFocus checked above.
    remark->setFocus();
    KitWindow::settle();
    EXPECT_FALSE(remark->hasFocus()) << "not while the sheet is up";
    w.nav->pop();
    EXPECT_TRUE(form->remarkFocusHeld()) << "nor right after it closed";
    ASSERT_TRUE(testenv::waitUntil([&] { return !form->remarkFocusHeld(); }));
    EXPECT_EQ(remark->focusPolicy(), policy);
}

// The option is highlighted from the start, because subcategories are included by default, and it
// must follow the setting in both directions without the page being reopened.
TEST_F(BaoxiaoScreens, TheSearchOptionShowsWhetherSubcategoriesAreIncluded) {
    KitWindow w(1200, 700);
    BxManagePage* page = openWithMonths(w);
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->searchOption());
    EXPECT_TRUE(page->logic().includeSubCategories());
    EXPECT_TRUE(page->searchOption()->highlighted());
    page->logic().setIncludeSubCategories(false);
    EXPECT_FALSE(page->searchOption()->highlighted());
    page->logic().setIncludeSubCategories(true);
    EXPECT_TRUE(page->searchOption()->highlighted());
}

// Saves a picture of each page state in each theme and size, and fails when the layout check
// reports a problem.
TEST_F(BaoxiaoScreens, Screenshots) {
    struct Shot {
        QString name;
        bool upgraded = true;
        bool bills = true;
        std::function<void(KitWindow&, BxManagePage*)> act;
    };
    // Order matters, as the stored bills carry over from one shot to the next: the shots without
    // bills stand first, and the bills added for manager_selection serve the later ones.
    const QList<Shot> shots = {
        {"upgrade", false, false, {}},
        {"manager_empty", true, false, {}},
        {"manager_selection", true, true,
         [this](KitWindow&, BxManagePage* p) { p->logic().toggleGroupSelect(*group(p, 0), true); }},
        {"manager_reimbursed", true, true,
         [this](KitWindow&, BxManagePage* p) {
             // The filter comes before the selection, since changing the filter clears it. Under
             // All, November holds the reimbursed 8001 beside the open 8002.
             p->logic().setFilterType(BXFilterType::All);
             p->logic().toggleGroupSelect(*group(p, 1), true);
         }},
        {"finish_sheet", true, true,
         [this](KitWindow&, BxManagePage* p) {
             p->logic().setFilterType(BXFilterType::All);
             p->logic().toggleGroupSelect(*group(p, 1), true);
             p->panel()->onNext();
         }},
        {"rules_sheet", true, true,
         [this](KitWindow&, BxManagePage* p) {
             p->logic().toggleGroupSelect(*group(p, 0), true);
             // Where the panel holds no form, the picture shows just the selection.
             if (BoxiaoFinishSheet* f = p->panel()->form()) f->showMoneyTipsSheet();
         }},
    };
    bool reimbursedOnce = false;
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name.toStdString());
        KV::saveUserBool(QString::fromLatin1(BxPresenterImpl::kUpgradeKey), shot.upgraded);
        // The bills are stored when 8001 is absent, and 8001 is reimbursed in full, 30 of 30, a
        // single time in the test.
        if (shot.bills && !stored(8001)) {
            putMonths();
            if (!reimbursedOnce) {
                BxPresenterImpl p;
                ASSERT_TRUE(
                    bxRun(p.doBaoxiao({{8001, *stored(8001)}}, {.account = cash, .time = at(11, 25), .amount = 30})));
                reimbursedOnce = true;
            }
        }
        if (!shot.bills) {
            for (qint64 id : {8001, 8002, 8003})
                BillDao().remove(id);
        }
        screenshots::forEachForm([&](const char* theme, const screenshots::Size& z) {
            KitWindow win(z.w, z.h);
            BxManagePage* page = open(win);
            // A failed assertion here leaves the lambda only, so the remaining themes and sizes
            // are still tried.
            ASSERT_TRUE(page);
            if (shot.act) shot.act(win, page);
            EXPECT_TRUE(screenshots::waitForQuiet());
            KitWindow::settle();
            // The three texts are filled in by one call, so a percent sign in the folder name
            // cannot be taken for a later placeholder; width and height follow as %4 and %5.
            const QString file =
                QString("%1/baoxiao_%2_%3_%4x%5.png").arg(screenshots::dir(), shot.name, theme).arg(z.w).arg(z.h);
            EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), file)), "")
                << file.toStdString();
            win.nav->popToRoot();
            KitWindow::settle();
        });
    }
}

// A screen reader reads each month with its total and each bill with its amount, and hears
// whether their check boxes are ticked.
TEST_F(BaoxiaoScreens, MonthsAndBillsReadWithTheirAmountsAndTheirCheckBoxes) {
    kit::installAccessibility();
    KitWindow w(1200, 700);
    BxManagePage* page = openWithMonths(w);
    ASSERT_TRUE(page);
    BaoxiaoManageLogic& logic = page->logic();
    // November has to be open for its bills to have rows. December's heading is row 0 and its one
    // bill row 1, which puts November's heading at 2.
    if (logic.model().list().isGroupCollapsed(*group(page, 1))) logic.toggleCollapse(2);
    KitWindow::settle();
    auto* list = page->findChild<RefreshListView*>();
    ASSERT_TRUE(list);
    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(list->listView());
    ASSERT_TRUE(rows);
    // Searches the rows afresh on each call, so the checks after a change read the current rows.
    // It gives the first list item whose name contains the text, or null.
    auto item = [&](const QString& part) -> QAccessibleInterface* {
        for (int i = 0; i < rows->childCount(); ++i) {
            QAccessibleInterface* r = rows->child(i);
            if (r->role() == QAccessible::ListItem && r->text(QAccessible::Name).contains(part)) return r;
        }
        return nullptr;
    };
    // Collected only for the failure messages, to show what was read out when a row is not found.
    QStringList names;
    for (int i = 0; i < rows->childCount(); ++i)
        names << rows->child(i)->text(QAccessible::Name);
    QAccessibleInterface* nov = item(QStringLiteral("75.50"));
    QAccessibleInterface* bill = item(QStringLiteral("45.50"));
    ASSERT_TRUE(nov) << names.join(" | ").toStdString();
    ASSERT_TRUE(bill) << names.join(" | ").toStdString();
    EXPECT_TRUE(nov->text(QAccessible::Name).startsWith(group(page, 1)->getTitle())) << names.join(" | ").toStdString();
    EXPECT_TRUE(nov->state().checkable);
    EXPECT_FALSE(nov->state().checked);
    EXPECT_TRUE(bill->state().checkable);
    EXPECT_FALSE(bill->state().checked);

    logic.toggleGroupSelect(*group(page, 1), true);
    KitWindow::settle();
    EXPECT_TRUE(item(QStringLiteral("75.50"))->state().checked);
    EXPECT_TRUE(item(QStringLiteral("45.50"))->state().checked);
    // Clearing 8002 leaves 8001 ticked, and a month counts as ticked only with all its bills, so
    // both rows checked here read as unticked.
    logic.tapBill(*stored(8002));
    EXPECT_FALSE(item(QStringLiteral("45.50"))->state().checked);
    EXPECT_FALSE(item(QStringLiteral("75.50"))->state().checked) << "a month with a bill unticked is unticked";
}
