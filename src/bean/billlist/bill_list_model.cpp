/*
 * Presents a bill list to Qt views as flat rows of group headers and bills. The model owns _list
 * and can show a read-only _shared list in its place; refreshing, appending or removing works on
 * _list and drops the shared one. _count is the number of rows the views have been told of, so
 * after construction it changes only between the begin and end calls of a reset or insertion.
 * shareUpdate compares two shared lists row by row to avoid a full reset where it can.
 */
#include "bean/billlist/bill_list_model.h"

#include "bean/category.h"
#include "utils/zv_money_formatter.h"

// A null list is replaced by an empty day list, so the methods below use _list without a check.
BillListModel::BillListModel(std::unique_ptr<AbsRangeBillList> list, QObject* parent)
    : QAbstractListModel(parent), _list(list ? std::move(list) : std::make_unique<RangeBillListDay>()) {
    _count = _list->size();
}

BillListModel::~BillListModel() = default;

// The bound is _count, not the list's size: rows that an append has made but not yet announced
// stay out of reach.
const BillListRow* BillListModel::rowAt(int row) const {
    return row >= 0 && row < _count ? &list().item(row) : nullptr;
}

// Passing null returns the views to the model's own list.
void BillListModel::share(std::shared_ptr<const AbsRangeBillList> list) {
    beginResetModel();
    _shared = std::move(list);
    _count = _shared ? _shared->size() : _list->size();
    endResetModel();
}

namespace bill_list_model_impl {

// Rows are the same row of two lists when they show the same group or the same bill or pack.
bool sameRow(const BillListRow& a, const BillListRow& b) {
    if (a.isGroup() != b.isGroup()) return false;
    // Each list builds its own group objects, so headers are matched by collapse key and not by
    // pointer.
    if (a.isGroup()) return a.group->getCollapseKey() == b.group->getCollapseKey();
    if (a.bill->type != b.bill->type) return false;
    if (a.bill->type == Bill::BaoxiaoPack) return a.bill->packId == b.bill->packId;
    return a.bill->id == b.bill->id;
}

// Whether a row kept across a change shows something else: a group's totals, a bill's fields that
// rows show, the last-in-group mark.
bool rowChanged(const BillListRow& a, const BillListRow& b) {
    // Expects a pair that sameRow has matched; otherwise b.group or b.bill could be null below.
    if (a.isLastInGroup != b.isLastInGroup) return true;
    if (a.isGroup()) return a.group->getTotal() != b.group->getTotal();
    const Bill& x = *a.bill;
    const Bill& y = *b.bill;
    if (x.type == Bill::BaoxiaoPack)
        return x.money != y.money ||
               (x.packBills() ? x.packBills()->size() : 0) != (y.packBills() ? y.packBills()->size() : 0);
    return x.status != y.status || x.updatetime != y.updatetime || x.money != y.money || x.remark != y.remark ||
           x.cateid != y.cateid || x.time != y.time || x.assetid != y.assetid;
}

} // namespace bill_list_model_impl

void BillListModel::shareUpdate(std::shared_ptr<const AbsRangeBillList> next) {
    using bill_list_model_impl::sameRow;
    if (!_shared || !next) {
        share(std::move(next));
        return;
    }
    const AbsRangeBillList& old = *_shared;
    const int before = old.size();
    const int after = next->size();
    // Matches rows from the top, then from the bottom. Old rows A B C against new A X B C give
    // head 1 and tail 2, which covers all three old rows, so one row was inserted at position 1.
    int head = 0;
    while (head < before && head < after && sameRow(old.item(head), next->item(head)))
        ++head;
    int tail = 0;
    // Both limits leave out the head rows, so no row is matched twice when neighbours look alike.
    while (tail < before - head && tail < after - head &&
           sameRow(old.item(before - 1 - tail), next->item(after - 1 - tail)))
        ++tail;
    // Old A B C against new A C gives 1 + 1, short of 3, and ends in a reset.
    if (head + tail != before) { // rows left or moved
        share(std::move(next));
        return;
    }
    // The kept rows that show something else, by their new row; only those are measured again.
    std::vector<int> changed;
    // Cannot be negative here, as every old row was matched to a row of its own in the new list.
    const int added = after - before;
    for (int r = 0; r < before; ++r) {
        const int at = r < head ? r : r + added;
        if (bill_list_model_impl::rowChanged(old.item(r), next->item(at))) changed.push_back(at);
    }
    const std::shared_ptr<const AbsRangeBillList> keep = _shared; // the old rows live until here
    if (added > 0) {
        // The lists are swapped between begin and end, so a view reacting to the announcement
        // still reads the old rows.
        beginInsertRows(QModelIndex(), head, head + added - 1);
        _shared = std::move(next);
        _count = after;
        endInsertRows();
    } else {
        _shared = std::move(next);
    }
    // Joins neighbouring rows into one signal: 3, 4, 5 and 9 are sent as 3 to 5 and then 9.
    for (size_t i = 0; i < changed.size();) {
        size_t j = i;
        while (j + 1 < changed.size() && changed[j + 1] == changed[j] + 1)
            ++j;
        Q_EMIT dataChanged(index(changed[i]), index(changed[j]));
        i = j + 1;
    }
}

void BillListModel::refresh(QList<Bill> bills, BillListRefreshOptions opts) {
    beginResetModel();
    _shared.reset();
    _list->refresh(std::move(bills), opts);
    _count = _list->size();
    endResetModel();
}

void BillListModel::appendPage(const QList<Bill>& page) {
    if (page.isEmpty()) return;
    // The page continues _list, so a shared list is dropped first with its own reset; the row
    // numbers signalled below then refer to rows the views know.
    if (_shared) {
        beginResetModel();
        _shared.reset();
        _count = _list->size();
        endResetModel();
    }
    const int before = _count;
    // The list takes the page first, as it alone knows how many rows it makes; the views still
    // see the old count until the insertion is announced, and the old rows stay in place.
    const BillListAppend done = _list->append(page);
    const int after = _list->size();
    if (!done.kept) {
        beginResetModel();
        _count = after;
        endResetModel();
        return;
    }
    // A firstChanged at the old end means that no earlier row changed.
    if (done.firstChanged < before) Q_EMIT dataChanged(index(done.firstChanged), index(before - 1));
    if (after > before) {
        beginInsertRows(QModelIndex(), before, after - 1);
        _count = after;
        endInsertRows();
    }
}

// The reset is sent whatever remove() returns, since dropping a shared list can change the rows by
// itself.
bool BillListModel::removeBill(const Bill& bill) {
    beginResetModel();
    _shared.reset();
    const bool changed = _list->remove(bill);
    _count = _list->size();
    endResetModel();
    return changed;
}

void BillListModel::toggleGroup(int row) {
    const BillListRow* r = rowAt(row);
    // A shared list is held as const, so its groups cannot be toggled from here.
    if (!r || !r->isGroup() || _shared || !_list->collapsible) return;
    beginResetModel();
    // r must not be read after this call: it points into the list's rows, which a change rebuilds.
    _list->toggleGroupCollapse(*r->group);
    _count = _list->size();
    endResetModel();
}

// The list is flat, so a valid parent has no children.
int BillListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : _count; }

QVariant BillListModel::data(const QModelIndex& index, int role) const {
    const BillListRow* r = index.isValid() ? rowAt(index.row()) : nullptr;
    if (!r) return {};
    if (r->isGroup()) {
        switch (role) {
        case Qt::DisplayRole: return r->group->getTitle();
        case KindRole: return int(GroupHeader);
        case AmountRole: return r->group->getTotal();
        case LastInGroupRole: return false;
        // Headers answer -1 as bill id, while type and time fall to the default and give an
        // invalid QVariant.
        case BillIdRole: return qint64(-1);
        default: return {};
        }
    }
    const Bill& b = *r->bill;
    switch (role) {
    case Qt::DisplayRole: {
        // The first text present wins: a non-empty remark, then the category name, then descinfo.
        if (b.remark && !b.remark->isEmpty()) return *b.remark;
        if (b.category && b.category->name) return *b.category->name;
        return b.descinfo.value_or(QString());
    }
    case KindRole: return int(BillRow);
    case AmountRole: return date_utils::formatMoney(b.money, {.billType = b.type});
    case LastInGroupRole: return r->isLastInGroup;
    case BillIdRole: return b.id;
    case BillTypeRole: return b.type;
    case TimeRole: return b.time;
    default: return {};
    }
}

// QML delegates read the roles by these names; starting from the base class's names keeps the
// standard ones such as "display".
QHash<int, QByteArray> BillListModel::roleNames() const {
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(KindRole, "kind");
    names.insert(LastInGroupRole, "lastInGroup");
    names.insert(AmountRole, "amount");
    names.insert(BillIdRole, "billId");
    names.insert(BillTypeRole, "billType");
    names.insert(TimeRole, "time");
    return names;
}
