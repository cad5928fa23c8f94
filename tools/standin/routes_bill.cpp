/*
 * Handles refunds, batch changes and reimbursements of bills, and provides the account, category
 * and bill id helpers that other routes share. A refund (type 20) or reimbursement record (type
 * 21) is a bill of its own, linked both ways: the source's "extra" maps record ids to amounts
 * under "rfds" or "bxs", and the record names its source in "refundsid" or "bxsid". Code that adds
 * or removes a record has to keep both ends in step. Balances follow through applyBill, with +1 to
 * apply a bill and -1 to undo it. Handlers check the request before they change bills.
 */
#include "asset_balances.h"
#include "bill_store.h"
#include "plan_schedule.h"
#include "standin_records.h"
#include "standin_routes.h"
#include "standin_store.h"
#include "utils/json_input.h"

#include <cmath>

namespace standin {

namespace routes_bill_impl {

Reply billNotFound() { return Reply::error(30404, "Bill not found"); }

// A live bill the caller may act on: their own, or one of a shared book they use.
std::optional<StoredBill> usableBill(Store& s, const std::string& uid, const std::string& id) {
    if (id.empty() || uid.empty()) return std::nullopt;
    auto b = findBill(s, id);
    if (!b || b->deleted) return std::nullopt;
    // A bill with book -1 is in no book, so only its owner may use it; the membership test applies
    // to real books alone.
    if (b->ownerId == uid || (b->bookId != -1 && canUseBook(s, uid, b->bookId))) return b;
    return std::nullopt;
}

// "extra" may be an object or JSON text holding one. Anything else gives an empty object, so
// callers can look up keys without checking. The result is a copy: a change takes effect only
// after it is put back into the bill and stored.
Json extraOf(const Json& bill) {
    const Json e = bill.value("extra", Json(nullptr));
    if (e.is_object()) return e;
    if (e.is_string()) {
        Json parsed = json_input::parse(e.get_ref<const std::string&>(), "stand-in bill field");
        if (parsed.is_object()) return parsed;
    }
    return Json::object();
}

// The live records a bill's link map names (`key`: "bxs" or "rfds"), each checked to be a record
// of that kind (`type`) pointing back at the bill (`backKey`) that the caller may act on. None
// when a link names anything else: a forged link changes nothing.
std::optional<std::vector<StoredBill>> linkedRecords(Store& s, const std::string& uid, const StoredBill& bill,
                                                     const char* key, long long type, const char* backKey) {
    std::vector<StoredBill> out;
    const Json links = extraOf(bill.bill).value(key, Json::object());
    // No usable map means no links, which is an empty list. That differs from nullopt, which makes
    // the caller refuse the request.
    if (!links.is_object()) return out;
    const long long billId = jsonInt(bill.bill.value("id", Json(nullptr)), -1);
    for (auto it = links.begin(); it != links.end(); ++it) {
        auto record = findBill(s, it.key());
        // Records already gone are passed over, so a leftover entry in the map does not block
        // deleting or cancelling.
        if (!record || record->deleted) continue;
        const bool usable = record->ownerId == uid || (record->bookId != -1 && canUseBook(s, uid, record->bookId));
        // Kind and back link must both fit. If bill 50 lists record 80 under "rfds", record 80 has
        // to be of type 20 and carry refundsid 50, or the whole request is refused.
        if (!usable || jsonInt(record->bill.value("type", Json(-1)), -1) != type ||
            jsonInt(extraOf(record->bill).value(backKey, Json(-1)), -1) != billId)
            return std::nullopt;
        out.push_back(*record);
    }
    return out;
}

Reply forgedLink() { return Reply::error(30403, "A linked record is not yours"); }

// Works on its own copy and returns it, so the caller must store or assign the result.
Json touch(Json bill) {
    bill["updatetime"] = nowSeconds();
    return bill;
}

// Keeps only the strings of a list: ["a", 3, null] becomes ["a"]. Anything that is not a list
// gives an empty list.
Json textList(const Json& v) {
    Json out = Json::array();
    if (!v.is_array()) return out;
    for (const Json& e : v) {
        if (e.is_string()) out.push_back(e);
    }
    return out;
}

} // namespace routes_bill_impl

// Adds a signed amount to the balance and rounds to cents, so that floating-point remainders do
// not pile up: 0.1 + 0.2 is brought back to 0.3. Returns false and writes nothing when the account
// does not belong to the owner.
bool moveAccount(Store& s, const std::string& owner, long long assetId, double delta) {
    auto a = ownRecord(s, "asset", textOf(assetId), owner);
    if (!a) return false;
    a->body["money"] = std::round((jsonNum(a->body.value("money", Json(0.0))) + delta) * 100) / 100;
    putRecord(s, "asset", *a);
    return true;
}

// A tree named "u:" plus a user id belongs to that user alone. For any other tree the right to use
// the category's book decides, and an unknown id is refused.
bool categoryUsable(Store& s, const std::string& uid, long long id) {
    auto row = s.queryOne("SELECT tree, bookid FROM categories WHERE id=?", {id});
    if (!row) return false;
    const std::string tree = (*row)["tree"].get<std::string>();
    if (tree.rfind("u:", 0) == 0) return tree == "u:" + uid;
    return canUseBook(s, uid, (*row)["bookid"].get<long long>());
}

long long newServerBillId(Store& s) {
    // Far above the ids the client makes, so that the two never meet.
    return newServerBillIds(s, 1);
}

// The numbers stay below 2^53 (9007199254740992) for the first seven trillion ids, so a client
// that holds JSON numbers as doubles still reads them exactly.
long long newServerBillIds(Store& s, long long count) { return 9000000000000000LL + s.nextIds("server_bill", count); }

void registerBillRoutes(StandinServer& server) {
    using namespace routes_bill_impl;

    server.addRoute("bill/refund2", true, [](Call& c, Store& s) {
        // A repeated operation id gets the first answer again; nothing is refunded twice.
        const std::string op = c.field("opid") ? c.str("opid") : std::string();
        if (op.size() > 64) return Reply::error(400, "opid is too long");
        if (!op.empty()) {
            // Created on first use with an operation id. The key includes the user, so equal ids
            // from two users do not meet.
            s.exec("CREATE TABLE IF NOT EXISTS operation_replies (userid TEXT, opid TEXT, reply TEXT, "
                   "PRIMARY KEY (userid, opid))");
            // Comes before the other checks, so a repeat gets its answer even if the source bill
            // has been deleted meanwhile.
            if (auto row = s.queryOne("SELECT reply FROM operation_replies WHERE userid=? AND opid=?", {c.userId, op}))
                return Reply::ok(json_input::parse((*row)["reply"].get<std::string>(), "stand-in operation reply"));
        }
        auto source = usableBill(s, c.userId, c.str("did"));
        if (!source) return billNotFound();
        auto v = c.json("v");
        if (!v || !v->is_object()) return Reply::error(400, "v must be a JSON object");
        // A missing amount reads as 0 and is refused along with negative ones. The same check
        // covers new and edited refunds.
        const double money = jsonNum(v->value("money", Json(0.0)));
        if (!std::isfinite(money) || money <= 0) return Reply::error(400, "A refund needs an amount above 0");
        const long long assetId = jsonInt(v->value("assetid", Json(-1)), -1);
        if (assetId > 0 && !ownRecord(s, "asset", textOf(assetId), c.userId))
            return Reply::error(30404, "Asset not found");

        Json refund;
        // Keeps the refund as it was before the edit; its amount and account are needed to undo it
        // after the new version is stored.
        std::optional<Json> formerRefund;
        const long long editId = jsonInt(v->value("billid", Json(-1)), -1);
        if (editId > 0) {
            auto old = usableBill(s, c.userId, textOf(editId));
            // An edit is accepted only for a refund that names this very source bill. Otherwise
            // the amount would be entered in the map of a bill it does not belong to.
            if (!old || jsonInt(old->bill.value("type", Json(-1))) != 20 ||
                jsonInt(extraOf(old->bill).value("refundsid", Json(-1)), -1) != jsonInt(source->bill["id"]))
                return billNotFound();
            refund = old->bill;
            formerRefund = old->bill;
        } else {
            const long long now = nowSeconds();
            // A new refund takes book and category from its source, so it counts where the expense
            // counted.
            refund = Json{{"id", newServerBillId(s)},
                          {"userid", c.userId},
                          {"bookid", source->bookId},
                          {"type", 20},
                          {"cateid", source->bill.value("cateid", Json(nullptr))},
                          {"status", 1},
                          {"createtime", now},
                          {"fromid", -1},
                          {"targetid", -1},
                          {"platform", 0}};
        }
        refund["money"] = money;
        refund["time"] = jsonInt(v->value("time", Json(nowSeconds())));
        refund["remark"] = v->value("remark", Json(nullptr));
        refund["images"] = textList(v->value("images", Json::array()));
        refund["assetid"] = assetId;
        // Starts from the existing "extra", so an edit without currency or tags keeps the former
        // ones.
        Json extra = extraOf(refund);
        extra["refundsid"] = source->bill["id"];
        if (v->contains("currency")) extra["curr"] = (*v)["currency"];
        if (v->contains("tags")) extra["tags"] = textList((*v)["tags"]);
        refund["extra"] = extra;
        refund = touch(refund);
        putBill(s, c.userId, refund);
        // The accounts follow by the balance rules: an edit undoes the former refund first.
        if (formerRefund) applyBill(s, c.userId, *formerRefund, -1);
        // Changing a refund from 30 on account 7 to 45 on account 9 first reverses the 30 on
        // account 7 and then applies the 45 on account 9. Each step works with the bill it is
        // given, so the accounts may differ.
        applyBill(s, c.userId, refund, +1);

        Json src = source->bill;
        Json srcExtra = extraOf(src);
        Json rfds = srcExtra.value("rfds", Json::object());
        if (!rfds.is_object()) rfds = Json::object();
        // The refund's id is the key, so an edit replaces its amount, 30 by 45 for instance, while
        // a further refund adds an entry.
        rfds[textOf(jsonInt(refund["id"]))] = money;
        srcExtra["rfds"] = rfds;
        src["extra"] = srcExtra;
        src = touch(src);
        // Stored under the source's own owner, who can be another member of a shared book.
        putBill(s, source->ownerId, src);
        Json answer = Json{{"list", Json::array({src, refund})}};
        // The answer is kept only after all changes. A refused request stores none, so the same
        // operation id can be used again.
        if (!op.empty())
            s.run("INSERT OR REPLACE INTO operation_replies (userid, opid, reply) VALUES (?, ?, ?)",
                  {c.userId, op, answer.dump()});
        return Reply::ok(std::move(answer));
    });

    server.addRoute("billbatch/modify", true, [](Call& c, Store& s) {
        auto ids = c.json("billIds");
        auto values = c.json("values");
        if (!ids || !ids->is_array() || !values || !values->is_object())
            return Reply::error(400, "billIds must be a JSON list and values a JSON object");
        std::vector<StoredBill> bills;
        for (const Json& id : *ids) {
            if (jsonInt(id, 0) < 1) continue; // display-only rows (a pack) carry no stored bill
            auto b = findBill(s, jsonText(id));
            // Stricter than usableBill: batch changes work on the caller's own bills only, not on
            // those of others in a shared book.
            if (!b || b->deleted || b->ownerId != c.userId) return billNotFound();
            bills.push_back(*b);
        }
        if (values->contains("category") && !categoryUsable(s, c.userId, jsonInt((*values)["category"], -1)))
            return Reply::error(30404, "Category not found");
        // A category belongs to one book: the bills move there with it.
        std::optional<long long> categoryBook;
        if (values->contains("category")) {
            auto row = s.queryOne("SELECT bookid FROM categories WHERE id=?", {jsonInt((*values)["category"], -1)});
            if (row) categoryBook = (*row)["bookid"].get<long long>();
        }
        // A category takes precedence, so "book" is neither checked nor used when both are sent.
        // The fallback -2 keeps an unreadable value apart from -1, which stands for no book.
        if (!values->contains("category") && values->contains("book") &&
            !canUseBook(s, c.userId, jsonInt((*values)["book"], -2)))
            return Reply::error(30404, "Book not found");
        for (StoredBill& b : bills) {
            Json bill = b.bill;
            // Flag and tags live in "extra" and the other values in the bill itself. Fields
            // missing from "values" stay as they are.
            Json extra = extraOf(bill);
            if (values->contains("category")) {
                bill["cateid"] = jsonInt((*values)["category"]);
                if (categoryBook) bill["bookid"] = *categoryBook;
            } else if (values->contains("book")) {
                bill["bookid"] = jsonInt((*values)["book"]);
            }
            if (values->contains("remark")) bill["remark"] = (*values)["remark"];
            if (values->contains("time")) bill["time"] = jsonInt((*values)["time"]);
            if (values->contains("tags")) extra["tags"] = textList((*values)["tags"]);
            if (values->contains("flag")) extra["flag"] = jsonInt((*values)["flag"]);
            bill["extra"] = extra;
            // No applyBill here, because neither the amount, the type nor an account of the bill
            // changes.
            putBill(s, c.userId, touch(bill));
        }
        return Reply::ok();
    });

    server.addRoute("billbatch/delete", true, [](Call& c, Store& s) {
        auto ids = c.json("billIds");
        if (!ids || !ids->is_array()) return Reply::error(400, "billIds must be a JSON list");
        // Named bills and the records linked to them are gathered separately, and nothing is
        // deleted until both lists are complete.
        std::vector<StoredBill> found;
        std::vector<StoredBill> linked;
        for (const Json& id : *ids) {
            if (jsonInt(id, 0) < 1) continue; // display-only rows (a pack) carry no stored bill
            auto b = findBill(s, jsonText(id));
            if (!b || b->deleted || b->ownerId != c.userId) return billNotFound();
            found.push_back(*b);
            // Refunds and reimbursement records of a deleted bill go with it, every one checked first.
            auto refunds = linkedRecords(s, c.userId, *b, "rfds", 20, "refundsid");
            auto reimbursements = linkedRecords(s, c.userId, *b, "bxs", 21, "bxsid");
            if (!refunds || !reimbursements) return forgedLink();
            linked.insert(linked.end(), refunds->begin(), refunds->end());
            linked.insert(linked.end(), reimbursements->begin(), reimbursements->end());
        }
        for (const StoredBill& b : found) {
            deleteBill(s, b.id);
            // Uses the bill as it was read before the deletion to take its effect off the accounts
            // again.
            applyBill(s, b.ownerId, b.bill, -1);
        }
        for (const StoredBill& r : linked) {
            // A linked record may also have been named in the request and be deleted by the loop
            // above. Reading it again keeps its amount from being taken back twice, as with a list
            // of bill 50 and its own refund 80.
            auto still = findBill(s, r.id);
            if (!still || still->deleted) continue;
            deleteBill(s, r.id);
            applyBill(s, still->ownerId, still->bill, -1);
        }
        return Reply::ok();
    });

    server.addRoute("baoxiao/baoxiao", true, [](Call& c, Store& s) {
        auto amounts = c.json("v");
        if (!amounts || !amounts->is_object() || amounts->empty()) return Reply::error(400, "v must name the bills");
        const long long account = c.integer("did", -1);
        if (account > 0 && !ownRecord(s, "asset", textOf(account), c.userId))
            return Reply::error(30404, "Asset not found");
        // Holds one checked entry, so the second loop can write without meeting an invalid bill or
        // amount.
        struct Part {
            StoredBill source;
            double money;
            Json curr;
        };
        std::vector<Part> parts;
        for (auto it = amounts->begin(); it != amounts->end(); ++it) {
            auto b = usableBill(s, c.userId, it.key());
            if (!b || !it->is_object()) return billNotFound();
            double money = 0;
            Json curr = nullptr;
            // With a currency object the amount comes from its "tv" field and "money" is not read.
            // The object is also kept for the record's "extra". Zero is accepted here, unlike for
            // a refund.
            if (it->contains("curr") && (*it)["curr"].is_object()) {
                curr = (*it)["curr"];
                money = jsonNum(curr.value("tv", Json(0.0)));
            } else {
                money = jsonNum(it->value("money", Json(0.0)));
            }
            if (!std::isfinite(money) || money < 0) return Reply::error(400, "An amount is not a number");
            parts.push_back({*b, money, curr});
        }
        auto tags = c.json("tags");
        auto images = c.json("images");
        const long long when = c.integer("bxtime", nowSeconds());
        // The records of one reimbursement form one pack.
        const long long packId = s.nextId(kPackIds);
        Json bills = Json::array();
        for (Part& p : parts) {
            const long long now = nowSeconds();
            Json record = {{"id", newServerBillId(s)},
                           {"userid", c.userId},
                           {"bookid", p.source.bookId},
                           {"type", 21},
                           {"remark", c.field("remark") ? Json(c.str("remark")) : Json(nullptr)},
                           {"money", p.money},
                           {"status", 1},
                           {"cateid", p.source.bill.value("cateid", Json(nullptr))},
                           {"time", when},
                           {"createtime", now},
                           {"updatetime", now},
                           {"assetid", account},
                           {"fromid", -1},
                           {"targetid", -1},
                           {"images", images && images->is_array() ? textList(*images) : Json::array()},
                           {"packid", packId},
                           {"platform", 0}};
            Json extra = {{"bxsid", p.source.bill["id"]}};
            if (tags && tags->is_array()) extra["tags"] = textList(*tags);
            if (!p.curr.is_null()) extra["curr"] = p.curr;
            record["extra"] = extra;
            putBill(s, c.userId, record);
            // Applies the new record to the account named in the request; the source bill's own
            // effect on balances is left alone.
            applyBill(s, c.userId, record, +1);

            Json src = p.source.bill;
            Json srcExtra = extraOf(src);
            Json bxs = srcExtra.value("bxs", Json::object());
            if (!bxs.is_object()) bxs = Json::object();
            // Each reimbursement has its own key, so paying a bill back in two parts leaves two
            // entries whose amounts can be added up.
            bxs[textOf(jsonInt(record["id"]))] = p.money;
            srcExtra["bxs"] = bxs;
            src["extra"] = srcExtra;
            src = touch(src);
            putBill(s, p.source.ownerId, src);
            // The reply lists each source bill directly followed by its record.
            bills.push_back(src);
            bills.push_back(record);
        }
        Json reply = {{"bills", bills}};
        // Read again after the loop, so the client gets the balance with all records applied. The
        // account was checked at the start of the handler.
        if (account > 0) reply["asset"] = ownRecord(s, "asset", textOf(account), c.userId)->body;
        return Reply::ok(reply);
    });

    server.addRoute("baoxiao/cancelbaoxiao", true, [](Call& c, Store& s) {
        auto ids = c.json("v");
        if (!ids || !ids->is_array()) return Reply::error(400, "v must be a JSON list of bill ids");
        std::vector<StoredBill> sources;
        // Runs parallel to sources: entry i holds the records linked to source i.
        std::vector<std::vector<StoredBill>> records;
        for (const Json& id : *ids) {
            auto b = usableBill(s, c.userId, jsonText(id));
            if (!b) return billNotFound();
            auto linked = linkedRecords(s, c.userId, *b, "bxs", 21, "bxsid");
            if (!linked) return forgedLink();
            sources.push_back(*b);
            records.push_back(std::move(*linked));
        }
        Json done = Json::array();
        for (size_t i = 0; i < sources.size(); ++i) {
            StoredBill& src = sources[i];
            Json bill = src.bill;
            Json extra = extraOf(bill);
            for (const StoredBill& r : records[i]) {
                // Looked up again because the list can name a bill twice; the second round then
                // finds the record deleted and does not reverse it again.
                auto record = findBill(s, r.id);
                if (!record || record->deleted) continue;
                applyBill(s, record->ownerId, record->bill, -1);
                deleteBill(s, record->id);
            }
            // Reimbursed in no form afterwards: the map and the older mark both go (the client
            // empties only the map and takes the older mark from the next pull).
            extra.erase("bxs");
            if (jsonInt(extra.value("baoxiaoed", Json(0)), 0) != 0) extra["baoxiaoed"] = 0;
            bill["extra"] = extra;
            // Stored under the source's owner, since usableBill also admits bills of others in a
            // shared book.
            putBill(s, src.ownerId, touch(bill));
            done.push_back(jsonInt(bill["id"]));
        }
        return Reply::ok(Json{{"list", done}});
    });

    // A fixed answer that reads no parameter and leaves the store untouched.
    server.addRoute("baoxiao/upgradev2", true, [](Call&, Store&) { return Reply::ok(Json{{"v", 1}}); });
}

} // namespace standin
