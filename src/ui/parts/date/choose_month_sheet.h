#pragma once

#include "bean/filter/date_filter.h"

#include <functional>
#include <optional>

class QWidget;

struct MonthPickerOptions {
    std::optional<int> maxYear; // the current year + 10 when absent
    bool showRangeConfig = false;
};

// The month and year picker as a dialog; a pick closes it and then reaches onPicked.
void showMonthPicker(const QWidget* context, const DateFilter& initial, std::function<void(const DateFilter&)> onPicked,
                     const MonthPickerOptions& o = {});
