/*
 * Reads and replaces installment plans through BaseDao, with each list and the deletion limited to
 * one user's id.
 */
#include "database/installment_dao.h"

#include "utils/database/sqlite_db.h"

#include <QtCore/QDateTime>

QList<Installment> InstallmentDao::listByAsset(const QString& userId, qint64 assetId) const {
    return listAll({QStringLiteral("userid"), QStringLiteral("assetid")}, {userId, assetId});
}

QList<Installment> InstallmentDao::listByYear(const QString& userId, int year) const {
    const qint64 start = QDate(year, 1, 1).startOfDay().toSecsSinceEpoch();
    // The first second of the next year is left out by starttime<?, so a plan starting exactly
    // then counts for that year only.
    const qint64 end = QDate(year + 1, 1, 1).startOfDay().toSecsSinceEpoch();
    return listAll({QStringLiteral("userid=?"), QStringLiteral("starttime>=?"), QStringLiteral("starttime<?")},
                   {userId, start, end}, {.whereEquals = false});
}

QList<Installment> InstallmentDao::listOfUser(const QString& userId, const QString& column, bool ascending) const {
    // The id comes last to give plans with equal createtime a fixed order.
    return listAll({QStringLiteral("userid")}, {userId},
                   {.orderCols = {OrderByCol{column, ascending}, OrderByCol{QStringLiteral("createtime"), false},
                                  OrderByCol{QStringLiteral("id"), false}}});
}

void InstallmentDao::replaceAllOfUser(const QString& userId, const QList<Installment>& plans) const {
    zdb::Transaction tx(db());
    // Deleting first also removes stored plans that the new list no longer contains.
    deleteAll({QStringLiteral("userid")}, {userId});
    saveAll(plans);
    tx.commit();
}
