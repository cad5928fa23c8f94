/*
 * Holds the time being picked and turns keys, taps and typed text into changes of it. onInput()
 * picks the digit, step, focus or confirm path by the key, and the focused field decides what a
 * digit or step acts on. Changes of the time end in notify(), after which the view reads the state
 * back. Typed digits are collected per field, so that two of them can make one number.
 */
#include "ui/widget/timepicker/custom_time_picker_logic.h"

#include "utils/log_categories.h"

#include <QtCore/QDebug>

namespace custom_time_picker_logic_impl {

// A text of ASCII digits as a number; anything else reads as 0.
int digitsAsInt(const QString& s) {
    if (s.isEmpty()) return 0;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 0;
    return s.toInt();
}

// Brings a number of up to two digits into range by keeping its last digit, or its tens digit when
// the last is 0: for a maximum of 59, 75 gives 5 and 60 gives 6.
int reduce(int v, int max) {
    if (v <= max) return v;
    const int last = v % 10;
    return last != 0 ? last : v / 10;
}

} // namespace custom_time_picker_logic_impl

TimePickerLogic::TimePickerLogic(const QDateTime& value, Hooks hooks)
    : _wall{value.date(), value.time()}, _hooks(std::move(hooks)) {}

int TimePickerLogic::digitOf(const TimeKeyInput& e) {
    if (e.key >= Qt::Key_0 && e.key <= Qt::Key_9) return e.key - Qt::Key_0;
    if (e.text.size() == 1 && e.text[0] >= QLatin1Char('0') && e.text[0] <= QLatin1Char('9'))
        return e.text[0].unicode() - '0';
    return -1;
}

bool TimePickerLogic::onInput(const TimeKeyInput& e) {
    if (!e.pressed) return false;
    // With just two fields, Left and Right do the same: each goes to the other field.
    if (e.key == Qt::Key_Left || e.key == Qt::Key_Right) {
        if (_focused == Field::minute) {
            giveFocus(Field::hour);
            switchFocusedField();
        } else if (_focused == Field::hour) {
            giveFocus(Field::minute);
            switchFocusedField();
        }
        return true;
    }
    if (const int d = digitOf(e); d >= 0) {
        if (_focused == Field::hour) {
            if (_hourDigits.size() < 2) {
                inputHour(d);
            } else {
                // A third digit moves on to the minutes: 1, 2, 3 gives hour 12 and minute 3. The
                // digit lists are cleared before inputMinute(), or the new digit would be lost
                // with them.
                giveFocus(Field::minute);
                switchFocusedField();
                inputMinute(d);
            }
        } else if (_focused == Field::minute) {
            if (_minuteDigits.size() == 2) _minuteDigits.clear();
            inputMinute(d);
        }
        return true;
    }
    if (e.key == Qt::Key_Return || e.key == Qt::Key_Enter) {
        if (_hooks.confirm) _hooks.confirm();
        return true;
    }
    if (e.key == Qt::Key_Tab) {
        if (_hooks.focusNext && _hooks.focusNext()) {
            switchFocusedField();
            return true;
        }
        return false;
    }
    if (e.key == Qt::Key_PageUp || e.key == Qt::Key_Up || e.key == Qt::Key_Minus) {
        switchUpDown(true);
        return true;
    }
    if (e.key == Qt::Key_PageDown || e.key == Qt::Key_Down || e.key == Qt::Key_Plus) {
        switchUpDown(false);
        return true;
    }
    return false;
}

// The limit is exclusive. When two digits reach it, the new digit starts the number again: 2 then
// 5 would be hour 25, so the list becomes {5} and the hour 5.
int TimePickerLogic::checkInput(QList<int>& digits, int digit, int limit) {
    digits.append(digit);
    const int value = digits.size() >= 2 ? digits[0] * 10 + digits[1] : digits[0];
    if (value < limit) return value;
    digits = {digit};
    return digit;
}

void TimePickerLogic::inputHour(int digit) { setHour(checkInput(_hourDigits, digit, 24)); }

void TimePickerLogic::inputMinute(int digit) { setMinute(checkInput(_minuteDigits, digit, 60)); }

// Expects 0 to 23, since QTime is invalid outside that. The seconds are set to 0.
void TimePickerLogic::setHour(int h) {
    _wall.time = QTime(h, _wall.time.minute(), 0);
    notify();
}

void TimePickerLogic::setMinute(int m) {
    _wall.time = QTime(_wall.time.hour(), m, 0);
    notify();
}

// Replaces date and time together, where setHour() and setMinute() leave the date alone.
void TimePickerLogic::switchUpDown(bool up) {
    if (_focused == Field::hour)
        _wall = wallclock::addMinutes(_wall, up ? -60 : 60);
    else if (_focused == Field::minute)
        _wall = wallclock::addMinutes(_wall, up ? -1 : 1);
    else
        return;
    notify();
}

void TimePickerLogic::switchFocusedField() {
    _hourDigits.clear();
    _minuteDigits.clear();
    notify();
}

void TimePickerLogic::onTapPicker(bool hour) {
    const Field f = hour ? Field::hour : Field::minute;
    // A tap on the field that already has focus changes nothing, so digits typed so far still
    // count.
    if (_focused == f) return;
    giveFocus(f);
    notify();
}

void TimePickerLogic::checkHiddenInputValue(const QString& input) {
    using namespace custom_time_picker_logic_impl;
    if (input.isEmpty()) return;
    // The last four digits count, and the last two of them are the minutes: "12345" reads as
    // 23:45, "930" as 9:30 and "7" as 0:07.
    const QString text = input.size() > 4 ? input.right(4) : input;
    QString hourText, minuteText;
    if (text.size() >= 2) {
        minuteText = text.right(2);
        hourText = text.left(text.size() - 2);
    } else {
        minuteText = text;
    }
    const int h = reduce(digitsAsInt(hourText), 23);
    const int m = reduce(digitsAsInt(minuteText), 59);
    if (h < 0 || h > 23 || m < 0 || m > 59) {
        qCWarning(lcUi) << "hidden time field: unreadable" << input.size() << "characters";
        return;
    }
    _wall.time = QTime(h, m, 0);
    notify();
}

void TimePickerLogic::giveFocus(Field f) {
    // The field is set before the hook runs, because moving the focus can call back into this
    // object, which should then find the new field.
    _focused = f;
    if (_hooks.focus) _hooks.focus(f);
}

void TimePickerLogic::notify() {
    if (_hooks.changed) _hooks.changed();
}
