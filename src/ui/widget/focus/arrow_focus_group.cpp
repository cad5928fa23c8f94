/*
 * Moves the focus between grid cells by filtering key presses on the cells and on the entry
 * widget. The filter finds the cell's index among the cells that can take focus now, and target()
 * turns index and key into the next cell. Indexes are valid only for that moment, since hidden,
 * disabled or destroyed cells drop out of the list.
 */
#include "ui/widget/focus/arrow_focus_group.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QWidget>
#include <cstdlib>
#include <limits>
#include <optional>

ArrowFocusGroup::ArrowFocusGroup(QWidget* entry) : QObject(entry), _entry(entry) {
    if (entry) entry->installEventFilter(this);
}

void ArrowFocusGroup::add(QWidget* cell) {
    if (!cell) return;
    cell->installEventFilter(this);
    _cells.append(cell);
}

void ArrowFocusGroup::clear() {
    for (const QPointer<QWidget>& c : std::as_const(_cells))
        if (c) c->removeEventFilter(this);
    _cells.clear();
}

QList<QWidget*> ArrowFocusGroup::cells() const {
    QList<QWidget*> out;
    for (const QPointer<QWidget>& c : _cells)
        if (c && c->isVisible() && c->isEnabled() && c->focusPolicy() != Qt::NoFocus) out << c.data();
    return out;
}

QWidget* ArrowFocusGroup::target(int from, int key) const {
    const QList<QWidget*> list = cells();
    if (list.isEmpty()) return nullptr;
    // A negative index means that the key came from the entry, not from a cell.
    if (from < 0) return list.first();
    if (key == Qt::Key_Right) return from + 1 < list.size() ? list[from + 1] : nullptr;
    if (key == Qt::Key_Left) return from > 0 ? list[from - 1] : nullptr;
    // Up and Down: the row next to this one, then the cell there nearest in x.
    QWidget* top = list[from]->window();
    const QRect here(list[from]->mapTo(top, QPoint(0, 0)), list[from]->size());
    const bool down = key == Qt::Key_Down;
    std::optional<int> rowY;
    QWidget* best = nullptr;
    int bestDx = std::numeric_limits<int>::max();
    // One pass finds the nearest row and the best cell in it. Going down from centre x 150 with
    // cells centred at (50, 70), (160, 70) and (150, 120), the first sets the row to 70, the
    // second wins with dx 10, and the third is skipped as farther. Cells count as one row only
    // when their centre y is equal; on equal dx the earlier cell stays.
    for (QWidget* c : list) {
        const QRect r(c->mapTo(top, QPoint(0, 0)), c->size());
        const bool beyond = down ? r.top() >= here.bottom() : r.bottom() <= here.top();
        if (!beyond) continue;
        const int y = r.center().y();
        if (rowY && (down ? y > *rowY : y < *rowY)) continue;
        const int dx = std::abs(r.center().x() - here.center().x());
        if (!rowY || y != *rowY || dx < bestDx) {
            rowY = y;
            best = c;
            bestDx = dx;
        }
    }
    return best;
}

bool ArrowFocusGroup::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return QObject::eventFilter(watched, e);
    auto* ke = static_cast<QKeyEvent*>(e);
    const int key = ke->key();
    // Arrows with Shift, Ctrl or the like pass through; the keypad flag is ignored because keypad
    // arrows, and arrow keys on macOS, carry it.
    if ((key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down) ||
        (ke->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QObject::eventFilter(watched, e);
    const QList<QWidget*> list = cells();
    const int from = int(list.indexOf(qobject_cast<QWidget*>(watched)));
    if (from < 0 && watched != _entry) return QObject::eventFilter(watched, e);
    // A key left unhandled by an edge cell would travel up to an enclosing entry, which would send
    // the focus to the first cell.
    if (QWidget* to = target(from, key)) {
        to->setFocus(Qt::TabFocusReason);
        return true;
    }
    // At an edge the key stays with the cell: the focus does not run off the grid.
    return from >= 0;
}
