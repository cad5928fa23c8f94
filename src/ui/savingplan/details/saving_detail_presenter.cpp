/*
 * Serves the detail page from the local database and carries its cancel and delete requests to the
 * server. Both requests follow one order: server first, then a local ledger write, then the
 * refresh of the home page, so a refusal by the server leaves the local data as it was. loadData
 * only reads, and after a deposit it may also start a delayed level alert.
 */
#include "ui/savingplan/details/saving_detail_presenter.h"

#include "core/bills/ledger.h"
#include "core/network/api/saving_plan_api.h"
#include "database/saving_plan_dao.h"
#include "ui/savingplan/data/saving_plan_level_logic.h"
#include "ui/savingplan/details/saving_detail_logic.h"
#include "ui/savingplan/home/saving_plan_home_provider.h"
#include "utils/log_categories.h"
#include "utils/money.h"
#include "utils/session.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <qcoro/qcorotask.h>

SavingDetailPresenterImpl::SavingDetailPresenterImpl(SavingDetailView* view, QObject* parent)
    : QObject(parent), _view(view) {}

void SavingDetailPresenterImpl::loadData(const SavingPlan& given, bool depositRefresh, bool loadPlan) {
    // A copy is needed: given may be the page's own plan, which onGetData assigns during this
    // call.
    SavingPlan plan = given;
    if (loadPlan) {
        if (auto stored = SavingPlanDao().findById(plan.planid)) plan = *stored;
    }
    const QList<SavingTransaction> deposits = SavingTransactionDao().listByPlan(plan.planid);
    // The total is taken from the deposits, not from the stored plan, and summed as Money so that
    // 0.1 and 0.2 give 0.3.
    Money saved;
    for (const SavingTransaction& d : deposits)
        saved = saved + Money::of(d.amount);
    plan.savedAmount = saved.value();
    plan.transactions = deposits;
    const QList<SavingTransaction> entries = saving_detail::getAllScheduledTransactions(plan, deposits);
    if (!_view) return;
    _view->onGetData(plan, entries);
    if (depositRefresh) scheduleAlert(plan);
}

void SavingDetailPresenterImpl::scheduleAlert(const SavingPlan& plan) {
    const auto pending = SavingPlanLevel::pendingAlert(plan);
    if (!pending) return;
    const QString planid = plan.planid;
    QPointer<SavingDetailPresenterImpl> self(this);
    // Counted here and taken off first thing in the timer, before the checks that may end it
    // early.
    ++_pending;
    QTimer::singleShot(kAlertDelayMs, this, [self, planid, level = pending->first, text = pending->second] {
        if (!self) return;
        --self->_pending;
        // The level is marked only when the alert is really shown. If the page is hidden at that
        // moment, it stays unmarked for a later deposit refresh.
        if (!self->_view || !self->_view->detailShown()) return;
        SavingPlanLevel::markAlerted(planid, level);
        self->_view->showLevelAlert(level, text);
    });
}

// The deposit is taken by value, because a reference could dangle once the coroutine is suspended.
QCoro::Task<bool> SavingDetailPresenterImpl::cancelDeposit(SavingTransaction deposit) {
    QPointer<SavingDetailPresenterImpl> self(this);
    const APIResult r = co_await SavingPlanAPI().cancelDeposit(Session::userId(), deposit.transid);
    if (r.ec != 200) co_return false;
    try {
        // The server took the bill back with the deposit: its accounts move back here too.
        ledger::Write write;
        write.also([&deposit] { SavingTransactionDao().remove(deposit.transid.value_or(QString())); });
        // A deposit made without a bill has no positive bill id, and then only its own row goes.
        if (deposit.billid && *deposit.billid > 0) write.erase({*deposit.billid}).refreshLists();
        write.commit();
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "cancelled deposit not removed here:" << e.what();
    }
    saving_home_refresh::bump();
    // Comes after the removal, so the reload no longer finds the deposit.
    if (self && self->_view) self->_view->refreshDetailPage();
    co_return true;
}

QCoro::Task<bool> SavingDetailPresenterImpl::deletePlan(QString planid, bool deleteBills) {
    const APIResult r = co_await SavingPlanAPI().deletePlan(Session::userId(), planid, deleteBills);
    if (r.ec != 200) co_return false;
    try {
        ledger::Write write;
        if (deleteBills) {
            // The bills are known only through the deposit rows, so their ids are collected before
            // those rows are deleted below.
            QList<qint64> billIds;
            for (const SavingTransaction& t : SavingTransactionDao().listByPlan(planid))
                if (t.billid && *t.billid > 0) billIds << *t.billid;
            write.erase(billIds).refreshLists();
        }
        write
            .also([&planid] {
                SavingTransactionDao().deleteByPlan(planid, false);
                SavingPlanDao().remove(planid);
            })
            .commit();
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "deleted saving plan not removed here:" << e.what();
        // Unlike a cancelled deposit, a failed local removal counts as failure: the plan is still
        // stored here, so the home page is not refreshed and the caller keeps its page open.
        co_return false;
    }
    saving_home_refresh::bump();
    co_return true;
}
