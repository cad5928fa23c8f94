/*
 * Turns single bills into a BillStatItem and checks which StatSet fields each kind of bill fills.
 * The helpers build a bill with refunds, reimbursements, a fee or a flag, and the first test runs
 * a table of them through fromBill2. nonZero then reduces the resulting set to a map, so a field
 * filled by mistake fails a case just as a missing one does. The other tests go through fromBill
 * and look at currency conversion and at rounding when many sets are added up with copy.
 */
#include "bean/stat/bill_stat_item.h"

#include "stat_fixture.h"

#include <gtest/gtest.h>

using namespace statfx;
using Fields = std::map<std::string, double>;

namespace stat_bill_item_test_impl {

// expected has to name each field that is not 0, counters included, because it is compared with
// the whole map from nonZero. An empty map means that the bill leaves no trace in the statistics.
struct ItemCase {
    const char* name;
    Bill bill;
    bool forBudget;
    Fields expected;
};

// The amount is fixed at 100, so refunds of 10 and 20 leave 70. Flag 0 means that withFlag is not
// called at all.
Bill spend100Refunded(std::initializer_list<double> refunds, int flag = 0) {
    Bill b = bill(Bill::Spend, 100);
    withRefunds(b, refunds);
    if (flag) withFlag(b, flag);
    return b;
}

// An empty list skips withReimbursements, so the bill has no records attached, not even an empty
// list of them. The case "not reimbursed yet" relies on this.
Bill reimbursable(double money, std::initializer_list<double> reimbursed, int flag = 0) {
    Bill b = bill(Bill::Baoxiao, money);
    if (reimbursed.size()) withReimbursements(b, reimbursed);
    if (flag) withFlag(b, flag);
    return b;
}

// A negative fee stands for a discount: transfer(100, -5) is expected as coupon 5, with no
// transferFee and no spendCount.
Bill transfer(double money, double fee, int flag = 0) {
    Bill b = bill(Bill::Transfer, money);
    withFee(b, fee);
    if (flag) withFlag(b, flag);
    return b;
}

} // namespace stat_bill_item_test_impl

using namespace stat_bill_item_test_impl;

TEST(BillStatItemFromBill, ClassifiesEachKindOfBill) {
    // Only the baoxiaoed mark is set and no records are attached. The 80 is then expected as
    // baoxiaoSpend, and neither as hasBaoXiao nor as notBaoXiao.
    Bill oldMarked = bill(Bill::Baoxiao, 80);
    oldMarked.ensureExtra().baoxiaoed = 1;
    Bill debt = bill(Bill::DebtBorrow, 500);
    // The principal of 500 must not show up in the result. Just the fee of 3, which counts as one
    // expense, and the two images are expected.
    withFee(debt, 3);
    debt.images = QStringList{"a", "b"};
    Bill interest = bill(Bill::InterestSpend, 12);

    // Flag 1 keeps a bill out of the totals, 2 out of budgets, and 3 out of both. An expense of
    // 100 with 30 refunded nets 70, which lands in the field of its flag; with forBudget set, flag
    // 1 also leaves it in pureSpend. For reimbursable bills the difference decides: 120 back on
    // 100 gives an income of 20, 60 back gives a spend of 40. With flag 1 the surplus of 20 goes
    // to totalFlagNotCount instead and raises no incomeCount.
    const ItemCase cases[] = {
        {"expense with part refunded", spend100Refunded({10, 20}), false, {{"pureSpend", 70}, {"spendCount", 1}}},
        {"expense refunded beyond its amount",
         spend100Refunded({120}),
         false,
         {{"refundIncome", 20}, {"incomeCount", 1}}},
        {"uncounted expense", spend100Refunded({30}, 1), false, {{"totalFlagNotCount", 70}}},
        {"uncounted expense counts for budgets",
         spend100Refunded({30}, 1),
         true,
         {{"pureSpend", 70}, {"spendCount", 1}, {"totalFlagNotCount", 70}}},
        {"expense outside budgets", spend100Refunded({30}, 2), true, {{"totalFlagNotBudget", 70}}},
        {"expense flagged both ways", spend100Refunded({30}, 3), false, {{"totalFlagBoth", 70}}},
        {"income fully refunded",
         [] {
             // withRefunds needs a named Bill because it takes a non-const reference. The lambda's
             // deduced return type is Bill, so the result is copied out before b goes away.
             Bill b = bill(Bill::Income, 50);
             return withRefunds(b, {50});
         }(),
         false,
         {}},
        {"income refunded beyond",
         [] {
             // 65 given back on an income of 50 leaves a loss of 15, which counts as one expense.
             Bill b = bill(Bill::Income, 50);
             return withRefunds(b, {65});
         }(),
         false,
         {{"refundSpend", 15}, {"spendCount", 1}}},
        {"interest expense is an expense", interest, false, {{"pureSpend", 12}, {"spendCount", 1}}},
        {"reimbursed beyond",
         reimbursable(100, {70, 50}, 1),
         false,
         {{"totalBaoXiao", 100},
          {"totalBaoXiaoCount", 1},
          {"baoxiaoWithRefund", 100},
          {"hasBaoXiao", 120},
          {"totalFlagNotCount", 20}}},
        {"reimbursed beyond, counted",
         reimbursable(100, {120}),
         false,
         {{"totalBaoXiao", 100},
          {"totalBaoXiaoCount", 1},
          {"baoxiaoWithRefund", 100},
          {"hasBaoXiao", 120},
          {"baoxiaoIncome", 20},
          {"incomeCount", 1}}},
        {"reimbursed in part",
         reimbursable(100, {60}),
         false,
         {{"totalBaoXiao", 100},
          {"totalBaoXiaoCount", 1},
          {"baoxiaoWithRefund", 100},
          {"hasBaoXiao", 60},
          {"baoxiaoSpend", 40},
          {"spendCount", 1}}},
        {"not reimbursed yet",
         reimbursable(100, {}),
         false,
         {{"totalBaoXiao", 100},
          {"totalBaoXiaoCount", 1},
          {"baoxiaoWithRefund", 100},
          {"notBaoXiao", 100},
          {"notBaoXiaoCount", 1}}},
        {"marked reimbursed by the older flag only",
         oldMarked,
         false,
         {{"totalBaoXiao", 80},
          {"totalBaoXiaoCount", 1},
          {"baoxiaoWithRefund", 80},
          {"baoxiaoSpend", 80},
          {"spendCount", 1}}},
        {"transfer with fee",
         transfer(95, 5),
         false,
         {{"transfer", 95}, {"transferCount", 1}, {"transferFee", 5}, {"spendCount", 1}}},
        {"transfer with coupon", transfer(100, -5), false, {{"transfer", 100}, {"transferCount", 1}, {"coupon", 5}}},
        {"uncounted transfer keeps only its amount",
         transfer(100, 2, 1),
         false,
         {{"transfer", 100}, {"transferCount", 1}}},
        {"repayment", bill(Bill::Repayment, 300), false, {{"creditHuanKuan", 300}, {"creditHuanKuanCount", 1}}},
        {"refund bill", bill(Bill::Refund, 30), false, {{"refund", 30}, {"refundCount", 1}}},
        {"reimbursement record", bill(Bill::BaoxiaoRecord, 30), false, {{"edBaoxiao", 30}}},
        {"debt bill: fee and images only", debt, false, {{"transferFee", 3}, {"spendCount", 1}, {"imageCount", 2}}},
    };
    for (const ItemCase& c : cases) {
        const BillStatItem item = BillStatItem::fromBill2(c.bill, c.forBudget);
        EXPECT_EQ(item.type, c.bill.type) << c.name;
        // The maps are compared exactly, which works because the amounts in the table are whole
        // numbers. The case name tells which row failed.
        EXPECT_EQ(nonZero(item.statSet), c.expected) << c.name;
    }
}

// The rate comes from the bill itself: 70 / 10 = 7. The fee of 1 therefore becomes 7 and the
// amount of 10 becomes 70.
TEST(BillStatItemFromBill, ConvertsTheFeeWithTheBillsOwnRate) {
    CurrencyExtra curr;
    curr.srcSymbol = QStringLiteral("USD");
    curr.srcValue = 10;
    curr.baseSymbol = QStringLiteral("CNY");
    curr.baseValue = 70;
    Bill b = bill(Bill::Transfer, 10);
    withFee(b, 1);
    b.setCurrencyExtra(curr);

    EXPECT_DOUBLE_EQ(BillStatItem::fromBill(b, {.convertCurrency = QStringLiteral("CNY")}).statSet.transferFee, 7);
    EXPECT_DOUBLE_EQ(BillStatItem::fromBill(b, {.convertCurrency = QStringLiteral("CNY")}).statSet.transfer, 70);
    // Without a conversion currency the fee stays as entered.
    EXPECT_DOUBLE_EQ(BillStatItem::fromBill(b).statSet.transferFee, 1);
}

// Adding 0.1 ten times in doubles gives 0.9999999999999999, so the exact comparison with 1.0 holds
// only if the total is rounded. Each copy brings one entry, hence a spendCount of 10, and the
// balance is 0.3 - 1.0 = -0.7.
TEST(BillStatItemFromBill, SumsOfManyBillsStayExactToTheCent) {
    StatSet total;
    for (int i = 0; i < 10; ++i)
        total.copy(BillStatItem::fromBill(bill(Bill::Spend, 0.1)).statSet);
    total.copy(BillStatItem::fromBill(bill(Bill::Income, 0.3)).statSet);
    EXPECT_EQ(total.totalSpend(), 1.0);
    EXPECT_EQ(total.jieYu(), -0.7);
    EXPECT_EQ(total.spendCount, 10);
    EXPECT_EQ(total.incomeCount, 1);
}
