#include "saving_fixture.h"

#include "core/api_configs.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/saving_plan_dao.h"
#include "ui/savingplan/deposit/saving_plan_deposit_presenter.h"
#include "ui/savingplan/details/saving_detail_presenter.h"
#include "utils/events.h"
#include "utils/kv.h"

namespace saving_deposit_test_impl {

class SavingDepositTest : public SavingTest {
protected:
    SavingPlan plan() {
        // Submits the plan on the first call and keeps it, so later calls in a test refer to the
        // same planid. Clearing _plan makes the next call create a new one.
        if (_plan.planid.isEmpty()) _plan = made(weekly(QDateTime(QDate(2026, 1, 5), QTime(0, 0)).toSecsSinceEpoch()));
        return _plan;
    }
    nlohmann::ordered_json sentBillInfo() {
        // The bill travels as JSON text inside one form field. If the field was not sent, the text
        // is empty and parse throws.
        return nlohmann::ordered_json::parse(sentFields("saving/deposit")["billInfo"]);
    }
    SavingPlan _plan;
};

// Records what the detail presenter hands its page.
class NullDetailView : public SavingDetailView {
public:
    void onGetData(const SavingPlan&, const QList<SavingTransaction>& e) override { entries = e; }
    void refreshDetailPage() override { ++refreshed; }
    bool detailShown() const override { return true; }
    void showLevelAlert(int, const QString&) override {}
    QList<SavingTransaction> entries;
    int refreshed = 0;
};

} // namespace saving_deposit_test_impl

using namespace saving_deposit_test_impl;

TEST_F(SavingDepositTest, APlannedCellPrefillsItsDayAndItsAmountAsTyped) {
    SavingPlan daily;
    daily.name = "Daily";
    daily.mode = SavingsMode::daily365;
    daily.rule = Json{{"initialAmount", 0.1},
                      {"increment", 0.1},
                      {"period", 365},
                      {"start", QDateTime(QDate(2026, 3, 1), QTime(0, 0)).toSecsSinceEpoch()}};
    daily = made(daily);
    const QList<SavingTransaction> schedule = daily.ruleObject()->calculateAllTransactions();
    ASSERT_GE(schedule.size(), 3);
    // The third cell falls on 3 March and plans 0.1 + 2 × 0.1. Plain double arithmetic makes that
    // 0.30000000000000004, but the form and the request must both carry 0.3.
    SavingPlanDepositPresenter p(daily, schedule[2]);
    EXPECT_EQ(p.amountText, "0.3");
    EXPECT_EQ(p.time.toSecsSinceEpoch(), schedule[2].time);
    EXPECT_EQ(p.timeText(), "2026-03-03");
    ASSERT_TRUE(run(p.doSave()));
    // The deposit is sent with the cell's planned time, not the moment of saving.
    EXPECT_EQ(sentFields("saving/deposit")["time"], std::to_string(schedule[2].time));
    EXPECT_EQ(sentFields("saving/deposit")["amount"], "0.3");
}

TEST_F(SavingDepositTest, WithTheSectionOffTheDepositAloneIsSentAndStored) {
    SavingPlanDepositPresenter p(plan(), std::nullopt);
    p.amountText = "20";
    p.remark = "  first  ";
    // With the bill section off, missing accounts are no obstacle.
    EXPECT_EQ(p.checkBillInfo(20), SavingPlanDepositPresenter::Check::Ok);
    ASSERT_TRUE(run(p.doSave()));
    EXPECT_EQ(sentFields("saving/deposit")["billInfo"], "{}");
    EXPECT_EQ(sentFields("saving/deposit")["remark"], "first");
    const auto stored = SavingTransactionDao().listByPlan(plan().planid);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_DOUBLE_EQ(stored[0].amount, 20);
    // Both an absent bill id and one that is not positive count as "no bill".
    EXPECT_FALSE(stored[0].billid.has_value() && *stored[0].billid > 0);
    // No account was named, so the bank keeps its opening 1000.
    EXPECT_DOUBLE_EQ(serverMoney(81), 1000);
}

TEST_F(SavingDepositTest, AccountPicksKeepTheTwoSidesApartAndTheCreditInThePlansCurrency) {
    SavingPlanDepositPresenter p(plan(), std::nullopt);
    p.switchAddBill();
    EXPECT_EQ(p.checkBillInfo(10), SavingPlanDepositPresenter::Check::MissingAccount);
    // chooseOut returns whether the pick cleared the credit side. Nothing is picked there yet,
    // hence false; the second call below takes account 81 away from it, hence true.
    EXPECT_FALSE(p.chooseOut(account(81, "Bank")));
    // One account cannot be both sides. The newer pick wins, so 81 moves from debit to credit.
    EXPECT_EQ(p.chooseIn(account(81, "Bank")), SavingPlanDepositPresenter::InPick::TakenClearedDebit);
    EXPECT_FALSE(p.billInfo.outAsset);
    ASSERT_TRUE(p.billInfo.inAsset);
    EXPECT_EQ(p.billInfo.inAsset->id, 81);
    // A credit account in another currency is refused and the old one stays.
    EXPECT_EQ(p.chooseIn(account(83, "Dollars", "USD")), SavingPlanDepositPresenter::InPick::WrongCurrency);
    EXPECT_EQ(p.billInfo.inAsset->id, 81);
    // The debit account picked as the credit one clears the credit.
    EXPECT_TRUE(p.chooseOut(account(81, "Bank")));
    EXPECT_FALSE(p.billInfo.inAsset);
}

TEST_F(SavingDepositTest, AccountsOutsideTheBaseCurrencyConvertFirstAndTypingDropsTheValues) {
    SavingPlanDepositPresenter p(plan(), std::nullopt);
    p.switchAddBill();
    p.chooseOut(account(83, "Dollars", "USD"));
    p.chooseIn(account(82, "Cash"));
    p.amountText = "70";
    ASSERT_EQ(p.checkBillInfo(70), SavingPlanDepositPresenter::Check::NeedConvert);
    // The typed 70 is placed on the target side, in the base currency; the source side is in the
    // debit account's dollars.
    CurrencyValues v = p.convertValues(70);
    EXPECT_EQ(v.srcSymbol, "USD");
    EXPECT_EQ(v.targetSymbol, UserApiConfigs::getBaseCurrency());
    EXPECT_DOUBLE_EQ(v.targetValue, 70);
    v.srcValue = 10;
    v.targetValue = 72.5;
    // Confirming 10 dollars for 72.5 makes the target value the deposit's amount, returned as text
    // with two decimals.
    EXPECT_EQ(p.onCurrencyConfirmed(v), "72.50");
    EXPECT_EQ(p.checkBillInfo(72.5), SavingPlanDepositPresenter::Check::Ok);
    EXPECT_TRUE(p.billMap().contains("currency"));
    // Typing the same number again still discards the confirmed pair, so the check asks for a
    // conversion once more.
    p.onAmountChanged("72.5");
    EXPECT_EQ(p.checkBillInfo(72.5), SavingPlanDepositPresenter::Check::NeedConvert);

    // Two accounts of the base currency need nothing and send no "currency".
    p.chooseOut(account(81, "Bank"));
    EXPECT_EQ(p.checkBillInfo(72.5), SavingPlanDepositPresenter::Check::Ok);
    const auto m = p.billMap();
    EXPECT_FALSE(m.contains("currency"));
    QStringList keys;
    for (auto it = m.begin(); it != m.end(); ++it)
        keys << QString::fromStdString(it.key());
    // The comparison covers the order of the keys as well as their names, so reordering billMap
    // fails here.
    EXPECT_EQ(keys, (QStringList{"images", "outAssetId", "inAssetId", "bookId"}));
    // The key is sent even without pictures, with null as its value.
    EXPECT_TRUE(m["images"].is_null());
}

TEST_F(SavingDepositTest, TheBillGuideShowsOnlyOnTheFirstSwitchOn) {
    SavingPlanDepositPresenter p(plan(), std::nullopt);
    // The result says whether to show the guide, not whether the section is on; addBill holds
    // that. The first switch-on also stores the user's flag.
    EXPECT_TRUE(p.switchAddBill());
    EXPECT_TRUE(p.addBill);
    EXPECT_TRUE(KV::getUserBool(QString::fromLatin1(SavingPlanDepositPresenter::kGuideKey)));
    EXPECT_FALSE(p.switchAddBill());
    EXPECT_FALSE(p.addBill);
    // A new presenter knows of the earlier guide only through the stored flag, so it switches on
    // without showing it.
    SavingPlanDepositPresenter again(plan(), std::nullopt);
    EXPECT_FALSE(again.switchAddBill());
    EXPECT_TRUE(again.addBill);
}

TEST_F(SavingDepositTest, ADepositWithABillMovesBothAccountsAndCancellingTakesTheBillAway) {
    SavingPlanDepositPresenter p(plan(), std::nullopt);
    p.switchAddBill();
    p.chooseOut(account(81, "Bank"));
    p.chooseIn(account(82, "Cash"));
    p.amountText = "100";
    ASSERT_EQ(p.checkBillInfo(100), SavingPlanDepositPresenter::Check::Ok);
    ASSERT_TRUE(run(p.doSave()));
    EXPECT_EQ(sentBillInfo()["outAssetId"], 81);
    // 1000 - 100 leaves the bank 900, and 50 + 100 gives the cash account 150. Cancelling must
    // restore both opening balances.
    EXPECT_DOUBLE_EQ(serverMoney(81), 900);
    EXPECT_DOUBLE_EQ(serverMoney(82), 150);
    const auto stored = SavingTransactionDao().listByPlan(plan().planid);
    ASSERT_EQ(stored.size(), 1);
    ASSERT_TRUE(stored[0].billid);
    EXPECT_TRUE(BillDao().findById(*stored[0].billid));

    NullDetailView view;
    SavingDetailPresenterImpl detail(&view);
    // The list holds copies of the rows, so the bill id can still be read after the cancelled
    // deposit is gone.
    ASSERT_TRUE(run(detail.cancelDeposit(stored[0])));
    EXPECT_EQ(view.refreshed, 1);
    EXPECT_TRUE(SavingTransactionDao().listByPlan(plan().planid).isEmpty());
    EXPECT_FALSE(BillDao().findById(*stored[0].billid));
    EXPECT_DOUBLE_EQ(serverMoney(81), 1000);
    EXPECT_DOUBLE_EQ(serverMoney(82), 50);
}

TEST_F(SavingDepositTest, ARefusedDepositStoresNothingAndTheSaveCanRunAgain) {
    SavingPlanDepositPresenter p(plan(), std::nullopt);
    p.amountText = "-5";
    EXPECT_FALSE(run(p.doSave()));
    // The busy state must end on failure too, or the second doSave could not run.
    EXPECT_FALSE(p.saving());
    EXPECT_TRUE(SavingTransactionDao().listByPlan(plan().planid).isEmpty());
    p.amountText = "5";
    EXPECT_TRUE(run(p.doSave()));
}

TEST_F(SavingDepositTest, TheDepositBillMovesTheAccountsHereAndCancellingOrDeletingThePlanMovesThemBack) {
    enum class Back { Cancel, DeletePlan };
    for (Back back : {Back::Cancel, Back::DeletePlan}) {
        SCOPED_TRACE(back == Back::Cancel ? "cancel" : "delete the plan");
        // Gives each pass its own plan, so listByPlan finds just the deposit made in that pass.
        _plan = {};
        // The local copies start from the server's balances, so both sides can be compared with
        // the same numbers afterwards. account() sets neither owner nor money, so they are filled
        // in here.
        Asset bank = account(81, "Bank");
        bank.userid = uid;
        bank.money = serverMoney(81);
        Asset cash = account(82, "Cash");
        cash.userid = uid;
        cash.money = serverMoney(82);
        AssetDao().saveAll({bank, cash});
        QList<qint64> announced;
        const auto token = listen(events::assetDetailChangeSingle, [&](const Asset& a) { announced << a.id; });

        SavingPlanDepositPresenter p(plan(), std::nullopt);
        p.switchAddBill();
        p.chooseOut(account(81, "Bank"));
        p.chooseIn(account(82, "Cash"));
        p.amountText = "40";
        ASSERT_TRUE(run(p.doSave()));
        // From 1000 and 50, a deposit of 40 gives 960 and 90 locally. The second pass starts from
        // 1000 and 50 again because the first one was undone.
        EXPECT_DOUBLE_EQ(AssetDao().findById(81)->money, bank.money - 40);
        EXPECT_DOUBLE_EQ(AssetDao().findById(82)->money, cash.money + 40);
        // The debit account is announced before the credit account.
        EXPECT_EQ(announced, (QList<qint64>{81, 82}));

        // Drops the two ids from saving, so the final count covers the undoing alone.
        announced.clear();
        NullDetailView view;
        SavingDetailPresenterImpl detail(&view);
        const auto stored = SavingTransactionDao().listByPlan(plan().planid);
        ASSERT_EQ(stored.size(), 1);
        if (back == Back::Cancel)
            ASSERT_TRUE(run(detail.cancelDeposit(stored[0])));
        else
            ASSERT_TRUE(run(detail.deletePlan(plan().planid, true)));
        // The listener writes to announced by reference, so it is removed before that list goes
        // out of scope.
        unlisten(events::assetDetailChangeSingle, token);
        EXPECT_FALSE(BillDao().findById(*stored[0].billid));
        EXPECT_DOUBLE_EQ(AssetDao().findById(81)->money, bank.money);
        EXPECT_DOUBLE_EQ(AssetDao().findById(82)->money, cash.money);
        EXPECT_DOUBLE_EQ(serverMoney(81), bank.money);
        EXPECT_DOUBLE_EQ(serverMoney(82), cash.money);
        EXPECT_EQ(announced.size(), 2);
    }
}
