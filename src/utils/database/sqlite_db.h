#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

// A thin RAII layer over the SQLite C API. Every failure throws SqlError; nothing is swallowed here.
namespace zdb {

using Row = nlohmann::ordered_json; // one row: column name -> integer, real, text or null

class SqlError : public std::runtime_error {
public:
    SqlError(int code, int extendedCode, const QString& message);
    int code() const { return _code; } // primary result code (SQLITE_CORRUPT, ...)
    int extendedCode() const { return _extendedCode; }
    // The file itself is damaged or is no database at all.
    bool isCorruption() const;

private:
    int _code;
    int _extendedCode;
};

class Database;

// One prepared statement. Statements taken from a connection's cache go back to it (reset) when
// destroyed; others are finalized.
class Statement {
public:
    Statement() = default;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Parameters are numbered from 1.
    Statement& bind(int index, const QVariant& value);
    Statement& bindJson(int index, const Row& value);
    Statement& bindAll(const QVariantList& values);

    // Gives true while a row is available, false when the statement is done.
    bool step();
    // Binds, runs to the end and gives the number of changed rows.
    qint64 run(const QVariantList& values = {});

    int columnType(int i) const; // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL
    bool isNull(int i) const;
    qint64 int64(int i) const;
    QString text(int i) const;
    Row row() const; // the current row as a JSON object, in column order

    sqlite3_stmt* handle() const { return _stmt; }

private:
    friend class Database;
    Statement(Database* db, sqlite3_stmt* stmt, bool cached);
    void check(int rc) const;
    void release();

    Database* _db = nullptr;
    sqlite3_stmt* _stmt = nullptr;
    bool _cached = false;
};

struct OpenOptions {
    bool readOnly = false;
    bool create = true;
    int busyTimeoutMs = 5000;
};

class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void open(const QString& path, const OpenOptions& options = {});
    void close();
    bool isOpen() const { return _db != nullptr; }
    QString path() const { return _path; }

    // Runs one or more statements without parameters.
    void exec(const QString& sql);
    // One statement with bound values; gives the number of changed rows.
    qint64 execute(const QString& sql, const QVariantList& args = {});
    QList<Row> query(const QString& sql, const QVariantList& args = {});
    // Prepared through the connection's cache: use for statements that repeat.
    Statement prepare(const QString& sql);
    Statement prepareUncached(const QString& sql);

    qint64 changes() const;
    bool inTransaction() const;

    int userVersion();
    void setUserVersion(int version);

    // Called with the text of every statement as it starts (for diagnostics and tests).
    void setTrace(std::function<void(const QString&)> trace);
    // How a statement would run, without running it: the detail lines of its query plan and the
    // names of its program's opcodes. These look-ups do not reach the trace.
    struct Shape {
        QStringList plan;
        QStringList opcodes;
    };
    Shape shapeOf(const QString& sql);
    // Called (before the throw) for every error of this connection that shows a damaged file.
    void setDamageListener(std::function<void(const SqlError&)> listener) { _onDamage = std::move(listener); }

    sqlite3* handle() const { return _db; }
    [[noreturn]] void fail(int rc) const;

private:
    friend class Statement;
    void giveBack(const QString& sql, sqlite3_stmt* stmt);
    sqlite3_stmt* compile(const QString& sql, bool persistent);
    void reportDamage(const SqlError& e) const;

    sqlite3* _db = nullptr;
    QString _path;
    QHash<QString, sqlite3_stmt*> _cache; // idle cached statements
    QHash<sqlite3_stmt*, QString> _cacheKeys;
    std::function<void(const QString&)> _trace;
    std::function<void(const SqlError&)> _onDamage;
};

// A transaction that rolls back unless committed. Inside another transaction it becomes a savepoint,
// so a failing inner part can be undone without ending the outer one.
class Transaction {
public:
    enum class Kind { Deferred, Immediate, Exclusive };
    explicit Transaction(Database& db, Kind kind = Kind::Immediate);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();

private:
    Database& _db;
    QString _savepoint;
    bool _done = false;
};

// Statements collected and applied together, by default in one transaction of their own.
class Batch {
public:
    struct Options {
        bool continueOnError = false; // failing statements are logged and skipped
        bool ownTransaction = true;
    };
    void add(const QString& sql, const QVariantList& args = {});
    void addRow(const QString& sql, const QList<Row>& values);
    bool isEmpty() const { return _items.empty(); }
    // Gives the number of changed rows of all statements.
    qint64 apply(Database& db, const Options& options);
    qint64 apply(Database& db) { return apply(db, Options{}); }

private:
    struct Item {
        QString sql;
        QVariantList args;
        QList<Row> jsonArgs;
        bool json = false;
    };
    std::vector<Item> _items;
};

// Quotes a name for use in statement text (names come from our own constants only).
QString quoteName(const QString& name);
// Escapes % _ and the escape character itself for "LIKE ? ESCAPE '\'".
QString likeEscape(const QString& text);
// "%" + escaped text + "%"
QString likeContains(const QString& text);

} // namespace zdb
