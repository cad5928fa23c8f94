#pragma once

#include "ui/base/accessibility.h"

#include <QtCore/QDate>
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtWidgets/QWidget>

// The paged month grid of the calendar view: a day-name row and the days of one month, each with
// its spend and income or, without either, its lunar day. A horizontal drag or the wheel pages by
// a month (within twelve years of today); a click selects a day. By keyboard the arrows, Home
// and End select a day (crossing into the next or last month pages), Page Up and Page Down page.
class CalendarMonthView : public QWidget, public kit::PaintedCells {
    Q_OBJECT
public:
    struct DayValues {
        double spend = 0;
        double income = 0;
    };
    explicit CalendarMonthView(QWidget* parent = nullptr);

    // The month shown is that of the focused day, which is drawn selected.
    void setFocusedDay(const QDate& day);
    void setWeekStart(int weekStart);
    int weekStart() const { return _weekStart; }
    // By day of month of the shown month.
    void setDays(QMap<int, DayValues> days, QMap<int, QString> lunar);
    QDate firstPage() const;
    QDate lastPage() const;

    int rows() const;
    QRect dayRect(const QDate& day) const;
    QDate dayAt(const QPoint& pos) const;
    // Pages by delta months (clamped to the range); emits pageChanged when the month changes.
    void page(int delta);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int kDayNameRow = 36;

    // The days as a screen reader reads them: the day, then its amounts or its lunar day.
    int accessibleCellCount() const override;
    QRect accessibleCellRect(int cell) const override;
    QString accessibleCellName(int cell) const override;
    bool accessibleCellSelected(int cell) const override;
    void pressAccessibleCell(int cell) override;
    int accessibleCurrentCell() const override { return _focused.isValid() ? _focused.day() - 1 : -1; }

signals:
    void daySelected(const QDate& day);
    void pageChanged(const QDate& focused);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    double cellHeight(int w) const;
    QDate _focused;
    int _weekStart = 1;
    QMap<int, DayValues> _days;
    QMap<int, QString> _lunar;
    QPoint _pressAt;
    bool _pressed = false;
    bool _dragged = false;
    int _wheel = 0;
};
