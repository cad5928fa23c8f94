#pragma once

#include "assetrecord/assettrend/asset_trend_data_loader_logic.h"
#include "assetrecord/data/balance_sheet_logic.h"
#include "ui/widget/chart/chart_data_logic.h"

#include <QtCore/QList>

// The line charts of an asset's month line and of the net-worth trend.
namespace asset_record_chart {

// Where the month axis has a label: the first and last points, and the middle one for an even count.
QList<int> tickPositions(int count);
// The dots' size by the number of points: 5 up to 29, 4 up to 49, 3 from 50.
double pointSize(int count);
// The value of a trend month in a mode: 1 assets, 2 net assets, 3 liabilities; 0 otherwise.
double trendValue(const BalanceSheet& sheet, int mode);
QString trendSeriesName(int mode);
QRgb trendColor(int mode);

// The month line of one asset, the live month included; display values, so a debt runs negative.
chart::LineChartData assetLineChart(const QList<SnapshotPtr>& line);
// The trend of the sheets (given newest first) in a mode.
chart::LineChartData trendChart(const QList<SheetPtr>& newestFirst, int mode);

} // namespace asset_record_chart
