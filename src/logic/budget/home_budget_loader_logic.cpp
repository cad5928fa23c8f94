/*
 * Turns a home period into a budget set: the rules pick which period to query, and the rows are
 * read with their use worked out from local bills. A server fetch does not build its set from the
 * answer directly; it stores the rows and goes back through loadFromDB, so both roads apply the
 * same rules. The refresh gate is keyed by book, period rule and filter, so each combination falls
 * due on its own.
 */
#include "logic/budget/home_budget_loader_logic.h"

#include "bean/billlist/home_page_data_list.h"
#include "bean/book.h"
#include "bean/filter/date_filter.h"
#include "core/account_manager.h"
#include "core/local_writes.h"
#include "core/network/api/budget_api.h"
#include "database/bill_dao.h"
#include "database/user_budget_dao.h"
#include "logic/budget/home_budget_rules_logic.h"
#include "utils/clock.h"
#include "utils/time_gates.h"

QString HomeBudgetLoader::refreshKeySuffix(const Book& book, const DateFilter& filter) {
    const QString rule = book.config && book.config->range ? *book.config->range : QString();
    return QString::number(book.bookid) + rule + QLatin1Char('_') + filter.getValue();
}

QString HomeBudgetLoader::homeBudgetRefreshKey(const Book& book, const DateFilter& filter) {
    return gateBaseKey(gates::budgets, refreshKeySuffix(book, filter));
}

qint64 HomeBudgetLoader::getBudgetAutoRefreshInterval() { return gateInterval(gates::budgets); }

bool HomeBudgetLoader::refreshDue(const Book& book, const DateFilter& filter) {
    return gateOpen(gates::budgets, refreshKeySuffix(book, filter));
}

BudgetSetV2 HomeBudgetLoader::loadFromDB(const DateFilter& filter, const Book& book, LoadOptions opts) {
    const QString uid = AccountManager::instance().getLoginUserId();
    const UserBudgetDao dao;
    const home_budget_rules::Pick pick =
        home_budget_rules::pick(filter, opts.budgetSettingType, Clock::now().date(), [&](const DateFilter& period) {
            // The held list stands in for a read of the bills only when it is loaded and covers
            // exactly the queried period. The rules may ask for another one, such as the year when
            // the home shows a month, and then the DAO is called without ready statistics.
            const HomePageDataList* held = opts.homeList;
            if (held && held->loaded && held->billList && held->dateFilter == period) {
                const BillStats stats = BillDao().statOfBills(held->billList->bills(), {.forBudget = true});
                return dao.listByDateFilter(uid, book, period, &stats);
            }
            return dao.listByDateFilter(uid, book, period);
        });
    // Built for the picked period, which can differ from the filter passed in.
    BudgetSetV2 set(pick.period);
    set.refresh(pick.rows);
    return set;
}

LocalWrites& HomeBudgetLoader::localWrites() {
    static LocalWrites writes;
    return writes;
}

// opts is copied, but homeList inside it stays a borrowed pointer that is read after the await, so
// a caller who sets it must keep the list alive until the task ends.
QCoro::Task<std::optional<BudgetSetV2>> HomeBudgetLoader::loadFromAPI(DateFilter filter, Book book, LoadOptions opts) {
    const QString uid = AccountManager::instance().getLoginUserId();
    if (uid.isEmpty()) co_return std::nullopt;
    const std::optional<QString> range = book.config ? book.config->range : std::nullopt;
    const qint64 bookId = book.bookid;
    const local_writes::Ask ask = [uid, bookId, filter, range](int) {
        return BudgetAPI().list(uid, bookId, filter, range);
    };
    const std::optional<APIResult> r = co_await local_writes::askUncrossed(localWrites(), ask);
    if (!r) co_return std::nullopt;
    const auto list = r->dataAs<QList<UserBudget>>();
    if (!r->isSuccess() || !list) co_return std::nullopt;
    // A sign-out or another user meanwhile: the answer is not theirs to store.
    if (AccountManager::instance().getLoginUserId() != uid) co_return std::nullopt;
    gateStamp(gates::budgets, refreshKeySuffix(book, filter));
    UserBudgetDao().saveBudgetList(book.bookid, filter, *list);
    co_return loadFromDB(filter, book, opts);
}
