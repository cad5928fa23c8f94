#pragma once

#include "bean/filter/date_filter.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

class AbsRangeBillList;
class HomePageDataList;

// Rules of the period cards above the desktop bill list that need no widget.
namespace dashboard_calendar {

// The spend and income of one day or month group.
struct Sums {
    double spend = 0;
    double income = 0;
};

// ---- Month card

// Empty cells before the 1st: weeks start on Monday.
int mondayOffset(int year, int month);
// The cells of the month grid: the empty ones, then one per day.
int cellCount(int year, int month);
// Width to height of a day cell for a window width.
double dailyCellRatio(int windowWidth);
// "周一" ... "周日".
QStringList weekdayNames();

// The calendar month's bills of the current book (the book's own period rule left aside),
// by day of month.
QMap<int, Sums> readDays(int year, int month);
// The days of a month's day list (the desktop home's data), as readDays gives them.
QMap<int, Sums> daysOf(const AbsRangeBillList& list);
// Whether the home data holds that calendar month's bills: the home period is that month and the
// current book's period rule gives it the calendar month's bounds.
bool dataHoldsMonth(const HomePageDataList& data, int year, int month);

// One amount line of a day cell: its text and the bill type whose colour it takes (0 spend,
// 1 income).
struct ValueLine {
    QString text;
    int billType = 0;
};
struct CellValues {
    QList<ValueLine> lines;
    int emptyBox = 0; // the side of the empty box when there are no lines: 4 without a group, else 0
};
CellValues cellValues(const Sums* day);

// The day selected when the card is first shown: today's in the current month, else 1.
int initialSelectedDay(const DateFilter& period, const QDate& today);
// A tap on a day: -1 when it was selected, else the day.
int toggledDay(int selected, int day);

// ---- Year card

// The month groups of the home data by month number.
QMap<int, Sums> monthsOf(const HomePageDataList& data);
// The plain decimal text of an amount: "0.0", "12.5", "100.0".
QString plainNumber(double v);

// ---- Header arrows

// The period before (-1) or after (+1): a year steps by years, a month by months, no period starts
// from today's month.
DateFilter step(const DateFilter& period, int delta, const QDate& today);

} // namespace dashboard_calendar
