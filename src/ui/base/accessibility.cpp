/*
 * Gives screen readers an interface for widgets that Qt alone would describe poorly: painted
 * lists, painted cells, and widgets with a role or selected mark of their own. The factory picks
 * the interface class from dynamic properties, the PaintedCells base or the view type, and the kit
 * functions set those properties and send the events. Painted rows and cells have no QObject, so
 * their interfaces are registered by hand and deleted by the list that made them. Child numbers in
 * events must match what the list's child() returns. installAccessibility() has to run before Qt
 * creates the interfaces it should supply.
 */
#include "ui/base/accessibility.h"

#include <QtCore/QHash>
#include <QtCore/QPersistentModelIndex>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTreeView>
#include <utility>
#include <vector>

namespace accessibility_impl {

// Names of dynamic properties on the widget. A missing kSelected differs from false: without the
// property the widget is not reported as selectable at all.
constexpr const char* kRole = "kitAccessibleRole";
constexpr const char* kSelected = "kitAccessibleSelected";

// Sees each event before Qt does, and while set makes listening() true even when no assistive
// client is active.
kit::AccessibilityEventSpy gSpy = nullptr;

// Whether anyone hears an event: building one costs interfaces.
bool listening() { return gSpy || QAccessible::isActive(); }

// The events are built on the callers' stacks, so a spy must not keep the pointer after it
// returns.
void send(QAccessibleEvent* e) {
    if (gSpy) gSpy(e);
    QAccessible::updateAccessibility(e);
}

class ItemViewAccessible;

// One row of a painted item view: a list item named from what the row shows.
// A list item without children of its own, drawn inside a host widget, with a press action.
class LeafItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit LeafItemAccessible(QWidget* host) : _host(host) {}

    // There is no QObject behind a row or cell, so Qt cannot find or clean up the interface
    // through one; the owning list keeps its id instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return _host && _host->window() ? _host->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return _host ? QAccessible::queryAccessibleInterface(_host.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void* interface_cast(QAccessible::InterfaceType t) override {
        // The cast matters: with two base classes the action part sits at another address than the
        // object, and the caller gets only a void pointer.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

protected:
    QPointer<QWidget> _host;
};

// Stands for one model row through a persistent index, which follows the row when others are
// inserted or moved and turns invalid when the row goes. Every call checks isValid() first, since
// a client may hold the interface longer than the view or row lasts.
class ItemRowAccessible : public LeafItemAccessible {
public:
    ItemRowAccessible(QAbstractItemView* view, const QModelIndex& index)
        : LeafItemAccessible(view), _view(view), _index(index) {}

    bool isValid() const override { return _view && _index.isValid(); }

    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        switch (t) {
        case QAccessible::Name: return kit::rowSpokenText(_view, _index);
        case QAccessible::Description: return _index.data(Qt::AccessibleDescriptionRole).toString();
        default: return {};
        }
    }
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect r = _view->visualRect(_index);
        if (r.isEmpty()) return {};
        // visualRect() is in viewport coordinates, while accessibility clients expect screen
        // coordinates.
        return QRect(_view->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const Qt::ItemFlags f = _index.model()->flags(_index);
        if (!(f & Qt::ItemIsEnabled)) s.disabled = true;
        s.focusable = true;
        s.selectable = true;
        const bool current = _view->currentIndex() == QModelIndex(_index);
        // The list's selection follows its current row.
        const bool selected = current || (_view->selectionModel() && _view->selectionModel()->isSelected(_index));
        s.selected = selected;
        s.focused = current && _view->hasFocus();
        // Only a delegate that implements RowSpeech can tell about check boxes and folding. An
        // empty optional means the row has no such feature, so the state is left out instead of
        // being reported as unticked or closed.
        if (const auto* speech = dynamic_cast<const kit::RowSpeech*>(_view->itemDelegateForIndex(_index))) {
            if (const std::optional<bool> ticked = speech->rowChecked(_index)) {
                s.checkable = true;
                s.checked = *ticked;
            }
            if (const std::optional<bool> open = speech->rowExpanded(_index)) {
                s.expandable = true;
                s.expanded = *open;
                s.collapsed = !*open;
            }
        }
        const QRect r = _view->visualRect(_index);
        // A row scrolled out of the viewport remains a child of the list and is marked here
        // instead of being dropped.
        if (r.isEmpty() || !_view->viewport()->rect().intersects(r)) s.offscreen = true;
        return s;
    }

    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString& name) override {
        if (!isValid()) return;
        // A plain copy of the index is passed on to the view and the signal. Both actions focus
        // the view and make the row current; only the press also emits clicked(), so handlers find
        // the row already current.
        const QModelIndex i = _index;
        _view->setFocus(Qt::OtherFocusReason);
        _view->setCurrentIndex(i);
        _view->scrollTo(i);
        if (name == pressAction()) QMetaObject::invokeMethod(_view.data(), "clicked", Q_ARG(QModelIndex, i));
    }

    QPersistentModelIndex index() const { return _index; }

private:
    QPointer<QAbstractItemView> _view;
    QPersistentModelIndex _index;
};

// A painted item view (not one of Qt's own views, which expose their rows already): a list whose
// children are its rows in order, row widgets (headers, an empty view, a footer) as themselves
// and painted rows as list items. Rows that take no room are left out.
class ItemViewAccessible : public QAccessibleWidget {
public:
    explicit ItemViewAccessible(QAbstractItemView* v) : QAccessibleWidget(v, QAccessible::List) {}
    ~ItemViewAccessible() override {
        // Registered interfaces belong to Qt's cache, so they are released by id and not with
        // delete.
        for (QAccessible::Id id : std::as_const(_cells))
            QAccessible::deleteAccessibleInterface(id);
    }

    QAbstractItemView* view() const { return static_cast<QAbstractItemView*>(object()); }

    // The model rows shown, in order.
    std::vector<int> rows() const {
        // Child numbers are positions in this list, not model rows. With five rows of which row 2
        // has no height the result is 0, 1, 3, 4, so child 2 is row 3. It is computed anew on each
        // call, so it follows the model without any invalidation.
        std::vector<int> out;
        QAbstractItemView* v = view();
        const QAbstractItemModel* m = v->model();
        if (!m) return out;
        const int n = m->rowCount(v->rootIndex());
        out.reserve(size_t(n));
        for (int r = 0; r < n; ++r) {
            const QModelIndex i = m->index(r, 0, v->rootIndex());
            if (v->visualRect(i).height() <= 0) continue;
            // Visibility is tested relative to the view, so row widgets count even while the view
            // itself is not on screen.
            if (QWidget* w = v->indexWidget(i); w && !w->isVisibleTo(v)) continue;
            out.push_back(r);
        }
        return out;
    }

    int childCount() const override { return int(rows().size()); }

    QAccessibleInterface* child(int i) const override {
        const std::vector<int> rs = rows();
        if (i < 0 || i >= int(rs.size())) return nullptr;
        return rowInterface(rs[size_t(i)]);
    }

    int indexOfChild(const QAccessibleInterface* c) const override {
        if (!c) return -1;
        const std::vector<int> rs = rows();
        // Comparing pointers works because rowInterface() hands out the cached interface for a row
        // it has seen before.
        for (int i = 0; i < int(rs.size()); ++i)
            if (rowInterface(rs[size_t(i)]) == c) return i;
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        QAbstractItemView* v = view();
        // The point comes in screen coordinates, and the check against the viewport keeps headers
        // and scroll bars around it from matching a row.
        const QPoint p = v->viewport()->mapFromGlobal(QPoint(x, y));
        if (!v->viewport()->rect().contains(p)) return nullptr;
        const QModelIndex i = v->indexAt(p);
        return i.isValid() ? rowInterface(i.row()) : nullptr;
    }

    QAccessibleInterface* focusChild() const override {
        QAbstractItemView* v = view();
        if (!v->hasFocus() || !v->currentIndex().isValid()) return QAccessibleWidget::focusChild();
        return rowInterface(v->currentIndex().row());
    }

    // Where the row is among the children; -1 when it is not shown.
    int childIndexOfRow(int row) const {
        const std::vector<int> rs = rows();
        // The binary search relies on rows() being ascending. With 0, 1, 3, 4 shown, row 3 gives
        // 2, while row 2 lands on 3, which differs, and gives -1.
        const auto it = std::lower_bound(rs.begin(), rs.end(), row);
        return it != rs.end() && *it == row ? int(it - rs.begin()) : -1;
    }

private:
    QAccessibleInterface* rowInterface(int row) const {
        QAbstractItemView* v = view();
        const QModelIndex i = v->model()->index(row, 0, v->rootIndex());
        // A row with a widget answers with that widget's own interface and is never put in the
        // cache.
        if (QWidget* w = v->indexWidget(i)) return QAccessible::queryAccessibleInterface(w);
        const QPersistentModelIndex key(i);
        if (auto it = _cells.constFind(key); it != _cells.constEnd()) {
            // The id may no longer lead to a usable interface; the entry is then dropped and a new
            // one made below.
            if (QAccessibleInterface* iface = QAccessible::accessibleInterface(*it); iface && iface->isValid())
                return iface;
            QAccessible::deleteAccessibleInterface(*it);
            _cells.erase(it);
        }
        // Stale entries are cleared only once they outweigh the live ones, so that most lookups
        // stay cheap: with 100 rows this happens above 264 entries.
        if (_cells.size() > 2 * v->model()->rowCount(v->rootIndex()) + 64) purge();
        auto* cell = new ItemRowAccessible(v, i);
        const QAccessible::Id id = QAccessible::registerAccessibleInterface(cell);
        _cells.insert(key, id);
        return cell;
    }

    // Rows that went (a reset) leave interfaces whose index is no longer valid.
    void purge() const {
        for (auto it = _cells.begin(); it != _cells.end();) {
            if (!it.key().isValid()) {
                QAccessible::deleteAccessibleInterface(*it);
                // erase() returns the next entry, so the iterator advances only in the other
                // branch.
                it = _cells.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Owns the registration of each painted row's interface. Mutable because Qt asks for children
    // through const methods, which fill it lazily.
    mutable QHash<QPersistentModelIndex, QAccessible::Id> _cells;
};

// A widget with a role of its own: a dialog named by its title, an alert reading its text, a
// page tab or list item that can be selected and pressed.
class RoleAccessible : public QAccessibleWidget {
public:
    RoleAccessible(QWidget* w, QAccessible::Role r) : QAccessibleWidget(w, r) {}

    QString text(QAccessible::Text t) const override {
        QString s = QAccessibleWidget::text(t);
        // What Qt finds itself, such as a set accessible name, wins; the fallbacks serve only an
        // empty name.
        if (t != QAccessible::Name || !s.isEmpty()) return s;
        if (role() == QAccessible::Dialog) return kit::dialogName(widget());
        if (auto* l = qobject_cast<QLabel*>(widget())) return l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(widget())) return b->text();
        return s;
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // The property is read on each query, so setAccessibleSelected() need not update the
        // interface.
        const QVariant sel = widget()->property(kSelected);
        if (sel.isValid()) {
            s.selectable = true;
            s.selected = sel.toBool();
        }
        if (role() == QAccessible::Dialog) s.modal = true;
        return s;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (qobject_cast<QAbstractButton*>(widget()) && !names.contains(pressAction())) names.prepend(pressAction());
        return names;
    }
    void doAction(const QString& name) override {
        auto* b = qobject_cast<QAbstractButton*>(widget());
        // A disabled button is not clicked; its press goes to the base class like the actions not
        // handled here.
        if (b && name == pressAction() && b->isEnabled())
            b->click();
        else
            QAccessibleWidget::doAction(name);
    }
};

// One painted cell of a PaintedCells widget.
class PaintedCellAccessible : public LeafItemAccessible {
public:
    PaintedCellAccessible(QWidget* w, kit::PaintedCells* cells, int index)
        : LeafItemAccessible(w), _w(w), _cells(cells), _index(index) {}

    // The widget pointer is tested first because _cells is a plain pointer into the same widget
    // and dangles once that is gone. A cell past the current count is invalid too: after a change
    // from 31 cells to 28, cells 28 to 30 are.
    bool isValid() const override { return _w && _index < _cells->accessibleCellCount(); }
    QString text(QAccessible::Text t) const override {
        return isValid() && t == QAccessible::Name ? _cells->accessibleCellName(_index) : QString();
    }
    QRect rect() const override {
        if (!isValid()) return {};
        // Cell rects are in the widget's own coordinates and are mapped to the screen for the
        // client.
        const QRect r = _cells->accessibleCellRect(_index);
        return QRect(_w->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.selected = _cells->accessibleCellSelected(_index);
        if (_w->focusPolicy() & Qt::TabFocus) s.focusable = true;
        if (_w->hasFocus() && _cells->accessibleCurrentCell() == _index) s.focused = true;
        if (!_w->isVisible() || !_w->rect().intersects(_cells->accessibleCellRect(_index))) s.offscreen = true;
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (isValid() && name == pressAction()) _cells->pressAccessibleCell(_index);
    }

private:
    QPointer<QWidget> _w;
    kit::PaintedCells* _cells;
    int _index;
};

// A widget of painted cells: a list of them.
class PaintedCellsAccessible : public QAccessibleWidget {
public:
    PaintedCellsAccessible(QWidget* w, kit::PaintedCells* cells)
        : QAccessibleWidget(w, QAccessible::List), _cells(cells) {}
    ~PaintedCellsAccessible() override {
        for (QAccessible::Id id : std::as_const(_ids))
            QAccessible::deleteAccessibleInterface(id);
    }
    int childCount() const override { return _cells->accessibleCellCount(); }
    QAccessibleInterface* child(int i) const override {
        if (i < 0 || i >= childCount()) return nullptr;
        // Interfaces are made in order up to the one asked for, so the position in _ids is always
        // the cell number: with two made, child(5) adds 2 to 5. The list never shrinks; when the
        // count falls the surplus is kept and serves again if it grows.
        while (_ids.size() <= i) {
            auto* cell = new PaintedCellAccessible(widget(), _cells, int(_ids.size()));
            _ids.push_back(QAccessible::registerAccessibleInterface(cell));
        }
        return QAccessible::accessibleInterface(_ids[i]);
    }
    int indexOfChild(const QAccessibleInterface* c) const override {
        // Only interfaces already handed out can match, so none are created here. One beyond the
        // present count is known but no longer a child, hence -1.
        for (int i = 0; i < int(_ids.size()); ++i)
            if (QAccessible::accessibleInterface(_ids[i]) == c) return i < childCount() ? i : -1;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint p = widget()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < childCount(); ++i)
            if (_cells->accessibleCellRect(i).contains(p)) return child(i);
        return nullptr;
    }

private:
    kit::PaintedCells* _cells;
    mutable QList<QAccessible::Id> _ids;
};

bool isQtItemView(QObject* o) {
    return qobject_cast<QListView*>(o) || qobject_cast<QTableView*>(o) || qobject_cast<QTreeView*>(o);
}

// The order of the tests decides: an explicit role wins over painted cells, and those over a mere
// selected mark. Returning null leaves the object to Qt's other factories.
QAccessibleInterface* factory(const QString& className, QObject* o) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) return nullptr;
    const QVariant role = w->property(kRole);
    if (role.isValid()) return new RoleAccessible(w, QAccessible::Role(role.toInt()));
    if (auto* cells = dynamic_cast<kit::PaintedCells*>(w)) return new PaintedCellsAccessible(w, cells);
    // A selectable control without a role of its own: a button that can be the chosen one.
    if (w->property(kSelected).isValid())
        return new RoleAccessible(w, qobject_cast<QAbstractButton*>(w) ? QAccessible::Button : QAccessible::Client);
    // Asked once per class from the most derived one down: answered at QAbstractItemView's own
    // name so that a subclass with an interface of its own keeps it.
    if (className == QLatin1String("QAbstractItemView") && !isQtItemView(o))
        return new ItemViewAccessible(static_cast<QAbstractItemView*>(o));
    return nullptr;
}

// A scroll area that takes Tab focus (Qt's default) and has no name of its own is named as the
// page it lies in when it is first shown, so a screen reader never lands on a nameless stop.
class ScrollAreaNamer : public QObject {
public:
    using QObject::QObject;
    // Installed on the application, so it sees the events of every object and tests the cheap
    // event type first. It returns false throughout so that no event is swallowed.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Show) return false;
        auto* area = qobject_cast<QScrollArea*>(o);
        if (!area || !(area->focusPolicy() & Qt::TabFocus) || !area->accessibleName().isEmpty()) return false;
        const QString name = pageNameOf(area);
        if (!name.isEmpty()) area->setAccessibleName(name);
        return false;
    }

    // The title of the nearest page around w that has an app bar, else of its window.
    static QString pageNameOf(const QWidget* w) {
        // Climbs from the parent outwards, so the innermost page with an app bar wins; one whose
        // title is still empty is passed over for the next.
        for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
            if (p->findChild<QWidget*>(QStringLiteral("appBar"))) {
                const QString name = kit::dialogName(p);
                if (!name.isEmpty()) return name;
            }
        }
        return w->window() ? w->window()->windowTitle() : QString();
    }
};

// An interface made before the widget had its role (a text set in a constructor tells Qt's
// accessibility, which makes and keeps one) gives way to the kit's.
void takeOver(QWidget* w) {
    // The property must be set before this runs. The query returns the cached interface if there
    // is one, else asks the factory, which then already answers with a RoleAccessible. An older
    // kind is deleted so that the next query creates the right one.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    if (iface && !dynamic_cast<RoleAccessible*>(iface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

} // namespace accessibility_impl

using namespace accessibility_impl;

namespace kit {

void installAccessibility() {
    // The static makes repeated calls harmless but also fixes the outcome of the first, so the
    // application object must exist by then for the event filter to be installed. The application
    // owns the filter.
    static const bool installed = [] {
        QAccessible::installFactory(&factory);
        if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(new ScrollAreaNamer(app));
        return true;
    }();
    Q_UNUSED(installed);
}

void setAccessibleRole(QWidget* w, QAccessible::Role role) {
    if (!w) return;
    w->setProperty(kRole, int(role));
    takeOver(w);
}

void setAccessibleSelected(QWidget* w, bool selected) {
    if (!w) return;
    const QVariant old = w->property(kSelected);
    // An unset property is not the same as false here: the first call with false must still store
    // it to make the widget selectable.
    if (old.isValid() && old.toBool() == selected) return;
    w->setProperty(kSelected, selected);
    if (!old.isValid()) takeOver(w);
    // The first call only establishes the state and sends nothing. Going from unset to false is
    // silent, false to true sends one event, and true to true has already returned above.
    if (!old.isValid() || !listening()) return;
    QAccessible::State changed;
    // The flag says which state changed, not its new value; the client reads that from state(), so
    // the property has to be stored before the event goes out.
    changed.selected = true;
    QAccessibleStateChangeEvent e(w, changed);
    send(&e);
}

bool accessibleSelected(const QWidget* w) { return w && w->property(kSelected).toBool(); }

QString dialogName(const QWidget* dialog) {
    if (!dialog) return {};
    if (!dialog->accessibleName().isEmpty()) return dialog->accessibleName();
    // In order of preference: a label called "title" is used only when no visible, non-empty label
    // has one of the earlier names.
    static const char* const titles[] = {"dialogTitle", "sheetTitle", "appBarTitle", "title"};
    for (const char* name : titles) {
        // Visibility is judged relative to the dialog, so the title is found even before the
        // dialog is shown.
        for (const QLabel* l : dialog->findChildren<QLabel*>(QLatin1String(name)))
            if (!l->text().isEmpty() && l->isVisibleTo(dialog)) return l->text();
    }
    for (const QWidget* w : dialog->findChildren<QWidget*>())
        if (w->property(kRole).isNull() && !w->accessibleName().isEmpty() && w->objectName().endsWith("Title"))
            return w->accessibleName();
    return dialog->window() ? dialog->window()->windowTitle() : QString();
}

void announceCurrentRow(QAbstractItemView* view, const QModelIndex& current) {
    if (!view || !current.isValid() || !listening()) return;
    // The cast fails for views that do not use the kit's interface, and those get no event from
    // here.
    auto* iface = dynamic_cast<ItemViewAccessible*>(QAccessible::queryAccessibleInterface(view));
    if (!iface) return;
    // The model row is translated to a child number, since rows that take no room are not counted
    // as children.
    const int child = iface->childIndexOfRow(current.row());
    if (child < 0) return;
    // A view without the keyboard focus reports only the selection, so the reader is not drawn
    // away from where the user is.
    if (view->hasFocus()) {
        QAccessibleEvent focus(view, QAccessible::Focus);
        focus.setChild(child);
        send(&focus);
    }
    QAccessibleEvent selection(view, QAccessible::Selection);
    selection.setChild(child);
    send(&selection);
}

// Moves through a grid of seven columns: from cell 10, Up gives 3 and Down 17. Left gives 9, or 11
// in a right-to-left layout, where the cells run the other way. The result is not limited to the
// grid, so Left from 0 gives -1; an empty optional means the key does not move at all.
std::optional<int> cellAfterKey(const QKeyEvent* e, int current, int count, Qt::LayoutDirection direction) {
    const int forward = direction == Qt::RightToLeft ? -1 : 1;
    switch (e->key()) {
    case Qt::Key_Left: return current - forward;
    case Qt::Key_Right: return current + forward;
    case Qt::Key_Up: return current - 7;
    case Qt::Key_Down: return current + 7;
    case Qt::Key_Home: return 0;
    case Qt::Key_End: return count - 1;
    default: return std::nullopt;
    }
}

void announceCurrentCell(QWidget* w, int cell) {
    // The cell number must be the one the widget's child() uses, and only the widget holding the
    // focus may announce a focused cell.
    if (!w || cell < 0 || !w->hasFocus() || !listening()) return;
    QAccessibleEvent focus(w, QAccessible::Focus);
    focus.setChild(cell);
    send(&focus);
}

void announceAlert(QWidget* w) {
    if (!w || !listening()) return;
    QAccessibleEvent e(w, QAccessible::Alert);
    send(&e);
}

void announceDialog(QWidget* w) {
    if (!w || !listening()) return;
    QAccessibleEvent e(w, QAccessible::DialogStart);
    send(&e);
}

// Returns the spy it replaces so that the caller can put it back; null turns spying off.
AccessibilityEventSpy setAccessibilityEventSpy(AccessibilityEventSpy spy) { return std::exchange(gSpy, spy); }

// Asks the delegate first, then the model's accessible text, then its display text, taking the
// first that is not empty. A null view skips the delegate.
QString rowSpokenText(const QAbstractItemView* view, const QModelIndex& index) {
    if (!index.isValid()) return {};
    if (view) {
        if (const auto* speech = dynamic_cast<const RowSpeech*>(view->itemDelegateForIndex(index))) {
            const QString s = speech->spokenText(index);
            if (!s.isEmpty()) return s;
        }
    }
    const QString a = index.data(Qt::AccessibleTextRole).toString();
    return a.isEmpty() ? index.data(Qt::DisplayRole).toString() : a;
}

} // namespace kit
