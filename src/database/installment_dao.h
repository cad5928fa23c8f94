#pragma once

#include "bean/installment.h"
#include "database/base_dao.h"

class InstallmentDao : public BaseDao<Installment> {
public:
    InstallmentDao() : BaseDao<Installment>(QStringLiteral("user_installment")) {}
    std::optional<Installment> parseFromDB(const zdb::Row& row) const override { return Installment::fromJson(row); }

    // The user's plans of one account, in table order.
    QList<Installment> listByAsset(const QString& userId, qint64 assetId) const;
    // The user's plans that start in the calendar year (local time).
    QList<Installment> listByYear(const QString& userId, int year) const;
};
