/*
 * Keeps JSON records in one SQLite table and raw bytes in another, and reads loosely typed JSON
 * values with a fallback. Record writes go through putRecord, which replaces the whole row of a
 * kind and id; reads go through fromRow, which parses the body text again. putAsset,
 * putUserConfigs and putObject create the tables themselves, while the plain record functions need
 * ensureRecordSchema to have run on the store before.
 */
#include "standin_records.h"
#include "utils/json_input.h"

#include "standin_store.h"

#include <ctime>

namespace standin {

void ensureRecordSchema(Store& s) {
    s.exec("CREATE TABLE IF NOT EXISTS records (kind TEXT NOT NULL, id TEXT NOT NULL, owner TEXT NOT NULL, "
           "bookid INTEGER NOT NULL DEFAULT -1, sort INTEGER NOT NULL DEFAULT 0, body TEXT NOT NULL, "
           "PRIMARY KEY(kind, id))");
    s.exec("CREATE INDEX IF NOT EXISTS records_owner ON records (kind, owner)");
    s.exec("CREATE TABLE IF NOT EXISTS objects (key TEXT PRIMARY KEY, bytes BLOB NOT NULL)");
}

namespace standin_records_impl {

Record fromRow(const Json& row) {
    Record r;
    r.id = row["id"].get<std::string>();
    r.owner = row["owner"].get<std::string>();
    r.bookId = row["bookid"].get<long long>();
    r.sort = row["sort"].get<long long>();
    r.body = json_input::parse(row["body"].get_ref<const std::string&>(), "stand-in record");
    // A discarded parse result becomes an empty object, so callers can look up keys without
    // checking for it.
    if (r.body.is_discarded()) r.body = Json::object();
    return r;
}

} // namespace standin_records_impl

// Replacing deletes the old row and inserts a new one, so nothing of the old record survives and
// its rowid may change. listRecords breaks ties in sort by rowid, so a rewritten record can move
// behind its equals.
void putRecord(Store& s, const std::string& kind, const Record& r) {
    s.run("INSERT OR REPLACE INTO records (kind, id, owner, bookid, sort, body) VALUES (?,?,?,?,?,?)",
          {kind, r.id, r.owner, r.bookId, r.sort, r.body.dump()});
}

std::optional<Record> getRecord(Store& s, const std::string& kind, const std::string& id) {
    auto row = s.queryOne("SELECT * FROM records WHERE kind=? AND id=?", {kind, id});
    if (!row) return std::nullopt;
    return standin_records_impl::fromRow(*row);
}

// A record of another owner gives the same empty result as a missing one, so callers can't tell
// the two apart.
std::optional<Record> ownRecord(Store& s, const std::string& kind, const std::string& id, const std::string& owner) {
    if (id.empty() || owner.empty()) return std::nullopt;
    auto r = getRecord(s, kind, id);
    if (!r || r->owner != owner) return std::nullopt;
    return r;
}

std::vector<Record> listRecords(Store& s, const std::string& kind, const std::string& owner) {
    std::vector<Record> out;
    for (const Json& row :
         s.query("SELECT * FROM records WHERE kind=? AND owner=? ORDER BY sort, rowid", {kind, owner}))
        out.push_back(standin_records_impl::fromRow(row));
    return out;
}

bool deleteRecord(Store& s, const std::string& kind, const std::string& id) {
    return s.run("DELETE FROM records WHERE kind=? AND id=?", {kind, id}) > 0;
}

Json wholeAsset(const Json& asset, long long sort) {
    Json a = asset.is_object() ? asset : Json::object();
    const Json defaults = {
        {"name", ""},         {"icon", ""},         {"color", nullptr}, {"money", 0.0},           {"incount", 1},
        {"type", 1},          {"stype", 12},        {"loan", nullptr},  {"credit", nullptr},      {"createtime", 0},
        {"status", 0},        {"extra", nullptr},   {"sort", sort},     {"lastpaytime", nullptr}, {"remark", nullptr},
        {"groupid", nullptr}, {"currency", nullptr}};
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        // Only absent keys are filled: a key present with null keeps its null.
        if (!a.contains(it.key())) a[it.key()] = it.value();
    }
    return a;
}

long long putAsset(Store& s, const std::string& owner, const Json& asset) {
    ensureRecordSchema(s);
    Record r;
    const long long given = jsonInt(asset.value("id", Json(-1)), -1);
    // A positive id, as a number or as text like "42", is kept and overwrites that asset; a
    // missing, zero or negative one draws the next id of the "asset" sequence.
    r.id = textOf(given > 0 ? given : s.nextId("asset"));
    r.owner = owner;
    // Positions count from 0, so an owner with three stored assets gets 3 here.
    r.sort = static_cast<long long>(listRecords(s, "asset", owner).size());
    r.body = wholeAsset(asset, r.sort);
    // Set after the defaults so that the body agrees with the row, whatever id or userid the
    // caller passed.
    r.body["id"] = std::stoll(r.id);
    r.body["userid"] = owner;
    putRecord(s, "asset", r);
    return std::stoll(r.id);
}

void putUserConfigs(Store& s, const std::string& owner, const Json& configs) {
    ensureRecordSchema(s);
    auto r = getRecord(s, "userconfig", owner);
    // Starts from the stored switches, so keys not named in configs survive. The merge is shallow:
    // an object value is replaced whole.
    Json body = r ? r->body : Json::object();
    for (auto it = configs.begin(); it != configs.end(); ++it)
        body[it.key()] = it.value();
    putRecord(s, "userconfig", Record{owner, owner, -1, 0, body});
}

long long jsonInt(const Json& v, long long def) {
    if (v.is_number_integer()) return v.get<long long>();
    // The cast cuts toward zero: 3.9 gives 3 and -3.9 gives -3.
    if (v.is_number_float()) return static_cast<long long>(v.get<double>());
    if (v.is_string()) {
        try {
            size_t used = 0;
            const long long n = std::stoll(v.get<std::string>(), &used);
            // The whole text must be digits: "12" uses 2 of 2 characters and gives 12, "12abc"
            // uses 2 of 5 and gives def. Texts out of range throw and also end at def.
            return used == v.get<std::string>().size() ? n : def;
        } catch (...) {
            return def;
        }
    }
    return def;
}

double jsonNum(const Json& v, double def) {
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) {
        try {
            return std::stod(v.get<std::string>());
        } catch (...) {
            return def;
        }
    }
    return def;
}

std::string jsonText(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    return {};
}

std::string textOf(long long v) { return std::to_string(v); }

long long monthStart(long long seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    tm.tm_mday = 1;
    tm.tm_hour = 0;
    tm.tm_min = 0;
    tm.tm_sec = 0;
    // Lets mktime work out daylight saving for the 1st itself. Keeping the flag of the given
    // moment would put the result an hour off in a month where the clocks change before that
    // moment.
    tm.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&tm));
}

bool wantsChinese(const Call& call) {
    auto it = call.headers.find("clang");
    // Searching back from position 0 can match only at the start, so "zh-CN" counts.
    return it != call.headers.end() && it->second.rfind("zh", 0) == 0;
}

void putObject(Store& s, const std::string& key, const std::string& bytes) {
    ensureRecordSchema(s);
    s.run("INSERT OR REPLACE INTO objects (key, bytes) VALUES (?, ?)", {key, bytes});
}

std::optional<std::string> getObject(Store& s, const std::string& key) {
    auto row = s.queryOne("SELECT bytes FROM objects WHERE key=?", {key});
    if (!row || !(*row)["bytes"].is_string()) return std::nullopt;
    return (*row)["bytes"].get<std::string>();
}

} // namespace standin
