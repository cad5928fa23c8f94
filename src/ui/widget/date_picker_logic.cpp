/*
 * Keeps the picker's value, limits and face, and turns taps into changes of them. A day, picked in
 * the calendar or by a quick pick, is joined with the held time and passes through onChooseDate(),
 * which raises it to the minimum and then either turns the face or confirms. Changes are announced
 * through notify(), after the state is set, so a listener can simply reread it.
 */
#include "ui/widget/date_picker_logic.h"

#include "generated/s.h"
#include "utils/clock.h"
#include "utils/date_utils.h"

#include <QtCore/QTimeZone>

namespace wallclock {

// For 02:30 in a gap from 02:00 to 03:00 at UTC+1, the probes at 02:15 and 02:00 fail and 01:45
// gives the offset of one hour. That makes 01:30 UTC, which reads 03:30 in the new local time.
QDateTime join(const QDate& date, const QTime& time) {
    QDateTime dt(date, time);
    if (dt.isValid() || !date.isValid() || !time.isValid()) return dt;
    // Inside a gap: take the offset in force before it and read the wall time with it.
    QDateTime before;
    for (int step = 1; step <= 96 && !before.isValid(); ++step) {
        const qint64 back = qint64(step) * 15 * 60;
        // Stepping in UTC keeps the subtraction itself clear of the gap; 96 steps of 15 minutes
        // reach back one day.
        const QDateTime wall = QDateTime(date, time, Qt::UTC).addSecs(-back);
        const QDateTime probe(wall.date(), wall.time());
        if (probe.isValid()) before = probe;
    }
    if (!before.isValid()) return QDateTime(date, QTime(time.hour(), 0)).addSecs(60 * 60);
    const int offset = before.offsetFromUtc();
    const qint64 utc = QDateTime(date, time, Qt::UTC).toSecsSinceEpoch() - offset;
    QDateTime moved = QDateTime::fromSecsSinceEpoch(utc).toLocalTime();
    // The seconds since the epoch carry no milliseconds, so they are put back here.
    if (time.msec() != 0) moved = moved.addMSecs(time.msec());
    return moved;
}

// For 00:10 less 30 minutes the total is -20; the remainder stays negative in C++, so a day is
// added to it and taken from the date, giving 23:40 the day before.
WallTime addMinutes(const WallTime& w, int minutes) {
    const int perDay = 24 * 60;
    const int now = w.time.hour() * 60 + w.time.minute();
    int total = now + minutes;
    int days = total / perDay;
    total %= perDay;
    if (total < 0) {
        total += perDay;
        --days;
    }
    return {w.date.addDays(days), QTime(total / 60, total % 60, w.time.second())};
}

} // namespace wallclock

DatePickerLogic::DatePickerLogic(DatePickerOptions o) : _o(std::move(o)) {
    const QDateTime now = Clock::now();
    _currentValue = _o.initialDateTime.value_or(now);
    _minDate = _o.minDate.value_or(QDateTime(QDate(1990, 1, 1), QTime(0, 0)));
    _maxDate = _o.maxDate.value_or(QDateTime(QDate(now.date().year() + 5, 12, 31), QTime(0, 0)));
    if (_currentValue < _minDate) _currentValue = _minDate;
}

QDate DatePickerLogic::calendarFirst() const { return _minDate.date(); }

QDate DatePickerLogic::calendarLast() const {
    return _maxDate.date() < _minDate.date() ? _minDate.date() : _maxDate.date();
}

QString DatePickerLogic::title() const {
    if (_o.title) return *_o.title;
    return _mode == DatePickerMode::time ? S::of().select_time() : S::of().select_date();
}

QString DatePickerLogic::timeChipLabel(DatePickerMode face) const {
    if (face == DatePickerMode::date) return S::of().time() + " " + date_utils::format2Time(_currentValue);
    return S::of().date() + " " + date_utils::format2Date(_currentValue);
}

bool DatePickerLogic::quickVisible(int daysBack) const {
    if (daysBack <= 0) return true;
    const QDateTime now = Clock::now();
    // Compares full moments, not days: with a minimum of 10 May 12:00, at 11:00 on 11 May
    // yesterday is not offered.
    return _minDate < wallclock::join(now.date().addDays(-daysBack), now.time());
}

bool DatePickerLogic::quickMarked(int daysBack) const {
    return _currentValue.date() == Clock::now().date().addDays(-daysBack);
}

void DatePickerLogic::onQuickPick(int daysBack) {
    const QDate day = Clock::now().date().addDays(-daysBack);
    const QTime t(_currentValue.time().hour(), _currentValue.time().minute(), 0);
    onChooseDate(wallclock::join(day, t));
}

void DatePickerLogic::onChooseDate(const QDateTime& value) {
    _currentValue = value < _minDate ? _minDate : value;
    // toggleMode() notifies by itself, so only the other branch calls notify(). It flips whichever
    // face is shown: a quick pick on the time face returns to the calendar.
    if (_o.enableTime)
        toggleMode();
    else {
        notify();
        onConfirm();
    }
}

void DatePickerLogic::onConfirm() {
    if (_o.onConfirm) _o.onConfirm(_currentValue);
}

void DatePickerLogic::onCancel() {
    if (_o.onCancel) _o.onCancel();
}

void DatePickerLogic::toggleMode() {
    _mode = _mode == DatePickerMode::date ? DatePickerMode::time : DatePickerMode::date;
    notify();
}

void DatePickerLogic::onTimeChanged(int hour, int minute) {
    _currentValue = wallclock::join(_currentValue.date(), QTime(hour, minute, 0));
    notify();
}

void DatePickerLogic::onShownMonthChanged(bool byDayTap) {
    if (!byDayTap) _lastMonthChangeMs = Clock::nowMs();
}

bool DatePickerLogic::isChangedYear() const {
    // A page turned at 1000 ms blocks a pick at 1150 ms but not at 1200 ms. Until a first turn is
    // recorded nothing is blocked.
    return _lastMonthChangeMs && Clock::nowMs() - *_lastMonthChangeMs < kYearChangeGuardMs;
}

void DatePickerLogic::onCalendarPicked(const QDate& day) {
    if (isChangedYear() || !day.isValid()) return;
    onChooseDate(wallclock::join(day, _currentValue.time()));
}

void DatePickerLogic::notify() {
    if (changed) changed();
}
