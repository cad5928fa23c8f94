#pragma once

#include <QtCore/QList>
#include <QtCore/QStringList>

// The arithmetic of dragging one row of a list to another place.
namespace reorder {

// The list with the item at from moved to index to (its index afterwards).
template <class T>
QList<T> moved(QList<T> items, int from, int to) {
    if (from < 0 || from >= items.size() || to < 0 || to >= items.size() || from == to) return items;
    items.move(from, to);
    return items;
}

// Where the dragged row lands when its centre is at centerY: the number of other rows whose
// centre, in the layout before the drag, lies above it.
int targetIndex(const QList<int>& heights, int from, double centerY);

// The top of each row (by its index before the drag) with the row at from shown at index to.
QList<int> slotTops(const QList<int>& heights, int from, int to);

} // namespace reorder
