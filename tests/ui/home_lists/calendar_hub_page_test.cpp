#include "bean/bill.h"
#include "bean/billlist/bill_list_model.h"
#include "core/api_configs.h"
#include "core/goto_handler.h"
#include "database/bill_dao.h"
#include "ui/base/accessibility.h"
#include "ui/calendarhub/calendar_hub_page.h"
#include "ui/home_shell/home_shell_fixture.h"
#include "ui/parts/bill/bill_item.h"
#include "ui/widget/button/zv_floating_button.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

namespace calendar_hub_page_test_impl {

qint64 calNoon(const QDate& d) { return d.startOfDay().addSecs(12 * 3600).toSecsSinceEpoch(); }

} // namespace calendar_hub_page_test_impl

using namespace calendar_hub_page_test_impl;

class CalendarHubPageTest : public HomeShellTest {
protected:
    void SetUp() override {
        HomeShellTest::SetUp();
        signIn();
    }
    Bill bill(qint64 id, const QDate& day, int type = 0, double money = 12.5) const {
        Bill b;
        b.id = id;
        b.userid = QString::fromStdString(uid);
        b.bookId = BookManager::instance().getCurrentBookId();
        b.money = money;
        b.type = type;
        b.time = calNoon(day);
        b.status = Bill::Synced;
        return b;
    }
    CalendarHubPage* open(KitWindow& w, int year, int month) {
        auto* page = new CalendarHubPage(year, month);
        w.nav->setRootPage(page);
        testenv::waitUntil([page] { return page->loaded() && !page->summaryText().isEmpty(); }, 3000);
        KitWindow::settle();
        return page;
    }
};

TEST_F(CalendarHubPageTest, AMonthShowsAmountsLunarDaysAndTheTappedDaysBills) {
    // 2024-02-10 holds only a transfer: it keeps its lunar name; the 11th has a spend.
    BillDao().saveAll({bill(1, QDate(2024, 2, 10), 2), bill(2, QDate(2024, 2, 11)), bill(3, QDate(2024, 2, 11), 1, 4)});
    KitWindow w(390, 800);
    CalendarHubPage* page = open(w, 2024, 2);
    ASSERT_TRUE(page->loaded());
    // Opened on a month: that day of the month at midnight (the fixture's clock is on the 8th).
    EXPECT_EQ(page->selected(), QDate(2024, 2, 8).startOfDay());
    EXPECT_EQ(page->lunarName(10), QStringLiteral("初一"));
    EXPECT_TRUE(page->dayBills().isEmpty());
    EXPECT_FALSE(page->dayHeader()->isVisible());
    EXPECT_NE(page->summaryText().indexOf(QStringLiteral("Expense")), -1);
    EXPECT_TRUE(page->jumpButton()->shownTarget()); // February 2024 is not this month

    // A tap on the 11th lists its two bills.
    CalendarMonthView* view = page->monthView();
    QTest::mouseClick(view, Qt::LeftButton, {}, view->dayRect(QDate(2024, 2, 11)).center());
    ASSERT_TRUE(testenv::waitUntil([page] { return page->dayBills().size() == 2; }));
    EXPECT_EQ(page->selected().date(), QDate(2024, 2, 11));
    EXPECT_FALSE(page->guideShown());
    EXPECT_TRUE(KV::getSysBool(QString::fromLatin1(CalendarHubPage::kGuideKey)));
    KitWindow::settle();
    EXPECT_TRUE(page->dayHeader()->isVisible());
    // One line names the day: the list draws the two bills without the model's own day header.
    QWidget* list = page->findChild<QWidget*>(QStringLiteral("calendarDayBills"));
    ASSERT_TRUE(list);
    BillListModel model;
    model.refresh(page->dayBills());
    BillItemDelegate delegate({.showDate = true});
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, list->width(), 0);
    int billRows = 0, headers = 0;
    for (int r = 0; r < model.rowCount(); ++r) {
        const int h = delegate.sizeHint(option, model.index(r)).height();
        (model.index(r).data(BillListModel::KindRole).toInt() == BillListModel::GroupHeader ? headers : billRows) += h;
    }
    ASSERT_GT(headers, 0) << "the model groups the day under a header";
    EXPECT_EQ(list->sizeHint().height(), billRows);

    // Tapping the selected day again reads nothing.
    const int loads = page->dayLoads();
    QTest::mouseClick(view, Qt::LeftButton, {}, view->dayRect(QDate(2024, 2, 11)).center());
    KitWindow::settle();
    EXPECT_EQ(page->dayLoads(), loads);

    // Paging reads the next month; the lunar 15th of September 2024 is the 17th.
    page->onMonthChosen(DateFilter::create(2024, {.month = 9}));
    ASSERT_TRUE(testenv::waitUntil([page] { return !page->lunarName(17).isEmpty(); }));
    EXPECT_EQ(page->lunarName(17), QStringLiteral("十五"));
    EXPECT_TRUE(page->dayBills().isEmpty());

    // The add button uses the selected date.
    std::optional<home_routes::BillEntryOptions> opened;
    home_routes::setBillEntryOpener([&](QWidget*, const home_routes::BillEntryOptions& o) { opened = o; });
    page->addButton()->click();
    ASSERT_TRUE(opened);
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(*opened->billTime).date(), page->selected().date());
}

TEST_F(CalendarHubPageTest, ChoosingFebruaryOnThe31stSelectsTheFirst) {
    KitWindow w(390, 800);
    CalendarHubPage* page = open(w, 2024, 1);
    page->onDaySelected(QDate(2024, 1, 31));
    page->onMonthChosen(DateFilter::create(2024, {.month = 2}));
    EXPECT_EQ(page->selected().date(), QDate(2024, 2, 1));
    // Jumping to today comes back to the present month and fades the button out.
    page->_jumpToToday();
    EXPECT_EQ(page->selected().date(), QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).date());
    EXPECT_FALSE(page->jumpButton()->shownTarget());
}

// By keyboard the month grid moves over the days as a click selects them, reads the day it is
// on, and pages into the month an arrow crosses into.
TEST_F(CalendarHubPageTest, TheArrowsSelectDaysAndPageIntoTheNextMonth) {
    BillDao().saveAll({bill(1, QDate(2024, 2, 9)), bill(2, QDate(2024, 3, 7), 0, 3)});
    KitWindow w(390, 800);
    QApplication::setActiveWindow(w.window.get());
    CalendarHubPage* page = open(w, 2024, 2);
    CalendarMonthView* view = page->monthView();
    view->setFocus();
    ASSERT_TRUE(view->hasFocus());
    kit::installAccessibility();
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(view);
    ASSERT_TRUE(grid);

    QTest::keyClick(view, Qt::Key_Right); // the 8th to the 9th
    ASSERT_TRUE(testenv::waitUntil([page] { return page->dayBills().size() == 1; }));
    EXPECT_EQ(page->selected().date(), QDate(2024, 2, 9));
    EXPECT_TRUE(grid->child(8)->state().focused);
    EXPECT_TRUE(grid->child(8)->state().selected);
    EXPECT_FALSE(grid->child(7)->state().focused);

    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(page->selected().date(), QDate(2024, 2, 29));
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(page->selected().date(), QDate(2024, 2, 1));
    QTest::keyClick(view, Qt::Key_Left); // crosses back into January
    EXPECT_EQ(page->selected().date(), QDate(2024, 1, 31));
    QTest::keyClick(view, Qt::Key_Down); // and forward into February again
    EXPECT_EQ(page->selected().date(), QDate(2024, 2, 7));
    QTest::keyClick(view, Qt::Key_PageDown); // March pages to its first, then a week on
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(page->selected().date(), QDate(2024, 3, 8));
    QTest::keyClick(view, Qt::Key_Left);
    ASSERT_TRUE(testenv::waitUntil([page] { return page->dayBills().size() == 1; }));
    EXPECT_EQ(page->selected().date(), QDate(2024, 3, 7));
    EXPECT_EQ(view->accessibleCurrentCell(), 6);
}

TEST_F(CalendarHubPageTest, SundayFirstIsStoredAndSentToTheServer) {
    KitWindow w(390, 800);
    CalendarHubPage* page = open(w, 2024, 5);
    EXPECT_EQ(page->weekStart(), 1);
    EXPECT_EQ(page->monthView()->rows(), 5);
    page->_setStartOfWeek(7);
    EXPECT_EQ(page->weekStart(), 7);
    EXPECT_EQ(page->monthView()->weekStart(), 7);
    EXPECT_EQ(UserApiConfigs::getString(QStringLiteral("weekstart")), QStringLiteral("sun"));
    ASSERT_TRUE(testenv::waitUntil([&] { return requestCount("user/updateconfig") == 1; }));
    // June 2024 starts on a Saturday: six rows with Sunday first.
    page->onMonthChosen(DateFilter::create(2024, {.month = 6}));
    EXPECT_EQ(page->monthView()->rows(), 6);
}

TEST_F(CalendarHubPageTest, TheCalendarActionAndTheLinkOpenTheView) {
    calendar_hub::registerRoutes();
    EXPECT_TRUE(home_routes::hasCalendar());
    KitWindow w(390, 800);
    HomePage* home = openHome(w);
    auto* action = home->findChild<QWidget*>(QStringLiteral("homeCalendar"));
    ASSERT_TRUE(action);
    auto* button = qobject_cast<QAbstractButton*>(action);
    if (!button) button = action->findChild<QAbstractButton*>();
    ASSERT_TRUE(button);
    button->click();
    ASSERT_TRUE(testenv::waitUntil([&] { return w.window->findChild<CalendarHubPage*>() != nullptr; }));
    GotoHandler::instance().unregisterTarget(QStringLiteral("open_calendar"));
}
