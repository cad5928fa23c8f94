/*
 * Breaks one bill down into a StatSet of its own, which can then be merged with others. The
 * amount, the refunds and the fee are worked out first, then the bill type picks the sums they go
 * to, and the fee, images and flagged amounts follow. The flag chosen by forBudget gates the
 * spend, income, fee and coupon sums, while transfer and refund totals are kept for uncounted
 * bills too.
 */
#include "bean/stat/bill_stat_item.h"

#include "bean/bill.h"
#include "utils/decimal.h"

#include <cmath>

BillStatItem BillStatItem::fromBill2(const Bill& bill, bool forBudget, const Options& opts) {
    BillStatItem item(bill.type);
    StatSet& s = item.statSet;

    double a = bill.getMoneyInBase({.currency = opts.convertCurrency});
    const double refunds = bill.getTotalRefundMoneyStat(opts.convertCurrency);

    double fee = bill.extra ? bill.extra->transfee : 0.0;
    if (fee != 0 && opts.convertCurrency) {
        // The fee is kept in the entered currency; bring it to the base currency.
        if (const CurrencyExtra* curr = bill.getCurrencyExtra();
            curr && curr->baseSymbol && !curr->baseSymbol->isEmpty() && curr->baseValue > 0 && curr->srcValue > 0) {
            // Scales by the bill's own rate, so a fee of 2 with srcValue 10 and baseValue 70
            // becomes 14.
            fee = fee * curr->baseValue / curr->srcValue;
        }
    }

    const bool counted = forBudget ? !bill.isNotBudget() : !bill.isNotCount();
    double carried = 0;

    switch (bill.type) {
    case Bill::Spend:
    case Bill::InterestSpend:
        if (refunds > 0) {
            a = Decimal::sub(a, refunds);
            // Refunds beyond the amount turn into income: spending 100 with 120 refunded leaves a
            // spend of 0 and a refund income of 20.
            if (a <= 0) {
                if (counted) s.addRefundIncome(std::fabs(a));
                a = 0;
            }
        }
        if (counted) s.addPureSpend(a);
        carried = a;
        break;
    case Bill::Income:
    case Bill::InterestIncome:
        if (refunds > 0) {
            a = Decimal::sub(a, refunds);
            if (a <= 0) {
                if (counted) s.addRefundSpend(std::fabs(a));
                a = 0;
            }
        }
        if (counted) s.addPureIncome(a);
        carried = a;
        break;
    case Bill::Transfer: s.addTransfer(a); break;
    case Bill::Repayment: s.addCreditHuanKuan(a); break;
    case Bill::Baoxiao: {
        double b = a;
        if (refunds > 0) {
            b = Decimal::sub(a, refunds);
            if (b <= 0) {
                if (counted) s.addRefundIncome(std::fabs(b));
                b = 0;
            }
        }
        s.addTotalBaoXiao(b);
        s.addBaoxiaoWithRefund(a);
        if (bill.hasBaoxiaoedCompat()) {
            const double x = bill.getBaoXiaoedMoneyStat(opts.convertCurrency);
            s.addHasBaoXiao(x);
            // With b at 80, an x of 50 leaves 30 as spend, while an x of 90 gives 10 as income.
            const double r = Decimal::sub(b, x);
            if (r > 0) {
                if (counted) s.addBaoxiaoSpend(r);
                carried = r;
            } else {
                if (counted) s.addBaoxiaoIncome(std::fabs(r));
                carried = std::fabs(r);
            }
        } else {
            s.addNotBaoXiao(b);
        }
        break;
    }
    case Bill::Refund: s.addRefund(a); break;
    case Bill::BaoxiaoRecord: s.addEDBaoxiao(a); break;
    default: break;
    }

    if (counted) {
        if (fee > 0)
            s.addTransferFee(fee);
        else if (fee < 0)
            s.addCoupon(std::fabs(fee));
    }
    if (bill.images) s.addImageCount(int(bill.images->size()));

    // Both flags are read here whatever forBudget says, and a bill lands in at most one of the
    // three sums. Types that never set carried are skipped.
    if (carried != 0) {
        const bool notCount = bill.isNotCount();
        const bool notBudget = bill.isNotBudget();
        if (notCount && notBudget)
            s.addTotalFlagBoth(carried);
        else if (notBudget)
            s.addTotalFlagNotBudget(carried);
        else if (notCount)
            s.addTotalFlagNotCount(carried);
    }
    return item;
}
