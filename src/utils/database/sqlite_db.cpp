/*
 * Wraps a SQLite connection, its prepared statements, transactions and batches in objects that
 * release what they hold at scope end. SQL text is compiled into a raw handle, which one Statement
 * owns while it is bound and stepped; a cached one then goes back to its Database for the next
 * prepare of the same text. A failing bind or step reaches Database::fail, which tells the damage
 * listener before it throws SqlError. Statement and Transaction keep a plain pointer or reference
 * to the Database, so it must outlive them.
 */
#include "utils/database/sqlite_db.h"

#include "utils/database/row_visit.h"
#include "utils/database/text_match.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>
#include <QtCore/QScopeGuard>
#include <QtCore/QUuid>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <string_view>
#include <utility>

namespace zdb {

namespace sqlite_db_impl {

// With a handle, the text belongs to the connection's latest failed call, so it must be read
// before another call replaces it. Without one, only the general text for rc is left.
QString errorMessage(sqlite3* db, int rc) {
    if (db) return QString::fromUtf8(sqlite3_errmsg(db));
    return QString::fromUtf8(sqlite3_errstr(rc));
}

} // namespace sqlite_db_impl

using namespace sqlite_db_impl;

SqlError::SqlError(int code, int extendedCode, const QString& message)
    : std::runtime_error(message.toStdString()), _code(code), _extendedCode(extendedCode) {}

// Compares primary codes, so extended ones count too: fail turns 779 (SQLITE_CORRUPT_INDEX) into
// 779 & 0xff = 11, which is SQLITE_CORRUPT.
bool SqlError::isCorruption() const {
    if (_code == SQLITE_CORRUPT || _code == SQLITE_NOTADB) return true;
    // Damaged header bytes (the format numbers) read as a file of an unknown format.
    return _code == SQLITE_ERROR && std::string_view(what()).find("unsupported file format") != std::string_view::npos;
}

// ---------------------------------------------------------------------------------------------
// Statement

Statement::Statement(Database* db, sqlite3_stmt* stmt, bool cached) : _db(db), _stmt(stmt), _cached(cached) {}

Statement::Statement(Statement&& other) noexcept : _db(other._db), _stmt(other._stmt), _cached(other._cached) {
    // The source must forget the handle, or both destructors would release it.
    other._stmt = nullptr;
    other._db = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // Gives up the statement held so far, which would leak if its pointer were just
        // overwritten.
        release();
        _db = other._db;
        _stmt = other._stmt;
        _cached = other._cached;
        other._stmt = nullptr;
        other._db = nullptr;
    }
    return *this;
}

Statement::~Statement() { release(); }

void Statement::release() {
    if (!_stmt) return;
    // Once the connection is closed there is no cache to return to. Finalizing then also lets
    // SQLite free a connection that sqlite3_close_v2 kept alive for this statement.
    if (_cached && _db && _db->isOpen()) {
        // The reset ends a run left half way, so an idle statement holds no read lock. Clearing
        // the bindings makes the next user start from NULL parameters, not from old values.
        sqlite3_reset(_stmt);
        sqlite3_clear_bindings(_stmt);
        _db->giveBack(QString(), _stmt);
    } else {
        sqlite3_finalize(_stmt);
    }
    _stmt = nullptr;
}

void Statement::check(int rc) const {
    if (rc != SQLITE_OK) _db->fail(rc);
}

Statement& Statement::bind(int index, const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        check(sqlite3_bind_null(_stmt, index));
        return *this;
    }
    switch (value.typeId()) {
    case QMetaType::Bool: check(sqlite3_bind_int64(_stmt, index, value.toBool() ? 1 : 0)); break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong: check(sqlite3_bind_int64(_stmt, index, value.toLongLong())); break;
    case QMetaType::Double:
    case QMetaType::Float: check(sqlite3_bind_double(_stmt, index, value.toDouble())); break;
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call; b is gone before the
        // statement is stepped.
        check(sqlite3_bind_blob64(_stmt, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT));
        break;
    }
    // Strings, and types without a case of their own such as dates, are stored as the text
    // QVariant::toString gives.
    default: {
        const QByteArray utf8 = value.toString().toUtf8();
        check(sqlite3_bind_text64(_stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                                  SQLITE_UTF8));
        break;
    }
    }
    return *this;
}

Statement& Statement::bindJson(int index, const Row& value) {
    switch (value.type()) {
    case Row::value_t::null:
    case Row::value_t::discarded: check(sqlite3_bind_null(_stmt, index)); break;
    case Row::value_t::boolean: check(sqlite3_bind_int64(_stmt, index, value.get<bool>() ? 1 : 0)); break;
    case Row::value_t::number_integer: check(sqlite3_bind_int64(_stmt, index, value.get<std::int64_t>())); break;
    case Row::value_t::number_unsigned:
        // SQLite integers are signed 64-bit, so values above 9223372036854775807 wrap:
        // 18446744073709551615 is stored as -1.
        check(sqlite3_bind_int64(_stmt, index, static_cast<sqlite3_int64>(value.get<std::uint64_t>())));
        break;
    case Row::value_t::number_float: check(sqlite3_bind_double(_stmt, index, value.get<double>())); break;
    case Row::value_t::string: {
        const std::string& s = value.get_ref<const std::string&>();
        check(sqlite3_bind_text64(_stmt, index, s.data(), sqlite3_uint64(s.size()), SQLITE_TRANSIENT, SQLITE_UTF8));
        break;
    }
    default: { // nested parts are stored as JSON text
        const std::string s = value.dump();
        check(sqlite3_bind_text64(_stmt, index, s.data(), sqlite3_uint64(s.size()), SQLITE_TRANSIENT, SQLITE_UTF8));
        break;
    }
    }
    return *this;
}

// The list index is one less than the parameter number. A short list leaves the remaining
// parameters as they were; a value too many gives SQLITE_RANGE, and bind throws.
Statement& Statement::bindAll(const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Ends the failed run before the exception leaves, so the statement does not stay active on
    // the connection. fail does not return, hence no return value here.
    sqlite3_reset(_stmt);
    _db->fail(rc);
}

qint64 Statement::run(const QVariantList& values) {
    sqlite3_reset(_stmt);
    // A reset keeps bindings, so an empty list runs the statement with the values bound before.
    if (!values.isEmpty()) bindAll(values);
    while (step()) {}
    const qint64 n = _db->changes();
    sqlite3_reset(_stmt);
    return n;
}

int Statement::columnType(int i) const { return sqlite3_column_type(_stmt, i); }

bool Statement::isNull(int i) const { return sqlite3_column_type(_stmt, i) == SQLITE_NULL; }

qint64 Statement::int64(int i) const { return sqlite3_column_int64(_stmt, i); }

QString Statement::text(int i) const {
    // The text call comes first because it may convert the value; the byte count then fits the
    // converted UTF-8. SQL NULL gives a null QString.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, i));
    const int n = sqlite3_column_bytes(_stmt, i);
    return p ? QString::fromUtf8(p, n) : QString();
}

Row Statement::row() const {
    Row r = Row::object();
    auto& fields = r.get_ref<Row::object_t&>(); // column names of one statement are distinct
    const int n = sqlite3_column_count(_stmt);
    fields.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        std::string name(sqlite3_column_name(_stmt, i));
        switch (sqlite3_column_type(_stmt, i)) {
        case SQLITE_INTEGER:
            // Appends to the underlying vector directly, because the map's own emplace searches
            // all earlier fields for the key. A column name that occurs twice would therefore
            // appear twice in the object, so joins need AS names.
            fields.Row::object_t::Container::emplace_back(std::move(name),
                                                          static_cast<std::int64_t>(sqlite3_column_int64(_stmt, i)));
            break;
        case SQLITE_FLOAT:
            fields.Row::object_t::Container::emplace_back(std::move(name), sqlite3_column_double(_stmt, i));
            break;
        case SQLITE_NULL: fields.Row::object_t::Container::emplace_back(std::move(name), nullptr); break;
        // Text and blobs both land here; the bytes of a blob go into the string unchanged.
        default: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, i));
            const int len = sqlite3_column_bytes(_stmt, i);
            fields.Row::object_t::Container::emplace_back(std::move(name),
                                                          p ? std::string(p, size_t(len)) : std::string());
            break;
        }
        }
    }
    return r;
}

// ---------------------------------------------------------------------------------------------
// Database

Database::~Database() { close(); }

void Database::open(const QString& path, const OpenOptions& options) {
    close();
    int flags = options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (options.create && !options.readOnly) flags |= SQLITE_OPEN_CREATE;
    // Without SQLite's per-connection mutex, two threads must not use this connection at the same
    // time.
    flags |= SQLITE_OPEN_NOMUTEX;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails. Message and extended code are
        // read from it before it is closed; closing a null handle does nothing.
        const QString msg = errorMessage(db, rc);
        const int ext = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close_v2(db);
        throw SqlError(rc & 0xff, ext, msg);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, options.busyTimeoutMs);
    // SQL functions belong to a single connection, so each open has to register them again.
    registerTextFunctions(db);
    registerRowVisit(db);
    _db = db;
    _path = path;
}

void Database::setTrace(std::function<void(const QString&)> trace) {
    _trace = std::move(trace);
    // The hook needs an open connection, and close drops the callback, so a trace is set after
    // each open.
    if (!_db) return;
    if (!_trace) {
        sqlite3_trace_v2(_db, 0, nullptr, nullptr);
        return;
    }
    sqlite3_trace_v2(
        _db, SQLITE_TRACE_STMT,
        [](unsigned, void* self, void*, void* x) -> int {
            const auto* sql = static_cast<const char*>(x);
            auto* db = static_cast<Database*>(self);
            // SQLite reports trigger programs as text starting with "--", which is left out here.
            // _trace is tested on each call because shapeOf empties it for a while with the hook
            // still installed.
            if (db->_trace && sql && !(sql[0] == '-' && sql[1] == '-')) db->_trace(QString::fromUtf8(sql));
            return 0;
        },
        this);
}

void Database::close() {
    if (!_db) return;
    _trace = nullptr;
    // Only idle statements are in the cache. Those still held by a Statement are finalized by
    // their owner, and sqlite3_close_v2 puts off the real close until then.
    for (sqlite3_stmt* s : std::as_const(_cache))
        sqlite3_finalize(s);
    _cache.clear();
    // With the keys gone, a statement that outlives a close and reopen cannot enter the new
    // connection's cache: giveBack finds no key and finalizes it.
    _cacheKeys.clear();
    const int rc = sqlite3_close_v2(_db);
    if (rc != SQLITE_OK) qCWarning(lcDb) << "database: close failed:" << sqlite3_errstr(rc);
    _db = nullptr;
}

void Database::fail(int rc) const {
    const int ext = _db ? sqlite3_extended_errcode(_db) : rc;
    QString msg = errorMessage(_db, rc);
    SqlError e(rc & 0xff, ext, msg);
    reportDamage(e);
    throw e;
}

void Database::reportDamage(const SqlError& e) const {
    if (_onDamage && e.isCorruption()) _onDamage(e);
}

sqlite3_stmt* Database::compile(const QString& sql, bool persistent) {
    if (!_db) throw SqlError(SQLITE_MISUSE, SQLITE_MISUSE, QStringLiteral("database is not open"));
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    // Only the first statement in the text is compiled. Text made of blanks or comments succeeds
    // with a null handle, which is caught below.
    const int rc = sqlite3_prepare_v3(_db, utf8.constData(), int(utf8.size()),
                                      persistent ? SQLITE_PREPARE_PERSISTENT : 0, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        fail(rc);
    }
    if (!stmt) // empty text
        throw SqlError(SQLITE_MISUSE, SQLITE_MISUSE, QStringLiteral("empty statement"));
    return stmt;
}

Statement Database::prepare(const QString& sql) {
    auto it = _cache.find(sql);
    if (it != _cache.end()) {
        sqlite3_stmt* s = it.value();
        // Taking the entry out keeps two Statements from sharing one handle. If the same text is
        // prepared again meanwhile, a second handle is compiled; the first to come back is kept
        // and the other finalized.
        _cache.erase(it);
        return Statement(this, s, true);
    }
    sqlite3_stmt* s = compile(sql, true);
    _cacheKeys.insert(s, sql);
    return Statement(this, s, true);
}

Statement Database::prepareUncached(const QString& sql) { return Statement(this, compile(sql, false), false); }

void Database::giveBack(const QString&, sqlite3_stmt* stmt) {
    const QString key = _cacheKeys.value(stmt);
    // A handle is accepted while at most 200 are idle, so the cache stops growing at 201.
    if (key.isEmpty() || _cache.contains(key) || _cache.size() > 200) {
        // The key must go with the handle, since a later statement may get the same address.
        _cacheKeys.remove(stmt);
        sqlite3_finalize(stmt);
        return;
    }
    _cache.insert(key, stmt);
}

void Database::exec(const QString& sql) {
    if (!_db) throw SqlError(SQLITE_MISUSE, SQLITE_MISUSE, QStringLiteral("database is not open"));
    char* err = nullptr;
    // Runs the statements in order and stops at the first failure; the effects of earlier ones
    // stay unless a surrounding transaction is rolled back.
    const int rc = sqlite3_exec(_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(err);
        SqlError e(rc & 0xff, sqlite3_extended_errcode(_db), msg);
        reportDamage(e);
        throw e;
    }
}

qint64 Database::execute(const QString& sql, const QVariantList& args) {
    Statement st = prepare(sql);
    return st.run(args);
}

Database::Shape Database::shapeOf(const QString& sql) {
    // The trace hears what the program runs on its data; these look-ups are not part of it.
    const std::function<void(const QString&)> trace = std::exchange(_trace, nullptr);
    // Also runs when sql does not compile, so an exception cannot lose the caller's trace.
    const auto restore = qScopeGuard([&] { _trace = trace; });
    Shape shape;
    {
        Statement st = prepareUncached(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
        while (st.step())
            shape.plan << st.text(3);
    }
    Statement st = prepareUncached(QStringLiteral("EXPLAIN ") + sql);
    while (st.step())
        shape.opcodes << st.text(1);
    return shape;
}

QList<Row> Database::query(const QString& sql, const QVariantList& args) {
    Statement st = prepare(sql);
    st.bindAll(args);
    QList<Row> rows;
    while (st.step())
        rows.append(st.row());
    return rows;
}

qint64 Database::changes() const { return _db ? sqlite3_changes64(_db) : 0; }

bool Database::inTransaction() const { return _db && sqlite3_get_autocommit(_db) == 0; }

int Database::userVersion() {
    Statement st = prepareUncached(QStringLiteral("PRAGMA user_version"));
    return st.step() ? int(st.int64(0)) : 0;
}

void Database::setUserVersion(int version) { exec(QStringLiteral("PRAGMA user_version = %1").arg(version)); }

// ---------------------------------------------------------------------------------------------
// Transaction

Transaction::Transaction(Database& db, Kind kind) : _db(db) {
    if (db.inTransaction()) {
        // The hexadecimal id makes nested savepoints distinct, and the prefix makes the name start
        // with a letter, so it needs no quoting. Inside an open transaction kind has no effect.
        _savepoint = QStringLiteral("sp_") + QUuid::createUuid().toString(QUuid::Id128);
        db.exec(QStringLiteral("SAVEPOINT ") + _savepoint);
        return;
    }
    switch (kind) {
    case Kind::Deferred: db.exec(QStringLiteral("BEGIN DEFERRED")); break;
    case Kind::Immediate: db.exec(QStringLiteral("BEGIN IMMEDIATE")); break;
    case Kind::Exclusive: db.exec(QStringLiteral("BEGIN EXCLUSIVE")); break;
    }
}

Transaction::~Transaction() {
    if (_done) return;
    try {
        rollback();
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "database: rollback failed:" << e.what();
    }
}

void Transaction::commit() {
    if (_done) return;
    if (_savepoint.isEmpty())
        _db.exec(QStringLiteral("COMMIT"));
    else
        _db.exec(QStringLiteral("RELEASE ") + _savepoint);
    // Set only after success: if COMMIT throws, for example on a busy database, the destructor
    // still rolls back.
    _done = true;
}

void Transaction::rollback() {
    if (_done) return;
    // Set before the work, so the destructor does not repeat a rollback that threw.
    _done = true;
    if (!_db.isOpen()) return;
    if (_savepoint.isEmpty()) {
        // SQLite ends the transaction by itself on some errors, such as a full disk, and a
        // ROLLBACK would then fail.
        if (_db.inTransaction()) _db.exec(QStringLiteral("ROLLBACK"));
    } else {
        _db.exec(QStringLiteral("ROLLBACK TO ") + _savepoint);
        // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE removes it.
        _db.exec(QStringLiteral("RELEASE ") + _savepoint);
    }
}

// ---------------------------------------------------------------------------------------------
// Batch

void Batch::add(const QString& sql, const QVariantList& args) { _items.push_back(Item{sql, args, {}, false}); }

void Batch::addRow(const QString& sql, const QList<Row>& values) { _items.push_back(Item{sql, {}, values, true}); }

qint64 Batch::apply(Database& db, const Options& options) {
    std::optional<Transaction> tx;
    // When the caller is already in a transaction, this becomes a savepoint inside it.
    if (options.ownTransaction) tx.emplace(db, Transaction::Kind::Immediate);
    qint64 total = 0;
    for (const Item& item : _items) {
        try {
            Statement st = db.prepare(item.sql);
            if (item.json) {
                for (int i = 0; i < item.jsonArgs.size(); ++i)
                    st.bindJson(i + 1, item.jsonArgs.at(i));
            } else {
                st.bindAll(item.args);
            }
            while (st.step()) {}
            total += db.changes();
        } catch (const SqlError& e) {
            // Leaving by exception destroys tx uncommitted, which undoes the earlier items. With
            // continueOnError their changes stay and the loop goes on; the failed item adds
            // nothing to total.
            if (!options.continueOnError) throw; // the transaction rolls back
            qCWarning(lcDb) << "database: batch statement failed:" << e.what();
        }
    }
    if (tx) tx->commit();
    return total;
}

// ---------------------------------------------------------------------------------------------

QString quoteName(const QString& name) {
    // Doubling inner quotes keeps them part of the name: a"b becomes "a""b".
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString likeEscape(const QString& text) {
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        // The escape character is escaped too, or a backslash in the text would swallow the
        // character after it. 50%_a becomes 50\%\_a.
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// 50% becomes %50\%%, where only the outer signs are wildcards. Empty text gives %%, which matches
// any text.
QString likeContains(const QString& text) { return QLatin1Char('%') + likeEscape(text) + QLatin1Char('%'); }

} // namespace zdb
