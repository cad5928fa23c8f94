#pragma once

#include "bean/saving_plan.h"
#include "database/base_dao.h"

class SavingPlanDao : public BaseDao<SavingPlan> {
public:
    SavingPlanDao() : BaseDao<SavingPlan>(QStringLiteral("saving_plan"), QStringLiteral("planid")) {}
    std::optional<SavingPlan> parseFromDB(const zdb::Row& row) const override { return SavingPlan::fromJson(row); }

    // The user's plans by sort, newest first within one sort, each with its saved amount.
    QList<SavingPlan> listAllPlans(const QString& userId) const;
    // The sum of the plan's deposits; 0 without any.
    double getSavedAmount(const QString& userId, const QString& planId) const;
    // Replaces every plan and every deposit with these plans and their deposits, in one
    // transaction: a failure keeps the old rows.
    bool savePlans(const QList<SavingPlan>& plans) const;
};

class SavingTransactionDao : public BaseDao<SavingTransaction> {
public:
    SavingTransactionDao()
        : BaseDao<SavingTransaction>(QStringLiteral("saving_transaction"), QStringLiteral("transid")) {}
    std::optional<SavingTransaction> parseFromDB(const zdb::Row& row) const override {
        return SavingTransaction::fromJson(row);
    }

    // The deposits of one plan, oldest first.
    QList<SavingTransaction> listByPlan(const QString& planId) const;
    // Deletes the plan's deposits, and with withBills the bill rows they name; gives the number
    // of deposits deleted.
    qint64 deleteByPlan(const QString& planId, bool withBills) const;
};
