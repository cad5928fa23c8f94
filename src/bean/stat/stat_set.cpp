/*
 * Folds one StatSet into another and derives totals from the stored sums. copy works field by
 * field, so many single-bill sets can be gathered into one, and the totals are worked out afresh
 * on each call, with nothing cached to go stale. Income and spend each combine a pure amount with
 * refund, baoxiao and lixi parts.
 */
#include "bean/stat/stat_set.h"

#include "utils/decimal.h"

#include <cmath>

// Adds to what is here rather than overwriting it, so the same set must be merged only once.
void StatSet::copy(const StatSet& o) {
    addIncomeIn(o.incomeIn);
    addBaoxiaoIn(o.baoxiaoIn);
    addRefundIn(o.refundIn);
    transferIn += o.transferIn;
    addCreditHuanKuanIn(o.creditHuanKuanIn);
    addZhaiwuShouKuanIn(o.zhaiwuShouKuanIn);
    addZhaiwuLixiInflow(o.zhaiwuLixiInflow);
    addPureIncome(o.pureIncome);
    addBaoxiaoIncome(o.baoxiaoIncome);
    addRefundIncome(o.refundIncome);
    addRefundSpend(o.refundSpend);
    addZhaiwuDebtIn(o.zhaiwuDebtIn);
    addZhaiwuLixiIncome(o.zhaiwuLixiIncome);
    addSpendOut(o.spendOut);
    addBaoxiaoOut(o.baoxiaoOut);
    addTransferOut(o.transferOut);
    addTransferFeeOut(o.transferFeeOut);
    addCreditHuanKuanOut(o.creditHuanKuanOut);
    addZhaiwuLoanOut(o.zhaiwuLoanOut);
    zhaiwuHuanKuanOut += o.zhaiwuHuanKuanOut;
    addZhaiwuLixiOutflow(o.zhaiwuLixiOutflow);
    addPureSpend(o.pureSpend);
    addBaoxiaoSpend(o.baoxiaoSpend);
    addTransferFee(o.transferFee);
    addZhaiwuLixiSpend(o.zhaiwuLixiSpend);
    // Their adders accept 0, so an entry without reimbursable spend must not count.
    if (o.totalBaoXiaoCount > 0)
        addTotalBaoXiao(o.totalBaoXiao);
    else
        totalBaoXiao += o.totalBaoXiao;
    if (o.notBaoXiaoCount > 0)
        addNotBaoXiao(o.notBaoXiao);
    else
        notBaoXiao += o.notBaoXiao;
    addHasBaoXiao(o.hasBaoXiao);
    addBaoxiaoWithRefund(o.baoxiaoWithRefund);
    addTransfer(o.transfer);
    addCreditHuanKuan(o.creditHuanKuan);
    addCoupon(o.coupon);
    addEDBaoxiao(o.edBaoxiao);
    addRefund(o.refund);
    setFlag(o.totalFlagBoth, o.totalFlagNotBudget, o.totalFlagNotCount);
    addImageCount(o.imageCount);
}

double StatSet::totalIncome() const {
    return Decimal::addM({pureIncome, baoxiaoIncome, refundIncome, zhaiwuLixiIncome});
}

double StatSet::totalSpend() const {
    // The transfer fee counts as spend, but coupon is in neither total.
    return Decimal::addM({pureSpend, baoxiaoSpend, refundSpend, transferFee, zhaiwuLixiSpend});
}

// Negative when spend exceeds income: 80 in and 100 out gives -20.
double StatSet::jieYu() const { return Decimal::sub(totalIncome(), totalSpend()); }

// An amount flagged both ways sits only in totalFlagBoth, so it is added here and in
// totalFlagBudget. With 30 flagged both ways and 20 not counted, this gives 50.
double StatSet::totalFlagCount() const { return std::fabs(totalFlagBoth) + std::fabs(totalFlagNotCount); }

double StatSet::totalFlagBudget() const { return std::fabs(totalFlagBoth) + std::fabs(totalFlagNotBudget); }

QString StatSet::toString() const {
    return QStringLiteral("StatSet{income=%1, spend=%2, pureIncome=%3, pureSpend=%4, transfer=%5, "
                          "totalBaoXiao=%6, refund=%7, spendCount=%8, incomeCount=%9}")
        .arg(totalIncome())
        .arg(totalSpend())
        .arg(pureIncome)
        .arg(pureSpend)
        .arg(transfer)
        .arg(totalBaoXiao)
        .arg(refund)
        .arg(spendCount)
        .arg(incomeCount);
}
