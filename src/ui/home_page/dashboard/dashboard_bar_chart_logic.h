#pragma once

#include "bean/filter/date_filter.h"
#include "bean/stat/stat_set.h"
#include "logic/statistics/stat_chart_builder_logic.h"

#include <QtCore/QList>

class HomePageDataList;

// The dashboard's bar card: which chart the home period gets and its series (spend and income
// side by side) with the compact configuration.
namespace dashboard_bar {

// One group row of the home data: its time (seconds) and sums.
struct GroupSums {
    qint64 time = 0;
    StatSet statSet;
};

// What the card reads of the home data: the period, whether it holds a bill, and its day or
// month group rows in list order (newest first).
struct HomeSeries {
    DateFilter period;
    bool hasBills = false;
    QList<GroupSums> dayGroups;
    QList<GroupSums> monthGroups;
};
HomeSeries seriesOf(const HomePageDataList& data);

enum class ChartKind { None, Daily, Monthly, Yearly };

struct CardChart {
    ChartKind kind = ChartKind::None;
    stat_chart::Grain grain = stat_chart::Grain::Day; // the grain drawn
    stat_chart::TimeRows rows;
    ChartConfigs configs;
    double chartRatio = 3.5;
};
// None for a period without bills or a date range.
CardChart chartFor(const HomeSeries& series);
// The configuration of n year rows.
ChartConfigs yearConfigs(int n);

} // namespace dashboard_bar
