/*
 * Turns an installment plan into dated bills and keeps its count, remaining principal and
 * remaining fee in step with them. The periods are recomputed from the plan's totals whenever they
 * are needed, and the stored "made" is the index of the next one to bill. Creating a plan and
 * running due plans both go through catchUp, which bills until it meets a period later than the
 * schedule clock; prepaying closes the plan without it. That clock is real time plus a day offset
 * held in one table row, so the table must exist before any schedule runs.
 */
#include "plan_schedule.h"

#include "bill_store.h"
#include "repeat_schedule.h"
#include "standin_records.h"
#include "standin_routes.h"
#include "standin_store.h"

#include <QtCore/QDateTime>

#include <algorithm>
#include <cmath>

namespace standin {

namespace plan_schedule_impl {

// Rounds instead of truncating, because a decimal amount is rarely exact in binary: 0.29 * 100
// comes out just under 29 and a plain cast would lose a cent.
long long centsOf(double v) { return std::llround(v * 100.0); }
double valueOf(long long cents) { return static_cast<double>(cents) / 100.0; }

// The kinds here put the uneven remainder in the first period, those of lastKind in the last. A
// text in neither set makes split and periodShare yield 0.
bool firstKind(const std::string& t) { return t == "first" || t == "rndf" || t == "intf"; }
bool lastKind(const std::string& t) { return t == "last" || t == "rnd" || t == "intl"; }

// {first or every period, other or last period} of a total over n periods.
std::pair<long long, long long> split(long long x, long long n, const std::string& t) {
    if (n < 1 || (!firstKind(t) && !lastKind(t))) return {0, 0};
    // An even division leaves no remainder to place, so it is taken as it is even for the
    // whole-unit kinds: 1005 cents over 3 periods give 335 each.
    if (x % n == 0) return {x / n, x / n};
    long long a = x / n;
    if (t == "rndf" || t == "rnd") {
        // Integer form of x / n rounded half up. 2000 cents over 3 periods give 667, leaving 666
        // for the odd period. Rounding up over many periods can exceed the total: 5 cents over 9
        // would be 1 each, 8 for the other periods alone, so the rounded share is used only when
        // the remainder stays at 0 or above.
        const long long r = (2 * x + n) / (2 * n);
        if (x - (n - 1) * r >= 0) a = r;
    } else if (t == "intf" || t == "intl") {
        // Drops the cents from the regular share by dividing down to whole units first: 100000
        // cents over 3 periods give 33300 each and 33400 for the odd one.
        a = x / (100 * n) * 100;
    }
    // The odd period takes whatever the n - 1 regular ones leave, which makes the periods add up
    // to the total to the cent.
    const long long rest = x - (n - 1) * a;
    return firstKind(t) ? std::pair{rest, a} : std::pair{a, rest};
}

long long periodShare(const std::pair<long long, long long>& s, const std::string& t, long long i, long long n) {
    if (firstKind(t)) return i == 0 ? s.first : s.second;
    if (lastKind(t)) return i == n - 1 ? s.second : s.first;
    return 0;
}

std::string dataText(const Json& plan, const char* key) {
    const Json data = plan.value("data", Json::object());
    if (!data.is_object()) return {};
    const Json v = data.value(key, Json(nullptr));
    return v.is_string() ? v.get<std::string>() : std::string();
}

Json dataOf(const Json& plan) {
    Json data = plan.value("data", Json::object());
    return data.is_object() ? data : Json::object();
}

void ensureClockSchema(Store& s) {
    // The check on id limits the table to one row, so an advance replaces the offset and cannot
    // add a second one.
    s.exec("CREATE TABLE IF NOT EXISTS schedule_clock (id INTEGER PRIMARY KEY CHECK (id = 1), days INTEGER NOT NULL)");
}

long long advancedDays(Store& s) {
    auto row = s.queryOne("SELECT days FROM schedule_clock WHERE id=1");
    return row ? (*row)["days"].get<long long>() : 0;
}

long long categoryBook(Store& s, long long cateId) {
    auto row = s.queryOne("SELECT bookid FROM categories WHERE id=?", {cateId});
    return row ? (*row)["bookid"].get<long long>() : -1;
}

// Builds a bill without storing it or touching an account; the callers do both. The book is that
// of the plan's category, or -1 when the category is not found. "time" is the date passed in,
// while the create and update times come from the real clock. "packid" carries the plan's own
// value, which ties its bills together.
Json planBill(Store& s, const std::string& owner, const Json& plan, long long time, double money) {
    const Json data = dataOf(plan);
    const long long cateId = jsonInt(data.value("cateid", Json(-1)), -1);
    const long long now = nowSeconds();
    Json extra = Json::object();
    const long long flags = jsonInt(data.value("billflag", Json(0)));
    if (flags != 0) extra["flag"] = flags;
    if (data.contains("tags") && data["tags"].is_array()) extra["tags"] = data["tags"];
    return Json{{"id", newServerBillId(s)},
                {"userid", owner},
                {"bookid", categoryBook(s, cateId)},
                {"type", 0},
                {"money", money},
                {"cateid", cateId > 0 ? Json(cateId) : Json(nullptr)},
                {"remark", data.value("remark", Json(nullptr))},
                {"time", time},
                {"createtime", now},
                {"updatetime", now},
                {"assetid", jsonInt(plan.value("assetid", Json(-1)), -1)},
                {"fromid", -1},
                {"targetid", -1},
                {"images", data.value("images", Json(nullptr)).is_array() ? data["images"] : Json::array()},
                {"platform", 121},
                {"packid", plan.value("packid", Json(-1))},
                {"status", 1},
                {"extra", extra}};
}

// Makes the bills of the plan's periods after those already made, up to the server's now.
void catchUp(Store& s, const std::string& owner, Json& plan, Json& bills) {
    if (jsonInt(plan.value("status", Json(1)), 1) != 1) return;
    // The periods come from totalmoney and totalfee, not from the remaining amounts, so a period
    // has the same share however many calls the plan needs to reach it.
    const auto periods = installmentPeriods(plan);
    long long made = jsonInt(plan.value("made", Json(0)));
    const long long now = scheduleNowSeconds(s);
    long long money = centsOf(jsonNum(plan.value("money", Json(0.0))));
    long long fee = centsOf(jsonNum(plan.value("fee", Json(0.0))));
    const long long asset = jsonInt(plan.value("assetid", Json(-1)), -1);
    // Bounded per call, so a plan started long ago never stalls one request.
    for (int step = 0; made < static_cast<long long>(periods.size()) && step < 10'000; ++step) {
        const InstallmentPeriod& p = periods[made];
        // Periods are in ascending date order, so the first one still ahead ends the walk.
        if (p.time > now) break;
        // Principal and fee are added as cents before the conversion, which keeps binary rounding
        // out of the sum.
        const double amount = valueOf(p.principalCents + p.feeCents);
        Json bill = planBill(s, owner, plan, p.time, amount);
        putBill(s, owner, bill);
        moveAccount(s, owner, asset, -amount);
        bills.push_back(bill);
        money -= p.principalCents;
        fee -= p.feeCents;
        ++made;
    }
    // "made" is what the next call resumes from; without it the same periods would be billed
    // again. "count" holds the same number and stays visible after installmentOut removes "made".
    plan["made"] = made;
    plan["count"] = made;
    plan["money"] = valueOf(std::max(0LL, money));
    plan["fee"] = valueOf(std::max(0LL, fee));
    if (made >= static_cast<long long>(periods.size())) plan["status"] = -1;
}

} // namespace plan_schedule_impl

using namespace plan_schedule_impl;

long long scheduleNowSeconds(Store& s) {
    const long long days = advancedDays(s);
    const long long now = nowSeconds();
    if (days == 0) return now;
    // Adds calendar days in local time, not multiples of 86400 seconds, so the time of day is kept
    // when a daylight saving change lies in between.
    return QDateTime::fromSecsSinceEpoch(now).addDays(days).toSecsSinceEpoch();
}

std::optional<long long> advanceSchedule(Store& s, int days) {
    if (days < 1 || days > 3660) return std::nullopt;
    // The limit applies to one call, while the offset accumulates: advancing by 30 and then by 5
    // leaves the clock 35 days ahead.
    const long long total = advancedDays(s) + days;
    // Stored before the schedules run, because they read the offset back through
    // scheduleNowSeconds to decide what is due.
    s.run("INSERT OR REPLACE INTO schedule_clock(id, days) VALUES(1, ?)", {total});
    std::vector<std::string> owners;
    for (const Json& row : s.query("SELECT DISTINCT owner FROM records WHERE kind IN ('installment', 'repeattask')"))
        owners.push_back(row["owner"].get<std::string>());
    for (const std::string& owner : owners) {
        runDueInstallments(s, owner);
        runDueRepeatTasks(s, owner);
    }
    return scheduleNowSeconds(s);
}

void registerScheduleRoutes(StandinServer& server) {
    // Only a tester on this machine reaches it: the stand-in listens on loopback. It only ever
    // moves the schedule forward, by a bounded number of days.
    ensureClockSchema(server.store());
    server.addRawRoute("POST", "schedule/advance", [](const RecordedRequest& r, Store& s) {
        auto it = r.query.find("days");
        int days = 0;
        if (it != r.query.end()) {
            try {
                size_t used = 0;
                days = std::stoi(it->second, &used);
                // std::stoi stops at the first character it can't use, so "12abc" would pass as
                // 12. Comparing the used length turns it into 0, which advanceSchedule refuses
                // just as it does a missing parameter.
                if (used != it->second.size()) days = 0;
            } catch (const std::exception&) {
                days = 0;
            }
        }
        const auto now = advanceSchedule(s, days);
        if (!now) return RawReply{400, "application/json", Json{{"error", "days must be 1 to 3660"}}.dump()};
        return RawReply{200, "application/json", Json{{"schedule_time", *now}}.dump()};
    });
}

Json installmentOut(Json plan) {
    plan.erase("made");
    return plan;
}

std::vector<InstallmentPeriod> installmentPeriods(const Json& plan) {
    const long long n = jsonInt(plan.value("totalcount", Json(0)));
    std::vector<InstallmentPeriod> out;
    // A count out of range gives an empty list, so catchUp makes no bill for such a plan.
    if (n < 1 || n > 9999) return out;
    const std::string left = dataText(plan, "lefttype");
    const std::string feeType = dataText(plan, "feetype");
    const long long total = centsOf(jsonNum(plan.value("totalmoney", Json(0.0))));
    const long long totalFee = centsOf(jsonNum(plan.value("totalfee", Json(0.0))));
    const auto principal = split(total, n, left);
    // The fee is split by the principal's remainder method, but the result is used only for "ave";
    // "first" and "last" put the whole fee in one period.
    const auto fee = split(totalFee, n, left);
    const QDateTime start = QDateTime::fromSecsSinceEpoch(jsonInt(plan.value("starttime", Json(0))));
    for (long long i = 0; i < n; ++i) {
        InstallmentPeriod p;
        // Months are counted from the start, not from the previous period, so a short month does
        // not shift the later ones: a start on 31 January gives the last day of February and then
        // 31 March.
        p.time = i == 0 ? start.toSecsSinceEpoch()
                        : start.date().addMonths(static_cast<int>(i)).startOfDay().toSecsSinceEpoch();
        p.principalCents = periodShare(principal, left, i, n);
        if (feeType == "ave")
            p.feeCents = periodShare(fee, left, i, n);
        else if (feeType == "first")
            p.feeCents = i == 0 ? totalFee : 0;
        else if (feeType == "last")
            p.feeCents = i == n - 1 ? totalFee : 0;
        out.push_back(p);
    }
    return out;
}

// The checks run in order and the first failure is the answer. The account must be the owner's and
// of type 2. A category is optional: an id of 0 or below passes, and planBill then writes null.
std::string installmentRefusal(Store& s, const std::string& owner, const Json& v) {
    const long long asset = jsonInt(v.value("assetid", Json(-1)), -1);
    auto a = ownRecord(s, "asset", textOf(asset), owner);
    if (!a || jsonInt(a->body.value("type", Json(0))) != 2) return "Asset not found";
    const long long n = jsonInt(v.value("totalcount", Json(0)));
    if (n < 1 || n > 9999) return "The number of periods must be between 1 and 9999";
    if (jsonNum(v.value("totalmoney", Json(0.0))) <= 0) return "The principal must be above 0";
    if (jsonNum(v.value("totalfee", Json(0.0))) < 0) return "The interest cannot be negative";
    const std::string feeType = dataText(v, "feetype");
    if (feeType != "ave" && feeType != "first" && feeType != "last") return "Unknown interest method";
    const std::string left = dataText(v, "lefttype");
    if (!firstKind(left) && !lastKind(left)) return "Unknown remainder method";
    const long long cateId = jsonInt(dataOf(v).value("cateid", Json(-1)), -1);
    if (cateId > 0 && !categoryUsable(s, owner, cateId)) return "Category not found";
    return {};
}

Json createInstallment(Store& s, const std::string& owner, Json plan, Json& bills) {
    Record r;
    r.id = textOf(s.nextId("installment"));
    r.owner = owner;
    const long long now = nowSeconds();
    // The bookkeeping fields are set here whatever the incoming plan held. The remaining amounts
    // must start at the totals before catchUp, which subtracts each billed period from them.
    plan["id"] = std::stoll(r.id);
    plan["userid"] = owner;
    plan["packid"] = s.nextId(kPackIds);
    plan["status"] = 1;
    plan["made"] = 0;
    plan["count"] = 0;
    plan["money"] = plan.value("totalmoney", Json(0.0));
    plan["fee"] = plan.value("totalfee", Json(0.0));
    plan["createtime"] = now;
    plan["updatetime"] = now;
    Json data = dataOf(plan);
    if (auto a = ownRecord(s, "asset", textOf(jsonInt(plan.value("assetid", Json(-1)), -1)), owner))
        data["asset"] = a->body.value("name", Json(nullptr));
    plan["data"] = data;
    // Runs before the record is written, so the stored plan already counts the periods that were
    // due at creation.
    catchUp(s, owner, plan, bills);
    r.body = plan;
    putRecord(s, "installment", r);
    return installmentOut(plan);
}

Json runDueInstallments(Store& s, const std::string& owner) {
    Json bills = Json::array();
    for (Record r : listRecords(s, "installment", owner)) {
        if (jsonInt(r.body.value("status", Json(1)), 1) != 1) continue;
        const auto periods = installmentPeriods(r.body);
        const long long made = jsonInt(r.body.value("made", Json(0)));
        // Leaves a plan with nothing due untouched, so its update time moves only when at least
        // one bill is made.
        if (made >= static_cast<long long>(periods.size()) || periods[made].time > scheduleNowSeconds(s)) continue;
        catchUp(s, owner, r.body, bills);
        r.body["updatetime"] = nowSeconds();
        putRecord(s, "installment", r);
    }
    return bills;
}

// Books two bills: a spend of the remaining principal on the card, then a transfer into the card.
// With 1000 remaining, 1000 repaid and a fee of 5, the card changes by -1000 and +1000 and the
// paying account by -1005. Repaying only 900 leaves the card 100 lower. The remaining plan fee is
// not billed; only the fee in the request is charged.
Json prepayInstallment(Store& s, const std::string& owner, Json plan, const Json& v, Json& bills) {
    const long long card = jsonInt(plan.value("assetid", Json(-1)), -1);
    const long long from = jsonInt(v.value("fromid", Json(-1)), -1);
    const long long bookId = jsonInt(v.value("bookid", Json(-1)), -1);
    const long long time = jsonInt(v.value("time", Json(nowSeconds())));
    const double principal = jsonNum(plan.value("money", Json(0.0)));
    const double money = jsonNum(v.value("money", Json(0.0)));
    const double fee = jsonNum(v.value("fee", Json(0.0)));
    const Json remark = v.value("remark", Json(nullptr));
    const Json images = v.value("images", Json(nullptr)).is_array() ? v["images"] : Json::array();
    const long long now = nowSeconds();

    Json spend = planBill(s, owner, plan, time, principal);
    // The request's book, remark and images replace those planBill took from the plan, so both
    // bills carry the same ones.
    spend["bookid"] = bookId;
    spend["remark"] = remark;
    spend["images"] = images;
    if (v.contains("spendCurrency") && v["spendCurrency"].is_object()) spend["extra"]["curr"] = v["spendCurrency"];
    putBill(s, owner, spend);
    moveAccount(s, owner, card, -principal);
    bills.push_back(spend);

    Json extra = Json{{"transfee", fee}};
    if (v.contains("transferCurrency") && v["transferCurrency"].is_object()) extra["curr"] = v["transferCurrency"];
    Json repay = {{"id", newServerBillId(s)},
                  {"userid", owner},
                  {"bookid", bookId},
                  {"type", 3},
                  {"money", money},
                  {"cateid", nullptr},
                  {"remark", remark},
                  {"time", time},
                  {"createtime", now},
                  {"updatetime", now},
                  {"assetid", -1},
                  {"fromid", from},
                  {"targetid", card},
                  {"images", images},
                  {"platform", 121},
                  {"packid", plan.value("packid", Json(-1))},
                  {"status", 1},
                  {"extra", extra}};
    putBill(s, owner, repay);
    // The paying account bears the fee on top of the amount, rounded to cents after the addition.
    // A negative fee counts as 0 here and does not lower what is taken.
    moveAccount(s, owner, from, -(std::round((money + std::max(0.0, fee)) * 100) / 100));
    moveAccount(s, owner, card, money);
    bills.push_back(repay);

    // Any status but 1 keeps catchUp and runDueInstallments away from the plan, so its later
    // periods are never billed.
    plan["status"] = -1;
    plan["money"] = 0;
    plan["fee"] = 0;
    Json data = dataOf(plan);
    data["prepay"] = now;
    plan["data"] = data;
    plan["updatetime"] = now;
    return installmentOut(plan);
}

} // namespace standin
