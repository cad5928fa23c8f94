#include "logic/statistics/chart_helper_logic.h"

chart::BarCorners ChartHelper::getBarBorderRadius(bool positiveValue, std::optional<double> value) {
    return {value.value_or(2), positiveValue};
}

namespace chart_helper {

double getBarToolTipValue(bool touched, int step, double drawnValue, double axisMaximum, double ownValue) {
    if (!touched) return drawnValue;
    // A drawn height cannot tell a raised rod from the unraised tallest; the view's own point can.
    (void)step;
    (void)axisMaximum;
    return ownValue;
}

} // namespace chart_helper
