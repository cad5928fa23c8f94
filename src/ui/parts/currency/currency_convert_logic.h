#pragma once

#include "bean/asset.h"
#include "bean/currency_values.h"
#include "bean/tag.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// The conversion dialog without its widgets: its own copy of the values, the four field texts
// (source, fee or coupon, rate, target), the three rows in use and the formula line. The
// handlers change the other fields as the user edits one.
class CurrencyConvertLogic : public QObject {
    Q_OBJECT
public:
    CurrencyConvertLogic(int billType, std::optional<Asset> account, const CurrencyValues& values,
                         QObject* parent = nullptr);

    // Fills the fields; true when the rate came from the values (then only the rows are read),
    // false when the dialog should convert automatically after it shows.
    bool open();

    const CurrencyValues& values() const { return _v; }
    QString srcText, feeText, rateText, targetText;
    QString formula() const { return _formula; }
    bool loading() const { return _loading; }

    bool targetIsBase() const;
    bool canChangeSrcSymbol() const;
    bool hasFeeRow() const { return _v.srcFeeOrCoupon != 0; }
    QString getFromAmountName() const;
    QString getTargetTitle() const;
    QString getTargetHint() const;
    QString getFeeOrCouponTitle() const;

    void _ensureTarget();
    void setSrcSymbol(const QString& code);

    void _onSrcValueChanged();
    void _onFeeValueChanged() {}
    void _onPriceValueChanged();
    void _onTargetValueChange();
    void _refreshTargetHint();

    // Reads the three rows (the stored rate stays as opened).
    void _loadCurrency();
    // Loads the rows through the convertor and sets the rate from them.
    QCoro::Task<void> _autoConvert();
    // Sets the rows directly (tests and the automatic conversion).
    void setRows(std::optional<Currency> src, std::optional<Currency> target, std::optional<Currency> base);

    // The completed values, or none when a check refused (its toast shown).
    std::optional<CurrencyValues> confirm();

    static QString amountText(double v, int decimals = 2);

signals:
    void changed();

private:
    static double read(const QString& text);
    void refreshPrice(double rate);

    int _billType;
    std::optional<Asset> _account;
    CurrencyValues _v;
    double _openedTarget = 0;
    double _openedFee = 0;
    std::optional<Currency> _src, _target, _base;
    QString _formula;
    bool _loading = false;
};
