#include "network_fixture.h"

#include "asset_balances.h"
#include "bill_store.h"
#include "core/network/abs_request.h"
#include "standin_records.h"
#include "standin_seeds.h"
#include "standin_store.h"

#include <cmath>

namespace standin_asset_balances_test_impl {

using standin::Json;

// A device's push of changed bills and deleted ids.
APIResult push(const QString& uid, const Json& changes, const Json& deletes = Json::array()) {
    // The changed bills travel as JSON text inside the JSON, while the deleted ids are a plain
    // array, so the two parts are not built alike.
    const Json v = {{"bills", {{"changelist", changes.dump()}, {"dellist", deletes}}}};
    // Blocks until the request has finished, so a caller can read the balances right after push().
    return QCoro::waitFor(
        CommonRequest("bill", "syncall").param("v", QString::fromStdString(v.dump())).userId(uid).post());
}

// The -1 ids stand for no account; a test overwrites those its bill type uses. Pushing the same id
// again needs a higher update value, or the server treats it as an older copy.
Json bill(long long id, int type, double money, long long update = 1) {
    return Json{{"id", id},       {"bookid", -1},          {"type", type},
                {"money", money}, {"time", 1'780'000'000}, {"updatetime", update},
                {"assetid", -1},  {"fromid", -1},          {"targetid", -1}};
}

} // namespace standin_asset_balances_test_impl

using namespace standin_asset_balances_test_impl;

// Gives each test the same opening balances: cash 100, bank 5000, card -2000, debt -500 and loan
// 800. What is owed is held as a negative balance.
class StandinBalanceTest : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        // Has to come before the accounts are made, since they are stored under the id of the
        // signed-in user.
        signIn();
        uid = userId.toStdString();
        std::lock_guard lock(server->store().mutex());
        cash = standin::putAsset(server->store(), uid, {{"name", "Cash"}, {"money", 100}});
        bank = standin::putAsset(server->store(), uid, {{"name", "Bank"}, {"money", 5000}});
        card = standin::putAsset(server->store(), uid, {{"name", "Card"}, {"money", -2000}, {"type", 2}});
        // The debt account carries its own loan part with the sum borrowed and the sum paid back.
        // The loan account below has none, which DebtTotalsFollowBorrowingAndRepaying relies on.
        debtId = standin::putAsset(server->store(), uid,
                                   {{"name", "Debt"},
                                    {"money", -500},
                                    {"type", 5},
                                    {"stype", 51},
                                    {"loan", {{"money", -500}, {"totalpay", 0}}}});
        loanId =
            standin::putAsset(server->store(), uid, {{"name", "Loan"}, {"money", 800}, {"type", 5}, {"stype", 52}});
    }
    // Takes the mutex itself, so call it outside a block that already holds the lock. The id must
    // exist, as the record is dereferenced unchecked. The result is a copy and stays valid after
    // the lock is released.
    Json account(long long id) {
        std::lock_guard lock(server->store().mutex());
        return standin::getRecord(server->store(), "asset", std::to_string(id))->body;
    }
    double money(long long id) { return account(id)["money"].get<double>(); }

    std::string uid;
    long long cash = 0, bank = 0, card = 0, debtId = 0, loanId = 0;
};

// Each case pushes one bill, compares all five accounts with the expected change, then deletes the
// bill and expects the old balances back.
TEST_F(StandinBalanceTest, EachBillTypeMovesItsAccountsAndDeletingUndoesIt) {
    struct Case {
        const char* name;
        Json bill;
        std::vector<std::pair<long long*, double>> moved; // account, change
    };
    // Takes the bill by value and returns the changed copy, so a case can be written as one
    // expression.
    auto with = [](Json b, std::initializer_list<std::pair<const char*, Json>> kv) {
        for (const auto& [k, v] : kv)
            b[k] = v;
        return b;
    };
    // Raised before each use, so the cases get ids 7001 to 7013 and a deleted bill's id is not
    // used twice.
    long long id = 7000;
    // For a transfer of 95, a fee of 5 is added to what the source loses (100), while a fee of -5
    // is added to what the target gets (100). A converted transfer takes 10 from the source and
    // credits "tv", 1.41, to the target. Interest moves the paying account but leaves the debt as
    // it is.
    std::vector<Case> cases = {
        {"spend", with(bill(++id, 0, 12.34), {{"assetid", cash}}), {{&cash, -12.34}}},
        {"income", with(bill(++id, 1, 0.1), {{"assetid", bank}}), {{&bank, 0.1}}},
        {"transfer with a fee",
         with(bill(++id, 2, 95), {{"fromid", bank}, {"targetid", cash}, {"extra", {{"transfee", 5}}}}),
         {{&bank, -100}, {&cash, 95}}},
        {"transfer with a coupon",
         with(bill(++id, 2, 95), {{"fromid", bank}, {"targetid", cash}, {"extra", {{"transfee", -5}}}}),
         {{&bank, -95}, {&cash, 100}}},
        {"converted transfer",
         with(bill(++id, 2, 10), {{"fromid", bank},
                                  {"targetid", cash},
                                  {"extra", {{"curr", {{"ss", "CNY"}, {"ts", "USD"}, {"tv", 1.41}}}}}}),
         {{&bank, -10}, {&cash, 1.41}}},
        {"card repayment",
         with(bill(++id, 3, 1200), {{"fromid", bank}, {"targetid", card}}),
         {{&bank, -1200}, {&card, 1200}}},
        {"borrow",
         with(bill(++id, 6, 300), {{"assetid", debtId}, {"targetid", bank}}),
         {{&debtId, -300}, {&bank, 300}}},
        {"repay a debt",
         with(bill(++id, 9, 200), {{"assetid", debtId}, {"fromid", bank}}),
         {{&debtId, 200}, {&bank, -200}}},
        {"lend", with(bill(++id, 7, 50), {{"assetid", loanId}, {"fromid", cash}}), {{&loanId, 50}, {&cash, -50}}},
        {"collect a loan",
         with(bill(++id, 4, 80), {{"assetid", loanId}, {"targetid", cash}}),
         {{&loanId, -80}, {&cash, 80}}},
        {"interest paid", with(bill(++id, 10, 3), {{"assetid", bank}, {"fromid", debtId}}), {{&bank, -3}}},
        {"refund", with(bill(++id, 20, 7.5), {{"assetid", cash}}), {{&cash, 7.5}}},
        {"someone else's account", with(bill(++id, 0, 9), {{"assetid", 999999}}), {}},
    };
    for (const Case& c : cases) {
        std::map<long long, double> before;
        for (long long a : {cash, bank, card, debtId, loanId})
            before[a] = money(a);
        ASSERT_EQ(push(userId, Json::array({c.bill})).ec, 200) << c.name;
        std::map<long long, double> want = before;
        // The expected balance is rounded to cents, for example 100 - 12.34 = 87.66, so binary
        // fractions do not pile up.
        for (const auto& [a, d] : c.moved)
            want[*a] = std::round((want[*a] + d) * 100) / 100;
        // Goes through all five accounts, not just the listed ones, so a bill that moves a wrong
        // account is caught too.
        for (long long a : {cash, bank, card, debtId, loanId})
            EXPECT_DOUBLE_EQ(money(a), want[a]) << c.name << " account " << a;
        ASSERT_EQ(push(userId, Json::array(), Json::array({c.bill["id"]})).ec, 200) << c.name;
        for (long long a : {cash, bank, card, debtId, loanId})
            EXPECT_DOUBLE_EQ(money(a), before[a]) << c.name << " undone, account " << a;
    }
}

// Borrowing 1000 and repaying 400 turns -500 into -1100. The loan part keeps the two apart: money
// grows to -1500 and is not reduced by repaying, while totalpay counts the 400.
TEST_F(StandinBalanceTest, DebtTotalsFollowBorrowingAndRepaying) {
    Json borrow = bill(8001, 6, 1000);
    borrow["assetid"] = debtId;
    borrow["targetid"] = bank;
    Json repay = bill(8002, 9, 400);
    repay["assetid"] = debtId;
    repay["fromid"] = bank;
    ASSERT_EQ(push(userId, Json::array({borrow, repay})).ec, 200);
    const Json loan = account(debtId)["loan"];
    EXPECT_DOUBLE_EQ(loan["money"].get<double>(), -1500);
    EXPECT_DOUBLE_EQ(loan["totalpay"].get<double>(), 400);
    EXPECT_DOUBLE_EQ(money(debtId), -1100);
    // A loan without a loan part starts from its balance, nothing collected yet.
    Json collect = bill(8003, 4, 100);
    collect["assetid"] = loanId;
    collect["targetid"] = cash;
    ASSERT_EQ(push(userId, Json::array({collect})).ec, 200);
    // The sum lent stays at the opening 800 although the account itself has gone down by 100; the
    // collected amount shows in totalpay.
    EXPECT_DOUBLE_EQ(account(loanId)["loan"]["money"].get<double>(), 800);
    EXPECT_DOUBLE_EQ(account(loanId)["loan"]["totalpay"].get<double>(), 100);
}

// A newer copy first takes back the old amount: 100 - 12.34 = 87.66, then + 12.34 - 20 = 80.
// Applying the new amount on top would give 67.66.
TEST_F(StandinBalanceTest, AReplacedBillMovesByItsDifferenceAndAStaleOneNot) {
    Json spend = bill(8101, 0, 12.34, 10);
    spend["assetid"] = cash;
    ASSERT_EQ(push(userId, Json::array({spend})).ec, 200);
    spend["money"] = 20;
    spend["updatetime"] = 11;
    ASSERT_EQ(push(userId, Json::array({spend})).ec, 200);
    EXPECT_DOUBLE_EQ(money(cash), 80);
    // An older copy of the bill changes nothing.
    spend["money"] = 50;
    // 5 is below the stored 11, so this copy is ignored, though the push itself still returns 200.
    spend["updatetime"] = 5;
    ASSERT_EQ(push(userId, Json::array({spend})).ec, 200);
    EXPECT_DOUBLE_EQ(money(cash), 80);
    // Moving the spend to another account gives the first back.
    spend["assetid"] = bank;
    spend["money"] = 20;
    // 12 is newer than 11, so the 20 goes back to cash and comes off the bank instead.
    spend["updatetime"] = 12;
    ASSERT_EQ(push(userId, Json::array({spend})).ec, 200);
    EXPECT_DOUBLE_EQ(money(cash), 100);
    EXPECT_DOUBLE_EQ(money(bank), 4980);
}

// Spend and refund name each other: the refund through "refundsid", the spend through "rfds",
// keyed by the refund's id. Only the spend is deleted below, yet the refund's 30 must leave the
// bank as well.
TEST_F(StandinBalanceTest, DeletingASourceTakesItsRefundsBalancesWithIt) {
    Json refund = bill(8202, 20, 30);
    refund["assetid"] = bank;
    refund["extra"] = {{"refundsid", 8201}};
    Json spend = bill(8201, 0, 100);
    spend["assetid"] = cash;
    spend["extra"] = {{"rfds", {{"8202", 30}}}};
    ASSERT_EQ(push(userId, Json::array({spend, refund})).ec, 200);
    EXPECT_DOUBLE_EQ(money(cash), 0);
    EXPECT_DOUBLE_EQ(money(bank), 5030);
    ASSERT_EQ(push(userId, Json::array(), Json::array({8201})).ec, 200);
    EXPECT_DOUBLE_EQ(money(cash), 100);
    EXPECT_DOUBLE_EQ(money(bank), 5000);
    // Locked after the last money() call, which takes the same mutex. The refund can still be
    // found, as deleting marks the record instead of removing it.
    std::lock_guard lock(server->store().mutex());
    EXPECT_TRUE(standin::findBill(server->store(), "8202")->deleted);
}

// Batch delete is a separate route from the sync push and must undo balances in the same way: 100
// - 10.5 - 20.25 = 69.25, then back to 100.
TEST_F(StandinBalanceTest, BatchDeleteUndoesItsBills) {
    Json a = bill(8301, 0, 10.5);
    a["assetid"] = cash;
    Json b = bill(8302, 0, 20.25);
    b["assetid"] = cash;
    ASSERT_EQ(push(userId, Json::array({a, b})).ec, 200);
    EXPECT_DOUBLE_EQ(money(cash), 69.25);
    const APIResult r =
        run(CommonRequest("billbatch", "delete").param("billIds", QStringLiteral("[8301,8302]")).userId(userId).post());
    ASSERT_EQ(r.ec, 200);
    EXPECT_DOUBLE_EQ(money(cash), 100);
}

// SetUp gives Cash little more than a name and an amount, so the server has to fill in the
// remaining keys before it answers.
TEST_F(StandinBalanceTest, AccountsAreServedWithEveryKey) {
    const APIResult r = run(CommonRequest("asset", "list").param("status", "0").userId(userId).post());
    ASSERT_EQ(r.ec, 200);
    ASSERT_TRUE(r.json);
    const Json& list = (*r.json)["list"];
    ASSERT_EQ(list.size(), 5u);
    for (const Json& a : list) {
        for (const char* key :
             {"id", "userid", "name", "icon", "color", "money", "incount", "type", "stype", "loan", "credit",
              "createtime", "status", "extra", "sort", "lastpaytime", "remark", "groupid", "currency"})
            EXPECT_TRUE(a.contains(key)) << key;
    }
}

TEST_F(StandinBalanceTest, TrialBalancesAreTheOpeningsPlusTheirBills) {
    const std::string trial = server->addUser("trial@example.com", "secret");
    standin::TrialAccounts ids;
    {
        // The inner block releases the lock before money() and account() take it below.
        std::lock_guard lock(server->store().mutex());
        ids = standin::seedTrialAccounts(server->store(), trial, 1'780'000'000);
    }
    // Worked out from the seeded bills by hand: the openings (600, 12000, 0, 0) and what each
    // bill did.
    const double cashWant = 600 - (86.5 + 98.5 + 110.5 + 122.5) + 300;
    // Comes to 34565; the 3000 borrowed and the 1000 paid back show up again in the debt account.
    const double bankWant = 12000 + 4 * 6800 - 4 * 1200 - 1500 - 305 + 3000 - 1000 - 30;
    const double cardWant = -(420.8 + 456.05 + 491.3 + 526.55) + 1500;
    EXPECT_DOUBLE_EQ(money(ids.cash), cashWant);
    EXPECT_DOUBLE_EQ(money(ids.bank), bankWant);
    // The sum of four cent amounts may differ from the stored balance in its last bits, so a tiny
    // tolerance is allowed here.
    EXPECT_NEAR(money(ids.card), cardWant, 1e-9);
    // From an opening of 0, 3000 borrowed and 1000 repaid leave -2000, while the loan part keeps
    // both totals.
    EXPECT_DOUBLE_EQ(money(ids.debt), -2000);
    EXPECT_DOUBLE_EQ(account(ids.debt)["loan"]["money"].get<double>(), -3000);
    EXPECT_DOUBLE_EQ(account(ids.debt)["loan"]["totalpay"].get<double>(), 1000);
}
