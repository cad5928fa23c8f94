/*
 * Draws titled values and arranges them in equal columns. A cell reports its size from the font
 * metrics of its two lines; the grid takes the tallest minimum height among its cells as the floor
 * for every row. Changes to the cells, columns or spacing both notify the parent layout and place
 * the cells at once. Placement and the height-for-width answer share one row height calculation,
 * so the rows fill exactly the height the grid asks for.
 */
#include "ui/widget/stat/stat_top_items_cell_widget.h"

#include "ui/base/decorations.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/list/row_painter.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>

#include <cmath>

namespace stat_top_items_cell_impl {

constexpr TextFormat kTitle = textformat::bodySmall;
constexpr TextFormat kValue{TextRole::TitleLarge, TextColor::Main, 700};
constexpr int kPadH = metrics::space::xs;
constexpr int kPadV = metrics::space::xs;
// Serves both as the text width in the minimum size and as the greatest width of the pending bar.
constexpr int kMinTextWidth = 48;
constexpr double kPendingAlpha = 0.25;

int lineHeight(const TextFormat& f) { return QFontMetrics(fontOf(f)).height(); }

} // namespace stat_top_items_cell_impl

StatTopItemsCellWidget::StatTopItemsCellWidget(QString title, QString value, std::function<void()> onTap,
                                               QWidget* parent)
    : PressableWidget(parent), _title(std::move(title)), _value(std::move(value)), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("statTopItemsCell"));
    setAccessibleName(_title + QLatin1Char(' ') + _value);
    setFocusPolicy(_onTap ? Qt::StrongFocus : Qt::NoFocus);
    if (_onTap) {
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (_onTap) _onTap();
        });
    } else {
        // Without an action, mouse events pass through to the widget underneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The size hints are measured from the fonts on each call, so a theme change has to reach the
    // layout as well as the painting.
    AppTheme::watch(this, [this] {
        updateGeometry();
        update();
    });
}

void StatTopItemsCellWidget::setPending(bool pending) {
    if (pending == _pending) return;
    _pending = pending;
    // A repaint is enough, as neither size hint depends on the pending state.
    update();
}

QSize StatTopItemsCellWidget::sizeHint() const {
    using namespace stat_top_items_cell_impl;
    const int w = std::max(textWidth(kTitle, _title), textWidth(kValue, _value)) + 2 * kPadH;
    return {w, minimumSizeHint().height()};
}

QSize StatTopItemsCellWidget::minimumSizeHint() const {
    using namespace stat_top_items_cell_impl;
    return {kMinTextWidth + 2 * kPadH, lineHeight(kTitle) + metrics::space::hair + lineHeight(kValue) + 2 * kPadV};
}

void StatTopItemsCellWidget::paintEvent(QPaintEvent*) {
    using namespace stat_top_items_cell_impl;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData& t = AppTheme::current();
    // One pixel in on each side, so the smoothed edges are not cut off at the widget's border.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (_onTap) {
        QColor fill = t.cardColor;
        if (isDown()) fill = fill.darker(108);
        BoxDecoration{.color = fill, .corners = buildOptionBg().corners}.paint(p, box);
    }
    const int title = lineHeight(kTitle);
    const int value = lineHeight(kValue);
    // Centres the two lines and their gap as one block: in a height of 60, lines of 16 and 24 with
    // a gap of 2 start at 9.
    const int top = (height() - title - metrics::space::hair - value) / 2;
    const QRect inner = rect().adjusted(kPadH, 0, -kPadH, 0);
    paintText(p, QRect(inner.left(), top, inner.width(), title), _title, kTitle, Qt::AlignCenter);
    const QRect valueBox(inner.left(), top + title + metrics::space::hair, inner.width(), value);
    if (_pending) {
        QColor bar = colorOf(textformat::caption);
        bar.setAlphaF(kPendingAlpha);
        // The bar is half as tall as the value line and never wider than the cell's inner width.
        // The corner radius is half the bar's height, which makes its ends round.
        const int w = std::min(valueBox.width(), kMinTextWidth);
        const int h = value / 2;
        const QRectF r(valueBox.center().x() - w / 2.0, valueBox.center().y() - h / 2.0, w, h);
        p.setPen(Qt::NoPen);
        p.setBrush(bar);
        p.drawRoundedRect(r, h / 2.0, h / 2.0);
    } else {
        paintText(p, valueBox, _value, kValue, Qt::AlignCenter);
    }
    if (hasFocus()) rowpaint::focusRing(p, box, metrics::radius::m);
}

StatTopItemsGrid::StatTopItemsGrid(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("statTopItemsGrid"));
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

void StatTopItemsGrid::setCells(const QList<QWidget*>& cells) {
    // The old cells are deleted before the new ones are taken, so the new list must not contain a
    // widget the grid already holds.
    qDeleteAll(_cells);
    _cells = cells;
    for (QWidget* c : _cells) {
        c->setParent(this);
        // Setting a parent hides a widget, so each cell has to be shown again.
        c->show();
    }
    updateGeometry();
    place();
}

void StatTopItemsGrid::setColumns(int columns, double ratio) {
    // At least one column, and below a ratio above zero, because both are divisors in the row
    // height.
    columns = std::max(1, columns);
    if (columns == _columns && ratio == _ratio) return;
    _columns = columns;
    _ratio = ratio > 0 ? ratio : 1;
    updateGeometry();
    place();
}

void StatTopItemsGrid::setSpacing(int spacing) {
    if (spacing == _spacing) return;
    _spacing = std::max(0, spacing);
    updateGeometry();
    place();
}

// The row is as tall as the ratio asks, rounded up, or as the neediest cell's minimum if that is
// more. A width of 300 with 2 columns, no spacing and a ratio of 3 gives cells of 150 and a height
// of 50; a cell that needs 56 makes every row 56.
int StatTopItemsGrid::rowHeight(int width) const {
    int need = 0;
    for (const QWidget* c : _cells)
        need = std::max(need, c->minimumSizeHint().height());
    const double cell = double(width - _spacing * (_columns - 1)) / _columns;
    return std::max(need, int(std::ceil(cell / _ratio)));
}

int StatTopItemsGrid::heightForWidth(int w) const {
    // Division rounded up, so a last row that is only partly filled counts in full: 7 cells in 3
    // columns give 9 / 3 = 3 rows. No cells give 0 rows and a height of 0.
    const int rows = int((_cells.size() + _columns - 1) / _columns);
    return rows > 0 ? rows * rowHeight(w) + (rows - 1) * _spacing : 0;
}

QSize StatTopItemsGrid::sizeHint() const {
    int w = 0;
    for (const QWidget* c : _cells)
        w = std::max(w, c->sizeHint().width());
    w *= _columns;
    return {w, heightForWidth(w)};
}

QSize StatTopItemsGrid::minimumSizeHint() const {
    int w = 0;
    for (const QWidget* c : _cells)
        w = std::max(w, c->minimumSizeHint().width());
    w *= std::min<int>(_columns, std::max<int>(1, int(_cells.size())));
    // The ratio is left out here: the minimum height stacks the rows at the tallest minimum a cell
    // reports.
    int need = 0;
    for (const QWidget* c : _cells)
        need = std::max(need, c->minimumSizeHint().height());
    const int rows = int((_cells.size() + _columns - 1) / _columns);
    return {w, rows > 0 ? rows * need + (rows - 1) * _spacing : 0};
}

void StatTopItemsGrid::resizeEvent(QResizeEvent*) { place(); }

void StatTopItemsGrid::place() {
    const int h = rowHeight(width());
    const int inner = width() - _spacing * (_columns - 1);
    for (int i = 0; i < _cells.size(); ++i) {
        const int row = i / _columns;
        const int col = i % _columns;
        // Both edges come from the running share of the width, so rounding leaves no gap at the
        // right: an inner width of 100 in 3 columns puts the edges at 0, 33, 66 and 100, for
        // widths of 33, 33 and 34. The spacing shifts both edges alike and doesn't change a cell's
        // width.
        const int x0 = inner * col / _columns + col * _spacing;
        const int x1 = inner * (col + 1) / _columns + col * _spacing;
        _cells[i]->setGeometry(x0, row * (h + _spacing), x1 - x0, h);
    }
}
