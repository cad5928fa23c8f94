/*
 * Reads the signed-in user's unsynced bills and their number from the database, and builds the
 * title that carries that number.
 */
#include "ui/settings/unsync_bill_list_logic.h"

#include "bean/billlist/abs_range_bill_list.h"
#include "core/account_manager.h"
#include "database/bill_dao.h"
#include "generated/s.h"

#include <algorithm>

namespace unsync_bills {

std::shared_ptr<const AbsRangeBillList> load(int limit) {
    const QList<Bill> bills = BillDao().listUnSync(AccountManager::instance().getLoginUserId(), limit);
    auto list = std::make_shared<RangeBillListDay>(false, false);
    list->refresh(bills);
    return list;
}

// Capped at load()'s default limit, so 25000 waiting bills are reported as 20000.
int count() { return std::min(kLimit, BillDao().getUnSyncCount(AccountManager::instance().getLoginUserId())); }

QString titleOf(int count) {
    const QString title = S::of().title_un_sync_bills();
    return count > 0 ? title + QStringLiteral("(%1)").arg(count) : title;
}

} // namespace unsync_bills
