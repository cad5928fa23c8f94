#pragma once

#include "ui/widget/chart/chart_data_logic.h"

#include <optional>

class ChartHelper {
public:
    // Top corners rounded (radius value, 2 when none) for a positive rod, bottom ones otherwise.
    static chart::BarCorners getBarBorderRadius(bool positiveValue = true, std::optional<double> value = {});
};

namespace chart_helper {

// The amount a rod stands for: its value when not touched; the touched rod's own value (from
// the view's points), never its raised height.
double getBarToolTipValue(bool touched, int step, double drawnValue, double axisMaximum, double ownValue);

} // namespace chart_helper
