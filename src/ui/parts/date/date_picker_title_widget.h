#pragma once

#include "bean/filter/date_filter.h"

#include <QtWidgets/QWidget>
#include <functional>

class SlidingSegmentedControl;

// The monthly / annual switch in the title of the statistics and budget pages. The page holds
// the period: a chosen segment reports the new period, and the page shows it with setDateFilter.
class DatePickerTitleWidget : public QWidget {
    Q_OBJECT
public:
    DatePickerTitleWidget(const DateFilter& shown, std::function<void(const DateFilter&)> onChange,
                          QWidget* parent = nullptr);

    void setDateFilter(const DateFilter& shown);
    SlidingSegmentedControl* control() const { return _control; }

private:
    DateFilter _shown;
    std::function<void(const DateFilter&)> _onChange;
    SlidingSegmentedControl* _control;
};
