#pragma once

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace zdb {
class Database;
}

// The tables of the local database, their creation, their upgrades from older files and the
// indexes the bill queries need.
namespace DbSchema {

inline constexpr int kVersion = 945;

struct Column {
    QString name;
    QString declaration;
};

struct Table {
    QString name;
    QList<Column> columns;
};

// The 24 tables, in creation order.
const QList<Table>& tables();
const Table* table(const QString& name);
// "CREATE TABLE IF NOT EXISTS name (col decl, ...)"
QString createSql(const QString& tableName);

// Runs one statement; a failure is logged and otherwise ignored.
void executeSql(zdb::Database& db, const QString& sql);
// "ALTER TABLE t ADD COLUMN c type DEFAULT value;" (NULL when no default is given)
QString buildAppendColumn(const QString& table, const QString& column, const QString& type,
                          const QString& defaultValue = QString());

// A new file: every table.
void createAll(zdb::Database& db);
// An older file: every step whose threshold lies above the old version, then any column the
// steps left missing. loginUserId is the signed-in user's id (empty when nobody is signed in).
void upgrade(zdb::Database& db, int oldVersion, int newVersion, const QString& loginUserId);
// Copies the tags of the old tag table into bill_tags8; false when that fails.
bool migrateTags(zdb::Database& db);
// The bill indexes, created when missing.
void ensureIndexes(zdb::Database& db);
// The WHERE term of the bills whose statistics the database sums (the partial indexes use it verbatim).
QString plainBillCondition();
// The WHERE term of the bills the push sends (changed or deleted, no reimbursement packs). Queries
// state it verbatim: SQLite reads idx_bill_waiting only for a term written as its own.
inline constexpr const char* kWaitingBillCondition = "status IN (0,2) AND type!=22";

} // namespace DbSchema
