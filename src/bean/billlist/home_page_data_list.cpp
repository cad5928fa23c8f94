#include "bean/billlist/home_page_data_list.h"

HomePageDataList::HomePageDataList(const DateFilter& filter) : dateFilter(filter) {
    if (filter.isYearFilter()) {
        billList = std::make_unique<RangeBillListMonth>(nullptr, BillListAccount{});
    } else {
        billList = std::make_unique<RangeBillListDay>(false, !filter.isMonthFilter());
    }
    billList->refresh({});
}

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
    QList<Bill> bills = from.billList ? from.billList->bills() : QList<Bill>{};
    bills.append(bill);
    list->refresh(bills, from.dateFilter);
    list->loaded = from.loaded;
    return list;
}

bool HomePageDataList::contains(qint64 billId) const {
    if (!billList) return false;
    for (const Bill& b : billList->bills())
        if (b.id == billId) return true;
    return false;
}
