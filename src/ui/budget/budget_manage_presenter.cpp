/*
 * Fetches and saves the budgets of one period and reports to the view together with that period.
 * Each coroutine holds a shared_from_this() copy, so the presenter outlives a page that closes
 * during a request, and _view is tested before each report because detachView() may have cleared
 * it meanwhile.
 */
#include "ui/budget/budget_manage_presenter.h"

#include "bean/user_log.h"
#include "core/account_manager.h"
#include "core/book_manager.h"
#include "core/local_writes.h"
#include "core/network/api/budget_api.h"
#include "database/user_budget_dao.h"
#include "database/user_log_dao.h"
#include "logic/budget/home_budget_loader_logic.h"

QCoro::Task<void> BudgetManagePresenterImpl::refreshAuto(DateFilter filter, Book book) {
    auto self = shared_from_this();
    BudgetSetV2 local = HomeBudgetLoader::loadFromDB(filter, book);
    const bool expired = needRefreshFromAPI(filter, book);
    // finished is false when a server answer will follow. A due period thus gives two reports,
    // local (false, false) and then server (true, true); otherwise the single local one is final.
    if (_view) _view->onGetData(filter, std::move(local), !expired, false);
    if (expired) co_await refreshByUser(filter);
}

QCoro::Task<void> BudgetManagePresenterImpl::refreshByUser(DateFilter filter) {
    auto self = shared_from_this();
    std::optional<BudgetSetV2> set = co_await loadBudgetFromAPI(filter);
    // A missing set is reported too, so the view still learns that the load has ended.
    if (_view) _view->onGetData(filter, std::move(set), true, true);
}

bool BudgetManagePresenterImpl::needRefreshFromAPI(const DateFilter& filter, const Book& book) const {
    return HomeBudgetLoader::refreshDue(book, filter);
}

QCoro::Task<std::optional<BudgetSetV2>> BudgetManagePresenterImpl::loadBudgetFromAPI(DateFilter filter) {
    auto self = shared_from_this();
    co_return co_await HomeBudgetLoader::loadFromAPI(filter, BookManager::instance().currentBook());
}

QCoro::Task<void> BudgetManagePresenterImpl::saveBudget(BudgetSetV2 set, DateFilter filter) {
    auto self = shared_from_this();
    const QString uid = AccountManager::instance().getLoginUserId();
    const Book book = BookManager::instance().currentBook();
    const std::optional<QString> range = book.config ? book.config->range : std::nullopt;
    const APIResult r = co_await BudgetAPI().submit(uid, book.bookid, filter, range, set.budgets);
    const auto list = r.dataAs<QList<UserBudget>>();
    // The account is compared again after the wait, so an answer for a user who has since left is
    // not stored.
    if (!r.isSuccess() || !list || AccountManager::instance().getLoginUserId() != uid) {
        if (_view) _view->onSaveFinished(filter, std::nullopt, std::nullopt);
        co_return;
    }
    UserBudgetDao().saveBudgetList(book.bookid, filter, *list);
    HomeBudgetLoader::localWrites().count();
    // An empty list is a successful save that cleared the period, unlike a missing list, which was
    // handled as a failure above.
    if (list->isEmpty()) UserLogDao::write(UserLog::newClearBudgetLog(&book, filter));
    // The answer lacks the use computed from the local bills: the page shows the table's set.
    BudgetSetV2 reread = HomeBudgetLoader::loadFromDB(filter, book);
    if (_view) _view->onSaveFinished(filter, *list, std::move(reread));
}
