/*
 * Works in whole cents to split a plan's principal and interest over its periods and to build a
 * preview bill for each. Amounts come in as doubles and pass through toCents and splitCents;
 * shareOf then picks the side of the pair that a period gets, and periodBill turns the cents back
 * into money. The date functions count months from the start date instead of from the previous
 * period, so a short month does not shift the ones after it. No state is kept between calls.
 */
#include "ui/cycle/installment/installment_utils_logic.h"

#include "utils/money.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QTimeZone>

#include <cmath>

namespace installment_utils {

namespace installment_utils_impl {

// Rounds instead of truncating, because a product such as 0.29 * 100.0 lies just below 29 in
// binary and a cast would lose a cent.
qint64 toCents(double value) { return std::llround(Money::of(value).value() * 100.0); }

double fromCents(qint64 cents) { return Money::of(static_cast<double>(cents) / 100.0).value(); }

bool knownLeftType(const QString& t) { return isFirstFamily(t) || isLastFamily(t); }

// The share of period `i` (0-based) of n from a split pair.
qint64 shareOf(const QPair<qint64, qint64>& split, const QString& lefttype, int i, int n) {
    // The pair means something different per family: {3334, 3333} over 3 periods gives 3334 to
    // period 0, while for the last family {3333, 3334} gives 3334 to period 2.
    if (isFirstFamily(lefttype)) return i == 0 ? split.first : split.second;
    if (isLastFamily(lefttype)) return i == n - 1 ? split.second : split.first;
    return 0;
}

Bill periodBill(const Installment& plan, qint64 time, qint64 principalCents, qint64 interestCents) {
    const InstallmentData data = plan.data.value_or(InstallmentData{});
    Bill b;
    b.type = 0;
    b.status = 1;
    b.time = time;
    b.money = (Money::of(fromCents(principalCents)) + Money::of(fromCents(interestCents))).value();
    // -1 stands in when the plan has no category or the category has no id.
    b.cateid = data.category && data.category->id ? *data.category->id : qint64(-1);
    b.category = data.category;
    b.remark = data.remark;
    if (data.tagList) b.editSide().tagList = data.tagList;
    const QString p = date_utils::formatMoney(fromCents(principalCents));
    const QString f = date_utils::formatMoney(fromCents(interestCents));
    // Only positive parts are named; when neither is positive, descinfo is left as it was.
    if (principalCents > 0 && interestCents > 0)
        b.descinfo = QStringLiteral("本金 ") + p + QStringLiteral(" + 利息 ") + f;
    else if (principalCents > 0)
        b.descinfo = QStringLiteral("本金 ") + p;
    else if (interestCents > 0)
        b.descinfo = QStringLiteral("利息 ") + f;
    return b;
}

} // namespace installment_utils_impl

using namespace installment_utils_impl;

bool isFirstFamily(const QString& t) {
    return t == QLatin1String("first") || t == QLatin1String("rndf") || t == QLatin1String("intf");
}

bool isLastFamily(const QString& t) {
    return t == QLatin1String("last") || t == QLatin1String("rnd") || t == QLatin1String("intl");
}

// The two sides add up to x again: one remainder period plus n - 1 equal ones. For 10000 over 3,
// cut is 3333 and rest is 10000 - 2 * 3333 = 3334.
QPair<qint64, qint64> splitCents(qint64 x, int n, const QString& t) {
    if (n < 1 || !knownLeftType(t)) return {0, 0};
    // An even split leaves no remainder, so it is used for the whole-unit types too: 1050 over 2
    // gives 525 each.
    if (x % n == 0) return {x / n, x / n};
    const qint64 cut = x / n;
    const qint64 rest = x - (n - 1) * cut;
    const QPair<qint64, qint64> plainFirst{rest, cut};
    const QPair<qint64, qint64> plainLast{cut, rest};
    if (t == QLatin1String("first")) return plainFirst;
    if (t == QLatin1String("last")) return plainLast;
    if (t == QLatin1String("rndf") || t == QLatin1String("rnd")) {
        // Each period rounded half away from zero; the remainder period takes what is left.
        const qint64 r = x >= 0 ? (2 * x + n) / (2 * n) : -((-2 * x + n) / (2 * n));
        // For 200 over 3, r is (400 + 3) / 6 = 67 and the remainder period gets 200 - 134 = 66.
        const qint64 rest2 = x - (n - 1) * r;
        // Rounding up can hand out more than the total: 5 over 10 gives r = 1 and 5 - 9 = -4. The
        // plain split, 5 and nine times 0, is used then.
        if (rest2 < 0) return t == QLatin1String("rndf") ? plainFirst : plainLast;
        return t == QLatin1String("rndf") ? QPair<qint64, qint64>{rest2, r} : QPair<qint64, qint64>{r, rest2};
    }
    // Whole units per period.
    const qint64 f = (x / (100 * static_cast<qint64>(n))) * 100;
    // For 10000 over 3, f is 3300 and the remainder period gets 3400.
    const qint64 rest3 = x - (n - 1) * f;
    return t == QLatin1String("intf") ? QPair<qint64, qint64>{rest3, f} : QPair<qint64, qint64>{f, rest3};
}

QPair<double, double> getInstallmentLeftValue(int count, const QString& lefttype, double total) {
    const auto split = splitCents(toCents(total), count, lefttype);
    return {fromCents(split.first), fromCents(split.second)};
}

// addMonths clamps to the month's end: from 31 January, index 1 is the last day of February and
// index 2 is 31 March again.
QDate periodDate(const QDate& start, int index) { return start.addMonths(index); }

QList<Bill> generatePlanBills(const Installment& plan) {
    QList<Bill> out;
    const int n = plan.totalcount.value_or(0);
    if (n < 1) return out;
    const InstallmentData data = plan.data.value_or(InstallmentData{});
    const QString lefttype = data.lefttype.value_or(QString());
    const QString feetype = data.feetype.value_or(QString());
    const auto principal = splitCents(toCents(plan.totalmoney), n, lefttype);
    const qint64 feeCents = toCents(plan.totalfee);
    const auto fee = splitCents(feeCents, n, lefttype);
    const QDateTime start = QDateTime::fromSecsSinceEpoch(plan.starttime.value_or(0));
    // Only the loop is capped. The shares are still worked out over all n periods, so with 200
    // periods a remainder in the last one is not among the bills shown.
    const int shown = std::min(n, kMaxPreviewBills);
    out.reserve(shown);
    for (int i = 0; i < shown; ++i) {
        const qint64 p = shareOf(principal, lefttype, i, n);
        qint64 f = 0;
        // An unknown lefttype zeroes the interest for every feetype, matching the {0, 0} that
        // splitCents returns for the principal.
        if (knownLeftType(lefttype)) {
            if (feetype == QLatin1String("ave"))
                f = shareOf(fee, lefttype, i, n);
            else if (feetype == QLatin1String("first"))
                f = i == 0 ? feeCents : 0;
            else if (feetype == QLatin1String("last"))
                f = i == n - 1 ? feeCents : 0;
        }
        const qint64 time =
            i == 0 ? start.toSecsSinceEpoch() : periodDate(start.date(), i).startOfDay().toSecsSinceEpoch();
        out.append(periodBill(plan, time, p, f));
    }
    return out;
}

QDateTime getInstallmentNextRepeatDate(qint64 starttime, const QDateTime& now) {
    const QDateTime start = QDateTime::fromSecsSinceEpoch(starttime);
    const int day = start.date().day();
    const QDate t = std::max(now, start).date();
    // Starting from day 1 lets addMonths move on without clamping; the start's day is applied
    // last, so day 31 becomes 30 in April.
    QDate month(t.year(), t.month(), 1);
    if (t.day() >= day) month = month.addMonths(1);
    return QDate(month.year(), month.month(), std::min(day, month.daysInMonth())).startOfDay();
}

int executedPeriods(const QDate& start, const QDate& today) {
    // Past this check period 0 lies before today, so the result is at least 1.
    if (!start.isValid() || !(start < today)) return 0;
    // Months between, then the last one checked against its clamped date.
    int i = (today.year() - start.year()) * 12 + today.month() - start.month();
    // The month difference may be one too high: from 31 January to 1 March it is 2, but 31 March
    // is not yet past, so i drops to 1.
    while (i > 0 && !(periodDate(start, i) < today))
        --i;
    while (periodDate(start, i + 1) < today)
        ++i;
    // i is the index of the last date passed, and period 0 counts as well: 31 January and the end
    // of February make 2.
    return i + 1;
}

} // namespace installment_utils
