// The grace periods of the user's cards: the card of today, the exclusions and the switch.
#include "asset_list_fixture.h"

#include "core/api_configs.h"
#include "generated/s.h"
#include "logic/state/home_state_provider.h"
#include "ui/asset/credit/grace_period_presenter.h"
#include "utils/events.h"

#include <algorithm>

namespace grace_period_test_impl {

// Builds a credit card in memory only; the caller stores it. A due value of plain digits is a day
// of the month, one ending in "d" counts days from the statement, and a statement of -1 stands for
// no statement day.
Asset gracedCard(qint64 id, const QString& uid, int statement, const QString& due) {
    Asset a(uid);
    a.id = id;
    a.name = QStringLiteral("Card %1").arg(id);
    a.type = Asset::Credit;
    a.stype = 21;
    a.icon = QStringLiteral("bank_icbc.png");
    CreditInfo c;
    c.statedate = statement;
    c.paydate2 = due;
    c.limit = 1000;
    a.creditInfo = c;
    return a;
}

} // namespace grace_period_test_impl

using namespace grace_period_test_impl;

class GracePeriodTest : public AssetListTest {
protected:
    void SetUp() override {
        AssetListTest::SetUp();
        // The expected day counts hang on this date. Card 1 has passed its statement on the 5th,
        // so a purchase on June 10 goes to July 5 and falls due July 25: 46 days with both ends
        // counted. Card 2 closes on June 20 and is due July 10, which is shorter.
        Clock::setFixed(QDateTime(QDate(2026, 6, 10), QTime(12, 0)));
        AssetDao().insertOrReplace(gracedCard(1, uid, 5, "25"));
        AssetDao().insertOrReplace(gracedCard(2, uid, 20, "10"));
        AssetDao().insertOrReplace(gracedCard(3, uid, -1, "20"));
    }
    void TearDown() override {
        home_providers::resetForTest();
        AssetListTest::TearDown();
    }
};

TEST_F(GracePeriodTest, TodaysCardIsTheLongestNotLeftOut) {
    std::optional<QList<GracePeriod>> list = grace_period::load(true);
    ASSERT_TRUE(list);
    // The card without a statement day has none to show.
    ASSERT_EQ(list->size(), 2);
    EXPECT_EQ(list->at(0).asset.id, 1);
    EXPECT_EQ(list->at(0).currentDays, 46);
    EXPECT_EQ(grace_period::entryDays(*list), "46 " + S::of().register_day_suffix());
    // With the switch off, load gives no list at all, which is different from an empty list.
    EXPECT_FALSE(grace_period::load(false));

    (*list)[0].enabled = false;
    EXPECT_EQ(grace_period::todaysBest(*list)->asset.id, 2);
    (*list)[1].enabled = false;
    EXPECT_FALSE(grace_period::todaysBest(*list));
    EXPECT_EQ(grace_period::entryDays(*list), "--");
}

TEST_F(GracePeriodTest, ASaveLeavesOutExactlyTheListedCardsSwitchedOff) {
    // Card 2 belongs to this user, while no stored card has the id 99, so the save meets both a
    // known and an unknown exclusion.
    GracePeriodDisableDao().saveAll({GracePeriodDisable(2), GracePeriodDisable(99)});
    int refreshes = 0;
    // The lambda counts into a local by reference, so it must be unlistened before the test
    // returns.
    const auto token = listen(events::gracePeriodRefresh, [&] { ++refreshes; });
    QList<GracePeriod> list = *grace_period::load(true);
    EXPECT_FALSE(list[1].enabled);
    list[0].enabled = false;
    list[1].enabled = true;
    grace_period::saveExclusions(list);
    unlisten(events::gracePeriodRefresh, token);
    QList<qint64> off;
    for (const GracePeriodDisable& g : GracePeriodDisableDao().listAll())
        off << g.id;
    // The unlisted card 99 loses its exclusion.
    EXPECT_EQ(off, QList<qint64>{1});
    EXPECT_EQ(refreshes, 1);
}

TEST_F(GracePeriodTest, ASaveLeavesTheExclusionsOfAnotherUserOfThisDevice) {
    // User B signed in here before: B's card and its exclusion stay in the shared file.
    AssetDao().insertOrReplace(gracedCard(50, QStringLiteral("user-b"), 5, "25"));
    // Card 50 exists but belongs to user-b, unlike the id 99 above, which has no card. Saving may
    // rewrite only the exclusions of this user's cards: 2 goes, 1 comes and 50 stays.
    GracePeriodDisableDao().saveAll({GracePeriodDisable(50), GracePeriodDisable(2)});
    QList<GracePeriod> list = *grace_period::load(true);
    for (GracePeriod& g : list)
        g.enabled = g.asset.id != 1;
    grace_period::saveExclusions(list);
    QList<qint64> off;
    for (const GracePeriodDisable& g : GracePeriodDisableDao().listAll())
        off << g.id;
    // Sorted so that the check does not depend on the order in which the rows come back.
    std::sort(off.begin(), off.end());
    EXPECT_EQ(off, (QList<qint64>{1, 50}));
}

TEST_F(GracePeriodTest, SwitchingOffStoresItAndTellsTheServer) {
    // The provider is held from before the switch, so the same object has to go from true to
    // false; reading a fresh one later would not show that watchers are told.
    auto watched = home_providers::gracePeriodSwitchProvider().get();
    EXPECT_TRUE(watched->value());
    grace_period::switchOff(uid);
    EXPECT_FALSE(watched->value());
    EXPECT_FALSE(UserApiConfigs::isGracePeriodEnabled());
    EXPECT_FALSE(grace_period::load(watched->value()));
    // The request is counted as it arrives and recorded once its form is read: wait for the record.
    const auto sentOff = [&] {
        // Looks for the setting as a piece of the JSON text in "v", so other settings may travel
        // in the same form.
        for (const auto& r : session->server().requests()) {
            if (r.path != "user/updateconfig") continue;
            for (const auto& [key, value] : r.form) {
                if (key == "v" && value.find("\"graceperiod\":false") != std::string::npos) return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(testenv::waitUntil(sentOff));
    EXPECT_EQ(session->server().arrivedCount("user/updateconfig"), 1);
}

// Covers both forms of due day with no database: "25" is shown as it is, "20d" is worked out from
// the statement date. Single-digit days are padded, so 5 reads "05".
TEST(GracePeriodText, StatementAndDueDays) {
    CreditInfo fixed;
    fixed.statedate = 5;
    fixed.paydate2 = "25";
    CreditInfo after;
    after.statedate = 28;
    after.paydate2 = "20d";
    const S& s = S::of();
    EXPECT_EQ(grace_period::stateDate(fixed, {2026, 6, 10}),
              s.account_state_date_short() + " 05 " + s.account_pay_date_short() + " 25");
    // 20 days after June 28 is July 18.
    EXPECT_EQ(grace_period::stateDate(after, {2026, 6, 10}),
              s.account_state_date_short() + " 28 " + s.account_pay_date_short() + " 18");
}
