/*
 * Shows a list of bills through a RefreshListView, with a small private list model behind it and
 * BillItemDelegate painting the rows. setBills works out the totals, replaces the model's list and
 * then has the headers built again, in that order, since the group head reads both the totals and
 * the bill count. The head exists only while there are bills and comes after the caller's own
 * headers.
 */
#include "ui/cycle/pack_bills_view.h"

#include "bean/billlist/abs_range_bill_list.h"
#include "bean/billlist/bill_group.h"
#include "bean/billlist/bill_list_model.h"
#include "ui/parts/bill/bill_item.h"
#include "ui/widget/appbar/zv_app_bar.h"

#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QVBoxLayout>

class PackBillsView::Model : public QAbstractListModel {
public:
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(bills.size()); }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= bills.size()) return {};
        const Bill& b = bills.at(index.row());
        switch (role) {
        case BillItemDelegate::BillPointerRole: return BillItemDelegate::billPointer(b);
        case BillListModel::BillIdRole: return b.id;
        case Qt::AccessibleTextRole: return b.remark.value_or(QString());
        default: return {};
        }
    }
    // The whole list is swapped inside a model reset, so attached views drop their old indexes
    // instead of using them on the new list.
    void set(QList<Bill> list) {
        beginResetModel();
        bills = std::move(list);
        endResetModel();
    }
    QList<Bill> bills;
};

PackBillsView::PackBillsView(Options o, QWidget* parent)
    : QWidget(parent), _o(std::move(o)), _model(std::make_unique<Model>()) {
    setObjectName(QStringLiteral("packBillsView"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    _delegate = new BillItemDelegate({.showDate = true, .fullDate = true}, this);
    RefreshListView::Options lo;
    lo.model = _model.get();
    lo.delegate = _delegate;
    lo.headerCount = _o.headerCount;
    lo.headerBuilder = [this](const QWidget* context, int index) { return buildHeader(context, index); };
    lo.emptyView = _o.emptyView;
    lo.onItemClick = [this](int row) {
        // The click brings just a row number, so it is checked against the current list before the
        // bill is read.
        if (row >= 0 && row < _model->bills.size()) bill_item::openBill(this, _model->bills.at(row), true);
    };
    _list = new RefreshListView(std::move(lo));
    _list->listView()->setObjectName(ZVAppBar::kPrimaryScrollName);
    col->addWidget(_list, 1);
}

// Defined here because the unique_ptr needs the full Model type to delete it, and the header only
// declares it.
PackBillsView::~PackBillsView() = default;

void PackBillsView::setBills(QList<Bill> bills) {
    _total.clear();
    if (!bills.isEmpty()) {
        // The group is built only for its totals: the first group row supplies the text and the
        // rest is thrown away.
        RangeBillListSingleGroup group;
        group.refresh(bills);
        for (const BillListRow& row : group.rows())
            if (row.isGroup()) {
                _total = row.group->getTotal();
                break;
            }
    }
    // The list is moved away here, so everything that reads bills has to come before.
    _model->set(std::move(bills));
    rebuildHeaders();
}

void PackBillsView::rebuildHeaders() {
    // Cleared first so that groupHead() gives null when no bills are left and buildHeader makes no
    // new head.
    _groupHead = nullptr;
    RefreshListView::Options lo = _list->options();
    // With 2 caller headers and some bills this is 3, and index 2 is the group head.
    lo.headerCount = _o.headerCount + (_model->bills.isEmpty() ? 0 : 1);
    _list->setOptions(std::move(lo));
}

const QList<Bill>& PackBillsView::bills() const { return _model->bills; }

int PackBillsView::billCount() const { return int(_model->bills.size()); }

QWidget* PackBillsView::buildHeader(const QWidget* context, int index) {
    if (index < _o.headerCount) return _o.headerBuilder ? _o.headerBuilder(context, index) : nullptr;
    const QString title = _o.groupTitle ? _o.groupTitle(billCount()) : QString();
    _groupHead = bill_item::buildCommonGroup(this, title, _total.isEmpty() ? std::nullopt : std::optional(_total));
    _groupHead->setObjectName(QStringLiteral("packBillsGroupHead"));
    return _groupHead;
}
