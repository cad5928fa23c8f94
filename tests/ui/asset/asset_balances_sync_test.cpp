// Balances agree after a sync: what the bill entry, the delete and the batch delete do to the
// local accounts, the stand-in does to its own on the push.
#include "asset_list_fixture.h"

#include "bean/category.h"
#include "core/bills/bill_batch_operations.h"
#include "core/network/api/baoxiao_api.h"
#include "core/network/api/bill_api.h"
#include "ui/bill/submit/calculate_panel_logic.h"
#include "ui/bill/submit/submit_bill_presenter.h"
#include "ui/parts/bill/bill_handler_logic.h"
#include "utils/events.h"

namespace asset_balances_sync_test_impl {

// Lets the presenter run without a page: its calls to the view do nothing, and a request to open
// the currency conversion is answered with false.
struct QuietEntryView : ISubmitBillView {
    void updateCalculateValue(const QString&) override {}
    void setRemarkText(const QString&) override {}
    void showFeeLayout(bool) override {}
    bool openCurrencyConvert(const std::optional<QString>&) override { return false; }
    void closePage() override {}
    void rebuild() override {}
};

} // namespace asset_balances_sync_test_impl

using namespace asset_balances_sync_test_impl;

// Each test enters bills through the real presenter, pushes them and compares accounts on both
// sides. The starting balances are read from the server at the top of a test, so the expected
// figures are differences and do not depend on the seeded amounts.
class BalancesAfterSync : public AssetListTest {
protected:
    void SetUp() override {
        AssetListTest::SetUp();
        // The accounts are seeded on the server first and then fetched by the forced refresh, so
        // the local side knows them before a bill is entered.
        ids = seed();
        run(list.doRefresh(true));
        _added = listen(events::billAdd, [this](const Bill& b) { added << b; });
    }
    void TearDown() override {
        // The listener writes to a member of this fixture, so it is removed first. The presenter
        // goes next, before the base class takes down what it works on.
        unlisten(events::billAdd, _added);
        entry.reset();
        AssetListTest::TearDown();
    }

    SubmitBillPresenter& open(SubmitBillArgs args = {}) {
        // Replaces the previous presenter, so a reference returned by an earlier call is no longer
        // valid. The empty startPush keeps a save from sending anything: the bill waits until the
        // test pushes it, which fixes the moment of the sync.
        entry = std::make_unique<SubmitBillPresenter>(&view, std::move(args),
                                                      SubmitBillPresenter::Deps{.startPush = [] {}});
        entry->start();
        entry->afterFirstFrame();
        return *entry;
    }
    void type(const QString& text) { entry->onKeypadChange(CalculatePanelLogic::calculateValue(text), text); }
    void spendCategory() {
        Category c(QStringLiteral("Food"), 0);
        c.id = 11;
        entry->categoryNotifier(0)->select(c);
        entry->onCategoryChosen(c);
    }
    // The second argument pair of a transfer is set in two ways: the paying account through the
    // presenter's own handler, the receiving one directly in its provider.
    void transfer(qint64 out, qint64 in) {
        entry->onSetAsset(2, AssetDao().findById(out));
        entry->inAssetProvider().update([&](std::optional<Asset>& v) { v = AssetDao().findById(in); });
    }
    Bill spend(const QString& amount, qint64 account) {
        open();
        spendCategory();
        entry->onAssetPicked(AssetDao().findById(account));
        type(amount);
        EXPECT_TRUE(entry->onSave(false));
        // The saved bill is known only from the billAdd event, whose listener appends it to this
        // list during the save.
        return added.last();
    }
    // Pushes, then refreshes the list from the server, as the page's forced refresh does.
    void syncAndCompare(const char* step) {
        EXPECT_TRUE(run(bill_batch_operations::pushWaitingBills())) << step;
        run(list.doRefresh(true));
        // Agreement alone does not show that the amount is right, since both sides could be wrong
        // alike. The tests therefore also compare the server's balance with their own sums.
        for (qint64 id : {ids.cash, ids.bank, ids.card, ids.debt})
            EXPECT_DOUBLE_EQ(localMoney(id), serverMoney(id)) << step << ", account " << id;
    }

    standin::TrialAccounts ids;
    // The presenters keep pointers to these views. Declaring each view before its presenter makes
    // sure that it is destroyed after it.
    FakeAssetListView listView;
    AssetListPresenter list{&listView};
    QuietEntryView view;
    std::unique_ptr<SubmitBillPresenter> entry;
    QList<Bill> added;

private:
    EventBus::Token _added{};
};

TEST_F(BalancesAfterSync, ASpendEditedThenDeleted) {
    const double cash = serverMoney(ids.cash);
    const Bill b = spend("12.34", ids.cash);
    syncAndCompare("spend");
    // Sums with cents go through Money, because plain doubles can drift in the last digits; whole
    // amounts such as the 20 below are subtracted directly.
    EXPECT_DOUBLE_EQ(serverMoney(ids.cash), (Money::of(cash) - Money::of(12.34)).value());
    // The bill is read again from the database, so that the edit starts from its state after the
    // sync. The new amount replaces the old one: the account ends 20 below its start, not 32.34.
    open({.editBill = *BillDao().findById(b.id)});
    type("20");
    ASSERT_TRUE(entry->onSave(false));
    syncAndCompare("edited");
    EXPECT_DOUBLE_EQ(serverMoney(ids.cash), cash - 20);
    run(bill_handler_logic::deleteLocally(*BillDao().findById(b.id)));
    syncAndCompare("deleted");
    EXPECT_DOUBLE_EQ(serverMoney(ids.cash), cash);
}

TEST_F(BalancesAfterSync, TransfersWithFeeAndCouponAndACardRepayment) {
    const double bank = serverMoney(ids.bank), cash = serverMoney(ids.cash), card = serverMoney(ids.card);
    open({.initType = 2});
    transfer(ids.bank, ids.cash);
    type("95");
    // Amounts go to whichever field is active, so 95 has to be typed before the switch and the fee
    // of 5 after it. The bank then pays 95 and cash receives 90.
    entry->switchFee();
    type("5");
    ASSERT_TRUE(entry->onSave(false));
    syncAndCompare("fee");
    open({.initType = 2});
    transfer(ids.bank, ids.cash);
    type("95");
    // A coupon works the other way round from a fee: the bank pays only 90 and cash receives the
    // full 95.
    entry->switchCoupon();
    type("5");
    ASSERT_TRUE(entry->onSave(false));
    syncAndCompare("coupon");
    open({.initType = 2});
    transfer(ids.bank, ids.card);
    entry->onRepaymentChanged(true);
    type("1200");
    ASSERT_TRUE(entry->onSave(false));
    syncAndCompare("repayment");
    // Together the three transfers take 95 + 90 + 1200 = 1385 from the bank. Cash gains 90 + 95 =
    // 185, and the repayment raises the card by 1200.
    EXPECT_DOUBLE_EQ(serverMoney(ids.bank), bank - 95 - 90 - 1200);
    EXPECT_DOUBLE_EQ(serverMoney(ids.cash), cash + 90 + 95);
    EXPECT_DOUBLE_EQ(serverMoney(ids.card), card + 1200);
}

TEST_F(BalancesAfterSync, ABatchDeleteOfTwoSpends) {
    const double cash = serverMoney(ids.cash), card = serverMoney(ids.card);
    // The two spends use different accounts and amounts, so a delete that gave both sums to one
    // account, or swapped them, would show.
    const Bill a = spend("10.10", ids.cash);
    const Bill b = spend("20.20", ids.card);
    syncAndCompare("spends");
    const bill_batch_operations::Outcome outcome =
        run(bill_batch_operations::deleteBills({*BillDao().findById(a.id), *BillDao().findById(b.id)}));
    EXPECT_EQ(outcome.kind, bill_batch_operations::Outcome::Kind::Done);
    syncAndCompare("batch delete");
    EXPECT_DOUBLE_EQ(serverMoney(ids.cash), cash);
    EXPECT_DOUBLE_EQ(serverMoney(ids.card), card);
}

// The server's own bills, refunds and reimbursement records, move accounts by the same rules that
// undo them when their source bill goes.
TEST_F(BalancesAfterSync, RefundsAndReimbursementsAreUndoneByTheRulesThatAppliedThem) {
    const double cash = serverMoney(ids.cash), bank = serverMoney(ids.bank);
    const Bill source = spend("100", ids.cash);
    const Bill second = spend("50", ids.cash);
    // The bills have to reach the server first, because the refund and the reimbursement are made
    // there and refer to them by id.
    ASSERT_TRUE(run(bill_batch_operations::pushWaitingBills()));
    const qint64 now = Clock::nowSeconds();
    BillAPI api;
    APIResult r =
        run(api.refund(uid, source.id, BillAPI::buildRefundValues({.money = 30, .time = now, .assetid = ids.bank})));
    ASSERT_TRUE(r.isSuccess());
    EXPECT_DOUBLE_EQ(serverMoney(ids.bank), bank + 30);
    // The reply lists bills, among which the refund is the one of type 20. Its id is needed below,
    // where passing it as billid changes this refund instead of adding another.
    qint64 refundId = 0;
    for (const Bill& b : r.dataAs<QList<Bill>>().value_or(QList<Bill>()))
        if (b.type == 20) refundId = b.id;
    ASSERT_GT(refundId, 0);
    // Edited into another account at another amount: the first account gets back what it had.
    r = run(
        api.refund(uid, source.id,
                   BillAPI::buildRefundValues({.money = 40, .time = now, .billid = refundId, .assetid = ids.cash})));
    ASSERT_TRUE(r.isSuccess());
    // The edit takes the 30 back out of the bank and puts 40 into cash. After the spends of 100
    // and 50, cash is therefore 110 below its start.
    EXPECT_DOUBLE_EQ(serverMoney(ids.bank), bank);
    EXPECT_DOUBLE_EQ(serverMoney(ids.cash), (Money::of(cash) - Money::of(150) + Money::of(40)).value());
    // A refund in dollars gives the account what the conversion made of it.
    nlohmann::ordered_json usd = BillAPI::buildRefundValues({.money = 10, .time = now, .assetid = ids.bank});
    // The target value tv is what counts for the account: the bank rises by 71.55, not by the 10
    // in the money field.
    usd["currency"] = {{"ss", "USD"}, {"sv", 10}, {"ts", "CNY"}, {"tv", 71.55}};
    ASSERT_TRUE(run(api.refund(uid, source.id, usd)).isSuccess());
    EXPECT_DOUBLE_EQ(serverMoney(ids.bank), (Money::of(bank) + Money::of(71.55)).value());

    // A reimbursement into the bank card, cancelled, then made again.
    BaoxiaoAPI bx;
    const nlohmann::ordered_json amounts = BaoxiaoAPI::buildAmounts({{.billId = second.id, .money = 50.25}});
    ASSERT_TRUE(run(bx.baoxiao(uid, ids.bank, now, std::nullopt, amounts, {}, std::nullopt)).isSuccess());
    EXPECT_DOUBLE_EQ(serverMoney(ids.bank), (Money::of(bank) + Money::of(71.55) + Money::of(50.25)).value());
    // Cancelling names the bill that was reimbursed, not the reimbursement record. The bank loses
    // just the 50.25 and keeps the refund of 71.55.
    ASSERT_TRUE(run(bx.cancelBaoXiao(uid, {second.id})).isSuccess());
    EXPECT_DOUBLE_EQ(serverMoney(ids.bank), (Money::of(bank) + Money::of(71.55)).value());
    // Made once more so that the second bill still has a live reimbursement when it is deleted,
    // and its undoing is tested as well.
    ASSERT_TRUE(run(bx.baoxiao(uid, ids.bank, now, std::nullopt, amounts, {}, std::nullopt)).isSuccess());

    // Both sources deleted and pushed: every account is where it started.
    run(list.doRefresh(true));
    run(bill_handler_logic::deleteLocally(*BillDao().findById(source.id)));
    run(bill_handler_logic::deleteLocally(*BillDao().findById(second.id)));
    ASSERT_TRUE(run(bill_batch_operations::pushWaitingBills()));
    // Cash gets back 100 and 50 and gives up the refund of 40, which cancels the 110 it was short.
    // The bank gives up 71.55 and 50.25.
    EXPECT_DOUBLE_EQ(serverMoney(ids.cash), cash);
    EXPECT_DOUBLE_EQ(serverMoney(ids.bank), bank);
}
