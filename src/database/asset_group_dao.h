#pragma once

#include "bean/home_records.h"
#include "database/base_dao.h"

class AssetGroupDao : public BaseDao<AssetGroup> {
public:
    AssetGroupDao() : BaseDao<AssetGroup>(QStringLiteral("asset_group")) {}
    std::optional<AssetGroup> parseFromDB(const zdb::Row& row) const override { return AssetGroup::fromDB(row); }

    // The stored groups become exactly the list (of every user); one transaction.
    void saveGroups(const QList<AssetGroup>& groups) const { saveAll(groups, {.clearAllAtFirst = true}); }
    QList<AssetGroup> listAllGroups(const QString& userId) const {
        return listAll({QStringLiteral("userid")}, {userId}, {.orderCols = {{QStringLiteral("sort"), true}}});
    }
};
