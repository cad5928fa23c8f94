/*
 * Holds one home period's bills in a grouped list and makes changed copies of it. refresh, append,
 * update and remove work on the list in place, while withBill, withSynced and withChange leave
 * their source alone and fill a fresh list of the same filter from its bills. Such a copy takes
 * over the loaded flag and records where it came from and which bill differs.
 */
#include "bean/billlist/home_page_data_list.h"

#include <QtCore/QSet>

HomePageDataList::HomePageDataList(const DateFilter& filter) : dateFilter(filter) {
    if (filter.isYearFilter()) {
        billList = std::make_unique<RangeBillListMonth>(nullptr, BillListAccount{});
    } else {
        billList = std::make_unique<RangeBillListDay>(false, !filter.isMonthFilter());
    }
    billList->refresh({});
}

// No bills are shown as an empty list. The grouping stays the one the constructor picked, so a
// switch between a year and a shorter period needs a new object.
void HomePageDataList::refresh(const std::optional<QList<Bill>>& bills, const DateFilter& filter) {
    dateFilter = filter;
    billList->refresh(bills.value_or(QList<Bill>{}), {.sortByTimeDesc = true});
}

bool HomePageDataList::append(const Bill& bill) {
    billList->append({bill});
    return true;
}

bool HomePageDataList::update(const std::optional<Bill>& bill) { return bill && billList->update(*bill); }

bool HomePageDataList::remove(const Bill& bill) { return billList->remove(bill); }

std::shared_ptr<HomePageDataList> HomePageDataList::withBill(const HomePageDataList& from, const Bill& bill) {
    auto list = std::make_shared<HomePageDataList>(from.dateFilter);
    // Without a source list the copy starts with the one bill alone.
    if (from.billList)
        list->billList->refreshWith(*from.billList, {bill});
    else
        list->billList->refresh({bill});
    list->loaded = from.loaded;
    list->grownFrom = &from;
    list->addedBill = bill;
    return list;
}

std::shared_ptr<HomePageDataList> HomePageDataList::withSynced(const HomePageDataList& from, const QList<qint64>& ids) {
    if (!from.billList || ids.isEmpty()) return nullptr;
    const QSet<qint64> wanted(ids.cbegin(), ids.cend());
    bool any = false;
    // Only a listed bill that is not yet synced counts: with ids 5 and 7, where 5 is already
    // synced and 7 is not listed, the answer is null and no copy is made.
    from.billList->forEachBill(
        [&](const Bill& b) { any = any || (b.status != Bill::Synced && wanted.contains(b.id)); });
    if (!any) return nullptr;
    auto list = std::make_shared<HomePageDataList>(from.dateFilter);
    list->billList->refreshWithStatus(*from.billList, ids, Bill::Synced);
    list->loaded = from.loaded;
    list->grownFrom = &from;
    return list;
}

bool HomePageDataList::contains(qint64 billId) const { return billList && billList->hasBill(billId); }

std::shared_ptr<HomePageDataList> HomePageDataList::withChange(const HomePageDataList& from, qint64 billId,
                                                               const std::optional<Bill>& bill) {
    // A bill found here also proves that from.billList is set, which the dereference below relies
    // on.
    std::optional<Bill> old = from.find(billId);
    if (!old) return nullptr;
    auto list = std::make_shared<HomePageDataList>(from.dateFilter);
    list->billList->refreshWithChange(*from.billList, billId, bill);
    list->loaded = from.loaded;
    list->grownFrom = &from;
    list->addedBill = bill;
    list->removedBill = std::move(old);
    return list;
}

std::optional<Bill> HomePageDataList::find(qint64 billId) const {
    std::optional<Bill> found;
    if (billList && billList->hasBill(billId))
        billList->forEachBill([&](const Bill& b) {
            // The walk runs on after a match, so this test keeps the first bill with the id.
            if (!found && b.id == billId) found = b;
        });
    return found;
}
