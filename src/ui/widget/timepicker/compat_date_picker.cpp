/*
 * Wraps the date wheels and the time wheels in plain widgets that give the wheels inside one
 * shared set of drag devices and pass the picker's signals on unchanged.
 */
#include "ui/widget/timepicker/compat_date_picker.h"

#include "ui/widget/timepicker/custom_date_picker.h"
#include "ui/widget/timepicker/custom_time_picker.h"
#include "ui/widget/timepicker/number_wheel.h"
#include "ui/widget/timepicker/utils/date_picker_scroll_behavior.h"

#include <QtWidgets/QVBoxLayout>

namespace compat_date_picker_impl {
// findChildren searches the whole subtree, but only as it is at the time of the call: a wheel
// created later would keep its own drag devices. The picker must therefore exist under root before
// this runs.
void applyBehavior(QWidget* root) {
    for (NumberWheel* w : root->findChildren<NumberWheel*>())
        w->setDragDevices(DatePickerScrollBehavior::dragDevices());
}
} // namespace compat_date_picker_impl

CompatDatePicker::CompatDatePicker(const QDateTime& date, QWidget* parent)
    : QWidget(parent), _picker(new CustomDatePicker(date, this)) {
    auto* l = new QVBoxLayout(this);
    // Zero margins let the picker fill the wrapper to its edges.
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(_picker);
    compat_date_picker_impl::applyBehavior(this);
    connect(_picker, &CustomDatePicker::dateChanged, this, &CompatDatePicker::dateChanged);
}

CompatTimePicker::CompatTimePicker(const QDateTime& date, QWidget* parent)
    : QWidget(parent), _picker(new CustomTimePicker(date, this)) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(_picker);
    compat_date_picker_impl::applyBehavior(this);
    connect(_picker, &CustomTimePicker::timeChanged, this, &CompatTimePicker::timeChanged);
    connect(_picker, &CustomTimePicker::confirmed, this, &CompatTimePicker::confirmed);
}
