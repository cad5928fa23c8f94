#include "ui/search/search_presenter.h"

#include "core/account_manager.h"
#include "database/bill_dao.h"
#include "utils/log_categories.h"

SearchPresenterImpl::SearchPresenterImpl(SearchView* view) : _view(std::make_shared<SearchView*>(view)) {}

SearchPresenterImpl::~SearchPresenterImpl() { detachView(); }

void SearchPresenterImpl::detachView() { *_view = nullptr; }

QCoro::Task<void> SearchPresenterImpl::searchFromLocal(quint64 run, BillSearchQuery query) {
    const std::shared_ptr<SearchView*> view = _view;
    const QString userId = AccountManager::instance().getLoginUserId();
    const QString keyword = query.keyword;
    QList<Bill> bills = BillDao().search(userId, query);
    if (*view) (*view)->onGetListFromLocal(run, keyword, bills);
    co_return;
}
