#pragma once

#include <QtWidgets/QStyledItemDelegate>

// A painted one-line row in the theme's colours: the display text, elided at the right edge.
// Rows of long lists that have no look of their own yet.
class PlainRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
