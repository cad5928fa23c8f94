/*
 * Reads the current book's bills of a period and publishes them as the home data. A published list
 * is not changed: a saved bill or a sync mark yields a new list made from the shown one, which
 * then replaces it. addBill() is the cheap way after a save, and its false return sends the caller
 * back to loadData().
 */
#include "ui/home_page/home_data_loader_logic.h"

#include "bean/bill.h"
#include "bean/billlist/home_page_data_list.h"
#include "bean/book.h"
#include "core/account_manager.h"
#include "core/book_manager.h"
#include "core/sync/data_syncer_v2.h"
#include "database/bill_dao.h"
#include "logic/state/home_state_provider.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>
#include <qcoro/qcorotask.h>

namespace home_data_loader {

std::shared_ptr<HomePageDataList> read(const DateFilter& filter) {
    const QString userId = AccountManager::instance().getLoginUserId();
    const Book& book = BookManager::instance().currentBook();
    const BookConfig* config = book.config ? &*book.config : nullptr;
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(filter, config);
    auto list = std::make_shared<HomePageDataList>(filter);
    // value() gives 0 for a missing bound, where an index beyond the list would be an error.
    const QList<Bill> bills = BillDao().listByTime(userId, {book.bookid}, range.value(0), range.value(1));
    list->refresh(bills, filter);
    list->loaded = true;
    return list;
}

void loadData(const DateFilter& filter) {
    try {
        std::shared_ptr<const HomePageDataList> list = read(filter);
        home_providers::homeDataProvider().get()->set(std::move(list));
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "home: reading the bills failed:" << e.what();
    }
}

bool addBill(const Bill& bill) {
    const std::shared_ptr<const HomePageDataList> shown = home_providers::homeDataProvider().get()->value();
    const DateFilter period = home_providers::homeTimeProvider().value();
    // The shown list may lag behind the selected period. If May is selected while April's list is
    // still shown, the bill must not be merged into April, so the caller has to load May.
    if (!shown || !shown->loaded || !(shown->dateFilter == period)) return false;
    if (bill.type == Bill::Refund || bill.type == Bill::BaoxiaoRecord || bill.type == Bill::BaoxiaoPack) return false;
    const Book& book = BookManager::instance().currentBook();
    if (bill.bookId != book.bookid) return true; // another book's bill: the list does not change
    if (shown->contains(bill.id)) return false;
    const BookConfig* config = book.config ? &*book.config : nullptr;
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(period, config);
    try {
        // Asks with the same user, book and range as read(), narrowed to one id. The query thus
        // decides whether the bill belongs to the period, and the stored bill is listed, not the
        // one passed in.
        const QList<Bill> read = BillDao().listByTime(AccountManager::instance().getLoginUserId(), {book.bookid},
                                                      range.value(0), range.value(1), {.billId = bill.id});
        if (read.isEmpty()) return true; // outside the period
        home_providers::homeDataProvider().get()->set(HomePageDataList::withBill(*shown, read.first()));
        return true;
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "home: reading the saved bill failed:" << e.what();
        return false;
    }
}

void markSynced(const QList<qint64>& ids) {
    const std::shared_ptr<const HomePageDataList> shown = home_providers::homeDataProvider().get()->value();
    if (!shown) return;
    // A null result means no mark changed, so nothing is set.
    if (std::shared_ptr<const HomePageDataList> marked = HomePageDataList::withSynced(*shown, ids))
        home_providers::homeDataProvider().get()->set(std::move(marked));
}

QCoro::Task<void> syncWhenDue(bool forceSync) {
    DataSyncerV2& syncer = dataSyncerV2();
    // When forced, the time check is skipped.
    if (forceSync || syncer.needAutoRefreshByTime()) co_await syncer.startSync();
}

QCoro::Task<void> autoRefresh(bool forceSync) {
    // Local bills are shown before the sync is awaited. loadData() handles a failed read itself,
    // so the sync still gets its turn.
    loadData(home_providers::homeTimeProvider().value());
    co_await syncWhenDue(forceSync);
}

} // namespace home_data_loader
