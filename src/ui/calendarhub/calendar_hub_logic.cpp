/*
 * Works out the month grid, the day to select when the month changes and the lunar day names. The
 * functions keep no changing state and get the current time as an argument. Weekdays are numbered
 * as in Qt, Monday 1 to Sunday 7, and rows and columns count from 0.
 */
#include "ui/calendarhub/calendar_hub_logic.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cmath>
#include <memory>

namespace calendar_hub_logic {

// Blank cells before the 1st. The extra + 7 is needed because % keeps the minus sign: Wednesday
// (3) in a week from Sunday (7) gives -4, then 3.
int firstOffset(int year, int month, int weekStart) {
    const int weekday = QDate(year, month, 1).dayOfWeek();
    return ((weekday - weekStart) % 7 + 7) % 7;
}

// Adding 6 rounds up: 3 blanks and 31 days give 40 / 7 = 5 rows.
int getMaxRowsInCalendar(int year, int month, int weekStart) {
    const int days = QDate(year, month, 1).daysInMonth();
    return (firstOffset(year, month, weekStart) + days + 6) / 7;
}

// With 3 blanks, day 5 has p = 7, so row 1, column 0.
GridPos getPosInCalendar(const QDate& date, int weekStart) {
    const int p = firstOffset(date.year(), date.month(), weekStart) + date.day() - 1;
    return {p / 7, p % 7};
}

// Inner sides get 2 each, so neighbouring cells are 4 apart, like the outer edge.
QMargins cellMargins(const GridPos& pos, int rows) {
    return QMargins(pos.column == 0 ? 4 : 2, pos.row == 0 ? 4 : 2, pos.column == 6 ? 4 : 2,
                    pos.row == rows - 1 && pos.row != 0 ? 4 : 2);
}

// ratio is width to height: a 732 wide window gives 100, and 0.8 makes the cell 125 high.
QSizeF cellSize(double windowWidth, const Layout& layout) {
    const double width = (windowWidth - 32) / 7;
    double ratio = 1.4 / 0.9;
    if (layout.phone && layout.portrait)
        ratio = layout.smallPhone ? 0.8 : 0.83;
    else if (!layout.portrait && windowWidth > 800)
        ratio = 2.2;
    return {width, width / ratio};
}

// Keeps today's day number if the month has it, else the 1st: on the 31st, April gives 1 April.
QDateTime initialSelected(int year, int month, const QDateTime& now) {
    if (year <= 0 || month <= 0) return now;
    const QDate first(year, month, 1);
    const int day = now.date().day() <= first.daysInMonth() ? now.date().day() : 1;
    return QDate(year, month, day).startOfDay();
}

QDateTime changeDate(const QDate& day, const QDateTime& now) { return QDateTime(day, now.time()); }

QDateTime monthChosen(const QDateTime& selected, int year, int month, const QDateTime& now) {
    const QDate first(year, month, 1);
    const int day = selected.date().day() <= first.daysInMonth() ? selected.date().day() : 1;
    return changeDate(QDate(year, month, day), now);
}

// No zero padding, as in 2024-3-5; lookups must build the key the same way.
QString getSchemaKey(int year, int month, int day) { return QStringLiteral("%1-%2-%3").arg(year).arg(month).arg(day); }

int weekStartNumber(int stored) { return stored == 7 || stored == 6 ? stored : 1; }

QString weekStartValue(int number) {
    if (number == 7) return QStringLiteral("sun");
    if (number == 6) return QStringLiteral("sat");
    return QStringLiteral("mon");
}

int lunarDay(const QDate& date) {
    if (!date.isValid()) return 0;
    UErrorCode status = U_ZERO_ERROR;
    // Noon in China's zone of that day, so that the lunar date is the one of the Chinese calendar.
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone("Asia/Shanghai"));
    // createInstance() takes ownership of the zone, so the first calendar gets a clone and the
    // second the original.
    std::unique_ptr<icu::Calendar> gregorian(
        icu::Calendar::createInstance(zone->clone(), icu::Locale("en_US@calendar=gregorian"), status));
    std::unique_ptr<icu::Calendar> lunar(
        icu::Calendar::createInstance(zone.release(), icu::Locale("zh_CN@calendar=chinese"), status));
    if (U_FAILURE(status)) return 0;
    gregorian->clear();
    // ICU counts months from 0.
    gregorian->set(date.year(), date.month() - 1, date.day(), 12, 0, 0);
    const UDate when = gregorian->getTime(status);
    lunar->setTime(when, status);
    const int day = lunar->get(UCAL_DATE, status);
    return U_FAILURE(status) ? 0 : day;
}

QString lunarDayName(int day) {
    static const char16_t* const names[] = {u"",     u"初一", u"初二", u"初三", u"初四", u"初五", u"初六", u"初七",
                                            u"初八", u"初九", u"初十", u"十一", u"十二", u"十三", u"十四", u"十五",
                                            u"十六", u"十七", u"十八", u"十九", u"二十", u"廿一", u"廿二", u"廿三",
                                            u"廿四", u"廿五", u"廿六", u"廿七", u"廿八", u"廿九", u"三十"};
    // Also turns lunarDay()'s failure value 0 into an empty name.
    if (day < 1 || day > 30) return {};
    return QString::fromUtf16(names[day]);
}

} // namespace calendar_hub_logic
