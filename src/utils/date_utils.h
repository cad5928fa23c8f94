#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

// Calendar helpers for bill times (whole seconds since the epoch) in the device's local time
// zone. Day arithmetic is done on calendar dates, so it holds across daylight-saving changes.
// Conversions of seconds go through local_time (the zone looked up once, not at every time).
namespace date_utils {

qint64 getStartOfDay(qint64 timeInSec); // local 00:00:00 of the day holding the time
qint64 getEndOfDay(qint64 timeInSec);   // local 23:59:59 of that day
int getLastDateOfMonth(int year, int month);
// -1 before the month's first day at 00:00:00, 1 after its last day at 23:59:59, 0 inside.
int isInMonth(int year, int month, qint64 timeInSec);
// The current moment moved back by whole calendar days until its weekday (1 Monday .. 7 Sunday)
// is `weekday`; the time of day is kept.
QDateTime getStartOfWeek(int weekday);
QDateTime getEndOfWeek(const QDateTime& date); // six calendar days later

// Local start and end (inclusive, 23:59:59) of a calendar date, in seconds.
qint64 startOfDate(const QDate& date);
qint64 endOfDate(const QDate& date);
// startOfDate of each day from first to last (none when last is before first).
QList<qint64> startsOfDays(const QDate& first, const QDate& last);
// First and last second of a month.
qint64 startOfMonth(int year, int month);
qint64 endOfMonth(int year, int month);

QDateTime fromSeconds(qint64 timeInSec); // local date-time of a time in seconds
// The local dates of many times, most of them near each other (bills in time order): a time in
// the last day met whose clock did not change gives that day without asking the time zone again.
class LocalDates {
public:
    LocalDates(); // looks up the system zone (see local_time.h)
    QDate of(qint64 timeInSec);

private:
    QDate _date;
    qint64 _first = 1, _last = 0;
};

bool isSameYear(qint64 a, qint64 b);
bool isSameMonth(qint64 a, qint64 b);
bool isSameDay(qint64 a, qint64 b);
bool isSameDay2(const QDateTime& a, const QDateTime& b);
bool isToday(qint64 timeInSec);
bool isYesterday(qint64 timeInSec);
bool isTheDayBeforeYesterday(qint64 timeInSec);

QString twoDigits(int n);
QString fourDigits(int n);
QString time2Date(qint64 timeInSec, const QString& separation = QStringLiteral("-"));
QString format2Date(const QDateTime& date, const QString& separation = QStringLiteral("-"));
QString time2DateTime(qint64 timeInSec);         // yyyy-MM-dd HH:mm:ss
QString time2DateTimeNoSecond(qint64 timeInSec); // yyyy-MM-dd HH:mm
QString time2ShortDate(qint64 timeInSec);        // MM-dd
QString date2Short(const QDateTime& date);       // MM-dd
QString format2Time(const QDateTime& date);      // HH:mm

// The seven weekday names, Monday first; fixed at the first call for the rest of the run.
QStringList getWeeks();

// The locale (ICU name such as "zh_CN" or "de") used by the locale-dependent forms; empty
// means the program's current language.
void setFormatLocale(const QString& icuLocale);
QString formatLocale();

} // namespace date_utils

// Locale-dependent date texts from the date skeletons of the localisation library.
namespace DateTimeExtension {
QString formattedYear(const QDateTime& date);       // "y"
QString formattedMonth(const QDateTime& date);      // "yM"
QString formattedMonthShort(const QDateTime& date); // "MMM"
QString formattedMonthDate(const QDateTime& date);  // "Md"
QString formattedDate(const QDateTime& date);       // "yMd"
// The best pattern of a skeleton in the current format locale, applied to a local date-time.
QString formatSkeleton(const QDateTime& date, const char* skeleton);
} // namespace DateTimeExtension

namespace DateFormatUtils {
// "刚刚", "N分钟前", "N小时前" (1 to 3 hours), else local yyyy-MM-dd HH:mm.
QString formatTimeAgo(const QDateTime& date);
} // namespace DateFormatUtils
