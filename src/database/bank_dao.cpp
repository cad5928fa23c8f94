/*
 * Reads banks and coins from one table, by name text or by kind, and restores the kind from its
 * own column.
 */
#include "database/bank_dao.h"

#include "utils/database/sqlite_db.h"

std::optional<Bank> BankDao::parseFromDB(const zdb::Row& row) const {
    std::optional<Bank> bank = Bank::fromJson(row);
    if (bank && row.is_object()) {
        const auto it = row.find("type2");
        // A NULL or non-text type2 leaves the type that fromJson gave.
        if (it != row.end() && it->is_string()) bank->type = QString::fromStdString(it->get<std::string>());
    }
    return bank;
}

QList<Bank> BankDao::search(const QString& text) const {
    // The same pattern is bound once per name column.
    const QString p = zdb::likeContains(text);
    return parseDB(listAllRaw(
        {QStringLiteral("(name LIKE ? ESCAPE '\\' OR name2 LIKE ? ESCAPE '\\' OR name3 LIKE ? ESCAPE '\\')")},
        {p, p, p}, {.whereEquals = false}));
}

QList<Bank> BankDao::listByKind(const QString& kind) const { return listAll({QStringLiteral("type2")}, {kind}); }
