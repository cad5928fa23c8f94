#pragma once

#include <QtCore/QDateTime>
#include <QtWidgets/QWidget>

class NumberWheel;

// Year, month and day wheels over a band behind the middle row. Holds its own date from the
// one it was made with; every turn reports the whole new date (the time of day kept).
class CustomDatePicker : public QWidget {
    Q_OBJECT
public:
    explicit CustomDatePicker(const QDateTime& date, QWidget* parent = nullptr);

    QDateTime date() const;
    NumberWheel* yearWheel() const { return _year; }
    NumberWheel* monthWheel() const { return _month; }
    NumberWheel* dayWheel() const { return _day; }

signals:
    void dateChanged(const QDateTime& date);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QDate _date;
    QTime _time;
    NumberWheel* _year;
    NumberWheel* _month;
    NumberWheel* _day;
    void onWheel();
};
