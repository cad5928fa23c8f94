/*
 * Checks when the savings home presenter asks the server for the plan list and what it hands its
 * view. Plans are put on the server or into the local table, the time gate is stamped or cleared,
 * and then autoLoad or onRefresh is run. The recording view and the count of saving/list requests
 * show the outcome. A young stamp lets autoLoad settle for a filled local table, while onRefresh
 * asks regardless.
 */
#include "bean/saving_plan.h"
#include "database/saving_plan_dao.h"
#include "standin_records.h"
#include "standin_store.h"
#include "support/standin_fixture.h"
#include "ui/savingplan/home/saving_plan_home_presenter.h"
#include "utils/time_gates.h"

namespace saving_plan_home_test_impl {

// Records what the presenter hands its page.
class RecordingHomeView : public ISavingPlanHomeView {
public:
    void onGetData(const QList<SavingPlan>& plans, bool final) override {
        QStringList names;
        for (const SavingPlan& p : plans)
            names << p.name;
        deliveries.append({names, final});
    }
    void stopRefresh() override { ++stopped; }

    // One entry per onGetData call, in order: the plan names and whether the list was final.
    QList<std::pair<QStringList, bool>> deliveries;
    int stopped = 0;
};

class SavingHomeTest : public StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        signIn();
    }

    // A plan on the server only.
    void serverPlan(const std::string& name, long long sort) {
        auto& s = standin.server().store();
        // Held until the function returns, so putRecord runs with the store's mutex locked.
        std::lock_guard lock(s.mutex());
        const std::string id = "sp" + name;
        standin::putRecord(s, "saving",
                           standin::Record{id, uid.toStdString(), -1, sort,
                                           standin::Json{{"planid", id},
                                                         {"userid", uid.toStdString()},
                                                         {"name", name},
                                                         {"mode", "custom"},
                                                         {"rule", {{"total", 100}}},
                                                         {"status", 1},
                                                         {"createtime", 1700000000}}});
    }

    // A plan in the local table only.
    void localPlan(const QString& name) {
        SavingPlan p;
        p.planid = "local-" + name;
        p.userid = uid;
        p.name = name;
        p.mode = SavingsMode::custom;
        p.rule = Json{{"total", 50}};
        p.createtime = 1700000000;
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(SavingPlanDao().savePlans({p}));
    }

    RecordingHomeView view;
    // Declared after view, so it is destroyed before the view it points to.
    SavingPlanHomePresenter presenter{&view};
};

TEST_F(SavingHomeTest, AnEmptyTableAsksAtOnceAndAnEmptyAnswerShowsTheHintAndStamps) {
    gateStamp(gates::savingPlans); // a young stamp does not hold back an empty table
    run(presenter.autoLoad());
    EXPECT_EQ(arrived("saving/list"), 1);
    ASSERT_EQ(view.deliveries.size(), 1);
    EXPECT_TRUE(view.deliveries[0].first.isEmpty());
    EXPECT_TRUE(view.deliveries[0].second);
    EXPECT_FALSE(gateOpen(gates::savingPlans));
}

TEST_F(SavingHomeTest, AYoungStampShowsTheLocalListAsFinalAndARefreshStillAsks) {
    localPlan("Car");
    serverPlan("Trip", 0);
    gateStamp(gates::savingPlans);
    run(presenter.autoLoad());
    EXPECT_EQ(arrived("saving/list"), 0);
    ASSERT_EQ(view.deliveries.size(), 1);
    EXPECT_EQ(view.deliveries[0], std::pair(QStringList{"Car"}, true));

    run(presenter.onRefresh());
    EXPECT_EQ(arrived("saving/list"), 1);
    // The server's answer replaces the local list: Car is unknown there and drops out.
    EXPECT_EQ(view.deliveries.last(), std::pair(QStringList{"Trip"}, true));
}

TEST_F(SavingHomeTest, AnOldStampShowsTheLocalListThenTheServersInItsOrder) {
    localPlan("Car");
    serverPlan("Trip", 1);
    serverPlan("Boat", 0);
    gateClear(gates::savingPlans);
    run(presenter.autoLoad());
    // The local list comes first and is not final, then the answer follows. Boat has sort 0 and
    // Trip 1, so Boat leads although it was added second.
    ASSERT_EQ(view.deliveries.size(), 2);
    EXPECT_EQ(view.deliveries[0], std::pair(QStringList{"Car"}, false));
    EXPECT_EQ(view.deliveries[1], std::pair((QStringList{"Boat", "Trip"}), true));
    EXPECT_TRUE(presenter.finalShown());
}

TEST_F(SavingHomeTest, ARefusedListKeepsEverythingAndStopsTheRefresh) {
    localPlan("Car");
    gateClear(gates::savingPlans);
    standin.server().failNext({.path = "saving/list", .ec = 500, .em = "down"});
    run(presenter.onRefresh());
    ASSERT_EQ(view.deliveries.size(), 1);
    // The local list was shown before the request, and the refusal brings no second delivery.
    EXPECT_EQ(view.deliveries[0], std::pair(QStringList{"Car"}, false));
    EXPECT_EQ(view.stopped, 1);
    EXPECT_EQ(SavingPlanDao().listAllPlans(uid).size(), 1);
    // A refusal must not stamp the gate, or the next autoLoad would settle for the local list.
    EXPECT_TRUE(gateOpen(gates::savingPlans));
    // The next try asks again.
    run(presenter.autoLoad());
    // The refused request counts too. This time the server answers with no plans, so the final
    // list is empty and Car is gone.
    EXPECT_EQ(arrived("saving/list"), 2);
    EXPECT_TRUE(view.deliveries.last().first.isEmpty());
    EXPECT_TRUE(view.deliveries.last().second);
}

} // namespace saving_plan_home_test_impl
