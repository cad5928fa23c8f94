#pragma once

#include "bean/stat/stat_rows.h"

#include <optional>

class QWidget;

// The category pie of the statistics, the single-item page and the dashboard: the ring in a box
// of fixed ratio (chartRatio, else the window's chart ratio).
struct CategoryPieChartWrapperState {
    struct Options {
        std::optional<double> chartRatio;
        bool showValueLabel = false;
        bool withTotal = false;
    };
    static QWidget* buildCategoryPieChart(QWidget* context, const QList<CategoryStat>& stats, int side, double total,
                                          const Options& o);
};

// The member pie: members with a value for the side.
QWidget* buildMemberPieChart(QWidget* context, const QList<MemberStat>& members, int side, double total);
