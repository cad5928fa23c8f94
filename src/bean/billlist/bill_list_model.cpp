#include "bean/billlist/bill_list_model.h"

#include "bean/category.h"
#include "utils/zv_money_formatter.h"

BillListModel::BillListModel(std::unique_ptr<AbsRangeBillList> list, QObject* parent)
    : QAbstractListModel(parent), _list(list ? std::move(list) : std::make_unique<RangeBillListDay>()) {
    _count = _list->size();
}

BillListModel::~BillListModel() = default;

const BillListRow* BillListModel::rowAt(int row) const {
    return row >= 0 && row < _count ? &list().item(row) : nullptr;
}

void BillListModel::share(std::shared_ptr<const AbsRangeBillList> list) {
    beginResetModel();
    _shared = std::move(list);
    _count = _shared ? _shared->size() : _list->size();
    endResetModel();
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
    if (done.firstChanged < before) Q_EMIT dataChanged(index(done.firstChanged), index(before - 1));
    if (after > before) {
        beginInsertRows(QModelIndex(), before, after - 1);
        _count = after;
        endInsertRows();
    }
}

bool BillListModel::updateBill(const Bill& bill) {
    beginResetModel();
    _shared.reset();
    const bool changed = _list->update(bill);
    _count = _list->size();
    endResetModel();
    return changed;
}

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
    if (!r || !r->isGroup() || _shared || !_list->collapsible) return;
    beginResetModel();
    _list->toggleGroupCollapse(*r->group);
    _count = _list->size();
    endResetModel();
}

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
        case BillIdRole: return qint64(-1);
        default: return {};
        }
    }
    const Bill& b = *r->bill;
    switch (role) {
    case Qt::DisplayRole: {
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
