#pragma once

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QAccessible>
#include <optional>

class QAbstractItemView;
class QKeyEvent;
class QModelIndex;
class QWidget;

namespace kit {

// Installs the kit's accessibility interfaces once: painted item views expose their rows as
// named list items, and widgets given a role by setAccessibleRole read as that role.
void installAccessibility();

// The role assistive technology reads for the widget (a dialog, an alert, a page tab); set it
// before the widget is first shown.
void setAccessibleRole(QWidget* w, QAccessible::Role role);
// Whether a selectable widget (a page tab, a chosen item) reads as selected; tells a change.
void setAccessibleSelected(QWidget* w, bool selected);
bool accessibleSelected(const QWidget* w);

// A dialog's name: its own accessible name, else the text of the first title label inside it
// ("dialogTitle", "sheetTitle", "appBarTitle"), else its window's title.
QString dialogName(const QWidget* dialog);

// Tells assistive technology that the current row of an item view moved to `current`: a focus
// event while the view has the focus, and a selection event.
void announceCurrentRow(QAbstractItemView* view, const QModelIndex& current);
// Raises an alert for the widget, so that a screen reader speaks it (a toast).
void announceAlert(QWidget* w);
// Tells that a dialog opened.
void announceDialog(QWidget* w);

// The events the kit raises go to assistive technology while it listens, and to the spy when one
// is installed (tests: the platform of a test run has no accessibility bridge). Gives the spy
// installed before.
using AccessibilityEventSpy = void (*)(QAccessibleEvent* event);
AccessibilityEventSpy setAccessibilityEventSpy(AccessibilityEventSpy spy);

// A delegate that paints rows tells what a row shows in words: the row's accessible name.
// Without it the row reads its model's AccessibleTextRole, else its DisplayRole.
class RowSpeech {
public:
    virtual ~RowSpeech() = default;
    virtual QString spokenText(const QModelIndex& index) const = 0;
    // A row with a check box of its own: whether it is ticked; nullopt for a row without one.
    virtual std::optional<bool> rowChecked(const QModelIndex& index) const {
        Q_UNUSED(index);
        return std::nullopt;
    }
    // A row that opens or closes the rows under it: whether they show; nullopt for any other row.
    virtual std::optional<bool> rowExpanded(const QModelIndex& index) const {
        Q_UNUSED(index);
        return std::nullopt;
    }
};

// A widget that paints a grid of cells (the days of a calendar) tells assistive technology about
// them: the widget reads as a list of named items, the chosen one selected, each pressed as a
// click on it would be.
class PaintedCells {
public:
    virtual ~PaintedCells() = default;
    virtual int accessibleCellCount() const = 0;
    virtual QRect accessibleCellRect(int cell) const = 0; // in the widget
    virtual QString accessibleCellName(int cell) const = 0;
    virtual bool accessibleCellSelected(int cell) const { return false; }
    virtual void pressAccessibleCell(int cell) { Q_UNUSED(cell); }
    // The cell the keyboard is on, or -1.
    virtual int accessibleCurrentCell() const { return -1; }
};

// Where an arrow, Home or End key moves the keyboard's cell in a grid of `count` cells seven wide
// (a week a row); nothing for any other key. Left and right follow the widget's direction; the
// move may leave the grid (before 0 or past count - 1) for the caller to page or stop.
std::optional<int> cellAfterKey(const QKeyEvent* e, int current, int count, Qt::LayoutDirection direction);
// Tells assistive technology that the keyboard moved to `cell` of a PaintedCells widget.
void announceCurrentCell(QWidget* w, int cell);

// The name of a row of the view as its accessible item reads it.
QString rowSpokenText(const QAbstractItemView* view, const QModelIndex& index);

} // namespace kit
