/*
 * Turns a stored repeat task into editable form values and the form back into a task, then sends
 * it and mirrors the server's answer into the local tables. The constructor fills what the task
 * itself carries, and loadStored looks up the records it names by id. The form keeps the full
 * total and a signed fee, while the task keeps the money after that fee or coupon, so loading and
 * buildTask must stay inverse. buildTask comes before submit, which does no checks of its own.
 * Local writes follow only a successful server call, and their exceptions are logged instead of
 * turning that success into a failure.
 */
#include "ui/cycle/repeattask/submit/repeattask_submit_presenter.h"

#include "bean/api_results.h"
#include "bean/bill_extra.h"
#include "core/account_manager.h"
#include "core/api_configs.h"
#include "core/bills/ledger.h"
#include "core/network/api/repeat_task_api.h"
#include "database/asset_dao.h"
#include "database/book_dao.h"
#include "database/category_dao.h"
#include "database/repeat_task_dao.h"
#include "generated/s.h"
#include "utils/clock.h"
#include "utils/currency_helper.h"
#include "utils/events.h"
#include "utils/log_categories.h"
#include "utils/money.h"
#include "utils/session.h"
#include "utils/time_gates.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <cmath>
#include <qcoro/qcorotask.h>

namespace repeattask_submit_presenter_impl {

int formNumber(const QString& v) { return int(BillExtra::parseAsInt(Json(v.trimmed().toStdString()))); }

// Subtracts as Money, because raw doubles leave residues: 0.3 - 0.1 gives 0.19999999999999998.
double formMinus(double a, double b) { return (Money::of(a) - Money::of(b)).value(); }

// Called once the server has accepted a submit or toggle, so a local exception is caught here and
// the callers still report success.
void storeTaskAnswer(const RepeatTaskSubmitBean& bean) {
    try {
        // The bills the server made: their accounts move here as they moved there.
        ledger::Write write;
        // The lambda holds bean by reference, which is fine because the write is committed before
        // this function returns.
        if (bean.task) write.also([&bean] { RepeatTaskDao().insertOrReplace(*bean.task); });
        if (bean.bills && !bean.bills->isEmpty()) write.putAll(*bean.bills, ledger::Notice::None).refreshLists();
        write.push(false).commit();
    } catch (const std::exception& e) {
        // The server has the task: the list asks for it again.
        qCWarning(lcUi) << "repeat task answer not stored:" << e.what();
        gateClear(gates::repeatTasks);
    }
    // Without a task in the answer nothing was inserted for it, so the gate is cleared just as
    // after a failed write.
    if (!bean.task) gateClear(gates::repeatTasks);
}

} // namespace repeattask_submit_presenter_impl

using namespace repeattask_submit_presenter_impl;

RepeatTaskSubmitPresenter::RepeatTaskSubmitPresenter(std::optional<RepeatTask> task, QObject* parent)
    : QObject(parent), _task(std::move(task)) {
    if (!_task || !_task->data) return;
    const RepeatTaskData& d = *_task->data;
    form.start = d.start;
    form.rule = d.repeat;
    // A rule with an empty type counts as no rule, so buildTask refuses it until one is chosen.
    if (form.rule->type.isEmpty()) form.rule.reset();
    form.end = d.end;
    form.type = _task->type;
    form.category = d.category;
    if (d.time) form.time = shownTime(*d.time);
    form.flags = d.billflag;
    form.tags = d.tagList.value_or(QList<Tag>());
    form.remark = d.remark.value_or(QString());
    const double fee = d.fee.value_or(0);
    // Undoes the subtraction in buildTask: a transfer stored with money 98 and fee 2 shows a total
    // of 100, and an expense stored with 95 and fee -5 also shows 100.
    form.total = (Money::of(d.money.value_or(0)) + Money::of(std::fabs(fee))).value();
    form.signedFee = fee;
    form.currency = d.currency ? d.currency : std::optional(UserApiConfigs::getBaseCurrency());
}

// Does nothing for a new task. Ids below 1 mean no record, matching the -1 that buildTask writes
// for an absent account.
void RepeatTaskSubmitPresenter::loadStored() {
    if (!_task || !_task->data) return;
    const RepeatTaskData& d = *_task->data;
    try {
        if (d.bookid) form.book = BookDao().findById(*d.bookid);
        // A category carried inside the task wins; the local table is asked only when there is
        // none.
        if (!form.category && d.cateid.value_or(-1) > 0)
            if (auto c = CategoryDao().findById(*d.cateid)) form.category = std::make_shared<const Category>(*c);
        if (d.fromid.value_or(-1) > 0) form.source = AssetDao().findById(*d.fromid);
        if (isTransfer(form.type) && d.targetid.value_or(-1) > 0) form.target = AssetDao().findById(*d.targetid);
    } catch (const std::exception& e) {
        // Parts read before the exception stay in the form, and changed is still emitted so that
        // they show.
        qCWarning(lcUi) << "repeat task parts not read:" << e.what();
    }
    emit changed();
}

QString RepeatTaskSubmitPresenter::shownTime(const QString& stored) {
    const QStringList parts = stored.split(QLatin1Char(':'));
    // Exactly two parts are needed: "8:05:30" splits into three and comes back unchanged.
    if (parts.size() != 2) return stored;
    return QStringLiteral("%1:%2")
        .arg(formNumber(parts[0]), 2, 10, QLatin1Char('0'))
        .arg(formNumber(parts[1]), 2, 10, QLatin1Char('0'));
}

// With a total of 100, a transfer fee of 2 gives 100 out and 98 in, and a coupon of 5 (signedFee
// -5) gives 95 out and 100 in. Outside transfers only a coupon changes the source amount; a
// positive fee is ignored.
QPair<double, double> RepeatTaskSubmitPresenter::moneyForAsset() const {
    const double total = form.total;
    const double fee = form.signedFee;
    if (isTransfer(form.type)) {
        if (fee > 0) return {total, formMinus(total, fee)};
        if (fee < 0) return {formMinus(total, std::fabs(fee)), total};
        return {total, total};
    }
    if (fee < 0) return {formMinus(total, std::fabs(fee)), total};
    return {total, total};
}

// The form's own currency comes first, then the source account's, with the base currency standing
// in when that account has none.
QString RepeatTaskSubmitPresenter::moneySign() const {
    if (form.currency) return CurrencyHelper::getCurrencySign(form.currency);
    if (form.source)
        return CurrencyHelper::getCurrencySign(
            form.source->currency ? form.source->currency : std::optional(UserApiConfigs::getBaseCurrency()));
    return CurrencyHelper::getCurrencySign(std::nullopt);
}

QString RepeatTaskSubmitPresenter::showMoney(double value) const {
    return date_utils::formatMoney(value, {.currencySign = moneySign()});
}

// Uses the same arithmetic as moneyForAsset, so the hint and the row amounts must change together.
// A transfer of 100 with fee 2 lists 2, 100 and 98.
std::optional<QString> RepeatTaskSubmitPresenter::moneyHint() const {
    const S& s = S::of();
    const QString comma = s.common_comma();
    const double total = form.total;
    const double fee = form.signedFee;
    const QString blank = QStringLiteral(" ");
    if (isTransfer(form.type) && fee > 0)
        return s.fee() + blank + showMoney(fee) + comma + s.transfer_out_real() + blank + showMoney(total) + comma +
               s.transfer_in() + blank + showMoney(formMinus(total, fee));
    if (isTransfer(form.type) && fee < 0)
        return s.coupon_short() + blank + showMoney(std::fabs(fee)) + comma + s.transfer_out_real() + blank +
               showMoney(formMinus(total, std::fabs(fee))) + comma + s.transfer_in() + blank + showMoney(total);
    if (fee < 0)
        return s.coupon_short() + blank + showMoney(std::fabs(fee)) + comma + s.spend_real() + blank +
               showMoney(formMinus(total, std::fabs(fee)));
    return std::nullopt;
}

// Each account is compared with the base currency, not with the other one, so two accounts sharing
// one foreign currency still give true.
bool RepeatTaskSubmitPresenter::multipleCurrencyHint() const {
    const QString base = UserApiConfigs::getBaseCurrency();
    for (const std::optional<Asset>& a : {form.source, form.target})
        if (a && a->currencyOrBase() != base) return true;
    return false;
}

bool RepeatTaskSubmitPresenter::currencySelectorApplies() const {
    return !isTransfer(form.type) && (!form.source || form.source->id < 1);
}

std::optional<int> RepeatTaskSubmitPresenter::chooseType(int option) {
    // Maps the sheet's order to stored types: option 2 is type 5, option 3 is type 2 and option 4
    // is type 3. The range check below keeps the index inside this table.
    static constexpr int kTypes[] = {0, 1, 5, 2, 3};
    if (option < 0 || option > 4) return std::nullopt;
    form.type = kTypes[option];
    if (!isTransfer(form.type)) {
        form.target.reset();
        // A positive fee belongs to transfers only and is dropped with the target. A coupon, below
        // 0, stays because it applies to the other types too.
        if (form.signedFee > 0) form.signedFee = 0;
    }
    emit changed();
    if (isTransfer(form.type)) {
        form.category.reset();
        emit changed();
        return std::nullopt;
    }
    // Only type 1 picks from category type 1; types 0 and 5 both pick from 0.
    return form.type == 1 ? 1 : 0;
}

std::optional<QString> RepeatTaskSubmitPresenter::chooseAccount(bool sourceRow, const std::optional<Asset>& asset) {
    const std::optional<Asset>& other = sourceRow ? form.target : form.source;
    const qint64 otherId = other ? other->id : -1;
    // The two fallbacks differ on purpose: clearing one row while the other is empty compares -2
    // with -1 and is not taken for the same account.
    const qint64 chosenId = asset ? asset->id : -2;
    if (otherId == chosenId) return S::of().repeattask_account_error_same();
    (sourceRow ? form.source : form.target) = asset;
    emit changed();
    return std::nullopt;
}

std::optional<QString> RepeatTaskSubmitPresenter::setEndCount(const QString& typed) {
    const int n = formNumber(typed);
    if (n <= 0) return S::of().repeattask_no_end_count();
    // Replaces the whole end, leaving its first field empty, so nothing of an earlier choice
    // remains beside the count.
    form.end = RepeatEnd{std::nullopt, n};
    emit changed();
    return std::nullopt;
}

// Returns at the first failed check, so the order decides which message shows. It also writes
// defaults for currency and time into the form.
std::variant<QString, RepeatTask> RepeatTaskSubmitPresenter::buildTask(const QStringList& imageKeys) {
    const S& s = S::of();
    // 1-3: the task, its type and its data.
    RepeatTask t;
    if (_task) {
        // Starting from the stored copy keeps the id and status, which the form does not hold.
        t = *_task;
    } else {
        t.createtime = Clock::nowMs() / 1000;
        t.userid = AccountManager::instance().getLoginUserId();
        if (!form.currency) form.currency = UserApiConfigs::getBaseCurrency();
    }
    t.type = form.type;
    RepeatTaskData d = t.data.value_or(RepeatTaskData{});
    // 4-5: start and rule.
    if (!form.start || form.start->isEmpty()) return s.repeattask_start_date_error();
    d.start = form.start;
    if (!form.rule) return s.repeattask_repeat_error();
    d.repeat = *form.rule;
    d.end = form.end;
    // 6-7: book and tags.
    d.bookid = form.book ? form.book->bookid : -1;
    QStringList tagIds;
    for (const Tag& tag : form.tags)
        tagIds << tag.id;
    d.tags = tagIds.isEmpty() ? std::nullopt : std::optional(tagIds);
    // 8-9: accounts or category, and the money the bills carry.
    double money = form.total;
    if (isTransfer(form.type)) {
        if (!form.source || !form.target) return s.repeattask_account_error();
        d.fromid = form.source->id;
        d.targetid = form.target->id;
        // The fee's sign does not matter here: a total of 100 stores 98 for a fee of 2 and 95 for
        // a coupon of 5.
        if (form.signedFee != 0) money = formMinus(form.total, std::fabs(form.signedFee));
    } else {
        if (!form.category) return s.repeattask_type_and_category_error();
        // A missing book is -1 on both sides, so a category without a book matches a form without
        // one.
        if (form.category->bookId.value_or(-1) != *d.bookid) return s.repeattask_category_and_book_not_same();
        d.cateid = form.category->id;
        d.category = form.category;
        d.fromid = form.source ? form.source->id : -1;
        if (form.signedFee < 0) money = formMinus(form.total, std::fabs(form.signedFee));
    }
    // 10-15.
    d.money = money;
    // Stored with its sign, which the constructor needs to rebuild the total and tell fee from
    // coupon.
    d.fee = form.signedFee;
    if (currencySelectorApplies()) d.currency = form.currency;
    d.images = imageKeys.isEmpty() ? std::nullopt : std::optional(imageKeys);
    const QString remark = form.remark.trimmed();
    d.remark = remark.isEmpty() ? std::nullopt : std::optional(remark);
    d.billflag = form.flags;
    if (!form.time) {
        const QTime now = QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).time();
        // Kept in the form as well, so another save after a failed one sends the same time.
        form.time = QStringLiteral("%1:%2").arg(now.hour()).arg(now.minute());
    }
    d.time = form.time;
    t.data = d;
    return t;
}

QCoro::Task<bool> RepeatTaskSubmitPresenter::submit(RepeatTask task) {
    if (_saving) co_return false;
    QPointer<RepeatTaskSubmitPresenter> self(this);
    _saving = true;
    emit changed();
    // Reused when an earlier attempt failed, so the repeat carries the same id; success clears it
    // and the next save gets a new one.
    if (_operationId.isEmpty()) _operationId = QUuid::createUuid().toString(QUuid::Id128);
    const APIResult r = co_await RepeatTaskAPI().submit(Session::userId(), task, _operationId);
    // The presenter may be destroyed during the wait. From here members may be touched only while
    // self is set.
    if (!self) co_return r.isSuccess();
    _saving = false;
    emit changed();
    if (!r.isSuccess()) co_return false;
    _operationId.clear();
    storeTaskAnswer(r.dataAs<RepeatTaskSubmitBean>().value_or(RepeatTaskSubmitBean{}));
    send(events::repeatTaskRefreshLoc);
    co_return true;
}

QCoro::Task<bool> RepeatTaskSubmitPresenter::toggle() {
    if (_toggling || !editing()) co_return false;
    QPointer<RepeatTaskSubmitPresenter> self(this);
    _toggling = true;
    emit changed();
    const APIResult r = co_await RepeatTaskAPI().toggle(Session::userId(), *_task->id);
    if (!self) co_return r.isSuccess();
    _toggling = false;
    if (r.isSuccess()) {
        // A missing status counts as 1, so the first toggle sets it to 0 and the next one back to
        // 1.
        _task->status = _task->status.value_or(1) == 0 ? 1 : 0;
        RepeatTaskSubmitBean bean = r.dataAs<RepeatTaskSubmitBean>().value_or(RepeatTaskSubmitBean{});
        // The local copy with its new status replaces any task in the answer, so that is what gets
        // stored; the answer's bills are kept.
        bean.task = *_task;
        storeTaskAnswer(bean);
        send(events::repeatTaskRefreshLoc);
    }
    emit changed();
    co_return r.isSuccess();
}

QCoro::Task<bool> RepeatTaskSubmitPresenter::deleteTask() {
    if (!editing()) co_return false;
    // Copied before the wait, so nothing after it reads this object, which may be gone by then.
    const qint64 id = *_task->id;
    const APIResult r = co_await RepeatTaskAPI().deleteTask(Session::userId(), id);
    if (!r.isSuccess()) co_return false;
    try {
        RepeatTaskDao().remove(id);
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "repeat task not removed here:" << e.what();
    }
    send(events::repeatTaskRefreshLoc);
    co_return true;
}
