/*
 * Stores bills as rows of one SQL table: a few columns to filter and sort by, and the whole bill
 * as JSON text beside them. A write, deletion or touch stamps the row with a version, and
 * listBills reads a range of versions in order, so a caller that remembers the last version it saw
 * gets what changed since. Account and user names are put into the JSON on writing, not on
 * reading. Some functions hold the store's mutex while calling others here that lock it again on
 * the same thread, so it has to be recursive.
 */
#include "bill_store.h"
#include "utils/json_input.h"

#include "asset_balances.h"
#include "standin_records.h"
#include "standin_store.h"

#include <algorithm>

namespace standin {

namespace bill_store_impl {

// Lenient reading of a number: 12.9 gives 12 (cut toward zero), "12" gives 12, and null, a bool,
// an array or an object gives def.
long long jsonInteger(const Json& v, long long def = 0) {
    if (v.is_number_integer()) return v.get<long long>();
    if (v.is_number_float()) return static_cast<long long>(v.get<double>());
    if (v.is_string()) {
        try {
            return std::stoll(v.get<std::string>());
        } catch (...) {
            // std::stoll throws both for text that starts with no number and for one too large for
            // long long; either way def stands in.
            return def;
        }
    }
    return def;
}

// Needs every column of the table in the row, hence the SELECT * in its callers. A body that does
// not parse becomes {}, so the caller still gets an object to look things up in.
StoredBill fromRow(Json& row) {
    StoredBill b;
    b.id = row["id"].get<std::string>();
    b.ownerId = row["userid"].get<std::string>();
    b.bookId = row["bookid"].get<long long>();
    b.time = row["time"].get<long long>();
    b.updateTime = row["updatetime"].get<long long>();
    b.version = row["version"].get<long long>();
    b.deleted = row["deleted"].get<long long>() != 0;
    b.bill = json_input::parse(row["body"].get_ref<const std::string&>(), "stand-in bill");
    if (b.bill.is_discarded()) b.bill = Json::object();
    return b;
}

// "fromact" and "targetact" name the accounts the bill moves, first and second (a transfer's paying
// and receiving account), as they are called now; an account the owner no longer has keeps the
// name the bill came with.
Json withAccountNames(Store& s, const std::string& ownerId, const Json& bill) {
    if (!bill.is_object()) return bill;
    std::vector<long long> ids;
    // An account with several moves counts once, in order of first appearance: moves on 5, 5 and 8
    // give ids {5, 8}, so 5 names "fromact" and 8 names "targetact".
    for (const AccountMove& m : movesOf(s, ownerId, bill))
        if (m.assetId > 0 && std::find(ids.begin(), ids.end(), m.assetId) == ids.end()) ids.push_back(m.assetId);
    Json out = bill;
    const char* const keys[] = {"fromact", "targetact"};
    for (size_t i = 0; i < ids.size() && i < 2; ++i) {
        const auto account = ownRecord(s, "asset", textOf(ids[i]), ownerId);
        // A missing account or name becomes null here and fails the test below, which leaves the
        // key in out untouched.
        const Json name = account ? account->body.value("name", Json()) : Json();
        if (name.is_string() && !name.get<std::string>().empty()) out[keys[i]] = name;
    }
    return out;
}

// A bill of a book other than the initial one carries the display name of the user who recorded
// it ("username"), as members of a shared book see it; a name the bill came with stays.
Json withUserName(Store& s, const std::string& ownerId, Json bill) {
    // A missing or unreadable "bookid" counts as -1, the same reading putBill uses for the bookid
    // column.
    if (!bill.is_object() || jsonInteger(bill.value("bookid", Json(-1)), -1) == -1) return bill;
    const Json given = bill.value("username", Json());
    if (given.is_string() && !given.get<std::string>().empty()) return bill;
    const Json uid = bill.value("userid", Json());
    // The bill's own "userid" goes before the owner the row is filed under; the owner is the
    // fallback.
    const std::string who = uid.is_string() && !uid.get<std::string>().empty() ? uid.get<std::string>() : ownerId;
    try {
        const auto row = s.queryOne("SELECT name FROM users WHERE uid=?", {who});
        if (row && (*row)["name"].is_string() && !(*row)["name"].get<std::string>().empty())
            bill["username"] = (*row)["name"];
    } catch (const std::exception&) {
        // a store without users: the bill keeps what it has
    }
    return bill;
}

} // namespace bill_store_impl

using namespace bill_store_impl;

void ensureBillSchema(Store& s) {
    s.exec("CREATE TABLE IF NOT EXISTS bills (id TEXT PRIMARY KEY, userid TEXT NOT NULL, bookid INTEGER NOT NULL, "
           "time INTEGER NOT NULL, updatetime INTEGER NOT NULL, version INTEGER NOT NULL, "
           "deleted INTEGER NOT NULL DEFAULT 0, body TEXT NOT NULL)");
    // Matches the filter of listBills: one bookid, then a range of versions in ascending order.
    s.exec("CREATE INDEX IF NOT EXISTS bills_book_version ON bills (bookid, version)");
}

// The number 42 and the text "42" both give "42" and so address the same row. A fractional number
// gives "", like a missing id.
std::string billIdOf(const Json& bill) {
    if (!bill.is_object() || !bill.contains("id")) return {};
    const Json& id = bill["id"];
    if (id.is_string()) return id.get<std::string>();
    if (id.is_number_integer()) return std::to_string(id.get<long long>());
    return {};
}

// The bill must be a JSON object, as value() throws on any other kind. The row is written with
// deleted = 0, so putting a bill over its tombstone brings it back to life. The names in the body
// are those at the time of writing; a later rename shows once the bill is put again.
long long putBill(Store& s, const std::string& ownerId, const Json& bill, long long version) {
    std::lock_guard lock(s.mutex());
    ensureBillSchema(s);
    if (version <= 0) version = s.nextId(kBillVersions);
    s.run("INSERT OR REPLACE INTO bills (id, userid, bookid, time, updatetime, version, deleted, body) "
          "VALUES (?, ?, ?, ?, ?, ?, 0, ?)",
          {billIdOf(bill), ownerId, jsonInteger(bill.value("bookid", Json(-1)), -1),
           jsonInteger(bill.value("time", Json(0))), jsonInteger(bill.value("updatetime", Json(0))), version,
           withUserName(s, ownerId, withAccountNames(s, ownerId, bill)).dump()});
    return version;
}

long long deleteBill(Store& s, const std::string& id) {
    std::lock_guard lock(s.mutex());
    ensureBillSchema(s);
    auto row = s.queryOne("SELECT deleted, version FROM bills WHERE id=?", {id});
    if (!row) return 0;
    // The old version is kept, so a client that has already pulled this deletion does not get it a
    // second time.
    if ((*row)["deleted"].get<long long>() != 0) return (*row)["version"].get<long long>();
    const long long version = s.nextId(kBillVersions);
    // The body and updatetime stay as last written; just the flag and the version change.
    s.run("UPDATE bills SET deleted=1, version=? WHERE id=?", {version, id});
    return version;
}

// Finds tombstones too, so the caller has to look at deleted.
std::optional<StoredBill> findBill(Store& s, const std::string& id) {
    std::lock_guard lock(s.mutex());
    ensureBillSchema(s);
    auto row = s.queryOne("SELECT * FROM bills WHERE id=?", {id});
    if (!row) return std::nullopt;
    return fromRow(*row);
}

std::vector<StoredBill> listBills(Store& s, const BillQuery& q) {
    std::lock_guard lock(s.mutex());
    ensureBillSchema(s);
    // The columns are listed by name because the row handler below reads them by position, 0 to 7;
    // change both together. The values in params must likewise follow the order of the question
    // marks.
    std::string sql = "SELECT id, userid, bookid, time, updatetime, version, deleted, body FROM bills "
                      "WHERE bookid=? AND version>? AND version<=?";
    std::vector<Json> params{q.bookId, q.afterVersion, q.upToVersion};
    if (q.bookId == -1) {
        sql += " AND userid=?";
        params.emplace_back(q.defaultBookOwner);
    }
    if (!q.withDeleted) sql += " AND deleted=0";
    sql += " ORDER BY version";
    // A limit of 0 still adds the clause and returns no rows; a negative one leaves it out.
    if (q.limit >= 0) {
        sql += " LIMIT ?";
        params.emplace_back(q.limit);
    }
    std::vector<StoredBill> out;
    // The test also keeps a negative limit from turning into a huge size_t.
    if (q.limit > 0) out.reserve(size_t(q.limit));
    // Read straight from the columns: a page of a pull is a thousand rows.
    s.eachRow(sql, params, [&](const Store::RowView& row) {
        StoredBill& b = out.emplace_back();
        b.id = row.text(0);
        b.ownerId = row.text(1);
        b.bookId = row.integer(2);
        b.time = row.integer(3);
        b.updateTime = row.integer(4);
        b.version = row.integer(5);
        b.deleted = row.integer(6) != 0;
        // With parsing off the text is handed over as stored, which spares the work when the
        // caller just passes it on.
        if (q.parseBodies) {
            b.bill = json_input::parse(row.text(7), "stand-in bill");
            if (b.bill.is_discarded()) b.bill = Json::object();
        } else {
            b.body = row.text(7);
        }
    });
    return out;
}

std::vector<StoredBill> listBillsOfOwner(Store& s, const std::string& ownerId) {
    std::lock_guard lock(s.mutex());
    ensureBillSchema(s);
    std::vector<StoredBill> out;
    for (Json& row : s.query("SELECT * FROM bills WHERE userid=? AND deleted=0 ORDER BY version", {ownerId}))
        out.push_back(fromRow(row));
    return out;
}

std::vector<StoredBill> listBillsOfBook(Store& s, long long bookId, const std::string& defaultBookOwner) {
    return listBills(s, {.bookId = bookId, .defaultBookOwner = defaultBookOwner});
}

// Looks at the rows, tombstones included, so a version reserved but not yet written does not
// count. MAX over an empty table gives one row holding null, which becomes 0.
long long currentBillVersion(Store& s) {
    std::lock_guard lock(s.mutex());
    ensureBillSchema(s);
    auto row = s.queryOne("SELECT MAX(version) AS v FROM bills");
    return row && (*row)["v"].is_number_integer() ? (*row)["v"].get<long long>() : 0;
}

// UNION drops the duplicate when a user both owns a book and is a member of it, and a stored -1 is
// skipped because the list already starts with it.
std::vector<long long> readableBooks(Store& s, const std::string& userId) {
    std::lock_guard lock(s.mutex());
    std::vector<long long> out{-1};
    for (const Json& row : s.query("SELECT bookid FROM books WHERE userid=? UNION SELECT bookid FROM book_members "
                                   "WHERE uid=? ORDER BY bookid",
                                   {userId, userId})) {
        const long long id = row["bookid"].get<long long>();
        if (id != -1) out.push_back(id);
    }
    return out;
}

bool canUseBook(Store& s, const std::string& userId, long long bookId) {
    if (bookId == -1) return !userId.empty();
    for (long long id : readableBooks(s, userId)) {
        if (id == bookId) return true;
    }
    return false;
}

// The loop walks a copy of the list, so the deletions do not disturb it, and holding the lock
// throughout keeps other users of the mutex from adding a bill in between. start and end are in
// the unit of the bill's time.
int deleteBillsInRange(Store& s, long long bookId, const std::string& defaultBookOwner, long long start,
                       long long end) {
    std::lock_guard lock(s.mutex());
    int n = 0;
    for (const StoredBill& b : listBills(s, {.bookId = bookId, .defaultBookOwner = defaultBookOwner})) {
        if (b.time >= start && b.time <= end) {
            deleteBill(s, b.id);
            ++n;
        }
    }
    return n;
}

// The body and updatetime stay as they are; a tombstone is left alone and keeps its version.
long long touchBill(Store& s, const std::string& id) {
    std::lock_guard lock(s.mutex());
    ensureBillSchema(s);
    auto row = s.queryOne("SELECT deleted FROM bills WHERE id=?", {id});
    if (!row || (*row)["deleted"].get<long long>() != 0) return 0;
    const long long version = s.nextId(kBillVersions);
    s.run("UPDATE bills SET version=? WHERE id=?", {version, id});
    return version;
}

int deleteBillsOfBook(Store& s, long long bookId, const std::string& defaultBookOwner) {
    std::lock_guard lock(s.mutex());
    int n = 0;
    for (const StoredBill& b : listBills(s, {.bookId = bookId, .defaultBookOwner = defaultBookOwner})) {
        deleteBill(s, b.id);
        ++n;
    }
    return n;
}

// Book -1 has to be settled before canUseBook, which accepts -1 for any non-empty user: without
// this test, user B would pass for a bill in A's default book.
bool canUseBill(Store& s, const std::string& userId, const StoredBill& bill) {
    if (userId.empty()) return false;
    if (bill.bookId == -1) return bill.ownerId == userId;
    return canUseBook(s, userId, bill.bookId);
}

} // namespace standin
