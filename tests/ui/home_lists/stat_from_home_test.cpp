// The statistics page from the desktop home, end to end: bills put on the stand-in and pulled
// by the home's sync, the page opened by keyboard from the bar, its rows' bills and a deletion.
#include "bean/category.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "standin_routes.h"
#include "standin_store.h"
#include "ui/base/navigator.h"
#include "ui/home_page/dashboard/main_dashboard_page.h"
#include "ui/home_page/mainbilllist/main_bill_list_for_pc.h"
#include "ui/home_page/pc/home_page_for_pc.h"
#include "ui/home_shell/home_shell_fixture.h"
#include "ui/parts/date/date_filter_pick_widget.h"
#include "ui/statistics/bill_stat_page.h"
#include "ui/statistics/bill_stat_provider.h"
#include "ui/statistics/stat_bill_list_sheets.h"
#include "ui/statistics/stat_date_filter_pick_widget.h"
#include "ui/statistics/stat_list_view.h"
#include "ui/statistics/widget/stat_top_items_widget.h"
#include "ui/widget/datepicker/month_switch_arrow_button.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "utils/events.h"
#include "utils/session.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>

namespace stat_from_home_test {

// Presses Tab until the focused widget satisfies target. The check comes before the key, so a
// target that already has the focus needs no press, and with nothing focused the key goes to the
// window. The bound finds targets up to 59 presses away and turns one outside the tab order into
// false, where an open loop would hang.
bool tabTo(QWidget* window, const std::function<bool(QWidget*)>& target) {
    for (int i = 0; i < 60; ++i) {
        QWidget* f = QApplication::focusWidget();
        if (f && target(f)) return true;
        QTest::keyClick(f ? f : window, Qt::Key_Tab);
    }
    return false;
}

} // namespace stat_from_home_test

using namespace stat_from_home_test;

class StatFromHomeTest : public HomeShellTest {
protected:
    void SetUp() override {
        HomeShellTest::SetUp();
        signIn();
        // The statistics read the bills of the session's user.
        Session::setUserIdForTest(QString::fromStdString(uid));
        today = QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).date();
        // The list, the dashboard and the statistics page are registered before a test calls
        // openHome, so they are there when the home is built.
        main_bill_list_pc::registerSlot();
        main_dashboard::registerSlot();
        BillStatPage::install();
    }
    // A category of Ann's tree on the stand-in, stored on the device too (as the entry's category
    // refresh stores them).
    Category category(const char* sql) {
        // The argument is an SQL condition joined onto the WHERE clause as it stands. It has to
        // match at least one category, since the row is read without a check; among several
        // matches the lowest level, sort and id wins.
        standin::Store& s = standin.server().store();
        const auto tree = standin::categoryTreeFor(s, uid, -1, false);
        const auto row = s.queryOne(std::string("SELECT id, name, parentid FROM categories WHERE tree=? AND ") + sql +
                                        " ORDER BY level, sort, id LIMIT 1",
                                    {*tree});
        Category c(QString::fromStdString((*row)["name"].get<std::string>()), 0);
        c.id = (*row)["id"].get<long long>();
        const long long parent = (*row)["parentid"].get<long long>();
        c.parentId = parent;
        // Only a positive parent id marks a subcategory: a parent of 12 gives level 2, while 0 or
        // -1 gives level 1.
        c.level = parent > 0 ? 2 : 1;
        c.bookId = -1;
        c.userid = QString::fromStdString(uid);
        CategoryDao().saveAll({c});
        return c;
    }
    standin::Json bill(long long id, double money, const QDate& day, qint64 cateid) const {
        const long long t = QDateTime(day, QTime(12, 0)).toSecsSinceEpoch();
        return standin::Json{{"id", id},         {"userid", uid}, {"bookid", -1}, {"type", 0},       {"money", money},
                             {"cateid", cateid}, {"status", 1},   {"time", t},    {"createtime", t}, {"updatetime", t}};
    }
    void TearDown() override {
        // Emptied here because the session's user is static state and would carry over into the
        // next test.
        Session::setUserIdForTest({});
        HomeShellTest::TearDown();
    }
    QDate today;
};

TEST_F(StatFromHomeTest, TheBarOpensThisMonthsStatisticsByKeyboardAndADeletionLowersTheTotal) {
    const Category first = category("type=0 AND level=1");
    // Both queries sort alike, so without the id<> condition this one would return the first
    // category again. The temporary string lives until the call is over, which keeps the pointer
    // from c_str() valid.
    const Category other = category(("type=0 AND level=1 AND id<>" + std::to_string(*first.id)).c_str());
    const Category sub = category(("type=0 AND parentid=" + std::to_string(*first.id)).c_str());
    const QDate start(today.year(), today.month(), 1);
    // This month adds up to 30 + 12 + 8 = 50. Bill 74 lies a month earlier, so its 20 shows up
    // only as the period to compare with.
    standin.server().putBillsAs(uid, {bill(71, 30, start, *first.id), bill(72, 12, start, *sub.id),
                                      bill(73, 8, start, *other.id), bill(74, 20, start.addMonths(-1), *first.id)});
    KitWindow w(1200, 700);
    openHome(w);
    ASSERT_TRUE(testenv::waitUntil([&] { return w.window->findChild<HomePageForPC*>() != nullptr; }));
    ASSERT_TRUE(testenv::waitUntil([] { return BillDao().listAll().size() == 4; }, 10000));

    QWidget* stat = w.window->findChild<QWidget*>(QStringLiteral("homeStat"));
    ASSERT_TRUE(stat);
    // Qt reports a focus widget only while one of the application's windows is active, and tabTo
    // depends on that.
    w.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
    // The focus may land on the button or on a widget inside it, so both count as reached.
    ASSERT_TRUE(tabTo(w.window.get(), [&](QWidget* f) { return f == stat || stat->isAncestorOf(f); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // A first reload may end without bills, so the wait also asks for a bill count above zero.
    BillStatPage* page = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] {
        return (page = w.window->findChild<BillStatPage*>()) && page->reloads() > 0 && page->result().billCount > 0;
    }));
    // The opened page holds the focus itself, which lets the Tab walk to the month arrow go on
    // from there.
    EXPECT_TRUE(page->hasFocus());
    EXPECT_EQ(stat_providers::statDateFilterProvider().get()->value(),
              DateFilter::newMonthFilter({.month = today.month(), .year = today.year()}));
    // The grid holds the stand-in's sums; the month before is there to compare.
    EXPECT_EQ(page->grid()->cells().first().value, "50.00");
    ASSERT_TRUE(page->result().lastPeriodStat);
    EXPECT_DOUBLE_EQ(page->result().lastPeriodStat->getTotalSpend(), 20);

    // Next month by keyboard, then back.
    MonthSwitchArrowButton* next = page->periodBar()->bar()->nextArrow();
    ASSERT_TRUE(tabTo(w.window.get(), [&](QWidget* f) { return f == next; }));
    QTest::keyClick(next, Qt::Key_Return);
    // Month and year both come from the shifted date, so a run in December expects January of the
    // following year.
    EXPECT_EQ(stat_providers::statDateFilterProvider().get()->value(),
              DateFilter::newMonthFilter({.month = today.addMonths(1).month(), .year = today.addMonths(1).year()}));
    // Puts 300 ms on the test clock between the two month switches without any real waiting.
    Clock::advanceMs(300);
    QTest::keyClick(page->periodBar()->bar()->previousArrow(), Qt::Key_Space);
    // Next month has no bills, so a total of 50 belongs to the present month.
    ASSERT_TRUE(testenv::waitUntil([&] { return page->result().getTotalSpend() == 50; }));

    // Down the list to the other category's row; Enter lists its bill.
    int target = -1;
    // The rows are of several kinds, and index points into the categories only for a Category row,
    // so the kind is tested before the lookup. The category pointer may be null and is tested
    // before its id.
    for (int i = 0; i < page->rows()->rowCount(); ++i) {
        const StatRowsModel::Row& r = page->rows()->row(i);
        if (r.kind == stat_list::RowKind::Category && page->rows()->category(r.index).category &&
            page->rows()->category(r.index).category->id == other.id)
            target = i;
    }
    ASSERT_GE(target, 0);
    QAbstractItemView* list = page->list()->listView();
    ASSERT_TRUE(tabTo(w.window.get(), [&](QWidget* f) { return f == list; }));
    // Row t of the page's rows is row t + 6 of the view. Starting from view row 0, a target of 1
    // is reached after seven presses of Down.
    list->setCurrentIndex(list->model()->index(0, 0));
    // The view's first rows are the padding and the five header cards.
    for (int i = 0; i < 12 && list->currentIndex().row() - 6 < target; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    BillListByCategorySheet* sheet = nullptr;
    ASSERT_TRUE(testenv::waitUntil(
        [&] { return (sheet = w.window->findChild<BillListByCategorySheet*>()) && sheet->items().size() == 1; }));
    EXPECT_EQ(sheet->category().id, other.id);
    // A copy, because the sheet drops its own item below while the id and the event still need the
    // bill.
    const Bill shown = sheet->items().first();

    // The bill deleted on the device: the sheet drops it, the page reloads with a lower total.
    BillDao().deleteByIds({QVariant(shown.id)});
    send(events::billDelete, std::optional<Bill>(shown));
    EXPECT_TRUE(testenv::waitUntil([&] { return sheet->items().isEmpty(); }));
    // The deleted bill was the other category's 8, so the total goes from 50 to 42.
    EXPECT_TRUE(testenv::waitUntil([&] { return page->result().getTotalSpend() == 42; }));
    // Taken while the sheet is open, so Escape has to close exactly one level and leave the
    // statistics page in place.
    const int depth = w.nav->depth();
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(testenv::waitUntil([&] { return w.nav->depth() == depth - 1; }));
}
