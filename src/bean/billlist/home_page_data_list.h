#pragma once

#include "bean/billlist/abs_range_bill_list.h"
#include "bean/filter/date_filter.h"

#include <QtCore/QList>

#include <memory>
#include <optional>

// The home page's bills of the home period: by month for a whole year, else by day.
class HomePageDataList {
public:
    DateFilter dateFilter;
    std::unique_ptr<AbsRangeBillList> billList;
    bool loaded = false; // holds the period's stored bills (not the empty list of a first watcher)

    explicit HomePageDataList(const DateFilter& filter);

    void refresh(const std::optional<QList<Bill>>& bills, const DateFilter& filter);
    // A list of the same period holding the bills of from and one more bill.
    static std::shared_ptr<HomePageDataList> withBill(const HomePageDataList& from, const Bill& bill);
    // Whether a bill with this id is in the list.
    bool contains(qint64 billId) const;
    bool append(const Bill& bill);
    bool update(const std::optional<Bill>& bill);
    bool remove(const Bill& bill);

    int size() const { return billList ? billList->size() : 0; }
    const BillListRow& item(int index) const { return billList->item(index); }
    bool isEmpty() const { return !billList || billList->size() == 0; }

    double totalIncome() const { return billList ? billList->statSet.totalIncome() : 0.0; }
    double totalSpend() const { return billList ? billList->statSet.totalSpend() : 0.0; }
    double getYuE() const { return billList ? billList->statSet.jieYu() : 0.0; }
};
