#pragma once

#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <string>

class QWidget;

// Layout faults of a shown window, found by walking its widgets. Every screenshot test runs it.
namespace layoutcheck {

struct Fault {
    QString kind;   // "outside", "cut", "overlap", "glyph", "squeezed", "overflow", "amount", "unnamed", "tooltip",
                    // "clipped", "keys", "see-through", "cramped", "edge",
                    // "bars"
    QString widget; // class and object name
    QString detail;
    QRect where; // in the window's coordinates
};

// A visible child lying (partly) outside its window; a text or control running past the edge of
// the widget that holds it (cut off there); a label whose text does not fit and is not
// elided; sibling controls that overlap; a text with a character that no installed font draws;
// a control smaller than its minimum size hint; the content of a vertically scrolled area that is
// wider than the area and cannot be scrolled sideways; an amount cut with an ellipsis, in a label
// or painted; a control reached by Tab that screen readers cannot name; a button showing only an
// icon without a tooltip; a button reached by Tab that Enter does not press; a popup (dialog, sheet,
// drawer) whose background leaves what lies under it showing through or that something else
// of the window paints over; a list sheet whose rows scroll while its popup could grow; a dialog
// whose scrolled body runs on to its bottom edge; two scroll bars side by side; a window wider
// than the size it was given (kGivenSize) or than its layout lets it be; a horizontal scroll bar
// shown in an area that scrolls down (a page that scrolls sideways; an area with the property
// "scrollsSideways" does so by design). Children of scrolled viewports are clipped
// by their viewport and not checked for lying outside. A widget with the property
// "layoutCheckOverlay" set may lie over its siblings.
QList<Fault> check(QWidget* window);

// The window's property holding the size (QSize) it was given; the window may not grow wider.
inline constexpr const char* kGivenSize = "layoutCheckGivenSize";

// One line per fault; empty for none.
std::string describe(const QList<Fault>& faults);

// Saves the window's picture; with faults, also a copy with each fault outlined in red
// (name_faults.png). Returns the faults.
QList<Fault> checkAndSave(QWidget* window, const QString& pngPath);

} // namespace layoutcheck
