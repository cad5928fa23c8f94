/*
 * Turns a stored JSON map into a deposit rule, and the rule into dated deposits, a total and JSON
 * again. DepositRule::read picks the concrete class from the saving mode, and that class's
 * fromJson pulls its keys through the rule helpers, which throw BeanError on a bad value.
 * Schedules and totals are computed on demand from the fields. Fixed rules step from date to date
 * by a frequency word, while the growing and shrinking rules share one scheduler and differ in
 * termAt.
 */
#include "bean/savingplan/deposit_rule.h"

#include "bean/json_amounts.h"
#include "utils/money.h"

#include <QtCore/QDateTime>

namespace deposit_rule_impl {

using json_utils::find;
using json_utils::isNull;

void ruleWrongKind(const char* key, const char* kind) {
    throw BeanError(std::string("rule \"") + key + "\" is not " + kind);
}

// A key holding null reads the same as no key, so a null yields the default in the Or readers and
// the missing-key error in ruleRequired.
const Json* rulePresent(const Json& map, const char* key) {
    const Json* v = find(map, key);
    return isNull(v) ? nullptr : v;
}

const Json& ruleRequired(const Json& map, const char* key) {
    const Json* v = rulePresent(map, key);
    if (!v) throw BeanError(std::string("rule \"") + key + "\" is missing");
    return *v;
}

double ruleNumber(const Json& v, const char* key) {
    if (!v.is_number()) ruleWrongKind(key, "a number");
    return json_utils::checkedAmount(v.get<double>(), key);
}

qint64 ruleInteger(const Json& v, const char* key) {
    qint64 out = 0;
    // tryInt reports a failed conversion by its result, and the throw keeps the initial 0 from
    // being returned as if it had been read.
    if (!v.is_number() || !json_utils::tryInt(v, out)) ruleWrongKind(key, "an integer");
    return out;
}

double ruleFloating(const Json& v, const char* key) {
    // Accepts only a number stored as floating point: 5.0 passes, but the integer 5 is refused,
    // unlike in ruleNumber.
    if (!v.is_number_float()) ruleWrongKind(key, "a floating-point number");
    return json_utils::checkedAmount(v.get<double>(), key);
}

QString ruleText(const Json& v, const char* key) {
    if (!v.is_string()) ruleWrongKind(key, "a text");
    return json_utils::qstr(v.get_ref<const std::string&>());
}

double ruleReqNumber(const Json& map, const char* key) { return ruleNumber(ruleRequired(map, key), key); }
qint64 ruleReqInteger(const Json& map, const char* key) { return ruleInteger(ruleRequired(map, key), key); }
double ruleNumberOr(const Json& map, const char* key, double def) {
    const Json* v = rulePresent(map, key);
    return v ? ruleNumber(*v, key) : def;
}
qint64 ruleIntegerOr(const Json& map, const char* key, qint64 def) {
    const Json* v = rulePresent(map, key);
    return v ? ruleInteger(*v, key) : def;
}

SavingTransaction scheduleEntry(double amount, qint64 time) {
    SavingTransaction t;
    t.amount = amount;
    t.time = time;
    return t;
}

// The same month and day number a year on; a day the month lacks rolls into the next month.
QDate sameDayNextYear(const QDate& d) { return QDate(d.year() + 1, d.month(), 1).addDays(d.day() - 1); }

// Steps one period in the local calendar. Day and week keep the time of day, while month, quarter
// and year land on the start of the day. Each step begins from the date given, so monthly steps
// from 31 January reach 28 February in a common year and then 28 March. Another word returns the
// date unchanged.
QDateTime advanceBy(const QDateTime& d, const QString& frequency) {
    if (frequency == QLatin1String("day")) return QDateTime(d.date().addDays(1), d.time());
    if (frequency == QLatin1String("week")) return QDateTime(d.date().addDays(7), d.time());
    // addMonths keeps the day when the month has it and clamps to the month's last day otherwise.
    if (frequency == QLatin1String("month")) return d.date().addMonths(1).startOfDay();
    if (frequency == QLatin1String("quarter")) return d.date().addMonths(3).startOfDay();
    // From 29 February 2024 this counts 28 days on from 1 February 2025 and reaches 1 March 2025.
    if (frequency == QLatin1String("year")) return sameDayNextYear(d.date()).startOfDay();
    return d;
}

template <class R>
std::shared_ptr<const DepositRule> sharedRule(R rule) {
    return std::make_shared<const R>(std::move(rule));
}

} // namespace deposit_rule_impl

using namespace deposit_rule_impl;

std::shared_ptr<const DepositRule> DepositRule::read(SavingsMode mode, const Json& map) {
    if (!map.is_object()) throw BeanError("rule is not a map");
    switch (mode) {
    case SavingsMode::fixedAmount: return sharedRule(FixedAmountDepositRule::fromJson(map));
    case SavingsMode::fixedAmount36: return sharedRule(Month36DepositRule::fromJson(map));
    case SavingsMode::fixedAmount12: return sharedRule(Month12DepositRule::fromJson(map));
    case SavingsMode::daily365: return sharedRule(DepositRule365Daily::fromJson(map));
    case SavingsMode::weekly52: return sharedRule(DepositRule52Week::fromJson(map));
    case SavingsMode::reverseWeekly52: return sharedRule(DepositRule52WeekReverse::fromJson(map));
    case SavingsMode::random: return sharedRule(RandomDepositRule::fromJson(map));
    case SavingsMode::custom: return sharedRule(CustomDepositRule::fromJson(map));
    }
    throw BeanError("unknown saving mode");
}

// ---- fixed amount ----

FixedAmountDepositRule FixedAmountDepositRule::fromJson(const Json& map) {
    FixedAmountDepositRule r;
    r.amount = ruleReqNumber(map, "amount");
    r.start = ruleReqInteger(map, "start");
    r.period = json_utils::checkedInt32(ruleReqInteger(map, "period"), "period");
    r.frequency = ruleText(ruleRequired(map, "frequency"), "frequency");
    return r;
}

QList<SavingTransaction> FixedAmountDepositRule::calculateAllTransactions() const {
    QList<SavingTransaction> out;
    // Besides giving an empty plan, this keeps a negative count away from reserve.
    if (period <= 0) return out;
    out.reserve(period);
    // The amount goes through Money once, as in calculateTotalAmount, so the entries add up to the
    // total: 12 entries of 10.50 match 126.00.
    const double each = Money::of(amount).value();
    QDateTime d = QDateTime::fromSecsSinceEpoch(start);
    for (int i = 0; i < period; ++i) {
        out.append(scheduleEntry(each, d.toSecsSinceEpoch()));
        d = advanceBy(d, frequency);
    }
    return out;
}

std::optional<double> FixedAmountDepositRule::calculateTotalAmount() const {
    return Money::of(amount).times(period).value();
}

Json FixedAmountDepositRule::toJson() const {
    Json j = Json::object();
    j["amount"] = amount;
    j["start"] = start;
    j["period"] = period;
    j["frequency"] = frequency.toStdString();
    return j;
}

Month36DepositRule Month36DepositRule::fromJson(const Json& map) {
    Month36DepositRule r;
    r.amount = ruleReqNumber(map, "amount");
    r.start = ruleReqInteger(map, "start");
    r.period = 36;
    r.frequency = QStringLiteral("month");
    return r;
}

Month12DepositRule Month12DepositRule::fromJson(const Json& map) {
    Month12DepositRule r;
    r.amount = ruleReqNumber(map, "amount");
    r.start = ruleReqInteger(map, "start");
    r.period = 12;
    r.frequency = QStringLiteral("month");
    return r;
}

// ---- growing and shrinking ----

double IncreasingAmountAbsDepositRule::termAt(int i) const {
    return (Money::of(initialAmount) + Money::of(increment).times(i)).value();
}

std::optional<double> IncreasingAmountAbsDepositRule::calculateTotalAmount() const {
    // Sums the terms one by one through the virtual termAt, so the total follows a subclass's own
    // amounts. A closed formula would miss the floor at 0 in the reverse rule: 10 shrinking by 4
    // gives 10, 6, 2 and then zeros, in all 18.
    Money total;
    for (int i = 0; i < period; ++i)
        total += Money::of(termAt(i));
    return total.value();
}

Json IncreasingAmountAbsDepositRule::toJson() const {
    Json j = Json::object();
    j["initialAmount"] = initialAmount;
    j["increment"] = increment;
    j["period"] = period;
    j["start"] = start;
    return j;
}

QList<SavingTransaction> IncreasingAmountAbsDepositRule::scheduleByDays(int stepDays) const {
    QList<SavingTransaction> out;
    out.reserve(period);
    const QDateTime first = QDateTime::fromSecsSinceEpoch(start);
    for (int i = 0; i < period; ++i) {
        // Counts whole calendar days from the first date, so the local time of day holds across a
        // clock change, which adding multiples of 86400 seconds would not ensure. Entry 0 takes
        // start as stored. With a step of 7, entry 2 falls 14 days after the first.
        const qint64 t =
            i == 0 ? start : QDateTime(first.date().addDays(qint64(i) * stepDays), first.time()).toSecsSinceEpoch();
        out.append(scheduleEntry(termAt(i), t));
    }
    return out;
}

DepositRule365Daily DepositRule365Daily::fromJson(const Json& map) {
    // All three keys may be missing, and a missing start becomes 0, which stands for no date; a
    // value of the wrong kind still throws.
    DepositRule365Daily r;
    r.initialAmount = ruleNumberOr(map, "initialAmount", 0.0);
    r.increment = ruleNumberOr(map, "increment", 0.0);
    r.start = ruleIntegerOr(map, "start", 0);
    return r;
}

QList<SavingTransaction> DepositRule365Daily::calculateAllTransactions() const { return scheduleByDays(1); }

DepositRule52Week DepositRule52Week::fromJson(const Json& map) {
    DepositRule52Week r;
    r.initialAmount = ruleReqNumber(map, "initialAmount");
    r.increment = ruleReqNumber(map, "increment");
    r.start = ruleReqInteger(map, "start");
    return r;
}

QList<SavingTransaction> DepositRule52Week::calculateAllTransactions() const { return scheduleByDays(7); }

DepositRule52WeekReverse DepositRule52WeekReverse::fromJson(const Json& map) {
    DepositRule52WeekReverse r;
    r.initialAmount = ruleReqNumber(map, "initialAmount");
    r.increment = ruleReqNumber(map, "increment");
    r.start = ruleReqInteger(map, "start");
    return r;
}

double DepositRule52WeekReverse::termAt(int i) const {
    // Later entries stay in the schedule with amount 0: 100 shrinking by 30 gives 100, 70, 40, 10,
    // and entry 4 would be -20 but becomes 0.
    const Money term = Money::of(initialAmount) - Money::of(increment).times(i);
    return term.isNegative() || term.isZero() ? 0.0 : term.value();
}

// ---- random and custom ----

RandomDepositRule RandomDepositRule::fromJson(const Json& map) {
    RandomDepositRule r;
    // toJson stores both bounds as doubles, so a written map passes the floating-point check when
    // read again.
    r.min = ruleFloating(ruleRequired(map, "min"), "min");
    r.max = ruleFloating(ruleRequired(map, "max"), "max");
    return r;
}

Json RandomDepositRule::toJson() const {
    Json j = Json::object();
    j["min"] = min;
    j["max"] = max;
    return j;
}

CustomDepositRule CustomDepositRule::fromJson(const Json& map) {
    CustomDepositRule r;
    r.total = ruleReqNumber(map, "total");
    r.start = ruleIntegerOr(map, "start", 0);
    // A missing or null end leaves the optional empty, which toJson writes back as null, so having
    // no end survives a round trip.
    if (const Json* end = rulePresent(map, "end")) r.end = ruleInteger(*end, "end");
    return r;
}

Json CustomDepositRule::toJson() const {
    Json j = Json::object();
    j["total"] = total;
    j["start"] = start;
    j["end"] = end ? Json(*end) : Json(nullptr);
    return j;
}
