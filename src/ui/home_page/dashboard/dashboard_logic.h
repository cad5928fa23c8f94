#pragma once

#include "bean/stat/stat_rows.h"

#include <QtCore/QList>
#include <QtCore/QString>

class HomePageDataList;
class TimeRangeStatistics;

// The desktop dashboard's totals and category legend, without widgets.
namespace dashboard_logic {

// One total tile: its label, picture, the bill type whose colour it takes and its amount.
struct Total {
    QString label;
    QString image;
    int billType = 0;
    double amount = 0;
};
// Expense, income and balance of the home data (zeros without data).
QList<Total> totalsOf(const HomePageDataList* data);

// One legend row: the category's name, its amount and its place in the pie's palette.
struct LegendRow {
    QString name;
    double amount = 0;
    int paletteIndex = 0;
    int side = 0; // 1 income palette, else spend
};
struct Legend {
    bool showTitle = false; // "Top 5" over more than five categories
    QList<LegendRow> rows;  // the first five
};
Legend legendOf(const QList<CategoryStat>& categories);

// What the pie area shows for a side (0 spend, 1 income).
struct PieContent {
    bool noData = false; // the statistics hold no category of either side
    QString emptyText;   // then this text
    QList<CategoryStat> categories;
    double total = 0;
};
PieContent pieOf(const TimeRangeStatistics& stats, int side);

} // namespace dashboard_logic
