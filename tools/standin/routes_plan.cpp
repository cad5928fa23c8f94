/*
 * Registers the routes for budgets, installments, repeat tasks and saving plans, along with the
 * pictures their screens load. Most handlers parse the call, check that the caller may use the
 * record, book or account, and write only after those checks; the schedule arithmetic is left to
 * the installment and repeat-task functions called from here. Budgets are stored as one list per
 * book or user and filter, while a saving plan and its deposits are separate records joined by the
 * plan's id. A deposit may also create a transfer bill that moves account balances, and cancelling
 * the deposit reverses it. Due schedules are run before the signed-in handlers, so these see
 * records already brought up to date.
 */
#include "asset_balances.h"
#include "bill_store.h"
#include "plan_schedule.h"
#include "repeat_schedule.h"
#include "standin_records.h"
#include "standin_routes.h"
#include "standin_store.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cmath>
#include <cstdlib>
#include <utility>

namespace standin {

namespace routes_plan_impl {

// The code 30404 also answers missing books, accounts, tasks and deposits; only the message tells
// them apart.
Reply planNotFound() { return Reply::error(30404, "Plan not found"); }

// The budgets of a server book are shared by its members; those of book -1 stay per user.
std::string budgetKey(const Call& c, long long bookId, const std::string& flts) {
    // For user "u7" and the filter {"month":"2024,5"} the key is u7|-1|{"month":"2024,5"}; for
    // book 12 it is book|12|{"month":"2024,5"}, with no user in it. Callers must therefore check
    // access to the book themselves.
    if (bookId == -1) return c.userId + "|-1|" + flts;
    return "book|" + textOf(bookId) + "|" + flts;
}

// Each category budget carries its category as the category list answers it.
Json withCategories(Store& s, const Json& budgets) {
    Json out = Json::array();
    // Each budget is copied, so the category is added to the answer only and the stored list stays
    // as it was.
    for (Json b : budgets) {
        const long long cateId = jsonInt(b.value("cateid", Json(-1)), -1);
        // Other budgets pass through unchanged, and so does one whose category row no longer
        // exists.
        if (jsonInt(b.value("flag", Json(0))) == 2 && cateId > 0) {
            if (auto row = s.queryOne("SELECT * FROM categories WHERE id=?", {cateId})) {
                const Json& r = *row;
                // The keys differ from the column names in places: the column "owner" goes out as
                // "userid".
                b["category"] = Json{{"id", r["id"]},
                                     {"name", r["name"]},
                                     {"type", r["type"]},
                                     {"sort", r["sort"]},
                                     {"icon", r["icon"]},
                                     {"userid", r["owner"]},
                                     {"editable", r["editable"]},
                                     {"parentid", r["parentid"]},
                                     {"level", r["level"]},
                                     {"bookid", r["bookid"]}};
            }
        }
        out.push_back(b);
    }
    return out;
}

// A month never saved starts as a copy of the latest earlier saved month (looked for up to ten
// years back), stored under the month; none when no earlier month was saved.
std::optional<Json> copyOfEarlierMonth(const Call& c, Store& s, long long bookId, const Json& flts) {
    // Only month filters are carried forward; a filter without "month" gets no copy.
    if (!flts.contains("month") || !flts["month"].is_string()) return std::nullopt;
    const std::string value = flts["month"].get<std::string>();
    const auto comma = value.find(',');
    if (comma == std::string::npos) return std::nullopt;
    // atoi gives 0 for text that is not a number, which the range test below then refuses.
    int year = std::atoi(value.substr(0, comma).c_str());
    int month = std::atoi(value.substr(comma + 1).c_str());
    if (year < 1 || month < 1 || month > 12) return std::nullopt;
    for (int i = 0; i < 120; ++i) {
        // The step back comes before the lookup, so the wanted month itself is never tried:
        // "2024,1" begins with "2023,12".
        if (--month < 1) {
            month = 12;
            --year;
        }
        const std::string earlier = std::to_string(year) + "," + std::to_string(month);
        // The earlier key is rebuilt as text, so it meets only months saved under a filter that
        // holds "month" alone, with the month written without a leading zero.
        auto r = getRecord(s, "budget", budgetKey(c, bookId, Json{{"month", earlier}}.dump()));
        if (!r) continue;
        // An earlier month saved with an empty list ends the search: budgets that were cleared do
        // not come back from a month before it.
        if (!r->body.is_array() || r->body.empty()) return std::nullopt;
        Json copy = Json::array();
        for (Json b : r->body) {
            // The copies get ids of their own, so they can be told apart from the budgets of the
            // month they came from. Fields not set here, such as the amounts, carry over.
            b["budgetid"] = s.nextId("budget");
            b["typeinfo"] = value;
            b["createtime"] = nowSeconds();
            copy.push_back(b);
        }
        // flts.dump() must give the same text as filterKey, or the next call would miss this
        // record and copy again.
        putRecord(s, "budget", Record{budgetKey(c, bookId, flts.dump()), c.userId, bookId, 0, copy});
        return copy;
    }
    return std::nullopt;
}

// "flts" as the client writes it, in a fixed text form so that equal filters meet.
std::optional<std::string> filterKey(const Call& c) {
    auto f = c.json("flts");
    if (!f || !f->is_object()) return std::nullopt;
    // Parsing and writing out again drops the client's spacing: { "month" : "2024,5" } and
    // {"month":"2024,5"} give one key.
    return f->dump();
}

// The record of a plan-like call: an integer id of its own for a new one, the caller's own
// record for an existing one.
std::optional<Record> planRecord(Store& s, const std::string& kind, const Json& v, const std::string& owner,
                                 const char* idKey) {
    // A missing id counts as -1, which means new. Nothing is stored here: a new record comes back
    // with its id and owner only, and the caller must fill and save it.
    const long long id = jsonInt(v.value(idKey, Json(-1)), -1);
    if (id > 0) return ownRecord(s, kind, textOf(id), owner);
    Record r;
    r.id = textOf(s.nextId(kind));
    r.owner = owner;
    return r;
}

// The order lives in the record's sort field and the deposits in their own records, so both are
// merged into a copy of the body here. The owner's deposits are all read for each plan, and those
// of other plans are skipped.
Json savingPlanOut(Store& s, const Record& plan) {
    Json p = plan.body;
    p["sort"] = plan.sort;
    Json deposits = Json::array();
    for (const Record& d : listRecords(s, "deposit", plan.owner)) {
        if (d.body.value("planid", std::string()) == plan.id) deposits.push_back(d.body);
    }
    p["transactions"] = deposits;
    return p;
}

// Why a saving plan's rule does not fit its mode, or "" when it does: the keys each mode needs and
// their kinds, as the plans' readers expect them.
std::string savingRuleProblem(const std::string& mode, const Json& rule) {
    if (!rule.is_object()) return "rule must be a JSON object";
    // A key set to null counts as absent, for required and optional keys alike.
    auto has = [&](const char* key) { return rule.contains(key) && !rule[key].is_null(); };
    auto number = [&](const char* key, bool needed) {
        if (!has(key)) return !needed;
        return rule[key].is_number();
    };
    // Stricter than number: 5 passes, but 5.0 is a floating-point value and is refused.
    auto integer = [&](const char* key, bool needed) {
        if (!has(key)) return !needed;
        return rule[key].is_number_integer();
    };
    bool ok = false;
    if (mode == "fixedAmount") {
        static const char* const kFrequencies[] = {"day", "week", "month", "quarter", "year"};
        // A frequency that is missing or not a string becomes "", which matches none of the known
        // names.
        const std::string f =
            has("frequency") && rule["frequency"].is_string() ? rule["frequency"].get<std::string>() : "";
        bool known = false;
        for (const char* k : kFrequencies)
            known = known || f == k;
        // The period is read last, after integer() has shown that it exists and is an integer; a
        // period of 0 or less is refused.
        ok = number("amount", true) && integer("start", true) && integer("period", true) && known &&
             rule["period"].get<long long>() > 0;
    } else if (mode == "fixedAmount12" || mode == "fixedAmount36") {
        ok = number("amount", true) && integer("start", true);
    } else if (mode == "daily365") {
        // All keys are optional in this mode, so {} fits; a key that is present must still have
        // the right kind.
        ok = number("initialAmount", false) && number("increment", false) && integer("start", false);
    } else if (mode == "weekly52" || mode == "reverseWeekly52") {
        ok = number("initialAmount", true) && number("increment", true) && integer("start", true);
    } else if (mode == "random") {
        // Both limits must be written as floating-point numbers: {"min":1.0,"max":9.5} fits,
        // {"min":1,"max":9} does not.
        ok = has("min") && has("max") && rule["min"].is_number_float() && rule["max"].is_number_float();
    } else if (mode == "custom") {
        ok = number("total", true) && integer("start", false) && integer("end", false);
    } else {
        return "Unknown saving mode";
    }
    return ok ? "" : "The rule does not fit the saving mode";
}

// The currency of a plan's amounts; a plan without one counts in the base currency.
std::string savingPlanCurrency(const Record& plan) {
    // A currency that is null, empty or not a string is treated like a missing one.
    const Json c = plan.body.value("currency", Json());
    if (c.is_string() && !c.get<std::string>().empty()) return c.get<std::string>();
    return "CNY";
}

// An account's currency; an account without one counts in the base currency.
std::string depositAccountCurrency(Store& s, const std::string& owner, long long id) {
    // An account that is not found also falls through to the base currency, so the caller checks
    // ownership first.
    if (const auto r = ownRecord(s, "asset", textOf(id), owner)) {
        const Json c = r->body.value("currency", Json());
        if (c.is_string() && !c.get<std::string>().empty()) return c.get<std::string>();
    }
    return "CNY";
}

// Takes back a deposit's transfer bill: the accounts move back and the bill leaves a tombstone.
void takeBackDepositBill(Store& s, const std::string& owner, long long billId) {
    // An id of 0 or less stands for a deposit without a bill.
    if (billId <= 0) return;
    // The deleted flag keeps a second take-back from moving the accounts again, so the balances
    // are reversed only while the bill is still live.
    if (auto stored = findBill(s, textOf(billId)); stored && !stored->deleted) applyBill(s, owner, stored->bill, -1);
    deleteBill(s, textOf(billId));
}

} // namespace routes_plan_impl

// An ec of 200 means the deposit is stored and the reply holds it; otherwise the message gives the
// reason. The refusals all come before the first write, so a refused deposit leaves no bill and
// moves no balance. Keep new checks above putBill.
SavingDepositOutcome recordSavingDeposit(Store& s, const std::string& uid, const std::string& planId, double amount,
                                         long long time, const Json& remark, const Json& info) {
    using namespace routes_plan_impl;
    auto plan = ownRecord(s, "saving", planId, uid);
    if (!plan) return {30404, "Plan not found", Json()};
    // The finite test is needed because std::stod in the deposit route reads "inf" and "nan" as
    // numbers.
    if (!std::isfinite(amount) || !(amount > 0)) return {400, "The deposit amount must be above 0", Json()};
    if (!info.is_object()) return {400, "billInfo must be a JSON object", Json()};
    Record d;
    d.id = "dp" + Store::randomHex(8);
    d.owner = uid;
    // The deposit's time serves as its sort value too.
    d.sort = time;
    d.body = Json{{"transid", d.id}, {"planid", planId}, {"userid", uid},    {"amount", amount},
                  {"time", d.sort},  {"remark", remark}, {"billid", nullptr}};
    Json reply = Json::object();
    // An empty billInfo records the deposit alone: no bill is made, no account moves and "billid"
    // stays null.
    if (!info.empty()) {
        const long long bookId = jsonInt(info.value("bookId", Json(-1)), -1);
        if (!canUseBook(s, uid, bookId)) return {30404, "Book not found", Json()};
        const long long out = jsonInt(info.value("outAssetId", Json(-1)), -1);
        const long long in = jsonInt(info.value("inAssetId", Json(-1)), -1);
        // An id of 0 or less means no account on that side and is not looked up.
        for (long long a : {out, in}) {
            if (a > 0 && !ownRecord(s, "asset", textOf(a), uid)) return {30404, "Asset not found", Json()};
        }
        // The test on out lets a transfer with neither account through, where both ids are -1.
        if (out > 0 && out == in) return {400, "Transfer in and out accounts cannot be the same", Json()};
        // Only the receiving account has to share the plan's currency; the paying account may
        // differ, which is what the amount in "currency" is for.
        if (in > 0 && depositAccountCurrency(s, uid, in) != savingPlanCurrency(*plan))
            return {400, "The currency of the deposit account must be the same as the savings plan.", Json()};
        const Json curr = info.value("currency", Json());
        // The bill's amount leaves the debit account in its own currency; the plan's amount enters.
        double money = amount;
        // With an amount of 100 and an "sv" of 720, the bill's money is 720 while the deposit
        // still records 100. An "sv" that is missing, zero or negative leaves the two equal.
        if (curr.is_object() && jsonNum(curr.value("sv", Json(0.0))) > 0) money = jsonNum(curr["sv"]);
        const long long now = nowSeconds();
        // Type 2 is a transfer: the two accounts go in "fromid" and "targetid", so "assetid" stays
        // at -1 and there is no category.
        Json bill = {{"id", newServerBillId(s)},
                     {"userid", uid},
                     {"bookid", bookId},
                     {"type", 2},
                     {"remark", d.body["remark"]},
                     {"money", money},
                     {"status", 1},
                     {"cateid", nullptr},
                     {"time", d.sort},
                     {"createtime", now},
                     {"updatetime", now},
                     {"assetid", -1},
                     {"fromid", out},
                     {"targetid", in},
                     {"images", info.value("images", Json::array())},
                     {"platform", 0}};
        // "extra" is added only when there are tags or a currency to keep, so a plain deposit's
        // bill has no such key.
        Json extra = Json::object();
        if (info.contains("tags")) extra["tags"] = info["tags"];
        if (curr.is_object()) extra["curr"] = curr;
        if (!extra.empty()) bill["extra"] = extra;
        putBill(s, uid, bill);
        // The +1 here is the counterpart of the -1 in takeBackDepositBill; a change to what the
        // bill holds affects both directions.
        applyBill(s, uid, bill, +1);
        d.body["billid"] = bill["id"];
        reply["bill"] = bill;
    }
    // Stored last, when "billid" is known: cancelling the deposit finds the bill through that
    // field alone.
    putRecord(s, "deposit", d);
    reply["transaction"] = d.body;
    return {200, "", reply};
}

namespace routes_plan_impl {

// The resource host's pictures of these screens: simple drawings of our own.
std::string planSvg(const char* shape) {
    // The shape is inserted as it stands, so it must be valid SVG markup drawn in 48 by 48
    // coordinates.
    return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">)") +
           shape + "</svg>";
}

// "cate_phone.png", a plan's picture before one is chosen: a white phone the screens tint.
std::string drawPhone() {
    const int size = 96;
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before drawing; the background
    // stays transparent.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 8));
    p.setBrush(Qt::NoBrush);
    // The pen is centred on the outline: with a width of 8, the frame from x 26 to 70 covers 22 to
    // 74, and from y 8 to 88 covers 4 to 92, inside the 96 pixels.
    p.drawRoundedRect(QRectF(26, 8, 44, 80), 10, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(48, 74), 5, 5);
    p.drawRoundedRect(QRectF(40, 17, 16, 5), 2.5, 2.5);
    // The painter has to finish before the image is encoded.
    p.end();
    return imageBytes(img);
}

void registerPlanPictures(StandinServer& server) {
    const std::pair<const char*, const char*> pictures[] = {
        // The money dialog's tips: a fee taken off, a coupon.
        {"res/ic_fee.svg",
         R"(<circle cx="24" cy="24" r="18" fill="#FF9138"/><path d="M15 24h18" stroke="#fff" stroke-width="4" stroke-linecap="round"/>)"},
        {"res/ic_coupon.svg",
         R"(<path d="M6 13h36v8a3 3 0 0 0 0 6v8H6v-8a3 3 0 0 0 0-6z" fill="#EB595E"/><path d="M19 16v16" stroke="#fff" stroke-width="2.5" stroke-dasharray="3 3"/>)"},
        // The repeat task form's ways to end: never, on a date, after a count.
        {"res/repeattask_end_less.svg",
         R"(<path d="M15 17c-4 0-8 3-8 7s4 7 8 7c7 0 11-14 18-14 4 0 8 3 8 7s-4 7-8 7c-7 0-11-14-18-14z" fill="none" stroke="#2E98FF" stroke-width="4"/>)"},
        {"res/repeattask_end_date.svg",
         R"(<rect x="8" y="11" width="32" height="29" rx="4" fill="none" stroke="#25B87A" stroke-width="4"/><path d="M8 20h32M17 6v9M31 6v9" stroke="#25B87A" stroke-width="4"/><circle cx="31" cy="31" r="3" fill="#25B87A"/>)"},
        {"res/repeattask_end_count2.svg",
         R"(<rect x="6" y="8" width="36" height="32" rx="6" fill="#8C62D1"/><path d="M15 16v16M21 16v16M27 16v16M12 29l24-10" stroke="#fff" stroke-width="3" stroke-linecap="round"/>)"},
    };
    for (const auto& [path, shape] : pictures) {
        const std::string svg = planSvg(shape);
        // The SVG is captured by value, because the loop's string is gone by the time a request
        // arrives.
        server.addRawRoute("GET", path, [svg](const RecordedRequest&, Store&) {
            return RawReply{200, "image/svg+xml", svg};
        });
    }
    server.addRawRoute("GET", "res/cate_phone.png", [](const RecordedRequest&, Store&) {
        // Drawn at the first request and reused afterwards; the initialisation of a local static
        // is thread-safe.
        static const std::string png = drawPhone();
        return RawReply{200, "image/png", png};
    });
}

} // namespace routes_plan_impl

void registerPlanRoutes(StandinServer& server) {
    using namespace routes_plan_impl;
    registerPlanPictures(server);
    ensureRecordSchema(server.store());
    // The schedules run as the server's clock passes their dates, seen at the user's next call.
    server.setBeforeSignedInCall([](Store& s, const std::string& uid) {
        // Both run for the calling user only; other users' schedules wait for their own calls.
        runDueInstallments(s, uid);
        runDueRepeatTasks(s, uid);
    });
    registerScheduleRoutes(server);

    // ---- budgets, keyed by book (book -1: by user) and period ----

    server.addRoute("budget/list", true, [](Call& c, Store& s) {
        const long long bookId = c.integer("bookid", -1);
        auto key = filterKey(c);
        if (!key) return Reply::error(400, "flts must be a JSON object");
        // This check has to come before the lookup, since the key of a shared book does not name
        // the caller.
        if (!canUseBook(s, c.userId, bookId)) return Reply::error(30404, "Book not found");
        auto r = getRecord(s, "budget", budgetKey(c, bookId, *key));
        // A stored list is returned even when it is empty, so a month saved without budgets is not
        // filled from an earlier one.
        if (r) return Reply::ok(Json{{"list", withCategories(s, r->body)}});
        // The filter is parsed again, which cannot fail here because filterKey has already
        // accepted it. The copy is saved on the way, so this listing call can write.
        auto copy = copyOfEarlierMonth(c, s, bookId, *c.json("flts"));
        return Reply::ok(Json{{"list", copy ? withCategories(s, *copy) : Json::array()}});
    });

    server.addRoute("budget/submitv2", true, [](Call& c, Store& s) {
        const long long bookId = c.integer("bookid", -1);
        auto key = filterKey(c);
        auto changes = c.json("changelist");
        if (!key) return Reply::error(400, "flts must be a JSON object");
        if (!changes || !changes->is_array()) return Reply::error(400, "changelist must be a JSON list");
        if (!canUseBook(s, c.userId, bookId)) return Reply::error(30404, "Book not found");
        // Despite its name, "changelist" is taken as the full list: the new record is built from
        // it alone, and a stored budget that is not sent again is dropped.
        Json saved = Json::array();
        for (Json b : *changes) {
            if (!b.is_object()) return Reply::error(400, "a budget is a JSON object");
            // An id of 0 or less, or none, gets a new one; a positive id is kept as sent.
            if (jsonInt(b.value("budgetid", Json(-1)), -1) <= 0) b["budgetid"] = s.nextId("budget");
            // User and book are set from the call, whatever the client sent. In a shared book,
            // "userid" therefore names the member who saved last.
            b["userid"] = c.userId;
            b["bookid"] = bookId;
            if (!b.contains("createtime") || b["createtime"].is_null()) b["createtime"] = nowSeconds();
            saved.push_back(b);
        }
        putRecord(s, "budget", Record{budgetKey(c, bookId, *key), c.userId, bookId, 0, saved});
        return Reply::ok(Json{{"list", withCategories(s, saved)}});
    });

    // ---- installments ----

    server.addRoute("installment/list", true, [](Call& c, Store& s) {
        Json list = Json::array();
        for (const Record& r : listRecords(s, "installment", c.userId))
            list.push_back(installmentOut(r.body));
        return Reply::ok(Json{{"list", list}});
    });

    // New plans only: the schedule of a running plan is never changed.
    server.addRoute("installment/submit", true, [](Call& c, Store& s) {
        auto v = c.json("v");
        if (!v || !v->is_object()) return Reply::error(400, "v must be a JSON object");
        const long long id = jsonInt(v->value("id", Json(-1)), -1);
        // A positive id is answered as not found without being looked up.
        if (id > 0) return planNotFound();
        const std::string refusal = installmentRefusal(s, c.userId, *v);
        // The refusal text itself picks the code, so this wording must stay the same as in
        // installmentRefusal.
        if (refusal == "Asset not found") return Reply::error(30404, refusal);
        if (!refusal.empty()) return Reply::error(400, refusal);
        Json bills = Json::array();
        Json plan = createInstallment(s, c.userId, *v, bills);
        return Reply::ok(Json{{"install", plan}, {"bills", bills}});
    });

    server.addRoute("installment/config", true, [](Call& c, Store& s) {
        auto r = ownRecord(s, "installment", c.str("did"), c.userId);
        auto v = c.json("v");
        if (!r) return planNotFound();
        if (!v || !v->is_object()) return Reply::error(400, "v must be a JSON object");
        // A setting left out of v is reset to its default, 1 for "incount" and 0 for "feeincount",
        // rather than kept. Other keys in "data" survive.
        r->body["incount"] = jsonInt(v->value("incount", Json(1)), 1);
        Json data = r->body.value("data", Json::object());
        if (!data.is_object()) data = Json::object();
        data["feeincount"] = jsonInt(v->value("feeincount", Json(0)));
        r->body["data"] = data;
        r->body["updatetime"] = nowSeconds();
        putRecord(s, "installment", *r);
        return Reply::ok(Json{{"install", installmentOut(r->body)}});
    });

    server.addRoute("installment/prepay", true, [](Call& c, Store& s) {
        auto v = c.json("v");
        if (!v || !v->is_object()) return Reply::error(400, "v must be a JSON object");
        auto r = ownRecord(s, "installment", jsonText(v->value("dataid", Json(nullptr))), c.userId);
        if (!r) return planNotFound();
        // Status 1 is a plan in progress; a plan without a status counts as one.
        if (jsonInt(r->body.value("status", Json(1)), 1) != 1)
            return Reply::error(400, "Only installments in progress can be repaid early");
        const long long bookId = jsonInt(v->value("bookid", Json(-1)), -1);
        if (!canUseBook(s, c.userId, bookId)) return Reply::error(30404, "Book not found");
        const long long from = jsonInt(v->value("fromid", Json(-1)), -1);
        // The repaying account must differ from the plan's own account; naming the same one gets
        // the same answer as an unknown account.
        if (from == jsonInt(r->body.value("assetid", Json(-1)), -1) || !ownRecord(s, "asset", textOf(from), c.userId))
            return Reply::error(30404, "Asset not found");
        // Zero is accepted for both the money and the fee.
        if (jsonNum(v->value("money", Json(0.0))) < 0 || jsonNum(v->value("fee", Json(0.0))) < 0)
            return Reply::error(400, "Amounts cannot be negative");
        Json bills = Json::array();
        // prepayInstallment returns the changed plan and this handler saves it, whereas
        // installment/submit makes no such call after createInstallment.
        r->body = prepayInstallment(s, c.userId, r->body, *v, bills);
        putRecord(s, "installment", *r);
        return Reply::ok(Json{{"install", r->body}, {"bills", bills}});
    });

    server.addRoute("installment/delete", true, [](Call& c, Store& s) {
        if (!ownRecord(s, "installment", c.str("did"), c.userId)) return planNotFound();
        // Only the plan's record is removed; this handler takes back no bills.
        deleteRecord(s, "installment", c.str("did"));
        return Reply::ok();
    });

    // ---- repeat tasks ----

    server.addRoute("repeat_task/list", true, [](Call& c, Store& s) {
        Json list = Json::array();
        for (const Record& r : listRecords(s, "repeattask", c.userId))
            list.push_back(repeatTaskOut(r.body));
        return Reply::ok(Json{{"list", list}});
    });

    server.addRoute("repeat_task/submit", true, [](Call& c, Store& s) {
        auto v = c.json("v");
        if (!v || !v->is_object()) return Reply::error(400, "v must be a JSON object");
        // An id that is not the caller's is refused before the task's contents are looked at.
        auto r = planRecord(s, "repeattask", *v, c.userId, "id");
        if (!r) return Reply::error(30404, "Task not found");
        const std::string refusal = repeatTaskRefusal(s, c.userId, *v);
        // These three texts are compared word for word with what repeatTaskRefusal returns; a
        // reworded one would be answered with 400 instead.
        if (refusal == "Asset not found" || refusal == "Book not found" || refusal == "Category not found")
            return Reply::error(30404, refusal);
        if (!refusal.empty()) return Reply::error(400, refusal);
        // The same test as in planRecord: for a new task the record holds nothing but an id and
        // owner, so no earlier body is passed on.
        const bool edit = jsonInt(v->value("id", Json(-1)), -1) > 0;
        Json bills = Json::array();
        Json task = saveRepeatTask(s, c.userId, *v, edit ? std::optional<Json>(r->body) : std::nullopt, r->id, bills);
        return Reply::ok(Json{{"task", task}, {"bills", bills}});
    });

    server.addRoute("repeat_task/toggle", true, [](Call& c, Store& s) {
        auto r = ownRecord(s, "repeattask", c.str("did"), c.userId);
        if (!r) return Reply::error(30404, "Task not found");
        auto task = toggleRepeatTask(s, c.userId, r->body, r->id);
        // An empty result means the task's state allows no switch, which is a different answer
        // from an unknown task.
        if (!task) return Reply::error(400, "Only tasks in progress or suspended can be switched");
        return Reply::ok(Json{{"task", *task}, {"bills", Json::array()}});
    });

    server.addRoute("repeat_task/delete", true, [](Call& c, Store& s) {
        if (!ownRecord(s, "repeattask", c.str("did"), c.userId)) return Reply::error(30404, "Task not found");
        deleteRecord(s, "repeattask", c.str("did"));
        return Reply::ok();
    });

    // ---- saving plans and deposits ----

    server.addRoute("saving/list", true, [](Call& c, Store& s) {
        Json list = Json::array();
        for (const Record& p : listRecords(s, "saving", c.userId))
            list.push_back(savingPlanOut(s, p));
        return Reply::ok(Json{{"list", list}});
    });

    server.addRoute("saving/submit", true, [](Call& c, Store& s) {
        Record r;
        // With a "did" this edits: fields that are not sent keep their stored values. Without one
        // it creates a plan, and only then must a name be sent.
        if (c.field("did") && !c.str("did").empty()) {
            auto old = ownRecord(s, "saving", c.str("did"), c.userId);
            if (!old) return planNotFound();
            r = *old;
        } else {
            if (c.str("name").empty()) return Reply::error(400, "A saving plan needs a name");
            r.id = "sp" + Store::randomHex(8);
            r.owner = c.userId;
            // The count puts a new plan at the end: with plans sorted 0, 1 and 2 it gets 3.
            r.sort = listRecords(s, "saving", c.userId).size();
            r.body = Json{{"planid", r.id}, {"userid", c.userId}, {"status", 1}, {"createtime", nowSeconds()}};
        }
        for (const char* key : {"mode", "name", "currency", "remark", "icon", "color"}) {
            if (c.field(key)) r.body[key] = c.str(key);
        }
        if (c.field("rule")) {
            auto rule = c.json("rule");
            if (!rule || !rule->is_object()) return Reply::error(400, "rule must be a JSON object");
            r.body["rule"] = *rule;
        }
        if (!r.body.contains("mode") || !r.body.contains("rule")) return Reply::error(400, "mode and rule are needed");
        // The merged plan is checked, not just the sent fields. Changing only the mode from
        // "custom" to "weekly52" is refused while the stored rule has no "initialAmount".
        if (const std::string problem = savingRuleProblem(jsonText(r.body["mode"]), r.body["rule"]); !problem.empty())
            return Reply::error(400, problem);
        r.body["updatetime"] = nowSeconds();
        putRecord(s, "saving", r);
        return Reply::ok(savingPlanOut(s, r));
    });

    server.addRoute("saving/delete", true, [](Call& c, Store& s) {
        auto plan = ownRecord(s, "saving", c.str("did"), c.userId);
        if (!plan) return planNotFound();
        // Unless "deleteBills" is 1, the transfer bills stay and the account balances remain as
        // the deposits left them.
        const bool withBills = c.integer("deleteBills", 0) == 1;
        for (const Record& d : listRecords(s, "deposit", c.userId)) {
            if (d.body.value("planid", std::string()) != plan->id) continue;
            const long long bill = jsonInt(d.body.value("billid", Json(-1)), -1);
            if (withBills) takeBackDepositBill(s, c.userId, bill);
            // The deposits go along with the plan, as nothing lists them without it: savingPlanOut
            // reaches them only through their plan's id.
            deleteRecord(s, "deposit", d.id);
        }
        deleteRecord(s, "saving", plan->id);
        return Reply::ok(Json{{"v", 1}});
    });

    server.addRoute("saving/reorder", true, [](Call& c, Store& s) {
        auto v = c.json("v");
        if (!v || !v->is_array()) return Reply::error(400, "v must be a JSON list of plan ids");
        // The plans are collected first, so one unknown id refuses the request before any order
        // has changed.
        std::vector<Record> plans;
        for (const Json& id : *v) {
            auto r = ownRecord(s, "saving", jsonText(id), c.userId);
            if (!r) return planNotFound();
            plans.push_back(*r);
        }
        long long sort = 0;
        for (Record& r : plans) {
            // Sort values follow the position in v, starting at 0. Plans not named in v keep their
            // old values, so the client should send the full list.
            r.sort = sort++;
            putRecord(s, "saving", r);
        }
        return Reply::ok();
    });

    server.addRoute("saving/deposit", true, [](Call& c, Store& s) {
        auto plan = ownRecord(s, "saving", c.str("did"), c.userId);
        if (!plan) return planNotFound();
        auto info = c.json("billInfo");
        if (!info || !info->is_object()) return Reply::error(400, "billInfo must be a JSON object");
        const std::string amountText = c.str("amount");
        double amount = 0;
        try {
            // stod throws both for text that does not start with a number and for a value out of
            // range; both get the same answer.
            amount = std::stod(amountText);
        } catch (...) {
            return Reply::error(400, "amount must be a number");
        }
        // A remark that was not sent is stored as null, which keeps it distinct from an empty one.
        const Json remark = c.field("remark") ? Json(c.str("remark")) : Json(nullptr);
        SavingDepositOutcome r =
            recordSavingDeposit(s, c.userId, plan->id, amount, c.integer("time", nowSeconds()), remark, *info);
        if (r.ec != 200) return Reply::error(r.ec, r.message);
        return Reply::ok(r.reply);
    });

    server.addRoute("saving/canceldeposit", true, [](Call& c, Store& s) {
        auto d = ownRecord(s, "deposit", c.str("did"), c.userId);
        if (!d) return Reply::error(30404, "Deposit not found");
        // The bill is taken back first, while the deposit record that links to it still exists.
        takeBackDepositBill(s, c.userId, jsonInt(d->body.value("billid", Json(-1)), -1));
        deleteRecord(s, "deposit", d->id);
        return Reply::ok();
    });
}

} // namespace standin
