#pragma once

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QMargins>
#include <QtCore/QSizeF>
#include <QtCore/QString>

// Rules of the calendar view that need no widget: the month grid, the selected date, the first
// day of the week and the lunar day names.
namespace calendar_hub_logic {

// Weekdays are numbered 1 (Monday) to 7 (Sunday); a week starts on 1, 6 or 7.
// Empty cells before the 1st of the month.
int firstOffset(int year, int month, int weekStart);
int getMaxRowsInCalendar(int year, int month, int weekStart);
struct GridPos {
    int row = 0;
    int column = 0;
    bool operator==(const GridPos&) const = default;
};
GridPos getPosInCalendar(const QDate& date, int weekStart);
// Outer margins of a day tile: 4 on the grid's outer edges, else 2.
QMargins cellMargins(const GridPos& pos, int rows);

struct Layout {
    bool phone = false;
    bool portrait = true;
    bool smallPhone = false;
};
// (width - 32) / 7 wide, high by the layout's ratio.
QSizeF cellSize(double windowWidth, const Layout& layout);

// The date opened on: midnight of (year, month, today's day), or of the 1st when the month is
// shorter; the present moment without a month.
QDateTime initialSelected(int year, int month, const QDateTime& now);
// The day with the present time of day.
QDateTime changeDate(const QDate& day, const QDateTime& now);
// A month chosen in the title: the same day, or the 1st when the month is shorter.
QDateTime monthChosen(const QDateTime& selected, int year, int month, const QDateTime& now);
// "y-m-d" without leading zeros.
QString getSchemaKey(int year, int month, int day);

// The stored week start ("weekstart" switch number) as 1, 6 or 7, and its server value.
int weekStartNumber(int stored);
QString weekStartValue(int number);

// The day of the Chinese lunar month (1 to 30) of a Gregorian date; 0 when it cannot be told.
int lunarDay(const QDate& date);
// "初一" ... "三十"; empty outside 1..30.
QString lunarDayName(int day);

} // namespace calendar_hub_logic
