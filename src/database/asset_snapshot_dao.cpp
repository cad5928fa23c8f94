/*
 * Reads one asset's snapshots within a time range, and swaps a user's whole snapshot set in one
 * transaction.
 */
#include "database/asset_snapshot_dao.h"

#include "bean/asset.h"
#include "utils/database/sqlite_db.h"

#include <memory>

QList<AssetSnapshot> AssetSnapshotDao::loadByAsset(const QString& userId, const Asset& asset, qint64 endTimeSec) const {
    // One heap copy of the asset serves all returned snapshots, so they do not depend on the
    // caller's reference.
    const auto shared = std::make_shared<const Asset>(asset);
    return listAll(
        {QStringLiteral("userid=?"), QStringLiteral("assetid=?"), QStringLiteral("time>=?"), QStringLiteral("time<=?")},
        {userId, asset.id, 0, endTimeSec},
        {.dbFilter =
             [&shared](AssetSnapshot& s) {
                 s.asset = shared;
                 return true;
             },
         .whereEquals = false});
}

void AssetSnapshotDao::replaceForUser(const QString& userId, const QList<AssetSnapshot>& list) const {
    zdb::Transaction tx(db());
    deleteAll({QStringLiteral("userid")}, {userId});
    // The list is const, so the owner is stamped on a copy; replaceForUser deletes by userid and
    // would miss rows saved under another one.
    QList<AssetSnapshot> own = list;
    for (AssetSnapshot& s : own)
        s.userid = userId; // the user's own list
    saveAll(own);
    tx.commit();
}
