/*
 * Drives the desktop home's real widgets, first the bill list and the dashboard alone, then the
 * whole home in its shell. Bills are written with BillDao, then home_data_loader::loadData(), a
 * period change or an event brings them into the home data, and the cases read back what cards,
 * rows and tiles show. DesktopHomeTest signs in and sets the home period to the current month;
 * DesktopHomeWindowTest adds opening the full home and recording its SQL reads. Bills must be
 * saved before the load that should show them, and KitWindow::settle() has to run before the
 * result is checked.
 */
#include "bean/bill.h"
#include "bean/billlist/bill_list_model.h"
#include "bean/billlist/home_page_data_list.h"
#include "bean/category.h"
#include "core/sync/data_syncer_v2.h"
#include "core/sync/sync_state.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "database/db_provider.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "logic/state/home_data_loader_logic.h"
#include "ui/base/accessibility.h"
#include "ui/home_page/calendar/dashboard_calendar_header_view.h"
#include "ui/home_page/calendar/dashboard_calendar_logic.h"
#include "ui/home_page/dashboard/calendar_dashboard_month.h"
#include "ui/home_page/dashboard/daily_bar_chart_dashboard.h"
#include "ui/home_page/dashboard/main_dashboard_page.h"
#include "ui/home_page/mainbilllist/calendar_dashboard_daily.h"
#include "ui/home_page/mainbilllist/main_bill_list_for_pc.h"
#include "ui/home_page/pc/home_page_for_pc.h"
#include "ui/home_shell/home_shell_fixture.h"
#include "ui/parts/bill/batch/bill_batch_operation_panel.h"
#include "ui/parts/bill/batch/bill_batch_provider.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "utils/database/sqlite_db.h"
#include "utils/date_utils.h"
#include "utils/events.h"
#include "utils/time_gates.h"

#include <QtGui/QAccessible>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <algorithm>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace desktop_home_test_impl {

// Noon keeps the bill well inside its day: the seconds that cases add, or an hour's clock change,
// do not move it to another date.
qint64 deskNoon(const QDate& d) { return d.startOfDay().addSecs(12 * 3600).toSecsSinceEpoch(); }

// Counts the paints of one window's widgets.
class PaintCounter : public QObject {
public:
    // A filter on the application sees the events of every widget, so eventFilter() has to narrow
    // them down to the one window.
    explicit PaintCounter(QWidget* window) : _window(window) { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        // The count goes up per widget painted, not per frame, so it serves to order moments and
        // not to number frames. The type check has to come before the cast, because filtered
        // objects need not be widgets.
        if (e->type() == QEvent::Paint && o->isWidgetType() && static_cast<QWidget*>(o)->window() == _window) ++count;
        return false;
    }
    int count = 0;

private:
    // Compared by address and not dereferenced; the counter does not own the window.
    QWidget* _window;
};

// The list in the desktop home's place: 3 parts of the width beside 5 empty ones.
QWidget* inListColumn(QWidget* list) {
    // The layout makes both widgets children of the row, so the list belongs to the row once it is
    // returned. Of a row 1200 wide the list gets about 450.
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new QWidget, 5);
    h->addWidget(list, 3);
    return row;
}

} // namespace desktop_home_test_impl

using namespace desktop_home_test_impl;

class DesktopHomeTest : public HomeShellTest {
protected:
    void SetUp() override {
        HomeShellTest::SetUp();
        signIn();
        // Today is read from Clock, the same source the double tap case compares the opened
        // entry's hour with.
        today = QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).date();
        period = DateFilter::create(today.year(), {.month = today.month()});
        home_providers::homeTimeProvider().set(period);
    }
    // Type 0 is an expense and 1 an income. Bills start as Synced, so those of fillMonth() are not
    // waiting for a push; a case that needs an unsent bill sets Changed itself.
    Bill bill(qint64 id, qint64 time, int type = 0, double money = 12.5) const {
        Bill b;
        b.id = id;
        b.userid = QString::fromStdString(uid);
        b.bookId = BookManager::instance().getCurrentBookId();
        b.money = money;
        b.type = type;
        b.time = time;
        b.status = Bill::Synced;
        return b;
    }
    // Two bills on each of the first days of this month (up to today).
    void fillMonth(int days) {
        QList<Bill> bills;
        for (int d = 1; d <= days; ++d) {
            // Day d takes the ids d*10 and d*10+1, so day 3 has 30 and 31. Callers fill at most
            // eight days, which keeps the ids at 81 or below, clear of the 99, 500 and 501 used
            // for single bills.
            bills << bill(d * 10, deskNoon(QDate(today.year(), today.month(), d)));
            // The income comes a minute after the expense, which leaves room between the two for a
            // bill saved at half a minute past noon.
            bills << bill(d * 10 + 1, deskNoon(QDate(today.year(), today.month(), d)) + 60, 1, 3);
        }
        BillDao().saveAll(bills);
    }
    // A scroll runs over several turns of the event loop, so this waits up to three seconds for
    // the bar to reach the list's target and returns false if it does not.
    static bool settledAt(RefreshListView* list) {
        return testenv::waitUntil(
            [list] { return list->listView()->verticalScrollBar()->value() == list->scrollTarget(); }, 3000);
    }
    QDate today;
    DateFilter period;
};

TEST_F(DesktopHomeTest, AnEmptyPeriodShowsTheCardAndNoBillDataWithoutAList) {
    KitWindow w(1200, 700);
    auto* list = new MainBillListForPC;
    w.nav->setRootPage(inListColumn(list));
    // The list is mounted before the load, so it has to follow the data as it arrives and not just
    // read it when built.
    home_data_loader::loadData(period);
    KitWindow::settle();
    EXPECT_TRUE(list->dailyCard());
    EXPECT_TRUE(list->isEmpty());
    EXPECT_TRUE(list->noDataLabel()->isVisible());
    EXPECT_EQ(list->noDataLabel()->text(), QStringLiteral("No bill data"));
    EXPECT_FALSE(list->list()->isVisible());
    EXPECT_FALSE(list->showDate());

    // A year period takes the year card, no period the head alone; rows then show their dates.
    home_providers::homeTimeProvider().set(DateFilter::newYearFilter(today.year()));
    // The list stands alone here, so the case loads the new period itself. In the whole home,
    // setting the period is enough, as AMonthSwitchReadsTheMonthOnce shows.
    home_data_loader::loadData(DateFilter::newYearFilter(today.year()));
    KitWindow::settle();
    EXPECT_TRUE(qobject_cast<CalendarDashBoardMonth*>(list->periodCard()));
    // The two texts are March's expense and income, in that order.
    EXPECT_EQ(static_cast<CalendarDashBoardMonth*>(list->periodCard())->cellTexts(3),
              (QStringList{QStringLiteral("0.0"), QStringLiteral("0.0")}));
    EXPECT_TRUE(list->showDate());
    home_providers::homeTimeProvider().set(DateFilter::newAllFilter());
    home_data_loader::loadData(DateFilter::newAllFilter());
    KitWindow::settle();
    EXPECT_TRUE(qobject_cast<CalendarDashBoardAll*>(list->periodCard()));
}

TEST_F(DesktopHomeTest, ADayTapScrollsToItsGroupAndADoubleTapOpensTheEntry) {
    fillMonth(std::min(today.day(), 8));
    std::optional<home_routes::BillEntryOptions> opened;
    // The opener takes the place of the entry page and keeps the options it was called with, so
    // the case can check them without a second page on screen.
    home_routes::setBillEntryOpener([&](QWidget*, const home_routes::BillEntryOptions& o) { opened = o; });
    KitWindow w(1200, 700);
    auto* list = new MainBillListForPC;
    w.nav->setRootPage(inListColumn(list));
    home_data_loader::loadData(period);
    KitWindow::settle();
    ASSERT_FALSE(list->isEmpty());
    EXPECT_TRUE(list->list()->isVisible());
    CalendarDashBoardDaily* card = list->dailyCard();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->selectedDay(), today.day()); // the current month selects today
    EXPECT_DOUBLE_EQ(card->days().value(1).spend, 12.5);
    EXPECT_DOUBLE_EQ(card->days().value(1).income, 3);

    // Day 2's group (newest first) comes to the top.
    const std::optional<int> row = list->model()->list().getGroupIndex(deskNoon(QDate(today.year(), today.month(), 2)));
    // The index is that of the group's row in the list, which rowRect() takes below. It is empty
    // when no group has that day.
    ASSERT_TRUE(row);
    QScrollBar* bar = list->list()->listView()->verticalScrollBar();
    card->tapDay(2);
    EXPECT_EQ(card->selectedDay(), 2);
    ASSERT_TRUE(settledAt(list->list()));
    const int target = list->list()->scrollTarget();
    // A target above zero shows that the tap really had to move the list; with zero the checks
    // after it would pass without a scroll.
    EXPECT_GT(target, 0);
    // Day 2 is the second oldest group, with just day 1 below it. When that is too little to fill
    // the view, the bar stops at its maximum and the group cannot reach the top.
    EXPECT_TRUE(target == bar->maximum() || list->list()->rowRect(*row).top() == 0);

    // Tapping it again clears the selection and still scrolls there.
    bar->setValue(0);
    card->tapDay(2);
    EXPECT_EQ(card->selectedDay(), -1);
    ASSERT_TRUE(settledAt(list->list()));
    EXPECT_EQ(bar->value(), target);

    // A day without bills selects it and moves nothing.
    const QDate empty = QDate(today.year(), today.month(), 1).addMonths(1).addDays(-1);
    bar->setValue(0);
    card->tapDay(empty.day());
    EXPECT_EQ(card->selectedDay(), empty.day());
    // Settling gives a scroll that should not happen the time to start before the bar is checked.
    KitWindow::settle();
    EXPECT_EQ(bar->value(), 0);

    // A double tap opens the entry at that day with the present time of day.
    card->doubleTapDay(1);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->initType, 0);
    const QDateTime at = QDateTime::fromSecsSinceEpoch(*opened->billTime);
    EXPECT_EQ(at.date(), QDate(today.year(), today.month(), 1));
    // Minutes are left out of the comparison, since the clock moves on between the tap and this
    // line.
    EXPECT_EQ(at.time().hour(), QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).time().hour());

    // The head's arrows move the home period, which reloads the card.
    list->findChild<DashBoardCalendarHeaderView*>()->_onLeft();
    const DateFilter before = home_providers::homeTimeProvider().value();
    // Comparing the first days of the months lets addMonths() handle the turn of the year: from
    // January the head goes to December of the year before.
    EXPECT_EQ(QDate(before.year, before.month, 1), QDate(today.year(), today.month(), 1).addMonths(-1));
}

TEST_F(DesktopHomeTest, TheDashboardFollowsTheHomeData) {
    KitWindow w(1200, 700);
    auto* page = new MainDashBoardPage;
    w.nav->setRootPage(page);
    home_data_loader::loadData(period);
    KitWindow::settle();
    ASSERT_EQ(page->summary()->tiles().size(), 3);
    // With no bills the expense and income tiles read the same. Comparing them with each other
    // avoids tying the case to the way amounts are formatted.
    EXPECT_EQ(page->summary()->tiles()[0]->amountText(), page->summary()->tiles()[1]->amountText());
    EXPECT_FALSE(page->barCard()->isVisible());
    // The pie's figures come later than the rest of the page, so settling is not enough and the
    // case waits for loading() to end.
    ASSERT_TRUE(testenv::waitUntil([&] { return !page->pieCard()->loading(); }));
    KitWindow::settle();
    ASSERT_TRUE(page->pieCard()->emptyLabel());
    EXPECT_EQ(page->pieCard()->emptyLabel()->text(), QStringLiteral("No expenditure data"));
    page->pieCard()->setType(1);
    // The label is fetched again after the switch instead of keeping the earlier pointer, because
    // the change of side may replace it.
    ASSERT_TRUE(page->pieCard()->emptyLabel());
    EXPECT_EQ(page->pieCard()->emptyLabel()->text(), QStringLiteral("No revenue data"));

    // Bills of the month: the totals, the bar card and a pie without the empty text.
    Category food(QStringLiteral("Food"), 0);
    // The id has to match the meal's cateid below. That meal is the one bill with a category,
    // which leaves the income side without any.
    food.id = 7;
    food.parentId = -1;
    food.level = 1;
    food.bookId = BookManager::instance().getCurrentBookId();
    food.userid = QString::fromStdString(uid);
    CategoryDao().saveAll({food});
    Bill meal = bill(99, deskNoon(QDate(today.year(), today.month(), 1)));
    meal.cateid = 7;
    BillDao().saveAll({meal});
    fillMonth(std::min(today.day(), 3));
    home_data_loader::loadData(period);
    KitWindow::settle();
    EXPECT_TRUE(page->barCard()->isVisible());
    // With three days filled the expense is 3 * 12.5 plus the meal's 12.5, so 50, against an
    // income of 3 * 3 = 9.
    EXPECT_NE(page->summary()->tiles()[0]->amountText(), page->summary()->tiles()[1]->amountText());
    ASSERT_TRUE(testenv::waitUntil([&] { return !page->pieCard()->loading(); }));
    KitWindow::settle();
    // Income is still chosen: a pie of no income category, without a legend; Expense has one.
    EXPECT_FALSE(page->pieCard()->emptyLabel());
    EXPECT_FALSE(page->pieCard()->legend());
    page->pieCard()->setType(0);
    EXPECT_TRUE(page->pieCard()->legend());
}

TEST_F(DesktopHomeTest, TheDesktopHomeHoldsTheDashboardAndTheList) {
    // Both parts are registered before the home opens, as the shell gets its list and dashboard
    // through these slots.
    main_bill_list_pc::registerSlot();
    main_dashboard::registerSlot();
    KitWindow w(1200, 700);
    HomePage* home = openHome(w);
    // The parts are not there as soon as openHome() returns, so the case waits for the list before
    // looking for the dashboard.
    ASSERT_TRUE(testenv::waitUntil([&] { return home->findChild<MainBillListForPC*>() != nullptr; }));
    auto* list = home->findChild<MainBillListForPC*>();
    auto* dash = home->findChild<MainDashBoardPage*>();
    ASSERT_TRUE(dash);
    KitWindow::settle();
    // The dashboard takes 5 parts of the width against the list's 3.
    EXPECT_NEAR(double(dash->width()) / list->width(), 5.0 / 3.0, 0.1);
}

TEST_F(DesktopHomeTest, AHeldPressOnABillStartsSelectionWithTheBarBelowTheList) {
    fillMonth(1);
    KitWindow w(1200, 700);
    auto* list = new MainBillListForPC;
    w.nav->setRootPage(inListColumn(list));
    home_data_loader::loadData(period);
    KitWindow::settle();
    auto* bar = list->findChild<BillBatchOperationPanel*>();
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->isVisible());
    QList<int> billRows;
    // The model also holds rows without a bill, so the bills' row numbers are collected and not
    // assumed to be 0 and 1.
    for (int r = 0; r < list->model()->rowCount(); ++r)
        if (const BillListRow* row = list->model()->rowAt(r); row && row->bill) billRows << r;
    ASSERT_EQ(billRows.size(), 2);
    // The handler is checked before it is called, because calling an unset one would end the case
    // in an error instead of a plain failure.
    ASSERT_TRUE(list->list()->options().onItemLongPress);

    // The handler is called directly, so the case covers what a held press does and not how the
    // press is recognised.
    list->list()->options().onItemLongPress(billRows[0]);
    KitWindow::settle();
    EXPECT_TRUE(bar->isVisible());
    list->list()->options().onItemClick(billRows[1]); // ticks instead of opening the bill
    KitWindow::settle();
    // The held bill is ticked when selection starts, so one click on the other makes two.
    EXPECT_EQ(billBatchProvider()->state().selectedCount(), 2);
    EXPECT_EQ(bar->countLabel()->text(), " 2 ");
    // Leaving selection through the provider must be enough to hide the bar, without a call to the
    // panel.
    billBatchProvider()->exitSelectionMode();
    KitWindow::settle();
    EXPECT_FALSE(bar->isVisible());
}

// The desktop home with its dashboard and list, settled after its first refresh and sync; counts
// the reads of bills by time (the list reads of user_bill's rows; counts are left aside).
class DesktopHomeWindowTest : public DesktopHomeTest {
protected:
    void SetUp() override {
        DesktopHomeTest::SetUp();
        main_bill_list_pc::registerSlot();
        main_dashboard::registerSlot();
    }
    void TearDown() override {
        // The trace callback holds a pointer to this fixture, and the database is reached through
        // a shared provider. Taking the callback off here keeps it from being called after the
        // fixture is gone.
        DBProvider::db().database().setTrace({});
        DesktopHomeTest::TearDown();
    }
    // Returns a value, so it cannot use the ASSERT macros, which need a void function. Callers
    // therefore wrap the call in ASSERT_TRUE. The order of the waits matters: refresh, sync,
    // configuration, and then the list and dashboard are looked up.
    HomePageForPC* open(KitWindow& w) {
        HomePage* shell = openHome(w);
        EXPECT_TRUE(testenv::waitUntil([&] { return shell->findChild<HomePageForPC*>() != nullptr; }));
        home = shell->findChild<HomePageForPC*>();
        // The first frame's refresh and the sync it starts are over before the case begins.
        EXPECT_TRUE(testenv::waitUntil([&] { return home->refreshes() > 0; }));
        EXPECT_TRUE(testenv::waitUntil([] { return !syncStateProvider().value().syncing; }, 10000));
        // The start's client configuration answer refreshes the user, which rebuilds the home
        // (a new list and dashboard): it is in before the parts are taken.
        EXPECT_TRUE(testenv::waitUntil([] { return !gateOpen(gates::clientConfigs); }, 10000));
        KitWindow::settle();
        // Loading once more puts the period's stored bills on screen whatever the start did, so
        // the cases measure from a known state.
        home_data_loader::loadData(period);
        KitWindow::settle();
        list = shell->findChild<MainBillListForPC*>();
        dashboard = shell->findChild<MainDashBoardPage*>();
        return home;
    }
    // Call it after open(), or the reads of the start would be counted too. A statement must both
    // select whole bill rows and filter by time to be kept; the push case relies on findById() not
    // matching.
    void countReads() {
        DBProvider::db().database().setTrace([this](const QString& sql) {
            if (sql.startsWith(QLatin1String("SELECT * FROM \"user_bill\"")) && sql.contains(QLatin1String("time>=?")))
                reads << sql;
        });
    }
    // Hands out the data object itself. Comparing two results tells whether the home replaced its
    // data, not whether the contents are equal.
    static std::shared_ptr<const HomePageDataList> shown() { return home_providers::homeDataProvider().get()->value(); }
    // The pie's categories of each side and the totals, to the cent.
    static QStringList pieLines(const TimeRangeStatistics& st) {
        const auto cents = [](double v) { return QString::number(v, 'f', 2); };
        QStringList out{"spend total " + cents(st.getTotalSpend()), "income total " + cents(st.getTotalIncome())};
        for (const auto* side : {&st.spendCateStats, &st.incomeCateStats})
            for (const CategoryStat& c : side->value_or(QList<CategoryStat>{}))
                out << QString("%1 %2 %3 %4")
                           .arg(side == &st.spendCateStats ? "spend" : "income")
                           .arg(c.category ? c.category->id.value_or(-1) : -1)
                           .arg(cents(c.statSet.totalSpend()), cents(c.statSet.totalIncome()));
        return out;
    }
    // These pointers are filled by open() and belong to the widgets in the case's own KitWindow.
    // That window is a local of the test body, so they must not be used in TearDown().
    HomePageForPC* home = nullptr;
    MainBillListForPC* list = nullptr;
    MainDashBoardPage* dashboard = nullptr;
    QStringList reads;
};

TEST_F(DesktopHomeWindowTest, ASavedBillIsInsertedIntoTheListAndTheTotalsFromItsNoticeWithoutARead) {
    fillMonth(std::min(today.day(), 3));
    KitWindow w(1200, 700);
    ASSERT_TRUE(open(w));
    ASSERT_TRUE(list->dailyCard());
    const int rowsBefore = list->model()->rowCount();
    const double spendBefore = shown()->totalSpend();
    const double daySpendBefore = list->dailyCard()->days().value(1).spend;
    const QString tileBefore = dashboard->summary()->tiles()[0]->amountText();
    // Kept for its address: the same box afterwards means the chart was updated and not built
    // anew.
    const QWidget* barBefore = dashboard->barCard()->chartBox();
    QSignalSpy resets(list->model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(list->model(), &QAbstractItemModel::rowsInserted);
    countReads();

    // Thirty seconds past noon puts the bill between the two that day 1 already has, so the new
    // row must be placed inside the group and not simply added at an end.
    Bill saved = bill(500, deskNoon(QDate(today.year(), today.month(), 1)) + 30, 0, 40);
    saved.status = Bill::Changed;
    // Stored first and announced second, so that the database already holds the bill when the
    // listeners run.
    BillDao().saveAll({saved});
    send(events::billAdd, saved);
    KitWindow::settle();

    EXPECT_EQ(resets.size(), 0);
    // Day 1 has its group already, so one bill means one row and no new group head.
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(list->model()->rowCount(), rowsBefore + 1);
    // The signal carries the parent, the first and the last row; argument 1 is the first row
    // inserted.
    const BillListRow* row = list->model()->rowAt(inserted.at(0).at(1).toInt());
    ASSERT_TRUE(row && row->bill);
    EXPECT_EQ(row->bill->id, 500);
    EXPECT_DOUBLE_EQ(shown()->totalSpend(), spendBefore + 40);
    EXPECT_DOUBLE_EQ(list->dailyCard()->days().value(1).spend, daySpendBefore + 40);
    EXPECT_NE(dashboard->summary()->tiles()[0]->amountText(), tileBefore);
    // No read: the notice's bill is the one listed.
    EXPECT_TRUE(reads.isEmpty()) << reads.join('\n').toStdString();
    // The bar chart takes the new figures in place; the pie's, from the bill's own part, are those
    // of every bill counted again.
    EXPECT_EQ(dashboard->barCard()->chartBox(), barBefore);
    // A second pie gets the whole data and counts it from the start, which gives figures to hold
    // against the ones the dashboard updated from a single bill.
    CategoryPieChartDashBoard counted;
    counted.setData(shown());
    ASSERT_TRUE(dashboard->pieCard()->stats() && counted.stats());
    EXPECT_EQ(pieLines(*dashboard->pieCard()->stats()), pieLines(*counted.stats()));
    // Checks the recount against the total from before the save, so that two pies with the same
    // wrong figure do not pass. With three days filled that is 37.5 + 40 = 77.50.
    EXPECT_TRUE(pieLines(*counted.stats()).contains("spend total " + QString::number(spendBefore + 40, 'f', 2)))
        << pieLines(*counted.stats()).join('\n').toStdString();

    // A bill of another month leaves the list as it is, unread.
    reads.clear();
    Bill earlier = bill(501, deskNoon(QDate(today.year(), today.month(), 1).addMonths(-2)));
    BillDao().saveAll({earlier});
    const auto data = shown();
    send(events::billAdd, earlier);
    KitWindow::settle();
    // The same pointer, so the data was not even rebuilt with equal contents.
    EXPECT_EQ(shown(), data);
    EXPECT_EQ(resets.size(), 0);
}

// The start reads the period at the first frame; its sync begins only once what was read is
// painted, so setting up the sync's network is in neither frame.
TEST_F(DesktopHomeWindowTest, TheStartSyncsOnlyAfterThePaintOfTheBillsItRead) {
    fillMonth(1);
    KitWindow w(1200, 700);
    // Created before open(), so that the paints of the very first frame are counted.
    PaintCounter paints(w.window.get());
    // -1 means the moment has not come yet; it also lets the checks below tell a missing event
    // from one at paint 0.
    int readAt = -1, syncAt = -1;
    const auto data = home_providers::homeDataProvider().get();
    QObject::connect(data.get(), &home_providers::HomeData::changed, data.get(), [&] {
        // Just the first loaded data counts. open() loads the period again later, and that must
        // not overwrite the moment of the first read.
        if (readAt < 0 && data->value() && data->value()->loaded) readAt = paints.count;
    });
    QObject::connect(&syncStateProvider(), &StateNode::changed, &syncStateProvider(), [&] {
        if (syncAt < 0 && syncStateProvider().value().syncing) syncAt = paints.count;
    });
    ASSERT_TRUE(open(w));
    ASSERT_GE(readAt, 0);
    ASSERT_GE(syncAt, 0) << "the start's sync ran";
    // Strictly greater: at least one paint of the window lies between the data's arrival and the
    // start of the sync.
    EXPECT_GT(syncAt, readAt);
    EXPECT_FALSE(shown()->isEmpty());
}

TEST_F(DesktopHomeWindowTest, ASyncRunThatMovedNothingLeavesTheHomeUntouched) {
    fillMonth(1);
    KitWindow w(1200, 700);
    ASSERT_TRUE(open(w));
    const auto data = shown();
    const int refreshes = home->refreshes();
    QSignalSpy resets(list->model(), &QAbstractItemModel::modelReset);
    countReads();
    // The event carries two counts, the moved bills and the changed tags. With both at zero there
    // is nothing to read.
    send(events::billOnSyncSuccess, QList<int>{0, 0});
    KitWindow::settle();
    EXPECT_EQ(home->refreshes(), refreshes);
    EXPECT_EQ(shown(), data);
    EXPECT_TRUE(reads.isEmpty());
    EXPECT_EQ(resets.size(), 0);

    // Moved bills or changed tags read the period again, once; the same rows keep the list.
    struct Case {
        QList<int> moved;
    };
    for (const Case& c : {Case{{2, 0}}, Case{{0, 3}}}) {
        reads.clear();
        send(events::billOnSyncSuccess, c.moved);
        KitWindow::settle();
        // A new object is expected even though the rows are the same. The old one is still held by
        // data, so the new one cannot have got its address.
        EXPECT_NE(shown(), data);
        EXPECT_EQ(reads.size(), 1);
    }
    // One refresh for each of the two events, on top of the count taken before them.
    EXPECT_EQ(home->refreshes(), refreshes + 2);
    // The list must recognise equal rows and keep its model, since a reset would make the view
    // start over.
    EXPECT_EQ(resets.size(), 0);
}

TEST_F(DesktopHomeWindowTest, ThePushAfterASaveClearsTheNotSyncedMarkWithoutReadingTheMonth) {
    fillMonth(1);
    KitWindow w(1200, 700);
    ASSERT_TRUE(open(w));
    Bill saved = bill(500, deskNoon(QDate(today.year(), today.month(), 1)) + 30, 0, 40);
    saved.status = Bill::Changed;
    BillDao().saveAll({saved});
    send(events::billAdd, saved);
    KitWindow::settle();
    // Reads the mark from the list's model and not from the database, so it tells what the user
    // sees. It gives -1 if the bill is not listed.
    const auto statusShown = [this] {
        for (int r = 0; r < list->model()->rowCount(); ++r)
            if (const BillListRow* row = list->model()->rowAt(r); row && row->bill && row->bill->id == 500)
                return row->bill->status;
        return -1;
    };
    ASSERT_EQ(statusShown(), Bill::Changed);
    // The counts and spies start after the save has settled, so the row it inserted does not mix
    // with the effects of the push.
    const int refreshes = home->refreshes();
    const int rows = list->model()->rowCount();
    QSignalSpy resets(list->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(list->model(), &QAbstractItemModel::dataChanged);
    countReads();

    // startPush() is a coroutine task; waitFor() runs the event loop until it ends and hands back
    // its result.
    ASSERT_TRUE(QCoro::waitFor(dataSyncerV2().startPush()));
    KitWindow::settle();
    // The list and the database are checked separately, because without a read the list learns of
    // the new status in another way than from the stored row.
    EXPECT_EQ(statusShown(), Bill::Synced);
    EXPECT_EQ(BillDao().findById(500)->status, Bill::Synced);
    EXPECT_TRUE(reads.isEmpty()) << reads.join('\n').toStdString();
    EXPECT_EQ(home->refreshes(), refreshes);
    EXPECT_EQ(resets.size(), 0);
    // One notice of changed data: the mark is updated in place, with no rows removed or added.
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(list->model()->rowCount(), rows);
}

TEST_F(DesktopHomeWindowTest, AMonthSwitchReadsTheMonthOnce) {
    fillMonth(std::min(today.day(), 3));
    KitWindow w(1200, 700);
    ASSERT_TRUE(open(w));
    countReads();
    // step() crosses the turn of the year, so the case also holds in January.
    const DateFilter before = dashboard_calendar::step(period, -1, today);
    home_providers::homeTimeProvider().set(before);
    KitWindow::settle();
    // Several parts of the home follow the period, yet the change may cause one read between them.
    EXPECT_EQ(reads.size(), 1) << reads.join('\n').toStdString();
    EXPECT_EQ(list->dailyCard()->month(), before.month);
    EXPECT_TRUE(list->dailyCard()->days().isEmpty());

    reads.clear();
    home_providers::homeTimeProvider().set(period);
    KitWindow::settle();
    // Going back reads the month again, so what is shown comes from the database and not from a
    // kept copy.
    EXPECT_EQ(reads.size(), 1) << reads.join('\n').toStdString();
    EXPECT_DOUBLE_EQ(list->dailyCard()->days().value(1).spend, 12.5);
}

// A screen reader finds the month's day cells, named with what they show and the chosen one
// selected, and the bill list's rows named with their signed amounts.
TEST_F(DesktopHomeTest, DayCellsAndBillRowsAreNamedAccessibleItems) {
    // Installed before any interface is asked for, because Qt keeps the interface it first makes
    // for a widget.
    kit::installAccessibility();
    fillMonth(std::min(today.day(), 8));
    KitWindow w(1200, 700);
    auto* list = new MainBillListForPC;
    w.nav->setRootPage(inListColumn(list));
    home_data_loader::loadData(period);
    KitWindow::settle();
    CalendarDashBoardDaily* card = list->dailyCard();
    ASSERT_TRUE(card);
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(card->findChild<QWidget*>("calendarCardDays"));
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->role(), QAccessible::List);
    // The children are the days alone. The blank cells before the 1st are left out, so child n - 1
    // is day n.
    EXPECT_EQ(grid->childCount(), QDate(today.year(), today.month(), 1).daysInMonth());
    QAccessibleInterface* first = grid->child(0);
    EXPECT_EQ(first->role(), QAccessible::ListItem);
    EXPECT_TRUE(first->text(QAccessible::Name).startsWith("1" + S::of().common_comma()))
        << first->text(QAccessible::Name).toStdString();
    EXPECT_TRUE(first->text(QAccessible::Name).contains("12.5")) << first->text(QAccessible::Name).toStdString();
    EXPECT_TRUE(grid->child(today.day() - 1)->state().selected);
    // Pressing through the accessibility interface has to reach the same selection as a tap on the
    // cell.
    first->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(card->selectedDay(), 1);
    EXPECT_TRUE(grid->child(0)->state().selected);

    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(list->list()->listView());
    ASSERT_TRUE(rows);
    QStringList names;
    for (int i = 0; i < rows->childCount(); ++i)
        if (rows->child(i)->role() == QAccessible::ListItem) names << rows->child(i)->text(QAccessible::Name);
    EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const QString& n) { return n.contains("-12.50"); }))
        << names.join(" | ").toStdString();

    // The year card's month cells read their month, expense and income.
    home_providers::homeTimeProvider().set(DateFilter::newYearFilter(today.year()));
    home_data_loader::loadData(DateFilter::newYearFilter(today.year()));
    KitWindow::settle();
    auto* year = qobject_cast<CalendarDashBoardMonth*>(list->periodCard());
    ASSERT_TRUE(year);
    QAccessibleInterface* months =
        QAccessible::queryAccessibleInterface(year->findChild<QWidget*>("calendarCardMonths"));
    ASSERT_TRUE(months);
    EXPECT_EQ(months->role(), QAccessible::List);
    ASSERT_EQ(months->childCount(), 12);
    // The expense text is taken from the card, so the spoken name is compared with what the cell
    // shows. With eight days filled it is 8 * 12.5, written 100.0.
    const QString spent = year->cellTexts(today.month()).value(0);
    EXPECT_NE(spent, QStringLiteral("0.0"));
    const QString name = months->child(today.month() - 1)->text(QAccessible::Name);
    EXPECT_EQ(months->child(today.month() - 1)->role(), QAccessible::ListItem);
    EXPECT_TRUE(name.startsWith(DateTimeExtension::formattedMonth(QDate(today.year(), today.month(), 1).startOfDay())))
        << name.toStdString();
    EXPECT_TRUE(name.contains(ComposedTexts::statLine(S::of().spend(), spent))) << name.toStdString();
    EXPECT_TRUE(name.contains(S::of().income())) << name.toStdString();
}

// By keyboard the day cells move by the arrows and read the day they are on; Space selects and
// clears a day as a click does, Enter opens a new bill on it as a double click does.
TEST_F(DesktopHomeTest, TheDayCellsWorkByArrowsSpaceAndEnter) {
    kit::installAccessibility();
    fillMonth(std::min(today.day(), 8));
    std::optional<home_routes::BillEntryOptions> opened;
    home_routes::setBillEntryOpener([&](QWidget*, const home_routes::BillEntryOptions& o) { opened = o; });
    KitWindow w(1200, 700);
    // A widget has the focus just while its window is active, so without this the hasFocus() check
    // would fail.
    QApplication::setActiveWindow(w.window.get());
    auto* list = new MainBillListForPC;
    w.nav->setRootPage(inListColumn(list));
    home_data_loader::loadData(period);
    KitWindow::settle();
    CalendarDashBoardDaily* card = list->dailyCard();
    ASSERT_TRUE(card);
    auto* grid = card->findChild<QWidget*>(QStringLiteral("calendarCardDays"));
    ASSERT_TRUE(grid);
    // The grid as a whole is the Tab stop; inside it the arrows move between days.
    EXPECT_TRUE(grid->focusPolicy() & Qt::TabFocus);
    grid->setFocus();
    ASSERT_TRUE(grid->hasFocus());
    QAccessibleInterface* cells = QAccessible::queryAccessibleInterface(grid);
    ASSERT_TRUE(cells);
    const int days = QDate(today.year(), today.month(), 1).daysInMonth();

    // The keyboard starts on the chosen day (today); Home goes to the 1st without choosing it.
    EXPECT_TRUE(cells->child(today.day() - 1)->state().focused);
    QTest::keyClick(grid, Qt::Key_Home);
    EXPECT_TRUE(cells->child(0)->state().focused);
    EXPECT_EQ(card->selectedDay(), today.day());
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Right);
    // Down adds a week and Right a day: 1, 8, 9. Day 9 is child 8.
    EXPECT_TRUE(cells->child(8)->state().focused);
    QTest::keyClick(grid, Qt::Key_Up);
    QTest::keyClick(grid, Qt::Key_Up); // a week up from the 2nd stops at the 1st
    QTest::keyClick(grid, Qt::Key_Left);
    QTest::keyClick(grid, Qt::Key_Left);
    // From the 9th the first Up gives the 2nd and the second stops at the 1st, where both presses
    // of Left stay too. The keys do not leave the month.
    EXPECT_TRUE(cells->child(0)->state().focused);
    QTest::keyClick(grid, Qt::Key_End);
    EXPECT_TRUE(cells->child(days - 1)->state().focused);
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_TRUE(cells->child(days - 1)->state().focused);

    QTest::keyClick(grid, Qt::Key_Home);
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(card->selectedDay(), 2);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(card->selectedDay(), -1);
    // Selecting with Space must not open an entry, so opened is still empty before Enter is
    // pressed.
    EXPECT_FALSE(opened);
    QTest::keyClick(grid, Qt::Key_Return);
    // Space had cleared the selection, so it is Enter that selects day 2 again before opening the
    // entry there.
    EXPECT_EQ(card->selectedDay(), 2);
    ASSERT_TRUE(opened);
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(*opened->billTime).date(), QDate(today.year(), today.month(), 2));
}

// Tabbing through every control of the dashboard leaves its column in place: nothing is cut at
// its left edge afterwards.
TEST_F(DesktopHomeTest, TabbingThroughTheDashboardKeepsItsColumnInPlace) {
    fillMonth(std::min(today.day(), 3));
    KitWindow w(1200, 700);
    QApplication::setActiveWindow(w.window.get());
    auto* page = new MainDashBoardPage;
    w.nav->setRootPage(page);
    home_data_loader::loadData(period);
    KitWindow::settle();
    auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("dashboardScroll"));
    ASSERT_TRUE(scroll);
    // The scroll area itself takes no Tab stop, so the key goes on to the controls inside it.
    EXPECT_FALSE(scroll->focusPolicy() & Qt::TabFocus);
    page->setFocus(Qt::TabFocusReason);
    // A QScrollArea scrolls to bring the newly focused widget into view, and that can shift it
    // sideways as well. Checking after every press, with the number printed, shows which stop
    // moved the column.
    for (int i = 0; i < 60; ++i) {
        w.press(Qt::Key_Tab);
        EXPECT_EQ(scroll->horizontalScrollBar()->value(), 0) << i;
        // The position of the content is checked beside the bar's value, as a shifted column would
        // have an x other than 0.
        EXPECT_EQ(scroll->widget()->x(), 0) << i;
    }
}
