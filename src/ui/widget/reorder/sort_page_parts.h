#pragma once

#include <QtCore/QList>

#include <functional>

class QWidget;
class ReorderableListView;

// Pieces every sort page shares: its rows drawn as one card, and its bar action.
namespace sort_page_parts {

// A row given this property (true) is a card of its own: styleRows leaves its corners and lines.
inline constexpr const char* kStandsApart = "sortRowStandsApart";

// Rounds the first row's top and the last row's bottom and draws a line under every row but the
// last. Each row holds one ZVTapRow.
void styleRows(const ReorderableListView* view);

// The bar action of a sort page: a spinner while saving, "Save" once the order changed, else none.
QList<QWidget*> saveActions(QWidget* owner, bool changed, bool saving, std::function<void()> onSave);

} // namespace sort_page_parts
