/*
 * Turns a stored total and signed fee into field texts and typed texts back into a checked result;
 * no state is kept between calls, and fieldsOf decides for both directions which fields count.
 */
#include "ui/cycle/repeattask/submit/bill_money_input_logic.h"

#include "generated/s.h"
#include "utils/money.h"
#include "utils/zv_money_formatter.h"

#include <cmath>

namespace bill_money_input_impl {

double moneyRead(const QString& text) { return ZVMoneyFormatter::string2Double(text.trimmed(), 0.0); }

// Rounding to whole cents avoids binary fractions: 19.99 * 100 falls just under 1999, and
// truncation would give 1998.
qint64 moneyCents(double v) { return std::llround(Money::of(v).value() * 100.0); }

} // namespace bill_money_input_impl

namespace bill_money_input {

using namespace bill_money_input_impl;

Fields fieldsOf(int billType) {
    if (billType == 1) return {};
    if (billType == 2 || billType == 3) return {true, true, true};
    return {true, false, false};
}

QString amountText(double value) { return date_utils::formatMoney(value, {.keepInt = true, .withThousands = false}); }

Texts initialTexts(int billType, double total, std::optional<double> signedFee) {
    const Fields f = fieldsOf(billType);
    const double fee = signedFee.value_or(0);
    Texts t;
    if (total > 0) t.total = amountText(total);
    if (f.fee && fee > 0) t.fee = amountText(fee);
    if (f.coupon && fee < 0) t.coupon = amountText(std::fabs(fee));
    return t;
}

Outcome confirm(int billType, const Texts& typed, bool currencyChanged) {
    const S& s = S::of();
    const Fields f = fieldsOf(billType);
    const double total = moneyRead(typed.total);
    if (moneyCents(total) <= 0) return {Refusal{s.alert_no_money()}, false};
    double signedFee = 0;
    // Text in a field the bill type does not have is ignored, not refused.
    if (f.fee) {
        const double fee = moneyRead(typed.fee);
        if (moneyCents(fee) > moneyCents(total))
            return {Refusal{s.bill_fee_can_not_than_total_money(), Focus::Fee}, currencyChanged};
        if (moneyCents(fee) > 0) signedFee = Money::of(fee).value();
    }
    if (f.coupon) {
        const double coupon = moneyRead(typed.coupon);
        if (moneyCents(coupon) > moneyCents(total))
            return {Refusal{s.bill_coupon_can_not_than_total_money(), Focus::Coupon}, currencyChanged};
        // Checked last, so a coupon replaces a fee: total 100, fee 2 and coupon 5 give a signed
        // fee of -5.
        if (moneyCents(coupon) > 0) signedFee = -Money::of(coupon).value();
    }
    return {Accepted{Money::of(total).value(), signedFee}, currencyChanged};
}

} // namespace bill_money_input
