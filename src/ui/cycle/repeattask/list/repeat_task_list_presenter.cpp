/*
 * Loads, orders and words the repeat tasks for the list page. Server answers are written to the
 * local table, and the view is given rows read back from that table, so the current sort choice
 * applies to them whichever way they came. _loaded records whether the stored rows were already
 * delivered, and the gate decides whether a first load may stop there. The text helpers turn one
 * task into the strings and colours of its card.
 */
#include "ui/cycle/repeattask/list/repeat_task_list_presenter.h"

#include "bean/api_results.h"
#include "bean/bill.h"
#include "core/network/api/repeat_task_api.h"
#include "database/repeat_task_dao.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "ui/cycle/repeattask/repeat_task_utils_logic.h"
#include "ui/cycle/stored_sort_logic.h"
#include "utils/date_utils.h"
#include "utils/log_categories.h"
#include "utils/money.h"
#include "utils/session.h"
#include "utils/time_gates.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QPointer>
#include <cmath>
#include <qcoro/qcorotask.h>

namespace repeat_task_sort {

namespace repeat_task_sort_impl {

// Read by stored() and written by store(); another key would lose the choice users have saved.
const QString kSortKey = QStringLiteral("repeattask_sort");

// The only columns the list is ever ordered by.
constexpr stored_sort::Column kColumns[] = {{0, "createtime"}, {1, "status"}, {2, "count"}, {3, "type"}};

} // namespace repeat_task_sort_impl

using namespace repeat_task_sort_impl;

// The codes have to match those in kColumns, since a picked code is turned into a column through
// that table.
QList<Entry> menuEntries() {
    const S& s = S::of();
    return {{0, s.repeattast_sort_time()},
            {1, s.repeattast_sort_status()},
            {2, s.repeattast_sort_count()},
            {3, s.repeattast_sort_type()}};
}

QString columnOf(int code) { return stored_sort::columnOf(kColumns, code); }

SortFilter stored() { return stored_sort::stored(kSortKey, kColumns); }

void store(const SortFilter& sort) { stored_sort::store(kSortKey, sort); }

} // namespace repeat_task_sort

namespace repeat_task_texts {

// A missing status becomes -99 to reach the default branch, along with codes that have no case
// here.
Badge badgeOf(const std::optional<int>& status) {
    const S& s = S::of();
    switch (status.value_or(-99)) {
    case RepeatTask::InProgress: return {s.status_ing(), 0xFF25B87A};
    case RepeatTask::Suspended: return {s.status_suspend(), 0xFFFF9138};
    case RepeatTask::Completed: return {s.status_done(), 0xFF9E9E9E};
    case RepeatTask::Error: return {s.status_error(), 0xFFEB595E};
    default: return {s.status_none(), 0xFFEB595E};
    }
}

QString titleOf(const RepeatTask& task) {
    QString title = Bill::getBillTitle(task.type, {.withCategory = false});
    if (task.data && task.data->category && task.data->category->name)
        title += QLatin1Char('-') + *task.data->category->name;
    return title;
}

// The sign of the fee picks the label: above zero is a fee, below zero a coupon. The part is shown
// without its sign and is added to the money in both cases. Money 100 with fee -5 gives the total
// 105.00, the part "(Coupon5.00)" and coupon set to true.
Amount amountOf(const RepeatTask& task) {
    const double money = task.data ? task.data->money.value_or(0) : 0;
    const double fee = task.data ? task.data->fee.value_or(0) : 0;
    if (fee == 0) return {date_utils::formatMoney(money), {}, false};
    const Money part = Money::of(std::fabs(fee));
    const QString label = fee > 0 ? S::of().fee() : S::of().coupon_short();
    return {date_utils::formatMoney((Money::of(money) + part).value()),
            QLatin1Char('(') + label + date_utils::formatMoney(part.value()) + QLatin1Char(')'), fee < 0};
}

QString ruleLineOf(const RepeatTask& task) {
    if (!task.data) return repeat_task_utils::getRepeatEnd(std::nullopt);
    return repeat_task_utils::getRepeatDescription(task.data->repeat) + QLatin1Char(' ') +
           repeat_task_utils::getRepeatEnd(task.data->end);
}

// A missing status is handled as in progress. Any status other than in progress or suspended gets
// the "not run anymore" text.
std::optional<QString> nextRunLineOf(const RepeatTask& task) {
    const int status = task.status.value_or(RepeatTask::InProgress);
    if (status == RepeatTask::Suspended) return std::nullopt;
    if (status != RepeatTask::InProgress) return S::of().repeattask_not_run_anymore();
    // A missing start becomes an empty string, which does not parse as a date, so the line ends up
    // as "not supported".
    const auto next =
        task.data ? repeat_task_utils::getNextRepeatTime(task.data->repeat, task.data->start.value_or(QString()))
                  : std::nullopt;
    if (!next) return S::of().not_support();
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, the list from index 0: Monday 2026-06-15
    // reads entry 0.
    return ComposedTexts::repeatNextRun(date_utils::format2Date(*next),
                                        date_utils::getWeeks().value(next->date().dayOfWeek() - 1));
}

} // namespace repeat_task_texts

// The view is kept as a plain pointer and has to outlive the presenter; the page ensures this by
// owning it.
RepeatTaskListPresenterImpl::RepeatTaskListPresenterImpl(RepeatTaskListView* view, QObject* parent)
    : QObject(parent), _view(view), _sort(repeat_task_sort::stored()) {}

// Without a signed-in user the result is empty and the table is not read. Rows that are equal in
// the chosen column, such as those with the same status, follow by id in descending order.
QList<RepeatTask> RepeatTaskListPresenterImpl::localList() const {
    const QString uid = Session::userId();
    if (uid.isEmpty()) return {};
    return RepeatTaskDao().listAll(
        {QStringLiteral("userid")}, {uid},
        {.orderCols = {{repeat_task_sort::columnOf(_sort.column), _sort.ascending}, {QStringLiteral("id"), false}}});
}

// The first call shows the stored rows before any request, and stops there when there are some and
// the gate is closed. Later calls go to the server until refreshLocal() resets _loaded.
QCoro::Task<void> RepeatTaskListPresenterImpl::startRefresh() {
    if (!_loaded) {
        const QList<RepeatTask> local = localList();
        _view->onGetList(local);
        _loaded = true;
        if (!local.isEmpty() && !gateOpen(gates::repeatTasks)) co_return;
    }
    co_await loadFromAPI();
}

QCoro::Task<void> RepeatTaskListPresenterImpl::loadFromAPI() {
    QPointer<RepeatTaskListPresenterImpl> self(this);
    const QString uid = Session::userId();
    const APIResult r = co_await RepeatTaskAPI().list(uid, _sort);
    // The presenter may have been destroyed while the request ran; its members must not be touched
    // then.
    if (!self) co_return;
    // The user can change during the wait, and an answer for the earlier user must not be
    // delivered as the new user's list.
    if (r.isSuccess() && uid == Session::userId()) {
        if (auto list = r.dataAs<QList<RepeatTask>>()) {
            try {
                RepeatTaskDao().replaceAllOfUser(uid, *list);
                // Stamped only after the rows were stored: if storing throws, this line is skipped
                // and the gate stays as it was.
                gateStamp(gates::repeatTasks);
            } catch (const std::exception& e) {
                qCWarning(lcUi) << "repeat tasks not stored:" << e.what();
            }
        }
        // Read from the table and not from the answer, so a sort picked during the request is
        // respected and a failed write still shows the earlier rows.
        _view->onGetList(localList());
        co_return;
    }
    _view->onGetList(std::nullopt);
}

void RepeatTaskListPresenterImpl::refreshLocal() { _loaded = false; }

// The filter is set before localList() reads it. The stored rows are simply read again in the new
// order, without a request.
void RepeatTaskListPresenterImpl::sort(int code, bool ascending) {
    _sort = SortFilter(code, ascending);
    _view->onGetList(localList());
    repeat_task_sort::store(_sort);
}
