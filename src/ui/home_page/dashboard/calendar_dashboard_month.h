#pragma once

#include "ui/home_page/calendar/dashboard_calendar_logic.h"

#include <QtWidgets/QWidget>
#include <memory>

class DashBoardCalendarHeaderView;

namespace calendar_dashboard_month_impl {
class MonthGrid;
}

// The year card of the desktop bill list: the period head and twelve month cells with each
// month's spend and income ("0.0" without bills). The cells take no taps.
class CalendarDashBoardMonth : public QWidget {
    Q_OBJECT
public:
    explicit CalendarDashBoardMonth(QWidget* parent = nullptr);
    ~CalendarDashBoardMonth() override;

    // The two amount texts of month 1..12.
    QStringList cellTexts(int month) const;

private:
    friend class calendar_dashboard_month_impl::MonthGrid;
    void reload();
    std::shared_ptr<QObject> _data;
    QMap<int, dashboard_calendar::Sums> _months;
    calendar_dashboard_month_impl::MonthGrid* _grid = nullptr;
};

// The card without a period: the head alone.
class CalendarDashBoardAll : public QWidget {
    Q_OBJECT
public:
    explicit CalendarDashBoardAll(QWidget* parent = nullptr);
};
