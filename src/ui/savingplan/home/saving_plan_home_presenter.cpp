/*
 * Feeds the plan list to its page, stored plans first. autoLoad asks the server only when nothing
 * is stored or the time gate is open; loadFromAPI saves the answer and delivers what the table
 * then holds. The view is not owned and must outlive the presenter.
 */
#include "ui/savingplan/home/saving_plan_home_presenter.h"

#include "bean/api_results.h"
#include "core/network/api/saving_plan_api.h"
#include "database/saving_plan_dao.h"
#include "utils/log_categories.h"
#include "utils/session.h"
#include "utils/time_gates.h"

#include <QtCore/QPointer>
#include <qcoro/qcorotask.h>

SavingPlanHomePresenter::SavingPlanHomePresenter(ISavingPlanHomeView* view, QObject* parent)
    : QObject(parent), _view(view) {}

QList<SavingPlan> SavingPlanHomePresenter::loadFromDB() const {
    return SavingPlanDao().listAllPlans(Session::userId());
}

void SavingPlanHomePresenter::deliver(const QList<SavingPlan>& plans, bool final) {
    // Never reset, so later refreshes go straight to the server.
    if (final) _final = true;
    _view->onGetData(plans, final);
}

QCoro::Task<void> SavingPlanHomePresenter::autoLoad() {
    const QList<SavingPlan> local = loadFromDB();
    const bool ask = local.isEmpty() || gateOpen(gates::savingPlans);
    if (!local.isEmpty()) deliver(local, !ask);
    if (ask) co_await loadFromAPI();
}

QCoro::Task<void> SavingPlanHomePresenter::loadFromAPI() {
    QPointer<SavingPlanHomePresenter> self(this);
    const QString uid = Session::userId();
    const APIResult r = co_await SavingPlanAPI().list(uid);
    // The presenter may be gone after the wait, so no member is touched before this check.
    if (!self) co_return;
    // An answer for a user who has since changed is dropped.
    if (r.ec != 200 || uid != Session::userId()) {
        _view->stopRefresh();
        co_return;
    }
    const auto plans = r.dataAs<QList<SavingPlan>>();
    if (plans) {
        if (!SavingPlanDao().savePlans(*plans)) {
            qCWarning(lcUi) << "saving plans not stored";
            _view->stopRefresh();
            co_return;
        }
    }
    deliver(loadFromDB(), true);
    // Stamped only on success, so a failed call leaves the gate as it was.
    gateStamp(gates::savingPlans);
}

QCoro::Task<void> SavingPlanHomePresenter::onRefresh() {
    if (_final)
        co_await loadFromAPI();
    else
        co_await autoLoad();
}
