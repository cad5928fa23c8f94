#pragma once

#include <QtCore/QDateTime>
#include <QtWidgets/QWidget>
#include <memory>

class NumberWheel;
class QLineEdit;
class QLabel;
class TimePickerLogic;

// Hour and minute wheels with keyboard entry: digits, arrows, Page keys, Tab, Enter and a hidden
// digits field. The focused wheel shows its value in an accent box.
class CustomTimePicker : public QWidget {
    Q_OBJECT
public:
    explicit CustomTimePicker(const QDateTime& date, QWidget* parent = nullptr);
    ~CustomTimePicker() override;

    QDateTime date() const;
    NumberWheel* hourWheel() const { return _hour; }
    NumberWheel* minuteWheel() const { return _minute; }
    QLineEdit* hiddenInput() const { return _hidden; }

signals:
    void timeChanged(const QDateTime& date);
    void confirmed();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<TimePickerLogic> _logic;
    NumberWheel* _hour;
    NumberWheel* _minute;
    QLabel* _colon;
    QLineEdit* _hidden;
    QDateTime _reported;
    bool _focusAsked = false;
    void sync();
    bool focusNext();
};
