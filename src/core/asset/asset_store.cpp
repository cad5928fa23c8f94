/*
 * Stores account lists from the server without losing balance changes the server has not counted
 * yet. A caller pushes waiting bills, notes localMoves(), asks for the list and passes that count
 * back when storing it. Both store functions then use the same test to decide whose figures win.
 */
#include "core/asset/asset_store.h"

#include "core/bills/bill_batch_operations.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/db_provider.h"
#include "utils/database/sqlite_db.h"
#include "utils/log_categories.h"

#include <QCoroTask>

#include <atomic>

namespace asset_store {

QCoro::Task<bool> pushBeforeList(QString uid) {
    if (BillDao().getUnSyncCount(uid) == 0) co_return true;
    if (!co_await bill_batch_operations::pushWaitingBills()) qCInfo(lcSync) << "accounts: waiting bills not pushed";
    co_return BillDao().getUnSyncCount(uid) == 0;
}

namespace asset_store_impl {
std::atomic<quint64> gMoves{0};

// A list asked for at count 4 and stored at count 5 keeps the local figures. Without askedAt,
// waiting bills alone decide.
bool keepStored(const QString& uid, std::optional<quint64> askedAt) {
    return (askedAt && *askedAt != gMoves.load()) || BillDao().getUnSyncCount(uid) > 0;
}
} // namespace asset_store_impl

using asset_store_impl::gMoves;
using asset_store_impl::keepStored;

quint64 localMoves() { return gMoves.load(); }
void noteLocalMoves() { ++gMoves; }

bool storeServerAssets(const QString& uid, const QList<Asset>& list, int status, std::optional<quint64> askedAt) {
    const bool keep = keepStored(uid, askedAt);
    AssetDao().savePreviewList(uid, list, status, {.keepLocalBalances = keep});
    return keep;
}

bool storeServerDebts(const QString& uid, const QList<Asset>& list, int stype, int status,
                      std::optional<quint64> askedAt) {
    const AssetDao dao;
    QList<Asset> rows = list;
    // Bills not yet pushed, or writes made here while the list came, moved the stored balances:
    // those stay over the server's.
    const bool keep = keepStored(uid, askedAt);
    zdb::Transaction tx(DBProvider::db().database());
    if (keep) {
        for (Asset& a : rows) {
            if (const std::optional<Asset> stored = dao.findById(a.id); stored && stored->userid == uid) {
                a.money = stored->money;
                a.loanInfo = stored->loanInfo;
            }
        }
    }
    // Deleting first drops accounts the server no longer lists. The stored figures had to be
    // copied before this, and the shared transaction keeps a failed save from leaving the group
    // empty.
    dao.deleteAll({QStringLiteral("userid"), QStringLiteral("type"), QStringLiteral("stype"), QStringLiteral("status")},
                  {uid, int(Asset::DebtLoan), stype, status});
    dao.saveAll(rows);
    tx.commit();
    return keep;
}

void storeOrder(const QList<Asset>& list) { AssetDao().reOrder(list); }

} // namespace asset_store
