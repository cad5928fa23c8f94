// The statistics filters end to end: a shared book on the stand-in with bills of two members,
// pulled by the home's sync into the SQLite file; the page opened from the bar at 1200 x 700, a
// member tapped in the side pane, a second book confirmed, a category sheet's statistics and a
// month chip of the item's page.
#include "bean/billlist/abs_range_bill_list.h"
#include "bean/billlist/bill_list_model.h"
#include "database/bill_dao.h"
#include "database/book_dao.h"
#include "database/category_dao.h"
#include "logic/book/book_list_presenter.h"
#include "standin_routes.h"
#include "standin_store.h"
#include "ui/home_page/pc/home_page_for_pc.h"
#include "ui/home_shell/home_shell_fixture.h"
#include "ui/statistics/bill_stat_page.h"
#include "ui/statistics/bill_stat_provider.h"
#include "ui/statistics/category/category_date_filter_panel.h"
#include "ui/statistics/category/single_stat_page.h"
#include "ui/statistics/stat_bill_list_sheets.h"
#include "ui/statistics/stat_filter/bill_stat_filter_list.h"
#include "ui/statistics/widget/stat_top_items_widget.h"
#include "ui/widget/filter/filter_date_period_button.h"
#include "ui/widget/stat/stat_top_items_cell_widget.h"
#include "utils/session.h"

#include <QtCore/QEventLoop>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>

#include <qcoro/qcorotask.h>

class StatFilterEndToEndTest : public HomeShellTest {
protected:
    void SetUp() override {
        HomeShellTest::SetUp();
        signIn();
        // The statistics take their bills by the session's user, so it has to be the same uid that
        // the bills carry.
        Session::setUserIdForTest(QString::fromStdString(uid));
        today = QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).date();
        // Both pages are installed before a window exists, since the tests reach them through
        // buttons, the home bar's and the category sheet's, and never construct them.
        BillStatPage::install();
        SingleStatPage::install();
    }
    void TearDown() override {
        // The session's user is set through a static call and would outlast the fixture, so it is
        // emptied before the base class tears down.
        Session::setUserIdForTest({});
        HomeShellTest::TearDown();
    }
    // A spend bill as the server stores it, dated noon on the 1st, which belongs to the present
    // month on whatever day the test runs. No category is set; a test that needs one adds cateid
    // itself.
    standin::Json bill(long long id, const std::string& user, long long book, double money) const {
        const long long t = QDateTime(QDate(today.year(), today.month(), 1), QTime(12, 0)).toSecsSinceEpoch();
        return standin::Json{{"id", id},    {"userid", user}, {"bookid", book},  {"type", 0},      {"money", money},
                             {"status", 1}, {"time", t},      {"createtime", t}, {"updatetime", t}};
    }
    QDate today;
};

TEST_F(StatFilterEndToEndTest, TheSidePaneFollowsTheStandinsSharedBook) {
    const std::string lin = standin.server().addUser("lin@example.com", "secret12", "Lin");
    const long long family = standin::putSharedBook(standin.server().store(), uid, "Family", {lin});
    // The amounts give each view a total of its own: 30 for the user's own book, 30 + 15 + 40 = 85
    // for both books and 40 for Lin alone.
    standin.server().putBillsAs(uid, {bill(81, uid, -1, 30), bill(82, uid, family, 15)});
    standin.server().putBillsAs(lin, {bill(83, lin, family, 40)});
    // The books (with their members) stored first, so the sync pulls the family book too.
    QCoro::waitFor(BookListPresenterImpl().loadFromAPI(-1));
    // The owner and Lin. Her chip in the side pane is tapped further down, so her membership has
    // to be on the device.
    ASSERT_EQ(BookMemberDao().listByBook(family).size(), 2);
    KitWindow w(1200, 700);
    openHome(w);
    ASSERT_TRUE(testenv::waitUntil([&] { return w.window->findChild<HomePageForPC*>() != nullptr; }));
    // Counts the bills of both users, so three means that the sync brought the family book along
    // with the user's own.
    ASSERT_TRUE(testenv::waitUntil([] { return BillDao().listAll().size() == 3; }, 10000));
    auto* stat = w.window->findChild<QAbstractButton*>(QStringLiteral("homeStat"));
    ASSERT_TRUE(stat);
    stat->click();
    // Declared outside the wait because the condition assigns it. The wait ends only when the page
    // exists, has a result and has built its filter pane.
    BillStatPage* page = nullptr;
    ASSERT_TRUE(testenv::waitUntil(
        [&] { return (page = w.window->findChild<BillStatPage*>()) && page->results() > 0 && page->filterPane(); }));
    // The page starts on the user's own book, so the family's 15 and 40 are not in the sum yet.
    EXPECT_EQ(page->grid()->cells().first().value, "30.00");
    BillStatFilterList* pane = page->filterPane();
    StatFilterBookList* books = pane->bookList();
    ASSERT_TRUE(testenv::waitUntil([&] { return books->cardOf(family) != nullptr; }));
    // A second book and Confirm: both books.
    books->cardOf(family)->click();
    // Tapping a card only marks the book and brings up the chip; the statistics change after
    // Confirm.
    ASSERT_TRUE(testenv::waitUntil([&] { return books->confirmChip()->isVisible(); }));
    // Noted before the click, so the wait below ends on a new result and not on the one already
    // shown.
    int results = page->results();
    books->confirmChip()->click();
    ASSERT_TRUE(testenv::waitUntil([&] { return page->results() > results; }));
    EXPECT_EQ(page->grid()->cells().first().value, "85.00");
    // Lin alone: the grid is her stand-in sum.
    ASSERT_TRUE(testenv::waitUntil([&] { return pane->memberList()->chipOf(QString::fromStdString(lin)); }));
    results = page->results();
    pane->memberList()->chipOf(QString::fromStdString(lin))->click();
    ASSERT_TRUE(testenv::waitUntil([&] { return page->results() > results; }));
    // Both books stay chosen, and leaving out the user's own 30 and 15 takes 85 down to 40.
    EXPECT_EQ(page->grid()->cells().first().value, "40.00");
}

TEST_F(StatFilterEndToEndTest, ACategorySheetsStatisticsRegroupsByDayOnAMonthChip) {
    standin::Store& s = standin.server().store();
    const auto tree = standin::categoryTreeFor(s, uid, -1, false);
    const auto row = s.queryOne("SELECT id, name FROM categories WHERE tree=? AND type=0 AND level=1 ORDER BY sort, id "
                                "LIMIT 1",
                                {*tree});
    Category food(QString::fromStdString((*row)["name"].get<std::string>()), 0);
    // The device keeps the server's id, because bill 91 names its category by it and the sheet is
    // opened for the same one.
    food.id = (*row)["id"].get<long long>();
    food.parentId = -1;
    food.level = 1;
    food.bookId = -1;
    food.userid = QString::fromStdString(uid);
    CategoryDao().saveAll({food});
    standin::Json b = bill(91, uid, -1, 25);
    b["cateid"] = *food.id;
    standin.server().putBillsAs(uid, {b});
    KitWindow w(1200, 700);
    openHome(w);
    ASSERT_TRUE(testenv::waitUntil([] { return BillDao().listAll().size() == 1; }, 10000));
    const AbsBillListByFilterSheet sheet{
        .sheet = {.title = QStringLiteral("Bill List")},
        .filters = {.date = DateFilter::newMonthFilter(),
                    .books = std::make_shared<BookFilter>(Book(-1, QString::fromStdString(uid)))}};
    // The factory copies sheet and food, so it does not depend on these locals at the time it
    // runs.
    AbsBillListByFilterState::open(
        w.root, [sheet, food] { return new BillListByCategorySheet(sheet, std::nullopt, food, false); });
    BillListByCategorySheet* list = nullptr;
    ASSERT_TRUE(testenv::waitUntil(
        [&] { return (list = w.window->findChild<BillListByCategorySheet*>()) && list->items().size() == 1; }));
    auto* statistics = list->findChild<QAbstractButton*>(QStringLiteral("statSheetStatistics"));
    ASSERT_TRUE(statistics);
    statistics->click();
    SingleStatPage* page = nullptr;
    ASSERT_TRUE(
        testenv::waitUntil([&] { return (page = w.window->findChild<SingleStatPage*>()) && page->loads() > 0; }));
    // The class of the list shows the grouping in use, so the cast is the check itself: by month
    // when the page opens, by day once the chip is tapped.
    EXPECT_TRUE(dynamic_cast<const RangeBillListMonth*>(&page->model()->list()));
    page->filterAction()->click();
    page->datePanel()->chip(stat_filter::QuickChip::thisMonth)->click();
    // Read straight after the click with no wait, so the regrouping has to be done by the time the
    // click returns.
    EXPECT_TRUE(dynamic_cast<const RangeBillListDay*>(&page->model()->list()));
    // The month's only bill is the 25 saved above, so the new grouping must leave the total at
    // that figure.
    EXPECT_EQ(page->cells().first().value, "25.00");
}
