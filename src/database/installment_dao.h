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
    // The user's plans ordered by one column (a name from the caller's own table), newest
    // created first among equals.
    QList<Installment> listOfUser(const QString& userId, const QString& column, bool ascending) const;
    // Replaces the user's stored plans by the list in one transaction; other users' stay.
    void replaceAllOfUser(const QString& userId, const QList<Installment>& plans) const;
};
