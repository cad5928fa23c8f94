/*
 * Works out when a repeat rule runs next and puts the rule and its end into words.
 * getNextRepeatTime() parses the start and reads the clock, then nextRunDay() picks a search by
 * the rule's type: week, month, year or step. The searches work on plain dates and get today
 * passed in, so their results depend on their arguments alone. Rules that yield no day give an
 * empty optional, which callers have to handle.
 */
#include "ui/cycle/repeattask/repeat_task_utils_logic.h"

#include "bean/bill_extra.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "utils/clock.h"
#include "utils/date_utils.h"

#include <QtCore/QStringList>
#include <algorithm>

namespace repeat_task_utils_impl {

constexpr int kMonthsScanned = 24; // a listed day of 1..31 comes within two years
constexpr int kYearsScanned = 8;   // 29 February comes within eight years
constexpr int kLastDay = 32;

int ruleNumber(const QString& v) { return int(BillExtra::parseAsInt(Json(v.toStdString()))); }

// The day `d` of the month of `first`, none when the month lacks it (32: the last day).
std::optional<QDate> ruleDayInMonth(const QDate& first, int d) {
    // Tested before the range check, which would reject 32 in any month. For February 2027 it
    // gives the 28th.
    if (d == kLastDay) return QDate(first.year(), first.month(), first.daysInMonth());
    // A day the month lacks is not moved to its end: 31 gives nothing for April.
    if (d < 1 || d > first.daysInMonth()) return std::nullopt;
    return QDate(first.year(), first.month(), d);
}

// Days run from 1 for Monday to 7 for Sunday, and other values are dropped. With values 1 and 4, a
// Wednesday base (3) finds 4 and adds one day. A Friday base (5) finds none later and wraps to the
// first value: 1 - 5 + 7 = 3 days on, the next Monday. If the base is itself the only listed day,
// the wrap gives a full week.
std::optional<QDate> ruleNextForWeek(const QStringList& values, const QDate& base, bool futureStart) {
    QList<int> days;
    for (const QString& v : values)
        if (const int d = ruleNumber(v); d >= 1 && d <= 7) days << d;
    if (days.isEmpty()) return std::nullopt;
    const int w = base.dayOfWeek();
    if (futureStart && days.contains(w)) return base;
    for (int v : days)
        if (v > w) return base.addDays(v - w);
    return base.addDays(days.first() - w + 7);
}

std::optional<QDate> ruleNextForMonth(const QStringList& values, const QDate& base, bool futureStart) {
    // Counting from the first of the month keeps addMonths() from shortening the date, as it would
    // from the 31st.
    const QDate first(base.year(), base.month(), 1);
    for (int m = 0; m < kMonthsScanned; ++m) {
        const QDate month = first.addMonths(m);
        for (const QString& v : values) {
            const std::optional<QDate> day = ruleDayInMonth(month, ruleNumber(v));
            if (!day) continue;
            // In the base's own month the day must lie after the base, or on it when the start is
            // still ahead; in later months any listed day will do. Value 31 with base 2026-04-10
            // passes over April and gives 2026-05-31.
            if (m > 0 || *day > base || (futureStart && *day == base)) return day;
        }
    }
    return std::nullopt;
}

// Values are "month-day" pairs, and malformed ones are skipped. The earliest hit over all values
// wins, so their order does not matter.
std::optional<QDate> ruleNextForYear(const QStringList& values, const QDate& base, bool futureStart) {
    std::optional<QDate> best;
    for (const QString& v : values) {
        const QStringList parts = v.split(QLatin1Char('-'));
        if (parts.size() != 2) continue;
        const int month = ruleNumber(parts[0]);
        const int day = ruleNumber(parts[1]);
        if (month < 1 || month > 12) continue;
        // The last year is included on purpose: from 2096-03-01 the next 29 February is in 2104,
        // because 2100 is not a leap year.
        for (int y = base.year(); y <= base.year() + kYearsScanned; ++y) {
            const QDate d(y, month, day);
            if (!d.isValid()) continue;
            if (d > base || (futureStart && d == base)) {
                if (!best || d < *best) best = d;
                // Years are tried in ascending order, so the first hit is the earliest for this
                // value.
                break;
            }
        }
    }
    return best;
}

std::optional<QDate> ruleNextForStep(const QStringList& values, const QDate& start, const QDate& today) {
    // At least 1, as n is a divisor below; a missing, zero or negative step counts as daily.
    const int n = std::max(1, values.isEmpty() ? 0 : ruleNumber(values.first()));
    if (start > today) return start;
    const qint64 k = start.daysTo(today);
    // Gives the first multiple of n days that lies after today. Start 2026-06-01 with n = 3 and
    // today 2026-06-08: k = 7, 7 / 3 + 1 = 3, so 9 days on, 2026-06-10. On a run day such as
    // 2026-06-07 (k = 6) the result is also 2026-06-10.
    return start.addDays(qint64(n) * (k / n + 1));
}

} // namespace repeat_task_utils_impl

namespace repeat_task_utils {

using namespace repeat_task_utils_impl;

// The result lies after today. A start in the future may itself be the run day, whereas a start of
// today is not. An unknown type gives none.
std::optional<QDate> nextRunDay(const RepeatConfig& rule, const QDate& start, const QDate& today) {
    if (!start.isValid() || !today.isValid()) return std::nullopt;
    const bool futureStart = today < start;
    const QDate base = futureStart ? start : today;
    const QString& kind = rule.type;
    if (kind == QLatin1String("day")) return futureStart ? start : today.addDays(1);
    if (kind == QLatin1String("week")) return ruleNextForWeek(rule.value, base, futureStart);
    if (kind == QLatin1String("month")) return ruleNextForMonth(rule.value, base, futureStart);
    if (kind == QLatin1String("year")) return ruleNextForYear(rule.value, base, futureStart);
    if (kind == QLatin1String("bystep")) return ruleNextForStep(rule.value, start, today);
    return std::nullopt;
}

std::optional<QDateTime> getNextRepeatTime(const RepeatConfig& rule, const QString& start) {
    // The text must match this pattern as a whole; otherwise the date is invalid and nextRunDay()
    // returns none.
    const QDate from = QDate::fromString(start, QStringLiteral("yyyy-MM-dd"));
    const QDate today = QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).date();
    const std::optional<QDate> day = nextRunDay(rule, from, today);
    if (!day) return std::nullopt;
    return day->startOfDay();
}

// A step rule shows just its first value. For other types the values follow in brackets, in the
// rule's order; day 32 of a month is written as the last day, and a weekday number outside the
// list is shown as stored.
QString getRepeatDescription(const RepeatConfig& rule) {
    const S& s = S::of();
    const QString& kind = rule.type;
    if (kind == QLatin1String("bystep")) {
        if (rule.value.isEmpty()) return s.repeattask_repeat_bystep();
        return ComposedTexts::repeatEveryDays(rule.value.first());
    }
    QString kindText;
    if (kind == QLatin1String("day"))
        kindText = s.repeattask_repeat_day();
    else if (kind == QLatin1String("week"))
        kindText = s.repeattask_repeat_week();
    else if (kind == QLatin1String("month"))
        kindText = s.repeattask_repeat_month();
    else if (kind == QLatin1String("year"))
        kindText = s.repeattask_repeat_year();
    if (rule.value.isEmpty()) return kindText;
    QStringList shown;
    const QStringList weeks = date_utils::getWeeks();
    for (const QString& v : rule.value) {
        if (kind == QLatin1String("month")) {
            const int d = ruleNumber(v);
            shown << (d == kLastDay ? s.last_date_of_month() : QString::number(d));
        } else if (kind == QLatin1String("week")) {
            const int d = ruleNumber(v);
            shown << (d >= 1 && d <= weeks.size() ? weeks[d - 1] : v);
        } else {
            shown << v;
        }
    }
    return kindText + QLatin1Char('(') + shown.join(QLatin1Char(',')) + QLatin1Char(')');
}

// No end means never. A count above zero takes precedence over a date, and an end with neither is
// shown as not supported.
QString getRepeatEnd(const std::optional<RepeatEnd>& end) {
    const S& s = S::of();
    if (!end) return s.repeattask_end_never();
    if (end->count > 0) return ComposedTexts::repeatEndByCount(QString::number(end->count));
    if (end->byDate()) return ComposedTexts::repeatEndByDate(*end->date);
    return s.not_support();
}

} // namespace repeat_task_utils
