#pragma once

#include "core/network/api_result.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

class AssetSnapshot;

// The monthly asset snapshots behind the asset lines.
class AssetLineAPI {
public:
    QCoro::Task<APIResult> list(const QString& uid); // QList<AssetSnapshot>
    QCoro::Task<APIResult> submit(const QString& uid,
                                  const QList<AssetSnapshot>& snapshots); // QList<AssetSnapshot>
    QCoro::Task<APIResult> reset(const QString& uid, const QStringList& snapshotIds);
    QCoro::Task<APIResult> init(const QString& uid); // qint64: when the records start, seconds
};
