#pragma once

#include "bean/asset_type.h"
#include "database/base_dao.h"

// The flat asset type list; callers read it whole and replace it whole.
class AssetTypeDao : public BaseDao<AssetTypeWrapper> {
public:
    AssetTypeDao() : BaseDao<AssetTypeWrapper>(QStringLiteral("asset_type")) {}
    std::optional<AssetTypeWrapper> parseFromDB(const zdb::Row& row) const override {
        return AssetTypeWrapper::fromJson(row);
    }
};
