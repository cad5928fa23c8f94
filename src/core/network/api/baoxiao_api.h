#pragma once

#include "core/network/api_result.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <optional>

struct CurrencyExtra;

// Reimbursing bills and cancelling a reimbursement.
class BaoxiaoAPI {
public:
    using Json = nlohmann::ordered_json;

    // The part of the reimbursement set against one bill: an amount, or its currency values.
    struct Share {
        qint64 billId = -1;
        double money = 0.0;
        const CurrencyExtra* currency = nullptr;
    };
    // "v": one entry per bill keyed by the bill id as text.
    static Json buildAmounts(const QList<Share>& shares);

    // accountId is sent only when above 0; images and tags go as JSON null when none or empty.
    QCoro::Task<APIResult> baoxiao(const QString& uid, qint64 accountId, qint64 time,
                                   const std::optional<QStringList>& images, const Json& amounts, const QString& remark,
                                   const std::optional<QStringList>& tags,
                                   const QString& operationId = {}); // BaoxiaoResult
    QCoro::Task<APIResult> cancelBaoXiao(const QString& uid, const QList<qint64>& billIds,
                                         const QString& operationId = {}); // QList<qint64>
    QCoro::Task<APIResult> upgradeV2(const QString& uid);                  // qint64: 1 when converted
};
