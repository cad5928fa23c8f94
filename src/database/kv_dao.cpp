/*
 * Keeps a single row per key by deleting before inserting, with both steps inside a transaction.
 */
#include "database/kv_dao.h"

#include "utils/database/sqlite_db.h"

bool KVDao::insertOrReplace(const KeyValue& kv) const {
    saveAll({kv});
    return true;
}

void KVDao::saveAll(const QList<KeyValue>& list, const SaveOptions& options) const {
    zdb::Database& d = db();
    zdb::Transaction tx(d);
    if (options.clearAllAtFirst) deleteAll();
    for (const KeyValue& kv : list) {
        if (!kv.key) throw zdb::SqlError(19 /* SQLITE_CONSTRAINT */, 19, QStringLiteral("key-value without a key"));
        // Also removes a row inserted earlier in this loop for the same key.
        deleteAll({QStringLiteral("key")}, {*kv.key});
        insertRows(d, {toRow(kv)});
    }
    tx.commit();
}
