#pragma once

#include "bean/filter/date_filter.h"
#include "bean/stat/time_range_statistics.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

class Book;
class BookMember;

// The rows of the statistics page's list and what a tap on each does.
namespace stat_list {

enum class RowKind { Notice, Grid, Chart, MemberPie, CategoryPie, Category, TimeHeader, Time, AllRecords, Footer };

struct Position {
    RowKind kind;
    bool shown = false;
    int index = -1; // the row's index in its list (category or time rows), else -1
};

// The category rows of a side: income for 1, expense otherwise; empty when none.
QList<CategoryStat> categoryRows(const TimeRangeStatistics& result, int side);
// Every position of the list, getListCount(side) of them; a position not shown takes no space.
QList<Position> positions(const TimeRangeStatistics& result, int side, bool noticeShown);

// The side shown after a result came: the other one when the shown side has no category rows
// (only the shown side is looked at).
int fixSide(const TimeRangeStatistics& result, int side);

// The notice about books with different period rules: a month over several books that do not
// share one rule.
bool noticeShown(const DateFilter& period, int bookCount, bool booksShareConfig);

struct TimeHeaderTitles {
    QString table;
    QString firstColumn;
};
// By the kind of the first time row: years, months or days; empty without time rows.
TimeHeaderTitles timeHeaderTitles(const TimeRangeStatistics& result);

// The value of the same category on the same side in the period before; none when there is no
// such result or row.
std::optional<double> previousValue(const TimeRangeStatistics& result, int side, const CategoryStat& row);

enum class CategoryTap { FeeSheet, BxManageSpend, BxManageIncome, RefundDiff, Unsupported, SubSheet, CategorySheet };
CategoryTap categoryTap(const CategoryStat& row);

// The first column of a report row: its day, month or year, or "Average".
QString timeRowTitle(const TimeGroupStat& row);

// The period a time row opens; none for the average row.
std::optional<DateFilter> timeRowPeriod(const TimeGroupStat& row);

} // namespace stat_list
