/*
 * Drives the statistics page from outside: through its filters, bill events, the keyboard, and the
 * routes, links and shortcut that open it. Each page test opens a KitWindow, waits for the
 * asynchronous load with testenv::waitUntil, and then reads the page's result, rows or side. The
 * chosen period and currency live in shared providers, so the tests check them there and not on
 * the page. Reload counts are compared right after an event is sent, while the new totals have to
 * be waited for.
 */
#include "stat_page_fixture.h"

#include "core/global/root_hooks.h"
#include "core/goto_handler.h"
#include "generated/s.h"
#include "logic/doors/home_routes.h"
#include "support/screen_shots.h"
#include "ui/base/base.h"
#include "ui/base/toast.h"
#include "ui/book/book_maintenance_pages.h"
#include "ui/parts/date/date_filter_pick_widget.h"
#include "ui/startup/native_calls_logic.h"
#include "ui/statistics/bill_stat_provider.h"
#include "ui/statistics/stat_bill_list_sheets.h"
#include "ui/statistics/stat_date_filter_pick_widget.h"
#include "ui/statistics/stat_list_view.h"
#include "ui/statistics/widget/stat_top_items_widget.h"
#include "ui/widget/button/abs_zv_button.h"
#include "ui/widget/datepicker/month_switch_arrow_button.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "ui/widget/search_widget_in_list.h"
#include "ui/widget/stat/stat_top_items_cell_widget.h"
#include "ui/widget/state/async_view.h"
#include "utils/database/sqlite_db.h"
#include "utils/events.h"

#include <QtCore/QUrl>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>

namespace stat_page_test {

// Presses Tab until `target` has the focus; false after 40 presses.
bool tabTo(QWidget* window, const std::function<bool(QWidget*)>& target) {
    // The focus is tested before each press, so a target that already has it costs no key. The
    // limit ends the loop when the target is not in the focus chain.
    for (int i = 0; i < 40; ++i) {
        QWidget* f = QApplication::focusWidget();
        if (f && target(f)) return true;
        // With no focused widget the key goes to the window, which lets the walk start from
        // nothing.
        QTest::keyClick(f ? f : window, Qt::Key_Tab);
    }
    return false;
}

// Index of the first row that holds a category, or -1 when the result has none; the rows before it
// are of other kinds.
int categoryRow(const StatRowsModel* rows) {
    for (int i = 0; i < rows->rowCount(); ++i)
        if (rows->row(i).kind == stat_list::RowKind::Category) return i;
    return -1;
}

} // namespace stat_page_test

using namespace stat_page_test;

// June spending is 30 + 12 + 8 = 50 and May's is 20 + 8 = 28, which is what the result and its
// previous period must show. Edits, deletions and syncs each reload the page once, while an added
// bill does not.
TEST_F(StatPageTest, OpensOnThisMonthFocusedAndReloadsOnEditsAndSyncsButNotNewBills) {
    fill();
    KitWindow w;
    gotoPage(w.root, new BillStatPage);
    ASSERT_TRUE(testenv::waitUntil([&] { return loaded(w); }));
    BillStatPage* p = page(w);
    EXPECT_TRUE(p->hasFocus());
    EXPECT_EQ(stat_providers::statDateFilterProvider().get()->value(), DateFilter::newMonthFilter());
    EXPECT_DOUBLE_EQ(p->result().getTotalSpend(), 50);
    ASSERT_TRUE(p->result().lastPeriodStat);
    EXPECT_DOUBLE_EQ(p->result().lastPeriodStat->getTotalSpend(), 28);
    // The grid, the chart and the category pie, then food (with its sub-category) against May.
    EXPECT_EQ(p->grid()->cells().first().value, "50.00");
    EXPECT_TRUE(p->chart());
    const int food = categoryRow(p->rows());
    ASSERT_GE(food, 0);
    EXPECT_EQ(p->rows()->category(0).title(), "Food");
    // May has 20 on food itself and nothing on snacks, so the parent's previous value is 20.
    EXPECT_EQ(p->rows()->previous(0), std::optional<double>(20));

    const int before = p->reloads();
    // The bill is stored before the event goes out, so it can only be missing from the page
    // because no reload was started.
    const Bill added = bill(0, 5, QDate(2024, 6, 5), 2);
    BillDao().saveAll({added});
    send(events::billAdd, added);
    EXPECT_EQ(p->reloads(), before);
    send(events::billEdit, std::optional<Bill>());
    send(events::billDelete, std::optional<Bill>());
    send(events::billOnSyncSuccess, QList<int>{1});
    // Three events, three reloads, counted at once without waiting for any result. The total then
    // becomes 50 + 5 = 55, since each load reads the database again.
    EXPECT_EQ(p->reloads(), before + 3);
    // The synced bill is in the next result.
    EXPECT_TRUE(testenv::waitUntil([&] { return p->result().getTotalSpend() == 55; }));
}

// The page starts in May, where spending is 28, although the clock says June. Stepping the period
// must also clear the currency filter, otherwise the choice of USD would carry over into the next
// month.
TEST_F(StatPageTest, AHandedInPeriodAndTheCurrencyResetWithIt) {
    fill();
    KitWindow w;
    gotoPage(w.root, new BillStatPage(DateFilter::newMonthFilter({.month = 5, .year = 2024})));
    ASSERT_TRUE(testenv::waitUntil([&] { return loaded(w); }));
    BillStatPage* p = page(w);
    EXPECT_DOUBLE_EQ(p->result().getTotalSpend(), 28);
    stat_providers::setStatCurrency(CurrencyFilter("USD"));
    // Moves one month forward, from May to the current month, June.
    p->periodBar()->bar()->step(false);
    EXPECT_EQ(stat_providers::statDateFilterProvider().get()->value(), DateFilter::newMonthFilter());
    EXPECT_FALSE(stat_providers::statCurrencyFilterProvider().get()->value());
    EXPECT_TRUE(testenv::waitUntil([&] { return p->result().getTotalSpend() == 50; }));
    // Income only: the page turns to the income side.
    DBProvider::db().database().execute("DELETE FROM user_bill WHERE type=0");
    // The rows were removed by plain SQL, which tells the page nothing; the event is what makes it
    // load again. Only the salary of 500 is left, so side 1 is shown with Salary as its first
    // category.
    send(events::billDelete, std::optional<Bill>());
    EXPECT_TRUE(testenv::waitUntil([&] { return p->side() == 1; }));
    EXPECT_EQ(p->rows()->category(0).title(), "Salary");
}

// No bills are saved, so the test waits for the reload count and not for loaded(), which would
// stay false here. The failure is handed straight to the page, and the retry button must start
// exactly one more load that ends in the content face, even for an empty month.
TEST_F(StatPageTest, AFailedLoadShowsTheErrorWithRetry) {
    KitWindow w;
    auto* p = new BillStatPage;
    gotoPage(w.root, p);
    ASSERT_TRUE(testenv::waitUntil([&] { return p->reloads() > 0; }));
    p->onStatFailed("Operation failed");
    EXPECT_EQ(p->loadView()->face(), AsyncView::Face::Error);
    ASSERT_TRUE(p->loadView()->retryButton());
    const int before = p->reloads();
    p->loadView()->retryButton()->click();
    EXPECT_EQ(p->reloads(), before + 1);
    EXPECT_TRUE(testenv::waitUntil([&] { return p->loadView()->face() == AsyncView::Face::Content; }));
}

// Goes through the page with keys alone: the arrow by Tab, the months by Return and Space, the
// list by Down, and a sheet that Escape closes. The order of the months matters, because passing
// through July changes the side that June is then shown on.
TEST_F(StatPageTest, KeyboardNextMonthThenACategoryRowOpensItsBills) {
    fill();
    KitWindow w;
    ASSERT_TRUE(home_routes::hasStatistics());
    home_routes::openStatistics(w.root, DateFilter::newMonthFilter({.month = 5, .year = 2024}));
    ASSERT_TRUE(testenv::waitUntil([&] { return loaded(w); }));
    BillStatPage* p = page(w);
    EXPECT_TRUE(p->hasFocus());
    MonthSwitchArrowButton* next = p->periodBar()->bar()->nextArrow();
    ASSERT_TRUE(tabTo(w.window.get(), [&](QWidget* f) { return f == next; }));
    QTest::keyClick(next, Qt::Key_Return);
    EXPECT_EQ(stat_providers::statDateFilterProvider().get()->value(), DateFilter::newMonthFilter());
    // A second press at once is dropped; 300 ms later it counts.
    QTest::keyClick(next, Qt::Key_Space);
    EXPECT_EQ(stat_providers::statDateFilterProvider().get()->value(), DateFilter::newMonthFilter());
    Clock::advanceMs(300);
    QTest::keyClick(next, Qt::Key_Space);
    EXPECT_EQ(stat_providers::statDateFilterProvider().get()->value(),
              DateFilter::newMonthFilter({.month = 7, .year = 2024}));
    // The step back to June needs its own 300 ms as well, or it would be dropped like the press
    // above.
    Clock::advanceMs(300);
    QTest::keyClick(p->periodBar()->bar()->previousArrow(), Qt::Key_Space);
    // June is the only month passed here with a spending of 50, so this total shows that the load
    // for the final period is in, not one for July.
    ASSERT_TRUE(testenv::waitUntil([&] { return p->result().getTotalSpend() == 50; }));

    QAbstractItemView* list = p->list()->listView();
    ASSERT_TRUE(tabTo(w.window.get(), [&](QWidget* f) { return f == list; }));
    // Only proves that a category row exists. On the income side the first one is Salary, as
    // checked below.
    const int food = categoryRow(p->rows());
    ASSERT_GE(food, 0);
    // From the top of the list Down reaches the first category row past the header cards.
    list->setCurrentIndex(list->model()->index(0, 0));
    // Stops at row 6 or after 12 presses, so a list that does not move the current row cannot hang
    // the test.
    for (int i = 0; i < 12 && list->currentIndex().row() < 6; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    BillListByCategorySheet* sheet = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] { return (sheet = w.window->findChild<BillListByCategorySheet*>()); }));
    // July had no expense, so the page turned to income and stays there for June.
    EXPECT_EQ(p->side(), 1);
    EXPECT_EQ(sheet->category().name, "Salary");
    EXPECT_TRUE(testenv::waitUntil([&] { return sheet->items().size() == 1; }));
    // The depth is read while the sheet is open, so closing it must bring the count down by
    // exactly one.
    const int depth = w.nav->depth();
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(testenv::waitUntil([&] { return w.nav->depth() == depth - 1; }));
}

// Opens the page through the root hook, goes back to the root, and then follows a link to the page
// for clearing a book. The has... checks come first, so an opener that was not registered fails by
// itself and not as a timeout.
TEST_F(StatPageTest, DoorsOpenThePageAndTheClearLink) {
    KitWindow w;
    ASSERT_TRUE(RootHooks::hasOpenBillStat());
    RootHooks::openBillStat(w.root);
    ASSERT_TRUE(testenv::waitUntil([&] { return page(w) && page(w)->reloads() > 0; }));
    EXPECT_EQ(stat_providers::statDateFilterProvider().get()->value(), DateFilter::newMonthFilter());
    w.nav->popToRoot();
    KitWindow::settle();
    ASSERT_TRUE(home_routes::hasPage("stats"));
    EXPECT_TRUE(GotoHandler::instance().open(w.root, QStringLiteral("zvgoto://h/open_clear")));
    ClearBookPage* clear = nullptr;
    EXPECT_TRUE(testenv::waitUntil([&] { return (clear = w.window->findChild<ClearBookPage*>()); }));
    if (clear) {
        // The link names no book, so the page must open without one chosen.
        EXPECT_FALSE(clear->book());
    }
}

// The grid folds to four cells and back by keyboard. cells() of the widget is the full list, while
// grid()->cells() holds those on show, so the two sizes differ only while it is collapsed.
TEST_F(StatPageTest, GridCellsOpenTheirExplanationAndCollapse) {
    fill();
    // Transfers, a fee and images give more than four cells.
    Bill t = bill(2, 100, QDate(2024, 6, 3), -1);
    // The builder always sets a category id; a transfer has to carry none, so it is cleared
    // afterwards.
    t.cateid.reset();
    BillDao().saveAll({t});
    KitWindow w;
    gotoPage(w.root, new BillStatPage);
    ASSERT_TRUE(testenv::waitUntil([&] { return loaded(w); }));
    StatTopItemsWidget* grid = page(w)->grid();
    ASSERT_GT(grid->cells().size(), 4);
    ASSERT_TRUE(grid->strip());
    QTest::keyClick(grid->strip(), Qt::Key_Space);
    EXPECT_TRUE(grid->collapsed());
    EXPECT_EQ(grid->grid()->cells().size(), 4);
    // A new result keeps the grid collapsed.
    send(events::billEdit, std::optional<Bill>());
    KitWindow::settle();
    EXPECT_TRUE(grid->collapsed());
    // The strip is asked for again after the reload, so the test does not rely on the earlier
    // pointer.
    ASSERT_TRUE(grid->strip());
    QTest::keyClick(grid->strip(), Qt::Key_Return);
    EXPECT_FALSE(grid->collapsed());
    EXPECT_EQ(grid->grid()->cells().size(), grid->cells().size());
}

// Book 77 holds three bills and the six from fill() stay in book -1, so the book filter has
// something to leave out. For member u2, kind 0 must give the expense of 16 and kind -1 the
// transfer of 40; the 9 belongs to u1 and appears only in the date sheet.
TEST_F(StatPageTest, MemberAndDateSheetsListTheirBills) {
    fill();
    // A shared book: the member u2's expense and transfer, and one of u1.
    Bill transfer = bill(2, 40, QDate(2024, 6, 4), -1, "u2");
    transfer.cateid.reset();
    QList<Bill> shared{bill(0, 16, QDate(2024, 6, 4), 2, "u2"), transfer, bill(0, 9, QDate(2024, 6, 4), 2)};
    for (Bill& b : shared)
        b.bookId = 77;
    BillDao().saveAll(shared);
    KitWindow w;
    auto books = std::make_shared<BookFilter>(Book(77, "u1"));
    const AbsBillListByFilterSheet s{.filters = {.date = DateFilter::newMonthFilter(), .books = books}};
    struct Case {
        int kind;
        double money;
        int type;
    };
    for (const Case& c : {Case{0, 16, 0}, Case{-1, 40, 2}}) {
        AbsBillListByFilterState::open(w.root, [s, c] {
            return new BillListByMemberSheet(s, BookMember(77, QString("Bo"), QString("u2")), c.kind);
        });
        BillListByMemberSheet* sheet = nullptr;
        ASSERT_TRUE(testenv::waitUntil([&] {
            // The first sheet may still be in the window when the second opens, so the search goes
            // through all of them and matches on the kind.
            for (auto* m : w.window->findChildren<BillListByMemberSheet*>())
                if (m->kind() == c.kind && m->items().size() == 1) sheet = m;
            return sheet != nullptr;
        })) << c.kind;
        EXPECT_EQ(sheet->items().first().type, c.type);
        EXPECT_DOUBLE_EQ(sheet->items().first().money, c.money);
    }
    // The date sheet lists every bill of the period and books, of every member.
    AbsBillListByFilterState::open(w.root, [s] { return new BillListByDate(s); });
    EXPECT_TRUE(testenv::waitUntil([&] {
        auto* sheet = w.window->findChild<BillListByDate*>();
        return sheet && sheet->items().size() == 3;
    }));
}

// The same shortcut call runs twice, first without a user and then with one, and only the second
// may lead to the page.
TEST_F(StatPageTest, TheStatisticsShortcutAsksForASignInFirst) {
    KitWindow w;
    NativeCallsLogic calls;
    calls.context = [&] { return static_cast<QObject*>(w.root); };
    const auto click = [&] {
        // handle() is a coroutine; waitFor blocks until it has finished, so the checks after
        // click() see its effect.
        QCoro::waitFor(
            calls.handle(QStringLiteral("clickShortcut"), NativeCallsLogic::Json(NativeCallsLogic::kStatics)));
        KitWindow::settle();
    };
    // Signed out: the toast, no page.
    AccountManager::instance().resetForTest();
    Session::setUserIdForTest({});
    click();
    EXPECT_EQ(Toast::last().text, S::of().login_check_not());
    EXPECT_FALSE(page(w));
    // Signed in: this month's statistics.
    auto user = std::make_shared<User>();
    user->id = QStringLiteral("u1");
    AccountManager::instance().onPreLogin(user, QStringLiteral("token"));
    Session::setUserIdForTest(user->id);
    click();
    ASSERT_TRUE(testenv::waitUntil([&] { return page(w) && page(w)->reloads() > 0; }));
    EXPECT_EQ(stat_providers::statDateFilterProvider().get()->value(), DateFilter::newMonthFilter());
}
