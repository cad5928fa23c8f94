/*
 * Builds the working currency values from asset currencies or from a stored bill, adjusts them
 * when the account or amount is edited, decides whether a conversion is still missing, and reduces
 * them to what the bill stores. cvCurrencyOf makes a missing asset, or one without a currency,
 * count as being in the base currency. Types 2 and 3 are checked against a source and a target
 * asset; other types are checked against one account.
 */
#include "bean/currency_values.h"

#include "bean/asset.h"
#include "bean/bean_env.h"
#include "bean/bill.h"
#include "utils/decimal.h"

namespace currency_values_impl {

// Packs two inputs into one signed number: a fee stays positive, a coupon turns negative, and the
// fee wins when both are set. Fee 2 with coupon 5 gives 2; fee 0 with coupon 5 gives -5.
double cvFeeOrCoupon(double fee, double coupon) {
    if (fee > 0) return fee;
    if (coupon > 0) return -coupon;
    return 0.0;
}

QString cvCurrencyOf(const Asset* a, const QString& base) { return a && a->currency ? *a->currency : base; }

} // namespace currency_values_impl

using namespace currency_values_impl;

CurrencyValues CurrencyValues::fromNonTransfer(const std::optional<QString>& code, const Asset* account, double amount,
                                               double fee, double coupon) {
    const QString base = BeanEnv::baseCurrency();
    // targetValue and baseValue keep their default of 0, so getCurrencyExtra leaves both pairs out
    // until a conversion fills them.
    CurrencyValues v;
    v.srcSymbol = code;
    v.srcValue = amount;
    v.targetSymbol = cvCurrencyOf(account, base);
    v.baseSymbol = base;
    v.srcFeeOrCoupon = cvFeeOrCoupon(fee, coupon);
    return v;
}

CurrencyValues CurrencyValues::fromTransfer(const Asset* source, const Asset* target, double amount, double fee,
                                            double coupon) {
    const QString base = BeanEnv::baseCurrency();
    CurrencyValues v;
    v.srcSymbol = cvCurrencyOf(source, base);
    v.srcValue = amount;
    v.targetSymbol = cvCurrencyOf(target, base);
    v.baseSymbol = base;
    v.srcFeeOrCoupon = cvFeeOrCoupon(fee, coupon);
    return v;
}

std::optional<CurrencyValues> CurrencyValues::fromBill(const Bill& bill) {
    const CurrencyExtra* c = bill.getCurrencyExtra();
    if (!c) return std::nullopt;
    CurrencyValues v;
    // Assigns only the CurrencyExtra part, so the two editable flags keep their default of true.
    static_cast<CurrencyExtra&>(v) = *c;
    v.srcFeeOrCoupon = bill.extra->transfee;
    return v;
}

std::optional<CurrencyExtra> CurrencyValues::toCurrencyExtra(const std::optional<CurrencyValues>& values) {
    if (!values) return std::nullopt;
    // Slices off the fee and the editable flags, which CurrencyExtra has no place for.
    return static_cast<const CurrencyExtra&>(*values);
}

std::optional<CurrencyExtra> CurrencyValues::getCurrencyExtra(int type, const Asset* account,
                                                              const std::optional<CurrencyValues>& values,
                                                              const QString& base) {
    if (!values) return std::nullopt;
    // Outside types 2 and 3, an amount in the base currency on an account in the base currency
    // needs no extra. Without an account, an unset source symbol is treated like the base
    // currency.
    if (type != 2 && type != 3) {
        if (!account) {
            if (!values->srcSymbol || *values->srcSymbol == base) return std::nullopt;
        } else {
            const QString c = cvCurrencyOf(account, base);
            if (values->srcSymbol == c && c == base) return std::nullopt;
        }
    }
    CurrencyExtra e;
    e.srcSymbol = values->srcSymbol;
    e.srcValue = values->srcValue;
    // The target and base pairs are copied only with both a symbol and a positive value; otherwise
    // they stay at none and 0. The source pair is copied as it is.
    if (values->targetSymbol && values->targetValue > 0) {
        e.targetSymbol = values->targetSymbol;
        e.targetValue = values->targetValue;
    }
    if (values->baseSymbol && values->baseValue > 0) {
        e.baseSymbol = values->baseSymbol;
        e.baseValue = values->baseValue;
    }
    return e;
}

bool CurrencyValues::needConvert(int type, const Asset* source, const Asset* target,
                                 const std::optional<CurrencyValues>& values) {
    const QString base = BeanEnv::baseCurrency();
    if (type == 2 || type == 3) {
        if (!source || !target) return true;
        const QString sc = cvCurrencyOf(source, base);
        const QString tc = cvCurrencyOf(target, base);
        // Without values, a transfer is settled only when both sides are in the base currency: two
        // USD assets under a EUR base still need a conversion.
        if (!values) return !(sc == base && tc == base);
        // Existing values must match both assets and the current base currency, so changing one of
        // these makes them stale. The amounts play no part here.
        return !(values->srcSymbol == sc && values->targetSymbol == tc && values->baseSymbol == base);
    }
    if (!source) {
        if (!values) return false;
        if (values->srcSymbol == base) return false;
        if (values->targetSymbol == base && values->srcValue > 0 && values->targetValue > 0) return false;
        return true;
    }
    const QString c = cvCurrencyOf(source, base);
    if (!values) return c != base;
    if (values->srcSymbol == base && c == base) return false;
    // One symbol matching the account is enough to go on to the amounts. For a USD account, EUR 10
    // to USD 11 needs nothing more, while EUR to GBP has to be converted again.
    if (values->srcSymbol != c && values->targetSymbol != c) return true;
    if (values->srcValue > 0 && values->targetValue > 0) return false;
    return true;
}

bool CurrencyValues::onSrcAssetChange(const Asset* account, std::optional<CurrencyValues>& values) {
    if (!values) return false;
    if (!account) {
        values->srcSymbol = std::nullopt;
        return true;
    }
    const QString base = BeanEnv::baseCurrency();
    const QString c = cvCurrencyOf(account, base);
    if (values->srcSymbol == c) return false;
    values->srcSymbol = c;
    // The old target belonged to the previous source currency; with its value back at 0,
    // needConvert no longer takes it for a finished conversion.
    values->targetSymbol = std::nullopt;
    values->targetValue = 0.0;
    values->baseSymbol = base;
    return true;
}

// Keeps the implied rates while the amount changes: with 10 converted to 70, a new amount of 20
// gives 20 * (70 / 10) = 140. The result tells whether a converted value was rescaled, so srcValue
// may have changed even when it is false.
bool CurrencyValues::onSrcValueChange(std::optional<CurrencyValues>& values, double x) {
    // The negated comparison refuses NaN along with 0 and negative amounts.
    if (!values || !(x > 0)) return false;
    const double old = values->srcValue;
    bool changed = false;
    // Without an old amount there is no ratio: the converted values are left as they are.
    if (old != 0.0) {
        if (values->targetSymbol) {
            values->targetValue = Decimal::multiple(x, values->targetValue / old);
            changed = true;
        }
        if (values->baseSymbol) {
            values->baseValue = Decimal::multiple(x, values->baseValue / old);
            changed = true;
        }
    }
    // Stored even when there was no old amount, which gives the next edit a ratio to work from.
    values->srcValue = x;
    return changed;
}

QString CurrencyValues::toString() const {
    using json_utils::doubleText;
    auto s = [](const std::optional<QString>& v) { return v ? *v : QStringLiteral("null"); };
    return QStringLiteral("srcSymbol=") + s(srcSymbol) + QStringLiteral(";srcValue=") + doubleText(srcValue) +
           QStringLiteral(";srcFeeOrCoupon=") + doubleText(srcFeeOrCoupon) + QStringLiteral(";targetSymbol=") +
           s(targetSymbol) + QStringLiteral(";targetValue=") + doubleText(targetValue) +
           QStringLiteral(";baseSymbol=") + s(baseSymbol) + QStringLiteral(";baseValue=") + doubleText(baseValue);
}
