/*
 * Turns times in epoch seconds and QDateTime values into local calendar dates, day and month
 * bounds, and display text. The date arithmetic on seconds rests on local_time for zone offsets
 * and day limits, and the fixed numeric formats are built from its results. Locale-dependent
 * formats go through ICU formatters, which are made once per locale and skeleton and shared under
 * a mutex. Relative texts and the today tests take the present from Clock.
 */
#include "utils/date_utils.h"

#include "generated/s.h"
#include "utils/clock.h"
#include "utils/local_time.h"
#include "utils/log_categories.h"

#include <QtCore/QHash>
#include <QtCore/QLocale>
#include <QtCore/QMutex>

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

namespace date_utils {

namespace date_utils_impl {

QDate localDate(qint64 timeInSec) { return local_time::dateOf(timeInSec); }

// The local wall-clock time of a time in seconds.
QTime localTime(qint64 timeInSec) {
    constexpr qint64 kDay = 86'400;
    const qint64 local = timeInSec + local_time::offsetOf(timeInSec);
    // The double remainder keeps times before 1970 in range: with offset 0, -1 % 86400 is -1, plus
    // 86400 is 86399, which gives 23:59:59. A day in milliseconds still fits an int.
    return QTime::fromMSecsSinceStartOfDay(int(((local % kDay) + kDay) % kDay * 1000));
}

// When empty, formatSkeleton falls back to S::localeName().
QString g_formatLocale;

} // namespace date_utils_impl

using namespace date_utils_impl;

QDateTime fromSeconds(qint64 timeInSec) { return QDateTime::fromSecsSinceEpoch(timeInSec); }

qint64 startOfDate(const QDate& date) { return local_time::startOfDay(date); }

LocalDates::LocalDates() { local_time::refreshZone(); }

QDate LocalDates::of(qint64 timeInSec) {
    // Remembers one day's range, so a run of times from the same day costs two comparisons each.
    // The range is not checked against later zone changes.
    if (timeInSec >= _first && timeInSec <= _last) return _date;
    const QDate date = local_time::dateOf(timeInSec);
    const qint64 first = local_time::startOfDay(date);
    const qint64 last = local_time::endOfDay(date);
    // Every time from the day's first second to its last has this date.
    if (timeInSec >= first && timeInSec <= last) {
        _date = date;
        _first = first;
        _last = last;
    }
    return date;
}

QList<qint64> startsOfDays(const QDate& first, const QDate& last) {
    QList<qint64> out;
    if (!first.isValid() || !last.isValid() || last < first) return out;
    // Both ends count: 1 March to 3 March is 2 days apart and gives 3 entries.
    out.reserve(first.daysTo(last) + 1);
    for (QDate d = first; d.isValid() && d <= last; d = d.addDays(1))
        out.append(local_time::startOfDay(d));
    return out;
}

qint64 endOfDate(const QDate& date) {
    // One second before the next day's start: 23:59:59, also where a midnight is skipped.
    return local_time::endOfDay(date);
}

qint64 startOfMonth(int year, int month) { return startOfDate(QDate(year, month, 1)); }

qint64 endOfMonth(int year, int month) { return endOfDate(QDate(year, month, getLastDateOfMonth(year, month))); }

qint64 getStartOfDay(qint64 timeInSec) { return startOfDate(localDate(timeInSec)); }

qint64 getEndOfDay(qint64 timeInSec) { return endOfDate(localDate(timeInSec)); }

// The calendar decides: (2024, 2) gives 29. An invalid month gives 0.
int getLastDateOfMonth(int year, int month) { return QDate(year, month, 1).daysInMonth(); }

// Gives -1 before the month, 0 within it and 1 after it; the month's first and last seconds both
// count as inside.
int isInMonth(int year, int month, qint64 timeInSec) {
    if (timeInSec < startOfMonth(year, month)) return -1;
    if (timeInSec > endOfMonth(year, month)) return 1;
    return 0;
}

// weekday is the day a week starts on, 1 for Monday to 7 for Sunday; other values return the
// present unchanged. The time of day is kept, so the result is not midnight.
QDateTime getStartOfWeek(int weekday) {
    QDateTime now = Clock::now();
    if (weekday < 1 || weekday > 7) return now;
    // Adding 7 keeps the remainder from going negative: on a Wednesday with weeks starting on
    // Sunday, (3 - 7 + 7) % 7 = 3 days back.
    const int back = (now.date().dayOfWeek() - weekday + 7) % 7;
    return now.addDays(-back);
}

// Expects the first day of a week, as getStartOfWeek gives it; any other date just moves six days
// on.
QDateTime getEndOfWeek(const QDateTime& date) { return date.addDays(6); }

bool isSameYear(qint64 a, qint64 b) { return localDate(a).year() == localDate(b).year(); }

bool isSameMonth(qint64 a, qint64 b) {
    const QDate da = localDate(a), db = localDate(b);
    // The year is compared too, or March of two different years would count as the same month.
    return da.year() == db.year() && da.month() == db.month();
}

bool isSameDay(qint64 a, qint64 b) { return localDate(a) == localDate(b); }

bool isSameDay2(const QDateTime& a, const QDateTime& b) { return a.toLocalTime().date() == b.toLocalTime().date(); }

bool isToday(qint64 timeInSec) { return localDate(timeInSec) == Clock::now().date(); }

// Compares calendar dates, not 24-hour spans: at 00:01, a time two minutes earlier is already
// yesterday.
bool isYesterday(qint64 timeInSec) { return localDate(timeInSec) == Clock::now().date().addDays(-1); }

bool isTheDayBeforeYesterday(qint64 timeInSec) { return localDate(timeInSec) == Clock::now().date().addDays(-2); }

QString twoDigits(int n) {
    // The sign is put in front of the padded digits, so -5 gives "-05". Numbers with more digits
    // are not cut: 123 stays "123".
    if (n < 0) return QLatin1Char('-') + twoDigits(-n);
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString fourDigits(int n) {
    if (n < 0) return QLatin1Char('-') + fourDigits(-n);
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

QString format2Date(const QDateTime& date, const QString& separation) {
    const QDate d = date.toLocalTime().date();
    return fourDigits(d.year()) + separation + twoDigits(d.month()) + separation + twoDigits(d.day());
}

QString time2Date(qint64 timeInSec, const QString& separation) {
    const QDate d = localDate(timeInSec);
    return fourDigits(d.year()) + separation + twoDigits(d.month()) + separation + twoDigits(d.day());
}

QString format2Time(const QDateTime& date) {
    const QTime t = date.toLocalTime().time();
    return twoDigits(t.hour()) + QLatin1Char(':') + twoDigits(t.minute());
}

QString time2DateTime(qint64 timeInSec) {
    // The date part comes from time2Date, which uses the same local_time zone data, so both halves
    // of the text agree around midnight.
    const QTime t = localTime(timeInSec);
    return time2Date(timeInSec) + QLatin1Char(' ') + twoDigits(t.hour()) + QLatin1Char(':') + twoDigits(t.minute()) +
           QLatin1Char(':') + twoDigits(t.second());
}

QString time2DateTimeNoSecond(qint64 timeInSec) {
    const QTime t = localTime(timeInSec);
    return time2Date(timeInSec) + QLatin1Char(' ') + twoDigits(t.hour()) + QLatin1Char(':') + twoDigits(t.minute());
}

QString date2Short(const QDateTime& date) {
    const QDate d = date.toLocalTime().date();
    return twoDigits(d.month()) + QLatin1Char('-') + twoDigits(d.day());
}

QString time2ShortDate(qint64 timeInSec) {
    const QDate d = localDate(timeInSec);
    return twoDigits(d.month()) + QLatin1Char('-') + twoDigits(d.day());
}

QStringList getWeeks() {
    // Filled at the first call and kept from then on. Monday is at index 0, so a
    // QDate::dayOfWeek() value needs 1 subtracted.
    static const QStringList names = [] {
        const S& s = S::of();
        return QStringList{s.week_monday(), s.week_tuesday(),  s.week_wednesday(), s.week_thursday(),
                           s.week_friday(), s.week_saturday(), s.week_sunday()};
    }();
    return names;
}

void setFormatLocale(const QString& icuLocale) { g_formatLocale = icuLocale; }

QString formatLocale() { return g_formatLocale; }

} // namespace date_utils

namespace DateTimeExtension {

namespace date_utils_impl {

struct SkeletonFormats {
    // Guards the map and also the use of the formatters in it, which threads share.
    QMutex mutex;
    // Keyed by locale name + '|' + skeleton; the formatter works in GMT on local fields.
    QHash<QString, std::shared_ptr<icu::SimpleDateFormat>> formats;
};

SkeletonFormats& skeletonFormats() {
    static SkeletonFormats s;
    return s;
}

std::shared_ptr<icu::SimpleDateFormat> makeFormat(const icu::Locale& locale, const char* skeleton) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> gen(icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status) || !gen) return nullptr;
    // The skeleton only names the wanted fields; the locale decides their order and separators, so
    // "yMd" becomes M/d/y in US English.
    const icu::UnicodeString pattern = gen->getBestPattern(icu::UnicodeString::fromUTF8(skeleton), status);
    if (U_FAILURE(status)) return nullptr;
    auto fmt = std::make_shared<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status)) return nullptr;
    // The formatter takes ownership of the zone. GMT adds no offset, which formatSkeleton relies
    // on.
    fmt->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8("GMT")));
    return fmt;
}

} // namespace date_utils_impl

using namespace date_utils_impl;

QString formatSkeleton(const QDateTime& date, const char* skeleton) {
    QString localeName = date_utils::formatLocale();
    if (localeName.isEmpty()) localeName = S::localeName();
    const icu::Locale locale(localeName.toUtf8().constData());
    const QString key = QString::fromLatin1(locale.getName()) + QLatin1Char('|') + QLatin1String(skeleton);

    SkeletonFormats& s = skeletonFormats();
    QMutexLocker lock(&s.mutex);
    auto it = s.formats.find(key);
    // A failed attempt is stored as null as well, so the pattern is not looked up again; each
    // later call then logs and returns the plain numeric date.
    if (it == s.formats.end()) it = s.formats.insert(key, makeFormat(locale, skeleton));
    if (!*it) {
        qCWarning(lcCore) << "no date format for skeleton" << skeleton << "in" << key;
        return date_utils::format2Date(date);
    }
    // The local wall-clock fields, carried as if they were GMT.
    const QDateTime local = date.toLocalTime();
    // For 01:30 on 10 March in UTC+8, the real instant is 17:30 on 9 March in GMT and would print
    // the wrong day. Relabelled as UTC, the fields come out as 10 March.
    const QDateTime fields(local.date(), local.time(), Qt::UTC);
    icu::UnicodeString out;
    (*it)->format(static_cast<UDate>(fields.toMSecsSinceEpoch()), out);
    std::string utf8;
    out.toUTF8String(utf8);
    return QString::fromStdString(utf8);
}

QString formattedYear(const QDateTime& date) { return formatSkeleton(date, "y"); }
QString formattedMonth(const QDateTime& date) { return formatSkeleton(date, "yM"); }
// MMM asks for the abbreviated month name instead of a number.
QString formattedMonthShort(const QDateTime& date) { return formatSkeleton(date, "MMM"); }
QString formattedMonthDate(const QDateTime& date) { return formatSkeleton(date, "Md"); }
QString formattedDate(const QDateTime& date) { return formatSkeleton(date, "yMd"); }

} // namespace DateTimeExtension

namespace DateFormatUtils {

QString formatTimeAgo(const QDateTime& date) {
    const qint64 seconds = (Clock::nowMs() - date.toMSecsSinceEpoch()) / 1000;
    // Future times give a negative difference and land here too.
    if (seconds < 60) return QStringLiteral("刚刚");
    const qint64 minutes = seconds / 60;
    if (minutes < 60) return QString::number(minutes) + QStringLiteral("分钟前");
    const qint64 hours = minutes / 60;
    // Whole hours are compared, so 14399 seconds (3:59:59) still count as 3 hours, while 14400
    // give 4 and the full date and time.
    if (hours <= 3) return QString::number(hours) + QStringLiteral("小时前");
    return date_utils::time2DateTimeNoSecond(date.toSecsSinceEpoch());
}

} // namespace DateFormatUtils
