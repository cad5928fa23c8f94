#pragma once

#include "bean/bill.h"
#include "bean/installment.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

// Periods of an installment plan: how its principal and interest split over the periods, the
// bills they become and the next repayment day. Nothing here is stored or sent.
namespace installment_utils {

// At most this many periods are previewed.
inline constexpr int kMaxPreviewBills = 120;

// "first", "rndf", "intf": the remainder lies in the first period.
bool isFirstFamily(const QString& lefttype);
// "last", "rnd", "intl": the remainder lies in the last period.
bool isLastFamily(const QString& lefttype);

// The split of `totalCents` over `count` periods in whole cents: for the first family {first
// period, every other period}, for the last family {every period but the last, last period}.
// {0, 0} for an unknown type or a count below 1.
QPair<qint64, qint64> splitCents(qint64 totalCents, int count, const QString& lefttype);

// splitCents on an amount; the pair in money values.
QPair<double, double> getInstallmentLeftValue(int count, const QString& lefttype, double total);

// The preview bills of the plan's periods, at most kMaxPreviewBills: the first at the start's
// moment, each later one at midnight of the start's day in its month (clamped to the month's
// last day).
QList<Bill> generatePlanBills(const Installment& plan);

// The date of period `index` (0 the first) of a plan starting on `start`.
QDate periodDate(const QDate& start, int index);

// Local midnight of the next repayment day on or after the later of `now` and the start
// (`starttime` in seconds): the start's day of the month, clamped to the month's last day.
QDateTime getInstallmentNextRepeatDate(qint64 starttime, const QDateTime& now);

// How many period dates lie before `today` (a start today or later: 0).
int executedPeriods(const QDate& start, const QDate& today);

} // namespace installment_utils
