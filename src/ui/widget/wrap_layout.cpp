/*
 * Places items in reading direction and wraps them into rows. arrange() holds the one row-breaking
 * rule: as a dry run it answers heightForWidth(), and with apply set it places the items for
 * setGeometry(). Sharing that pass keeps the promised height in step with the real rows. Empty
 * items, such as hidden widgets, take neither room nor spacing.
 */
#include "ui/widget/wrap_layout.h"

#include <QtWidgets/QWidget>
#include <algorithm>

ZVWrapLayout::ZVWrapLayout(int hSpacing, int vSpacing, QWidget* parent) : QLayout(parent), _h(hSpacing), _v(vSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items; takeAt() unhooks each one before it is deleted.
ZVWrapLayout::~ZVWrapLayout() {
    while (QLayoutItem* it = takeAt(0))
        delete it;
}

void ZVWrapLayout::addItem(QLayoutItem* item) { _items << item; }

QLayoutItem* ZVWrapLayout::itemAt(int index) const {
    return index >= 0 && index < _items.size() ? _items[index] : nullptr;
}

QLayoutItem* ZVWrapLayout::takeAt(int index) {
    if (index < 0 || index >= _items.size()) return nullptr;
    return _items.takeAt(index);
}

int ZVWrapLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize ZVWrapLayout::sizeHint() const {
    // All in one row.
    int w = 0, h = 0, shown = 0;
    for (QLayoutItem* it : _items) {
        if (it->isEmpty()) continue;
        const QSize s = it->sizeHint();
        // The gap precedes each shown item but the first: widths 30, 40 and 50 with _h at 8 give
        // 136.
        w += s.width() + (shown++ ? _h : 0);
        h = std::max(h, s.height());
    }
    const QMargins m = contentsMargins();
    return {w + m.left() + m.right(), h + m.top() + m.bottom()};
}

QSize ZVWrapLayout::minimumSize() const {
    // As wide as the widest item, one item to a row at worst.
    QSize s;
    for (QLayoutItem* it : _items)
        if (!it->isEmpty()) s = s.expandedTo(it->minimumSize());
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void ZVWrapLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int ZVWrapLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    int x = 0, y = 0, rowHeight = 0;
    for (QLayoutItem* it : _items) {
        if (it->isEmpty()) continue;
        // Only the width is cut to the area. The bound's height is raised to the hint, because
        // heightForWidth() passes a rectangle of height 0 that would flatten the items.
        const QSize s = it->sizeHint().boundedTo(area.size().expandedTo(QSize(0, it->sizeHint().height())));
        // An item at the start of a row stays there even if it fills it. In 100 px with _h at 8,
        // items of 40, 40 and 30 break before the third: it would start at 96 and end at 126.
        if (x > 0 && x + s.width() > area.width()) {
            x = 0;
            y += rowHeight + _v;
            rowHeight = 0;
        }
        if (apply) {
            // QRect::right() is one less than the true edge, hence the + 1; right-to-left rows are
            // measured back from there.
            const int left = rtl ? area.right() + 1 - x - s.width() : area.left() + x;
            it->setGeometry(QRect(QPoint(left, area.top() + y), s));
        }
        x += s.width() + _h;
        rowHeight = std::max(rowHeight, s.height());
    }
    const QMargins m = contentsMargins();
    return y + rowHeight + m.top() + m.bottom();
}
