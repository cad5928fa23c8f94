#include "core/asset/asset_store.h"

#include "core/bills/bill_batch_operations.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "utils/log_categories.h"

#include <QCoroTask>

namespace asset_store {

QCoro::Task<bool> pushBeforeList(QString uid) {
    if (BillDao().getUnSyncCount(uid) == 0) co_return true;
    if (!co_await bill_batch_operations::pushWaitingBills()) qCInfo(lcSync) << "accounts: waiting bills not pushed";
    co_return BillDao().getUnSyncCount(uid) == 0;
}

bool storeServerAssets(const QString& uid, const QList<Asset>& list, int status) {
    const bool keep = BillDao().getUnSyncCount(uid) > 0;
    AssetDao().savePreviewList(uid, list, status, {.keepLocalBalances = keep});
    return keep;
}

} // namespace asset_store
