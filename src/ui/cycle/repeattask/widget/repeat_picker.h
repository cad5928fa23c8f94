#pragma once

#include "bean/repeat_task.h"
#include "ui/cycle/repeattask/widget/repeat_picker_logic.h"

#include <QtWidgets/QWidget>
#include <functional>

class NumberWheel;
class QGridLayout;
class QLabel;
class QVBoxLayout;
class ZVChip;

// The sheet of a task's repeat rule: the kind chips, the kind's hint and its choices (weekdays,
// month days, year days from two wheels, an interval wheel). Confirm hands back the kind and the
// ordered values and closes the sheet; a kind without a value is refused with a toast.
class RepeatTaskRepeatPicker : public QWidget {
    Q_OBJECT
public:
    using OnConfirm = std::function<void(const QString& kind, const std::optional<QStringList>& values)>;
    RepeatTaskRepeatPicker(const std::optional<RepeatConfig>& rule, OnConfirm onConfirm, QWidget* parent = nullptr);
    static int open(const QWidget* context, const std::optional<RepeatConfig>& rule, OnConfirm onConfirm);

    RepeatPickerLogic& logic() { return _logic; }
    QList<ZVChip*> kindChips() const { return _kinds; }
    QList<ZVChip*> dayChips() const { return _days; } // weekdays or month days of the kind shown
    QList<ZVChip*> yearChips() const { return _yearChosen; }
    NumberWheel* monthWheel() const { return _monthWheel; }
    NumberWheel* dayWheel() const { return _dayWheel; }
    QWidget* addYearButton() const { return _addYear; }
    void chooseKind(const QString& kind);
    void onConfirm();

private:
    void buildContent();
    void buildYearChosen();
    void markDays();

    RepeatPickerLogic _logic;
    OnConfirm _onConfirm;
    QList<ZVChip*> _kinds;
    QLabel* _hint = nullptr;
    QLabel* _note = nullptr;
    QVBoxLayout* _content = nullptr;
    QList<ZVChip*> _days;
    QList<ZVChip*> _yearChosen;
    QWidget* _yearGridBox = nullptr;
    QGridLayout* _yearGrid = nullptr;
    NumberWheel* _monthWheel = nullptr;
    NumberWheel* _dayWheel = nullptr;
    NumberWheel* _stepWheel = nullptr;
    QWidget* _addYear = nullptr;
    QWidget* _confirm = nullptr;
};
