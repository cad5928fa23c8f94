/*
 * Runs the bill entry form from typed input through onSave and checks what comes out: the stored
 * bill, the account balances, the change notifications and whether the form closes. A test opens
 * the form, sets a category or accounts, types an amount and saves; switchFee and switchCoupon
 * send the typing that follows to another amount. The storedSpend and storedTransfer helpers write
 * a bill row without moving a balance. The edit tests therefore start from untouched accounts, and
 * their expected balances show just the difference made by the edit.
 */
#include "entry_fixture.h"

#include "generated/s.h"

#include <cmath>

namespace submit_bill_save_test {

// Goes straight to BillDao, so the account still holds its full balance afterwards. A test that
// edits this bill counts from there: with 1000 in the account, raising 50 to 80 leaves 970, not
// 920.
Bill storedSpend(qint64 id, int type, double money, qint64 assetId, qint64 cateId = 11) {
    Bill b;
    b.id = id;
    b.userid = "u1";
    b.type = type;
    b.money = money;
    b.assetid = assetId;
    b.cateid = cateId;
    b.bookId = -1;
    b.time = QDateTime(QDate(2026, 6, 1), QTime(9, 0)).toSecsSinceEpoch();
    b.status = 1;
    BillDao().insertOrReplace(b);
    return b;
}

// Like storedSpend, this leaves both balances as they were. A fee of 0 skips setFeeOrCoupon, so
// such a bill keeps whatever fee a new Bill starts with.
Bill storedTransfer(qint64 id, int type, double money, qint64 from, qint64 target, double fee = 0) {
    Bill b;
    b.id = id;
    b.userid = "u1";
    b.type = type;
    b.money = money;
    b.fromid = from;
    b.targetid = target;
    b.bookId = -1;
    b.time = QDateTime(QDate(2026, 6, 1), QTime(9, 0)).toSecsSinceEpoch();
    if (fee != 0) b.setFeeOrCoupon(fee);
    BillDao().insertOrReplace(b);
    return b;
}

} // namespace submit_bill_save_test

using namespace submit_bill_save_test;

TEST_F(EntryTest, SpendWithACouponStoresTheNetAmountAndMovesTheAccount) {
    open();
    chooseCategory(category(11, 0));
    p().onAssetPicked(asset(1));
    type("100");
    // From here the typed digits go to the coupon, so the total has to be typed first.
    p().switchCoupon();
    type("1");
    ASSERT_TRUE(p().onSave(false));
    ASSERT_EQ(storedBills().size(), 1);
    const Bill b = storedBills().first();
    EXPECT_DOUBLE_EQ(b.money, 99);
    // Fee and coupon share one field and the sign tells them apart: a fee is positive, a coupon
    // negative. Money already has the coupon taken off, 100 - 1 = 99, and the account pays that
    // net amount: 1000 - 99 = 901.
    EXPECT_DOUBLE_EQ(b.extra->transfee, -1);
    EXPECT_EQ(b.status, Bill::Changed);
    EXPECT_EQ(b.assetid, 1);
    EXPECT_EQ(b.cateid, 11);
    EXPECT_DOUBLE_EQ(balance(1), 901);
    EXPECT_EQ(assetEvents, QList<qint64>{1});
    EXPECT_EQ(refreshLocal, 1);
    EXPECT_EQ(added.size(), 1);
    EXPECT_EQ(pushes, 1);
    EXPECT_EQ(view.closes, 1);
}

// Money is the total less the fee or the coupon in both cases, but the two sides move differently.
// A fee is lost on the way: 1000 leaves, 998 arrives. A coupon lowers what the paying side gives:
// 996 leaves, 1000 arrives.
TEST_F(EntryTest, TransferAmountsFollowFeeAndCoupon) {
    struct Case {
        const char* total;
        const char* fee;
        const char* coupon;
        double money;
        double transfee;
        double outChange;
        double inChange;
    };
    const Case cases[] = {
        {"1000", "2", nullptr, 998, 2, -1000, 998},
        {"1000", nullptr, "4", 996, -4, -996, 1000},
        {"100", "100", nullptr, 0, 100, -100, 0}, // a fee equal to the total is accepted
        {"100", nullptr, nullptr, 100, 0, -100, 100},
    };
    // The accounts are not reset between rows, so these carry the running balances and a row is
    // checked by its change alone.
    qint64 outBefore = 5000;
    qint64 inBefore = 1000;
    for (const Case& c : cases) {
        open({.initType = 2});
        chooseTransfer(2, 1);
        type(c.total);
        if (c.fee) {
            p().switchFee();
            type(c.fee);
        }
        if (c.coupon) {
            p().switchCoupon();
            type(c.coupon);
        }
        ASSERT_TRUE(p().onSave(false)) << c.total;
        const Bill b = added.last();
        EXPECT_DOUBLE_EQ(b.money, c.money) << c.total;
        EXPECT_DOUBLE_EQ(b.extra->transfee, c.transfee);
        EXPECT_EQ(b.fromid, 2);
        EXPECT_EQ(b.targetid, 1);
        EXPECT_EQ(b.descinfo, "Bank->Cash");
        EXPECT_DOUBLE_EQ(balance(2), outBefore + c.outChange);
        EXPECT_DOUBLE_EQ(balance(1), inBefore + c.inChange);
        outBefore = balance(2);
        inBefore = balance(1);
    }
    EXPECT_EQ(billCount(), 4);
}

// The order of the refusals matters here: a missing amount is reported before a missing category
// or account, the transfer-out account before the transfer-in one, and the equal-accounts check
// comes last. Later steps therefore fill in one more field on the same open form to reach the next
// message.
TEST_F(EntryTest, RefusedSavesChangeNothingAndSayWhy) {
    // A fee above the total.
    open({.initType = 2});
    chooseTransfer(2, 1);
    type("100");
    p().switchFee();
    // One cent over the total is refused, while TransferAmountsFollowFeeAndCoupon accepts a fee
    // equal to it.
    type("100.01");
    EXPECT_FALSE(p().onSave(false));
    EXPECT_EQ(toasts().last(), S::of().bill_fee_can_not_than_total_money());
    // A coupon above a spend.
    open();
    chooseCategory(category(11, 0));
    type("3");
    p().switchCoupon();
    type("5");
    EXPECT_FALSE(p().onSave(false));
    EXPECT_EQ(toasts().last(), S::of().bill_coupon_can_not_than_total_money());
    // Nothing typed: the text of the tab.
    open({.initType = 2});
    EXPECT_FALSE(p().onSave(false));
    EXPECT_EQ(toasts().last(), S::of().transfer_out_value_empty());
    open();
    EXPECT_FALSE(p().onSave(false));
    EXPECT_EQ(toasts().last(), S::of().alert_no_money());
    // No category; no accounts; the same account twice.
    type("5");
    EXPECT_FALSE(p().onSave(false));
    EXPECT_EQ(toasts().last(), S::of().error_no_category());
    open({.initType = 2});
    type("5");
    EXPECT_FALSE(p().onSave(false));
    EXPECT_EQ(toasts().last(), S::of().error_no_transfer_out_asset());
    p().onSetAsset(2, asset(2));
    EXPECT_FALSE(p().onSave(false));
    EXPECT_EQ(toasts().last(), S::of().error_no_transfer_in_asset());
    // Writing the provider directly puts the same account on both sides without passing through
    // the transfer page, which refuses that choice itself, so the check inside onSave is the one
    // tested.
    p().inAssetProvider().update([&](std::optional<Asset>& v) { v = asset(2); });
    EXPECT_FALSE(p().onSave(false));
    EXPECT_EQ(toasts().last(), S::of().transfer_asset_can_not_same());

    // These totals cover the refused saves of the whole test together, so a single one that stored
    // something would show up here.
    EXPECT_EQ(billCount(), 0);
    EXPECT_DOUBLE_EQ(balance(1), 1000);
    EXPECT_DOUBLE_EQ(balance(2), 5000);
    EXPECT_TRUE(assetEvents.isEmpty());
    EXPECT_EQ(pushes, 0);
    EXPECT_EQ(view.closes, 0);
}

// On the same account just the difference moves: 1000 - (80 - 50) = 970. With a new account the
// old one gets its 50 back, 1050, and the new one pays the full 80, 4920. An unchanged amount
// moves nothing and sends no account event.
TEST_F(EntryTest, EditingASpendGivesTheOldAmountBackByDifference) {
    struct Case {
        const char* what;
        const char* amount;
        qint64 account;
        double cash;
        double bank;
        QList<qint64> events;
    };
    const Case cases[] = {
        {"50 to 80 on the same account", "80", 1, 970, 5000, {1}},
        {"moved to the bank", "80", 2, 1050, 4920, {1, 2}},
        {"only the remark", "50", 1, 1000, 5000, {}},
    };
    for (const Case& c : cases) {
        // Balances and counters start afresh for each row, and the bill is written again under id
        // 7, which is why a single bill remains at the end.
        putAsset(1, "Cash", 1000, Asset::Cash);
        putAsset(2, "Bank", 5000, Asset::Cash);
        assetEvents.clear();
        refreshLocal = 0;
        const Bill old = storedSpend(7, 0, 50, 1);
        open({.editBill = old});
        EXPECT_EQ(p().moneyText(), "50.00");
        chooseCategory(category(11, 0));
        // Without a pick, the account loaded from the bill stays in place.
        if (c.account != 1) p().onAssetPicked(asset(c.account));
        type(c.amount);
        p().setRemark("  lunch  ");
        ASSERT_TRUE(p().onSave(false)) << c.what;
        const Bill b = *storedBill(7);
        EXPECT_DOUBLE_EQ(b.money, CalculatePanelLogic::calculateValue(c.amount));
        EXPECT_EQ(b.remark, "lunch");
        EXPECT_EQ(b.createtime, old.createtime) << "an edit keeps the bill";
        EXPECT_DOUBLE_EQ(balance(1), c.cash) << c.what;
        EXPECT_DOUBLE_EQ(balance(2), c.bank) << c.what;
        EXPECT_EQ(assetEvents, c.events) << c.what;
        // The refresh comes once per save, even when two accounts changed, and not at all when no
        // balance moved.
        EXPECT_EQ(refreshLocal, c.events.isEmpty() ? 0 : 1) << c.what;
        // The edited list is not cleared between rows, so its size must be the row's index plus
        // one. The pointer subtraction needs c to be a reference into cases, not a copy.
        EXPECT_EQ(edited.size(), &c - cases + 1);
    }
    EXPECT_TRUE(added.isEmpty());
    EXPECT_EQ(billCount(), 1);
}

// Its account cannot change, but its amount can: the account follows the new amount, so that a
// later delete gives back what was taken.
TEST_F(EntryTest, AReimbursedSpendKeepsItsAccountAndTheAccountFollowsTheNewAmount) {
    Bill old = storedSpend(8, 5, 50, 1);
    old.ensureExtra().bxs = IdAmountMap{{99, 50.0}};
    // storedSpend wrote the row before bxs was set, so it is stored again under the same id.
    BillDao().insertOrReplace(old);
    open({.editBill = old});
    // The call does more than answer: when it refuses, it also raises the toast checked next.
    EXPECT_FALSE(p().mayChooseAsset());
    EXPECT_EQ(toasts().last(), "已经报销账单，暂不支持修改资产");
    chooseCategory(category(11, 0));
    type("70");
    ASSERT_TRUE(p().onSave(false));
    EXPECT_DOUBLE_EQ(storedBill(8)->money, 70);
    EXPECT_EQ(storedBill(8)->type, 5);
    EXPECT_EQ(storedBill(8)->assetid, 1);
    // The extra 20 is taken from the account: 1000 - (70 - 50) = 980.
    EXPECT_DOUBLE_EQ(balance(1), 980);
    EXPECT_EQ(assetEvents, (QList<qint64>{1}));
    EXPECT_EQ(refreshLocal, 1);
}

TEST_F(EntryTest, EditingATransferMovesBothSidesByTheirDifference) {
    const Bill old = storedTransfer(9, 2, 100, 2, 1);
    open({.editBill = old});
    EXPECT_EQ(p().getChooseAsset(), std::nullopt) << "the transfer tab loads the accounts";
    // An edited transfer opens with no accounts set in the form, so the test supplies both before
    // saving.
    chooseTransfer(2, 1);
    type("120");
    ASSERT_TRUE(p().onSave(false));
    // The raise from 100 to 120 moves 20 more: 5000 - 20 on the paying side and 1000 + 20 on the
    // receiving side. The paying account is announced first.
    EXPECT_DOUBLE_EQ(balance(2), 4980);
    EXPECT_DOUBLE_EQ(balance(1), 1020);
    EXPECT_EQ(assetEvents, (QList<qint64>{2, 1}));
    EXPECT_EQ(edited.size(), 1);
}

TEST_F(EntryTest, AnEditedTransferWhoseOldAccountIsGoneSkipsIt) {
    // Account 77 does not exist, so there is nobody to give the old 100 back to. Account 2 is new
    // to the bill and pays the full amount, 5000 - 100 = 4900, while account 1 receives the same
    // 100 as before and nets to zero.
    const Bill old = storedTransfer(10, 2, 100, 77, 1);
    open({.editBill = old});
    chooseTransfer(2, 1);
    type("100");
    ASSERT_TRUE(p().onSave(false));
    EXPECT_DOUBLE_EQ(balance(2), 4900);
    EXPECT_DOUBLE_EQ(balance(1), 1000);
    EXPECT_EQ(assetEvents, (QList<qint64>{2})) << "the target did not change";
}

TEST_F(EntryTest, OnlyANewRepaymentMovesTheCardsLastRepaymentTime) {
    const qint64 now = Clock::nowSeconds();
    // A card without a last repayment time takes the bill's.
    open({.initType = 2});
    chooseTransfer(2, 3);
    p().onRepaymentChanged(true);
    type("200");
    ASSERT_TRUE(p().onSave(false));
    EXPECT_EQ(added.last().type, 3);
    EXPECT_EQ(asset(3).lastPayTime, now);
    EXPECT_DOUBLE_EQ(balance(3), 0);
    // An older time moves on; a later one stays.
    Asset card = asset(3);
    // This lies ahead of the new bill's time, so the save must not pull it back.
    card.lastPayTime = now + 1000;
    AssetDao().insertOrReplace(card);
    open({.initType = 2});
    chooseTransfer(2, 3);
    p().onRepaymentChanged(true);
    type("10");
    ASSERT_TRUE(p().onSave(false));
    EXPECT_EQ(asset(3).lastPayTime, now + 1000);
    // An edit leaves it.
    card.lastPayTime = 5;
    // Writing the card back also undoes the 10 repaid by the second bill. The edit from 10 to 20
    // then adds its difference to zero, which gives the 10 expected below.
    card.money = 0;
    AssetDao().insertOrReplace(card);
    open({.editBill = added.last()});
    chooseTransfer(2, 3);
    type("20");
    ASSERT_TRUE(p().onSave(false));
    EXPECT_EQ(asset(3).lastPayTime, 5);
    EXPECT_DOUBLE_EQ(balance(3), 10);
}

TEST_F(EntryTest, AddAnotherStoresAndStartsTheNextBill) {
    open();
    chooseCategory(category(11, 0));
    p().onAssetPicked(asset(1));
    p().onBillFlagResult(true, 1);
    p().setRemark("coffee");
    // Kept to show that the next bill is placed one second after this one.
    const QDateTime t0 = p().chosenTime();
    type("10");
    ASSERT_TRUE(p().onSave(true));
    EXPECT_DOUBLE_EQ(balance(1), 990);
    EXPECT_EQ(toasts().last(), "记录成功");
    EXPECT_EQ(p().moneyText(), "0");
    EXPECT_EQ(p().feeText(), "0");
    EXPECT_EQ(p().couponText(), "0");
    EXPECT_EQ(p().remark(), "");
    EXPECT_EQ(view.remark, "");
    EXPECT_EQ(p().chosenTime(), t0.addSecs(1));
    EXPECT_EQ(p().getChooseAsset()->id, 1) << "the account stays";
    EXPECT_EQ(p().billFlag(), 1) << "the flag bits stay";
    EXPECT_EQ(view.closes, 0);

    // No category is chosen again, so this save passes because the first choice is kept along with
    // the account and the flag.
    type("10");
    ASSERT_TRUE(p().onSave(true));
    // A save that counted from the account as it was picked, at 1000, would store 990 a second
    // time.
    EXPECT_DOUBLE_EQ(balance(1), 980) << "the second bill moves the stored balance again";
    ASSERT_EQ(added.size(), 2);
    EXPECT_NE(added[0].id, added[1].id);
    EXPECT_EQ(added[1].time, added[0].time + 1);
    EXPECT_EQ(added[1].remark, std::nullopt);
    EXPECT_TRUE(added[1].isNotCount());
    EXPECT_EQ(billCount(), 2);
}

TEST_F(EntryTest, AFailedWriteStoresNothingAndKeepsTheInput) {
    // The trigger blocks the account write and leaves the bill table free, so a bill count of 0
    // means that a bill does not outlast its failed balance update.
    db().exec("CREATE TRIGGER refuse BEFORE INSERT ON user_asset BEGIN SELECT RAISE(ABORT, 'no'); END");
    open();
    chooseCategory(category(11, 0));
    p().onAssetPicked(asset(1));
    type("12.5+3");
    EXPECT_FALSE(p().onSave(false));
    EXPECT_EQ(toasts().last(), S::of().common_error_failed());
    EXPECT_EQ(billCount(), 0);
    EXPECT_DOUBLE_EQ(balance(1), 1000);
    EXPECT_TRUE(assetEvents.isEmpty());
    EXPECT_TRUE(added.isEmpty());
    EXPECT_EQ(pushes, 0);
    EXPECT_EQ(view.closes, 0);
    EXPECT_EQ(p().moneyText(), "12.5+3");

    db().exec("DROP TRIGGER refuse");
    // The same form must be able to save once the cause is gone; a failure may not lock it as a
    // success does. 12.5 + 3 is 15.5, leaving 984.5.
    ASSERT_TRUE(p().onSave(false));
    EXPECT_EQ(billCount(), 1);
    EXPECT_DOUBLE_EQ(balance(1), 984.5);
}

// After one successful save the form refuses further ones, whether or not another bill was asked
// for. For the edit, 10 to 30 takes 20 once: 990 - 20 = 970.
TEST_F(EntryTest, RepeatedEntersStoreOneBill) {
    open();
    chooseCategory(category(11, 0));
    p().onAssetPicked(asset(1));
    type("10");
    EXPECT_TRUE(p().onSave(false));
    EXPECT_FALSE(p().onSave(false));
    EXPECT_FALSE(p().onSave(true));
    EXPECT_EQ(billCount(), 1);
    EXPECT_DOUBLE_EQ(balance(1), 990);

    const Bill old = added.first();
    open({.editBill = old});
    chooseCategory(category(11, 0));
    type("30");
    for (int i = 0; i < 3; ++i)
        p().onSave(false);
    EXPECT_EQ(billCount(), 1);
    EXPECT_DOUBLE_EQ(balance(1), 970) << "the old amount is given back once";
    EXPECT_EQ(edited.size(), 1);
}

TEST_F(EntryTest, ACopyIsANewBillWithoutItsReimbursementLinks) {
    Bill src = storedSpend(12, 5, 40, 1);
    src.ensureExtra().bxs = IdAmountMap{{99, 40.0}};
    src.ensureExtra().flag = 2;
    src.images = QStringList{"abc"};
    BillDao().insertOrReplace(src);
    open({.editBill = src, .isCopy = true});
    EXPECT_EQ(p().chosenTime(), Clock::now()) << "a copy starts at the present time";
    chooseCategory(category(11, 0));
    // No amount is typed, so the 40 comes from the source bill. The source never moved the
    // balance, hence 1000 - 40 = 960.
    ASSERT_TRUE(p().onSave(false));
    ASSERT_EQ(added.size(), 1);
    const Bill b = added.first();
    EXPECT_NE(b.id, 12);
    EXPECT_EQ(b.createtime, Clock::nowSeconds());
    EXPECT_FALSE(b.extra->bxs);
    EXPECT_EQ(b.extra->flag, 2);
    EXPECT_EQ(b.images, QStringList{"abc"});
    EXPECT_DOUBLE_EQ(balance(1), 960);
    EXPECT_EQ(billCount(), 2);
}

TEST_F(EntryTest, AnAutomaticBillGetsANewIdAndReachesTheCallback) {
    Bill prefilled = storedSpend(13, 0, 25, -1);
    // The prefilled bill now exists in memory alone, still carrying id 13, which the save must
    // replace.
    BillDao().remove(13);
    QList<Bill> handed;
    // The callback writes to a local list by reference, so it may run only while this test body is
    // active.
    open({.editBill = prefilled, .fromAuto = true, .afterSave = [&](const Bill& b) { handed << b; }});
    EXPECT_EQ(p().tabTitles().size(), 3) << "automatic recording shows every tab";
    EXPECT_FALSE(p().addAnotherEnabled());
    chooseCategory(category(11, 0));
    ASSERT_TRUE(p().onSave(false));
    ASSERT_EQ(handed.size(), 1);
    EXPECT_NE(handed.first().id, 13);
    EXPECT_EQ(added.size(), 1);
}
