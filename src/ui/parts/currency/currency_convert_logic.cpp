/*
 * Turns an opened set of currency values into editable texts and the edited texts back into
 * checked numbers. open() fills the texts, after which _loadCurrency() reads the rows and keeps
 * the rate, or _autoConvert() fetches the rows and derives a rate from them. The source, target
 * and rate handlers parse the texts with read(), may rewrite one other field and finish in
 * _refreshTargetHint(), which rebuilds the formula and emits changed(). confirm() combines the
 * texts with the fee sign seen at opening and the loaded rows, and replaces the stored values only
 * once its checks have passed.
 */
#include "ui/parts/currency/currency_convert_logic.h"

#include "bean/json_amounts.h"

#include "core/api_configs.h"
#include "database/currency_dao.h"
#include "generated/s.h"
#include "ui/parts/currency/currency_convertor_logic.h"
#include "utils/money.h"
#include "utils/ui_hooks.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QPointer>
#include <cmath>
#include <qcoro/qcorotask.h>

namespace currency_convert_logic_impl {
const char* const kRatesFailed = "汇率加载失败";
const char* const kEnterAmount = "请输入转换金额";
bool isTransferType(int t) { return t == 2 || t == 3; }
} // namespace currency_convert_logic_impl

using currency_convert_logic_impl::isTransferType;
using currency_convert_logic_impl::kEnterAmount;
using currency_convert_logic_impl::kRatesFailed;

CurrencyConvertLogic::CurrencyConvertLogic(int billType, std::optional<Asset> account, const CurrencyValues& values,
                                           QObject* parent)
    : QObject(parent), _billType(billType), _account(std::move(account)), _v(values) {
    // Both are remembered as they were at opening because they steer later choices: a positive
    // target makes a rate edit recompute the source, and the sign of the fee tells confirm() how
    // to store the unsigned field.
    _openedTarget = values.targetValue;
    _openedFee = values.srcFeeOrCoupon;
}

QString CurrencyConvertLogic::amountText(double v, int decimals) {
    // Zero, negative and NaN values all fail v > 0 and, like infinity, give an empty text.
    if (!(v > 0) || !std::isfinite(v)) return {};
    return ZVMoneyFormatter::format(v, false, false, decimals);
}

double CurrencyConvertLogic::read(const QString& text) {
    const double v = ZVMoneyFormatter::string2Double(text.trimmed(), 0.0);
    // A result that is not finite becomes 0, so callers can test with > 0 or != 0 and need no NaN
    // handling.
    return std::isfinite(v) ? v : 0.0;
}

void CurrencyConvertLogic::refreshPrice(double rate) { rateText = amountText(rate, 8); }

bool CurrencyConvertLogic::open() {
    _ensureTarget();
    srcText = amountText(_v.srcValue);
    feeText = amountText(std::abs(_v.srcFeeOrCoupon));
    targetText = amountText(_v.targetValue);
    bool fromValues = false;
    // The target amount is preferred over the base amount as the origin of the rate: source 10 and
    // target 72 give 7.2. A zero source cannot divide, so no rate is set and false is returned.
    if (_v.targetValue > 0 && _v.srcValue != 0) {
        refreshPrice(_v.targetValue / _v.srcValue);
        fromValues = true;
    } else if (_v.baseValue > 0 && _v.srcValue != 0) {
        refreshPrice(_v.baseValue / _v.srcValue);
        fromValues = true;
    }
    _refreshTargetHint();
    return fromValues;
}

bool CurrencyConvertLogic::targetIsBase() const {
    // The missing account is answered first; _ensureTarget() relies on this when it dereferences
    // _account for a false result.
    if (!_account) return true;
    return _account->currencyOrBase() == _v.srcSymbol.value_or(QString());
}

bool CurrencyConvertLogic::canChangeSrcSymbol() const {
    return !(isTransferType(_billType) || _billType == 20 || _billType == 21);
}

QString CurrencyConvertLogic::getFromAmountName() const {
    return isTransferType(_billType) ? S::of().currency_from_money() : S::of().amount();
}

QString CurrencyConvertLogic::getTargetTitle() const {
    if (isTransferType(_billType)) return S::of().currency_target_money();
    if (targetIsBase()) return S::of().currency_base();
    if (_billType == 20 || _billType == 21) return S::of().currency_target_money();
    return S::of().currency_out_money();
}

QString CurrencyConvertLogic::getTargetHint() const {
    if (isTransferType(_billType)) return {};
    if (targetIsBase()) return S::of().currency_convert_to_base();
    if (_billType == 20) return S::of().currency_refund_money_hint();
    if (_billType == 21)
        return _account ? S::of().currency_ed_baoxiao_money_hint_with_asset()
                        : S::of().currency_ed_baoxiao_money_hint_no_asset();
    return S::of().currency_out_money_hint();
}

QString CurrencyConvertLogic::getFeeOrCouponTitle() const {
    // Zero also selects the coupon title, but hasFeeRow() is false in that case.
    return _v.srcFeeOrCoupon > 0 ? S::of().fee() : S::of().coupon();
}

void CurrencyConvertLogic::_ensureTarget() {
    // Transfers keep the target symbol they were opened with; the other types derive it from the
    // base currency or the account.
    if (isTransferType(_billType)) return;
    _v.targetSymbol = targetIsBase() ? UserApiConfigs::getBaseCurrency() : _account->currencyOrBase();
}

void CurrencyConvertLogic::setSrcSymbol(const QString& code) {
    // Only the symbols change here. The rows and the rate still belong to the previous currency
    // until they are loaded again, and confirm() may price the base value from those rows.
    _v.srcSymbol = code;
    _ensureTarget();
    emit changed();
}

void CurrencyConvertLogic::_onSrcValueChanged() {
    const double rate = read(rateText);
    // Without a positive rate the target keeps its text; otherwise source 10 at rate 7.2 gives 72.
    if (rate > 0) targetText = amountText(Money::of(read(srcText)).times(rate).value());
    _refreshTargetHint();
}

void CurrencyConvertLogic::_onTargetValueChange() {
    const double src = read(srcText);
    // NAN stands for "no quotient" when the source is 0, and the finite check below turns it into
    // an empty rate.
    const double q = src != 0 ? read(targetText) / src : NAN;
    // An endless quotient leaves the rate empty rather than showing "inf".
    rateText = std::isfinite(q) ? amountText(q, 8) : QString();
    _refreshTargetHint();
}

void CurrencyConvertLogic::_onPriceValueChanged() {
    const double rate = read(rateText);
    const Money fee = Money::of(read(feeText));
    const Money src = Money::of(read(srcText));
    const Money target = Money::of(read(targetText));
    // A rate of 0 or less gives no amount.
    if (rate > 0) {
        // The side that was given at opening stays fixed. With an opened target of 72 and no fee,
        // a rate of 7.2 sets the source to 72 / 7.2 = 10; without one, a source of 10 sets the
        // target to 72.
        if (_openedTarget > 0)
            srcText = amountText((target + fee).dividedBy(rate), 2);
        else if (src > Money())
            targetText = amountText((src - fee).times(rate).value());
        else if (target > Money())
            srcText = amountText((target + fee).dividedBy(rate), 2);
    }
    _refreshTargetHint();
}

void CurrencyConvertLogic::_refreshTargetHint() {
    if (read(srcText) <= 0 || read(rateText) <= 0) {
        _formula.clear();
    } else if (read(feeText) != 0) {
        _formula = QStringLiteral("≈(") + srcText.trimmed() + QStringLiteral("-") + feeText.trimmed() +
                   QStringLiteral(")*") + rateText.trimmed();
    } else {
        _formula = QStringLiteral("≈") + srcText.trimmed() + QStringLiteral("*") + rateText.trimmed();
    }
    // Emitted even when the formula is cleared, since the handlers depend on this call to announce
    // the field they rewrote.
    emit changed();
}

void CurrencyConvertLogic::_loadCurrency() {
    _loading = true;
    CurrencyDao dao;
    if (_v.srcSymbol) _src = dao.findById(*_v.srcSymbol);
    if (_v.targetSymbol) _target = dao.findById(*_v.targetSymbol);
    if (_v.baseSymbol) _base = dao.findById(*_v.baseSymbol);
    _loading = false;
    emit changed();
}

void CurrencyConvertLogic::setRows(std::optional<Currency> src, std::optional<Currency> target,
                                   std::optional<Currency> base) {
    _src = std::move(src);
    _target = std::move(target);
    _base = std::move(base);
}

QCoro::Task<void> CurrencyConvertLogic::_autoConvert() {
    // The object may be destroyed while the rows load, so members are reached through this guarded
    // pointer after the await.
    QPointer<CurrencyConvertLogic> self(this);
    _loading = true;
    emit changed();
    std::optional<Currency> s, t, b;
    bool called = false;
    const CurrencyConvertor::LoadedRows loaded = [&](std::optional<Currency> a, std::optional<Currency> c,
                                                     std::optional<Currency> d) {
        s = std::move(a);
        t = std::move(c);
        b = std::move(d);
        called = true;
    };
    // The callback writes to locals by reference. They live in this coroutine's frame, and
    // loadCurrency() calls back before its task ends, so they are still valid.
    co_await CurrencyConvertor::loadCurrency(_v.srcSymbol, _v.targetSymbol, _v.baseSymbol, loaded);
    if (!self) co_return;
    self->_loading = false;
    if (!called || !s || !t) {
        functions::toast(QString::fromUtf8(kRatesFailed));
        emit self->changed();
        co_return;
    }
    self->setRows(s, t, b);
    // Both prices use the same reference unit, so 7.2 for the source and 0.9 for the target give a
    // rate of 8.
    const double q = t->baseprice > 0 ? s->baseprice / t->baseprice : NAN;
    self->rateText = std::isfinite(q) && q > 0 ? amountText(q, 8) : QString();
    self->_onPriceValueChanged();
}

std::optional<CurrencyValues> CurrencyConvertLogic::confirm() {
    const double a = read(srcText);
    const double b = read(targetText);
    const double c = read(feeText);
    if (a <= 0 || b <= 0) {
        functions::toast(QString::fromUtf8(kEnterAmount));
        return std::nullopt;
    }
    if (a < std::abs(c)) functions::toast(QString::fromUtf8(kEnterAmount));
    // Work happens on a copy, so a refused confirm leaves _v as it was.
    CurrencyValues v = _v;
    v.srcValue = a;
    v.targetValue = b;
    if (_openedFee > 0) {
        if (a < c) {
            functions::toast(S::of().bill_fee_can_not_than_total_money());
            return std::nullopt;
        }
        v.srcFeeOrCoupon = c;
    } else if (_openedFee < 0) {
        // The field shows the coupon without its sign: opened as -5 it reads as 5 and is stored as
        // -5 again.
        v.srcFeeOrCoupon = -c;
        if (a < c) {
            functions::toast(S::of().bill_coupon_can_not_than_total_money());
            return std::nullopt;
        }
    } else {
        v.srcFeeOrCoupon = 0;
    }
    if (v.baseSymbol == v.targetSymbol) {
        // The same currency needs no second conversion, and copying keeps the two amounts
        // identical.
        v.baseValue = v.targetValue;
    } else {
        // The source and base rows give the price; without them no base value can be formed.
        if (!_src || !_base || !(_base->baseprice > 0)) {
            functions::toast(QString::fromUtf8(kRatesFailed));
            return std::nullopt;
        }
        // The base value comes from the source amount and the two row prices, not from the typed
        // rate: 10 at prices 7.2 and 1 gives 72.
        v.baseValue = Money::of(a).times(_src->baseprice / _base->baseprice).value();
    }
    // Nothing is kept that the records could not read back.
    for (double x : {v.srcValue, v.targetValue, v.baseValue, v.srcFeeOrCoupon}) {
        if (!std::isfinite(x) || std::fabs(x) > json_utils::kMaxAmount) {
            functions::toast(S::of().bill_money_too_large());
            return std::nullopt;
        }
    }
    _v = v;
    return v;
}
