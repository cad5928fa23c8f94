/*
 * Extends the stored currency pairs with the fee and edit flags needed during entry. The static
 * functions mostly take the values as an optional, where none means that there are no currency
 * values to work on. The from functions build them, the onSrc functions edit them in place, and
 * getCurrencyExtra picks the part that goes into the bill's extra.
 */
#pragma once

#include "bean/currency_extra.h"

#include <QtCore/QMetaType>
#include <optional>

class Asset;
class Bill;

// The editable form of a bill's currency values while the bill is entered, and the rules that
// decide whether a conversion is missing and what goes onto the bill.
struct CurrencyValues : CurrencyExtra {
    // Signed when built by fromNonTransfer or fromTransfer: above 0 a fee, below 0 a coupon.
    double srcFeeOrCoupon = 0.0;
    bool srcEditable = true;
    bool feeEditable = true;

    static CurrencyValues fromNonTransfer(const std::optional<QString>& code, const Asset* account, double amount,
                                          double fee, double coupon);
    static CurrencyValues fromTransfer(const Asset* source, const Asset* target, double amount, double fee,
                                       double coupon);
    static std::optional<CurrencyValues> fromBill(const Bill& bill);
    static std::optional<CurrencyValues> copy(const std::optional<CurrencyValues>& values) { return values; }
    static std::optional<CurrencyExtra> toCurrencyExtra(const std::optional<CurrencyValues>& values);
    static std::optional<CurrencyExtra>
    getCurrencyExtra(int type, const Asset* account, const std::optional<CurrencyValues>& values, const QString& base);
    static bool needConvert(int type, const Asset* source, const Asset* target,
                            const std::optional<CurrencyValues>& values);
    static bool onSrcAssetChange(const Asset* account, std::optional<CurrencyValues>& values);
    static bool onSrcValueChange(std::optional<CurrencyValues>& values, double x);

    QString toString() const;
    // Compares the edit flags too, so equal amounts with different flags are unequal.
    bool operator==(const CurrencyValues&) const = default;
};

Q_DECLARE_METATYPE(CurrencyValues)
