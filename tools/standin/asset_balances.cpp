/*
 * Works out what a bill does to account balances in the store, and applies or takes back that
 * effect. movesOf turns a bill into a list of per-account moves without writing anything;
 * applyBill then adds them, times a sign, to the stored records. Amounts are handled as whole
 * cents in between, so that repeated additions do not drift.
 */
#include "asset_balances.h"

#include "standin_records.h"
#include "utils/json_input.h"

#include <cmath>
#include <cstdlib>

namespace standin {

namespace asset_balances_impl {

// The extra part may be an object or JSON text holding one. Anything else becomes an empty object,
// so callers can look up keys without checking its type.
Json extraObject(const Json& bill) {
    const auto it = bill.find("extra");
    if (it == bill.end()) return Json::object();
    if (it->is_object()) return *it;
    if (it->is_string()) {
        Json parsed = json_input::parse(it->get<std::string>(), "stand-in bill extra");
        if (parsed.is_object()) return parsed;
    }
    return Json::object();
}

// A missing id becomes -1, which applyBill skips because it is below 1.
long long idOf(const Json& bill, const char* key) { return jsonInt(bill.value(key, Json(-1)), -1); }

// The converted amount a currency part gives the receiving account, or none.
std::optional<long long> convertedCents(const Json& extra) {
    const Json curr = extra.value("curr", Json::object());
    if (!curr.is_object()) return std::nullopt;
    const Json ts = curr.value("ts", Json());
    const double tv = jsonNum(curr.value("tv", Json(0.0)));
    // Written as !(tv > 0) so that a NaN is refused as well as zero and negative amounts.
    if (!ts.is_string() || ts.get<std::string>().empty() || !(tv > 0)) return std::nullopt;
    return toCents(tv);
}

std::string accountCurrency(Store& s, const std::string& owner, long long id) {
    if (const auto r = ownRecord(s, "asset", textOf(id), owner)) {
        const Json c = r->body.value("currency", Json());
        if (c.is_string()) return c.get<std::string>();
    }
    return "CNY";
}

long long subTypeOf(Store& s, const std::string& owner, long long id) {
    if (const auto r = ownRecord(s, "asset", textOf(id), owner)) return jsonInt(r->body.value("stype", Json(0)));
    return 0;
}

} // namespace asset_balances_impl

using namespace asset_balances_impl;

// Halves round away from zero, so 0.125 gives 13 cents. A NaN or infinite amount counts as 0,
// since llround has no defined result for it.
long long toCents(double amount) { return std::isfinite(amount) ? std::llround(amount * 100.0) : 0; }

std::vector<AccountMove> movesOf(Store& s, const std::string& owner, const Json& bill) {
    std::vector<AccountMove> out;
    if (!bill.is_object()) return out;
    // A bill without a type gets -1, which matches no case below and so moves nothing.
    const long long type = jsonInt(bill.value("type", Json(-1)), -1);
    const long long m = toCents(jsonNum(bill.value("money", Json(0.0))));
    const Json extra = extraObject(bill);
    const long long fee = toCents(jsonNum(extra.value("transfee", Json(0.0))));
    const long long asset = idOf(bill, "assetid");
    const long long from = idOf(bill, "fromid");
    const long long target = idOf(bill, "targetid");
    switch (type) {
    case 0:
    case 10: out.push_back({asset, -m}); break;
    case 5:
        out.push_back({asset, -m});
        // A reimbursed spend of the older form took the money back into its target account.
        if (jsonInt(extra.value("baoxiaoed", Json(0))) == 1 && target > 0) out.push_back({target, m});
        break;
    case 1:
    case 11: out.push_back({asset, m}); break;
    case 2:
    case 3: {
        // A positive fee is paid on top by the sender, a negative one is added for the receiver.
        // With 100.00 and a fee of 2.00 the sender loses 102.00 and the receiver gains 100.00;
        // with -2.00 it is 100.00 and 102.00. A converted amount replaces the receiver's side
        // entirely.
        out.push_back({from, -(fee > 0 ? m + fee : m)});
        const auto converted = convertedCents(extra);
        out.push_back({target, converted ? *converted : (fee < 0 ? m - fee : m)});
        break;
    }
    case 4:
    case 9: {
        // Repaying a debt raises its (negative) balance; collecting a loan lowers it.
        const long long sign = subTypeOf(s, owner, asset) == 52 ? -1 : 1;
        out.push_back({asset, sign * m, 0, m});
        if (type == 4)
            out.push_back({target, m});
        else
            out.push_back({from, -m});
        break;
    }
    case 6:
        out.push_back({asset, -m, -m, 0});
        out.push_back({target, m});
        break;
    case 7:
        out.push_back({asset, m, m, 0});
        out.push_back({from, -m});
        break;
    case 20:
    case 21: {
        const Json curr = extra.value("curr", Json::object());
        const std::string source =
            curr.is_object() && curr.value("ss", Json()).is_string() ? curr["ss"].get<std::string>() : std::string();
        const auto converted = convertedCents(extra);
        // The converted amount counts only if the bill names a source currency other than the
        // account's own. An account with no stored currency is taken as CNY.
        const bool convert = converted && !source.empty() && source != accountCurrency(s, owner, asset);
        out.push_back({asset, convert ? *converted : m});
        break;
    }
    default: break;
    }
    return out;
}

// A sign of 1 applies the bill and -1 takes it back, as the sign multiplies every part of a move.
void applyBill(Store& s, const std::string& owner, const Json& bill, int sign) {
    for (const AccountMove& mv : movesOf(s, owner, bill)) {
        if (mv.assetId < 1) continue;
        // The record is read again for each move and saved at the end of it, so a bill naming the
        // same account on both sides gets both moves.
        auto r = ownRecord(s, "asset", textOf(mv.assetId), owner);
        if (!r) continue;
        Json& body = r->body;
        // The balance is updated before the loan part, which subtracts the move again to find the
        // principal from before it.
        body["money"] = double(toCents(jsonNum(body.value("money", Json(0.0)))) + sign * mv.money) / 100.0;
        if (mv.loanMoney != 0 || mv.totalPay != 0) {
            Json loan = body.value("loan", Json::object());
            // A loan part kept as JSON text is parsed here and stored back as an object.
            if (loan.is_string()) loan = json_input::parse(loan.get<std::string>(), "stand-in loan part");
            if (!loan.is_object()) loan = Json::object();
            // A debt without a loan part starts from its balance as the principal, nothing paid.
            if (!loan.contains("money") || loan["money"].is_null())
                loan["money"] = jsonNum(body.value("money", Json(0.0))) - double(sign * mv.money) / 100.0;
            if (!loan.contains("totalpay") || loan["totalpay"].is_null()) loan["totalpay"] = 0.0;
            loan["money"] = double(toCents(jsonNum(loan["money"])) + sign * mv.loanMoney) / 100.0;
            loan["totalpay"] = double(toCents(jsonNum(loan["totalpay"])) + sign * mv.totalPay) / 100.0;
            body["loan"] = loan;
        }
        putRecord(s, "asset", *r);
    }
}

} // namespace standin
