/*
 * Builds and runs the SQL shared by the table classes: methods turn column names, conditions and
 * JSON rows into statements on the handle from db(). Conditions go through generateWhereAndSQL,
 * and their values are bound in the order of their marks in the text. Inserts end in insertRows,
 * which opens no transaction itself; saveAllRows wraps it in one, so a failing row leaves before
 * the commit.
 */
#include "database/base_dao.h"

#include "database/db_provider.h"
#include "utils/database/sqlite_db.h"

#include <QtCore/QDebug>

TableAccess::TableAccess(QString table, QString pkName) : _table(std::move(table)), _pk(std::move(pkName)) {}

zdb::Database& TableAccess::db() const { return DBProvider::db().database(); }

std::optional<QString> TableAccess::generateWhereAndSQL(const std::optional<QStringList>& wheres, bool whereEquals) {
    if (!wheres) return std::nullopt;
    QString out;
    for (int i = 0; i < wheres->size(); ++i) {
        // The space that ends each item separates it from the next AND, and the leading one lets
        // callers append the text right after WHERE.
        out += i == 0 ? QStringLiteral(" ") : QStringLiteral("AND ");
        out += wheres->at(i);
        out += whereEquals ? QStringLiteral("=? ") : QStringLiteral(" ");
    }
    return out;
}

std::optional<QString> TableAccess::buildOrderSQL(const QList<OrderByCol>& orderCols) {
    if (orderCols.isEmpty()) return std::nullopt;
    QString out;
    for (int i = 0; i < orderCols.size(); ++i) {
        out += QLatin1Char(' ') + orderCols.at(i).toString();
        if (i + 1 < orderCols.size()) out += QLatin1Char(',');
    }
    return out;
}

QList<zdb::Row> TableAccess::listAllRaw(const QStringList& wheres, const QVariantList& whereArgs,
                                        const RawOptions& options) const {
    QString sql = QStringLiteral("SELECT ");
    if (options.columns.isEmpty()) {
        sql += QLatin1Char('*');
    } else {
        QStringList cols;
        for (const QString& c : options.columns) // plain names are quoted; our own expressions stay
            cols << (c.contains(QLatin1Char('(')) ? c : zdb::quoteName(c));
        sql += cols.join(QStringLiteral(", "));
    }
    sql += QStringLiteral(" FROM ") + zdb::quoteName(_table);
    const QString where = generateWhereAndSQL(wheres, options.whereEquals).value_or(QString());
    // A blank condition is left out, as WHERE with nothing after it does not parse.
    if (!where.trimmed().isEmpty()) sql += QStringLiteral(" WHERE") + where;
    if (const auto order = buildOrderSQL(options.orderCols))
        sql += QStringLiteral(" ORDER BY") + *order;
    else if (!options.orderText.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + options.orderText;
    if (options.limit) sql += QStringLiteral(" LIMIT %1").arg(*options.limit);
    return db().query(sql, whereArgs);
}

qint64 TableAccess::deleteAll(const QStringList& wheres, const QVariantList& whereArgs, bool whereEquals) const {
    QString sql = QStringLiteral("DELETE FROM ") + zdb::quoteName(_table);
    const QString where = generateWhereAndSQL(wheres, whereEquals).value_or(QString());
    if (!where.trimmed().isEmpty()) sql += QStringLiteral(" WHERE") + where;
    return db().execute(sql, whereArgs);
}

bool TableAccess::deleteByIds(const QVariantList& ids) const {
    if (ids.isEmpty()) return false;
    zdb::Batch batch;
    const QString sql = QStringLiteral("DELETE FROM ") + zdb::quoteName(_table) + QStringLiteral(" WHERE id = ?");
    for (const QVariant& id : ids)
        batch.add(sql, {id});
    return batch.apply(db(), {.continueOnError = true, .ownTransaction = true}) > 0;
}

namespace base_dao_impl {

QString setClause(const zdb::Row& fields, QList<zdb::Row>& values) {
    QStringList sets;
    // Names and values are collected in one pass, so the first mark of the SET list belongs to the
    // first value, and so on.
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        sets << zdb::quoteName(QString::fromStdString(it.key())) + QStringLiteral(" = ?");
        values << it.value();
    }
    return sets.join(QStringLiteral(", "));
}

void bindQVariant(zdb::Statement& st, int index, const QVariant& v) { st.bind(index, v); }

} // namespace base_dao_impl

using namespace base_dao_impl;

qint64 TableAccess::updateFieldsBy(const QStringList& wheres, const QVariantList& whereArgs,
                                   const zdb::Row& fields) const {
    if (!fields.is_object() || fields.empty()) return 0;
    QList<zdb::Row> values;
    QString sql =
        QStringLiteral("UPDATE ") + zdb::quoteName(_table) + QStringLiteral(" SET ") + setClause(fields, values);
    const QString where = generateWhereAndSQL(wheres, true).value_or(QString());
    if (!where.trimmed().isEmpty()) sql += QStringLiteral(" WHERE") + where;
    zdb::Database& d = db();
    zdb::Statement st = d.prepare(sql);
    // SQLite counts parameters from 1, and SET stands before WHERE: with two fields and one
    // condition the fields take 1 and 2, the condition 3.
    int i = 1;
    for (const zdb::Row& v : values)
        st.bindJson(i++, v);
    for (const QVariant& a : whereArgs)
        bindQVariant(st, i++, a);
    return st.run();
}

std::optional<zdb::Row> TableAccess::findItemById(const QVariant& key) const {
    // A NULL key matches no row with "=", so it is answered without a query.
    if (!key.isValid() || key.isNull()) return std::nullopt;
    const QList<zdb::Row> rows = listAllRaw({_pk}, {key}, {.limit = 1});
    if (rows.isEmpty()) return std::nullopt;
    return rows.first();
}

QString TableAccess::insertSql(const QString& table, const zdb::Row& row) {
    QStringList cols;
    QStringList marks;
    for (auto it = row.begin(); it != row.end(); ++it) {
        cols << zdb::quoteName(QString::fromStdString(it.key()));
        marks << QStringLiteral("?");
    }
    // REPLACE removes the conflicting row and writes a new one, so a column missing from the JSON
    // takes its default instead of keeping the stored value.
    return QStringLiteral("INSERT OR REPLACE INTO ") + zdb::quoteName(table) + QStringLiteral(" (") + cols.join(',') +
           QStringLiteral(") VALUES (") + marks.join(',') + QLatin1Char(')');
}

qint64 TableAccess::insertRows(zdb::Database& d, const QList<zdb::Row>& rows) const {
    qint64 written = 0;
    for (const zdb::Row& row : rows) {
        // Throwing, rather than skipping the row, makes saveAllRows leave before its commit.
        if (!row.is_object() || row.empty())
            throw zdb::SqlError(21 /* SQLITE_MISUSE */, 21, QStringLiteral("empty row for ") + _table);
        // The text is built per row because rows may carry different columns; the ordered JSON
        // gives names and values in the same order both times.
        zdb::Statement st = d.prepare(insertSql(_table, row));
        int i = 1;
        for (auto it = row.begin(); it != row.end(); ++it)
            st.bindJson(i++, it.value());
        written += st.run();
    }
    return written;
}

bool TableAccess::insertOrReplaceRow(const zdb::Row& row) const {
    if (row.is_null()) return false;
    return insertRows(db(), {row}) > 0;
}

void TableAccess::saveAllRows(const QList<zdb::Row>& rows, bool clearAllAtFirst) const {
    // An empty list still has work to do when the table is to be emptied.
    if (rows.isEmpty() && !clearAllAtFirst) return;
    zdb::Database& d = db();
    zdb::Transaction tx(d);
    if (clearAllAtFirst) d.execute(QStringLiteral("DELETE FROM ") + zdb::quoteName(_table));
    QList<zdb::Row> present;
    present.reserve(rows.size());
    // Null rows are dropped here because insertRows throws on them.
    for (const zdb::Row& r : rows) {
        if (!r.is_null()) present.append(r);
    }
    insertRows(d, present);
    tx.commit();
}

bool TableAccess::deleteByKey(const QVariant& key) const {
    if (!key.isValid() || key.isNull()) return false;
    return deleteAll({_pk}, {key}) > 0;
}
