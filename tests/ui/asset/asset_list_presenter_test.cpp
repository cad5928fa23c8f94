// The asset list's refreshes, against the stand-in: what is asked, stored and counted.
#include "asset_list_fixture.h"

#include "database/asset_group_dao.h"
#include "utils/events.h"

TEST_F(AssetListTest, SignedOutShowsZeroTotalsAndAsksNothing) {
    // SetUp has already signed a user in, so both the account manager and the session's user id
    // have to be cleared here.
    AccountManager::instance().resetForTest();
    Session::setUserIdForTest({});
    FakeAssetListView view;
    AssetListPresenter p(&view);
    run(p.doRefresh(true));
    EXPECT_FALSE(p.signedIn());
    EXPECT_TRUE(p.stat().items.isEmpty());
    EXPECT_DOUBLE_EQ(p.stat().getLeft(), 0);
    EXPECT_DOUBLE_EQ(p.stat().getTotalMoney(), 0);
    EXPECT_EQ(view.redraws, 1);
    EXPECT_EQ(session->server().arrivedCount("asset/list"), 0);
}

TEST_F(AssetListTest, ForcedRefreshStoresTheServersAccountsAndTotals) {
    const standin::TrialAccounts ids = seed();
    FakeAssetListView view;
    AssetListPresenter p(&view);
    run(p.doRefresh(true));
    EXPECT_EQ(session->server().arrivedCount("asset/list"), 1);
    // The exact list matters: the indicator goes on once and off once, in that order.
    EXPECT_EQ(view.refreshing, (QList<bool>{true, false}));
    for (qint64 id : {ids.cash, ids.bank, ids.card, ids.debt})
        EXPECT_DOUBLE_EQ(localMoney(id), serverMoney(id)) << id;
    // Net assets: cash and bank, less the card owed and the debt.
    const double want = serverMoney(ids.cash) + serverMoney(ids.bank) + serverMoney(ids.card) + serverMoney(ids.debt);
    // The card and the debt are stored as negative money, so the plain sum already subtracts them;
    // the tolerance absorbs rounding from adding doubles.
    EXPECT_NEAR(p.stat().getLeft(), want, 0.001);
    // A debt is counted, never given a row by the page; the model lists it under its header.
    EXPECT_DOUBLE_EQ(p.stat().totalDebt.value(), -2000);
}

TEST_F(AssetListTest, AHiddenCardCountsInItsSharedLimitWithoutARow) {
    {
        std::lock_guard lock(store().mutex());
        const long long holder = standin::putAsset(
            store(), suid(), {{"name", "Holder"}, {"type", 2}, {"money", -1000}, {"credit", {{"limit", 5000}}}});
        // A hidden card is kept on the device from the hidden accounts' list.
        Asset second(uid);
        // The local copy takes the id the store handed out, so both sides mean the same card.
        second.id = standin::putAsset(
            store(), suid(),
            {{"name", "Second"}, {"type", 2}, {"money", -2000}, {"status", 2}, {"credit", {{"shareid", holder}}}});
        second.name = QStringLiteral("Second");
        second.type = Asset::Credit;
        second.money = -2000;
        second.status = Asset::Hidden;
        CreditInfo c;
        // The second card has no limit of its own; shareid points it at the holder's 5000.
        c.shareid = holder;
        second.creditInfo = c;
        AssetDao().insertOrReplace(second);
    }
    FakeAssetListView view;
    AssetListPresenter p(&view);
    run(p.doRefresh(true));
    ASSERT_EQ(p.stat().assets.size(), 1);
    // Both cards' debts add up, -1000 + -2000 = -3000, which leaves 5000 - 3000 = 2000 available.
    EXPECT_DOUBLE_EQ(*p.stat().assets[0].creditInfo->shareMoney, -3000);
    EXPECT_DOUBLE_EQ(p.stat().assets[0].getAvailable(), 2000);
}

TEST_F(AssetListTest, AResumeAsksAgainOnlyAfterAnHour) {
    seed();
    FakeAssetListView view;
    AssetListPresenter p(&view);
    run(p.doRefresh(true));
    const int asked = session->server().arrivedCount("asset/list");
    // The argument is in milliseconds: 59 minutes is 3,540,000, just short of the hour.
    p.onResumed(59 * 60'000);
    // That no request comes can only be shown by waiting a while, here 300 ms.
    EXPECT_FALSE(testenv::waitUntil([&] { return session->server().arrivedCount("asset/list") > asked; }, 300));
    p.onResumed(61 * 60'000);
    EXPECT_TRUE(testenv::waitUntil([&] { return session->server().arrivedCount("asset/list") == asked + 1; }));
}

TEST_F(AssetListTest, HidingWritesTheStoredRowAndTellsTheServer) {
    const standin::TrialAccounts ids = seed();
    FakeAssetListView view;
    AssetListPresenter p(&view);
    run(p.doRefresh(true));
    int refreshes = 0;
    const auto token = listen(events::assetRefreshLocal, [&] { ++refreshes; });
    Asset shown = p.stat().assets[0];
    ASSERT_EQ(shown.id, ids.card);
    // The fake view confirms by default, so the hide goes ahead at once without a dialog.
    p.askHide(shown);
    EXPECT_TRUE(testenv::waitUntil([&] { return session->server().arrivedCount("asset/visible") == 1; }));
    // The listener refers to the local counter, so it is removed while that counter still exists.
    unlisten(events::assetRefreshLocal, token);
    EXPECT_EQ(AssetDao().findById(ids.card)->status, Asset::Hidden);
    EXPECT_EQ(refreshes, 1);
    // The server flipped its copy too, so the next list leaves the card out.
    run(p.doRefresh(true));
    for (const Asset& a : p.stat().assets)
        EXPECT_NE(a.id, ids.card);
}

TEST_F(AssetListTest, AListNeverUndoesABillThatCouldNotBePushed) {
    const standin::TrialAccounts ids = seed();
    FakeAssetListView view;
    AssetListPresenter p(&view);
    run(p.doRefresh(true));
    const double before = localMoney(ids.cash);
    // A spend saved on this device, its balance moved locally, waiting to be pushed.
    Bill spend = Bill::newInstance(uid, Bill::Spend, std::nullopt, Clock::nowSeconds(), 12.34);
    spend.assetid = ids.cash;
    spend.cateid = 11;
    BillDao().insertOrReplace(spend);
    Asset cash = *AssetDao().findById(ids.cash);
    // The checks below repeat this Money expression, so both sides round alike; a balance of
    // 482.00 would become 469.66.
    cash.money = (Money::of(before) - Money::of(12.34)).value();
    AssetDao().update(cash);
    // Only the push is made to fail, so the server still holds the old balance, which must not
    // replace the local one.
    session->server().failNext({.path = "bill/syncall", .status = 500, .times = 10});
    run(p.doRefresh(true));
    EXPECT_DOUBLE_EQ(localMoney(ids.cash), (Money::of(before) - Money::of(12.34)).value());
    EXPECT_DOUBLE_EQ(serverMoney(ids.cash), before);
    // Once the push goes through, the server's balance is the device's.
    session->server().clearFailures();
    // A sync still in flight gets up to three seconds to end, so that the next refresh does not
    // overlap it.
    testenv::waitUntil([] { return !dataSyncerV2().syncing(); }, 3000);
    run(p.doRefresh(true));
    EXPECT_DOUBLE_EQ(serverMoney(ids.cash), localMoney(ids.cash));
    // Equal balances alone would also pass if the spend had been lost on both sides, so the amount
    // is pinned too.
    EXPECT_DOUBLE_EQ(localMoney(ids.cash), (Money::of(before) - Money::of(12.34)).value());
}

TEST_F(AssetListTest, GroupsOfOtherUsersOutliveTheRefresh) {
    seed();
    AssetGroup other;
    other.id = QStringLiteral("g-other");
    other.name = QStringLiteral("Other");
    other.userid = QStringLiteral("someone-else");
    AssetGroupDao().saveGroups(other.userid, {other});
    FakeAssetListView view;
    AssetListPresenter p(&view);
    run(p.doRefresh(true));
    // The refresh ran for the signed-in user, so this fails if it clears the group table for
    // everyone.
    EXPECT_EQ(AssetGroupDao().listAllGroups(other.userid).size(), 1);
}
