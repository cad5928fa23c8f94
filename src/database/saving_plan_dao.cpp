/*
 * Loads saving plans with the amounts summed from their deposits, and changes plans, deposits and
 * linked bills inside transactions so that they stay in step.
 */
#include "database/saving_plan_dao.h"

#include "database/bill_dao.h"
#include "utils/database/sqlite_db.h"

QList<SavingPlan> SavingPlanDao::listAllPlans(const QString& userId) const {
    QList<SavingPlan> plans =
        listAll({QStringLiteral("userid")}, {userId},
                {.orderCols = {{QStringLiteral("sort"), true}, {QStringLiteral("createtime"), false}}});
    // The sum is queried once per plan, after the list has been read.
    for (SavingPlan& plan : plans)
        plan.savedAmount = getSavedAmount(userId, plan.planid);
    return plans;
}

double SavingPlanDao::getSavedAmount(const QString& userId, const QString& planId) const {
    const QList<zdb::Row> rows = db().query(
        QStringLiteral("SELECT SUM(amount) AS amount FROM saving_transaction WHERE userid = ? AND planid = ?"),
        {userId, planId});
    if (rows.isEmpty()) return 0.0;
    // SUM over no rows still returns one row, holding null, so a plan without deposits gives 0.
    const zdb::Row& v = rows.first()["amount"];
    return v.is_number() ? v.get<double>() : 0.0;
}

bool SavingPlanDao::savePlans(const QList<SavingPlan>& plans) const {
    QList<SavingTransaction> deposits;
    for (const SavingPlan& plan : plans)
        deposits += plan.transactions;
    // Both tables are replaced before the one commit, so plans are not stored without their
    // deposits.
    zdb::Transaction tx(db());
    saveAll(plans, {.clearAllAtFirst = true});
    SavingTransactionDao().saveAll(deposits, {.clearAllAtFirst = true});
    tx.commit();
    return true;
}

QList<SavingTransaction> SavingTransactionDao::listByPlan(const QString& planId) const {
    return listAll({QStringLiteral("planid")}, {planId}, {.orderCols = {{QStringLiteral("time"), true}}});
}

qint64 SavingTransactionDao::deleteByPlan(const QString& planId, bool withBills) const {
    zdb::Transaction tx(db());
    if (withBills) {
        QVariantList billIds;
        // The bill ids are found only in the deposits, so they must be collected before those are
        // deleted below.
        for (const SavingTransaction& t : listByPlan(planId)) {
            if (t.billid && *t.billid > 0) billIds << *t.billid;
        }
        BillDao().deleteByIds(billIds);
    }
    const qint64 deleted = deleteAll({QStringLiteral("planid")}, {planId});
    tx.commit();
    return deleted;
}
