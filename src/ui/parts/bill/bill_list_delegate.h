#pragma once

#include <QtWidgets/QStyledItemDelegate>

// The rows of a BillListModel: a day (or month) header with the group's totals, then its bills on
// a card whose corners round at the top of the group and at its end; amounts in the bill colours.
// A plain look that the bill-row screens replace.
class BillListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
