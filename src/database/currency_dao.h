#pragma once

#include "bean/tag.h"
#include "database/base_dao.h"

class CurrencyDao : public BaseDao<Currency> {
public:
    CurrencyDao() : BaseDao<Currency>(QStringLiteral("currency3"), QStringLiteral("symbol")) {}
    std::optional<Currency> parseFromDB(const zdb::Row& row) const override { return Currency::fromJson(row); }

    // Stores the server's list in one transaction, keeping the currencies the user chose or removed.
    void saveAll(QList<Currency> list) const;
    QList<Currency> search(const QString& text) const;
    QList<Currency> listSelected() const;
};
