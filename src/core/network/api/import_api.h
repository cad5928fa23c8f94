#pragma once

#include "core/network/abs_request.h"
#include "core/network/api_result.h"

#include <QtCore/QString>
#include <qcoro/qcorotask.h>

// Bill import from files of other bookkeeping platforms, which the server reads.
class ImportAPI {
public:
    static constexpr int kTimeOutInSec = 60;

    QCoro::Task<APIResult> platforms(const QString& uid); // QList<ImportPlatform>
    // bookId -1 when none is chosen; accountId is sent only when above 0.
    QCoro::Task<APIResult> submit(const QString& uid, qint64 bookId, const QString& fileKey, const QString& fileName,
                                  qint64 platformId, qint64 accountId, OnRequestError onError = {}); // ImportPack
    QCoro::Task<APIResult> confirmResult(const QString& uid, qint64 packId, bool confirm,
                                         const QString& operationId = {}); // ImportResult
    QCoro::Task<APIResult> packs(const QString& uid);                      // QList<ImportPack>
    QCoro::Task<APIResult> deletePack(const QString& uid, qint64 packId);
};
