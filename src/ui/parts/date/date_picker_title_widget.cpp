/*
 * Shows the month and year switch for a period that the page holds. A chosen segment is turned
 * into a period based on _shown and reported. _shown changes only in setDateFilter(), so the page
 * must call it for later choices to start from the right year.
 */
#include "ui/parts/date/date_picker_title_widget.h"

#include "generated/s.h"
#include "ui/parts/date/date_picker_title_logic.h"
#include "ui/widget/cupertino_segmented_control_item_widget.h"
#include "ui/widget/sliding_segmented_control.h"

#include <QtWidgets/QHBoxLayout>

DatePickerTitleWidget::DatePickerTitleWidget(const DateFilter& shown, std::function<void(const DateFilter&)> onChange,
                                             QWidget* parent)
    : QWidget(parent), _shown(shown), _onChange(std::move(onChange)) {
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // The order of the items must match kMonthSegment and kYearSegment.
    QList<CupertinoSegItem*> items{new CupertinoSegItem({.text = S::of().date_month_suffix()}),
                                   new CupertinoSegItem({.text = S::of().date_year_suffix()})};
    _control = new SlidingSegmentedControl(items, date_picker_title::selectedSegment(_shown), [this](int segment) {
        if (_onChange) _onChange(date_picker_title::periodForSegment(_shown, segment));
    });
    l->addWidget(_control);
    setFocusProxy(_control);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DatePickerTitleWidget::setDateFilter(const DateFilter& shown) {
    _shown = shown;
    _control->setSelected(date_picker_title::selectedSegment(_shown));
}
