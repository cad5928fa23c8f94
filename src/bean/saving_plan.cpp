/*
 * Converts savings plans and their deposits between JSON and objects, and derives a plan's total,
 * progress and date range from its deposit rule. Reading picks the mode first, because the mode
 * decides how the rule's map is interpreted. The plan then holds the rule twice, as the map that
 * gets written out and as the object that answers calculations. Derived values go through
 * ruleObject(), which falls back to the map when no object is held. The OrThrow readers report
 * malformed input to their caller; the plain ones log it and give none.
 */
#include "bean/saving_plan.h"
#include "bean/json_amounts.h"

#include "bean/bill_extra.h"
#include "bean/savingplan/deposit_rule.h"
#include "utils/date_utils.h"
#include "utils/money.h"

using namespace json_utils;

namespace saving_plan_impl {
// Indexed by the numeric value of SavingsMode, so the order must match the enum exactly. These
// names are also what is stored, so renaming one makes existing plans with that mode unreadable.
const char* const kSavingModeNames[] = {"fixedAmount", "fixedAmount36",   "fixedAmount12", "daily365",
                                        "weekly52",    "reverseWeekly52", "random",        "custom"};
} // namespace saving_plan_impl

using namespace saving_plan_impl;

QString savingsModeName(SavingsMode mode) { return QString::fromLatin1(kSavingModeNames[int(mode)]); }

std::optional<SavingsMode> savingsModeFromName(const QString& name) {
    // The bound is the number of names above; a new mode needs its name there and a higher bound
    // here, or it can be written but not read back. The match is case-sensitive.
    for (int i = 0; i < 8; ++i) {
        if (name == QLatin1String(kSavingModeNames[i])) return SavingsMode(i);
    }
    return std::nullopt;
}

QString savingsModeText(SavingsMode mode) { return QStringLiteral("SavingsMode.") + savingsModeName(mode); }

// Null gives none, but a map lacking "planid", "userid" or "time" throws. An absent "transid" is
// accepted, and hasRecord() is then false.
std::optional<SavingTransaction> SavingTransaction::fromJsonOrThrow(const Json& map) {
    if (map.is_null()) return std::nullopt;
    if (!map.is_object()) throw BeanError("deposit is not a map");
    SavingTransaction t;
    t.transid = optStr(map, "transid");
    t.planid = reqStr(map, "planid");
    t.userid = reqStr(map, "userid");
    t.amount = checkedAmount(BillExtra::parseAsDouble(get(map, "amount")), "amount");
    t.time = reqInt(map, "time");
    t.remark = optStr(map, "remark");
    t.billid = optInt(map, "billid");
    return t;
}

std::optional<SavingTransaction> SavingTransaction::fromJson(const Json& map) {
    if (json_utils::refuseDeep(map, "saving transaction")) return std::nullopt;
    try {
        return fromJsonOrThrow(map);
    } catch (const std::exception& e) {
        logRefused("saving deposit", e);
        return std::nullopt;
    }
}

Json SavingTransaction::toJson() const {
    Json j = Json::object();
    j["transid"] = jstr(transid);
    j["planid"] = planid.toStdString();
    j["userid"] = userid.toStdString();
    j["amount"] = amount;
    j["time"] = time;
    j["remark"] = jstr(remark);
    j["billid"] = jopt(billid);
    return j;
}

std::optional<SavingPlan> SavingPlan::fromJsonOrThrow(const Json& map) {
    if (map.is_null()) return std::nullopt;
    if (!map.is_object()) throw BeanError("saving plan is not a map");
    const Json& modeValue = get(map, "mode");
    // A mode that is not a text is treated like an unknown name: the plan is skipped without an
    // exception, and so without a log line.
    const auto mode = modeValue.is_string() ? savingsModeFromName(toStr(modeValue, "mode")) : std::nullopt;
    if (!mode) return std::nullopt;
    // The rule may be a map or JSON text, matching both forms convert2Json writes.
    const auto rule = string_to_map(get(map, "rule"));
    if (!rule) return std::nullopt;
    SavingPlan p;
    p.mode = *mode;
    p.rule = *rule;
    // Reading the rule now means a malformed one refuses the plan here instead of surfacing later
    // in a calculation.
    p.depositRule = parseDepositRule(*mode, *rule);
    if (const Json* list = find(map, "transactions"); list && !list->is_null()) {
        if (!list->is_array()) throw BeanError("\"transactions\" is not a list");
        for (const Json& item : *list) {
            // The lenient reader is used on purpose here: a bad or null deposit is dropped and the
            // plan keeps the others.
            if (auto t = SavingTransaction::fromJson(item)) p.transactions.append(std::move(*t));
        }
    }
    p.planid = strOr(map, "planid", QString(""));
    p.userid = strOr(map, "userid", QString(""));
    p.name = reqStr(map, "name");
    p.currency = optStr(map, "currency");
    p.remark = optStr(map, "remark");
    p.icon = optStr(map, "icon");
    p.color = optStr(map, "color");
    // A plan without a status gets 1, the same default as a newly constructed one.
    p.status = intOr32(map, "status", 1);
    p.createtime = reqInt(map, "createtime");
    p.updatetime = intOr(map, "updatetime", 0);
    p.sort = intOr32(map, "sort", 0);
    return p;
}

std::optional<SavingPlan> SavingPlan::fromJson(const Json& map) {
    if (json_utils::refuseDeep(map, "saving plan")) return std::nullopt;
    try {
        return fromJsonOrThrow(map);
    } catch (const std::exception& e) {
        logRefused("saving plan", e);
        return std::nullopt;
    }
}

// Deposits and savedAmount are not written, so a plan read back from this map has an empty list
// and a saved amount of 0.
Json SavingPlan::convert2Json(bool ruleAsText) const {
    Json j = Json::object();
    j["planid"] = planid.toStdString();
    j["userid"] = userid.toStdString();
    j["name"] = name.toStdString();
    j["mode"] = savingsModeName(mode).toStdString();
    // A null rule stays JSON null even in the text form, instead of turning into the text "null".
    j["rule"] = rule.is_null() ? Json(nullptr) : (ruleAsText ? Json(rule.dump()) : rule);
    j["currency"] = jstr(currency);
    j["remark"] = jstr(remark);
    j["icon"] = jstr(icon);
    j["color"] = jstr(color);
    j["status"] = status;
    j["createtime"] = createtime;
    j["updatetime"] = updatetime;
    j["sort"] = sort;
    return j;
}

std::optional<QColor> SavingPlan::getPlanColor() {
    if (_cachedColor) return _cachedColor;
    if (color && !color->isEmpty()) {
        _cachedColor = parseColor(color);
        return _cachedColor;
    }
    return std::nullopt;
}

std::optional<QColor> SavingPlan::parseColor(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return std::nullopt;
    if (color && color->size() == 6) color = QStringLiteral("FF") + *color;
    bool ok = false;
    const uint argb = (color ? *color : *text).toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    return QColor::fromRgba(argb);
}

std::shared_ptr<const DepositRule> SavingPlan::parseDepositRule(SavingsMode mode, const Json& map) {
    if (map.is_null()) return nullptr;
    return DepositRule::read(mode, map);
}

void SavingPlan::setRule(std::shared_ptr<const DepositRule> value) {
    // The map has to be made before the pointer is moved away on the next line. A null rule clears
    // both forms.
    rule = value ? value->toJson() : Json(nullptr);
    depositRule = std::move(value);
}

std::shared_ptr<const DepositRule> SavingPlan::ruleObject() const {
    if (depositRule) return depositRule;
    try {
        // The object read here is returned but not stored, so a plan without a held object parses
        // its map on every call. A null map gives null without a log line.
        return parseDepositRule(mode, rule);
    } catch (const BeanError& e) {
        logRefused("saving plan rule", e);
        return nullptr;
    }
}

double SavingPlan::getTotalAmount() const {
    // The cache is an optional so that a computed 0 also counts as an answer and is not worked out
    // again.
    if (!_cachedTotal) {
        const auto r = ruleObject();
        const auto total = r ? r->calculateTotalAmount() : std::nullopt;
        _cachedTotal = total.value_or(0.0);
    }
    return *_cachedTotal;
}

double SavingPlan::getProgress(bool to100) const {
    const Money total = Money::of(getTotalAmount());
    // Guards the division below; a plan whose rule is missing or has no total ends here too.
    if (total.isZero()) return 0.0;
    // With 50 saved of 200 the share is 0.25, giving 25 or 0.25; with 300 saved it is 1.5, which
    // the caps bring down to 100 or 1.
    const double share = Money::of(savedAmount).dividedBy(total);
    // The share has 8 places; its percent rounded to 6 keeps 0.29 at 29, not 28.999….
    return to100 ? std::min(Decimal::round(share * 100.0, 6), 100.0) : std::min(share, 1.0);
}

std::optional<QString> SavingPlan::getDateRange() const {
    const auto r = ruleObject();
    if (!r) return std::nullopt;
    const qint64 start = r->rangeStart();
    const qint64 end = r->rangeEnd().value_or(0);
    // Zero or less means the date is unknown. The case with both dates must come first, since the
    // single-date checks below would also accept it.
    if (start >= 1 && end > 0) return date_utils::time2Date(start) + QLatin1Char('~') + date_utils::time2Date(end);
    if (start >= 1) return date_utils::time2Date(start);
    if (end >= 1) return date_utils::time2Date(end);
    return std::nullopt;
}

std::optional<SavingPlanDepositResult> SavingPlanDepositResult::parseFromJson(const Json& data) {
    if (!data.is_object() || !data.contains("transaction")) return std::nullopt;
    // The strict reader lets a malformed deposit reach the caller as an exception, while a null
    // one gives no result at all.
    auto t = SavingTransaction::fromJsonOrThrow(get(data, "transaction"));
    if (!t) return std::nullopt;
    SavingPlanDepositResult r{std::move(*t), std::nullopt};
    // The bill is optional: without the key the result carries the deposit alone.
    if (data.contains("bill")) r.bill = Bill::fromJsonOrThrow(get(data, "bill"));
    return r;
}
