#include "entry_fixture.h"

#include "core/api_configs.h"
#include "core/sync/data_syncer_v2.h"
#include "standin_server.h"
#include "support/standin_session.h"
#include "ui/parts/billflag/bill_flag_logic.h"

#include <QtTest/QTest>
#include <nlohmann/json.hpp>

namespace entry_server_test {

// Signs the stand-in's own user in on this device, with an account of that user.
QString signInAtStandin(testsupport::StandinSession& session) {
    const std::string uid = session.server().addUser("entry@example.com", "secret");
    const std::string token = session.signInOnThisDevice(uid);
    auto user = std::make_shared<User>();
    user->id = QString::fromStdString(uid);
    AccountManager::instance().onPreLogin(user, QString::fromStdString(token));
    Session::setUserIdForTest(user->id);
    return user->id;
}

} // namespace entry_server_test

using namespace entry_server_test;

TEST_F(EntryTest, SaveClosesAtOnceWhileThePushIsStillOnItsWay) {
    // SetUp froze the clock; this test waits for an answer that is late in real time, so time has
    // to run.
    Clock::reset();
    testsupport::StandinSession session;
    const QString uid = signInAtStandin(session);
    Asset cash(uid);
    cash.id = 41;
    cash.name = "Cash";
    cash.money = 100;
    cash.icon = QStringLiteral("asset_cash.png");
    AssetDao().insertOrReplace(cash);
    // The answer is delayed, not refused. Three seconds leave room to see the bill still waiting,
    // and the 8-second wait below is long enough to outlast them.
    session.server().failNext({.path = "bill/syncall", .delayMs = 3000});

    _presenterWithRealPush = std::make_unique<SubmitBillPresenter>(&view, SubmitBillArgs{});
    SubmitBillPresenter& page = *_presenterWithRealPush;
    page.start();
    page.afterFirstFrame();
    Category c = category(11, 0);
    page.categoryNotifier(0)->select(c);
    page.onAssetPicked(cash);
    page.onKeypadChange(12, "12");
    ASSERT_TRUE(page.onSave(false));
    EXPECT_EQ(view.closes, 1) << "the page closes without waiting";
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(storedBill(added.first().id)->status, Bill::Changed);
    // 100 less the 12 typed, booked locally before the server has answered.
    EXPECT_DOUBLE_EQ(balance(41), 88);
    // Waiting for the arrival first proves that the push is under way, so the unchanged status
    // after it is due to the held answer.
    ASSERT_TRUE(testenv::waitUntil([&] { return session.server().arrivedCount("bill/syncall") >= 1; }, 5000));
    EXPECT_EQ(storedBill(added.first().id)->status, Bill::Changed) << "the answer is still held back";
    ASSERT_TRUE(testenv::waitUntil([&] { return storedBill(added.first().id)->status == Bill::Synced; }, 8000));
    testenv::waitUntil([] { return !dataSyncerV2().syncing(); }, 3000);
    _presenterWithRealPush.reset();
}

TEST_F(EntryTest, SwitchingTheFlagFeatureOffTellsTheServerOnlyWhenSignedIn) {
    testsupport::StandinSession session;
    signInAtStandin(session);
    BillFlagLogic on(1, 0);
    on.onSwitchTapped();
    on.onCloseConfirmed();
    EXPECT_EQ(on.result(), (std::pair<bool, int>{false, 0}));
    EXPECT_EQ(UserApiConfigs::getInt("billflag"), 0);
    ASSERT_TRUE(testenv::waitUntil([&] { return session.server().lastRequest("user/updateconfig").has_value(); }));
    const auto request = session.server().lastRequest("user/updateconfig");
    ASSERT_TRUE(request->field("v"));
    EXPECT_EQ(nlohmann::json::parse(*request->field("v")), nlohmann::json({{"billflag", false}}));

    AccountManager::instance().resetForTest();
    Session::setUserIdForTest({});
    BillFlagLogic signedOut(0, 0);
    signedOut.onSwitchTapped();
    signedOut.onCloseConfirmed();
    // A request that must not come cannot be waited for, so a fixed pause gives it time to show
    // up. The count of 1 is the request from the signed-in half.
    QTest::qWait(200);
    EXPECT_EQ(session.server().arrivedCount("user/updateconfig"), 1) << "signed out: only the local switch";
}
