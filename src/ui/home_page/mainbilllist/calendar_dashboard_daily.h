#pragma once

#include "ui/home_page/calendar/dashboard_calendar_logic.h"

#include <QtWidgets/QWidget>
#include <functional>
#include <memory>

class DashBoardCalendarHeaderView;
class QPainter;

// The amount lines of one day cell: "-" spend and "+" income in their bill colours (the accent
// in a selected cell), or an empty box.
struct CalendarValueItemBuilderDetails {
    // Paints the lines centred in rect from its top; returns the height taken.
    static int build(QPainter& p, const QRect& rect, const dashboard_calendar::Sums* day, bool selected);
    static int lineHeight();
};

namespace calendar_dashboard_daily_impl {
class DayGrid;
}

// The month card of the desktop bill list: the period head, the weekday row (Monday first) and
// the day grid with each day's spend and income. A tap on a day selects it (again: clears it)
// and calls onDayTap; a double tap calls onDayDoubleTap.
class CalendarDashBoardDaily : public QWidget {
    Q_OBJECT
public:
    using DayFn = std::function<void(int year, int month, int day)>;
    CalendarDashBoardDaily(DayFn onDayTap, DayFn onDayDoubleTap, QWidget* parent = nullptr);
    ~CalendarDashBoardDaily() override;

    int month() const { return _month; }
    int selectedDay() const { return _selected; }
    const QMap<int, dashboard_calendar::Sums>& days() const { return _days; }
    int cellCount() const;
    // Where day n lies in the card.
    QRect dayRect(int day) const;
    void tapDay(int day);
    void doubleTapDay(int day);
    // Reads the period's days again.
    void reload();

private:
    friend class calendar_dashboard_daily_impl::DayGrid;
    void runDoubleTap(int day);
    void periodChanged();
    DayFn _onTap;
    DayFn _onDoubleTap;
    DashBoardCalendarHeaderView* _header = nullptr;
    calendar_dashboard_daily_impl::DayGrid* _grid = nullptr;
    std::shared_ptr<QObject> _data;
    QMap<int, dashboard_calendar::Sums> _days;
    int _year = 0;
    int _month = 0;
    int _selected = 1;
    bool _shown = false;
};
