/*
 * Collects money sums and entry counts in public fields, which callers change through small adders
 * or directly. The adders differ in what they let through: some ignore amounts of zero or less,
 * some sum every amount but count the positive ones, and some add without counting. Several adders
 * share spendCount and incomeCount, so those counters run across categories of amount. Sums build
 * up in plain doubles and may carry binary residue, as 0.1 + 0.2 gives 0.30000000000000004, so
 * compare them with a tolerance.
 */
#pragma once

#include <QtCore/QString>

// Accumulator of amounts and counts over a set of bills. Adders use plain double additions;
// the derived totals round once through Decimal.
class StatSet {
public:
    // Filled only by a grouped list that belongs to one account.
    double incomeIn = 0;
    double baoxiaoIn = 0;
    double refundIn = 0;
    double transferIn = 0;
    double creditHuanKuanIn = 0;
    double zhaiwuShouKuanIn = 0;
    double zhaiwuLixiInflow = 0;
    double pureIncome = 0;
    double baoxiaoIncome = 0;
    double refundIncome = 0;
    double refundSpend = 0;
    double zhaiwuDebtIn = 0;
    double zhaiwuLixiIncome = 0;
    double spendOut = 0;
    double baoxiaoOut = 0;
    double transferOut = 0;
    double transferFeeOut = 0;
    double creditHuanKuanOut = 0;
    double zhaiwuLoanOut = 0;
    double zhaiwuHuanKuanOut = 0;
    double zhaiwuLixiOutflow = 0;
    double pureSpend = 0;
    double baoxiaoSpend = 0;
    double transferFee = 0;
    double zhaiwuLixiSpend = 0;
    double totalBaoXiao = 0;
    double notBaoXiao = 0;
    double hasBaoXiao = 0;
    double baoxiaoWithRefund = 0;
    double transfer = 0;
    // Transfers of zero or less leave this counter alone although they still reach the sum.
    int transferCount = 0;
    double creditHuanKuan = 0;
    int creditHuanKuanCount = 0;
    // Shared by the adders for plain, refund, reimbursement, debt interest and transfer fee
    // spending. An entry that passes a positive amount to both addPureSpend and addTransferFee
    // therefore raises it by two.
    int spendCount = 0;
    // Shared in the same way by the four income adders that check for a positive amount.
    int incomeCount = 0;
    // Zero amounts count here, unlike in spendCount and incomeCount.
    int totalBaoXiaoCount = 0;
    int notBaoXiaoCount = 0;
    double coupon = 0;
    double edBaoxiao = 0;
    double refund = 0;
    int refundCount = 0;
    double totalFlagBoth = 0;
    double totalFlagNotBudget = 0;
    double totalFlagNotCount = 0;
    int imageCount = 0;

    // The sum takes any sign, but the counter moves on positive amounts alone: adding 5 and then
    // -2 leaves pureSpend at 3 and one more in spendCount.
    void addPureSpend(double x) {
        pureSpend += x;
        if (x > 0) ++spendCount;
    }
    // Drops zero, negative and NaN amounts altogether, so here the sum and the counter move
    // together. Adding 5 and then -2 leaves pureIncome at 5.
    void addPureIncome(double x) {
        if (x > 0) {
            pureIncome += x;
            ++incomeCount;
        }
    }
    void addRefundIncome(double x) {
        if (x > 0) {
            refundIncome += x;
            ++incomeCount;
        }
    }
    void addRefundSpend(double x) {
        if (x > 0) {
            refundSpend += x;
            ++spendCount;
        }
    }
    void addBaoxiaoIncome(double x) {
        if (x > 0) {
            baoxiaoIncome += x;
            ++incomeCount;
        }
    }
    void addBaoxiaoSpend(double x) {
        if (x > 0) {
            baoxiaoSpend += x;
            ++spendCount;
        }
    }
    void addZhaiwuLixiIncome(double x) {
        if (x > 0) {
            zhaiwuLixiIncome += x;
            ++incomeCount;
        }
    }
    void addZhaiwuLixiSpend(double x) {
        if (x > 0) {
            zhaiwuLixiSpend += x;
            ++spendCount;
        }
    }
    // Follows addPureSpend: a fee of 0 changes nothing, and a positive fee counts as a spending
    // entry of its own.
    void addTransferFee(double x) {
        transferFee += x;
        if (x > 0) ++spendCount;
    }
    void addTransfer(double x) {
        transfer += x;
        if (x > 0) ++transferCount;
    }
    void addCreditHuanKuan(double x) {
        creditHuanKuan += x;
        if (x > 0) ++creditHuanKuanCount;
    }
    void addRefund(double x) {
        refund += x;
        if (x > 0) ++refundCount;
    }
    // The test is >= 0, so an entry of amount 0 is still counted, while a negative one is left out
    // of both sum and counter.
    void addTotalBaoXiao(double x) {
        if (x >= 0) {
            totalBaoXiao += x;
            ++totalBaoXiaoCount;
        }
    }
    void addNotBaoXiao(double x) {
        if (x >= 0) {
            notBaoXiao += x;
            ++notBaoXiaoCount;
        }
    }
    // From here on the adders have no sign check and no counter: a negative amount lowers the sum,
    // and a NaN would stay in it for good.
    void addHasBaoXiao(double x) { hasBaoXiao += x; }
    void addBaoxiaoWithRefund(double x) { baoxiaoWithRefund += x; }
    void addEDBaoxiao(double x) { edBaoxiao += x; }
    void addCoupon(double x) { coupon += x; }

    void addIncomeIn(double x) { incomeIn += x; }
    void addBaoxiaoIn(double x) { baoxiaoIn += x; }
    void addRefundIn(double x) { refundIn += x; }
    void addCreditHuanKuanIn(double x) { creditHuanKuanIn += x; }
    void addZhaiwuShouKuanIn(double x) { zhaiwuShouKuanIn += x; }
    void addZhaiwuLixiInflow(double x) { zhaiwuLixiInflow += x; }
    void addZhaiwuDebtIn(double x) { zhaiwuDebtIn += x; }

    void addSpendOut(double x) { spendOut += x; }
    void addBaoxiaoOut(double x) { baoxiaoOut += x; }
    void addTransferOut(double x) { transferOut += x; }
    void addTransferFeeOut(double x) { transferFeeOut += x; }
    void addCreditHuanKuanOut(double x) { creditHuanKuanOut += x; }
    void addZhaiwuLoanOut(double x) { zhaiwuLoanOut += x; }
    void addZhaiwuLixiOutflow(double x) { zhaiwuLixiOutflow += x; }

    void addTotalFlagBoth(double x) { totalFlagBoth += x; }
    void addTotalFlagNotBudget(double x) { totalFlagNotBudget += x; }
    void addTotalFlagNotCount(double x) { totalFlagNotCount += x; }
    void addImageCount(int n) { imageCount += n; }

    // Adds to the three totals and does not replace them, so calling it twice with the same values
    // doubles their share.
    void setFlag(double both, double notBudget, double notCount) {
        totalFlagBoth += both;
        totalFlagNotBudget += notBudget;
        totalFlagNotCount += notCount;
    }

    // Adds `other` as one more entry: its amounts go through this set's adders, so each
    // counter here grows by at most one. The reimbursement counters grow only when the
    // source set counted a reimbursable entry.
    void copy(const StatSet& other);

    double totalIncome() const;
    double totalSpend() const;
    double jieYu() const; // balance: income minus expense
    double totalFlagCount() const;
    double totalFlagBudget() const;

    QString toString() const;
};
