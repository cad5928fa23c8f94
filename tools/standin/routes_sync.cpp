// Synchronisation routes: "syncv2/pull" hands out the bills of the caller's books page by page,
// "bill/syncall" takes a device's waiting bills and deletions, "tag/syncall" the changed tags.
#include "asset_balances.h"
#include "bill_store.h"
#include "standin_routes.h"

#include "standin_signing.h"
#include "standin_store.h"
#include "utils/json_input.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace standin {

namespace routes_sync_impl {

// Counts bills and deletions together, over all books on a page; pullPageSize falls back to it
// when no size is stored or the stored text is not a number.
constexpr int kDefaultPageSize = 1000;

void ensureSyncSchema(Store& s) {
    s.exec("CREATE TABLE IF NOT EXISTS sync_settings (name TEXT PRIMARY KEY, value TEXT NOT NULL)");
}

// A missing name gives an empty string, so callers take empty to mean "not set"; pageSecret and
// pullPageSize both rely on this.
std::string setting(Store& s, const std::string& name) {
    auto row = s.queryOne("SELECT value FROM sync_settings WHERE name=?", {name});
    return row ? (*row)["value"].get<std::string>() : std::string();
}

void saveSetting(Store& s, const std::string& name, const std::string& value) {
    s.run("INSERT OR REPLACE INTO sync_settings (name, value) VALUES (?, ?)", {name, value});
}

// The secret that signs page marks; made once per stand-in file.
std::string pageSecret(Store& s) {
    // The secret has to stay the same between requests: a new one would make markOf refuse every
    // page sign already handed out.
    std::string secret = setting(s, "page_secret");
    if (secret.empty()) {
        secret = Store::randomHex(16);
        saveSetting(s, "page_secret", secret);
    }
    return secret;
}

// The sign is the mark in plain digits, a colon, and a digest over secret, user, book and mark.
// The server therefore keeps no state per pull: markOf reads the mark back and signs it again to
// check it. Changing the order or the separators here invalidates signs that devices still hold.
std::string signMark(Store& s, const std::string& uid, long long bookId, long long mark) {
    const std::string m = std::to_string(mark);
    return m + ":" + md5Hex(pageSecret(s) + "|" + uid + "|" + std::to_string(bookId) + "|" + m);
}

// The mark carried by a page sign, or none when the sign is not ours for this user and book.
std::optional<long long> markOf(Store& s, const std::string& sign, const std::string& uid, long long bookId) {
    const size_t colon = sign.find(':');
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    long long mark = 0;
    try {
        size_t used = 0;
        mark = std::stoll(sign.substr(0, colon), &used);
        // stoll stops at the first character it can't read, so "12x:..." gives used = 2 against
        // colon = 3 and is refused.
        if (used != colon) return std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
    // Comparing the whole sign also refuses other spellings of the same number: "007:..." reads as
    // 7, but signMark writes "7:...".
    if (signMark(s, uid, bookId, mark) != sign) return std::nullopt;
    return mark;
}

// Takes an id or number sent either as a JSON integer or as its text. The text must be used up to
// its end: "42" gives 42, while "42x", "" and a number out of range give none, as does a JSON
// fraction such as 4.0.
std::optional<long long> integerOf(const Json& v) {
    if (v.is_number_integer()) return v.get<long long>();
    if (v.is_string()) {
        try {
            size_t used = 0;
            const std::string t = v.get<std::string>();
            const long long n = std::stoll(t, &used);
            if (used == t.size()) return n;
        } catch (...) {}
    }
    return std::nullopt;
}

// The default book's entry goes under "0": "-1" is the overall pull time in server seconds.
std::string timesKey(long long bookId) { return bookId == -1 ? std::string("0") : std::to_string(bookId); }

// A missing, unreadable or negative entry counts as 0, so that book is pulled from its beginning.
long long lastVersionOf(const Json& lasttimes, long long bookId) {
    auto it = lasttimes.find(timesKey(bookId));
    if (it == lasttimes.end()) return 0;
    return std::max(0LL, integerOf(*it).value_or(0));
}

// The index just past the string token that opens at t[i] ('"'), or npos when it never closes.
size_t stringEnd(std::string_view t, size_t i) {
    for (++i; i < t.size(); ++i) {
        if (t[i] == '\\') {
            // Steps over the escaped character, so an escaped quote doesn't end the token and an
            // escaped backslash doesn't escape the quote after it.
            ++i;
        } else if (t[i] == '"') {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

// Where the value of a top-level member of a compact JSON object text starts and ends, or
// std::string::npos for both when the object has no such member; none when the text is not
// compact JSON this scan follows (whitespace, or not an object).
std::optional<std::pair<size_t, size_t>> memberValue(std::string_view text, std::string_view key) {
    constexpr size_t kNone = std::string_view::npos;
    if (text.size() < 2 || text.front() != '{' || text.back() != '}') return std::nullopt;
    if (text.size() == 2) return std::pair{kNone, kNone};
    size_t i = 1;
    while (true) {
        if (text[i] != '"') return std::nullopt;
        const size_t keyEnd = stringEnd(text, i);
        if (keyEnd == kNone || keyEnd >= text.size() || text[keyEnd] != ':') return std::nullopt;
        const std::string_view name = text.substr(i + 1, keyEnd - i - 2);
        const size_t valueStart = keyEnd + 1;
        size_t j = valueStart;
        int depth = 0;
        for (; j < text.size(); ++j) {
            const char ch = text[j];
            if (ch == '"') {
                j = stringEnd(text, j);
                if (j == kNone) return std::nullopt;
                // The loop's own ++j then lands on the first character after the string.
                --j;
            } else if (ch == '{' || ch == '[') {
                ++depth;
            } else if (ch == '}' || ch == ']') {
                // At depth 0 a closing bracket belongs to the outer object and so ends the last
                // member's value.
                if (depth == 0) break;
                --depth;
            } else if (ch == ',' && depth == 0) {
                break;
            } else if (ch == ' ' || ch == '\n' || ch == '\t' || ch == '\r') {
                return std::nullopt;
            }
        }
        // Refuses a value that is never ended or has no characters, such as {"a":}.
        if (j >= text.size() || j == valueStart) return std::nullopt;
        if (name == key) return std::pair{valueStart, j};
        // The outer brace ends the search only if it is the last character; anything after it
        // means the text isn't one object.
        if (text[j] == '}') return j + 1 == text.size() ? std::optional(std::pair{kNone, kNone}) : std::nullopt;
        i = j + 1;
    }
}

// Appends the bill as a pull hands it out: its stored text with "status" set to 1. The stored
// text is the compact form putBill writes, so the value is put in its place (or the member added
// last) without parsing the bill again; that gives the text parsing, setting the member and
// writing it out would give.
void appendPulledBill(std::string& out, const StoredBill& b) {
    const std::string& body = b.body;
    if (const auto at = memberValue(body, "status")) {
        if (at->first != std::string::npos) {
            out.append(body, 0, at->first);
            out += '1';
            out.append(body, at->second);
        } else {
            out.append(body, 0, body.size() - 1);
            // An empty object has size 2 and needs no comma before its first member.
            if (body.size() > 2) out += ',';
            out += "\"status\":1}";
        }
        return;
    }
    Json bill = json_input::parse(body, "stand-in bill");
    // A stored text that isn't an object still goes out as a bill with only a status, so the array
    // stays valid JSON and the count stays right.
    if (!bill.is_object()) bill = Json::object();
    bill["status"] = 1;
    out += bill.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A page fills up from one book after another until the room is used or the books run out. Within
// a book, rows with a version above "since" and up to "mark" are sent; the mark stays fixed across
// that book's pages, carried by the page sign, so bills written meanwhile are left for a later
// pull. With last version 40, mark 90 and a first page ending at 57, the next page asks for
// versions after 57 up to 90.
Reply pull(Call& c, Store& s) {
    Json lasttimes = Json::object();
    if (const std::string* text = c.field("lasttimes"); text && !text->empty()) {
        lasttimes = json_input::parse(*text, "stand-in pull");
        if (!lasttimes.is_object()) return Reply::error(400, "lasttimes must be a JSON object");
    }
    const std::vector<long long> books = readableBooks(s, c.userId);
    long long bookId = c.integer("bookid", -1);
    long long offset = std::max(0LL, c.integer("pageoffset", 0));
    auto at = std::find(books.begin(), books.end(), bookId);
    long long mark = 0;
    // A sign marks a continued pull: book and sign must both fit, or the request is refused.
    // Without one the pull starts afresh, from the first book if the given one is unknown, and any
    // page offset sent is ignored.
    if (const std::string* sign = c.field("pagesign")) {
        if (at == books.end()) return Reply::error(400, "bookid is not one of your books");
        std::optional<long long> m = markOf(s, *sign, c.userId, bookId);
        if (!m) return Reply::error(400, "pagesign does not match");
        mark = *m;
    } else {
        if (at == books.end()) at = books.begin();
        offset = 0;
        mark = currentBillVersion(s);
    }
    size_t index = size_t(at - books.begin());

    const int pageSize = pullPageSize(s);
    int room = pageSize;
    std::string changes = "[";
    size_t changeCount = 0;
    Json deletes = Json::array();
    Json newTimes = Json::object();
    Json data = Json::object();
    while (true) {
        const long long book = books[index];
        // The offset counts only for the book being continued; it is 0 for the others, so there
        // the device's last version decides.
        const long long since = std::max(offset, lastVersionOf(lasttimes, book));
        // One row more than fits is asked for, purely to learn whether the book goes on: with room
        // for 1000, a 1001st row means another page, and that row is not sent now. Tombstones are
        // included so that deletions reach the device.
        std::vector<StoredBill> rows = listBills(s, {.bookId = book,
                                                     .defaultBookOwner = c.userId,
                                                     .afterVersion = since,
                                                     .upToVersion = mark,
                                                     .withDeleted = true,
                                                     .limit = room + 1,
                                                     .parseBodies = false});
        const size_t take = std::min(rows.size(), size_t(room));
        size_t bytes = changes.size();
        for (size_t i = 0; i < take; ++i)
            bytes += rows[i].body.size() + 16;
        changes.reserve(bytes);
        long long lastSent = since;
        for (size_t i = 0; i < take; ++i) {
            // The last version sent becomes the next page's offset, so this depends on rows
            // arriving in rising version order.
            lastSent = rows[i].version;
            if (rows[i].deleted) {
                deletes.push_back(integerOf(Json(rows[i].id)).value_or(0));
            } else {
                if (changeCount++ > 0) changes += ',';
                appendPulledBill(changes, rows[i]);
            }
        }
        room -= int(take);
        // Room is at least 1 at the top of each round, so a page that ends here has sent at least
        // one row and the offset moves forward.
        if (rows.size() > take) {
            data["bookid"] = book;
            data["pageoffset"] = lastSent;
            data["hasmore"] = 1;
            data["pagesign"] = signMark(s, c.userId, book, mark);
            break;
        }
        // Only a finished book gets its new last version. Giving it earlier would make a device
        // that stops between pages skip the rows it never received.
        newTimes[timesKey(book)] = mark;
        if (index + 1 == books.size()) {
            // The overall pull time is given only once the last book is done.
            newTimes["-1"] = nowSeconds();
            data["bookid"] = book;
            data["pageoffset"] = 0;
            data["hasmore"] = 0;
            break;
        }
        ++index;
        offset = 0;
        // Each further book gets a fresh mark, so it includes bills written while the earlier
        // books were being paged.
        mark = currentBillVersion(s);
        // The page filled up exactly as a book ended. The next book is named with offset 0 and a
        // sign of its own, so the device continues there.
        if (room == 0) {
            data["bookid"] = books[index];
            data["pageoffset"] = 0;
            data["hasmore"] = 1;
            data["pagesign"] = signMark(s, c.userId, books[index], mark);
            break;
        }
    }
    changes += ']';
    data["count"] = changeCount + deletes.size();
    // dumpWithText is given the member's name and the finished array text, which avoids parsing
    // thousands of bills only to write them out again.
    data["changes"] = nullptr; // its place; the bills' texts go there as they stand
    data["deletes"] = std::move(deletes);
    if (!newTimes.empty()) data["lasttimes"] = std::move(newTimes);
    Reply reply = Reply::ok();
    reply.dataText = dumpWithText(data, "changes", changes);
    return reply;
}

// Where the string value of "bills" / "changelist" lies in the text of "v" (the token with its
// quotes), found by a walk over the structure that reads no value; none when there is not
// exactly one such plain-keyed string or the text is cut short.
std::optional<std::pair<size_t, size_t>> changelistToken(std::string_view t) {
    struct Level {
        // Keys are views into the walked text, so they hold only as long as that text does.
        bool object = false;
        bool expectKey = false;
        std::string_view key;
    };
    std::vector<Level> levels;
    std::optional<std::pair<size_t, size_t>> found;
    for (size_t i = 0; i < t.size(); ++i) {
        switch (t[i]) {
        case '{': levels.push_back({true, true, {}}); break;
        case '[': levels.push_back({false, false, {}}); break;
        case '}':
        case ']':
            if (levels.empty()) return std::nullopt;
            levels.pop_back();
            break;
        case ',':
            // Only in an object does a comma announce a key; in an array the next string is again
            // a value.
            if (!levels.empty() && levels.back().object) levels.back().expectKey = true;
            break;
        case '"': {
            const size_t end = stringEnd(t, i);
            if (end == std::string_view::npos) return std::nullopt;
            if (!levels.empty() && levels.back().object && levels.back().expectKey) {
                levels.back().key = t.substr(i + 1, end - i - 2);
                // With the flag cleared, the next string in this object is taken as the value of
                // this key.
                levels.back().expectKey = false;
            } else if (levels.size() == 2 && levels[0].object && levels[0].key == "bills" && levels[1].object &&
                       levels[1].key == "changelist") {
                if (found) return std::nullopt;
                found = std::pair{i, end};
            }
            i = end - 1;
            break;
        }
        default: break;
        }
    }
    return levels.empty() ? found : std::nullopt;
}

// Writes one to four bytes depending on the size of the code point: U+00E9 gives c3 a9. Surrogates
// aren't checked here; unescaped has joined or refused them before calling.
void appendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xc0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += char(0xe0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3f));
        out += char(0x80 | (cp & 0x3f));
    } else {
        out += char(0xf0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3f));
        out += char(0x80 | ((cp >> 6) & 0x3f));
        out += char(0x80 | (cp & 0x3f));
    }
}

// Reads exactly four hex digits in either case, so "00e9" gives 233; fewer characters left or any
// other character gives none.
std::optional<unsigned> hex4(std::string_view t, size_t at) {
    if (at + 4 > t.size()) return std::nullopt;
    unsigned v = 0;
    for (size_t k = at; k < at + 4; ++k) {
        const char c = t[k];
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
        if (d < 0) return std::nullopt;
        v = v * 16 + unsigned(d);
    }
    return v;
}

// The text a JSON string's contents (between the quotes) stand for; none for anything a JSON
// parser would refuse (a bad escape, a lone surrogate, a raw control character).
std::optional<std::string> unescaped(std::string_view t) {
    std::string out;
    out.reserve(t.size());
    size_t i = 0;
    while (i < t.size()) {
        size_t run = i;
        // Plain stretches are copied in one go; a run ends at a backslash, a raw control character
        // or the end of the text.
        while (run < t.size() && t[run] != '\\' && static_cast<unsigned char>(t[run]) >= 0x20)
            ++run;
        out.append(t.data() + i, run - i);
        i = run;
        if (i == t.size()) break;
        // Here the run ended early: only a backslash with a character after it may go on.
        if (t[i] != '\\' || i + 1 == t.size()) return std::nullopt;
        const char e = t[i + 1];
        i += 2;
        switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
            std::optional<unsigned> cp = hex4(t, i);
            if (!cp) return std::nullopt;
            i += 4;
            // A low surrogate is valid only as the second half of a pair, and that half is
            // consumed further down.
            if (*cp >= 0xdc00 && *cp <= 0xdfff) return std::nullopt;
            if (*cp >= 0xd800 && *cp <= 0xdbff) {
                if (i + 1 >= t.size() || t[i] != '\\' || t[i + 1] != 'u') return std::nullopt;
                const std::optional<unsigned> low = hex4(t, i + 2);
                if (!low || *low < 0xdc00 || *low > 0xdfff) return std::nullopt;
                i += 6;
                // Each half brings ten bits: d83d and de00 give 0x10000 + 0xf400 + 0x200 =
                // 0x1f600.
                cp = 0x10000 + ((*cp - 0xd800) << 10) + (*low - 0xdc00);
            }
            appendUtf8(out, *cp);
            break;
        }
        default: return std::nullopt;
        }
    }
    return out;
}

// "v" of a push, with the bill list that travels inside it as the JSON text of a string. The list
// is the bulk of the request: it is cut out of the text and read once, so that the rest parses
// without lexing it. Anything the walk is unsure of goes through two plain parses instead.
struct PushForm {
    // Empty when the request has no "v"; syncAll answers that with an error 400.
    std::optional<Json> v;
    std::optional<std::string> changelist; // the list's own text, when it was cut out
};

PushForm readPushForm(const Call& c) {
    const std::string* text = c.field("v");
    if (!text) return {};
    if (const auto token = changelistToken(*text)) {
        std::optional<std::string> list =
            unescaped(std::string_view(*text).substr(token->first + 1, token->second - token->first - 2));
        if (list) {
            std::string rest;
            rest.reserve(text->size() - (token->second - token->first) + 2);
            // An empty string token stands in for the list, so the rest remains valid JSON and
            // syncAll still finds "changelist" to be a string.
            rest.append(*text, 0, token->first).append("\"\"").append(*text, token->second);
            Json v = json_input::parse(rest, "stand-in field");
            if (!v.is_discarded()) return {std::move(v), std::move(list)};
        }
    }
    return {c.json("v"), std::nullopt};
}

// Tombstones a bill and undoes what it did to its owner's accounts. A source bill takes its
// refunds and reimbursement records with it (the device drops those without pushing them); a
// record leaves its source's map.
void removeBill(Store& s, const StoredBill& stored) {
    deleteBill(s, stored.id);
    applyBill(s, stored.ownerId, stored.bill, -1);
    Json extra = stored.bill.value("extra", Json::object());
    // "extra" may be stored as an object or as the JSON text of one; both are accepted.
    if (extra.is_string()) extra = json_input::parse(extra.get<std::string>(), "stand-in bill extra");
    if (!extra.is_object()) return;
    for (const char* key : {"rfds", "bxs"}) {
        const Json linked = extra.value(key, Json::object());
        if (!linked.is_object()) continue;
        for (auto it = linked.begin(); it != linked.end(); ++it) {
            const std::optional<StoredBill> sub = findBill(s, it.key());
            // A linked bill already deleted had its effect undone at that time, so it must not be
            // undone again.
            if (!sub || sub->deleted) continue;
            deleteBill(s, sub->id);
            applyBill(s, sub->ownerId, sub->bill, -1);
        }
    }
    const long long type = stored.bill.value("type", Json(-1)).is_number() ? stored.bill["type"].get<long long>() : -1;
    if (type != 20 && type != 21) return;
    // Type 20 finds its source through "refundsid", type 21 through "bxsid"; both may be a number
    // or its text, and anything below 1 means no source.
    const Json sourceRef = extra.value(type == 20 ? "refundsid" : "bxsid", Json(-1));
    const long long sourceId = integerOf(sourceRef).value_or(-1);
    if (sourceId < 1) return;
    std::optional<StoredBill> source = findBill(s, std::to_string(sourceId));
    if (!source || source->deleted) return;
    Json bill = source->bill;
    Json sourceExtra = bill.value("extra", Json::object());
    if (!sourceExtra.is_object()) return;
    bool changed = false;
    for (const char* key : {"rfds", "bxs"}) {
        if (sourceExtra.contains(key) && sourceExtra[key].is_object() && sourceExtra[key].erase(stored.id) > 0)
            changed = true;
    }
    // Without this the source bill would be written again although nothing in it changed.
    if (!changed) return;
    bill["extra"] = sourceExtra;
    putBill(s, source->ownerId, bill);
}

// One push: waiting changes and deletions of one device, applied in one transaction.
Reply syncAll(Call& c, Store& s) {
    PushForm form = readPushForm(c);
    std::optional<Json>& v = form.v;
    if (!v || !v->is_object()) return Reply::error(400, "v must be a JSON object");
    Json bills = v->value("bills", Json::object());
    if (!bills.is_object()) return Reply::error(400, "bills must be an object");
    Json changes = Json::array();
    if (bills.contains("changelist")) {
        const Json& text = bills["changelist"];
        if (!text.is_string()) return Reply::error(400, "changelist must be the JSON text of a list");
        changes =
            json_input::parse(form.changelist ? *form.changelist : text.get_ref<const std::string&>(), "stand-in push");
        if (!changes.is_array())
            return Reply::error(400, "changelist must be the JSON text of a list, nested at most 128 deep");
    }
    Json dellist = bills.value("dellist", Json::array());
    if (!dellist.is_array()) return Reply::error(400, "dellist must be a list of ids");

    Json newIds = Json::array(), updateIds = Json::array(), confIds = Json::array(), delIds = Json::array();
    bool failed = false;
    // IMMEDIATE takes SQLite's write lock at the start, so no other connection can write between
    // looking up a bill and storing it.
    s.exec("BEGIN IMMEDIATE");
    try {
        // One version for each bill that may be written, taken at once; those left unused are
        // gaps, which a pull's version ranges pass over.
        long long version = changes.empty() ? 0 : s.nextIds(kBillVersions, (long long)changes.size());
        for (Json& bill : changes) {
            const std::optional<long long> id = bill.is_object() ? integerOf(bill.value("id", Json())) : std::nullopt;
            // A bill without "bookid" belongs to the default book, -1; one whose "bookid" can't be
            // read is refused below.
            const std::optional<long long> book = bill.is_object() ? integerOf(bill.value("bookid", Json(-1))) : -1;
            if (!id || *id <= 0 || !book || !canUseBook(s, c.userId, *book)) {
                failed = true;
                continue;
            }
            const std::optional<StoredBill> stored = findBill(s, std::to_string(*id));
            if (!stored) {
                // The owner is set from the session, whatever the pushed bill says.
                bill["userid"] = c.userId;
                // The number advances only on a write: with 11 to 13 reserved and the second of
                // three bills in conflict, the first gets 11, the third gets 12 and 13 stays
                // unused.
                putBill(s, c.userId, bill, version++);
                applyBill(s, c.userId, bill, +1);
                newIds.push_back(*id);
            } else if (stored->deleted) {
                // A tombstone wins over a late change: the bill isn't revived, and the device is
                // told that it is deleted.
                delIds.push_back(*id);
            } else if (!canUseBill(s, c.userId, *stored)) {
                confIds.push_back(*id);
            } else {
                const long long arriving = integerOf(bill.value("updatetime", Json(0))).value_or(0);
                // The later change wins and a tie goes to the arriving bill; a missing
                // "updatetime" counts as 0. An older arrival leaves the stored content alone, yet
                // its id is still reported as updated.
                if (arriving >= stored->updateTime) {
                    // Someone else with access to the bill may edit it, but it stays with its
                    // first owner, whose accounts are the ones adjusted.
                    bill["userid"] = stored->ownerId;
                    // The stored bill's effect is taken back before the new one is applied;
                    // otherwise both would count in the accounts.
                    applyBill(s, stored->ownerId, stored->bill, -1);
                    putBill(s, stored->ownerId, bill, version++);
                    applyBill(s, stored->ownerId, bill, +1);
                } else {
                    touchBill(s, stored->id);
                }
                updateIds.push_back(*id);
            }
        }
        for (const Json& raw : dellist) {
            const std::optional<long long> id = integerOf(raw);
            if (!id) {
                failed = true;
                continue;
            }
            const std::optional<StoredBill> stored = findBill(s, std::to_string(*id));
            if (stored && !stored->deleted && canUseBill(s, c.userId, *stored)) removeBill(s, *stored);
            // The id is reported whether or not a bill was removed for it, so one that is unknown
            // or already deleted also appears in the answer.
            delIds.push_back(*id);
        }
        s.exec("COMMIT");
    } catch (...) {
        s.exec("ROLLBACK");
        throw;
    }
    Json result = {{"new_ids", newIds}, {"update_ids", updateIds}, {"conf_ids", confIds}, {"del_ids", delIds}};
    if (failed) result["has_failed"] = true;
    return Reply::ok(Json{{"sync_result", Json{{"bill", result}}}});
}

Reply tagSyncAll(Call& c, Store& s) {
    const long long since = c.integer("lasttime", 0);
    Json update = Json::array();
    Json removed = Json::array();
    // The lower bound is inclusive, so a tag changed at exactly "lasttime" is sent again rather
    // than missed. Everything goes out in one answer, which is why "hasmore" is fixed at false.
    for (const Json& row : s.query("SELECT * FROM sync_tags WHERE userid=? AND updatetime>=? ORDER BY updatetime, id",
                                   {c.userId, since})) {
        if (row["deleted"].get<long long>() != 0) {
            removed.push_back(row["id"]);
        } else {
            Json tag = json_input::parse(row["body"].get_ref<const std::string&>(), "stand-in tag");
            if (tag.is_object()) update.push_back(tag);
        }
    }
    return Reply::ok(Json{{"update", update}, {"delete", removed}, {"hasmore", false}});
}

} // namespace routes_sync_impl

using namespace routes_sync_impl;

// The one tag store: the tag routes and the tag pull read and write it alike. A deleted tag
// stays as a tombstone so that the pull can hand out its deletion.
void ensureTagSchema(Store& s) {
    s.exec("CREATE TABLE IF NOT EXISTS sync_tags (id TEXT NOT NULL, userid TEXT NOT NULL, body TEXT NOT NULL, "
           "updatetime INTEGER NOT NULL, deleted INTEGER NOT NULL DEFAULT 0, sort INTEGER NOT NULL DEFAULT 0, "
           "PRIMARY KEY (userid, id))");
}

// Stores a new tag or replaces an existing one, clearing any tombstone. A tag without a text id is
// dropped silently. listTags locks the same mutex again while it is held here, so the mutex has to
// be recursive.
void putTag(Store& s, const std::string& userId, const Json& tag) {
    std::lock_guard lock(s.mutex());
    ensureTagSchema(s);
    const std::string id =
        tag.is_object() && tag.contains("id") && tag["id"].is_string() ? tag["id"].get<std::string>() : std::string();
    if (id.empty()) return;
    long long sort = 0;
    if (auto it = tag.find("sort"); it != tag.end() && integerOf(*it)) {
        sort = *integerOf(*it);
    } else {
        auto row = s.queryOne("SELECT sort FROM sync_tags WHERE userid=? AND id=? AND deleted=0", {userId, id});
        // Without a sort value of its own, a live tag keeps its place and a new or revived one
        // goes to the end: with three live tags it gets 3.
        sort = row ? (*row)["sort"].get<long long>() : (long long)listTags(s, userId).size();
    }
    Json body = tag;
    // The body carries the same sort value as the column, so readers of either see one order.
    body["sort"] = sort;
    s.run("INSERT OR REPLACE INTO sync_tags (id, userid, body, updatetime, deleted, sort) VALUES (?, ?, ?, ?, 0, ?)",
          {id, userId, body.dump(), nowMs(), sort});
}

// The tombstone is written even if the tag was never stored. Its fresh time lets tagSyncAll pick
// it up, and the empty body keeps nothing of the old tag.
void deleteTag(Store& s, const std::string& userId, const std::string& tagId) {
    std::lock_guard lock(s.mutex());
    ensureTagSchema(s);
    s.run("INSERT OR REPLACE INTO sync_tags (id, userid, body, updatetime, deleted, sort) VALUES (?, ?, '{}', ?, 1, 0)",
          {tagId, userId, nowMs()});
}

std::optional<Json> findTag(Store& s, const std::string& userId, const std::string& tagId) {
    if (userId.empty() || tagId.empty()) return std::nullopt;
    std::lock_guard lock(s.mutex());
    ensureTagSchema(s);
    auto row = s.queryOne("SELECT body FROM sync_tags WHERE userid=? AND id=? AND deleted=0", {userId, tagId});
    if (!row) return std::nullopt;
    Json tag = json_input::parse((*row)["body"].get_ref<const std::string&>(), "stand-in tag");
    if (!tag.is_object()) return std::nullopt;
    return tag;
}

std::vector<Json> listTags(Store& s, const std::string& userId) {
    std::lock_guard lock(s.mutex());
    ensureTagSchema(s);
    std::vector<Json> out;
    for (const Json& row :
         s.query("SELECT body FROM sync_tags WHERE userid=? AND deleted=0 ORDER BY sort, rowid", {userId})) {
        Json tag = json_input::parse(row["body"].get_ref<const std::string&>(), "stand-in tag");
        if (tag.is_object()) out.push_back(std::move(tag));
    }
    return out;
}

void setPullPageSize(Store& s, int size) {
    std::lock_guard lock(s.mutex());
    ensureSyncSchema(s);
    saveSetting(s, "pull_page_size", std::to_string(std::max(1, size)));
}

int pullPageSize(Store& s) {
    std::lock_guard lock(s.mutex());
    ensureSyncSchema(s);
    const std::string text = setting(s, "pull_page_size");
    if (text.empty()) return kDefaultPageSize;
    try {
        // At least 1 even if the stored value is lower, since pull needs room for a row to get on.
        return std::max(1, std::stoi(text));
    } catch (...) {
        return kDefaultPageSize;
    }
}

void registerSyncRoutes(StandinServer& server) {
    // Both tables are made before any route is added, because tagSyncAll and the page signing
    // query them without creating them.
    ensureSyncSchema(server.store());
    ensureTagSchema(server.store());
    server.addRoute("syncv2/pull", true, pull);
    server.addRoute("bill/syncall", true, syncAll);
    server.addRoute("tag/syncall", true, tagSyncAll);
}

} // namespace standin
