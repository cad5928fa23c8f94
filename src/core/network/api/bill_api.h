#pragma once

#include "core/network/api_result.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <qcoro/qcorotask.h>

class Bill;

// Server calls about bills.
class BillAPI {
public:
    // The push of waiting bills: "changelist" is the JSON text of the changed bills, "dellist"
    // the ids of the deleted ones, each only when not empty. data: a SyncDataAll.
    static QCoro::Task<APIResult> syncAll(const QString& uid, const QList<Bill>& changed, const QList<Bill>& deleted);
};
