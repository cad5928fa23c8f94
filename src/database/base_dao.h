#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

namespace zdb {
class Database;
using Row = nlohmann::ordered_json;
} // namespace zdb

// One column of an ORDER BY clause.
struct OrderByCol {
    QString col;
    bool asc = true;
    QString toString() const { return col + (asc ? QStringLiteral(" ASC") : QStringLiteral(" DESC")); }
};

// The shared operations of every table, on rows. Table and column names come from our own
// constants; every value is a bound parameter. Errors throw zdb::SqlError to the caller.
class TableAccess {
public:
    explicit TableAccess(QString table, QString pkName = QStringLiteral("id"));
    virtual ~TableAccess() = default;

    const QString& getTableName() const { return _table; }
    const QString& getPKName() const { return _pk; }

    // " a=? AND b=? " (whereEquals) or " a AND b " with the items as written; empty for no items.
    static std::optional<QString> generateWhereAndSQL(const std::optional<QStringList>& wheres, bool whereEquals);
    static std::optional<QString> buildOrderSQL(const QList<OrderByCol>& orderCols);

    struct RawOptions {
        QList<OrderByCol> orderCols;
        bool whereEquals = true;
        std::optional<int> limit;
        QStringList columns; // empty: every column
        QString orderText;   // a literal order of our own, used when orderCols is empty
    };
    QList<zdb::Row> listAllRaw(const QStringList& wheres, const QVariantList& whereArgs,
                               const RawOptions& options) const;
    QList<zdb::Row> listAllRaw(const QStringList& wheres = {}, const QVariantList& whereArgs = {}) const {
        return listAllRaw(wheres, whereArgs, RawOptions{});
    }

    // Gives the number of deleted rows; no items delete every row.
    qint64 deleteAll(const QStringList& wheres = {}, const QVariantList& whereArgs = {}, bool whereEquals = true) const;
    // One transaction; gives false for an empty list, else whether any row was deleted.
    bool deleteByIds(const QVariantList& ids) const;
    qint64 updateFieldsBy(const QStringList& wheres, const QVariantList& whereArgs, const zdb::Row& fields) const;
    std::optional<zdb::Row> findItemById(const QVariant& key) const;
    // True when the row was written; a failing statement throws.
    bool insertOrReplaceRow(const zdb::Row& row) const;
    // Inserts or replaces every row in one transaction; a failure stores none of them. With
    // clearAllAtFirst the table is emptied in the same transaction.
    void saveAllRows(const QList<zdb::Row>& rows, bool clearAllAtFirst = false) const;
    bool deleteByKey(const QVariant& key) const;

    static QString insertSql(const QString& table, const zdb::Row& row);

protected:
    zdb::Database& db() const;
    // Adds the INSERT OR REPLACE statements of the rows to the running transaction; gives the
    // number of rows written.
    qint64 insertRows(zdb::Database& db, const QList<zdb::Row>& rows) const;

    QString _table;
    QString _pk;
};

// The data-access object of one record type T. T gives toDbJson(); the subclass reads a row.
template <class T>
class BaseDao : public TableAccess {
public:
    using Filter = std::function<bool(T&)>;
    using TableAccess::TableAccess;

    virtual std::optional<T> parseFromDB(const zdb::Row& row) const = 0;
    virtual zdb::Row toRow(const T& record) const { return record.toDbJson(); }

    QList<T> parseDB(const QList<zdb::Row>& rows, const Filter& dbFilter = {}) const {
        QList<T> out;
        out.reserve(rows.size());
        for (const zdb::Row& r : rows) {
            std::optional<T> t = parseFromDB(r);
            if (!t) continue;
            if (dbFilter && !dbFilter(*t)) continue;
            out.append(std::move(*t));
        }
        return out;
    }

    struct ListOptions {
        Filter dbFilter;
        std::optional<int> limit;
        QList<OrderByCol> orderCols;
        bool whereEquals = true;
    };
    QList<T> listAll(const QStringList& wheres, const QVariantList& whereArgs, const ListOptions& options) const {
        return parseDB(
            listAllRaw(wheres, whereArgs,
                       {.orderCols = options.orderCols, .whereEquals = options.whereEquals, .limit = options.limit}),
            options.dbFilter);
    }
    QList<T> listAll(const QStringList& wheres = {}, const QVariantList& whereArgs = {}) const {
        return listAll(wheres, whereArgs, ListOptions{});
    }

    struct SaveOptions {
        bool clearAllAtFirst = false;
    };
    void saveAll(const QList<T>& records, const SaveOptions& options = {}) const {
        QList<zdb::Row> rows;
        rows.reserve(records.size());
        for (const T& r : records)
            rows.append(toRow(r));
        saveAllRows(rows, options.clearAllAtFirst);
    }

    std::optional<T> findById(const QVariant& key) const {
        std::optional<zdb::Row> row = findItemById(key);
        if (!row) return std::nullopt;
        return parseFromDB(*row);
    }

    bool insertOrReplace(const T& record) const { return insertOrReplaceRow(toRow(record)); }
    bool update(const T& record) const { return insertOrReplace(record); }
    bool remove(const QVariant& key) const { return deleteByKey(key); }
};
