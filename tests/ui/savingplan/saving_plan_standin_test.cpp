#include "bean/currency_extra.h"
#include "bean/saving_plan.h"
#include "bill_store.h"
#include "core/network/api/saving_plan_api.h"
#include "standin_records.h"
#include "standin_store.h"
#include "support/standin_fixture.h"

namespace saving_plan_standin_test_impl {

// A signed-in user with a bank account, a cash account and a dollar account.
class SavingStandinTest : public StandinTest {
protected:
    // Signing in comes first because the accounts are stored under the user's uid. The store's
    // mutex is released on return, before a test sends its first request.
    void SetUp() override {
        StandinTest::SetUp();
        signIn();
        auto& s = standin.server().store();
        std::lock_guard lock(s.mutex());
        standin::putAsset(s, uid.toStdString(),
                          {{"id", 81}, {"name", "Bank"}, {"money", 1000}, {"type", 1}, {"status", 0}});
        standin::putAsset(s, uid.toStdString(),
                          {{"id", 82}, {"name", "Cash"}, {"money", 50}, {"type", 1}, {"status", 0}});
        standin::putAsset(
            s, uid.toStdString(),
            {{"id", 83}, {"name", "Dollars"}, {"money", 100}, {"type", 1}, {"status", 0}, {"currency", "USD"}});
    }

    // Reads the balance straight from the store, not through the API. An unknown account gives
    // -1e9, which no test expects, so a wrong id cannot pass for a balance of zero.
    double money(long long assetId) {
        auto& s = standin.server().store();
        std::lock_guard lock(s.mutex());
        auto a = standin::getRecord(s, "asset", standin::textOf(assetId));
        return a ? standin::jsonNum(a->body.value("money", standin::Json(0.0))) : -1e9;
    }

    // True needs a record that is still kept and marked deleted; a bill that is absent altogether
    // gives false, like a live one.
    bool billDeleted(qint64 id) {
        auto& s = standin.server().store();
        std::lock_guard lock(s.mutex());
        auto b = standin::findBill(s, std::to_string(id));
        return b && b->deleted;
    }

    SavingPlan weekly(const QString& name = QStringLiteral("Holiday")) {
        SavingPlan p;
        p.name = name;
        p.mode = SavingsMode::weekly52;
        p.rule = Json{{"initialAmount", 10}, {"increment", 10}, {"period", 52}, {"start", 1700000000}};
        return p;
    }

    // Uses EXPECT because a gtest ASSERT cannot stand in a function that returns a value. After a
    // failed submit the test goes on with a default plan, so later failures may just follow from
    // this one.
    SavingPlan made(const SavingPlan& p) {
        auto plan = run(api.submit(uid, p)).dataAs<SavingPlan>();
        EXPECT_TRUE(plan);
        return plan.value_or(SavingPlan());
    }

    // Either account may be left out with nullopt. The currency values go in by pointer, so the
    // caller's object has to outlive the call.
    APIResult deposit(const QString& planId, double amount, std::optional<qint64> out, std::optional<qint64> in,
                      const CurrencyExtra* currency = nullptr) {
        const SavingPlanAPI::DepositBill bill{.currency = currency, .outAssetId = out, .inAssetId = in};
        return run(api.deposit(uid, planId, "", 1700000000, SavingPlanAPI::buildBillInfo(bill), amount));
    }

    SavingPlanAPI api;
};

TEST_F(SavingStandinTest, AnEmptyIdMakesANewPlanAndAKnownIdChangesIt) {
    const SavingPlan first = made(weekly());
    ASSERT_FALSE(first.planid.isEmpty());
    EXPECT_EQ(first.userid, uid);
    // The rule saves 10, 20 and so on up to 520 over 52 weeks: 10 * 52 * 53 / 2 = 13780.
    EXPECT_EQ(first.getTotalAmount(), 13780);
    // The copy carries the id the server gave out, which turns the next submit into a change. The
    // list size of 1 below shows that the plan was replaced, not added again.
    SavingPlan edit = first;
    edit.name = "Summer";
    const SavingPlan changed = made(edit);
    EXPECT_EQ(changed.planid, first.planid);
    EXPECT_EQ(changed.name, "Summer");
    const auto list = run(api.list(uid)).dataAs<QList<SavingPlan>>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->size(), 1);

    // An id that is set but unknown is an error and does not fall back to making a new plan.
    edit.planid = "sp-not-there";
    EXPECT_EQ(run(api.submit(uid, edit)).ec, 30404);
}

TEST_F(SavingStandinTest, APlanWhoseRuleDoesNotFitItsModeIsRefused) {
    struct Case {
        SavingsMode mode;
        Json rule;
        bool taken;
    };
    // Paired rows differ in one value, which ties the result to it: for random, min is the integer
    // 1 when refused and 1.5 when taken; for fixedAmount, period 0 is refused and 3 is taken.
    const Case cases[] = {
        {SavingsMode::weekly52, Json{{"initialAmount", 1}, {"increment", 1}}, false},
        {SavingsMode::random, Json{{"min", 1}, {"max", 9.5}}, false},
        {SavingsMode::random, Json{{"min", 1.5}, {"max", 9.5}}, true},
        {SavingsMode::fixedAmount, Json{{"amount", 5}, {"start", 0}, {"period", 0}, {"frequency", "month"}}, false},
        {SavingsMode::fixedAmount, Json{{"amount", 5}, {"start", 0}, {"period", 3}, {"frequency", "month"}}, true},
        {SavingsMode::custom, Json{{"total", "much"}}, false},
        {SavingsMode::daily365, Json::object(), true},
    };
    for (const Case& c : cases) {
        SavingPlan p = weekly();
        p.mode = c.mode;
        p.rule = c.rule;
        EXPECT_EQ(run(api.submit(uid, p)).ec == 200, c.taken) << c.rule.dump();
    }
}

TEST_F(SavingStandinTest, ADepositWithABillMovesBothAccountsAndCancellingMovesThemBack) {
    const SavingPlan plan = made(weekly());
    const auto r = deposit(plan.planid, 100, 81, 82).dataAs<SavingPlanDepositResult>();
    ASSERT_TRUE(r && r->bill);
    EXPECT_EQ(r->bill->type, 2);
    EXPECT_DOUBLE_EQ(money(81), 900);
    EXPECT_DOUBLE_EQ(money(82), 150);
    EXPECT_EQ(r->transaction.billid, r->bill->id);

    // Cancelling takes the transaction's id, not the bill's, yet the linked bill has to be marked
    // deleted too.
    ASSERT_EQ(run(api.cancelDeposit(uid, r->transaction.transid)).ec, 200);
    EXPECT_DOUBLE_EQ(money(81), 1000);
    EXPECT_DOUBLE_EQ(money(82), 50);
    EXPECT_TRUE(billDeleted(r->bill->id));
    // A second cancel finds nothing and moves nothing.
    EXPECT_EQ(run(api.cancelDeposit(uid, r->transaction.transid)).ec, 30404);
    EXPECT_DOUBLE_EQ(money(82), 50);
}

TEST_F(SavingStandinTest, AConvertedDepositTakesTheSourceAmountAndKeepsTheCurrencyMap) {
    const SavingPlan plan = made(weekly());
    // 14 dollars leave account 83 (100 - 14 = 86) while 100 yuan reach account 81 (1000 + 100 =
    // 1100), so each side moves by the amount in its own currency.
    CurrencyExtra values;
    values.srcSymbol = "USD";
    values.srcValue = 14;
    values.targetSymbol = "CNY";
    values.targetValue = 100;
    values.baseSymbol = "CNY";
    values.baseValue = 100;
    const auto r = deposit(plan.planid, 100, 83, 81, &values).dataAs<SavingPlanDepositResult>();
    ASSERT_TRUE(r && r->bill);
    EXPECT_DOUBLE_EQ(money(83), 86);
    EXPECT_DOUBLE_EQ(money(81), 1100);
    ASSERT_TRUE(r->bill->extra);
    ASSERT_TRUE(r->bill->extra->curr);
    EXPECT_DOUBLE_EQ(r->bill->extra->curr->targetValue, 100);
}

TEST_F(SavingStandinTest, DepositsTheServerRefuses) {
    const SavingPlan plan = made(weekly());
    struct Case {
        const char* what;
        double amount;
        std::optional<qint64> out, in;
    };
    const Case cases[] = {
        {"zero", 0, std::nullopt, std::nullopt},
        {"below zero", -5, std::nullopt, std::nullopt},
        {"credit account in another currency than the plan's", 10, 81, 83},
        {"the same account twice", 10, 81, 81},
        {"another user's account", 10, 81, 999},
    };
    for (const Case& c : cases)
        EXPECT_NE(deposit(plan.planid, c.amount, c.out, c.in).ec, 200) << c.what;
    // A refusal must leave no trace: the bank balance is untouched and the plan has no
    // transactions.
    EXPECT_DOUBLE_EQ(money(81), 1000);
    EXPECT_TRUE(run(api.list(uid)).dataAs<QList<SavingPlan>>()->first().transactions.isEmpty());
    EXPECT_EQ(deposit("sp-other", 10, std::nullopt, std::nullopt).ec, 30404);
}

TEST_F(SavingStandinTest, DeletingAPlanWithItsBillsMovesTheAccountsBackAndLeavesTombstones) {
    for (bool withBills : {true, false}) {
        const SavingPlan plan = made(weekly());
        const auto r = deposit(plan.planid, 40, 81, 82).dataAs<SavingPlanDepositResult>();
        ASSERT_TRUE(r && r->bill);
        // Read after the deposit, so the first round goes from 960 back to 1000 when the bill is
        // deleted too, and the second stays at 960.
        const double bank = money(81);
        ASSERT_EQ(run(api.deletePlan(uid, plan.planid, withBills)).ec, 200);
        EXPECT_EQ(billDeleted(r->bill->id), withBills);
        EXPECT_DOUBLE_EQ(money(81), withBills ? bank + 40 : bank) << withBills;
        EXPECT_TRUE(run(api.list(uid)).dataAs<QList<SavingPlan>>()->isEmpty());
    }
}

} // namespace saving_plan_standin_test_impl
