#include "budget_fixture.h"

#include "bean/billlist/home_page_data_list.h"
#include "core/network/api/budget_api.h"
#include "core/sync/data_syncer_v2.h"
#include "logic/budget/home_budget_provider.h"
#include "logic/state/home_data_loader_logic.h"
#include "logic/state/home_state_provider.h"
#include "support/screen_shots.h"
#include "ui/bill/submit/submit_bill_page.h"
#include "ui/bill/submit/submit_bill_presenter.h"
#include "ui/home_page/budget/budget_category_compare_chart.h"
#include "ui/home_page/budget/budget_entry_for_mobile.h"
#include "ui/home_page/budget/home_budget_widget_pc.h"
#include "ui/home_page/dashboard/main_dashboard_page.h"
#include "ui/home_page/mainbilllist/main_bill_list_for_mobile.h"
#include "ui/home_page/weeklyentry/weekly_entry_widget.h"
#include "ui/home_page/weeklyentry/zv_weekly_chart_widget.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"
#include "ui/theme/app_theme.h"
#include "utils/events.h"

#include <QtCore/QPointer>
#include <algorithm>

class HomeCardsEndToEnd : public BudgetTest {
protected:
    void SetUp() override {
        BudgetTest::SetUp();
        // Wednesday 22 May 2024.
        Clock::setFixed(QDateTime(QDate(2024, 5, 22), QTime(12, 0)));
    }
    void TearDown() override {
        // A sync may still be running after the last check, so it gets up to five seconds to end
        // before the base fixture is torn down.
        testenv::waitUntil([] { return !dataSyncerV2().syncing(); }, 5000);
        BudgetTest::TearDown();
    }
    // Gives -1 without a total, so the waits below cannot take a missing budget for one with no
    // use.
    static double spent(const BudgetSetV2& set) { return set.getFullBudget() ? set.getFullBudget()->getHasUsed() : -1; }
    testsupport::StandinSession standin;
};

TEST_F(HomeCardsEndToEnd, StandinBudgetsAndBillsFillThePhoneCardsAndTheDashboard) {
    // Signing in comes first because the budgets, the bills and the later queries all carry the
    // signed-in user's id.
    signInAtStandin(standin);
    // The categories are saved locally, as the dashboard table later shows "Food" by name.
    CategoryDao().saveAll({cate(1, -1, "Food"), cate(2, -1, "Travel")});
    // The server's May budgets and bills: 60 this week (Monday 20th and today), 25 earlier.
    UserBudget total(-1, UserBudget::Total, UserBudget::Month, QStringLiteral("2024,5"), {}, 500);
    UserBudget food(-1, UserBudget::ForCategory, UserBudget::Month, QStringLiteral("2024,5"), {}, 200);
    food.cateid = 1;
    // The budgets go to the server through the real client and are not written to the local
    // database here, so the 500 on the card has to come back by loading.
    ASSERT_TRUE(run(BudgetAPI().submit(uid, -1, may2024(), std::nullopt, {total, food})).isSuccess());
    std::vector<standin::Json> bills;
    for (const Bill& b : {spend(101, 40, 1, mayDay(20)), spend(102, 20, 2, mayDay(22)), spend(103, 25, 1, mayDay(3))}) {
        Bill copy = b;
        // The bills are given to the signed-in user before they are put on the server under that
        // same id.
        copy.userid = uid;
        bills.push_back(copy.toJson());
    }
    standin.server().putBillsAs(uid.toStdString(), bills);
    ASSERT_TRUE(run(dataSyncerV2().startSync()));
    // The later totals rest on these three bills, so the test stops here if the sync did not bring
    // them.
    ASSERT_EQ(BillDao().listByTime(uid, {-1}, mayDay(1) - 3600, mayDay(31)).size(), 3) << "synced into the file";

    home_providers::homeTimeProvider().set(may2024());
    recomputeHomeBudgetEnable(); // this user's stored card settings
    KitWindow phone(390, 800);
    auto* list = new MainBillListForMobile;
    phone.nav->setRootPage(list);
    BudgetEntryForMobile* budget = nullptr;
    WeeklyEntryWidget* weekly = nullptr;
    // The widgets are looked up on each pass because they may not exist yet when the page is set.
    // The use to wait for is 40 + 20 + 25 = 85.
    ASSERT_TRUE(testenv::waitUntil([&] {
        budget = phone.window->findChild<BudgetEntryForMobile*>();
        weekly = phone.window->findChild<WeeklyEntryWidget*>();
        return budget && weekly && budget->shown() && spent(*budget->shown()) == 85;
    })) << "the budget card shows the server's total with the synced use";
    EXPECT_DOUBLE_EQ(budget->shown()->getFullBudget()->money, 500);
    ASSERT_TRUE(weekly->chart());
    // This week holds 40 from Monday and 20 from today; the 25 of 3 May counts for the month but
    // not here. Matching the end leaves the text before the number open.
    EXPECT_TRUE(weekly->totalText().endsWith("60.00")) << weekly->totalText().toStdString();

    // A spend of 15 on Food saved through the entry page opened over the list: the page writes it
    // and announces it, and closes.
    int added = 0;
    // The listener holds a reference to the local counter, so it is removed by its token once the
    // save is done.
    const EventBus::Token token = listen(events::billAdd, [&added](const Bill&) { ++added; });
    auto* entry = new SubmitBillPage({.billTime = QDateTime::fromSecsSinceEpoch(mayDay(22) + 600)});
    phone.nav->push(entry);
    KitWindow::settle();
    // The guarded pointer turns null if the page is deleted on closing, so the wait below can
    // accept either a deleted or a hidden page.
    QPointer<SubmitBillPage> open(entry);
    SubmitBillPresenter& p = entry->presenter();
    p.categoryNotifier(0)->select(cate(1, -1, "Food"));
    // The keypad reports the amount both as a number and as the text typed.
    p.onKeypadChange(15, QStringLiteral("15"));
    ASSERT_TRUE(p.onSave(false));
    unlisten(events::billAdd, token);
    EXPECT_EQ(added, 1) << "the save announced the bill once";
    EXPECT_TRUE(testenv::waitUntil([&] { return !open || !open->isVisible(); })) << "the entry page closed";
    const QList<Bill> may = BillDao().listByTime(uid, {-1}, mayDay(1) - 3600, mayDay(31));
    ASSERT_EQ(may.size(), 4);
    EXPECT_TRUE(std::any_of(may.begin(), may.end(), [](const Bill& b) {
        return b.money == 15 && b.cateid == 1 && b.status == Bill::Changed;
    })) << "stored as a change to push";
    // The cards are looked up afresh, since the list may have rebuilt them. The month goes from 85
    // to 100 and the week from 60 to 75.
    EXPECT_TRUE(testenv::waitUntil([&] {
        auto* b = phone.window->findChild<BudgetEntryForMobile*>();
        auto* w = phone.window->findChild<WeeklyEntryWidget*>();
        return b && w && b->shown() && spent(*b->shown()) == 100 && w->totalText().endsWith("75.00");
    })) << "both cards follow the new bill";
    // The order matters: the theme is set, then running work and layout settle, and the picture is
    // taken last. An empty description means that the layout check found nothing.
    for (const char* theme : {"white", "dblack"}) {
        themeProvider().set(theme);
        EXPECT_TRUE(screenshots::waitForQuiet());
        KitWindow::settle();
        const QString file = QString("%1/homecards_phone_list_%2_390x800.png").arg(screenshots::dir(), theme);
        EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(phone.window.get(), file)), "") << file.toStdString();
    }
    // Back to the light theme, so the next window does not start in the dark one.
    themeProvider().set("white");

    KitWindow desk(1200, 700);
    auto* dash = new MainDashBoardPage;
    desk.nav->setRootPage(dash);
    home_data_loader::loadData(may2024());
    ASSERT_TRUE(testenv::waitUntil([&] { return dash->budgetPanel()->totalCard() != nullptr; }));
    // Travel has a bill of 20 but no budget, so it gets no row of its own; its spending still
    // counts in the total.
    ASSERT_TRUE(testenv::waitUntil([&] { return dash->budgetTable()->rows().size() == 3; })) << "header, Food, total";
    EXPECT_EQ(dash->budgetChart()->model().pairs.size(), 2);
    EXPECT_EQ(dash->budgetTable()->rows().at(1)->row().cells.first(), "Food");
    // The total row has the same use as the phone card: the synced 85 plus the 15 entered there.
    EXPECT_EQ(dash->budgetTable()->rows().at(2)->row().cells.at(3), "100.00");
    for (const char* theme : {"white", "dblack"}) {
        themeProvider().set(theme);
        EXPECT_TRUE(screenshots::waitForQuiet());
        KitWindow::settle();
        const QString file = QString("%1/homecards_dashboard_%2_1200x700.png").arg(screenshots::dir(), theme);
        EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(desk.window.get(), file)), "") << file.toStdString();
    }
    themeProvider().set("white");
}
