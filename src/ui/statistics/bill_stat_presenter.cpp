/*
 * Runs the page's statistics queries as coroutines and hands the outcome to the view. refresh()
 * freezes the filters in a StatQuery, awaits the loader for the period and again for the period
 * before it, and then reports the joined result or one error. The presenter can be deleted,
 * detached or asked for a newer run while a load is pending, so the run number and the view
 * pointer are checked again after the waiting.
 */
#include "ui/statistics/bill_stat_presenter.h"

#include "bean/filter/book_filters.h"
#include "generated/s.h"
#include "logic/statistics/local_stat_engine.h"
#include "utils/logger.h"

#include <QtCore/QPointer>
#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>

StatPresenterImpl::StatPresenterImpl(StatView* view, QObject* parent, Loader loader)
    : QObject(parent), _view(view), _loader(loader ? std::move(loader) : Loader(&StatPresenterImpl::loadFromDB)) {}

QCoro::Task<TimeRangeStatistics> StatPresenterImpl::loadFromDB(StatQuery query) {
    BookFilter books;
    books.addAll(query.books);
    BookMemberFilter members;
    for (const BookMember& m : query.members)
        members.addMember(m);
    // The list holds addresses of objects in this coroutine's frame. They stay valid while stat()
    // is suspended because the co_await below ends before the frame does.
    QList<const FilterBase*> filters{&books, &query.period, &members};
    if (query.currency) filters << &*query.currency;
    const LocalStatHelper helper;
    const LocalStatOptions options{.keepBills = query.keepBills};
    co_return co_await helper.stat(filters, options);
}

QCoro::Task<void> StatPresenterImpl::refresh(DateFilter period, const BookFilter* books,
                                             const BookMemberFilter* members, std::optional<CurrencyFilter> currency,
                                             bool keepBills) {
    QPointer<StatPresenterImpl> self(this);
    const int run = ++_run;
    // The filters are copied before the first suspension, so the caller's pointers need to live
    // only until then. A null pointer becomes an empty list.
    StatQuery query{std::move(period), books ? books->books : QList<Book>(),
                    members ? members->members : QList<BookMember>(), std::move(currency), keepBills};
    // The loader is copied into the frame too, since the second call may come after the presenter
    // is gone.
    const Loader loader = _loader;
    TimeRangeStatistics result;
    try {
        result = co_await loader(query);
        if (const std::optional<DateFilter> previous = DateFilter::convertLastDateFilter(query.period)) {
            StatQuery before = query;
            before.period = *previous;
            // The comparison run never asks for the bills, even when the page wants them for the
            // main period.
            before.keepBills = false;
            result.lastPeriodStat = std::make_shared<TimeRangeStatistics>(co_await loader(before));
        }
    } catch (const std::exception& e) {
        logger::loge(QStringLiteral("statistics run failed: %1").arg(QString::fromUtf8(e.what())));
        if (self && self->_run == run && self->_view) self->_view->onStatFailed(S::of().common_error_failed());
        co_return;
    }
    // With run 1 still loading when refresh() starts run 2, _run is 2 and run 1 ends here
    // silently. self is tested first because the other two are read through it.
    if (!self || self->_run != run || !self->_view) co_return;
    self->_view->onGetData(result);
}
