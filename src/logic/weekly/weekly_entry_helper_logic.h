#pragma once

#include "bean/bill.h"
#include "bean/billlist/abs_range_bill_list.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <memory>
#include <optional>

// One bar of the weekly chart: the day's place in the range, its kind and amount, its weekday.
struct WeeklyChartEntry {
    int index = 0; // 0-based day of the range
    QString type;  // "spend", "income" or "balance"
    double value = 0;
    int day = 1; // 1 Monday ... 7 Sunday
    bool operator==(const WeeklyChartEntry&) const = default;
};

// The weekly card's modes: -1 hidden; this week 1 spend, 12 income, 13 balance, 14 both; the
// last 7 days 2, 22, 23, 24 alike.
namespace weekly_mode {
inline constexpr int kHidden = -1;
inline constexpr int kDefault = 1;
bool isThisWeek(int mode);
bool isLast7Days(int mode);
// 0 spend, 1 income, 2 balance, 3 both; -1 for a mode outside the table.
int contentOf(int mode);
// The settings sheet's split: display 0 none, 1 this week, 2 last 7 days; content as contentOf.
// A mode outside the table gives (0, 0).
QPair<int, int> split(int mode);
// The mode of a display and content choice; -1 for display 0 or any other combination.
int compose(int display, int content);
} // namespace weekly_mode

// The data of the weekly card: the range's bills by day and the chart's series.
class WeeklyEntryData {
public:
    int mode = weekly_mode::kDefault;
    std::shared_ptr<RangeBillListDay> dayList = std::make_shared<RangeBillListDay>();
    QList<WeeklyChartEntry> chartData;
    // The current book when the data were loaded; add and update test bills against it.
    qint64 bookId = -1;

    void refresh(int mode, QList<Bill> bills);
    // A bill of this book within the range joins the data.
    bool add(const Bill& bill);
    // A bill of the data changed; one that left the book or the range leaves the data, one that
    // came into the range of this book joins it.
    bool update(const Bill& bill);
    bool remove(const Bill& bill);

private:
    bool inRange(const Bill& bill) const;
};

namespace WeeklyEntryHelper {
// The stored mode of the book (per user, default 1).
int showWeeklyEntry(qint64 bookId);
void setWeeklyEntry(qint64 bookId, int mode);
// [start, end] of the mode at now: this week from the week's start day, or the last seven days
// ending today; both ends now for another mode. Steps by calendar days, so a week across a
// clock change still has seven days.
QPair<QDateTime, QDateTime> getWeeklyDateRange(int mode, const QDateTime& now, int weekStart);
QPair<QDateTime, QDateTime> getWeeklyDateRange(int mode);
// The range's bills of the book, read from the database; none for mode -1.
std::shared_ptr<WeeklyEntryData> loadData(int mode, qint64 bookId);
// The series of the day list for the mode, one or two entries for each day of the range.
QList<WeeklyChartEntry> processData(int mode, const AbsRangeBillList& dayList, const QDateTime& now, int weekStart);
QList<WeeklyChartEntry> processData(int mode, const AbsRangeBillList& dayList);
} // namespace WeeklyEntryHelper

namespace weekly_card {
// The card's title for the mode; empty for a mode outside the table.
QString titleOf(int mode);
// "Total 12.00" and the like from the whole list's statistics, with the common currency sign.
QString totalLine(int mode, const StatSet& set);
// The total line while the data load: "Total" and 0.
QString loadingTotalLine();
// The chart box's width to height ratio by layout: 2.6 phone, 3.6 tablet, 4.8 desktop.
double chartRatio(bool desktop, bool tablet);
} // namespace weekly_card
