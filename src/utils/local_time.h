#pragma once

#include <QtCore/QDate>
#include <QtCore/QtGlobal>

// Local dates of times without asking the C library at every conversion: the system zone is
// looked up by refreshZone() (at a read or regrouping, and again when a second has passed since
// the last look, so a changed system zone is taken soon; a changed TZ at once) and its offset kept
// for the span between two transitions. Each thread keeps its own.
// Where the zone database and the C library disagree on a sample time, or no zone is known, the
// C library answers every call as before.
namespace local_time {

void refreshZone();
// The local date of a time in seconds.
QDate dateOf(qint64 timeInSec);
// The first and the last second of a local day (as QDate::startOfDay gives them).
qint64 startOfDay(const QDate& date);
qint64 endOfDay(const QDate& date);
// The offset from UTC of the local time at a time in seconds.
int offsetOf(qint64 timeInSec);

// How often this thread has asked the zone database or the C library: a zone looked up, the span
// of an offset found, a day's start near a change of offset, or a conversion the zone could not
// answer. Conversions answered from what was kept do not count.
quint64 lookups();

} // namespace local_time
