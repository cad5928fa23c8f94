#include "bean/bill.h"
#include "bean/billlist/bill_list_model.h"
#include "bean/billlist/home_page_data_list.h"
#include "core/events.h"
#include "database/bill_dao.h"
#include "ui/home_page/main_header_widget.h"
#include "ui/home_page/mainbilllist/main_bill_list_for_mobile.h"
#include "ui/home_page/mainbilllist/main_bill_list_logic.h"
#include "ui/home_shell/home_shell_fixture.h"
#include "widgets/refresh_list_view.h"

#include <gtest/gtest.h>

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
    BillDao().saveAll({bill(1, noonOf(first)), bill(2, noonOf(first)), bill(3, noonOf(first.addDays(1)))});
    home_providers::homeTimeProvider().set(DateFilter::newMonthFilter({.month = today.month(), .year = today.year()}));
    std::optional<home_routes::BillEntryOptions> opened;
    home_routes::setBillEntryOpener([&](QWidget*, const home_routes::BillEntryOptions& o) { opened = o; });

    KitWindow w(390, 800);
    auto* list = new MainBillListForMobile;
    w.nav->setRootPage(list);
    ASSERT_TRUE(testenv::waitUntil([&] { return list->notifier().loaded(); }));
    KitWindow::settle();
    using namespace main_bill_list_logic;
    EXPECT_EQ(list->shownCodes(), (QList<int>{kTopHeader, kActivity, kSyncEntry, kBudget, kWeekly}));
    EXPECT_EQ(list->model()->rowCount(), 5); // two day groups, three bills
    EXPECT_TRUE(list->list()->rowWidget(0)->findChild<MainHeaderWidget*>() ||
                qobject_cast<MainHeaderWidget*>(list->list()->rowWidget(0)));
    EXPECT_FALSE(list->isEmpty());

    send(events::billAdd, bill(4, noonOf(first.addDays(2))));
    KitWindow::settle();
    EXPECT_EQ(list->model()->rowCount(), 7);

    // The first row is the newest day's header: the entry opens at that day, at the present time.
    const BillListRow* top = list->model()->rowAt(0);
    ASSERT_TRUE(top && top->isGroup());
    list->list()->options().onItemClick(0);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->initType, 0);
    const QDateTime at = QDateTime::fromSecsSinceEpoch(*opened->billTime);
    EXPECT_EQ(at.date(), first.addDays(2));
    EXPECT_EQ(at.time().hour(), QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).time().hour());
}

TEST_F(MainBillListWidgetTest, SignedOutAndEmptyShowsTheWelcomeCardAndTheFooter) {
    KitWindow w(390, 800);
    auto* list = new MainBillListForMobile;
    w.nav->setRootPage(list);
    ASSERT_TRUE(testenv::waitUntil([&] { return list->notifier().loaded(); }));
    KitWindow::settle();
    EXPECT_EQ(list->shownCodes(), QList<int>{main_bill_list_logic::kWelcome});
    EXPECT_TRUE(list->isEmpty());
    // The welcome card, then the footer in the empty view's place.
    EXPECT_EQ(list->list()->rowCount(), 2);
}
