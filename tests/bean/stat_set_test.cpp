/*
 * Checks the arithmetic of StatSet without any bills: what the add methods do with zero and
 * negative amounts, when totals are rounded, and how copy merges one set into another. Amounts and
 * counters follow different rules, so the tests compare them separately.
 */
#include "bean/stat/stat_set.h"

#include <gtest/gtest.h>

// The spend comes to 0 - 3 + 10 = 7 with one entry, and the transfers to -2 + 4 = 2 with one
// entry. The refund income of 0 adds no entry, which leaves incomeCount at 1.
TEST(StatSetAdders, CountOnlyWhatTheirRuleAllows) {
    StatSet s;
    s.addPureSpend(0);  // amount kept, no entry
    s.addPureSpend(-3); // a negative amount is still added
    s.addPureSpend(10);
    s.addPureIncome(-5); // ignored entirely
    s.addPureIncome(7);
    s.addRefundIncome(0);
    s.addTotalBaoXiao(0);  // zero is an entry for reimbursable spend
    s.addTotalBaoXiao(-1); // negative is not
    s.addNotBaoXiao(0);
    s.addTransfer(-2);
    s.addTransfer(4);
    EXPECT_DOUBLE_EQ(s.pureSpend, 7);
    EXPECT_EQ(s.spendCount, 1);
    EXPECT_DOUBLE_EQ(s.pureIncome, 7);
    EXPECT_EQ(s.incomeCount, 1);
    EXPECT_EQ(s.totalBaoXiaoCount, 1);
    EXPECT_DOUBLE_EQ(s.totalBaoXiao, 0);
    EXPECT_EQ(s.notBaoXiaoCount, 1);
    EXPECT_DOUBLE_EQ(s.transfer, 2);
    EXPECT_EQ(s.transferCount, 1);
}

TEST(StatSetTotals, RoundOncePerTotal) {
    StatSet s;
    // In doubles 0.1 + 0.2 is 0.30000000000000004, so the exact comparison passes only with
    // rounding.
    s.pureSpend = 0.1;
    s.transferFee = 0.2;
    EXPECT_EQ(s.totalSpend(), 0.3); // exactly the double 0.3
    EXPECT_EQ(s.jieYu(), -0.3);
    EXPECT_EQ(s.totalIncome(), 0.0);

    StatSet t;
    // Rounded one by one, both amounts would become 0 and the total would be lost.
    t.pureIncome = 0.004;
    t.refundIncome = 0.004;
    EXPECT_EQ(t.totalIncome(), 0.01); // summed first, rounded after

    StatSet f;
    // The flag totals add absolute values: 5 + 3 = 8 for counting and 5 + 2 = 7 for budgets. A
    // signed sum would give -2 and -7.
    f.totalFlagBoth = -5;
    f.totalFlagNotCount = 3;
    f.totalFlagNotBudget = -2;
    EXPECT_DOUBLE_EQ(f.totalFlagCount(), 8);
    EXPECT_DOUBLE_EQ(f.totalFlagBudget(), 7);
}

TEST(StatSetCopy, AddsAmountsAndRaisesEachCounterAtMostOnce) {
    StatSet src;
    src.addPureSpend(10);
    src.addPureSpend(20);
    src.addPureIncome(5);
    src.addTotalBaoXiao(40);
    src.addTotalBaoXiao(60);
    src.addTransfer(3);
    src.transferIn = 9;
    src.zhaiwuHuanKuanOut = 4;
    src.setFlag(1, 2, 3);
    src.addImageCount(2);

    StatSet dst;
    // src holds two expenses, yet each copy raises spendCount by 1, so two copies give 2 and not
    // 4. Amounts are added in full, 30 + 30 = 60, and so is imageCount.
    dst.copy(src);
    dst.copy(src);
    EXPECT_DOUBLE_EQ(dst.pureSpend, 60);
    EXPECT_EQ(dst.spendCount, 2);
    EXPECT_DOUBLE_EQ(dst.pureIncome, 10);
    EXPECT_EQ(dst.incomeCount, 2);
    EXPECT_DOUBLE_EQ(dst.totalBaoXiao, 200);
    EXPECT_EQ(dst.totalBaoXiaoCount, 2);
    EXPECT_EQ(dst.transferCount, 2);
    EXPECT_DOUBLE_EQ(dst.transferIn, 18);
    EXPECT_DOUBLE_EQ(dst.zhaiwuHuanKuanOut, 8);
    EXPECT_DOUBLE_EQ(dst.totalFlagBoth, 2);
    EXPECT_DOUBLE_EQ(dst.totalFlagNotBudget, 4);
    EXPECT_DOUBLE_EQ(dst.totalFlagNotCount, 6);
    EXPECT_EQ(dst.imageCount, 4);
}

TEST(StatSetCopy, SetWithoutReimbursableEntryLeavesItsCountersAlone) {
    StatSet expenseOnly;
    expenseOnly.addPureSpend(12);

    StatSet dst;
    dst.copy(StatSet{});
    dst.copy(expenseOnly);
    EXPECT_EQ(dst.totalBaoXiaoCount, 0);
    EXPECT_EQ(dst.notBaoXiaoCount, 0);
    EXPECT_EQ(dst.spendCount, 1);

    // Both amounts are 0, but the entries were counted in pending, and copy has to pass them on.
    // The amount alone therefore cannot decide whether a counter goes up.
    StatSet pending;
    pending.addTotalBaoXiao(0);
    pending.addNotBaoXiao(0);
    dst.copy(pending);
    EXPECT_EQ(dst.totalBaoXiaoCount, 1);
    EXPECT_EQ(dst.notBaoXiaoCount, 1);
}
