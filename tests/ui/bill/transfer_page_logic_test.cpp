/*
 * Checks how the transfer tab fills its two accounts and how they decide between a plain transfer,
 * type 2, and a repayment, type 3. The tab helper opens the form first and then builds a
 * TransferPageLogic on the form's own account providers, so both work on the same accounts.
 * Repayment changes travel back through onRepayment to the form, where the tests read them as the
 * bill type.
 */
#include "entry_fixture.h"

#include "generated/s.h"
#include "ui/bill/submit/transfer_page_logic.h"
#include "utils/kv.h"

namespace transfer_page_logic_test {

// Returns the bill without storing it. Tests that need it in the database insert it themselves,
// and the time decides which transfer counts as the latest.
Bill transferBill(qint64 id, int type, qint64 from, qint64 target, qint64 time) {
    Bill b;
    b.id = id;
    b.userid = "u1";
    b.type = type;
    b.money = 10;
    b.fromid = from;
    b.targetid = target;
    b.bookId = -1;
    b.time = time;
    return b;
}

} // namespace transfer_page_logic_test

using namespace transfer_page_logic_test;

class TransferTest : public EntryTest {
protected:
    void TearDown() override {
        // The mark that the tip was shown is kept in KV and would silence the tip in the next
        // test.
        KV::removeSys(TransferPageLogic::kTipsKey);
        // The logic uses the form's providers, so it goes before the base class tears down.
        _logic.reset();
        EntryTest::TearDown();
    }
    // The returned reference is good until the next call, which replaces the logic. An initType
    // passed by the caller is overwritten with the type of the loaded bill, or 2 without one.
    TransferPageLogic& tab(SubmitBillArgs args = {}) {
        args.initType = args.editBill ? args.editBill->type : 2;
        open(args);
        // Can be read only after open, since it asks the form just opened. A copy counts as
        // editing too.
        const bool editing = p().isEdit() || p().isCopy();
        _logic = std::make_unique<TransferPageLogic>(
            p().outAssetProvider(), p().inAssetProvider(),
            TransferPageLogic::Args{.initAssetId = args.initAssetId,
                                    .transferInAssetId = args.transferInAssetId,
                                    .loadBill = args.editBill,
                                    .editing = editing,
                                    .onRepayment = [this](bool on) { p().onRepaymentChanged(on); },
                                    .showTips = [this] { ++tips; },
                                    .rebuild = {}});
        _logic->start();
        return *_logic;
    }
    int tips = 0;

private:
    std::unique_ptr<TransferPageLogic> _logic;
};

TEST_F(TransferTest, ANewTransferStartsFromTheLastShownTransferOutAccount) {
    BillDao().insertOrReplace(transferBill(1, 2, 2, 1, 100));
    auto& t = tab();
    EXPECT_EQ(t.outAsset()->id, 2);
    EXPECT_FALSE(t.inAsset());

    putAsset(4, "Hidden", 10, Asset::Cash, Asset::Hidden);
    // This bill is later than the first, 200 against 100, so its hidden account is the one
    // considered. The search does not fall back to account 2 from the older bill.
    BillDao().insertOrReplace(transferBill(2, 3, 4, 3, 200));
    auto& hidden = tab();
    EXPECT_FALSE(hidden.outAsset()) << "a hidden account is skipped";
    EXPECT_FALSE(hidden.inAsset());
}

TEST_F(TransferTest, ACardOnTheInSideMakesARepaymentWithOneTip) {
    auto& t = tab({.transferInAssetId = 3});
    EXPECT_EQ(t.inAsset()->id, 3);
    EXPECT_TRUE(t.offered());
    EXPECT_TRUE(t.repaymentOn());
    EXPECT_EQ(p().getBillType(), 3);
    EXPECT_EQ(tips, 1);
    EXPECT_TRUE(KV::getSysBool(TransferPageLogic::kTipsKey));

    // The second argument names the side: false is transfer-in, true is transfer-out.
    t.onSetAsset(asset(1), false);
    EXPECT_FALSE(t.offered()) << "cash is a plain transfer";
    EXPECT_EQ(p().getBillType(), 2);
    t.onSetAsset(asset(3), false);
    EXPECT_EQ(p().getBillType(), 3);
    EXPECT_EQ(tips, 1) << "once per installation";
    // The form and logic are new here, so what holds the tip back is the mark in KV.
    auto& again = tab({.transferInAssetId = 3});
    EXPECT_TRUE(again.repaymentOn());
    EXPECT_EQ(tips, 1);
}

TEST_F(TransferTest, SwappingMovesTheCardOutAndEndsTheRepayment) {
    auto& t = tab({.initAssetId = 2});
    EXPECT_EQ(t.outAsset()->id, 2);
    t.onSetAsset(asset(3), false);
    EXPECT_EQ(p().getBillType(), 3);
    // After the swap the bank is on the receiving side, so the repayment offer ends and the form
    // must hear of it.
    t.switchAsset();
    EXPECT_EQ(t.outAsset()->id, 3);
    EXPECT_EQ(t.inAsset()->id, 2);
    EXPECT_FALSE(t.offered());
    EXPECT_EQ(p().getBillType(), 2);
}

TEST_F(TransferTest, TheSameAccountOnBothSidesIsRefused) {
    auto& t = tab({.initAssetId = 2});
    t.onSetAsset(asset(1), false);
    t.onSetAsset(asset(2), false);
    EXPECT_EQ(toasts().last(), S::of().transfer_asset_can_not_same());
    EXPECT_EQ(t.inAsset()->id, 1) << "the earlier transfer-in account stays";
    // The same rule from the other side: account 1 is already receiving, so account 2 keeps
    // paying.
    t.onSetAsset(asset(1), true);
    EXPECT_EQ(t.outAsset()->id, 2);
}

TEST_F(TransferTest, AnEditedRepaymentKeepsItsTypeUntilSwitchedOff) {
    const Bill old = transferBill(5, 3, 2, 3, 100);
    BillDao().insertOrReplace(old);
    auto& t = tab({.editBill = old});
    EXPECT_EQ(t.outAsset()->id, 2);
    EXPECT_EQ(t.inAsset()->id, 3);
    EXPECT_TRUE(t.repaymentOn());
    EXPECT_EQ(tips, 0) << "never when editing";
    t.toggleIsHuanKuan();
    EXPECT_EQ(p().getBillType(), 2);
    type("10");
    ASSERT_TRUE(p().onSave(false));
    EXPECT_EQ(storedBill(5)->type, 2);

    // Not stored: the accounts are taken from the bill passed in. Its type 2 is respected, so the
    // card offers the repayment mark without switching it on, unlike in a new transfer.
    const Bill gone = transferBill(6, 2, 77, 3, 100);
    auto& partly = tab({.editBill = gone});
    EXPECT_FALSE(partly.outAsset()) << "a vanished account is skipped";
    EXPECT_EQ(partly.inAsset()->id, 3);
    EXPECT_TRUE(partly.offered()) << "an edit into a card offers the mark";
    EXPECT_FALSE(partly.repaymentOn());
}

TEST_F(TransferTest, AnAutomaticTransferLoadsItsAccounts) {
    const Bill prefilled = transferBill(7, 3, 2, 3, 100);
    open({.editBill = prefilled, .fromAuto = true});
    // Loads a bill with editing set to false, and the accounts must still come from that bill. As
    // a local object the logic is gone before TearDown runs.
    TransferPageLogic t(
        p().outAssetProvider(), p().inAssetProvider(),
        {.loadBill = prefilled, .editing = false, .onRepayment = [this](bool on) { p().onRepaymentChanged(on); }});
    t.start();
    EXPECT_EQ(t.outAsset()->id, 2);
    EXPECT_EQ(t.inAsset()->id, 3);
    EXPECT_EQ(p().getBillType(), 3);
}
