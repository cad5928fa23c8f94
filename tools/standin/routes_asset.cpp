#include "asset_balances.h"
#include "bill_store.h"
#include "plan_schedule.h"
#include "standin_records.h"
#include "standin_routes.h"
#include "standin_seeds.h"
#include "standin_store.h"

#include "utils/json_input.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace standin {

namespace routes_asset_impl {

Reply assetNotFound() { return Reply::error(30404, "Asset not found"); }

// An asset as the client reads it, with the plans of a card under "installs".
Json assetOut(Store& s, const Record& r, bool withPlans) {
    // The position comes from the record and is written over whatever the body holds, because the
    // record's value is the one a reorder and a new account set.
    Json a = wholeAsset(r.body, r.sort);
    a["sort"] = r.sort;
    if (withPlans) {
        Json installs = Json::array();
        for (const Record& p : listRecords(s, "installment", r.owner)) {
            // A plan without an assetid reads as -1 and so matches no real account, while a plan
            // without a status counts as 1 and is listed. Plans with another status are left out.
            if (jsonInt(p.body.value("assetid", Json(-1)), -1) == jsonInt(a["id"]) &&
                jsonInt(p.body.value("status", Json(1)), 1) == 1)
                installs.push_back(p.body);
        }
        // The key is absent when no plan matches, so a reader must not expect an empty list here.
        if (!installs.empty()) a["installs"] = installs;
    }
    return a;
}

// Characters of a UTF-8 text (code points).
size_t charCount(const std::string& text) {
    // Counts the bytes that start a character and skips continuation bytes, which have the bit
    // pattern 10xxxxxx. For "é", stored as C3 A9, C3 masks to C0 and is counted, A9 masks to 80
    // and is skipped, giving 1. The length limits below therefore treat a Chinese character like a
    // Latin letter. The text is not checked for being valid UTF-8.
    size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Moves both ends inward past spaces, tabs and line breaks and keeps blanks inside the text. For "
// ab " the ends stop at 2 and 4, which leaves "ab". A text of blanks only makes the ends meet and
// gives an empty string.
std::string trimmed(const std::string& text) {
    const auto blank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    size_t b = 0;
    size_t e = text.size();
    while (b < e && blank(text[b]))
        ++b;
    while (e > b && blank(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

// Name comes from the body, the other fields from the record itself. Position is therefore right
// after a reorder, which changes g.sort alone.
Json groupOut(const Record& g) {
    return Json{{"groupid", g.id}, {"name", g.body.value("name", Json(""))}, {"sort", g.sort}, {"userid", g.owner}};
}

// Builds a bill but does not store it: the caller fills in category, remark or the second account
// and then calls putBill. A bill id is drawn from the server's counter on each call, so call this
// only once the request has passed its checks. The value -1 in fromid and targetid means that no
// account is named there, and money is expected without a sign because the type carries the
// direction.
Json newBill(Store& s, const std::string& owner, long long bookId, int type, double money, long long assetId) {
    const long long now = nowSeconds();
    return Json{{"id", newServerBillId(s)},
                {"userid", owner},
                {"bookid", bookId},
                {"type", type},
                {"remark", nullptr},
                {"money", money},
                {"status", 1},
                {"cateid", nullptr},
                {"time", now},
                {"createtime", now},
                {"updatetime", now},
                {"assetid", assetId},
                {"fromid", -1},
                {"targetid", -1},
                {"images", Json::array()},
                {"platform", 0}};
}

// Either mark is enough: type 5, or one of the subtypes 51 (borrowed) and 52 (lent). Missing
// fields read as 0 and match neither.
bool isDebtOrLoan(const Json& asset) {
    const long long stype = jsonInt(asset.value("stype", Json(0)));
    return jsonInt(asset.value("type", Json(0))) == 5 || stype == 51 || stype == 52;
}

} // namespace routes_asset_impl

void registerAssetRoutes(StandinServer& server) {
    using namespace routes_asset_impl;
    // The handlers below read and write records, so the tables have to be in place before a
    // request can reach one of them.
    ensureRecordSchema(server.store());

    server.addRoute("asset/list", true, [](Call& c, Store& s) {
        // Without a parameter the normal accounts (0) are listed. The values used here are 1 for a
        // settled debt or loan and 2 for a hidden account, so a client asks for status 2 to fill
        // its hidden page.
        const long long status = c.integer("status", 0);
        Json list = Json::array();
        for (const Record& r : listRecords(s, "asset", c.userId)) {
            if (jsonInt(r.body.value("status", Json(0))) == status) list.push_back(assetOut(s, r, true));
        }
        Json groups = Json::array();
        for (const Record& g : listRecords(s, "assetgroup", c.userId))
            groups.push_back(groupOut(g));
        return Reply::ok(Json{{"list", list}, {"groups", groups}});
    });

    server.addRoute("asset/listloan", true, [](Call& c, Store& s) {
        // The fallback -1 differs from the 0 that an account without a subtype reads as, so a
        // request without "t" does not pick up the ordinary accounts.
        const long long stype = c.integer("t", -1);
        const long long status = c.integer("status", 0);
        Json list = Json::array();
        for (const Record& r : listRecords(s, "asset", c.userId)) {
            if (jsonInt(r.body.value("stype", Json(0))) == stype && jsonInt(r.body.value("status", Json(0))) == status)
                list.push_back(assetOut(s, r, false));
        }
        return Reply::ok(Json{{"list", list}});
    });

    server.addRoute("asset/submit", true, [](Call& c, Store& s) {
        // Creates an account, or edits one when v carries a positive id. "extra" can add the
        // opening bill of a new debt or loan, and "diffparams" can add a bill for the balance
        // difference of an edit. The two cases exclude each other through oldMoney. Every refusal
        // comes before the first bill is written, and the account itself is stored last.
        auto v = c.json("v");
        if (!v || !v->is_object()) return Reply::error(400, "v must be a JSON object");
        const auto extra = c.json("extra");
        const auto diff = c.json("diffparams");
        const long long id = jsonInt(v->value("id", Json(-1)), -1);
        Record r;
        // Filled only for an edit, so besides holding the former balance it tells the two cases
        // apart in the rest of the handler.
        std::optional<double> oldMoney;
        if (id > 0) {
            auto old = ownRecord(s, "asset", textOf(id), c.userId);
            if (!old) return assetNotFound();
            r = *old;
            oldMoney = jsonNum(r.body.value("money", Json(0.0)));
        } else {
            r.id = textOf(s.nextId("asset"));
            r.owner = c.userId;
            // Positions count from 0, so the number of existing accounts puts the new one at the
            // end: with three accounts at 0, 1 and 2 it gets 3.
            r.sort = listRecords(s, "asset", c.userId).size();
        }
        Json asset = *v;
        // Id and owner are taken from the record and the session, whatever v says. Otherwise the
        // body could name a different account than the record it is stored under.
        asset["id"] = std::stoll(r.id);
        asset["userid"] = c.userId;
        if (!oldMoney) {
            asset["createtime"] = nowSeconds();
        } else {
            // An edit changes what the form holds; the account's age, place and group stay.
            for (const char* key : {"createtime", "sort", "groupid"}) {
                // A key the stored account lacks is erased from the new body as well, so an edit
                // cannot bring in a group or position through the form. Groups change through the
                // asset_group routes and positions through asset/reorder.
                if (r.body.contains(key))
                    asset[key] = r.body[key];
                else
                    asset.erase(key);
            }
        }
        // Must stay ahead of the bill code, which takes the absolute value or the difference in
        // cents of this number.
        if (!std::isfinite(jsonNum(asset.value("money", Json(0.0))))) return Reply::error(400, "money is not a number");
        r.body = asset;
        Json reply = Json::object();
        if (extra && extra->is_object()) {
            const long long bookId = jsonInt(extra->value("bookid", Json(-1)), -1);
            if (!canUseBook(s, c.userId, bookId)) return Reply::error(30404, "Book not found");
            // The record's book changes only when "extra" is sent; otherwise an edit keeps the
            // book it had.
            r.bookId = bookId;
            if (!oldMoney && isDebtOrLoan(asset)) {
                // The opening bill: borrowed money comes in, lent money goes out.
                const bool debt = jsonInt(asset.value("stype", Json(51))) == 51;
                // An account of 0 or below means that no account took part. The opening bill is
                // still written, with that value in targetid or fromid.
                const long long account = jsonInt(extra->value("accountId", Json(-1)), -1);
                if (account > 0 && !ownRecord(s, "asset", textOf(account), c.userId)) return assetNotFound();
                // The debt in assetid, the account in targetid (borrowed) or fromid (lent).
                Json bill = newBill(s, c.userId, bookId, debt ? 6 : 7,
                                    std::fabs(jsonNum(asset.value("money", Json(0.0)))), std::stoll(r.id));
                bill[debt ? "targetid" : "fromid"] = account;
                if (extra->contains("remark")) bill["remark"] = (*extra)["remark"];
                if (extra->contains("images")) bill["images"] = (*extra)["images"];
                putBill(s, c.userId, bill);
                // The form set the debt's own balance; the account moves as the bill says.
                Json accountSide = bill;
                // Clearing assetid in a copy keeps applyBill away from the debt, whose balance
                // already came with the form. Borrowing 500 into account 7 as debt 12 stores a
                // type 6 bill with assetid 12 and targetid 7, but the copy that is applied names
                // only account 7. The stored and returned bill keeps both.
                accountSide["assetid"] = -1;
                applyBill(s, c.userId, accountSide, +1);
                reply["bill"] = bill;
            }
        }
        if (diff && diff->is_object() && oldMoney) {
            // Comparing in cents keeps tiny floating-point differences from producing a bill.
            // Going from 100.00 to 87.50 gives 8750 - 10000 = -1250, hence a bill of type 0 over
            // 12.50; a rise gives type 1. No applyBill follows, since the submitted balance
            // already contains the difference.
            const long long delta = toCents(jsonNum(asset.value("money", Json(0.0)))) - toCents(*oldMoney);
            if (delta != 0) {
                // The bill goes into its category's book; a category the user cannot use is refused.
                const long long cate = jsonInt(diff->value("cateid", Json(-1)), -1);
                // Stays -1, meaning no book, when the request names no category.
                long long bookId = -1;
                if (cate > 0) {
                    if (!categoryUsable(s, c.userId, cate)) return Reply::error(30404, "Category not found");
                    if (auto row = s.queryOne("SELECT bookid FROM categories WHERE id=?", {cate}))
                        bookId = (*row)["bookid"].get<long long>();
                }
                Json bill = newBill(s, c.userId, bookId, delta > 0 ? 1 : 0, double(delta > 0 ? delta : -delta) / 100.0,
                                    std::stoll(r.id));
                bill["cateid"] = cate;
                bill["remark"] = diff->value("remark", Json(nullptr));
                bill["extra"] = Json{{"flag", jsonInt(diff->value("billflag", Json(0)))}};
                putBill(s, c.userId, bill);
                reply["bill"] = bill;
            }
        }
        // Written after the bills so that a refused category or account returns with the account
        // unchanged.
        putRecord(s, "asset", r);
        reply["asset"] = assetOut(s, r, false);
        return Reply::ok(reply);
    });

    server.addRoute("asset/deletecheck", true, [](Call& c, Store& s) {
        // Changes nothing. It only tells the client how many plans and repeating tasks name the
        // account, so that it can warn before asset/delete.
        auto r = ownRecord(s, "asset", c.str("did"), c.userId);
        if (!r) return assetNotFound();
        const long long id = std::stoll(r->id);
        int installs = 0;
        for (const Record& p : listRecords(s, "installment", c.userId)) {
            // Plans are counted whatever their status, unlike in assetOut, which shows only those
            // with status 1.
            if (jsonInt(p.body.value("assetid", Json(-1)), -1) == id) ++installs;
        }
        int tasks = 0;
        for (const Record& t : listRecords(s, "repeattask", c.userId)) {
            const Json data = t.body.value("data", Json::object());
            // A task counts once even when the account appears in more than one of the three
            // fields, for example as source and target. Tasks whose data is not an object are
            // passed over.
            if (data.is_object() && (jsonInt(data.value("assetid", Json(-1)), -1) == id ||
                                     jsonInt(data.value("fromid", Json(-1)), -1) == id ||
                                     jsonInt(data.value("targetid", Json(-1)), -1) == id))
                ++tasks;
        }
        return Reply::ok(Json{{"installcount", installs}, {"repeatcount", tasks}});
    });

    server.addRoute("asset/delete", true, [](Call& c, Store& s) {
        auto r = ownRecord(s, "asset", c.str("did"), c.userId);
        if (!r) return assetNotFound();
        const long long id = std::stoll(r->id);
        // The bills that cannot live without the account go; the others lose it. No balance moves.
        for (const StoredBill& b : listBillsOfOwner(s, c.userId)) {
            // Missing fields read as -1. Account ids are positive, so an absent link cannot match
            // the account being deleted.
            const long long type = jsonInt(b.bill.value("type", Json(-1)), -1);
            const long long asset = jsonInt(b.bill.value("assetid", Json(-1)), -1);
            const long long from = jsonInt(b.bill.value("fromid", Json(-1)), -1);
            const long long target = jsonInt(b.bill.value("targetid", Json(-1)), -1);
            if (asset != id && from != id && target != id) continue;
            // The role of the account decides, not only the bill type. Deleting debt 12 removes
            // its type 6 bill, where assetid is 12. Deleting account 7, which received that money
            // as targetid, keeps the bill and only turns targetid into -1, because the debt still
            // needs it.
            const bool debtBill = asset == id && (type == 4 || type == 6 || type == 7 || type == 9);
            const bool interest = from == id && (type == 10 || type == 11);
            // A transfer has no meaning with one side gone, so it is removed whichever end the
            // account was.
            const bool transfer = (type == 2 || type == 3) && (from == id || target == id);
            if (debtBill || interest || transfer) {
                deleteBill(s, b.id);
                continue;
            }
            Json bill = b.bill;
            // All three fields are cleared, since one bill can name the account more than once.
            for (const char* key : {"assetid", "fromid", "targetid"}) {
                if (jsonInt(bill.value(key, Json(-1)), -1) == id) bill[key] = -1;
            }
            putBill(s, b.ownerId, bill);
        }
        // Comes last, when no stored bill of the caller points at the account any longer.
        deleteRecord(s, "asset", r->id);
        return Reply::ok();
    });

    server.addRoute("asset/visible", true, [](Call& c, Store& s) {
        auto r = ownRecord(s, "asset", c.str("did"), c.userId);
        if (!r) return assetNotFound();
        // A switch between two states: 2 (hidden) goes back to 0, anything else except 1 becomes
        // 2. Status 1 is refused because the same field records that a debt or loan is settled,
        // and hiding it would overwrite that.
        const long long status = jsonInt(r->body.value("status", Json(0)));
        if (status == 1) return Reply::error(400, "A settled debt or loan cannot be hidden");
        r->body["status"] = status == 2 ? 0 : 2;
        putRecord(s, "asset", *r);
        return Reply::ok();
    });

    server.addRoute("asset/reorder", true, [](Call& c, Store& s) {
        auto v = c.json("v");
        if (!v || !v->is_array()) return Reply::error(400, "v must be a JSON list of asset ids");
        // First pass: every id is looked up before any position is written, so one unknown id
        // leaves the old order intact.
        std::vector<Record> records;
        for (const Json& id : *v) {
            auto r = ownRecord(s, "asset", jsonText(id), c.userId);
            if (!r) return assetNotFound();
            records.push_back(*r);
        }
        long long sort = 0;
        for (Record& r : records) {
            // Positions follow the list, so [5, 3, 9] gives account 5 position 0, account 3
            // position 1 and account 9 position 2. Accounts not in the list keep their position.
            // The body's copy is updated too, because asset/submit carries the body's "sort" over
            // on an edit.
            r.sort = sort++;
            r.body["sort"] = r.sort;
            putRecord(s, "asset", r);
        }
        return Reply::ok();
    });

    server.addRoute("asset/finish", true, [](Call& c, Store& s) {
        auto r = ownRecord(s, "asset", c.str("did"), c.userId);
        if (!r) return assetNotFound();
        if (!isDebtOrLoan(r->body)) return Reply::error(400, "Only a debt or loan can be settled");
        // A missing or empty "v" reopens the account; any other text is read as the day on which
        // it was settled.
        const bool finish = c.field("v") && !c.str("v").empty();
        if (finish) {
            // "v" is the finish day, yyyy-MM-dd; its local midnight becomes extra.ftime.
            std::tm tm{};
            const std::string v = c.str("v");
            if (std::sscanf(v.c_str(), "%d-%d-%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday) != 3 || tm.tm_mon < 1 ||
                tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_mday > 31)
                return Reply::error(400, "v must be a date yyyy-MM-dd");
            // std::tm counts years from 1900 and months from 0, so 2024-03-05 becomes 124, 2 and
            // 5. The range checks above work on the values as typed and must come before this.
            // With tm_isdst at -1, mktime finds out by itself whether summer time applies on that
            // day.
            tm.tm_year -= 1900;
            tm.tm_mon -= 1;
            tm.tm_isdst = -1;
            Json extra = r->body.value("extra", Json::object());
            // "extra" may be stored as an object or as JSON text. Both end up as an object, so the
            // other keys in it survive, and anything unreadable starts again as an empty object.
            if (extra.is_string()) extra = json_input::parse(extra.get<std::string>(), "stand-in asset extra");
            if (!extra.is_object()) extra = Json::object();
            extra["ftime"] = static_cast<long long>(std::mktime(&tm));
            r->body["extra"] = extra;
        }
        // A reopen keeps the finish time.
        r->body["status"] = finish ? 1 : 0;
        putRecord(s, "asset", *r);
        return Reply::ok();
    });

    // This route and the next are registered with false and answer from seed data alone; neither
    // reads the caller's id or the store.
    server.addRoute("asset/banklist", false, [](Call&, Store&) { return Reply::ok(Json{{"list", seedBanks()}}); });
    server.addRoute("asset/typelist", false, [](Call& c, Store&) {
        return Reply::ok(Json{{"list", seedAssetTypes(wantsChinese(c))}});
    });

    // ---- asset groups ----

    server.addRoute("asset_group/list", true, [](Call& c, Store& s) {
        Json list = Json::array();
        for (const Record& g : listRecords(s, "assetgroup", c.userId))
            list.push_back(groupOut(g));
        return Reply::ok(Json{{"list", list}});
    });

    server.addRoute("asset_group/submit", true, [](Call& c, Store& s) {
        // Trimming comes first, so blanks at the ends neither help to reach the minimum of 2 nor
        // make two names differ.
        const std::string name = trimmed(c.str("name"));
        if (charCount(name) < 2) return Reply::error(400, "Group name must be at least 2 characters");
        if (charCount(name) > 32) return Reply::error(400, "Group name cannot exceed 32 characters");
        Record g;
        // The presence of groupid, not its value, selects renaming; an empty or unknown one is
        // answered with "not found" instead of creating a group.
        if (c.field("groupid")) {
            auto old = ownRecord(s, "assetgroup", c.str("groupid"), c.userId);
            if (!old) return Reply::error(30404, "Group not found");
            for (const Record& other : listRecords(s, "assetgroup", c.userId)) {
                // The group itself is left out of the comparison, so saving it under its present
                // name is accepted. Names are compared exactly, upper and lower case being
                // different.
                if (other.id != old->id && other.body.value("name", std::string()) == name)
                    return Reply::error(400, "A group with the same name already exists");
            }
            g = *old;
        } else {
            for (const Record& other : listRecords(s, "assetgroup", c.userId)) {
                if (other.body.value("name", std::string()) == name)
                    return Reply::error(400, "A group with the same name already exists");
            }
            // Group ids are text with a random part, while account ids are numbers. Code that
            // handles groupid must not convert it to an integer.
            g.id = "ag" + Store::randomHex(8);
            g.owner = c.userId;
            g.sort = listRecords(s, "assetgroup", c.userId).size();
        }
        g.body["name"] = name;
        putRecord(s, "assetgroup", g);
        return Reply::ok(groupOut(g));
    });

    server.addRoute("asset_group/delete", true, [](Call& c, Store& s) {
        auto g = ownRecord(s, "assetgroup", c.str("groupid"), c.userId);
        if (!g) return Reply::error(30404, "Group not found");
        // Taken by value because the loop changes the record before storing it. The accounts are
        // released before the group goes, so none is left naming a missing group.
        for (Record a : listRecords(s, "asset", c.userId)) {
            if (jsonText(a.body.value("groupid", Json(nullptr))) != g->id) continue;
            a.body["groupid"] = nullptr;
            putRecord(s, "asset", a);
        }
        deleteRecord(s, "assetgroup", g->id);
        return Reply::ok();
    });

    server.addRoute("asset_group/addasset", true, [](Call& c, Store& s) {
        auto g = ownRecord(s, "assetgroup", c.str("groupid"), c.userId);
        auto ids = c.json("assetids");
        if (!g) return Reply::error(30404, "Group not found");
        if (!ids || !ids->is_array()) return Reply::error(400, "assetids must be a JSON list");
        std::vector<Record> assets;
        for (const Json& id : *ids) {
            auto a = ownRecord(s, "asset", jsonText(id), c.userId);
            if (!a) return assetNotFound();
            assets.push_back(*a);
        }
        for (Record& a : assets) {
            // An account holds a single groupid, so adding it here also takes it out of the group
            // it was in.
            a.body["groupid"] = g->id;
            putRecord(s, "asset", a);
        }
        return Reply::ok();
    });

    server.addRoute("asset_group/removeasset", true, [](Call& c, Store& s) {
        auto a = ownRecord(s, "asset", c.str("assetid"), c.userId);
        if (!a) return assetNotFound();
        // The group need not be named, as there can be only one. For an account without a group
        // this changes nothing visible.
        a->body["groupid"] = nullptr;
        putRecord(s, "asset", *a);
        return Reply::ok();
    });

    server.addRoute("asset_group/reorder", true, [](Call& c, Store& s) {
        auto v = c.json("v");
        if (!v || !v->is_array()) return Reply::error(400, "v must be a JSON list of group ids");
        std::vector<Record> groups;
        for (const Json& id : *v) {
            auto g = ownRecord(s, "assetgroup", jsonText(id), c.userId);
            if (!g) return Reply::error(30404, "Group not found");
            groups.push_back(*g);
        }
        long long sort = 0;
        for (Record& g : groups) {
            g.sort = sort++;
            putRecord(s, "assetgroup", g);
        }
        return Reply::ok();
    });

    // ---- cards ----

    server.addRoute("usercard/mycards", true, [](Call& c, Store& s) {
        // The position is taken from the record, as for accounts.
        Json list = Json::array();
        for (const Record& r : listRecords(s, "card", c.userId)) {
            Json card = r.body;
            card["sort"] = r.sort;
            list.push_back(card);
        }
        return Reply::ok(Json{{"list", list}});
    });

    server.addRoute("usercard/submit", true, [](Call& c, Store& s) {
        auto v = c.json("v");
        if (!v || !v->is_object()) return Reply::error(400, "v must be a JSON object");
        const Json typeField = v->value("type", Json(0));
        // A missing type means 0, but a value that is not a whole number, such as the text "2",
        // becomes -1 and is refused by the next check.
        const long long type = typeField.is_number_integer() ? typeField.get<long long>() : -1;
        if (type < 0 || type > 4) return Reply::error(400, "Unknown card type");
        // Reads a field as text and gives an empty string for null or another JSON type, so a
        // cardno sent as a number is refused as empty.
        const auto text = [&](const char* key) {
            const Json f = v->value(key, Json(nullptr));
            return f.is_string() ? f.get<std::string>() : std::string();
        };
        const std::string cardno = text("cardno");
        if (cardno.empty()) return Reply::error(400, "Card No. cannot be empty");
        if (charCount(cardno) > 32) return Reply::error(400, "Card No. cannot exceed 32 characters");
        if (charCount(text("owner")) > 32) return Reply::error(400, "Holder's name cannot exceed 32 characters");
        if (charCount(text("bank")) > 64) return Reply::error(400, "Name cannot exceed 64 characters");
        if (charCount(text("remark")) > 128) return Reply::error(400, "Remark cannot exceed 128 characters");
        const long long id = jsonInt(v->value("id", Json(-1)), -1);
        Record r;
        if (id > 0) {
            auto old = ownRecord(s, "card", textOf(id), c.userId);
            if (!old) return Reply::error(30404, "Card not found");
            r = *old;
        } else {
            r.id = textOf(s.nextId("card"));
            r.owner = c.userId;
            // As with accounts, the count of existing cards is the next position at the end.
            r.sort = listRecords(s, "card", c.userId).size();
        }
        Json card = *v;
        // Set after copying v, so the stored id and owner win over what the client sent.
        card["id"] = std::stoll(r.id);
        card["userid"] = c.userId;
        if (!card.contains("type")) card["type"] = 0;
        if (id <= 0) card["createtime"] = nowSeconds();
        card["sort"] = r.sort;
        r.body = card;
        putRecord(s, "card", r);
        return Reply::ok(card);
    });

    server.addRoute("usercard/delete", true, [](Call& c, Store& s) {
        auto r = ownRecord(s, "card", c.str("did"), c.userId);
        if (!r) return Reply::error(30404, "Card not found");
        deleteRecord(s, "card", r->id);
        // Answers with the card as it was read before the deletion, so the client gets back what
        // it removed.
        return Reply::ok(r->body);
    });

    server.addRoute("usercard/reorder", true, [](Call& c, Store& s) {
        auto v = c.json("v");
        if (!v || !v->is_array()) return Reply::error(400, "v must be a JSON list of card ids");
        std::vector<Record> cards;
        for (const Json& id : *v) {
            auto r = ownRecord(s, "card", jsonText(id), c.userId);
            if (!r) return Reply::error(30404, "Card not found");
            cards.push_back(*r);
        }
        long long sort = 0;
        for (Record& r : cards) {
            r.sort = sort++;
            r.body["sort"] = r.sort;
            putRecord(s, "card", r);
        }
        return Reply::ok();
    });

    // ---- asset lines ----

    // The trend page's tips card picture: a drawing of our own.
    server.addRawRoute("GET", "res/app/ic_alert_round.svg", [](const RecordedRequest&, Store&) {
        // The adjacent string literals join into one SVG document. The answer is fixed and uses
        // neither the request nor the store.
        return RawReply{200, "image/svg+xml",
                        R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">)"
                        R"(<circle cx="24" cy="24" r="20" fill="#FF9138"/>)"
                        R"(<path d="M24 13v14M24 32v3" stroke="#fff" stroke-width="4" stroke-linecap="round"/></svg>)"};
    });

    server.addRoute("assetline/list", true, [](Call& c, Store& s) {
        Json list = Json::array();
        for (const Record& r : listRecords(s, "snapshot", c.userId))
            list.push_back(r.body);
        return Reply::ok(Json{{"list", list}});
    });

    server.addRoute("assetline/submit", true, [](Call& c, Store& s) {
        // Stores balance snapshots, each tied to an account of the caller. The first loop checks
        // and builds every record; writing starts only when the whole list has passed.
        auto v = c.json("v");
        if (!v || !v->is_array()) return Reply::error(400, "v must be a JSON list of snapshots");
        std::vector<Record> records;
        for (const Json& snap : *v) {
            if (!snap.is_object()) return Reply::error(400, "a snapshot is a JSON object");
            const std::string assetId = jsonText(snap.value("assetid", Json(nullptr)));
            if (!ownRecord(s, "asset", assetId, c.userId)) return assetNotFound();
            std::string dataId = jsonText(snap.value("dataid", Json(nullptr)));
            // The derived id combines account and time: account 12 at time 1700000000 gives
            // "12_1700000000". Sending the same moment again thus leads to the same id rather than
            // a second snapshot.
            if (dataId.empty()) dataId = assetId + "_" + textOf(jsonInt(snap.value("time", Json(0))));
            auto existing = getRecord(s, "snapshot", dataId);
            // getRecord finds a snapshot by id alone, so the owner has to be compared here;
            // without it a chosen dataid could replace another user's snapshot.
            if (existing && existing->owner != c.userId) return Reply::error(30404, "Snapshot not found");
            Record r{dataId, c.userId, -1, jsonInt(snap.value("time", Json(0))), snap};
            // Written back so that the client learns a derived id from the reply and can name it
            // in assetline/reset.
            r.body["dataid"] = dataId;
            r.body["userid"] = c.userId;
            records.push_back(r);
        }
        Json list = Json::array();
        for (const Record& r : records) {
            putRecord(s, "snapshot", r);
            list.push_back(r.body);
        }
        return Reply::ok(Json{{"list", list}});
    });

    server.addRoute("assetline/reset", true, [](Call& c, Store& s) {
        auto v = c.json("v");
        if (!v || !v->is_array()) return Reply::error(400, "v must be a JSON list of snapshot ids");
        // A separate pass ahead of the deletions, so that one wrong id leaves all snapshots in
        // place.
        for (const Json& id : *v) {
            if (!ownRecord(s, "snapshot", jsonText(id), c.userId)) return Reply::error(30404, "Snapshot not found");
        }
        for (const Json& id : *v)
            deleteRecord(s, "snapshot", jsonText(id));
        return Reply::ok();
    });

    server.addRoute("assetline/init", true, [](Call& c, Store& s) {
        // Finds the earliest bill time, with 0 standing for none found yet. A user without bills
        // gets the start of the current month.
        long long first = 0;
        for (const StoredBill& b : listBillsOfOwner(s, c.userId)) {
            if (first == 0 || b.time < first) first = b.time;
        }
        return Reply::ok(Json{{"v", monthStart(first > 0 ? first : nowSeconds())}});
    });

    // Help pages of the asset screens.
    addHelpPages(server, {
                             {"assets/hide_asset.html", "Hidden assets",
                              "A hidden account keeps its balance and still counts in a shared credit limit; it is "
                              "shown again from the Hidden Assets page."},
                             {"assets/credit/grace_period.html", "Grace period",
                              "The grace period is the number of interest-free days between a purchase and the "
                              "repayment date of the statement it falls into. The longest one today tells which card "
                              "to use."},
                             {"assets/group.html", "Asset groups",
                              "Groups gather accounts of any type under one header with their sum."},
                             {"plugin/card_manage.html", "Cards",
                              "The card wallet keeps membership and bank cards beside your accounts."},
                             {"zhaiwu.html", "Lending and borrowing",
                              "A debt or loan account follows what was borrowed or lent and what has been "
                              "repaid or collected."},
                         });
}

} // namespace standin
