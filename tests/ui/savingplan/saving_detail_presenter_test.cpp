/*
 * Tests the detail presenter through a view that records what it is handed. Deposits go straight
 * into the local database; loadData then adds them up, passes plan and entries to the view and, if
 * told a deposit was just made, queues an alert for the level reached. The alert comes later from
 * the event loop, so tests wait for it, and a stored flag per plan and level keeps it from
 * repeating. The last test covers deleting a plan with its bills kept.
 */
#include "saving_fixture.h"

#include "database/bill_dao.h"
#include "database/saving_plan_dao.h"
#include "ui/savingplan/data/saving_plan_level_logic.h"
#include "ui/savingplan/details/saving_detail_presenter.h"
#include "utils/kv.h"

#include <QtTest/QTest>

namespace saving_detail_presenter_test_impl {

class RecordingDetailView : public SavingDetailView {
public:
    void onGetData(const SavingPlan& p, const QList<SavingTransaction>& e) override {
        plan = p;
        entries = e;
        ++loads;
    }
    void refreshDetailPage() override { ++refreshed; }
    bool detailShown() const override { return shown; }
    void showLevelAlert(int level, const QString& text) override { alerts.append({level, text}); }

    SavingPlan plan;
    QList<SavingTransaction> entries;
    int loads = 0;
    int refreshed = 0;
    // Tests clear this to act as a page that has been left while an alert is pending.
    bool shown = true;
    QList<std::pair<int, QString>> alerts;
};

// A fixed plan of 100 × 4, its deposits stored here.
class SavingDetailTest : public SavingTest {
protected:
    void SetUp() override {
        // Must come first: it signs in, and the plan below is stored under that user's id.
        SavingTest::SetUp();
        plan.planid = "sp-fixed";
        plan.userid = uid;
        plan.name = "Fixed";
        plan.mode = SavingsMode::fixedAmount;
        // The goal is 4 × 100 = 400, which the percentages in the tests refer to.
        plan.rule = Json{{"amount", 100},
                         {"start", QDateTime(QDate(2026, 1, 1), QTime(0, 0)).toSecsSinceEpoch()},
                         {"period", 4},
                         {"frequency", "month"}};
        // Saved only in the local database and never submitted, which the deletion test relies on
        // for its refused case.
        ASSERT_TRUE(SavingPlanDao().savePlans({plan}));
    }
    void deposit(const QString& id, double amount) {
        SavingTransaction t;
        t.transid = id;
        t.planid = plan.planid;
        t.userid = uid;
        t.amount = amount;
        t.time = 1767225600;
        SavingTransactionDao().insertOrReplace(t);
    }
    bool waitAlerts(int n) {
        // Runs the event loop until enough alerts have come or 3 seconds are over. n is a lower
        // bound, so an exact count needs its own check.
        return QTest::qWaitFor([&] { return view.alerts.size() >= n; }, 3000);
    }
    SavingPlan plan;
    RecordingDetailView view;
};

} // namespace saving_detail_presenter_test_impl

using namespace saving_detail_presenter_test_impl;

TEST_F(SavingDetailTest, EachLevelIsAnnouncedOnceAfterADeposit) {
    SavingDetailPresenterImpl p(&view);
    deposit("t1", 10); // 2.5 %: level 1
    p.loadData(plan, true, true);
    EXPECT_EQ(view.loads, 1);
    // The plan passed in has no saved amount; loadData takes it from the stored deposits.
    EXPECT_DOUBLE_EQ(view.plan.savedAmount, 10);
    ASSERT_TRUE(waitAlerts(1));
    EXPECT_EQ(view.alerts[0].first, 1);
    EXPECT_TRUE(SavingPlanLevel::textsOf(1).contains(view.alerts[0].second));
    EXPECT_TRUE(KV::getUserBool(SavingPlanLevel::alertKey(plan.planid, 1)));

    // 30 of 400 is 7.5 %, and level 1 already has its flag.
    deposit("t2", 20); // still level 1: nothing more
    p.loadData(plan, true, true);
    deposit("t3", 380); // 100 %: level 5
    p.loadData(plan, true, true);
    ASSERT_TRUE(waitAlerts(2));
    // The deposits now come to 410 of 400. Going from level 1 straight to level 5 gives one alert,
    // with none for the levels between.
    EXPECT_EQ(view.alerts.size(), 2);
    EXPECT_EQ(view.alerts[1].first, 5);
    // A reload without a deposit announces nothing.
    p.loadData(plan, false, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.alerts.size(), 2);
}

TEST_F(SavingDetailTest, LeavingBeforeTheAlertLeavesTheFlagUnset) {
    deposit("t1", 10);
    {
        SavingDetailPresenterImpl p(&view);
        p.loadData(plan, true, true);
        EXPECT_EQ(p.pendingAlerts(), 1);
        view.shown = false; // the page went away before the delay ran out
        // Waits for the delay to run out, so the empty alert list below shows that the alert was
        // dropped and not merely late.
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.pendingAlerts() == 0; }, 3000));
    }
    EXPECT_TRUE(view.alerts.isEmpty());
    // The flag is written only once an alert is shown, so a level missed this way is not marked as
    // announced.
    EXPECT_FALSE(KV::getUserBool(SavingPlanLevel::alertKey(plan.planid, 1)));
    {
        // Allocated by hand so that it can be destroyed at a chosen point, with its alert still
        // pending.
        auto* p = new SavingDetailPresenterImpl(&view);
        view.shown = true;
        p->loadData(plan, true, true);
        delete p; // the page is closed at once, its timer with it
    }
    EXPECT_TRUE(view.alerts.isEmpty());
    EXPECT_FALSE(KV::getUserBool(SavingPlanLevel::alertKey(plan.planid, 1)));
}

TEST_F(SavingDetailTest, AFixedPlanWithoutDepositsShowsItsSchedule) {
    SavingDetailPresenterImpl p(&view);
    p.loadData(plan, false, false);
    // A period of 4 gives four planned cells, with nothing recorded in them.
    ASSERT_EQ(view.entries.size(), 4);
    for (const SavingTransaction& e : view.entries)
        EXPECT_FALSE(e.hasRecord());
}

TEST_F(SavingDetailTest, DeletingAPlanWithoutItsBillsKeepsThem) {
    SavingPlan onServer = made(weekly(1767225600));
    // Puts the submitted plan into the local database as well, so the deletion has a row to remove
    // on both sides.
    ASSERT_TRUE(SavingPlanDao().insertOrReplace(onServer));
    Bill bill;
    bill.id = 4242;
    bill.userid = uid;
    BillDao().insertOrReplace(bill);
    SavingTransaction t;
    t.transid = "t-bill";
    t.planid = onServer.planid;
    t.userid = uid;
    t.amount = 10;
    t.billid = 4242;
    SavingTransactionDao().insertOrReplace(t);
    SavingDetailPresenterImpl p(&view);
    // The false leaves bills alone: the plan and its deposits go, while bill 4242 stays even
    // though a deleted deposit pointed to it.
    EXPECT_TRUE(run(p.deletePlan(onServer.planid, false)));
    EXPECT_FALSE(SavingPlanDao().findById(onServer.planid));
    EXPECT_TRUE(SavingTransactionDao().listByPlan(onServer.planid).isEmpty());
    EXPECT_TRUE(BillDao().findById(4242));
    // A plan the server does not know stays here.
    EXPECT_FALSE(run(p.deletePlan(plan.planid, true)));
    EXPECT_TRUE(SavingPlanDao().findById(plan.planid));
}
