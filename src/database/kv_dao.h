#pragma once

#include "bean/home_records.h"
#include "database/base_dao.h"

// Named texts. The table has no key constraint; this object keeps one row per key.
class KVDao : public BaseDao<KeyValue> {
public:
    static inline const char* const kBookCovers = "book_covers";

    KVDao() : BaseDao<KeyValue>(QStringLiteral("key_value"), QStringLiteral("key")) {}
    std::optional<KeyValue> parseFromDB(const zdb::Row& row) const override { return KeyValue::fromJson(row); }

    // Replaces what is stored under the key, in one transaction.
    bool insertOrReplace(const KeyValue& kv) const;
    bool update(const KeyValue& kv) const { return insertOrReplace(kv); }
    // One transaction; the last value of a key given twice wins. Fails when a value has no key.
    void saveAll(const QList<KeyValue>& list, const SaveOptions& options = {}) const;
};
