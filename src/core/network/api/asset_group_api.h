#pragma once

#include "core/network/api_result.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

// Groups of assets on the asset list.
class AssetGroupAPI {
public:
    QCoro::Task<APIResult> list(const QString& uid); // QList<AssetGroup>
    // groupId for a new name of an existing group; none for a new group.
    QCoro::Task<APIResult> submit(const QString& uid, const QString& name,
                                  const std::optional<QString>& groupId); // AssetGroup
    QCoro::Task<APIResult> deleteGroup(const QString& uid, const QString& groupId);
    QCoro::Task<APIResult> add2Group(const QString& uid, const QString& groupId, const QList<qint64>& assetIds);
    QCoro::Task<APIResult> removeFromGroup(const QString& uid, qint64 assetId);
    QCoro::Task<APIResult> reorder(const QString& uid, const QStringList& groupIds);
};
