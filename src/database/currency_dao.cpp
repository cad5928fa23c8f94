/*
 * Stores and searches currencies keyed by symbol. Saving first merges each incoming entry with its
 * stored row, so local choices and usable prices survive a server list.
 */
#include "database/currency_dao.h"

#include "database/db_provider.h"
#include "utils/database/sqlite_db.h"

void CurrencyDao::saveAll(QList<Currency> list) const {
    zdb::Database& d = DBProvider::db().database();
    zdb::Transaction tx(d);
    for (Currency& c : list) {
        const auto stored = findById(c.symbol);
        if (!stored) continue;
        // A stored 1 or -1 wins over the incoming value, so stored -1 with incoming 1 stays -1;
        // any other stored value gives way.
        if (stored->iscommon == 1 || stored->iscommon == -1) c.iscommon = stored->iscommon;
        // A list without a usable price keeps the last good one.
        if (!Currency::isSanePrice(c.baseprice) && Currency::isSanePrice(stored->baseprice)) {
            c.baseprice = stored->baseprice;
            c.pricetime = stored->pricetime;
        }
    }
    BaseDao<Currency>::saveAll(list);
    tx.commit();
}

QList<Currency> CurrencyDao::search(const QString& text) const {
    const QString pattern = zdb::likeContains(text);
    return parseDB(listAllRaw({QStringLiteral("(symbol like ? ESCAPE '\\') OR (name like ? ESCAPE '\\')")},
                              {pattern, pattern}, {.whereEquals = false}));
}

QList<Currency> CurrencyDao::listSelected() const { return listAll({QStringLiteral("iscommon")}, {1}); }
