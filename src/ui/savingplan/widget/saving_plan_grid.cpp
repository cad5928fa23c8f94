/*
 * Lays out child widgets in equal columns, with a height that follows from the width.
 * heightForWidth() tells the parent layout the height needed and place() sets the geometry; both
 * use rowHeight(), so they agree. The height for the last width asked is cached, so changes to the
 * cells must be followed by relayout().
 */
#include "ui/savingplan/widget/saving_plan_grid.h"

#include <algorithm>
#include <cmath>

// At least one column is kept, because the column count is used as a divisor.
SavingPlanGrid::SavingPlanGrid(int columns, double ratio, int spacing, QWidget* parent)
    : QWidget(parent), _columns(std::max(1, columns)), _ratio(ratio), _spacing(spacing) {
    QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
    p.setHeightForWidth(true);
    setSizePolicy(p);
}

void SavingPlanGrid::setShape(int columns, double ratio) {
    columns = std::max(1, columns);
    if (columns == _columns && ratio == _ratio) return;
    _columns = columns;
    _ratio = ratio;
    relayout();
}

void SavingPlanGrid::addCell(QWidget* cell) {
    cell->setParent(this);
    _cells.append(cell);
    // A child added to a parent that is already visible stays hidden until it is shown.
    cell->show();
}

void SavingPlanGrid::relayout() {
    _cachedWidth = -1;
    updateGeometry();
    place();
}

void SavingPlanGrid::clear() {
    for (QWidget* c : _cells) {
        // Deletion waits for the event loop, so the cells are hidden now to vanish at once.
        c->hide();
        c->deleteLater();
    }
    _cells.clear();
    _cachedWidth = -1;
    updateGeometry();
}

// The gaps come off first: width 320 with 3 columns and spacing 10 gives (320 - 20) / 3 = 100.
int SavingPlanGrid::cellWidth(int w) const { return std::max(1, (w - _spacing * (_columns - 1)) / _columns); }

int SavingPlanGrid::rowHeight(int w, int row) const {
    const int cw = cellWidth(w);
    // A cell width of 100 and a ratio of 1.6 give 62.5, rounded to 63; a taller cell then raises
    // the whole row.
    int h = int(std::lround(cw / _ratio));
    for (int i = row * _columns; i < std::min<int>(_cells.size(), (row + 1) * _columns); ++i) {
        QWidget* c = _cells[i];
        const int need = c->hasHeightForWidth() ? c->heightForWidth(cw)
                                                : std::max(c->sizeHint().height(), c->minimumSizeHint().height());
        h = std::max(h, need);
    }
    return h;
}

int SavingPlanGrid::heightForWidth(int w) const {
    if (_cells.isEmpty()) return 0;
    if (w == _cachedWidth) return _cachedHeight;
    // Rounds up, so 7 cells in 3 columns make 3 rows.
    const int rows = int((_cells.size() + _columns - 1) / _columns);
    int h = 0;
    for (int r = 0; r < rows; ++r)
        h += rowHeight(w, r);
    _cachedWidth = w;
    _cachedHeight = h + _spacing * (rows - 1);
    return _cachedHeight;
}

QSize SavingPlanGrid::sizeHint() const {
    // Before the grid has a useful width, 200 serves as the basis.
    const int w = std::max(width(), 200);
    return {w, heightForWidth(w)};
}

QSize SavingPlanGrid::minimumSizeHint() const { return {0, 0}; }

void SavingPlanGrid::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    place();
}

void SavingPlanGrid::place() {
    const int w = width();
    if (w <= 0) return;
    const int cw = cellWidth(w);
    int y = 0;
    const int rows = int((_cells.size() + _columns - 1) / _columns);
    for (int r = 0; r < rows; ++r) {
        const int h = rowHeight(w, r);
        for (int c = 0; c < _columns; ++c) {
            const int i = r * _columns + c;
            if (i >= _cells.size()) break;
            _cells[i]->setGeometry(c * (cw + _spacing), y, cw, h);
        }
        y += h + _spacing;
    }
}
