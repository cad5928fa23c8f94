/*
 * Supplies the dates and label texts behind the wheels, and WheelModel, the scrolling state of one
 * wheel. In the model, valueAt() decides which value lies some rows away; step() and drag() both
 * move through it, so looping and end stops are settled in one place.
 */
#include "ui/widget/timepicker/custom_date_picker_logic.h"

#include "utils/clock.h"
#include "utils/date_utils.h"

#include <QtCore/QDateTime>
#include <algorithm>
#include <cmath>

namespace date_wheels {

int lastYear() { return Clock::now().date().year() + 100; }

QDate compose(int year, int month, int day) {
    // The day is added as an offset from the 1st: 31 in February 2023 is 1 February plus 30 days,
    // 3 March. A year QDate rejects, such as 0, gives a null date.
    const QDate first(year, std::clamp(month, 1, 12), 1);
    if (!first.isValid()) return {};
    return first.addDays(std::max(day, 1) - 1);
}

QString label(Part part, int value, int width) {
    const QString padded = QString::number(value).rightJustified(width, QLatin1Char('0'));
    // A sample date whose part has a value of its own, formatted by the locale's skeleton;
    // the number in it is replaced by the padded one.
    const char* skeleton = part == Part::year ? "y" : part == Part::month ? "M" : "d";
    const int sampleYear = part == Part::year ? std::clamp(value, 1, 9999) : 2001;
    const int sampleMonth = part == Part::month ? std::clamp(value, 1, 12) : 1;
    const int sampleDay = part == Part::day ? std::clamp(value, 1, 28) : 1;
    const int sampleValue = part == Part::year ? sampleYear : part == Part::month ? sampleMonth : sampleDay;
    const QString text =
        DateTimeExtension::formatSkeleton(QDateTime(QDate(sampleYear, sampleMonth, sampleDay), QTime(12, 0)), skeleton);
    const QString number = QString::number(sampleValue);
    // A text "5日" for day 5 becomes "05日" at width 2. A locale that writes other digits has no
    // match here.
    const int at = text.indexOf(number);
    if (text.isEmpty() || at < 0 || sampleValue != value) return padded;
    QString out = text;
    out.replace(at, number.size(), padded);
    return out;
}

QString timeLabel(int value) { return " " + QString::number(value).rightJustified(2, QLatin1Char('0')) + " "; }

} // namespace date_wheels

// _max is kept from falling below _min, because std::clamp needs ordered bounds and valueAt()
// divides by count().
WheelModel::WheelModel(int min, int max, int value, bool looping)
    : _min(min), _max(std::max(min, max)), _value(std::clamp(value, min, std::max(min, max))), _looping(looping) {}

void WheelModel::setRange(int min, int max) {
    _min = min;
    _max = std::max(min, max);
    _value = std::clamp(_value, _min, _max);
}

void WheelModel::setValue(int v) {
    _value = std::clamp(v, _min, _max);
    _offset = 0;
}

int WheelModel::valueAt(int rows, bool* ok) const {
    if (ok) *ok = true;
    if (_looping) {
        const int n = count();
        // A C++ remainder can be negative, hence the added turn: from 1 in a range of 1 to 12, one
        // row up gives -1, then 11, then the value 12.
        int i = (_value - _min + rows) % n;
        if (i < 0) i += n;
        return _min + i;
    }
    const int v = _value + rows;
    if (v < _min || v > _max) {
        if (ok) *ok = false;
        return std::clamp(v, _min, _max);
    }
    return v;
}

void WheelModel::step(int rows) {
    _value = valueAt(rows);
    _offset = 0;
}

void WheelModel::drag(double dy, int rowHeight) {
    if (rowHeight <= 0) return;
    // With rows of 42, an offset of 30 passes half a row: the value drops by one and the offset
    // becomes -12, so the rows do not jump on screen.
    _offset += dy;
    // Moving the rows down by one row height brings the value above into the middle.
    while (_offset >= rowHeight / 2.0) {
        bool ok = true;
        const int v = valueAt(-1, &ok);
        if (!ok) {
            _offset = std::min(_offset, rowHeight / 2.0);
            break;
        }
        _value = v;
        _offset -= rowHeight;
    }
    while (_offset <= -rowHeight / 2.0) {
        bool ok = true;
        const int v = valueAt(1, &ok);
        if (!ok) {
            _offset = std::max(_offset, -rowHeight / 2.0);
            break;
        }
        _value = v;
        _offset += rowHeight;
    }
}

// drag() has already moved the value, so only the leftover offset is dropped.
void WheelModel::snap(int) { _offset = 0; }
