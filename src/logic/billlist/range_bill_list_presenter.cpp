/*
 * Reads the current book's bills of a period from the local table, groups them into one shared
 * list, and gives that same list to the view and to the awaiting caller.
 */
#include "logic/billlist/range_bill_list_presenter.h"

#include "bean/bill.h"
#include "bean/billlist/home_page_data_list.h"
#include "bean/book.h"
#include "core/account_manager.h"
#include "core/book_manager.h"
#include "database/bill_dao.h"

#include <qcoro/qcorotask.h>

std::shared_ptr<HomePageDataList> RangeBillListPresenterImpl::readFromDB(const DateFilter& filter) {
    const QString userId = AccountManager::instance().getLoginUserId();
    const Book& book = BookManager::instance().currentBook();
    const BookConfig* config = book.config ? &*book.config : nullptr;
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(filter, config);
    auto data = std::make_shared<HomePageDataList>(filter);
    BillDao::TimeOptions options;
    options.loadParentCategory = true;
    // QList::value yields 0 for an element that is not there, so a range shorter than two entries
    // does not read out of bounds.
    data->refresh(BillDao().listByTime(userId, {book.bookid}, range.value(0), range.value(1), options), filter);
    return data;
}

QCoro::Task<std::shared_ptr<HomePageDataList>> RangeBillListPresenterImpl::loadData(DateFilter filter) {
    std::shared_ptr<HomePageDataList> data = readFromDB(filter);
    if (_view) _view->onGetData(data);
    co_return data;
}

void RangeBillListPresenterImpl::refreshWidget(const DateFilter&, bool) {}
