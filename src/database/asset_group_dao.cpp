/*
 * Swaps a user's asset groups by delete then insert, committing both together.
 */
#include "database/asset_group_dao.h"

#include "utils/database/sqlite_db.h"

void AssetGroupDao::saveGroups(const QString& userId, const QList<AssetGroup>& groups) const {
    zdb::Transaction tx(db());
    deleteAll({QStringLiteral("userid")}, {userId});
    saveAll(groups);
    tx.commit();
}
