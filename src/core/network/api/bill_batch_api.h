#pragma once

#include "core/network/api_result.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <optional>

// Changing or deleting many selected bills at once.
class BillBatchAPI {
public:
    using Json = nlohmann::ordered_json;

    // Only what the user set. A category wins over a book; chosen tags are sent even when empty.
    struct Changes {
        std::optional<qint64> category;
        std::optional<qint64> book;
        std::optional<QString> remark;
        std::optional<qint64> time;
        std::optional<QStringList> tags;
        std::optional<int> flag;
    };
    static Json buildChanges(const Changes& changes);

    QCoro::Task<APIResult> modify(const QString& uid, const QList<qint64>& billIds, const Json& changes);
    QCoro::Task<APIResult> deleteBills(const QString& uid, const QList<qint64>& billIds);
};
