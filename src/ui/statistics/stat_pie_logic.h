#pragma once

#include "bean/stat/stat_rows.h"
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

} // namespace stat_pie
