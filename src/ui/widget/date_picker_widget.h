#pragma once

#include "ui/widget/date_picker_logic.h"

#include <QtWidgets/QWidget>
#include <memory>

class QCalendarWidget;
class QLabel;
class QPushButton;
class QStackedLayout;
class ZVChip;
class CompatTimePicker;

// The date picker of the entry forms: a month calendar, quick picks for today and the two days
// before, and with the time toggle an hour and minute face. Reports only through its callbacks;
// the caller opens and closes the sheet it sits in.
class DatePickerWidget : public QWidget {
    Q_OBJECT
public:
    explicit DatePickerWidget(DatePickerOptions o, QWidget* parent = nullptr);
    ~DatePickerWidget() override;

    DatePickerLogic& logic() const { return *_logic; }
    QCalendarWidget* calendar() const { return _calendar; }
    CompatTimePicker* timePicker() const { return _time; }
    QLabel* titleLabel() const { return _title; }
    QPushButton* confirmButton() const { return _confirm; }
    // 0 today, 1 the day before, 2 two days before; 3 the time chip.
    ZVChip* chip(int i) const { return _chips[i]; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    std::unique_ptr<DatePickerLogic> _logic;
    QLabel* _title = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _confirm = nullptr;
    QCalendarWidget* _calendar = nullptr;
    QWidget* _timeFace = nullptr;
    CompatTimePicker* _time = nullptr;
    QStackedLayout* _faces = nullptr;
    ZVChip* _chips[4] = {};
    QWidget* _quickRow = nullptr;
    bool _dayTap = false;
    DatePickerMode _shownMode = DatePickerMode::date;
    void refresh();
    void restyle();
    // Days of the shown page that lie outside the allowed range are drawn in the disabled colour.
    void markOutOfRange();
    void showFace();
};
