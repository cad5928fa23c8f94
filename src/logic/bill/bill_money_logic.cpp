/*
 * Turns one bill into the texts that show its amount. getDisplayMoney first settles a full and a
 * net amount, then words the refund, reimbursement and fee lines, and only afterwards takes
 * refunds and reimbursements off the net. That order matters, because the lines compare with the
 * net as it stood before. getBillMoney condenses the result into a money run and a caption for a
 * list row, and hasMoneyCaption repeats the caption's conditions without formatting anything.
 */
#include "logic/bill/bill_money_logic.h"

#include "bean/bill.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "utils/currency_helper.h"
#include "utils/decimal.h"
#include "utils/zv_money_formatter.h"

#include <cmath>

namespace bill_money_logic_impl {

QString plain(double v, const QString& sign) { return date_utils::formatMoney(v, {.currencySign = sign}); }

QString typed(double v, int type, const QString& sign) {
    return date_utils::formatMoney(v, {.billType = type, .currencySign = sign});
}

// The opposite side of a bill whose money turned negative after refunds or reimbursements.
int flipped(int billType) { return billType == Bill::Income ? Bill::Spend : Bill::Income; }

} // namespace bill_money_logic_impl

namespace BillDataHelper {

using namespace bill_money_logic_impl;

BillMoneyItems getDisplayMoney(const Bill& bill, const DisplayMoneyOptions& o) {
    BillMoneyItems out;
    const double fee = bill.extra ? bill.extra->transfee : 0.0;
    bool hasExtras = fee != 0;

    double full = 0, net = 0;
    QString sign;
    std::optional<QString> convert;
    // With a CurrencyExtra, srcValue is the full amount and the fee comes off it; otherwise
    // bill.money is already the net and the fee is added back. For a fee of 2, a srcValue of 100
    // gives full 100 and net 98, while a money of 100 gives full 102 and net 100.
    if (const CurrencyExtra* curr = bill.getCurrencyExtra()) {
        full = curr->srcValue;
        net = fee != 0 ? Decimal::sub(curr->srcValue, std::abs(fee)) : curr->srcValue;
        const bool baseSet = curr->baseSymbol && !curr->baseSymbol->isEmpty();
        const bool targetSet = curr->targetSymbol && !curr->targetSymbol->isEmpty();
        // The base currency wins if its value is positive and its symbol differs from the source;
        // the target is tried only after that, so at most one conversion is shown.
        if (baseSet && curr->baseValue > 0 && curr->baseSymbol != curr->srcSymbol) {
            convert = QStringLiteral("≈") +
                      typed(curr->baseValue, bill.type, CurrencyHelper::getCurrencySign(curr->baseSymbol));
        } else if (targetSet && curr->targetValue > 0) {
            convert = QStringLiteral("=") +
                      typed(curr->targetValue, bill.type, CurrencyHelper::getCurrencySign(curr->targetSymbol));
        }
        sign = CurrencyHelper::getCurrencySign(curr->srcSymbol);
    } else {
        sign = CurrencyHelper::getCommonCurrencySign();
        full = fee != 0 ? Decimal::add(bill.money, std::abs(fee)) : bill.money;
        net = bill.money;
    }

    std::optional<QString> feeLine;
    if (fee > 0)
        feeLine = S::of().fee() + S::of().common_money_space() + plain(fee, sign);
    else if (fee < 0)
        feeLine = S::of().coupon_short() + S::of().common_money_space() + plain(std::abs(fee), sign);

    std::optional<QString> refundLine;
    double refunded = 0;
    if (bill.hasRefunded()) {
        refunded = bill.getTotalRefundMoney();
        refundLine = net != refunded ? ComposedTexts::refundedMoney(plain(refunded, sign)) : S::of().refund_money_all();
        hasExtras = true;
    }

    std::optional<QString> baoxiaoLine;
    double reimbursed = 0;
    if (bill.hasBaoxiaoedCompat()) {
        reimbursed = bill.getBaoXiaoedMoneyCompat();
        baoxiaoLine = reimbursed != net ? ComposedTexts::reimbursedMoney(plain(reimbursed, sign), plain(net, sign))
                                        : S::of().baoxiao_money_all();
        // Must be taken before net is reduced below: 80 reimbursed on a net of 100 gives a
        // difference of -20.
        out.baoxiaoDiffStr = plain(Decimal::sub(reimbursed, net), sign);
        hasExtras = true;
    }

    // From here net becomes what is left, kept non-negative, while shown carries the direction. A
    // Spend of 100 with 30 refunded and 90 reimbursed leaves -20, which turns into an Income of
    // 20.
    int shown = bill.type;
    if (refunded > 0 && reimbursed > 0) {
        net = Decimal::sub(Decimal::sub(net, refunded), reimbursed);
        if (net < 0) {
            shown = flipped(bill.type);
            net = std::abs(net);
        }
    } else if (refunded > 0) {
        net = Decimal::sub(net, refunded);
        if (net < 0) {
            shown = flipped(bill.type);
            net = std::abs(net);
        }
    } else if (reimbursed > 0) {
        // With a reimbursement alone, the sign of the rest picks the type, so a Baoxiao bill with
        // money left shows as Spend. A rest of exactly 0 keeps the bill's own type.
        net = Decimal::sub(net, reimbursed);
        if (net > 0) {
            shown = Bill::Spend;
        } else if (net < 0) {
            shown = Bill::Income;
            net = std::abs(net);
        }
    }

    // These two types show the full amount as the main one; their net appears only in the
    // actual-amount line.
    const bool transferLike = bill.type == Bill::Transfer || bill.type == Bill::Repayment;
    out.showBillType = shown;
    out.showMoneyStr = typed(transferLike ? full : net, shown, sign);
    out.totalMoneyStr = typed(full, bill.type, sign);
    out.convertMoneyStr = convert;

    if (refundLine) out.subItems << *refundLine;
    if (baoxiaoLine) out.subItems << *baoxiaoLine;
    if (feeLine) out.subItems << *feeLine;
    if (o.withReal && hasExtras) {
        QString label;
        switch (bill.type) {
        case Bill::Spend:
        case Bill::Baoxiao:
        case Bill::Income: label = shown != Bill::Income ? S::of().spend_real() : S::of().income_real(); break;
        case Bill::Transfer:
        case Bill::Repayment: label = fee > 0 ? S::of().transfer_in_real() : S::of().transfer_out_real(); break;
        default: break;
        }
        out.subItems << label + S::of().common_money_space() + plain(net, sign);
    }
    return out;
}

} // namespace BillDataHelper

namespace BillViewHelper {

// The default options leave out the actual-amount line. The description precedes the bracketed
// lines, and a reimbursed bill shows its difference in place of the main amount.
BillMoneyRuns getBillMoney(const Bill& bill) {
    const BillMoneyItems items = BillDataHelper::getDisplayMoney(bill);
    QString caption = items.subItems.join(QStringLiteral(", "));
    if (!caption.isEmpty()) caption = QLatin1Char('(') + caption + QLatin1Char(')');
    if (bill.descinfo && !bill.descinfo->isEmpty()) caption.prepend(*bill.descinfo);
    BillMoneyRuns runs;
    runs.billType = items.showBillType;
    runs.money = bill.hasBaoxiaoedCompat() && items.baoxiaoDiffStr ? *items.baoxiaoDiffStr : items.showMoneyStr;
    if (!caption.isEmpty()) runs.caption = caption;
    return runs;
}

bool hasMoneyCaption(const Bill& bill) {
    const double fee = bill.extra ? bill.extra->transfee : 0.0;
    return fee > 0 || fee < 0 || bill.hasRefunded() || bill.hasBaoxiaoedCompat() ||
           (bill.descinfo && !bill.descinfo->isEmpty());
}

} // namespace BillViewHelper
