/*
 * Runs the account editor's form: it fills the state, checks it, sends the account to the server
 * and stores the answer locally. The constructor fills _s from the given type or from the stored
 * account, and afterFirstFrame() completes an edited account with its catalogue type and, for a
 * card, its installment plans and shares. The setters change _s and have the view rebuild. save()
 * runs check(), pushes waiting bills and asks about a changed balance when editing, then passes a
 * finished record to submit(). Both are coroutines, so they look at a QPointer to themselves after
 * a wait before touching members again.
 */
#include "ui/asset/submit/submit_asset_presenter.h"

#include "bean/api_results.h"
#include "bean/bill.h"
#include "bean/user_log.h"
#include "core/account_manager.h"
#include "core/api_configs.h"
#include "core/bills/bill_batch_operations.h"
#include "core/bills/ledger.h"
#include "core/network/api/asset_api.h"
#include "database/asset_dao.h"
#include "database/asset_type_dao.h"
#include "database/bank_dao.h"
#include "database/bill_dao.h"
#include "database/installment_dao.h"
#include "database/user_log_dao.h"
#include "generated/s.h"
#include "utils/core_ports.h"
#include "utils/events.h"
#include "utils/log_categories.h"
#include "utils/zv_money_formatter.h"

#include <QCoroTask>

namespace submit_asset_presenter_impl {

// For these stypes the chosen bank supplies the icon, the colour and the bank name of the saved
// account. Callers pass -1 for a missing stype, which matches none of them.
bool needsBank(int stype) { return stype == 12 || stype == 21 || stype == 46; }

} // namespace submit_asset_presenter_impl

using submit_asset_presenter_impl::needsBank;

nlohmann::ordered_json AssetDiffParams::toJson() const {
    // The category and flags are written even at their defaults, -1 and 0; only the remark can be
    // absent.
    nlohmann::ordered_json j = {{"cateid", cateId}, {"billflag", billFlag}};
    if (!remark.isEmpty()) j["remark"] = remark.toStdString();
    return j;
}

bool SubmitAssetState::needBankOrCoin() const { return needsBank(selectedType.stype.value_or(-1)); }

QString SubmitAssetPresenter::balanceText(double money) { return ZVMoneyFormatter::format(money, true, false); }

SubmitAssetPresenter::SubmitAssetPresenter(ISubmitAssetView* view, std::optional<AssetType> type,
                                           std::optional<Bank> bank, std::optional<Asset> editAsset, QObject* parent)
    : QObject(parent), _view(view) {
    // The base currency is only the starting value: an edited account with a non-empty currency of
    // its own replaces it below.
    _s.currency = UserApiConfigs::getBaseCurrency();
    if (editAsset) {
        // The caller's copy may be older than the store: the stored row is the one edited.
        std::optional<Asset> fresh;
        try {
            // An id of 0 or less is not looked up. In that case, and when the read throws or finds
            // no row, the caller's copy is edited.
            if (editAsset->id > 0) fresh = AssetDao().findById(editAsset->id);
        } catch (const std::exception& e) {
            qCWarning(lcDb) << "account not read again:" << e.what();
        }
        const Asset a = fresh ? *fresh : *editAsset;
        _s.editAsset = a;
        // Only icon, type and stype can be taken from the account row. The type's name and the
        // bank are missing until initAssetType() finds them in the catalogue.
        AssetType t;
        t.icon = a.icon;
        t.type = a.type;
        t.stype = a.stype;
        _s.selectedType = t;
        _s.name = a.name;
        _s.remark = a.remark.value_or(QString());
        // Kept apart from the editable text, because save() compares it with the new amount to see
        // whether the balance changed.
        _s.storedMoney = a.money;
        // A card's text stays empty here: the form shows its total with unpaid plans, which
        // loadTotalInstall() works out.
        if (a.type != Asset::Credit) _s.balanceText = balanceText(a.money);
        if (a.creditInfo) {
            _s.limit = a.creditInfo->limit;
            _s.stateDate = a.creditInfo->statedate.value_or(-1);
            _s.payDate = a.creditInfo->paydate2;
            _s.stateIn = a.creditInfo->statein == 1;
            // A negative shareid counts as no share. When the shared card is found, the card's own
            // limit is cleared, since the two exclude each other; when it is not found, the own
            // limit stays.
            if (a.creditInfo->shareid && *a.creditInfo->shareid >= 0) {
                try {
                    _s.sharedCard = AssetDao().findById(*a.creditInfo->shareid);
                } catch (const std::exception& e) {
                    qCWarning(lcDb) << "shared card not read:" << e.what();
                }
                if (_s.sharedCard) _s.limit.reset();
            }
        }
        _s.inCount = a.incount == 1;
        if (a.currency && !a.currency->isEmpty()) _s.currency = *a.currency;
    } else {
        _s.selectedType = type.value_or(AssetType());
        _s.bank = bank;
    }
}

// Only an edited account has something to complete. For a card this must come before the balance
// is edited or saved: loadTotalInstall() overwrites the balance text, and until then check() takes
// the plans as 0.
void SubmitAssetPresenter::afterFirstFrame() {
    if (!_s.editMode()) return;
    initAssetType();
    if (_s.editAsset->type == Asset::Credit) {
        loadTotalInstall();
        checkIsSharedLimitWithOthers();
    }
}

// Needs edit mode, as it reads editAsset unchecked. It replaces the partial type from the
// constructor with the catalogue entry of the same type and stype.
void SubmitAssetPresenter::initAssetType() {
    const Asset& a = *_s.editAsset;
    try {
        for (const AssetTypeWrapper& w : AssetTypeDao().listAll()) {
            if (!w.type || w.type->type != _s.selectedType.type || w.type->stype != _s.selectedType.stype) continue;
            // For a bank type the entry is taken only together with a bank whose icon equals the
            // account's. Without such a bank the constructor's type stays, and with it the
            // account's own icon.
            if (needsBank(w.type->stype.value_or(-1)) && a.icon && !a.icon->isEmpty()) {
                for (const Bank& b : BankDao().listAll()) {
                    if (b.icon == a.icon) {
                        _s.selectedType = *w.type;
                        _s.bank = b;
                        break;
                    }
                }
            } else {
                _s.selectedType = *w.type;
            }
            // The first entry with this type and stype decides, even when no bank matched.
            break;
        }
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "asset types not read:" << e.what();
    }
    _view->rebuild();
}

void SubmitAssetPresenter::loadTotalInstall() {
    const Asset& a = *_s.editAsset;
    Money sum;
    try {
        for (const Installment& p : InstallmentDao().listByAsset(a.userid, a.id)) {
            // A plan without an incount value is counted, as if it were 1. Completed plans are no
            // longer owed and are left out.
            if (p.incount.value_or(1) != 1 || p.status == Installment::Completed) continue;
            sum = sum + Money::of(p.money);
            if (p.isFeeInCount()) sum = sum + Money::of(p.fee);
        }
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "plans not read:" << e.what();
    }
    // Debts are negative. Plans of 300 and 200, the second with a counted fee of 10, give a sum of
    // 510 and an installmentTotal of -510; with a stored balance of -90 the form shows -600. If
    // the plans cannot be read, the sum is 0 and the stored balance shows alone.
    const Money total = Money() - sum;
    _s.installmentTotal = total.value();
    _s.balanceText = balanceText((total + Money::of(a.money)).value());
    _view->rebuild();
}

void SubmitAssetPresenter::checkIsSharedLimitWithOthers() {
    const qint64 id = _s.editAsset->id;
    try {
        for (const Asset& c : AssetDao().listAllAssets(_s.editAsset->userid, -1)) {
            // One card pointing at this one is enough. An empty shareid never equals the id, so
            // cards with a limit of their own do not match.
            if (c.type == Asset::Credit && c.creditInfo && c.creditInfo->shareid == id) {
                _s.limitSharedByOthers = true;
                break;
            }
        }
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "cards not read:" << e.what();
    }
    _view->rebuild();
}

bool SubmitAssetPresenter::setLimitAmount(const QString& text) {
    const QString t = text.trimmed();
    const QString sep = ZVMoneyFormatter::decimalSeparator();
    const qsizetype at = t.indexOf(sep);
    // Counts the characters after the separator. With "." as separator, "12.34" leaves 2 and
    // passes, while "12.345" leaves 3 and is refused.
    const bool tooPrecise = at >= 0 && t.size() - at - sep.size() > 2;
    const std::optional<double> v = t.isEmpty() ? std::optional<double>(0.0) : ZVMoneyFormatter::parseTypedAmount(t);
    if (!v || t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')) || tooPrecise) {
        _view->toast(ZVMoneyFormatter::typedAmountMessage());
        return false;
    }
    _s.limit = *v;
    _s.sharedCard.reset();
    _view->rebuild();
    return true;
}

void SubmitAssetPresenter::setSharedCard(const Asset& picked) {
    // Only one step is followed, which relies on a stored share pointing at the limit's owner and
    // not at another sharing card. If the owner is missing or cannot be read, the picked card
    // itself is used.
    std::optional<Asset> holder = picked;
    if (picked.creditInfo && picked.creditInfo->shareid) {
        // The share always points at the card that owns the limit.
        try {
            if (std::optional<Asset> owner = AssetDao().findById(*picked.creditInfo->shareid)) holder = owner;
        } catch (const std::exception& e) {
            qCWarning(lcDb) << "limit holder not read:" << e.what();
        }
    }
    _s.sharedCard = holder;
    _s.limit.reset();
    _view->rebuild();
}

void SubmitAssetPresenter::setType(const AssetType& type, const std::optional<Bank>& bank) {
    _s.selectedType = type;
    // The bank is replaced along with the type, also by none. An old bank left here would still be
    // shown by typeText().
    _s.bank = bank;
    _view->rebuild();
}

QString SubmitAssetPresenter::title() const {
    const S& s = S::of();
    if (_s.editMode()) return s.asset_submit_edit();
    return s.asset_submit_create() + QStringLiteral("-") + _s.selectedType.name.value_or(QString());
}

// The bank's name goes first, then the catalogue name, then a name made from the type number, with
// 1 for a missing type. An edited account uses the last one until initAssetType() has run.
QString SubmitAssetPresenter::typeText() const {
    if (_s.bank) return _s.bank->name;
    if (_s.selectedType.name && !_s.selectedType.name->isEmpty()) return *_s.selectedType.name;
    return AssetType::getTypeName(_s.selectedType.type.value_or(1));
}

// Returns the first rule that fails, or the amount to store. Only the two name rules ask for the
// focus. It changes nothing and leaves the toast to save().
SubmitAssetPresenter::Check SubmitAssetPresenter::check() const {
    const S& s = S::of();
    Check c;
    // Trimmed as in submit(), so a name of spaces counts as empty and the length tested is the
    // length sent.
    const QString name = _s.name.trimmed();
    if (name.isEmpty()) return {s.alert_no_name(), true};
    if (name.size() > kNameMax)
        return {s.alert_name_to_large_x_prefix() + QString::number(kNameMax) + s.alert_name_to_large_x_suffix(), true};
    const Money entered = Money::of(ZVMoneyFormatter::string2Double(_s.balanceText));
    c.amountToStore = entered.value();
    if (_s.isCredit()) {
        // A card needs a limit of its own, where 0 is allowed, or a shared card.
        if (!((_s.limit && *_s.limit >= 0) || _s.sharedCard)) return {s.asset_limit_not_set()};
        const Money plans = Money::of(_s.installmentTotal.value_or(0));
        // The text of a card is its total debt, plans included. With plans of -500, an entry of
        // -300 is refused because it owes less than the plans alone, and -600 stores -100. An
        // entry of zero or more passes this test: 0 stores 500.
        if (!plans.isZero() && entered.isNegative() && entered > plans)
            return {QStringLiteral("总欠款不能小于已有分期欠款")};
        c.amountToStore = (entered - plans).value();
    }
    return c;
}

QCoro::Task<void> SubmitAssetPresenter::save() {
    // The flag stays up during the push and the request, so a second save in that time does
    // nothing.
    if (_s.saving) co_return;
    const Check c = check();
    if (c.refusal) {
        if (c.focusName) _view->focusName();
        _view->toast(*c.refusal);
        co_return;
    }
    QPointer<SubmitAssetPresenter> self(this);
    std::optional<AssetDiffParams> diff;
    if (_s.editMode()) {
        // The stored balance holds bills the server has not seen: they go first, else the server
        // would take that balance and count those bills again when they arrive.
        _s.saving = true;
        _view->rebuild();
        const bool pushed = co_await bill_batch_operations::pushWaitingBills();
        if (!self) co_return;
        _s.saving = false;
        _view->rebuild();
        int waiting = 0;
        try {
            waiting = BillDao().getUnSyncCount(AccountManager::instance().getLoginUserId());
        } catch (const std::exception& e) {
            qCWarning(lcDb) << "waiting bills not counted:" << e.what();
            // A count that fails is treated as one waiting bill, so the save stops instead of
            // sending a balance that may hold unsent bills.
            waiting = 1;
        }
        if (!pushed || waiting > 0) {
            _view->showUnsyncedBills();
            co_return;
        }
        // The plans go back onto both sides so that the question shows the same totals as the
        // form. Stored -100 with plans of -500 and a typed -700 gives -600 against -700.
        const Money plans = Money::of(_s.installmentTotal.value_or(0));
        const Money oldTotal = Money::of(_s.storedMoney) + plans;
        const Money newTotal = Money::of(c.amountToStore) + plans;
        if (!(oldTotal == newTotal)) {
            const AssetDiffAnswer answer = co_await _view->askDifference(oldTotal.value(), newTotal.value());
            if (!self || !answer.answered) co_return;
            // An answer without options leaves diff empty: the balance changes, but no bill is
            // requested for the change.
            diff = answer.params;
        }
    }
    // Editing starts from the stored record, so fields the form does not handle are sent
    // unchanged. The same holds for the card data below.
    Asset record = _s.editMode() ? *_s.editAsset : Asset(AccountManager::instance().getLoginUserId());
    if (_s.isCredit()) {
        CreditInfo credit = _s.editMode() && record.creditInfo ? *record.creditInfo : CreditInfo();
        if (!_s.editMode()) credit.statein = 0;
        // The limit and the share exclude each other: with a shared card the limit is left out,
        // otherwise the shareid is. check() has made sure that one of them is there.
        credit.limit = _s.sharedCard ? std::nullopt : _s.limit;
        credit.paydate2 = _s.payDate;
        credit.statedate = _s.stateDate;
        credit.statein = _s.stateIn ? 1 : 0;
        credit.shareid = _s.sharedCard ? std::optional<qint64>(_s.sharedCard->id) : std::nullopt;
        credit.shareAsset = _s.sharedCard ? std::make_shared<const Asset>(*_s.sharedCard) : nullptr;
        record.creditInfo = credit;
    } else {
        record.creditInfo.reset();
    }
    co_await submit(record, diff, c.amountToStore);
}

// The parameters are taken by value so that they live in the coroutine's own frame across the wait
// for the server.
QCoro::Task<void> SubmitAssetPresenter::submit(Asset record, std::optional<AssetDiffParams> diff,
                                               double amountToStore) {
    QPointer<SubmitAssetPresenter> self(this);
    const QString name = _s.name.trimmed();
    // The old name and balance must be read before the record is overwritten; the renaming in
    // bills and the log need both.
    const bool nameChanged = _s.editMode() && record.name != name;
    const QString oldName = record.name;
    const double oldMoney = record.money;
    record.name = name;
    record.money = amountToStore;
    record.incount = _s.inCount ? 1 : 0;
    record.currency = UserApiConfigs::isMultiCurrencyOpen() ? std::optional<QString>(_s.currency) : std::nullopt;
    AssetExtra extra = _s.editMode() && record.extra ? *record.extra : AssetExtra();
    if (_s.needBankOrCoin() && _s.bank) {
        record.icon = _s.bank->icon;
        record.color = _s.bank->c;
        extra.bank = _s.bank->name;
    } else {
        record.icon = _s.selectedType.icon;
        record.color = _s.selectedType.c;
    }
    record.type = _s.selectedType.type.value_or(record.type);
    record.stype = _s.selectedType.stype.value_or(record.stype);
    record.extra = extra;
    const QString remark = _s.remark.trimmed();
    record.remark = remark.isEmpty() ? std::nullopt : std::optional<QString>(remark);
    // Built from the record as it is sent, but stored only after the server has accepted the
    // account.
    const UserLog log = UserLog::newAssetDiffLog(record, diff.has_value(), oldMoney, record.money);

    _s.saving = true;
    _view->rebuild();
    const QString uid = AccountManager::instance().getLoginUserId();
    AssetAPI api;
    const std::optional<nlohmann::ordered_json> diffJson =
        diff ? std::optional<nlohmann::ordered_json>(diff->toJson()) : std::nullopt;
    const APIResult r = co_await api.submit(uid, record, nlohmann::ordered_json::object(), diffJson);
    if (!self) co_return;
    const std::optional<SubmitAssetWrapper> answer = r.isSuccess() ? r.dataAs<SubmitAssetWrapper>() : std::nullopt;
    // A success without an account in the answer counts as a failure too. Nothing is stored, and
    // the editor stays open with its input, ready for another save.
    if (!answer || !answer->asset) {
        _s.saving = false;
        _view->rebuild();
        co_return;
    }
    std::optional<Bill> bill = answer->bindBill;
    // The bill, the account, the renamed descriptions and the log in one commit: a difference bill
    // is never stored without its balance. The server's account row holds the difference
    // already, so it is put after the bill and takes the place of the bill's move.
    try {
        ledger::Write write;
        if (bill) write.put(*bill, ledger::Notice::Add).refreshLists();
        write.putAsset(*answer->asset);
        if (nameChanged) write.renameAccountInBills(uid, record.id, oldName, name);
        write.also([=] { UserLogDao().insertOrReplace(log); }).push(false).commit();
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "saved account not stored:" << e.what();
    }
    // Reached even when the local commit failed, since the server already holds the account. The
    // saving flag is not lowered again, which keeps save() from sending the account twice while
    // the editor closes.
    send(events::assetSubmit, *answer->asset);
    send(events::gracePeriodRefresh);
    ports::shortcutsAssetChanged();
    _view->closeEditor();
}
