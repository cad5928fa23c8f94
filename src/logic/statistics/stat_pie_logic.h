#pragma once

#include "bean/stat/stat_rows.h"
#include "bean/stat/time_range_statistics.h"
#include "ui/widget/chart/pie_chart_logic.h"

// The category and member pies of the statistics: slices, palette, labels, ring and centre.
namespace stat_pie {

// Entry i modulo the palette's length: the income palette for side 1, else the expense one.
QRgb paletteColor(int side, int index);

struct CategoryPieOptions {
    bool showValueLabel = false;
    bool withTotal = false;
    bool mobile = false; // the window's shorter side below 500: ring 30, else 20
};
chart::PieData buildCategoryPie(const QList<CategoryStat>& stats, int side, double total,
                                const CategoryPieOptions& options = {});
// The one grey slice of an empty list.
chart::PieData buildEmptySeries();
// Members with a value for the side above 0; ring 30; no slices: the chart's defaults.
chart::PieData buildMemberPie(const QList<MemberStat>& members, int side, double total);

// ---- The pie cards.
// The side's total of the result: its income for side 1, else its expense.
double sideTotal(const TimeRangeStatistics& result, int side);
// The side's category rows (income rows for side 1, else expense rows); empty when absent.
QList<CategoryStat> categoriesOf(const TimeRangeStatistics& result, int side);
// Both sides have category rows: the category card offers its expense/income switch.
bool switchOffered(const TimeRangeStatistics& result);

// One row under the member pie: every member in the result's order, also one without a value.
struct MemberRow {
    MemberStat member;
    QString name;
    QString value; // the side's value with the common currency sign
};
QList<MemberRow> memberRows(const TimeRangeStatistics& result, int side, const QString& currencySign);

} // namespace stat_pie
