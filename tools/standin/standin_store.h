#pragma once

#include "standin_server.h"

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace standin {

// The pack ids of the bills: installment plans, repeat tasks, imports and reimbursements take
// them from this one sequence, as a bill's one "packid" field holds any of them.
inline constexpr const char* kPackIds = "pack";

// The stand-in's own SQLite file. Values always travel as bound parameters. Statements are prepared
// once per text and kept; schema statements that only create what is missing run once per file.
class Store {
public:
    explicit Store(const std::string& path);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    void exec(const std::string& sql);
    // Rows as JSON objects keyed by column name (integers, doubles, texts, nulls).
    Json query(const std::string& sql, const std::vector<Json>& params = {});
    // The columns of the row a statement stands on, read as they are asked for.
    class RowView {
    public:
        explicit RowView(sqlite3_stmt* st) : _st(st) {}
        long long integer(int column) const;
        std::string text(int column) const; // a null gives ""
    private:
        sqlite3_stmt* _st;
    };
    // Hands each row to `row` without building a JSON object of it.
    void eachRow(const std::string& sql, const std::vector<Json>& params,
                 const std::function<void(const RowView&)>& row);
    std::optional<Json> queryOne(const std::string& sql, const std::vector<Json>& params = {});
    // Returns the number of changed rows.
    long long run(const std::string& sql, const std::vector<Json>& params = {});
    long long lastInsertId() const;

    // Ids for new records: increasing, never reused. Kinds that share ids share a sequence.
    long long nextId(const std::string& kind);
    // The first of `count` consecutive new ids, taken in one statement.
    long long nextIds(const std::string& kind, long long count);
    static std::string randomHex(int bytes);

    std::recursive_mutex& mutex() { return _mutex; }

    // Whether the schema step of that name has already run on this file; a step is marked done
    // only outside a transaction, where nothing can roll it back.
    bool schemaStepDone(const std::string& name);
    void markSchemaStep(const std::string& name);

private:
    // The kept statement of the text, reset and without bindings; prepared on first use.
    sqlite3_stmt* statement(const std::string& sql);

    sqlite3* _db = nullptr;
    std::recursive_mutex _mutex;
    std::unordered_map<std::string, sqlite3_stmt*> _statements;
    std::set<std::string> _schemaDone; // "CREATE ... IF NOT EXISTS" texts already run outside a transaction
    std::set<std::string> _stepsDone;  // named schema steps, as above
};

} // namespace standin
