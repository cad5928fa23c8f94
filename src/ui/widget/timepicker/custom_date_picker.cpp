/*
 * Keeps one date in step with three number wheels laid side by side over a painted band. A turn of
 * a wheel runs onWheel(), which composes a date from all three values, writes the result back to
 * the wheels and emits it. The time of day stays as given at construction and is joined in again
 * by date().
 */
#include "ui/widget/timepicker/custom_date_picker.h"

#include "ui/theme/app_theme.h"
#include "ui/widget/date_picker_logic.h"
#include "ui/widget/timepicker/custom_date_picker_logic.h"
#include "ui/widget/timepicker/number_wheel.h"
#include "utils/date_utils.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

namespace custom_date_picker_impl {
constexpr int kBoxHeight = 210;
constexpr int kRowHeight = 42;
} // namespace custom_date_picker_impl

CustomDatePicker::CustomDatePicker(const QDateTime& date, QWidget* parent)
    : QWidget(parent), _date(date.date()), _time(date.time()) {
    using namespace custom_date_picker_impl;
    const int lastYear = date_wheels::lastYear();
    const int yearWidth = QString::number(lastYear).size();
    auto make = [this](int min, int max, int value, date_wheels::Part part, int width) {
        auto* w = new NumberWheel({.min = min,
                                   .max = max,
                                   .value = value,
                                   .label = [part, width](int v) { return date_wheels::label(part, v, width); },
                                   .fontSize = 20,
                                   .rowHeight = kRowHeight},
                                  this);
        connect(w, &NumberWheel::valueChanged, this, [this] { onWheel(); });
        return w;
    };
    const int days = date_utils::getLastDateOfMonth(_date.year(), _date.month());
    _year = make(date_wheels::kFirstYear, lastYear, _date.year(), date_wheels::Part::year, yearWidth);
    _month = make(1, 12, _date.month(), date_wheels::Part::month, 2);
    _day = make(1, days, _date.day(), date_wheels::Part::day, 2);
    _year->setObjectName("yearWheel");
    _month->setObjectName("monthWheel");
    _day->setObjectName("dayWheel");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (NumberWheel* w : {_year, _month, _day})
        row->addWidget(w, 1);
    setFixedHeight(kBoxHeight);
    AppTheme::watch(this, [this] { update(); });
}

QDateTime CustomDatePicker::date() const { return wallclock::join(_date, _time); }

void CustomDatePicker::onWheel() {
    // The composed date can differ from what the wheels show: 31 March turned to April becomes 1
    // May, so the month wheel goes on to 5 and the day wheel gets the range 1 to 31 and the value
    // 1. setValue() emits nothing, so writing back does not call onWheel() again.
    _date = date_wheels::compose(_year->value(), _month->value(), _day->value());
    _day->setRange(1, date_utils::getLastDateOfMonth(_date.year(), _date.month()));
    _year->setValue(_date.year());
    _month->setValue(_date.month());
    _day->setValue(_date.day());
    emit dateChanged(date());
}

void CustomDatePicker::paintEvent(QPaintEvent*) {
    using namespace custom_date_picker_impl;
    QPainter p(this);
    // (210 - 42) / 2 puts the band at 84 to 126 pixels, where each wheel has its middle row. A
    // parent paints before its children, so the numbers land on top.
    p.fillRect(QRect(0, (height() - kRowHeight) / 2, width(), kRowHeight), AppTheme::current().canvasColor);
}
