/*
 * Keeps the state of one deposit form and turns it into a server request. The pickers and the
 * switch change the public fields and emit changed(), and billInfo.currencyValues is the state
 * they share: checkBillInfo tells whether a conversion is still needed, convertValues seeds it,
 * onCurrencyConfirmed stores it, and a new amount or an account of another currency drops it.
 * doSave then sends time, remark, amount and billMap() in one call. After a success it writes the
 * answer to the local database and bumps the counters that make the home and detail pages read
 * again.
 */
#include "ui/savingplan/deposit/saving_plan_deposit_presenter.h"

#include "bean/bill.h"
#include "core/api_configs.h"
#include "core/bills/ledger.h"
#include "core/book_manager.h"
#include "core/network/api/saving_plan_api.h"
#include "database/saving_plan_dao.h"
#include "ui/savingplan/details/saving_detail_provider.h"
#include "ui/savingplan/home/saving_plan_home_provider.h"
#include "utils/clock.h"
#include "utils/decimal.h"
#include "utils/kv.h"
#include "utils/log_categories.h"
#include "utils/session.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

namespace saving_plan_deposit_presenter_impl {

// A double carries 15 decimal digits faithfully, so 0.3 prints as 0.3, where 17 digits would give
// 0.29999999999999999. The 'g' format also drops trailing zeros: 12.50 becomes 12.5.
constexpr int kDepositPlainDigits = 15;

// A number as a person would type it: 0.3, 20, 12.5.
QString depositPlainNumber(double v) { return QString::number(Decimal::round2(v), 'g', kDepositPlainDigits); }

} // namespace saving_plan_deposit_presenter_impl

using namespace saving_plan_deposit_presenter_impl;

SavingPlanDepositPresenter::SavingPlanDepositPresenter(SavingPlan plan, const std::optional<SavingTransaction>& entry,
                                                       QObject* parent)
    : QObject(parent), _plan(std::move(plan)) {
    // Read once, so the time format and the form agree for as long as this object lives.
    _billTimeOn = Session::isSignedIn() && UserApiConfigs::isBillTimeOpen();
    time = QDateTime::fromMSecsSinceEpoch(Clock::nowMs());
    // Only an entry without a record fills the form. With a recorded one, or none, the time stays
    // at now and the amount stays empty. The entry counts in seconds, the clock in milliseconds.
    if (entry && !entry->hasRecord()) {
        time = QDateTime::fromSecsSinceEpoch(entry->time);
        amountText = depositPlainNumber(entry->amount);
    }
    billInfo.book = BookManager::instance().currentBook();
}

QString SavingPlanDepositPresenter::timeText() const {
    return time.toString(_billTimeOn ? QStringLiteral("yyyy-MM-dd HH:mm") : QStringLiteral("yyyy-MM-dd"));
}

double SavingPlanDepositPresenter::amount() const { return ZVMoneyFormatter::string2Double(amountText.trimmed()); }

QString SavingPlanDepositPresenter::currencyOf(const std::optional<Asset>& a) const {
    // No account, no currency and an empty currency all count as the base currency, so the
    // comparisons below have one rule for unset values.
    if (!a) return UserApiConfigs::getBaseCurrency();
    return a->currency && !a->currency->isEmpty() ? *a->currency : UserApiConfigs::getBaseCurrency();
}

bool SavingPlanDepositPresenter::switchAddBill() {
    bool guide = false;
    // The flag is stored before the guide is shown, so a second call gives false even if the first
    // guide was never finished. The section is switched in both cases.
    if (!KV::getUserBool(QString::fromLatin1(kGuideKey))) {
        KV::saveUserBool(QString::fromLatin1(kGuideKey), true);
        guide = true;
    }
    addBill = !addBill;
    emit changed();
    return guide;
}

bool SavingPlanDepositPresenter::chooseOut(const std::optional<Asset>& asset) {
    bool cleared = false;
    // One account cannot be both sides of the transfer. With account 7 as credit, picking 7 as
    // debit empties the credit side and returns true.
    if (asset && billInfo.inAsset && billInfo.inAsset->id == asset->id) {
        billInfo.inAsset.reset();
        cleared = true;
    }
    billInfo.outAsset = asset;
    // A conversion survives a change of account as long as the source currency is the same: USD to
    // another USD account keeps it, USD to EUR drops it. Clearing the account leaves it in place.
    if (asset && billInfo.currencyValues && billInfo.currencyValues->srcSymbol.value_or(QString()) != currencyOf(asset))
        billInfo.currencyValues.reset();
    emit changed();
    return cleared;
}

SavingPlanDepositPresenter::InPick SavingPlanDepositPresenter::chooseIn(const std::optional<Asset>& asset) {
    // A refused pick returns before anything is changed or emitted, so the earlier credit account
    // stays. A plan without a currency is compared as one in the base currency.
    if (asset && currencyOf(asset) != _plan.currency.value_or(UserApiConfigs::getBaseCurrency()))
        return InPick::WrongCurrency;
    InPick result = InPick::Taken;
    if (asset && billInfo.outAsset && billInfo.outAsset->id == asset->id) {
        billInfo.outAsset.reset();
        result = InPick::TakenClearedDebit;
    }
    billInfo.inAsset = asset;
    if (asset && billInfo.currencyValues &&
        billInfo.currencyValues->targetSymbol.value_or(QString()) != currencyOf(asset))
        billInfo.currencyValues.reset();
    emit changed();
    return result;
}

SavingPlanDepositPresenter::Check SavingPlanDepositPresenter::checkBillInfo(double) const {
    if (!addBill) return Check::Ok;
    // The order matters: both accounts must be there before they are dereferenced below, and a
    // conversion already confirmed is accepted without asking again.
    if (!billInfo.outAsset || !billInfo.inAsset) return Check::MissingAccount;
    if (billInfo.currencyValues) return Check::Ok;
    const Asset& out = *billInfo.outAsset;
    const Asset& in = *billInfo.inAsset;
    if (!CurrencyValues::needConvert(2, &out, &in, billInfo.currencyValues)) return Check::Ok;
    return Check::NeedConvert;
}

CurrencyValues SavingPlanDepositPresenter::convertValues(double amount) const {
    // Confirmed values come back as they were. Otherwise the deposit amount goes in as the target
    // value, because the credit account is in the plan's currency.
    if (billInfo.currencyValues) return *billInfo.currencyValues;
    CurrencyValues v;
    v.srcSymbol = currencyOf(billInfo.outAsset);
    v.targetSymbol = currencyOf(billInfo.inAsset);
    v.baseSymbol = UserApiConfigs::getBaseCurrency();
    v.targetValue = amount;
    return v;
}

QString SavingPlanDepositPresenter::onCurrencyConfirmed(const CurrencyValues& values) {
    billInfo.currencyValues = values;
    // Written without thousands separators and set directly, because onAmountChanged would drop
    // the conversion stored one line above. A caller that puts the returned text into its field
    // must keep that edit from reaching onAmountChanged too.
    amountText = date_utils::formatMoney(values.targetValue, {.withThousands = false});
    emit changed();
    return amountText;
}

void SavingPlanDepositPresenter::onAmountChanged(const QString& text) {
    amountText = text;
    billInfo.currencyValues.reset();
}

nlohmann::ordered_json SavingPlanDepositPresenter::billMap() const {
    if (!addBill) return nlohmann::ordered_json::object();
    using Json = nlohmann::ordered_json;
    Json m;
    // An unset picture list is sent as null and a set but empty one as []. Currency and tags leave
    // their keys out instead, and a missing account is null.
    if (!billInfo.images) {
        m["images"] = nullptr;
    } else {
        Json list = Json::array();
        for (const QString& k : *billInfo.images)
            list.push_back(k.toStdString());
        m["images"] = list;
    }
    if (billInfo.currencyValues) m["currency"] = static_cast<const CurrencyExtra&>(*billInfo.currencyValues).toJson();
    if (!billInfo.tags.isEmpty()) {
        Json tags = Json::array();
        for (const Tag& t : billInfo.tags)
            tags.push_back(t.id.toStdString());
        m["tags"] = tags;
    }
    m["outAssetId"] = billInfo.outAsset ? Json(billInfo.outAsset->id) : Json(nullptr);
    m["inAssetId"] = billInfo.inAsset ? Json(billInfo.inAsset->id) : Json(nullptr);
    m["bookId"] = billInfo.book.bookid;
    return m;
}

QCoro::Task<bool> SavingPlanDepositPresenter::doSave() {
    // The flag is set before the first suspension, so a second tap during the request ends here
    // without sending.
    if (_saving) co_return false;
    QPointer<SavingPlanDepositPresenter> self(this);
    _saving = true;
    emit changed();
    // Copied into the coroutine, because the presenter may be destroyed during the request and the
    // last step still needs the id.
    const QString planid = _plan.planid;
    // A failed attempt keeps the id, so sending again carries the same one. Only a 200 clears it,
    // and the next deposit gets a fresh one.
    if (_operationId.isEmpty()) _operationId = QUuid::createUuid().toString(QUuid::Id128);
    const APIResult r = co_await SavingPlanAPI().deposit(Session::userId(), planid, remark.trimmed(),
                                                         time.toSecsSinceEpoch(), billMap(), amount(), _operationId);
    // Only this block touches members after the wait. Storing and bumping go on even when the form
    // has been closed.
    if (self) {
        self->_saving = false;
        if (r.ec == 200) self->_operationId.clear();
        emit self->changed();
    }
    if (r.ec != 200) co_return false;
    const auto result = r.dataAs<SavingPlanDepositResult>();
    // From here the deposit exists on the server, so a missing record or a failed local write is
    // logged and the result is still true. A false would invite the user to send it again, now
    // under a new id.
    if (!result) qCWarning(lcUi) << "a deposit was taken without its record; the list asks the server";
    try {
        if (result) {
            // The server made the bill and moved its accounts: they move here by the same rule.
            ledger::Write write;
            write.also([&result] { SavingTransactionDao().insertOrReplace(result->transaction); });
            if (result->bill) write.put(*result->bill);
            write.push(false).commit();
        }
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "deposit not stored here:" << e.what();
    }
    // Bumped after the write, because the detail page answers by reading the deposits from the
    // local database.
    saving_home_refresh::bump();
    saving_detail_refresh::bumpDeposit(planid);
    co_return true;
}
