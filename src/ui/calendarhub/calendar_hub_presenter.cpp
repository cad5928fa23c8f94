/*
 * Reads the bills of a month or a day for the logged-in user and the current book, and hands them
 * to the view. Both loads run through without waiting, so the database is read on the calling
 * thread. The view pointer is checked before each callback, as detachView sets it to null.
 */
#include "ui/calendarhub/calendar_hub_presenter.h"

#include "bean/bill.h"
#include "bean/billlist/abs_range_bill_list.h"
#include "bean/book.h"
#include "bean/filter/date_filter.h"
#include "core/account_manager.h"
#include "core/book_manager.h"
#include "database/bill_dao.h"

#include <QtCore/QDateTime>
#include <qcoro/qcorotask.h>

std::shared_ptr<RangeBillListDay> CalendarHubPresenterImpl::readMonth(int year, int month) {
    const QList<qint64> range =
        BookConfig::getTimeRangeByDateFilter(DateFilter::newMonthFilter({.month = month, .year = year}), nullptr);
    auto list = std::make_shared<RangeBillListDay>();
    list->refresh(BillDao().listByTime(AccountManager::instance().getLoginUserId(),
                                       {BookManager::instance().getCurrentBookId()}, range.value(0), range.value(1)));
    return list;
}

QList<Bill> CalendarHubPresenterImpl::readDay(int year, int month, int day) {
    DateFilter f;
    // The filter is given the day's local midnight in seconds.
    f.setSingleDayFilter(QDate(year, month, day).startOfDay().toSecsSinceEpoch());
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(f, nullptr);
    BillDao::TimeOptions options;
    options.loadParentCategory = true;
    return BillDao().listByTime(AccountManager::instance().getLoginUserId(),
                                {BookManager::instance().getCurrentBookId()}, range.value(0), range.value(1), options);
}

QCoro::Task<void> CalendarHubPresenterImpl::loadMonthData(int year, int month, int day) {
    std::shared_ptr<RangeBillListDay> list = readMonth(year, month);
    std::optional<QList<Bill>> dayBills;
    // A month without bills has none on the day either, so the second query is skipped and the
    // view gets no day list.
    if (list->size() > 0) dayBills = readDay(year, month, day);
    if (_view) _view->onGetData(year, month, std::move(list), std::move(dayBills));
    // Makes this function a coroutine; without it the body would have to return a Task itself.
    co_return;
}

QCoro::Task<void> CalendarHubPresenterImpl::loadBillsByDay(int year, int month, int day) {
    QList<Bill> bills = readDay(year, month, day);
    if (_view) _view->onGetBillsOfDay(year, month, day, std::move(bills));
    co_return;
}
