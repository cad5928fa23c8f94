/*
 * Flips the settings switches and checks what one toggle touches: the in-memory provider, the
 * stored user value and the request to user/updateconfig. Provider and store change within the
 * call, so they are asserted directly, while the request arrives later and is polled for with
 * waitUntil. The weekly and budget entries are local: one is run signed out, the other must send
 * nothing. Where the starting value is not set by the test, it is read first and the opposite is
 * expected.
 */
#include "settings_fixture.h"

#include "bean/book.h"
#include "core/api_configs.h"
#include "core/book_manager.h"
#include "logic/budget/budget_helper_logic.h"
#include "logic/state/home_refresh_provider.h"
#include "logic/state/home_state_provider.h"
#include "logic/weekly/weekly_entry_helper_logic.h"
#include "logic/weekly/weekly_entry_provider.h"
#include "support/test_services.h"
#include "ui/settings/settings_switch_logic.h"
#include "utils/events.h"
#include "utils/kv.h"

#include <QtTest/QTest>

using namespace settings_switches;

class SettingsSwitchTest : public SettingsTest {
protected:
    int arrived() { return server().arrivedCount("user/updateconfig"); }
    bool toasted(const QString& text) {
        return testsupport::services().calls.contains(QStringLiteral("toast:") + text);
    }
};

TEST_F(SettingsSwitchTest, SignedInTwoQuickTapsRestoreTheValueAndCallTheServerTwice) {
    signIn();
    const auto baoxiao = home_providers::baoxiaoSwitchProvider().get();
    const bool before = baoxiao->value();
    ASSERT_TRUE(toggleBaoxiao());
    EXPECT_EQ(baoxiao->value(), !before);
    EXPECT_EQ(UserApiConfigs::getInt("baoxiaoon"), before ? 0 : 1);
    // The second tap does not wait for the first request, so the value is back at its start while
    // two requests must still arrive. Starting from true, the store reads 0 and then 1.
    ASSERT_TRUE(toggleBaoxiao());
    EXPECT_EQ(baoxiao->value(), before);
    EXPECT_EQ(UserApiConfigs::getInt("baoxiaoon"), before ? 1 : 0);
    EXPECT_TRUE(testenv::waitUntil([&] { return arrived() == 2; }));
    EXPECT_TRUE(testenv::waitUntil([&] {
        return lastConfig() == nlohmann::json({{"baoxiaoon", before ? 1 : 0}});
    })) << lastConfig().dump();
}

TEST_F(SettingsSwitchTest, EachProviderSwitchStoresItsNameAndSendsIt) {
    signIn();
    struct Case {
        const char* name;
        bool (*toggle)();
        home_providers::Switch* provider;
    };
    const Case cases[] = {
        {"asseton2", &toggleAsset, &home_providers::assetSwitchProvider()},
        {"graceperiod", &toggleGracePeriod, &home_providers::gracePeriodSwitchProvider()},
        {"assetrecord", &toggleAssetRecord, &home_providers::balanceSheetSwitchProvider()},
        {"tagon", &toggleBillTag, &home_providers::billTagSwitchProvider()},
    };
    // The server's count keeps growing across the loop, so each case waits for the running total:
    // the third case expects 3, not 1.
    int calls = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto state = c.provider->get();
        const bool before = state->value();
        ASSERT_TRUE(c.toggle());
        EXPECT_EQ(state->value(), !before);
        EXPECT_EQ(UserApiConfigs::getInt(c.name), before ? 0 : 1);
        ++calls;
        EXPECT_TRUE(testenv::waitUntil([&] { return arrived() == calls; }));
        EXPECT_TRUE(testenv::waitUntil([&] {
            return lastConfig() == nlohmann::json({{c.name, before ? 0 : 1}});
        })) << lastConfig().dump();
    }
}

TEST_F(SettingsSwitchTest, SignedOutLocalSwitchesWorkAndSignedInOnesOnlyToast) {
    session = std::make_unique<testsupport::StandinSession>();
    signOut();
    PageSwitches page;
    page.load();
    const bool coupon = page.couponOpen;
    page.toggleCoupon();
    EXPECT_EQ(page.couponOpen, !coupon);
    EXPECT_EQ(UserApiConfigs::getInt("couponon"), coupon ? 0 : 1);
    page.toggleBillTime();
    page.toggleThousands();
    EXPECT_EQ(UserApiConfigs::isThousandsEnabled(), page.thousands);

    const bool image = page.billImageOpen;
    EXPECT_FALSE(page.toggleBillImage());
    EXPECT_EQ(page.billImageOpen, image);
    const BudgetEntrySettings budget = homeBudgetEnableProvider().value();
    EXPECT_FALSE(toggleBudgetEntry());
    EXPECT_EQ(homeBudgetEnableProvider().value(), budget);
    EXPECT_TRUE(toasted(S::of().login_check_not()));
    EXPECT_FALSE(toggleBaoxiao());
    // There is nothing to poll for when no request is expected, so the event loop runs for 100 ms
    // to give a wrongly sent one time to arrive.
    QTest::qWait(100);
    EXPECT_EQ(arrived(), 0);
}

TEST_F(SettingsSwitchTest, MultiCurrencySetsTheUsersStateAndReloadsTheHomeList) {
    signIn();
    int reloads = 0;
    // The listener counts through a reference to a local, so it must be removed before that local
    // goes out of scope.
    const EventBus::Token t = listen(events::billMainRefreshLocal, [&] { ++reloads; });
    const auto state = home_providers::multiCurrencyProvider().get(uid);
    const bool before = state->value();
    ASSERT_TRUE(toggleMultiCurrency());
    unlisten(events::billMainRefreshLocal, t);
    EXPECT_EQ(state->value(), !before);
    EXPECT_EQ(multiCurrencyOn(), !before);
    EXPECT_EQ(UserApiConfigs::isMultiCurrencyOpen(), !before);
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(testenv::waitUntil([&] { return lastConfig() == nlohmann::json({{"mcurrency", before ? 0 : 1}}); }));
}

TEST_F(SettingsSwitchTest, WeeklyFromHiddenStoresModeOneForTheCurrentBookOnly) {
    signOut();
    const qint64 book = BookManager::instance().currentBook().bookid;
    WeeklyEntryHelper::setWeeklyEntry(book, -1);
    // Book 777 is the control: its mode 2 must survive the toggle of the current book.
    WeeklyEntryHelper::setWeeklyEntry(777, 2);
    // The provider is set to hidden as well as the store, so that toggling starts from -1 in both.
    weeklyEntryParamProvider().refreshType(-1);
    EXPECT_FALSE(weeklyEntryOn());
    toggleWeeklyStatEntry();
    EXPECT_TRUE(weeklyEntryOn());
    EXPECT_EQ(weeklyEntryParamProvider().value().mode, 1);
    EXPECT_EQ(WeeklyEntryHelper::showWeeklyEntry(book), 1);
    EXPECT_EQ(WeeklyEntryHelper::showWeeklyEntry(777), 2);
    toggleWeeklyStatEntry();
    EXPECT_EQ(WeeklyEntryHelper::showWeeklyEntry(book), -1);
}

TEST_F(SettingsSwitchTest, ASlowFirstChangeIsAnsweredBeforeTheNextIsSentSoTheLastTapWins) {
    signIn();
    const bool before = home_providers::baoxiaoSwitchProvider().get()->value();
    // Holds back the answer to the first request for 400 ms, so the second tap falls while that
    // one is still open.
    server().failNext({.path = "user/updateconfig", .delayMs = 400});
    ASSERT_TRUE(toggleBaoxiao());
    ASSERT_TRUE(toggleBaoxiao());
    EXPECT_TRUE(testenv::waitUntil([&] { return arrived() == 2; }));
    std::vector<nlohmann::json> sent;
    EXPECT_TRUE(testenv::waitUntil([&] {
        // The predicate runs repeatedly, so the list is rebuilt on each try; otherwise the same
        // requests would be added again and the size could pass 2.
        sent.clear();
        for (const auto& r : server().requests())
            if (r.path == "user/updateconfig" && r.status != 0 && r.field("v"))
                sent.push_back(nlohmann::json::parse(*r.field("v")));
        return sent.size() == 2;
    }));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], nlohmann::json({{"baoxiaoon", before ? 0 : 1}}));
    EXPECT_EQ(sent[1], nlohmann::json({{"baoxiaoon", before ? 1 : 0}}));
    EXPECT_EQ(lastConfig(), nlohmann::json({{"baoxiaoon", before ? 1 : 0}}));
}

TEST_F(SettingsSwitchTest, BudgetFromStyleZeroStoresStyleOneAndKeepsTheType) {
    signIn();
    // Store and provider both start at style 0 with type 2; the toggle must change the style to 1
    // and carry the 2 over.
    budget_helper::switchBudgetEntry(0, 2, false);
    homeBudgetEnableProvider().set({.style = 0, .type = 2});
    EXPECT_FALSE(budgetEntryOn());
    ASSERT_TRUE(toggleBudgetEntry());
    EXPECT_EQ(homeBudgetEnableProvider().value().style, 1);
    EXPECT_EQ(homeBudgetEnableProvider().value().type, 2);
    EXPECT_EQ(KV::getUserInt(QStringLiteral("budget_entry_style")), 1);
    EXPECT_EQ(KV::getUserInt(QStringLiteral("budget_entry_type")), 2);
    // The home setting of the budget card is local.
    QTest::qWait(100);
    EXPECT_EQ(arrived(), 0);
}

TEST_F(SettingsSwitchTest, RedAndGreenInForceSendsNothingGreenAndRedAlwaysStoresAndSends) {
    signIn();
    int switches = 0;
    const EventBus::Token t = listen(events::moneyColorSwitch, [&] { ++switches; });
    onUpdateSwitch(QStringLiteral("moneycolor"), true);
    // This first request has to arrive before counting goes on: one here plus one for each of the
    // two onSwitchColor(false) calls gives the 3 expected below.
    EXPECT_TRUE(testenv::waitUntil([&] { return arrived() == 1; }));
    EXPECT_FALSE(onSwitchColor(true));
    EXPECT_EQ(switches, 0);
    EXPECT_TRUE(onSwitchColor(false));
    EXPECT_FALSE(UserApiConfigs::getMoneyColorFlag());
    // The flag is already false here, yet the call still sends and raises the event again, unlike
    // the repeated true above.
    EXPECT_TRUE(onSwitchColor(false));
    unlisten(events::moneyColorSwitch, t);
    EXPECT_EQ(switches, 2);
    EXPECT_TRUE(testenv::waitUntil([&] { return arrived() == 3; }));
    EXPECT_EQ(lastConfig(), nlohmann::json({{"moneycolor", 0}}));
}

TEST_F(SettingsSwitchTest, DeviceTextTruncatesTheScaledSize) {
    EXPECT_EQ(deviceText({1280, 720}, 1.5), QStringLiteral("logic=1280x720 pixel=1920x1080"));
    // 391 x 1.25 is 488.75 and becomes 488, where rounding would give 489; 801 x 1.25 is 1001.25
    // and becomes 1001.
    EXPECT_EQ(deviceText({391, 801}, 1.25), QStringLiteral("logic=391x801 pixel=488x1001"));
}

TEST_F(SettingsSwitchTest, PaneKeyStartsEmptyForEveryNewWatcher) {
    {
        // The inner scope ends the only handle this test holds, so the next get() must begin with
        // an empty key instead of "export".
        const auto pane = settingPageIndexProvider().get();
        EXPECT_TRUE(pane->value().isEmpty());
        pane->set(QStringLiteral("export"));
    }
    EXPECT_TRUE(settingPageIndexProvider().get()->value().isEmpty());
}
