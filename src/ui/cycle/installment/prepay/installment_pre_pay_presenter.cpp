/*
 * Prepares the early repayment of an installment plan and sends it. The form's presenter collects
 * the paying account, amounts, date, remark and pictures, and startPreview() either stops with a
 * message, asks the view for a currency conversion, or hands over two preview bills and the
 * request. Confirmed conversions live in _transferValues and _spendValues; they hold only for the
 * account and amounts they were made with, so a change of either drops both. The preview's
 * presenter then sends that finished request, stores the server's answer locally and notifies the
 * other pages.
 */
#include "ui/cycle/installment/prepay/installment_pre_pay_presenter.h"

#include "bean/api_results.h"
#include "bean/bean_env.h"
#include "core/bills/ledger.h"
#include "core/book_manager.h"
#include "core/network/api/installment_api.h"
#include "core/sync/data_syncer_v2.h"
#include "database/asset_dao.h"
#include "database/installment_dao.h"
#include "generated/s.h"
#include "ui/parts/currency/currency_convertor_logic.h"
#include "utils/crash/detach.h"
#include "utils/events.h"
#include "utils/log_categories.h"
#include "utils/money.h"
#include "utils/session.h"
#include "utils/ui_hooks.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

namespace installment_pre_pay_impl {

// Blank or unreadable text counts as 0, so callers cannot tell it from a typed zero.
double prePayAmountOf(const QString& text) {
    if (text.trimmed().isEmpty()) return 0.0;
    return ZVMoneyFormatter::parseTypedAmount(text.trimmed()).value_or(0.0);
}

// An absent account, or one without a currency code, is given the base currency.
QString codeOf(const std::optional<Asset>& a) {
    return a && a->currency && !a->currency->isEmpty() ? *a->currency : BeanEnv::baseCurrency();
}

bool isBase(const std::optional<Asset>& a) { return !a || a->isBaseCurrency(); }

} // namespace installment_pre_pay_impl

using namespace installment_pre_pay_impl;

InstallmentPrePayPresenter::InstallmentPrePayPresenter(Installment plan, IInstallmentPrePayView* view, QObject* parent)
    : QObject(parent), _plan(std::move(plan)), _view(view) {
    remark = S::of().installment_pre_pay_remark_default();
}

void InstallmentPrePayPresenter::loadPlanAsset() { _planAsset = AssetDao().findById(_plan.assetid); }

void InstallmentPrePayPresenter::setSource(const Asset& asset) {
    // Choosing the same account again keeps the conversions but still takes over the new copy of
    // the account.
    if (!_sourceAsset || _sourceAsset->id != asset.id) {
        _transferValues.reset();
        _spendValues.reset();
    }
    _sourceAsset = asset;
}

void InstallmentPrePayPresenter::setAmounts(const QString& amount, const QString& charges) {
    // The parsed numbers are compared, not the texts: going from "100" to "100 " keeps the
    // conversions, since the blanks are trimmed before parsing.
    if (prePayAmountOf(amount) != prePayAmountOf(_amount) || prePayAmountOf(charges) != prePayAmountOf(_charges)) {
        _transferValues.reset();
        _spendValues.reset();
    }
    _amount = amount;
    _charges = charges;
}

double InstallmentPrePayPresenter::transferMoney() const { return Money::of(prePayAmountOf(_amount)).value(); }

double InstallmentPrePayPresenter::transferFee() const { return Money::of(prePayAmountOf(_charges)).value(); }

CurrencyValues InstallmentPrePayPresenter::dialogValues() const {
    // A conversion confirmed earlier is offered again as it was, instead of being rebuilt from the
    // form.
    if (_transferValues) return *_transferValues;
    CurrencyValues v;
    v.srcSymbol = codeOf(_sourceAsset);
    // The source value includes the charges: an amount of 500 with charges of 5 gives 505 here and
    // 5 as the fee.
    v.srcValue = (Money::of(transferMoney()) + Money::of(transferFee())).value();
    v.srcFeeOrCoupon = transferFee();
    v.targetSymbol = codeOf(_planAsset);
    v.baseSymbol = BeanEnv::baseCurrency();
    v.srcEditable = false;
    v.feeEditable = false;
    return v;
}

void InstallmentPrePayPresenter::startPreview() {
    const S& s = S::of();
    if (!_sourceAsset) {
        functions::toast(s.installment_pre_pay_wrong_from_asset());
        return;
    }
    QPointer<InstallmentPrePayPresenter> self(this);
    // Confirming only records the conversion. The preview does not open by itself; startPreview()
    // has to run again and then passes this check. The guarded pointer covers a dialog that
    // outlives the presenter.
    auto confirm = [self](const CurrencyValues& v) {
        if (self) self->convertCurrency(v);
    };
    if (!isBase(_sourceAsset) && !_transferValues) {
        _view->openCurrencyDialog(*_sourceAsset, dialogValues(), confirm);
        return;
    }
    // A plan card not stored here goes on as a base-currency account.
    if (!isBase(_planAsset) && !_spendValues) {
        _view->openCurrencyDialog(*_sourceAsset, dialogValues(), confirm);
        return;
    }
    if (transferFee() < 0) {
        functions::toast(s.installment_pre_pay_wrong_fee());
        return;
    }
    if (!imagesPrepared) {
        functions::toast(s.bill_image_is_uploading());
        return;
    }
    _view->openPreview(buildPreviewBills(), buildRequest());
}

void InstallmentPrePayPresenter::convertCurrency(const CurrencyValues& values) {
    _transferValues = values;
    // isBase() also holds for an absent card, so _planAsset has a value in all the lines below.
    // For a base-currency card _spendValues is left alone and the bill uses the plan's own amount.
    if (isBase(_planAsset)) return;
    // The card's amount in the base currency at the transfer's rate; a transfer converted to 0
    // gives no rate, so the local price of the card's currency stands in.
    double rate = 0;
    if (values.targetValue != 0) {
        // Base units per unit of the card's currency: a transfer worth 700 in base that arrives as
        // 100 on the card gives 7, and a plan amount of 80 then becomes 560 below.
        rate = Money::of(values.baseValue).dividedBy(values.targetValue);
    } else {
        const CurrencyPriceMap map = CurrencyConvertor::loadCurrencyMap({*_planAsset});
        rate = CurrencyConvertor::getCurrencyPrice(&map, codeOf(_planAsset));
    }
    CurrencyValues spend;
    spend.srcSymbol = codeOf(_planAsset);
    // The spend covers the plan's amount, not the amount typed in the form, which belongs to the
    // transfer.
    spend.srcValue = _plan.money;
    spend.targetSymbol = BeanEnv::baseCurrency();
    spend.baseSymbol = BeanEnv::baseCurrency();
    spend.targetValue = Money::of(_plan.money).times(rate).value();
    spend.baseValue = spend.targetValue;
    _spendValues = spend;
}

nlohmann::ordered_json InstallmentPrePayPresenter::buildRequest() const {
    InstallmentAPI::PrepayValues v;
    // In the request, -1 stands for a plan without an id and likewise for a missing paying
    // account.
    v.dataid = _plan.id.value_or(-1);
    v.bookid = BookManager::instance().getCurrentBookId();
    v.time = payTime;
    v.fee = transferFee();
    v.money = transferMoney();
    v.fromid = _sourceAsset ? _sourceAsset->id : -1;
    v.remark = remark.trimmed();
    v.images = imageKeys;
    // These pointers refer to the presenter's own optionals, and null means no conversion. They
    // are valid only until the next reset, so the request is built from them at once.
    const CurrencyExtra* spend = _spendValues ? static_cast<const CurrencyExtra*>(&*_spendValues) : nullptr;
    const CurrencyExtra* transfer = _transferValues ? static_cast<const CurrencyExtra*>(&*_transferValues) : nullptr;
    v.spendCurrency = spend;
    v.transferCurrency = transfer;
    return InstallmentAPI::buildPrepayValues(v);
}

QList<Bill> InstallmentPrePayPresenter::buildPreviewBills() const {
    const QString uid = Session::userId();
    const std::optional<QStringList> images =
        imageKeys.isEmpty() ? std::nullopt : std::optional<QStringList>(imageKeys);
    const QString planName = _planAsset ? _planAsset->name : QString();
    // The first bill books the plan's amount on the plan's card; the second moves money from the
    // paying account to that card.
    Bill spend = Bill::newInstance(uid, 0, remark.trimmed(), payTime,
                                   _spendValues ? _spendValues->srcValue : _plan.money, images);
    spend.status = 1;
    spend.assetid = _plan.assetid.value_or(-1);
    spend.descinfo = planName;
    BillExtra se;
    se.curr = CurrencyValues::toCurrencyExtra(_spendValues);
    spend.extra = se;

    Bill repay = Bill::newInstance(uid, 3, remark.trimmed(), payTime,
                                   _transferValues ? _transferValues->srcValue : transferMoney(), images);
    // Two bills made in quick succession could share an id, so new ones are drawn until they
    // differ. The extra bill is created for its id alone.
    while (repay.id == spend.id)
        repay.id = Bill::newInstance(uid, 3, {}, payTime, 0).id;
    repay.status = 1;
    repay.fromid = _sourceAsset ? _sourceAsset->id : -1;
    repay.targetid = _plan.assetid.value_or(-1);
    repay.fromact = _sourceAsset ? std::optional<QString>(_sourceAsset->name) : std::nullopt;
    repay.targetact = planName;
    repay.descinfo = (_sourceAsset ? _sourceAsset->name : QString()) + QStringLiteral("->") + planName;
    repay.isLastInGroup = true;
    BillExtra re;
    re.transfee = transferFee();
    re.curr = CurrencyValues::toCurrencyExtra(_transferValues);
    repay.extra = re;
    return {spend, repay};
}

// The operation id is drawn once here, not in save(), so a retry after a failure carries the same
// id.
InstallmentPrePayPreviewPresenter::InstallmentPrePayPreviewPresenter(nlohmann::ordered_json request, QObject* parent)
    : QObject(parent), _request(std::move(request)), _operationId(QUuid::createUuid().toString(QUuid::Id128)) {}

QCoro::Task<bool> InstallmentPrePayPreviewPresenter::save() {
    if (_busy) co_return false;
    // Set before the wait, so that a second call made while the request runs returns false at
    // once.
    _busy = true;
    QPointer<InstallmentPrePayPreviewPresenter> self(this);
    const APIResult r = co_await InstallmentAPI().prepayment(Session::userId(), _request, _operationId);
    // The preview may be gone by now. The rest uses only locals, so the server's answer is still
    // stored and announced without it.
    if (self) _busy = false;
    if (!r.isSuccess()) co_return false;
    const auto bean = r.dataAs<InstallmentSubmitBean>();
    bool stored = false;
    if (bean && bean->install) {
        try {
            ledger::Write write;
            // The plan and its bills are queued on one write and take effect with commit(). The
            // lambda refers to bean, which must therefore live until then.
            write.also([&bean] { InstallmentDao().insertOrReplace(*bean->install); });
            if (bean->bills && !bean->bills->isEmpty()) write.putAll(*bean->bills, ledger::Notice::None).refreshLists();
            write.push(false).commit();
            stored = true;
        } catch (const std::exception& e) {
            qCWarning(lcUi) << "early repayment not stored:" << e.what();
        }
    }
    // Set only when the answer held a plan, which is why the plan can be dereferenced below.
    if (stored) {
        send(events::installRefreshLoc);
        send(events::installRefreshDetails, *bean->install);
    } else {
        // The server took it: the sync brings the bills, the list asks for the plan.
        functions::toast(S::of().installment_pre_pay_stored_later());
        send(events::installRefreshLoc);
        detach(dataSyncerV2().startSync(), "sync after early repayment");
    }
    // True even when the local write failed: the repayment exists on the server, and reporting a
    // failure would invite a second attempt.
    co_return true;
}
