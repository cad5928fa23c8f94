#pragma once

#include "bean/home_records.h"
#include "database/base_dao.h"

class AssetGroupDao : public BaseDao<AssetGroup> {
public:
    AssetGroupDao() : BaseDao<AssetGroup>(QStringLiteral("asset_group")) {}
    std::optional<AssetGroup> parseFromDB(const zdb::Row& row) const override { return AssetGroup::fromDB(row); }

    // The user's stored groups become exactly the list; other users' groups stay. One transaction.
    void saveGroups(const QString& userId, const QList<AssetGroup>& groups) const;
    QList<AssetGroup> listAllGroups(const QString& userId) const {
        return listAll({QStringLiteral("userid")}, {userId}, {.orderCols = {{QStringLiteral("sort"), true}}});
    }
};
