#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <functional>
#include <optional>

// Wall-clock dates and times as the pickers hold them: a calendar date and a time of day,
// joined to a moment only when a value leaves the picker.
namespace wallclock {

// The local moment of a wall-clock date and time. A time inside a spring-forward gap moves
// forward by the length of the gap (02:30 on a night that skips 02:00..03:00 gives 03:30).
QDateTime join(const QDate& date, const QTime& time);

// The wall time moved by whole minutes; a step past midnight moves the calendar day.
struct WallTime {
    QDate date;
    QTime time;
    bool operator==(const WallTime&) const = default;
};
WallTime addMinutes(const WallTime& w, int minutes);

} // namespace wallclock

// The faces of the date picker.
enum class DatePickerMode { date, time };

struct DatePickerOptions {
    std::optional<QDateTime> initialDateTime; // now when absent
    bool enableTime = false;                  // the time face can be reached
    bool showQuickSelect = false;             // quick picks and the time chip
    std::function<void(const QDateTime&)> onConfirm;
    std::function<void()> onCancel;
    std::optional<QDateTime> minDate; // 1 January 1990 00:00 when absent
    std::optional<QDateTime> maxDate; // 31 December of this year + 5 when absent
    std::optional<QString> title;
};

// The state of the date picker: what it holds, which face it shows, and what each tap does.
class DatePickerLogic {
public:
    explicit DatePickerLogic(DatePickerOptions o);

    static constexpr qint64 kYearChangeGuardMs = 200;

    const QDateTime& minDate() const { return _minDate; }
    const QDateTime& maxDate() const { return _maxDate; }
    const QDateTime& currentValue() const { return _currentValue; }
    DatePickerMode mode() const { return _mode; }
    const DatePickerOptions& options() const { return _o; }

    // The days the calendar offers: a maximum before the minimum leaves the minimum's day alone.
    QDate calendarFirst() const;
    QDate calendarLast() const;

    QString title() const;
    // The time chip: "Time 10:37" on the date face, "Date 2026-05-20" on the time face.
    QString timeChipLabel() const { return timeChipLabel(_mode); }
    QString timeChipLabel(DatePickerMode face) const;

    // Quick picks by calendar days back from today (0, 1, 2).
    bool quickVisible(int daysBack) const;
    bool quickMarked(int daysBack) const;
    void onQuickPick(int daysBack);

    void onChooseDate(const QDateTime& value);
    void onConfirm();
    void onCancel();
    void toggleMode();
    void onTimeChanged(int hour, int minute);

    // The calendar turned its page. A page turned by a tap on a day of the next or the previous
    // month is part of that tap and sets no guard.
    void onShownMonthChanged(bool byDayTap = false);
    bool isChangedYear() const;
    // A day tapped or activated in the calendar.
    void onCalendarPicked(const QDate& day);

    // Called after every change that the face shows.
    std::function<void()> changed;

private:
    DatePickerOptions _o;
    QDateTime _minDate, _maxDate, _currentValue;
    DatePickerMode _mode = DatePickerMode::date;
    std::optional<qint64> _lastMonthChangeMs;
    void notify();
};
