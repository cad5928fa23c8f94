#include "standin_store.h"

#include <openssl/rand.h>
#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>

namespace standin {

namespace standin_store_impl {

void bindAll(sqlite3_stmt* st, const std::vector<Json>& params) {
    int i = 1;
    for (const Json& p : params) {
        if (p.is_null())
            sqlite3_bind_null(st, i);
        else if (p.is_boolean())
            sqlite3_bind_int(st, i, p.get<bool>() ? 1 : 0);
        else if (p.is_number_integer())
            sqlite3_bind_int64(st, i, p.get<long long>());
        else if (p.is_number())
            sqlite3_bind_double(st, i, p.get<double>());
        else if (p.is_string()) {
            const std::string& s = p.get_ref<const std::string&>();
            sqlite3_bind_text(st, i, s.data(), int(s.size()), SQLITE_TRANSIENT);
        } else {
            const std::string s = p.dump();
            sqlite3_bind_text(st, i, s.data(), int(s.size()), SQLITE_TRANSIENT);
        }
        ++i;
    }
}

// Puts a kept statement back for its next use, also when reading it threw.
class Reset {
public:
    explicit Reset(sqlite3_stmt* st) : _st(st) {}
    ~Reset() {
        sqlite3_reset(_st);
        sqlite3_clear_bindings(_st);
    }
    Reset(const Reset&) = delete;
    Reset& operator=(const Reset&) = delete;

private:
    sqlite3_stmt* _st;
};

constexpr size_t kKeptStatements = 256;

bool createsIfMissing(const std::string& sql) {
    return sql.rfind("CREATE TABLE IF NOT EXISTS ", 0) == 0 || sql.rfind("CREATE INDEX IF NOT EXISTS ", 0) == 0;
}

} // namespace standin_store_impl

using namespace standin_store_impl;

Store::Store(const std::string& path) {
    if (sqlite3_open(path.c_str(), &_db) != SQLITE_OK) {
        throw std::runtime_error("stand-in store cannot open " + path);
    }
    exec("PRAGMA journal_mode=WAL");
    // A stand-in's records need no flush to the disk at every commit (a killed process still keeps
    // them in the log): a push of 50 requests spent a quarter of a second in those flushes.
    exec("PRAGMA synchronous=NORMAL");
    exec("CREATE TABLE IF NOT EXISTS ids (kind TEXT PRIMARY KEY, next INTEGER NOT NULL)");
    // Files of older stand-ins numbered imports apart from the other packs: the one sequence goes
    // on past both.
    exec("INSERT INTO ids(kind, next) SELECT 'pack', next FROM ids WHERE kind='importpack' "
         "ON CONFLICT(kind) DO UPDATE SET next=MAX(next, excluded.next)");
    exec("DELETE FROM ids WHERE kind='importpack'");
}

Store::~Store() {
    for (auto& [sql, st] : _statements)
        sqlite3_finalize(st);
    sqlite3_close(_db);
}

sqlite3_stmt* Store::statement(const std::string& sql) {
    if (auto it = _statements.find(sql); it != _statements.end()) return it->second;
    // Texts built with a varying number of places would grow the cache without end. No kept
    // statement is running here: each one is reset before its call returns.
    if (_statements.size() >= kKeptStatements) {
        for (auto& [text, kept] : _statements)
            sqlite3_finalize(kept);
        _statements.clear();
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(_db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        throw std::runtime_error(std::string("stand-in store: ") + sqlite3_errmsg(_db));
    }
    _statements.emplace(sql, st);
    return st;
}

void Store::exec(const std::string& sql) {
    std::lock_guard lock(_mutex);
    // Every route makes sure of its tables; once they stand, asking again changes nothing. Inside
    // a transaction a CREATE could still be rolled back, so it is only remembered outside one.
    const bool schema = createsIfMissing(sql);
    if (schema && _schemaDone.count(sql)) return;
    char* err = nullptr;
    if (sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown";
        sqlite3_free(err);
        throw std::runtime_error("stand-in store: " + msg);
    }
    if (schema && sqlite3_get_autocommit(_db)) _schemaDone.insert(sql);
}

Json Store::query(const std::string& sql, const std::vector<Json>& params) {
    std::lock_guard lock(_mutex);
    sqlite3_stmt* st = statement(sql);
    Reset reset(st);
    bindAll(st, params);
    Json rows = Json::array();
    while (sqlite3_step(st) == SQLITE_ROW) {
        Json row = Json::object();
        const int n = sqlite3_column_count(st);
        for (int c = 0; c < n; ++c) {
            const char* name = sqlite3_column_name(st, c);
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: row[name] = (long long)sqlite3_column_int64(st, c); break;
            case SQLITE_FLOAT: row[name] = sqlite3_column_double(st, c); break;
            case SQLITE_NULL: row[name] = nullptr; break;
            default:
                row[name] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                        size_t(sqlite3_column_bytes(st, c)));
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

long long Store::RowView::integer(int column) const { return sqlite3_column_int64(_st, column); }

std::string Store::RowView::text(int column) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(_st, column));
    return p ? std::string(p, size_t(sqlite3_column_bytes(_st, column))) : std::string();
}

void Store::eachRow(const std::string& sql, const std::vector<Json>& params,
                    const std::function<void(const RowView&)>& row) {
    std::lock_guard lock(_mutex);
    sqlite3_stmt* st = statement(sql);
    Reset reset(st);
    bindAll(st, params);
    const RowView view(st);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        row(view);
    if (rc != SQLITE_DONE) throw std::runtime_error(std::string("stand-in store: ") + sqlite3_errmsg(_db));
}

std::optional<Json> Store::queryOne(const std::string& sql, const std::vector<Json>& params) {
    Json rows = query(sql, params);
    if (rows.empty()) return std::nullopt;
    return rows[0];
}

long long Store::run(const std::string& sql, const std::vector<Json>& params) {
    std::lock_guard lock(_mutex);
    sqlite3_stmt* st = statement(sql);
    Reset reset(st);
    bindAll(st, params);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        throw std::runtime_error(std::string("stand-in store: ") + sqlite3_errmsg(_db));
    }
    return sqlite3_changes(_db);
}

long long Store::lastInsertId() const { return sqlite3_last_insert_rowid(_db); }

long long Store::nextId(const std::string& kind) { return nextIds(kind, 1); }

long long Store::nextIds(const std::string& kind, long long count) {
    std::lock_guard lock(_mutex);
    count = std::max(1LL, count);
    // One statement for a kind in use; a new kind starts at 1001.
    if (auto row = queryOne("UPDATE ids SET next=next+?1 WHERE kind=?2 RETURNING next-?1 AS id", {count, kind}))
        return (*row)["id"].get<long long>();
    run("INSERT INTO ids(kind, next) VALUES(?, ?)", {kind, 1001 + count});
    return 1001;
}

bool Store::schemaStepDone(const std::string& name) {
    std::lock_guard lock(_mutex);
    return _stepsDone.count(name) > 0;
}

void Store::markSchemaStep(const std::string& name) {
    std::lock_guard lock(_mutex);
    if (sqlite3_get_autocommit(_db)) _stepsDone.insert(name);
}

std::string Store::randomHex(int bytes) {
    std::vector<unsigned char> buf(static_cast<size_t>(bytes));
    RAND_bytes(buf.data(), bytes);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char b : buf) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

} // namespace standin
