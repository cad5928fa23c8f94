/*
 * Holds the state of one refund, new or edited, and saves it. start() takes the first values from
 * the bill passed in, and a timer then fetches the account and, for an edit, the source bill from
 * the database. onSave() checks the input, notes the expected account changes, sends the request
 * and stores the answer; if storing fails, it books the balance alone and starts a sync. After the
 * request it works on local copies, because the page and this presenter may be gone by then.
 */
#include "ui/refund/refund_submit_presenter.h"

#include "core/account_manager.h"
#include "core/api_configs.h"
#include "core/bills/ledger.h"
#include "core/bills/pending_bookings.h"
#include "core/network/api/bill_api.h"
#include "core/sync/data_syncer_v2.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "generated/s.h"
#include "logic/asset/asset_data_helper_logic.h"
#include "utils/clock.h"
#include "utils/crash/detach.h"
#include "utils/decimal.h"
#include "utils/events.h"
#include "utils/log_categories.h"
#include "utils/money.h"
#include "utils/store_seam.h"
#include "utils/ui_hooks.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

namespace refund_submit_presenter_impl {

// A free coroutine that uses nothing of the presenter, so it can run on after the page has closed.
QCoro::Task<void> syncAfterRefund() { co_await dataSyncerV2().startSync(); }

void noteBooking(const QString& uid, const QString& op, const BillAPI::RefundValues& values,
                 const std::optional<Bill>& former, const std::optional<Asset>& account, const CurrencyExtra* rates,
                 qint64 sourceId) {
    // A failure to write the note is logged and goes no further, so it does not stop the refund
    // from being sent.
    try {
        const QList<pending_bookings::AccountChange> changes =
            RefundSubmitPresenter::accountChanges(former, account, rates, values.money);
        // A refund that moves no known account needs no note.
        if (changes.isEmpty()) return;
        // The note describes the refund by its source bill, amount, time and account, with -1 for
        // no account. For an edit it also holds the id and update time of the refund as it was
        // before.
        pending_bookings::RefundPrint print{
            .sourceId = sourceId, .money = values.money, .time = values.time, .assetId = values.assetid.value_or(-1)};
        if (former) {
            print.formerId = former->id;
            print.formerUpdateTime = former->updatetime;
        }
        pending_bookings::noteRefund(uid, op, print, changes);
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "refund booking not noted:" << e.what();
    }
}

void forgetBooking(const QString& uid, const QString& op) {
    try {
        pending_bookings::forget(uid, op);
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "refund booking not forgotten:" << e.what();
    }
}

} // namespace refund_submit_presenter_impl

using namespace refund_submit_presenter_impl;

namespace refund_submit_logic {

// There are three results: nullopt allows the refund, a text refuses it with that message, and an
// empty text refuses it without one. The login is checked first, before anything is asked of the
// bill.
std::optional<QString> newRefundRefusal(const Bill& bill) {
    if (!AccountManager::instance().checkLogin()) return QString();
    if (Bill::isOtherUserBill(&bill)) return S::of().error_can_not_option_other_bill();
    if (!bill.canRefund()) return S::of().refund_not_support_type();
    return std::nullopt;
}

std::optional<QString> editRefundRefusal(const Bill& bill) {
    if (bill.type != Bill::Refund) return QStringLiteral("wrong refund bill type");
    return std::nullopt;
}

double remainingRefundable(const std::optional<Bill>& source) {
    if (!source) return 0.0;
    // The difference is taken in Money rather than in doubles. A bill of 100 with 30 refunded
    // leaves 70; with 120 refunded the result is 0 and not -20. Without a source bill it is 0 as
    // well.
    const Money left = Money::of(source->money) - Money::of(source->getTotalRefundMoney());
    return left > Money::of(0) ? left.value() : 0.0;
}

QDateTime startTime(const Bill& source, const QDateTime& now) {
    const QDateTime billTime = QDateTime::fromSecsSinceEpoch(source.time);
    // A refund does not start earlier than its bill: a bill dated tomorrow gives tomorrow's time,
    // and one from last week gives now.
    return billTime > now ? billTime : now;
}

QString printTime(const QDateTime& t, bool withTime) {
    return t.toString(withTime ? QStringLiteral("yyyy-MM-dd HH:mm") : QStringLiteral("yyyy-MM-dd"));
}

} // namespace refund_submit_logic

RefundSubmitPresenter::RefundSubmitPresenter(IRefundSubmitView* view, Args args, QObject* parent)
    : QObject(parent), _view(view), _source(std::move(args.source)), _refund(std::move(args.refund)) {}

RefundSubmitPresenter::~RefundSubmitPresenter() = default;

// Has to run before the page reads the start values. A refund to edit wins over a source bill, and
// the source is then cleared until the lookup brings the one named in the refund.
void RefundSubmitPresenter::start() {
    _billTimeOpen = AccountManager::instance().isLogin() && UserApiConfigs::isBillTimeOpen();
    if (_refund) {
        const Bill& r = *_refund;
        _startAmount = date_utils::formatMoney(r.money, {.withThousands = false});
        _startRemark = r.remark.value_or(QString());
        _time = QDateTime::fromSecsSinceEpoch(r.time);
        _lookupAssetId = r.assetid;
        _startImages = r.images.value_or(QStringList());
        if (r.tagList()) _tags = *r.tagList();
        // A refund without extra data gives -1, which runLookups() passes over.
        _lookupSourceId = r.extra ? r.extra->refundsid : -1;
        _source.reset();
    } else if (_source) {
        // The amount stays empty for a new refund: the field then shows the remaining sum as its
        // hint, and saving takes that sum.
        _time = refund_submit_logic::startTime(*_source, Clock::now());
        _lookupAssetId = _source->assetid;
        if (_source->tagList()) _tags = *_source->tagList();
    }
    _amountText = _startAmount;
    _remark = _startRemark;
    QPointer<RefundSubmitPresenter> self(this);
    // The lookups run from the event loop after start() has returned, so the view is complete when
    // they call rebuild().
    QTimer::singleShot(kLookupDelayMs, this, [self] {
        if (self) self->runLookups();
    });
}

// Fetches what start() knew only by id. Each id is set to -1 once tried, found or not, so a second
// run does not replace a later choice. The view is rebuilt once for both, and not at all when
// nothing was found.
void RefundSubmitPresenter::runLookups() {
    bool changed = false;
    if (_lookupAssetId > 0) {
        if (std::optional<Asset> a = AssetDao().findById(_lookupAssetId)) {
            _asset = std::move(a);
            changed = true;
        }
        _lookupAssetId = -1;
    }
    if (_lookupSourceId > 0) {
        if (std::optional<Bill> b = BillDao().findById(_lookupSourceId, {.withCategory = true, .withTags = true})) {
            _source = std::move(b);
            changed = true;
        }
        _lookupSourceId = -1;
    }
    if (changed) _view->rebuild();
}

QString RefundSubmitPresenter::amountHint() const {
    // This is the same sum that getRefundMoney() takes for an empty field, so the hint shows what
    // would be saved.
    return date_utils::formatMoney(refund_submit_logic::remainingRefundable(_source));
}

std::optional<QDateTime> RefundSubmitPresenter::minDate() const {
    if (!_source) return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(_source->time);
}

void RefundSubmitPresenter::setAsset(const std::optional<Asset>& a) {
    _asset = a;
    _lookupAssetId = -1; // a choice made before the lookup ran stays
    _view->rebuild();
}

void RefundSubmitPresenter::setTime(const QDateTime& t) {
    _time = t;
    _view->rebuild();
}

void RefundSubmitPresenter::setTags(const QList<Tag>& tags) {
    _tags = tags;
    _view->rebuild();
}

double RefundSubmitPresenter::getRefundMoney() const {
    // An empty or blank field means the whole remaining sum: for a bill of 100 with 30 refunded it
    // gives 70. Any other text is read as typed and is not held to that limit.
    const QString text = _amountText.trimmed();
    if (text.isEmpty()) return refund_submit_logic::remainingRefundable(_source);
    return ZVMoneyFormatter::string2Double(text);
}

// True means that saving may go on. Otherwise the currency dialog opens and false ends this
// attempt; confirming fills _values, and the next press of save passes here at the first line.
bool RefundSubmitPresenter::checkCurrency() {
    if (_values) return true;
    const bool sourcePlain = _source && !_source->getCurrencyExtra();
    // A source bill without currency data needs no dialog when there is no account or the account
    // is in the base currency.
    if (sourcePlain && (!_asset || _asset->isBaseCurrency())) return true;
    _view->dropFocus();
    QPointer<RefundSubmitPresenter> self(this);
    _view->openCurrencyDialog(_asset, dialogValues(), [self](const CurrencyValues& v) {
        if (self) self->onCurrencyConfirmed(v);
    });
    return false;
}

// Values confirmed earlier are shown again as they are. Otherwise a missing currency, on the bill
// or on the account, counts as the base currency. With no account chosen, the target symbol keeps
// its default.
CurrencyValues RefundSubmitPresenter::dialogValues() const {
    if (_values) return *_values;
    const QString base = UserApiConfigs::getBaseCurrency();
    CurrencyValues v;
    const CurrencyExtra* sourceValues = _source ? _source->getCurrencyExtra() : nullptr;
    v.srcSymbol = sourceValues && sourceValues->srcSymbol ? *sourceValues->srcSymbol : base;
    v.srcValue = getRefundMoney();
    if (_asset) v.targetSymbol = _asset->currency && !_asset->currency->isEmpty() ? *_asset->currency : base;
    v.baseSymbol = base;
    return v;
}

void RefundSubmitPresenter::onCurrencyConfirmed(const CurrencyValues& values) {
    _values = values;
    // The amount may have been changed in the dialog, so it is written back to the field. Saving
    // is not resumed from here.
    _amountText = date_utils::formatMoney(values.srcValue);
    _view->setAmountText(_amountText);
    _view->rebuild();
}

// Lists how the balances move: the new amount goes to the chosen account and the former amount is
// taken back from its old one. With no conversion, an edit from 30 on one account to 50 on another
// gives +50 and -30; on the same account both entries stand, +20 in sum. An account that is not in
// the database is left out.
QList<pending_bookings::AccountChange> RefundSubmitPresenter::accountChanges(const std::optional<Bill>& former,
                                                                             const std::optional<Asset>& account,
                                                                             const CurrencyExtra* values,
                                                                             double amount) {
    QList<pending_bookings::AccountChange> out;
    AssetDao dao;
    if (account && account->id > 0) {
        if (const std::optional<Asset> a = dao.findById(account->id))
            out.append(pending_bookings::AccountChange{
                a->id, AssetDataHelper::getAssetMoneyFromSubBill(a->currencyOrBase(), values, amount)});
    }
    if (former && former->assetid > 0) {
        if (const std::optional<Asset> a = dao.findById(former->assetid))
            out.append(pending_bookings::AccountChange{
                a->id, -AssetDataHelper::getAssetMoneyFromSubBill(a->currencyOrBase(), former->getCurrencyExtra(),
                                                                  former->money)});
    }
    return out;
}

QCoro::Task<bool> RefundSubmitPresenter::onSave() {
    // Stops a second press while a request runs. No step before _saving is set waits for anything,
    // so two calls cannot both get past this line.
    if (_saving) co_return false;
    const S& s = S::of();
    // 1-3: the source bill, an amount, currencies that agree.
    if (!_source) {
        functions::toast(s.refund_source_bill_not_found());
        co_return false;
    }
    const double money = getRefundMoney();
    // Written as a negation so that a NaN amount is refused too, along with zero and negative
    // ones.
    if (!(money > 0)) {
        _view->focusAmount();
        functions::toast(QStringLiteral("请输入退款金额"));
        co_return false;
    }
    if (!checkCurrency()) co_return false;

    // 4: the refund object; images only once every one is uploaded.
    BillAPI::RefundValues values{.money = money, .time = _time.toSecsSinceEpoch()};
    values.remark = _remark.trimmed();
    if (_refund) values.billid = _refund->id;
    if (_asset) values.assetid = _asset->id;
    if (!_view->imagesPrepared()) {
        functions::toast(s.bill_image_is_uploading());
        co_return false;
    }
    values.images = _view->imageKeys().value_or(QStringList());
    // This pointer leads into the presenter's own member. It is used to build the request before
    // the coroutine waits; the steps after the answer use the local copy named currency.
    if (_values) values.currency = &*_values;
    // An edit always sends its tags (null for none), so that removing the last one takes effect.
    if (!_tags.isEmpty() || _refund) {
        QStringList ids;
        for (const Tag& t : _tags)
            ids << t.id;
        values.tags = ids;
    }

    // 5: the call. What the answer needs is copied first: the page may close while it runs.
    _saving = true;
    // The rebuild shows the save button as loading for as long as the request runs.
    _view->rebuild();
    QPointer<RefundSubmitPresenter> self(this);
    const QString uid = AccountManager::instance().getLoginUserId();
    const qint64 sourceId = _source->id;
    const std::optional<Bill> former = _refund;
    const std::optional<Asset> account = _asset;
    const std::optional<CurrencyValues> currency = _values;
    // The id is made once and kept, so a save repeated after a lost answer goes out under the same
    // id as the first.
    if (_operationId.isEmpty()) _operationId = QUuid::createUuid().toString(QUuid::Id128);
    const QString operationId = _operationId;
    // Noted before the request: an answer that is never stored leaves the booking to the pull
    // that brings the refund bill.
    noteBooking(uid, operationId, values, former, account, currency ? &*currency : nullptr, sourceId);
    // From here on the presenter may have been destroyed. Members may be used again only after
    // self has been checked.
    const APIResult r = co_await BillAPI().refund(uid, sourceId, BillAPI::buildRefundValues(values), operationId);
    // A refusal by the server made nothing; only a lost answer may have.
    if (!r.isSuccess() && r.ec != -1) forgetBooking(uid, operationId);
    // dropsAnswer() sends even a successful answer down this path. Its note is kept, because the
    // step above forgets it only for an answer that itself reports a refusal.
    if (!r.isSuccess() || store_seam::dropsAnswer()) {
        // 7: the request layer has shown the server's message.
        if (!self) co_return false;
        _saving = false;
        _view->rebuild();
        co_return false;
    }

    // 6: the server made the refund, so from here on it counts as done: saving again would refund
    // twice. The answer's bills and the accounts are stored together.
    // An answer always holds the refund bill; one without it is as unreadable as no answer.
    std::optional<QList<Bill>> bills = r.dataAs<QList<Bill>>();
    if (bills && bills->isEmpty()) bills.reset();
    const CurrencyExtra* rates = currency ? &*currency : nullptr;
    // Set after the commit has returned, so an exception anywhere in the write leaves it false and
    // leads to the booking below.
    bool stored = false;
    if (bills) {
        try {
            // The answer's bills by the ledger's rule: the refund moves its account, an edit
            // gives the former amount back; the note is forgotten in the same commit.
            ledger::Write write;
            for (qsizetype i = 0; i < bills->size(); ++i) {
                // Only the second bill of the answer carries a notice: Edit when a refund was
                // changed, Add for a new one. The others are stored with None.
                const ledger::Notice notice =
                    i != 1 ? ledger::Notice::None : (former ? ledger::Notice::Edit : ledger::Notice::Add);
                write.put(bills->at(i), notice);
            }
            write.also([uid, operationId] { pending_bookings::forget(uid, operationId); })
                .refreshLists()
                .push(false)
                .commit();
            stored = true;
        } catch (const std::exception& e) {
            qCWarning(lcUi) << "refund answer not stored:" << e.what();
        }
    } else {
        qCWarning(lcUi) << "refund answer without its bills";
    }
    if (!stored) {
        // The sync brings the bills as they are; the balance is booked here, as it does not move it.
        bool booked = false;
        try {
            ledger::Write write;
            // These are the same changes as were noted before the request, worked out from the
            // copies of the former refund, the account and the rates.
            for (const pending_bookings::AccountChange& c : accountChanges(former, account, rates, money))
                write.moveAsset(c.assetId, Money::of(c.delta));
            write.also([uid, operationId] { pending_bookings::forget(uid, operationId); })
                .refreshLists()
                .push(false)
                .commit();
            booked = true;
        } catch (const std::exception& e) {
            qCWarning(lcUi) << "refund balance not booked:" << e.what();
        }
        // The message depends on whether the balance was booked. In both cases the refund stands
        // on the server, so the method goes on to close the page and return true.
        functions::toast(booked ? s.refund_done_stored_later() : s.refund_done_balance_not_booked());
        detach(syncAfterRefund(), "sync after refund");
    }
    // With the page closed in the meantime there is nothing left to update, but the refund was
    // made and the result is still true.
    if (!self) co_return true;
    // Cleared before closePage(), because closing the route may take the page and this presenter
    // with it; no member is used after that call.
    _saving = false;
    _view->closePage();
    co_return true;
}
