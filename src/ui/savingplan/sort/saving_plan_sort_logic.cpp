/*
 * Sends a new order of the saving plans to the server and then repeats it in the local database.
 */
#include "ui/savingplan/sort/saving_plan_sort_logic.h"

#include "core/network/api/saving_plan_api.h"
#include "database/saving_plan_dao.h"
#include "ui/savingplan/home/saving_plan_home_provider.h"
#include "utils/log_categories.h"
#include "utils/session.h"

#include <qcoro/qcorotask.h>

namespace saving_plan_sort {

QCoro::Task<bool> saveOrder(QList<SavingPlan> plans) {
    QStringList ids;
    for (const SavingPlan& p : plans)
        ids << p.planid;
    const APIResult r = co_await SavingPlanAPI().reorder(Session::userId(), ids);
    if (r.ec != 200) co_return false;
    for (int i = 0; i < plans.size(); ++i)
        plans[i].sort = i;
    // The server already has the order, so a failed local store is only logged.
    try {
        SavingPlanDao().saveAll(plans);
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "saving plan order not stored here:" << e.what();
    }
    // Comes after the store, so that the home list reads the new order.
    saving_home_refresh::bump();
    co_return true;
}

} // namespace saving_plan_sort
