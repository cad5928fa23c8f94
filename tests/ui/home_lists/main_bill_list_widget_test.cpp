/*
 * Runs the mobile bill list inside a KitWindow and checks that its model, cards and taps follow
 * the notifier behind it. Each test sets up its account, bills and period first, makes the list
 * the root page and waits for notifier().loaded() before it reads any row. Model row counts
 * include the day headers, so an expected count is the bills plus the distinct days they fall on.
 * After the load, a bill event patches the rows, and a change of period reloads them.
 */
#include "bean/bill.h"
#include "bean/billlist/bill_list_model.h"
#include "bean/billlist/home_page_data_list.h"
#include "database/bill_dao.h"
#include "logic/billlist/main_bill_list_logic.h"
#include "ui/home_page/main_header_widget.h"
#include "ui/home_page/mainbilllist/main_bill_list_for_mobile.h"
#include "ui/home_shell/home_shell_fixture.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "utils/events.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace main_bill_list_widget_test_impl {

qint64 noonOf(const QDate& d) { return d.startOfDay().addSecs(12 * 3600).toSecsSinceEpoch(); }

} // namespace main_bill_list_widget_test_impl

using namespace main_bill_list_widget_test_impl;

class MainBillListWidgetTest : public HomeShellTest {
protected:
    Bill bill(qint64 id, qint64 time) const {
        Bill b;
        b.id = id;
        b.userid = QString::fromStdString(uid);
        b.bookId = BookManager::instance().getCurrentBookId();
        b.money = 12.5;
        b.time = time;
        b.status = Bill::Synced;
        return b;
    }
};

TEST_F(MainBillListWidgetTest, LoadsThePeriodThenPatchesItAndOpensTheEntryAtADay) {
    signIn();
    const QDate today = QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).date();
    const QDate first(today.year(), today.month(), 1);
    // Every month has a 1st, 2nd and 3rd, and the month filter also takes in days after today, so
    // the counts below hold on whatever date the test runs.
    BillDao().saveAll({bill(1, noonOf(first)), bill(2, noonOf(first)), bill(3, noonOf(first.addDays(1)))});
    home_providers::homeTimeProvider().set(DateFilter::newMonthFilter({.month = today.month(), .year = today.year()}));
    std::optional<home_routes::BillEntryOptions> opened;
    // Records the options in place of opening an entry page, so the tap can be checked by its
    // arguments.
    home_routes::setBillEntryOpener([&](QWidget*, const home_routes::BillEntryOptions& o) { opened = o; });

    KitWindow w(390, 800);
    auto* list = new MainBillListForMobile;
    w.nav->setRootPage(list);
    ASSERT_TRUE(testenv::waitUntil([&] { return list->notifier().loaded(); }));
    KitWindow::settle();
    using namespace main_bill_list_logic;
    EXPECT_EQ(list->shownCodes(), (QList<int>{kTopHeader, kActivity, kSyncEntry, kBudget, kWeekly}));
    EXPECT_EQ(list->model()->rowCount(), 5); // two day groups, three bills
    // The top header may be the row widget itself or sit inside a wrapper, so either form is
    // accepted.
    EXPECT_TRUE(list->list()->rowWidget(0)->findChild<MainHeaderWidget*>() ||
                qobject_cast<MainHeaderWidget*>(list->list()->rowWidget(0)));
    EXPECT_FALSE(list->isEmpty());

    send(events::billAdd, bill(4, noonOf(first.addDays(2))));
    KitWindow::settle();
    // The 3rd had no bills, so the event adds a day header along with the bill: 5 + 2 = 7.
    EXPECT_EQ(list->model()->rowCount(), 7);

    // The first row is the newest day's header: the entry opens at that day, at the present time.
    const BillListRow* top = list->model()->rowAt(0);
    ASSERT_TRUE(top && top->isGroup());
    // Item indexes count the model's rows: 0 is the newest day's header here, while rowWidget(0)
    // above was the card on top of the list.
    list->list()->options().onItemClick(0);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->initType, 0);
    const QDateTime at = QDateTime::fromSecsSinceEpoch(*opened->billTime);
    EXPECT_EQ(at.date(), first.addDays(2));
    // Comparing just the hour leaves room for minutes and seconds to differ between the tap and
    // the check.
    EXPECT_EQ(at.time().hour(), QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).time().hour());
}

TEST_F(MainBillListWidgetTest, SignedOutAndEmptyShowsTheWelcomeCardAndTheFooter) {
    KitWindow w(390, 800);
    auto* list = new MainBillListForMobile;
    w.nav->setRootPage(list);
    ASSERT_TRUE(testenv::waitUntil([&] { return list->notifier().loaded(); }));
    KitWindow::settle();
    // Nothing was signed in or stored in this test, so the load ends with no rows and the cards
    // shrink to one.
    EXPECT_EQ(list->shownCodes(), QList<int>{main_bill_list_logic::kWelcome});
    EXPECT_TRUE(list->isEmpty());
    // The welcome card, then the footer in the empty view's place.
    EXPECT_EQ(list->list()->rowCount(), 2);
}

TEST_F(MainBillListWidgetTest, PullToRefreshFillsTheListFromTheServerAndFollowsThePeriod) {
    signIn();
    const QDate today = QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).date();
    home_providers::homeTimeProvider().set(DateFilter::create(today.year(), {.month = today.month()}));
    // 30 bills of this month on the server only.
    std::vector<standin::Json> bills;
    for (int i = 0; i < 30; ++i) {
        // Days cycle from the 1st up to today. On the 10th, ten days get three bills each; on the
        // 31st, thirty days get one each. That is why the expected number of headers is min(30,
        // today's day).
        Bill b = bill(100 + i, noonOf(QDate(today.year(), today.month(), 1 + i % today.day())));
        b.status = 1;
        bills.push_back(b.toJson());
    }
    standin.server().putBillsAs(uid, bills);

    KitWindow w(390, 800);
    auto* list = new MainBillListForMobile;
    w.nav->setRootPage(list);
    ASSERT_TRUE(testenv::waitUntil([&] { return list->notifier().loaded(); }));
    // Waits for a sync already under way, so that the pull below starts from an idle syncer.
    testenv::waitUntil([] { return !dataSyncerV2().syncing(); }, 5000);
    QCoro::waitFor(list->list()->options().onRefresh());
    // 31 is the smallest full count, thirty bills under a single header; the exact figure for
    // today is checked after it.
    ASSERT_TRUE(testenv::waitUntil([&] { return list->model()->rowCount() >= 30 + 1; }));
    const int rows = list->model()->rowCount();
    EXPECT_EQ(rows, 30 + std::min(30, today.day()));

    send(events::billAdd, bill(500, noonOf(QDate(today.year(), today.month(), 1))));
    KitWindow::settle();
    // The loop's first bill already gave the 1st a header, so this one adds a single row.
    EXPECT_EQ(list->model()->rowCount(), rows + 1);

    // The chooser's month before: the list reloads empty.
    const DateFilter before = DateFilter::create(today.year(), {.month = today.month()});
    home_providers::homeTimeProvider().set(*DateFilter::convertLastDateFilter(before));
    // The served bills and bill 500 lie in the present month, so the month before has neither
    // bills nor headers.
    ASSERT_TRUE(testenv::waitUntil([&] { return list->model()->rowCount() == 0; }));
    EXPECT_TRUE(list->isEmpty());
}
