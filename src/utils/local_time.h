#pragma once

#include <QtCore/QDate>
#include <QtCore/QtGlobal>

// Local dates of times without asking the C library at every conversion: the system zone is
// looked up by refreshZone() (once per read or regrouping, so a changed system zone is taken at
// the next one; a changed TZ at once) and its offset kept for the span between two transitions.
// Each thread keeps its own.
// Where the zone database and the C library disagree on a sample time, or no zone is known, the
// C library answers every call as before.
namespace local_time {

void refreshZone();
// The local date of a time in seconds.
QDate dateOf(qint64 timeInSec);
// The first and the last second of a local day (as QDate::startOfDay gives them).
qint64 startOfDay(const QDate& date);
qint64 endOfDay(const QDate& date);

} // namespace local_time
