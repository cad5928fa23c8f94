#pragma once

#include <QtCore/QDate>
#include <QtCore/QString>

// The year, month and day wheels.
namespace date_wheels {

inline constexpr int kFirstYear = 1949;
int lastYear(); // this year + 100

// The date after one wheel turned: day d of year y, month m, counted from the 1st, so a day
// beyond the month's end carries into the next month (31 March turned to April is 1 May).
QDate compose(int year, int month, int day);

enum class Part { year, month, day };
// The wheel's label of a value: the localised year, month or day text (such as "2024年") with
// the number zero-padded to `width` digits; the padded number alone where the locale adds
// nothing to it.
QString label(Part part, int value, int width);
// The hour or minute label: the padded number between two spaces.
QString timeLabel(int value);

} // namespace date_wheels

// The number wheel's scrolling: a value range that may loop, an offset in pixels and snapping
// to whole rows.
class WheelModel {
public:
    WheelModel(int min, int max, int value, bool looping = true);

    int max() const { return _max; }
    int value() const { return _value; }
    int count() const { return _max - _min + 1; }

    // A new range keeps the value, clamped into it.
    void setRange(int min, int max);
    void setValue(int v);
    // The value `rows` rows below the centred one; ok is false when a wheel that does not loop
    // has no such row.
    int valueAt(int rows, bool* ok = nullptr) const;
    // One step down (positive) or up (negative).
    void step(int rows);

    // Dragging: the finger moved by dy pixels (down is positive, which shows smaller values).
    void drag(double dy, int rowHeight);
    // Ends a drag: the offset snaps to the nearest row and the value moves by whole rows.
    void snap(int rowHeight);
    double offset() const { return _offset; }

private:
    int _min, _max, _value;
    bool _looping;
    double _offset = 0; // pixels the rows are moved down, within one row either way
};
