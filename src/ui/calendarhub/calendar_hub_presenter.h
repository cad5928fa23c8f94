#pragma once

#include <QtCore/QList>
#include <memory>
#include <optional>

class Bill;
class RangeBillListDay;
namespace QCoro {
template <typename T>
class Task;
}

// The view side of the calendar view: a month's bills by day (with the selected day's bills when
// the month has any) and the bills of one day.
class CalenderHubView {
public:
    virtual ~CalenderHubView() = default;
    virtual void onGetData(int year, int month, std::shared_ptr<RangeBillListDay> monthList,
                           std::optional<QList<Bill>> dayBills) = 0;
    virtual void onGetBillsOfDay(int year, int month, int day, QList<Bill> bills) = 0;
};

// Reads the calendar month and the days of the current book from the local database; the
// book's own period rule is left aside (a month runs from its 1st to its last day).
class CalendarHubPresenterImpl {
public:
    explicit CalendarHubPresenterImpl(CalenderHubView* view) : _view(view) {}

    QCoro::Task<void> loadMonthData(int year, int month, int day);
    QCoro::Task<void> loadBillsByDay(int year, int month, int day);
    void detachView() { _view = nullptr; }

    static std::shared_ptr<RangeBillListDay> readMonth(int year, int month);
    static QList<Bill> readDay(int year, int month, int day);

private:
    CalenderHubView* _view;
};
