#pragma once

#include "bean/asset_snapshot.h"
#include "database/base_dao.h"

class AssetSnapshotDao : public BaseDao<AssetSnapshot> {
public:
    AssetSnapshotDao() : BaseDao<AssetSnapshot>(QStringLiteral("asset_snapshot"), QStringLiteral("dataid")) {}
    std::optional<AssetSnapshot> parseFromDB(const zdb::Row& row) const override {
        return AssetSnapshot::fromJson(row);
    }

    // The user's snapshots of one asset up to the end time (seconds), each holding the asset.
    QList<AssetSnapshot> loadByAsset(const QString& userId, const Asset& asset, qint64 endTimeSec) const;
    // Puts the list in place of the user's stored snapshots, in one transaction; other users'
    // rows on this device stay.
    void replaceForUser(const QString& userId, const QList<AssetSnapshot>& list) const;
};
