#pragma once

#include "bean/billlist/abs_range_bill_list.h"

#include <QtCore/QAbstractListModel>

#include <memory>

// A grouped bill list as a Qt model: one row per display row of the list (group headers, bill
// rows and pack rows). The next page is inserted after the rows already there; only a new list
// (a new filter) resets the model.
class BillListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        KindRole = Qt::UserRole + 1, // Kind
        LastInGroupRole,             // bool: the last bill row of its group
        AmountRole,                  // text: the bill's amount, or the group's totals
        BillIdRole,                  // qint64: the bill's id; -1 for a header or a pack
        BillTypeRole,                // int
        TimeRole,                    // qint64 seconds
    };
    enum Kind { GroupHeader = 0, BillRow = 1 };
    Q_ENUM(Kind)

    // Takes the list (for example a RangeBillListDay); a day list when none is given.
    explicit BillListModel(std::unique_ptr<AbsRangeBillList> list = nullptr, QObject* parent = nullptr);
    ~BillListModel() override;

    const AbsRangeBillList& list() const { return _shared ? *_shared : *_list; }
    // Shows a grouped list that its owner keeps and never changes (the desktop home's data): the
    // model is reset and reads it in place. The changers below work on the model's own list again.
    void share(std::shared_ptr<const AbsRangeBillList> list);
    // The same shared list again after a change (a bill added, a reload of the same period): when
    // the rows differ only by rows added in one place, those are inserted and the others report
    // a data change; any other difference resets the model as share() does.
    void shareUpdate(std::shared_ptr<const AbsRangeBillList> list);
    // The display row; null outside the rows.
    const BillListRow* rowAt(int row) const;

    // A new list of bills (a new filter or a reload): the model is reset.
    void refresh(QList<Bill> bills, BillListRefreshOptions opts = {});
    // The next page: its rows are inserted after the others. Rows of the last group that the page
    // continues report a data change; a page that does not follow the list's end regroups the
    // whole list and resets the model.
    void appendPage(const QList<Bill>& page);
    // A bill left the list: the list regroups and the model is reset. False when the bill is not
    // in the list.
    bool removeBill(const Bill& bill);
    // Collapses or expands a group (collapsible lists only); the model is reset.
    void toggleGroup(int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::unique_ptr<AbsRangeBillList> _list;
    std::shared_ptr<const AbsRangeBillList> _shared;
    int _count = 0; // rows the views know of
};
