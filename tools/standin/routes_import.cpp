/*
 * Serves the bill import. submitfile checks an uploaded CSV, turns its rows into a preview and
 * stores that as a pending pack, and confirmresult either drops the pack or turns its rows into
 * bills, making the categories, accounts and tags they name. The pack record carries everything
 * between the two calls, and a second record with the content hash refuses the same file until the
 * pack is declined or deleted. packs lists the confirmed imports and deletepack takes one back
 * with its bills. Small lookup and conversion helpers come first, and registerImportRoutes hooks
 * the handlers to the server.
 */
#include "asset_balances.h"
#include "bill_store.h"
#include "routes_import_csv.h"
#include "standin_records.h"
#include "standin_routes.h"
#include "standin_seeds.h"
#include "standin_store.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace standin {

namespace routes_import_impl {

// The rows left out that an answer names one by one; the rest are counted.
constexpr size_t kRejectedNamed = 200;

// Object keys of import files: a fixed prefix and 32 hex digits, nothing that could name a path.
bool isImportKey(const std::string& key) {
    // Compiled once, on the first call. The digits may be of either case, but their count is
    // fixed: 31 or 33 of them fail, and so does a further slash or a file extension.
    static const std::regex pattern("^importfile/[0-9a-fA-F]{32}$");
    return std::regex_match(key, pattern);
}

// Lowercases its own copy of s but not the suffix, so callers must pass the suffix in lower case:
// "Bills.XLSX" ends with ".xlsx", while a suffix of ".XLSX" would never match. The size test must
// come first, since the subtraction would wrap around for a name shorter than the suffix.
bool endsWith(std::string s, const std::string& suffix) {
    for (char& ch : s)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Fingerprint for spotting a repeated file, built from the byte count and a 64-bit
// xor-and-multiply hash. A file of 1200 bytes gives "1200-" and 16 hex digits. Hashes already
// stored are compared with new ones, so a changed constant or format would make every earlier
// import look new.
std::string contentHash(const std::string& bytes) {
    unsigned long long h = 1469598103934665603ULL;
    for (unsigned char ch : bytes) {
        h ^= ch;
        h *= 1099511628211ULL;
    }
    // Holds 16 hex digits and the closing zero, 17 characters in all.
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016llx", h);
    return std::to_string(bytes.size()) + "-" + buf;
}

// The type code of a type name in any of the message tables; -1 for an unknown name.
int billType(const std::string& name) {
    // Each entry pairs a code with its English, simplified and traditional Chinese names; where
    // both scripts write a name alike, it stands once. The match is exact, including case and
    // spaces, so "expense" is unknown and its row is left out by submitfile.
    static const std::vector<std::pair<int, std::vector<std::string>>> names = {
        {0, {"Expense", "支出"}},
        {1, {"Income", "收入"}},
        {2, {"Transfer", "转账", "轉帳"}},
        {3, {"Repayment", "还款", "還款"}},
        {4, {"Debt - Receive Payment", "债务-收款", "債務-收款"}},
        {5, {"Reimb.", "报销", "報銷"}},
        {6, {"Debt - Borrow", "债务-借入", "債務-借入"}},
        {7, {"Debt - Lend", "债务-借出", "債務-借出"}},
        {9, {"Debt - Repayment", "债务-还款", "債務-還款"}},
        {10, {"Debt - Interest Expense", "债务-利息支出", "債務-利息支出"}},
        {11, {"Debt - Interest Income", "债务-利息收入", "債務-利息收入"}},
        {20, {"Refund", "退款"}},
        {21, {"Reimb. record", "报销记录", "報銷記錄"}},
    };
    for (const auto& [code, texts] : names)
        if (std::find(texts.begin(), texts.end(), name) != texts.end()) return code;
    return -1;
}

// The result is a bit set: 1 for nc, 2 for nb and 3 for both together. The whole cell is compared,
// so any other text, the empty cell included, gives 0, and submitfile then stores no flag.
int billFlag(const std::string& text) {
    if (text == "nc&nb" || text == "不计收支&预算" || text == "不計收支&預算") return 3;
    if (text == "nc" || text == "不计收支" || text == "不計收支") return 1;
    if (text == "nb" || text == "不计预算" || text == "不計預算") return 2;
    return 0;
}

// A text cell the exporter guarded against spreadsheet formulas loses its one apostrophe.
std::string unguard(const std::string& text) {
    // Only an apostrophe in front of one of these characters is a guard: "'=1+1" becomes "=1+1",
    // while "'tis" keeps its apostrophe. Just one is removed, so "''=x" stays as it is because its
    // second character is an apostrophe.
    if (text.size() >= 2 && text[0] == '\'' && std::string("=+-@\t\r").find(text[1]) != std::string::npos)
        return text.substr(1);
    return text;
}

// Cuts at each '#', drops empty parts and keeps the first of equal names, in the order of the
// text: "#food##trip#food" gives food and trip.
std::vector<std::string> splitTags(const std::string& text) {
    std::vector<std::string> out;
    size_t from = 0;
    // Equality is allowed because a text ending in '#' leaves from at the size; substr then gives
    // an empty part, no further '#' is found and the loop breaks.
    while (from <= text.size()) {
        const size_t at = text.find('#', from);
        const std::string part = text.substr(from, at == std::string::npos ? std::string::npos : at - from);
        if (!part.empty() && std::find(out.begin(), out.end(), part) == out.end()) out.push_back(part);
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return out;
}

// The caller's account of that name; -1 when there is none.
long long accountNamed(Store& s, const std::string& userId, const std::string& name) {
    // An empty cell means that no account was named, so it must not match an account whose name
    // happens to be empty. Otherwise the first record with exactly this name wins, and its id must
    // be numeric for stoll.
    if (name.empty()) return -1;
    for (const Record& a : listRecords(s, "asset", userId))
        if (a.body.value("name", std::string()) == name) return std::stoll(a.id);
    return -1;
}

// Whether the caller uploaded the object under key.
bool uploadedBy(Store& s, const std::string& key, const std::string& userId) {
    // The table is created here if need be, so that the query below works even before any owner
    // has been written. A key without a row counts as not uploaded by the caller.
    s.exec("CREATE TABLE IF NOT EXISTS object_owners (key TEXT PRIMARY KEY, owner TEXT NOT NULL)");
    auto row = s.queryOne("SELECT owner FROM object_owners WHERE key=?", {key});
    return row && (*row)["owner"].is_string() && (*row)["owner"].get<std::string>() == userId;
}

// The hash records are keyed by user and content, not by pack, so the one belonging to a pack is
// found by going through the user's hashes and comparing the pack id in the body. Without this
// step, submitfile would go on refusing the file after its import is gone.
void dropImportHash(Store& s, const std::string& userId, const std::string& packId) {
    for (const Json& row : s.query("SELECT id FROM records WHERE kind='importhash' AND owner=?", {userId})) {
        auto h = getRecord(s, "importhash", row["id"].get<std::string>());
        if (h && h->body.value("pack", std::string()) == packId) deleteRecord(s, "importhash", h->id);
    }
}

// Works on a copy and removes the fields kept for confirmresult and deletepack: the state, the
// bound account and the ids of the bills made. The stored record keeps them.
Json packOut(const Record& r) {
    Json p = r.body;
    p.erase("state");
    p.erase("assetid");
    p.erase("billids");
    return p;
}

// The category of a name in the tree (a sub-category under parent when given), made when
// missing; made ones are added to `made`.
long long categoryFor(Store& s, const std::string& tree, long long bookId, const std::string& owner, int type,
                      const std::string& name, long long parentId, Json& made) {
    // The parent is part of the match, so the same name under two parents gives two categories. A
    // top-level category is looked up and stored with parentid -1, and the level follows from
    // that: 2 under a real parent, otherwise 1.
    auto found = s.queryOne("SELECT id FROM categories WHERE tree=? AND type=? AND name=? AND parentid=?",
                            {tree, type, name, parentId});
    if (found) return (*found)["id"].get<long long>();
    const long long id = s.nextId("category");
    s.run("INSERT INTO categories (id, tree, bookid, owner, type, name, icon, sort, editable, parentid, level) "
          "VALUES (?,?,?,?,?,?,?,500,1,?,?)",
          {id, tree, bookId, owner, type, name, "cateic_other.png", parentId, parentId > 0 ? 2 : 1});
    auto row = s.queryOne("SELECT * FROM categories WHERE id=?", {id});
    // The client learns of the new category from this entry in the reply to confirmresult. Its
    // values repeat those of the INSERT above, so a change to one must be made in both.
    made.push_back(Json{{"id", id},
                        {"name", name},
                        {"type", type},
                        {"sort", 500},
                        {"icon", "cateic_other.png"},
                        {"userid", (*row)["owner"]},
                        {"editable", 1},
                        {"parentid", parentId},
                        {"level", parentId > 0 ? 2 : 1},
                        {"bookid", bookId}});
    return id;
}

// The resource host's pictures of the import screens: the platforms' icons and the tips' icons.
void registerImportPictures(StandinServer& server) {
    // Each entry holds only the inner shapes, drawn for a 48 by 48 view box; the loop below adds
    // the svg element around them.
    const std::pair<const char*, const char*> pictures[] = {
        {"res/import_alipay.svg",
         R"(<rect x="4" y="4" width="40" height="40" rx="10" fill="#1677FF"/><path d="M14 18h20M24 12v24M16 34c6-2 12-8 14-16" stroke="#fff" stroke-width="3.5" fill="none" stroke-linecap="round"/>)"},
        {"res/import_wechat.svg",
         R"(<rect x="4" y="4" width="40" height="40" rx="10" fill="#07C160"/><ellipse cx="21" cy="21" rx="10" ry="8" fill="#fff"/><ellipse cx="29" cy="29" rx="8" ry="6.5" fill="#fff" stroke="#07C160" stroke-width="2"/>)"},
        {"res/import_zelvo.svg",
         R"(<rect x="4" y="4" width="40" height="40" rx="10" fill="#2E98FF"/><path d="M16 10h11l7 7v21H16z" fill="#fff"/><path d="M25 32V21M20.5 25.5 25 21l4.5 4.5" stroke="#2E98FF" stroke-width="3" fill="none" stroke-linecap="round"/>)"},
        {"res/ic_import_success.svg",
         R"(<circle cx="24" cy="24" r="20" fill="#25B87A"/><path d="M14 24.5l7 7 13-14" stroke="#fff" stroke-width="4.5" fill="none" stroke-linecap="round" stroke-linejoin="round"/>)"},
        {"res/ic_import_mana.svg",
         R"(<rect x="6" y="8" width="36" height="32" rx="6" fill="#2E98FF"/><path d="M14 18h20M14 25h20M14 32h12" stroke="#fff" stroke-width="3.5" stroke-linecap="round"/>)"},
        {"res/ic_import_repeat_alert2.svg",
         R"(<path d="M24 5 44 40H4z" fill="#FF9138" stroke="#FF9138" stroke-width="4" stroke-linejoin="round"/><path d="M24 17v11" stroke="#fff" stroke-width="4.5" stroke-linecap="round"/><circle cx="24" cy="34" r="2.8" fill="#fff"/>)"},
        {"res/ic_import_repeat_how2.svg",
         R"(<circle cx="24" cy="24" r="20" fill="#8C62D1"/><path d="M18 19a6 6 0 1 1 8 5.7c-1.3.5-2 1.6-2 3v1.3" stroke="#fff" stroke-width="4" fill="none" stroke-linecap="round"/><circle cx="24" cy="35" r="2.6" fill="#fff"/>)"},
    };
    for (const auto& [path, shape] : pictures) {
        const std::string svg =
            std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">)") +
            shape + "</svg>";
        // The handler keeps its own copy of the finished text, because it runs for later requests,
        // when the loop's string no longer exists.
        server.addRawRoute("GET", path, [svg](const RecordedRequest&, Store&) {
            return RawReply{200, "image/svg+xml", svg};
        });
    }
    // The tutorials of the export and import pages on the documentation host.
    addHelpPages(server, {
                             {"export_guide_ios.html", "Export bills",
                              "Choose the books, dates, types and accounts, then Start Export. The file is a UTF-8 CSV "
                              "that spreadsheet programs open directly; a program that shows garbled text should "
                              "import it as UTF-8."},
                             {"other/import_guide2.html", "Import bills",
                              "Export the bills from the other platform, pick the file and its source, check the "
                              "preview and confirm. The history lists every import and deletes one with its bills."},
                         });
}

} // namespace routes_import_impl

// The record schema is set up before the routes, as their handlers read and write records. The
// platforms handler keeps a reference to the server, so the server must outlive its routes.
void registerImportRoutes(StandinServer& server) {
    using namespace routes_import_impl;
    ensureRecordSchema(server.store());
    registerImportPictures(server);

    // The icons are full addresses on the resource host.
    server.addRoute("import/platforms", true, [&server](Call&, Store&) {
        // The seed holds bare file names. Each becomes the base address, "res/" and the name, so
        // the base address has to end in a slash; an entry whose icon is not a string is left as
        // it is.
        Json list = seedImportPlatforms();
        for (Json& p : list)
            if (p["icon"].is_string()) p["icon"] = server.baseUrl() + "res/" + p["icon"].get<std::string>();
        return Reply::ok(Json{{"list", list}});
    });

    // First step of an import. It writes no bill, account or category; it stores only the preview
    // as a pending pack, which confirmresult reads back by its id. The checks run from the cheap
    // ones on the parameters to the reading of the file, and each failed one ends the request
    // before a pack is stored.
    server.addRoute("import/submitfile", true, [](Call& c, Store& s) {
        const std::string key = c.str("v");
        const std::string fileName = c.str("filename");
        const long long bookId = c.integer("bookid", -1);
        const long long assetId = c.integer("assetid", -1);
        if (!isImportKey(key)) return Reply::error(400, "The file key is not an import file key");
        // Judged by the file name alone. An Excel file under another name gets past this line and
        // has to pass the UTF-8 and header checks like any other content.
        if (endsWith(fileName, ".xls") || endsWith(fileName, ".xlsx"))
            return Reply::error(400, "Excel files (xls, xlsx) cannot be read here; export the bills as CSV");
        if (!canUseBook(s, c.userId, bookId)) return Reply::error(30404, "Book not found");
        // An account id of 0 or below means that no account was chosen, and the accounts then come
        // from the rows. A chosen one must belong to the caller.
        if (assetId > 0 && !ownRecord(s, "asset", textOf(assetId), c.userId))
            return Reply::error(30404, "Asset not found");
        auto bytes = getObject(s, key);
        // A missing object and one uploaded by someone else get the same answer, so the reply does
        // not tell whether another user's key exists.
        if (!bytes || !uploadedBy(s, key, c.userId)) return Reply::error(30404, "The uploaded file was not found");
        // The user is part of the key, so two users may import the same file. Name, book and
        // account are not: the same bytes under a new name or for another book still count as a
        // repeat.
        const std::string hashKey = c.userId + "|" + contentHash(*bytes);
        // The message of this error is itself JSON text, with its own inner code, so a client has
        // to parse it a second time.
        if (getRecord(s, "importhash", hashKey))
            return Reply::error(8888, Json{{"code", 8001}, {"msg", "This file was imported before"}}.dump());

        const bool chinese = wantsChinese(c);
        import_csv::CsvResult csv = import_csv::readCsv(*bytes, chinese);
        if (csv.refusal) return Reply::error(400, *csv.refusal);
        const auto& rows = csv.rows;
        // The size tests come before the cell is read, so an empty file or a short first line is
        // refused without touching a missing element. The header may have more than 18 columns,
        // while each data row below must have exactly 18.
        if (rows.empty() || rows[0].size() < 18 || rows[0][0] != "ID")
            return Reply::error(400, chinese ? "该文件不是本程序导出的 CSV 文件"
                                             : "The file is not a CSV export of this program");
        // Without a category tree the preview is still built, only without lists of new
        // categories; confirmresult is the one that refuses then.
        auto tree = categoryTreeFor(s, c.userId, bookId, chinese);
        Json bills = Json::array();
        Json newSpend = Json::array();
        Json newIncome = Json::array();
        Json newAccounts = Json::array();
        // The rows left out: the first ones named with their reason, all of them counted.
        Json rejected = Json::array();
        long long rejectedCount = 0;
        // The index counts from 0 with the header at 0, so the reported row is one higher: the
        // first data row has index 1 and is named as row 2. The list stops growing at
        // kRejectedNamed, while the count goes on; 250 bad rows give 200 entries and a count of
        // 250.
        auto reject = [&](size_t index, const std::string& en, const std::string& zh) {
            if (rejected.size() < kRejectedNamed)
                rejected.push_back(Json{{"row", index + 1}, {"reason", chinese ? zh : en}});
            ++rejectedCount;
        };
        int spendCount = 0, incomeCount = 0, transferCount = 0, baoxiaoCount = 0;
        long long seq = 0;
        for (size_t i = 1; i < rows.size(); ++i) {
            // A copy, because the guards are stripped in place and the parsed rows are const.
            std::vector<std::string> r = rows[i];
            if (r.size() == 1 && r[0].empty()) continue; // a blank line
            if (r.size() != 18) {
                const std::string n = std::to_string(r.size());
                reject(i, "The row has " + n + " columns; 18 are needed", "该行有 " + n + " 列，需要 18 列");
                continue;
            }
            // These are the free-text columns. The amounts are left alone, so a guarded "'-5" in
            // column 5 is not a number and its row is rejected.
            for (size_t k : {2, 3, 6, 7, 8, 9, 13, 15})
                r[k] = unguard(r[k]);
            const auto time = import_csv::strictTime(r[1]);
            const auto money = import_csv::plainAmount(r[5]);
            // An empty fee or coupon counts as 0, but one with unreadable text rejects the row.
            // The case is handled here because plainAmount refuses an empty text.
            const auto fee = r[11].empty() ? std::optional<double>(0) : import_csv::plainAmount(r[11]);
            const auto coupon = r[12].empty() ? std::optional<double>(0) : import_csv::plainAmount(r[12]);
            const int type = billType(r[4]);
            if (!time) {
                reject(i, "The time is no existing date and time of the years 1970 to 9999 (yyyy-MM-dd HH:mm:ss)",
                       "时间不是 1970 至 9999 年间存在的日期和时间（yyyy-MM-dd HH:mm:ss）");
                continue;
            }
            if (!money) {
                reject(i, "The amount is not a plain decimal number up to 90,000,000,000,000",
                       "金额不是不超过 90,000,000,000,000 的普通小数");
                continue;
            }
            if (!fee || !coupon) {
                reject(i, "The fee or coupon is not a plain decimal number", "手续费或优惠不是普通小数");
                continue;
            }
            if (type < 0) {
                reject(i, "The bill type is unknown", "账单类型无法识别");
                continue;
            }
            // Counted only after all the checks, so rejected rows do not show up here. Types
            // outside these groups, such as 20, are part of the pack's total count but of none of
            // the four partial ones.
            if (type == 0) ++spendCount;
            if (type == 1) ++incomeCount;
            if (type == 2 || type == 3) ++transferCount;
            if (type == 5) ++baoxiaoCount;
            const bool categorised = type == 0 || type == 1 || type == 5;
            const int cateType = type == 1 ? 1 : 0;
            // Column 3 is the sub-category and column 2 its parent. "Food" and "Lunch" give
            // catename Lunch with parentname Food; "Food" and an empty cell give catename Food and
            // no parent.
            const std::string cate = r[3].empty() ? r[2] : r[3];
            if (categorised && tree && !cate.empty()) {
                const bool known =
                    s.queryOne("SELECT id FROM categories WHERE tree=? AND type=? AND name=?", {*tree, cateType, cate})
                        .has_value();
                Json& list = cateType == 0 ? newSpend : newIncome;
                if (!known && std::find(list.begin(), list.end(), Json(cate)) == list.end()) list.push_back(cate);
            }
            for (size_t k : {7, 8}) {
                // With an account chosen for the import, confirmresult ignores the source name of
                // anything but types 2 and 3, so that name is not announced as a new account. An
                // expense from "Cash" adds nothing here then, while a transfer from "Cash" does.
                if (assetId > 0 && k == 7 && type != 2 && type != 3) continue;
                const std::string& name = r[k];
                if (!name.empty() && accountNamed(s, c.userId, name) < 0 &&
                    std::find(newAccounts.begin(), newAccounts.end(), Json(name)) == newAccounts.end())
                    newAccounts.push_back(name);
            }
            Json extra = Json::object();
            // Fee and coupon are stored as one net value: a fee of 2 and a coupon of 0.5 give 1.5,
            // and a coupon larger than the fee gives a negative number. Zero is not stored.
            if (const double net = *fee - *coupon; net != 0) extra["transfee"] = net;
            if (const int flag = billFlag(r[14])) extra["flag"] = flag;
            // The file gives one currency and one amount, so all three currency and value pairs
            // are filled alike, with no conversion.
            if (!r[6].empty())
                extra["curr"] =
                    Json{{"ss", r[6]}, {"sv", *money}, {"ts", r[6]}, {"tv", *money}, {"bs", r[6]}, {"bv", *money}};
            // A row of the preview, not yet a bill. Its id is a running number within the pack,
            // counting accepted rows only; confirmresult gives the real bill id. Account, category
            // and tag names stay as text until then.
            bills.push_back(Json{{"id", ++seq},
                                 {"type", type},
                                 {"time", *time},
                                 {"userid", c.userId},
                                 {"money", *money},
                                 {"status", 1},
                                 {"cateid", -1},
                                 {"catename", categorised ? Json(cate) : Json(nullptr)},
                                 {"parentname", categorised && !r[3].empty() ? Json(r[2]) : Json(nullptr)},
                                 {"remark", r[9]},
                                 {"fromact", r[7]},
                                 {"targetact", r[8]},
                                 {"tagstr", r[15]},
                                 {"extra", extra}});
        }
        const int counts[3] = {spendCount, incomeCount, transferCount};
        Record pack;
        // The id comes from a counter and is numeric text, as both the body here and the packid of
        // the bills convert it back with stoll.
        pack.id = textOf(s.nextId(kPackIds));
        pack.owner = c.userId;
        pack.bookId = bookId;
        pack.sort = nowSeconds();
        pack.body = Json{{"id", std::stoll(pack.id)},
                         {"name", fileName},
                         {"time", nowSeconds()},
                         {"count", bills.size()},
                         {"spend_count", counts[0]},
                         {"income_count", counts[1]},
                         {"transfer_count", counts[2]},
                         {"baoxiao_count", baoxiaoCount},
                         {"new_accounts", newAccounts},
                         {"billlist", bills},
                         {"new_spend_cates", newSpend},
                         {"new_income_cates", newIncome},
                         {"info", Json{{"name", fileName}}},
                         {"rejected", rejected},
                         {"rejected_count", rejectedCount},
                         {"state", "pending"},
                         {"assetid", assetId},
                         {"billids", Json::array()}};
        putRecord(s, "importpack", pack);
        // A file of which nothing can be imported may come again once mended.
        if (!bills.empty()) putRecord(s, "importhash", Record{hashKey, c.userId, -1, 0, Json{{"pack", pack.id}}});
        return Reply::ok(Json{{"pack", packOut(pack)}});
    });

    // Second step of an import: v=1 carries it out, and any other value declines it. Both need a
    // pending pack of the caller.
    server.addRoute("import/confirmresult", true, [](Call& c, Store& s) {
        auto pack = ownRecord(s, "importpack", c.str("did"), c.userId);
        // Once confirmed, a pack is "done" and is answered like an unknown one, so repeating the
        // call cannot make its bills a second time.
        if (!pack || pack->body.value("state", std::string()) != "pending")
            return Reply::error(30404, "Import not found");
        Json made = Json::array();
        if (c.integer("v", 0) == 1 && pack->body.value("billlist", Json::array()).empty())
            return Reply::error(400, "The import holds no bill");
        // Declining removes the pack and its hash together, so the same file can be submitted
        // again at once.
        if (c.integer("v", 0) != 1) {
            deleteRecord(s, "importpack", pack->id);
            dropImportHash(s, c.userId, pack->id);
            return Reply::ok(Json{{"cates", made}});
        }
        // Looked up again, because the book may have changed since the file was submitted.
        auto tree = categoryTreeFor(s, c.userId, pack->bookId, wantsChinese(c));
        if (!tree) return Reply::error(30404, "Book not found");
        // New categories take the owner of one already in the tree, which in another user's book
        // need not be the caller. The caller is used only when the tree has no category yet.
        auto ownerRow = s.queryOne("SELECT owner FROM categories WHERE tree=? LIMIT 1", {*tree});
        const std::string owner = ownerRow ? (*ownerRow)["owner"].get<std::string>() : c.userId;
        Json ids = Json::array();
        const long long now = nowSeconds();
        const long long bound = jsonInt(pack->body.value("assetid", Json(-1)), -1);
        // Accounts named in the file and unknown to the caller are made now.
        auto accountFor = [&](const std::string& name) -> long long {
            if (name.empty()) return -1;
            const long long found = accountNamed(s, c.userId, name);
            if (found > 0) return found;
            // Starts with a balance of 0, which applyBill then moves with each bill. As the name
            // is looked up before anything is made, rows that share a name share the account.
            return putAsset(s, c.userId, Json{{"name", name}, {"type", 1}, {"stype", 12}, {"money", 0}});
        };
        // Returns the id of the caller's tag with this name and makes one when there is none. The
        // new tag is bound to no book and no group.
        auto tagFor = [&](const std::string& name) -> std::string {
            for (const Json& t : listTags(s, c.userId))
                if (t.value("name", std::string()) == name) return t.value("id", std::string());
            const std::string id = "t" + Store::randomHex(8);
            putTag(s, c.userId,
                   Json{{"id", id},
                        {"groupid", nullptr},
                        {"name", name},
                        {"bookid", nullptr},
                        {"userid", c.userId},
                        {"color", nullptr},
                        {"createtime", now},
                        {"updatetime", now},
                        {"status", 1}});
            return id;
        };
        for (const Json& b : pack->body["billlist"]) {
            const int type = int(jsonInt(b["type"]));
            Json cateid = nullptr;
            const std::string name =
                b.value("catename", Json(nullptr)).is_string() ? b["catename"].get<std::string>() : "";
            const int cateType = type == 1 ? 1 : 0;
            // Only categorised rows carry a name; the others keep a null cateid. The parent has to
            // be found or made first, since its id is needed both to look up the sub-category and
            // to store it.
            if (!name.empty()) {
                long long parent = -1;
                if (b["parentname"].is_string() && !b["parentname"].get<std::string>().empty())
                    parent = categoryFor(s, *tree, pack->bookId, owner, cateType, b["parentname"].get<std::string>(),
                                         -1, made);
                cateid = categoryFor(s, *tree, pack->bookId, owner, cateType, name, parent, made);
            }
            const std::string from = b.value("fromact", std::string());
            const std::string target = b.value("targetact", std::string());
            long long assetid = -1, fromid = -1, targetid = -1;
            // Types 2 and 3 move money between two accounts and use fromid and targetid; the rest
            // have only assetid. The account chosen at submission wins over the name in the row,
            // but not for these two types.
            if (type == 2 || type == 3) {
                fromid = accountFor(from);
                targetid = accountFor(target);
            } else {
                assetid = bound > 0 ? bound : accountFor(from);
            }
            Json extra = b.value("extra", Json::object());
            if (!extra.is_object()) extra = Json::object();
            Json tagIds = Json::array();
            for (const std::string& t : splitTags(b.value("tagstr", std::string())))
                tagIds.push_back(tagFor(t));
            if (!tagIds.empty()) extra["tags"] = tagIds;
            Json bill = {{"id", newServerBillId(s)},
                         {"userid", c.userId},
                         {"bookid", pack->bookId},
                         {"type", type},
                         {"remark", b["remark"].is_string()
                                        ? Json(import_csv::cutRemark(b["remark"].get<std::string>()))
                                        : b["remark"]},
                         {"money", b["money"]},
                         {"status", 1},
                         {"cateid", cateid},
                         {"time", b["time"]},
                         {"createtime", now},
                         {"updatetime", now},
                         {"assetid", assetid},
                         {"fromid", fromid},
                         {"targetid", targetid},
                         {"fromact", from.empty() ? Json(nullptr) : Json(from)},
                         {"targetact", target.empty() ? Json(nullptr) : Json(target)},
                         {"packid", std::stoll(pack->id)},
                         {"platform", 0}};
            // A bill without fee, flag, currency or tags gets no extra field at all.
            if (!extra.empty()) bill["extra"] = extra;
            putBill(s, c.userId, bill);
            // The imported bills move their accounts as any bill does.
            applyBill(s, c.userId, bill, +1);
            // deletepack finds the bills of this import through these ids alone.
            ids.push_back(bill["id"]);
        }
        // Set only after the loop has made all the bills. From here on the pack appears in packs
        // and can no longer be confirmed or declined.
        pack->body["state"] = "done";
        pack->body["billids"] = ids;
        putRecord(s, "importpack", *pack);
        return Reply::ok(Json{{"cates", made}});
    });

    server.addRoute("import/packs", true, [](Call& c, Store& s) {
        Json list = Json::array();
        for (const Record& r : listRecords(s, "importpack", c.userId)) {
            // Pending packs are previews nobody has confirmed yet, so the history leaves them out.
            if (r.body.value("state", std::string()) != "done") continue;
            Json p = packOut(r);
            // The rows are emptied in the reply only, which keeps a long history small; the counts
            // remain.
            p["billlist"] = Json::array();
            list.push_back(p);
        }
        return Reply::ok(Json{{"list", list}});
    });

    // Takes an import back. A pending pack can be deleted too: its list of bill ids is still
    // empty, so only the pack and its hash go.
    server.addRoute("import/deletepack", true, [](Call& c, Store& s) {
        auto pack = ownRecord(s, "importpack", c.str("did"), c.userId);
        if (!pack) return Reply::error(30404, "Import not found");
        for (const Json& id : pack->body.value("billids", Json::array())) {
            // The bill is read before it is deleted, since its stored form is needed to reverse
            // the balances. That form, and not the row of the file, is what counts: an amount
            // changed from 10 to 15 after the import is reversed as 15. A bill already marked
            // deleted is not reversed here.
            const std::optional<StoredBill> b = findBill(s, jsonText(id));
            if (b && !b->deleted) applyBill(s, b->ownerId, b->bill, -1);
            deleteBill(s, jsonText(id));
        }
        deleteRecord(s, "importpack", pack->id);
        // The file may be imported again.
        dropImportHash(s, c.userId, pack->id);
        return Reply::ok();
    });

    // Stores a token under a random id for the caller, with the kind, the location and an expiry
    // 3600 seconds, or one hour, ahead. A missing dt reads as 0 and is refused.
    server.addRoute("common/uploadtoken", true, [](Call& c, Store& s) {
        const long long kind = c.integer("dt", 0);
        if (kind < 1 || kind > 3) return Reply::error(400, "dt must be 1, 2 or 3");
        Record t;
        t.id = Store::randomHex(16);
        t.owner = c.userId;
        t.body = Json{{"kind", kind}, {"location", c.str("location")}, {"expires", nowSeconds() + 3600}};
        putRecord(s, "uploadtoken", t);
        return Reply::ok(Json{{"v", t.id}});
    });
}

} // namespace standin
