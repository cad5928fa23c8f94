#include "database/installment_dao.h"

#include <QtCore/QDateTime>

QList<Installment> InstallmentDao::listByAsset(const QString& userId, qint64 assetId) const {
    return listAll({QStringLiteral("userid"), QStringLiteral("assetid")}, {userId, assetId});
}

QList<Installment> InstallmentDao::listByYear(const QString& userId, int year) const {
    const qint64 start = QDate(year, 1, 1).startOfDay().toSecsSinceEpoch();
    const qint64 end = QDate(year + 1, 1, 1).startOfDay().toSecsSinceEpoch();
    return listAll({QStringLiteral("userid=?"), QStringLiteral("starttime>=?"), QStringLiteral("starttime<?")},
                   {userId, start, end}, {.whereEquals = false});
}
