#pragma once

#include <QtCore/QDateTime>
#include <QtWidgets/QWidget>

class CustomDatePicker;
class CustomTimePicker;

// The date wheels under the pickers' scroll behaviour (a mouse drags them too).
class CompatDatePicker : public QWidget {
    Q_OBJECT
public:
    explicit CompatDatePicker(const QDateTime& date, QWidget* parent = nullptr);
    CustomDatePicker* picker() const { return _picker; }

signals:
    void dateChanged(const QDateTime& date);

private:
    CustomDatePicker* _picker;
};

// The time wheels under the pickers' scroll behaviour; Enter confirms.
class CompatTimePicker : public QWidget {
    Q_OBJECT
public:
    explicit CompatTimePicker(const QDateTime& date, QWidget* parent = nullptr);
    CustomTimePicker* picker() const { return _picker; }

signals:
    void timeChanged(const QDateTime& date);
    void confirmed();

private:
    CustomTimePicker* _picker;
};
