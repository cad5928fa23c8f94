#pragma once

#include "bean/filter/date_filter.h"

#include <memory>

class HomePageDataList;
namespace QCoro {
template <typename T>
class Task;
}

// The view side of the home list: it is given each load's result.
class RangeBillListView {
public:
    virtual ~RangeBillListView() = default;
    virtual void onGetData(std::shared_ptr<HomePageDataList> data) = 0;
};

// Loads the current book's bills of a period from the local database for one view.
class RangeBillListPresenterImpl {
public:
    explicit RangeBillListPresenterImpl(RangeBillListView* view) : _view(view) {}

    // Reads and groups the period's bills, hands them to the view (while it is attached) and gives
    // them back. Throws what the read throws; the view then keeps what it shows.
    QCoro::Task<std::shared_ptr<HomePageDataList>> loadData(DateFilter filter);
    // A platform refresh hook for the period; there is nothing to refresh on the desktop.
    void refreshWidget(const DateFilter& filter, bool force);
    void detachView() { _view = nullptr; }

    // The read itself: newest first, parent categories and reimbursement records loaded.
    static std::shared_ptr<HomePageDataList> readFromDB(const DateFilter& filter);

private:
    RangeBillListView* _view;
};
