/*
 * Holds the entries of a reimbursement form and decides whether they may be submitted. The view
 * passes user input to the setters and is told to redraw where its display depends on the change.
 * Submitting runs from onNext() through the currency and image checks and a question to
 * doBaoXiao(), which hands the bills and a snapshot of the entries to the shared presenter.
 * start() has to run before the view builds its rows, as it reads the switches they depend on.
 */
#include "ui/baoxiao/baoxiao_finish_presenter.h"

#include "bean/bean_env.h"
#include "core/api_configs.h"
#include "database/asset_dao.h"
#include "generated/s.h"
#include "ui/baoxiao/baoxiao_presenter.h"
#include "ui/baoxiao/baoxiao_select_notifier.h"
#include "utils/clock.h"
#include "utils/crash/detach.h"
#include "utils/currency_helper.h"
#include "utils/kv.h"
#include "utils/zv_money_formatter.h"

#include <QPointer>
#include <qcoro/qcorotask.h>

namespace baoxiao_finish_presenter_impl {
// The key belongs to the reimbursement presenter, so both classes read and write the same
// remembered account.
QString lastAssetKey() { return QString::fromLatin1(BxPresenterImpl::kLastInAssetKey); }
QString plus(double value, const std::optional<QString>& code) {
    return QStringLiteral("+") +
           date_utils::formatMoney(value, {.currencySign = CurrencyHelper::getCurrencySign(code)});
}
} // namespace baoxiao_finish_presenter_impl

using namespace baoxiao_finish_presenter_impl;

BaoxiaoFinishPresenter::BaoxiaoFinishPresenter(IBaoxiaoFinishView* view, std::shared_ptr<SelectBillNotifier> selection,
                                               std::shared_ptr<IBxPresenter> presenter, QObject* parent)
    : QObject(parent), _view(view), _selection(std::move(selection)), _presenter(std::move(presenter)),
      _time(Clock::nowSeconds()) {}

BaoxiaoFinishPresenter::~BaoxiaoFinishPresenter() = default;

// With assets switched off the account stays unset. A missing or non-positive id is ignored, and a
// stored asset is taken only if it still exists and belongs to the logged-in user.
void BaoxiaoFinishPresenter::start() {
    _assetOpen = UserApiConfigs::isAssetOpen();
    _timeOpen = UserApiConfigs::isBillTimeOpen();
    if (!_assetOpen) return;
    const qint64 last = KV::getUserInt(lastAssetKey()).value_or(-1);
    if (last <= 0) return;
    std::optional<Asset> a = AssetDao().findById(last);
    if (a && a->userid == BeanEnv::loginUserId()) _account = a;
}

double BaoxiaoFinishPresenter::selectMoney() const { return _selection->totalMoney(); }

// Tests whether a custom amount is present, not its value, so a custom 0 still replaces the
// selection's total.
double BaoxiaoFinishPresenter::finalMoney() const { return _custom ? *_custom : selectMoney(); }

std::optional<QString> BaoxiaoFinishPresenter::displaySign() const {
    if (_selection->isEmpty()) return std::nullopt;
    const Bill& first = _selection->bills().begin().value();
    const CurrencyExtra* c = first.getCurrencyExtra();
    return CurrencyHelper::getCurrencySign(c ? c->srcSymbol : std::nullopt);
}

// The target code is tried first. With values of 10 USD to 9 EUR, a EUR account shows 9 and a USD
// account shows 10; an account in a third currency gives no line.
std::optional<QString> BaoxiaoFinishPresenter::receivedLine() const {
    if (!_account || !_values) return std::nullopt;
    const QString code = _account->currencyOrBase();
    if (_values->targetSymbol && code == *_values->targetSymbol)
        return plus(_values->targetValue, _values->targetSymbol);
    if (_values->srcSymbol && code == *_values->srcSymbol) return plus(_values->srcValue, _values->srcSymbol);
    return std::nullopt;
}

// The limit itself is accepted, anything above it is refused and leaves the old amount in place.
// Currency values are dropped because they were worked out for the previous amount.
bool BaoxiaoFinishPresenter::applyCustomAmount(const QString& text) {
    const double v = ZVMoneyFormatter::string2Double(text.trimmed(), 0.0);
    if (v > kMaxAmount) {
        _view->toast(S::of().bill_money_too_large());
        return false;
    }
    _custom = v;
    _values.reset();
    _view->redraw();
    return true;
}

// No account counts as the base currency. Dropping values with another target makes
// currencyDecision() ask for a new conversion where one is needed; the custom amount stays.
void BaoxiaoFinishPresenter::chooseAccount(const std::optional<Asset>& account) {
    _account = account;
    if (_values) {
        const QString code = account ? account->currencyOrBase() : UserApiConfigs::getBaseCurrency();
        if (!_values->targetSymbol || *_values->targetSymbol != code) _values.reset();
    }
    _view->redraw();
}

void BaoxiaoFinishPresenter::setTime(qint64 seconds) {
    _time = seconds;
    _view->redraw();
}

// An empty list is stored as no list, so "no tags" has a single form.
void BaoxiaoFinishPresenter::setTagIds(const std::optional<QStringList>& ids) {
    if (ids && ids->isEmpty())
        _tagIds.reset();
    else
        _tagIds = ids;
}

void BaoxiaoFinishPresenter::setCurrencyValues(const CurrencyExtra& values) {
    _values = values;
    _custom = values.srcValue;
    _view->redraw();
}

// Mixed currencies are refused first, even when values exist. The key "none" is handled like an
// empty set: it passes with no account or a base-currency account, but needs values for a foreign
// one. A set of "USD" and "none" has two keys and is therefore Mixed.
BaoxiaoFinishPresenter::CurrencyCheck BaoxiaoFinishPresenter::currencyDecision() const {
    const QSet<QString> keys = _selection->currencyKeys();
    if (keys.size() > 1) return CurrencyCheck::Mixed;
    const bool none = keys.isEmpty() || *keys.begin() == QLatin1String("none");
    if (none && (!_account || _account->isBaseCurrency())) return CurrencyCheck::Pass;
    if (_values) return CurrencyCheck::Pass;
    return CurrencyCheck::NeedDialog;
}

// The source currency comes from the first selected bill and falls back to the base currency; the
// target value is left for the dialog.
CurrencyExtra BaoxiaoFinishPresenter::dialogValues() const {
    const QString base = UserApiConfigs::getBaseCurrency();
    CurrencyExtra v;
    std::optional<QString> src;
    if (!_selection->isEmpty())
        if (const CurrencyExtra* c = _selection->bills().begin().value().getCurrencyExtra()) src = c->srcSymbol;
    v.srcSymbol = src.value_or(base);
    v.srcValue = finalMoney();
    v.targetSymbol = _account ? _account->currencyOrBase() : base;
    v.baseSymbol = base;
    return v;
}

// Opening the conversion dialog also returns false. Its result is merely stored, so the user has
// to press the button again to go on.
bool BaoxiaoFinishPresenter::checkCurrency() {
    switch (currencyDecision()) {
    case CurrencyCheck::Mixed: _view->showMixedCurrency(); return false;
    case CurrencyCheck::Pass: return true;
    case CurrencyCheck::NeedDialog: _view->openCurrencyDialog(dialogValues(), _account); return false;
    }
    return false;
}

void BaoxiaoFinishPresenter::onNext() {
    if (_busy || _selection->isEmpty()) return;
    if (!checkCurrency()) return;
    if (!_view->imagesPrepared()) {
        _view->toast(S::of().bill_image_is_uploading());
        return;
    }
    const S& s = S::of();
    const QString msg =
        _assetOpen && !_account ? s.baoxiao_finish_confirm_msg_without_asset() : s.baoxiao_finish_confirm_msg();
    // The question may be answered after the form is gone, hence the guarded pointer.
    QPointer<BaoxiaoFinishPresenter> self(this);
    _view->confirm(msg, [self] {
        if (self) detach(self->doBaoXiao(), "reimbursement");
    });
}

// Checks _busy again because onNext() does not set it, so two questions could both be confirmed.
// What is needed after the wait is copied into locals first.
QCoro::Task<bool> BaoxiaoFinishPresenter::doBaoXiao() {
    if (_busy) co_return false;
    _busy = true;
    QPointer<BaoxiaoFinishPresenter> self(this);
    auto selection = _selection;
    auto presenter = _presenter;
    const std::optional<Asset> account = _account;
    BaoxiaoFinishInput in{.account = account,
                          .time = _time,
                          .values = _values,
                          .imageKeys = _view->imageKeys(),
                          .amount = finalMoney(),
                          .remark = _remark,
                          .tagIds = _tagIds};
    const bool ok = co_await presenter->doBaoxiao(selection->bills(), in);
    // The form may have been destroyed during the wait, so no member may be touched before this
    // check. On failure the entries stay for another try.
    if (!self) co_return ok;
    _busy = false;
    if (!ok) co_return false;
    _custom.reset();
    selection->clear();
    // Remembers the account that was submitted, even if another was chosen during the wait. With
    // assets switched off the stored choice is left alone.
    if (_assetOpen) {
        if (account)
            KV::saveUserInt(lastAssetKey(), account->id);
        else
            KV::removeUser(lastAssetKey());
    }
    // Comes last because the sheet form closes itself here; no member is used afterwards.
    _view->finished();
    co_return true;
}
