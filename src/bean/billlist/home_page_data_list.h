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
    // A list made by withBill, withChange or withSynced: the list it was made from, the bill it
    // added and the bill it took out (neither: the same figures), so that what shows that list can
    // add the bill's own part instead of counting every bill again (a bill taken out: it counts
    // again). Compare the pointer only with a list still held.
    const HomePageDataList* grownFrom = nullptr;
    std::optional<Bill> addedBill;
    std::optional<Bill> removedBill;

    explicit HomePageDataList(const DateFilter& filter);

    void refresh(const std::optional<QList<Bill>>& bills, const DateFilter& filter);
    // A list of the same period holding the bills of from (shared, not copied) and one more bill.
    static std::shared_ptr<HomePageDataList> withBill(const HomePageDataList& from, const Bill& bill);
    // A list of the same period and bills as from, those with these ids marked synced; null when
    // none of them is listed unsynced.
    static std::shared_ptr<HomePageDataList> withSynced(const HomePageDataList& from, const QList<qint64>& ids);
    // A list of the same period with the bill of that id replaced by bill (none: removed); null
    // when no bill has that id. The other bills are shared, not copied.
    static std::shared_ptr<HomePageDataList> withChange(const HomePageDataList& from, qint64 billId,
                                                        const std::optional<Bill>& bill);
    // The listed bill with this id.
    std::optional<Bill> find(qint64 billId) const;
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
