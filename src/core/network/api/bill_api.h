#pragma once

#include "core/network/api_result.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <optional>

class Bill;
struct CurrencyExtra;

// Bill calls that run on the server.
class BillAPI {
public:
    using Json = nlohmann::ordered_json;

    struct RefundValues {
        double money = 0.0;            // above 0
        qint64 time = 0;               // seconds
        QStringList images;            // null when empty
        QString remark;                // sent when not empty
        std::optional<qint64> billid;  // the refund bill, when an existing refund is edited
        std::optional<qint64> assetid; // the account that receives the money
        const CurrencyExtra* currency = nullptr;
        std::optional<QStringList> tags; // sent when given; null when empty
    };
    static Json buildRefundValues(const RefundValues& values);

    // A new or edited refund of the source bill: the bills the server made or changed. A request
    // repeated with the same operation id is answered with the first one's result, never done again.
    QCoro::Task<APIResult> refund(const QString& uid, qint64 sourceBillId, const Json& refund,
                                  const QString& operationId = {}); // QList<Bill>

    // The push of waiting bills: "changelist" is the JSON text of the changed bills, "dellist"
    // the ids of the deleted ones, each only when not empty. data: a SyncDataAll.
    static QCoro::Task<APIResult> syncAll(const QString& uid, const QList<Bill>& changed, const QList<Bill>& deleted);
};
