#pragma once

#include "ui/widget/date_picker_logic.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <functional>

// One key event as the time wheel sees it.
struct TimeKeyInput {
    int key = 0;         // Qt::Key
    bool pressed = true; // false for a release
    bool keypad = false; // from the number pad
    QString text;        // the key's text
};

// The hour and minute wheel's value and its keyboard entry: typed digits, arrows, Tab, Enter
// and the hidden digits field.
class TimePickerLogic {
public:
    enum class Field { none, hour, minute };

    struct Hooks {
        std::function<void()> changed;    // the value or the focused field changed
        std::function<void()> confirm;    // Enter
        std::function<bool()> focusNext;  // Tab: whether focus moved elsewhere
        std::function<void(Field)> focus; // give a field keyboard focus
    };

    explicit TimePickerLogic(const QDateTime& value, Hooks hooks = {});

    const wallclock::WallTime& wall() const { return _wall; }
    int hour() const { return _wall.time.hour(); }
    int minute() const { return _wall.time.minute(); }
    QDateTime value() const { return wallclock::join(_wall.date, _wall.time); }
    Field focused() const { return _focused; }
    const QList<int>& hourDigits() const { return _hourDigits; }

    // The view tells which field holds focus.
    void setFocused(Field f) { _focused = f; }
    void setHooks(Hooks h) { _hooks = std::move(h); }

    // The digit of a key, or -1: the digit keys of the main row and of the number pad, or a
    // key whose text is one digit.
    static int digitOf(const TimeKeyInput& e);

    bool onInput(const TimeKeyInput& e);
    void inputHour(int digit);
    void inputMinute(int digit);
    static int checkInput(QList<int>& digits, int digit, int limit);
    void switchUpDown(bool up);
    void switchFocusedField();
    void onTapPicker(bool hour);
    void checkHiddenInputValue(const QString& text);

    // A wheel reported its centred value.
    void setHour(int h);
    void setMinute(int m);

private:
    wallclock::WallTime _wall;
    Hooks _hooks;
    Field _focused = Field::none;
    QList<int> _hourDigits, _minuteDigits;
    void giveFocus(Field f);
    void notify();
};
