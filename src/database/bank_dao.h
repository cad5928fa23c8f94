#pragma once

#include "bean/asset_type.h"
#include "database/base_dao.h"

class BankDao : public BaseDao<Bank> {
public:
    BankDao() : BaseDao<Bank>(QStringLiteral("bank")) {}
    // The kind is stored under type2; a row read back keeps it.
    std::optional<Bank> parseFromDB(const zdb::Row& row) const override;

    // Banks whose name, name2 or name3 contains the text, ASCII letters in any case.
    QList<Bank> search(const QString& text) const;
    // Banks (empty kind) or coins ("coin").
    QList<Bank> listByKind(const QString& kind) const;
};
