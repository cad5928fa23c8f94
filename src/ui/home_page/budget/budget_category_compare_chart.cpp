/*
 * Shows the home budget set as a bar chart and, below it, as a table whose rows are widgets of
 * their own. Chart and table each listen to homeBudgetDataProvider() and rebuild themselves from
 * its current value, so neither depends on the other. The figures come ready-made from
 * budget_compare; the code here handles size, painting and taps. Without budgets both shrink to
 * zero height instead of hiding, and a later change of the provider expands them again.
 */
#include "ui/home_page/budget/budget_category_compare_chart.h"

#include "bean/book.h"
#include "core/book_manager.h"
#include "generated/s.h"
#include "logic/budget/home_budget_provider.h"
#include "logic/doors/budget_openers.h"
#include "logic/state/home_state_provider.h"
#include "ui/base/base.h"
#include "ui/base/clear_layout.h"
#include "ui/base/decorations.h"
#include "ui/parts/budget/budget_views.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/chart/bar_chart_view.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QVBoxLayout>

namespace budget_category_compare_chart_impl {

constexpr int kChartHeight = 220;
constexpr int kColumns = 5;
constexpr int kCellPadH = 12;
constexpr int kCellPadV = 6;
constexpr double kTableRadius = 12;

// False both before a set has arrived and for a set with an empty list; the rebuilds dereference
// the provider's value only after this check.
bool hasBudgets() {
    const auto& set = homeBudgetDataProvider().value();
    return set && !set->budgets.isEmpty();
}

// A fixed height sets the minimum and the maximum together, so expand() has to release both before
// the layout can give room again.
void collapse(QWidget* w) { w->setFixedHeight(0); }
void expand(QWidget* w) {
    w->setMinimumHeight(0);
    w->setMaximumHeight(QWIDGETSIZE_MAX);
}

// Measuring and painting both take their format from here, which keeps sizeHint() in step with the
// text drawn.
TextFormat formatOf(BudgetTableRowWidget::Kind kind) {
    switch (kind) {
    case BudgetTableRowWidget::Kind::Header: return textformat::body.in(TextColor::Main).bold();
    case BudgetTableRowWidget::Kind::Total: return textformat::bodySmall.in(TextColor::Main).bold();
    default: return textformat::bodySmall.in(TextColor::Main);
    }
}

QFont cellFont(BudgetTableRowWidget::Kind kind) { return fontOf(formatOf(kind)); }

} // namespace budget_category_compare_chart_impl

using namespace budget_category_compare_chart_impl;

// ---- BudgetCategoryCompareChart

BudgetCategoryCompareChart::BudgetCategoryCompareChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("budgetCategoryCompareChart"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::m, metrics::space::xl, metrics::space::m, 0);
    _chart = new chart::BarChartView;
    _chart->setObjectName(QStringLiteral("budgetCompareBars"));
    _chart->setAccessibleName(S::of().budget_manage_title_short());
    _chart->setFixedHeight(kChartHeight);
    col->addWidget(_chart);
    AppTheme::watch(this, [this] { update(); });
    connect(&homeBudgetDataProvider(), &StateNode::changed, this, &BudgetCategoryCompareChart::rebuild);
    // The signal reports later changes only; this call shows a set that was already loaded.
    rebuild();
}

void BudgetCategoryCompareChart::rebuild() {
    if (!hasBudgets()) {
        // The model is emptied with the chart, so model() does not go on returning the pairs of a
        // set that is gone.
        _model = {};
        _chart->setData({});
        _chart->hide();
        collapse(this);
        return;
    }
    _model = budget_compare::buildChart(homeBudgetDataProvider().value()->budgets);
    _chart->setData(budget_compare::chartData(_model));
    _chart->show();
    expand(this);
    updateGeometry();
}

void BudgetCategoryCompareChart::paintEvent(QPaintEvent*) {
    // A collapsed chart draws no card background.
    if (height() == 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    buildCardBgRoundTop(this).paint(p, QRectF(rect()));
}

// ---- BudgetTableRowWidget

BudgetTableRowWidget::BudgetTableRowWidget(Kind kind, budget_compare::TableRow row, bool last, QWidget* parent)
    : PressableWidget(parent), _kind(kind), _row(std::move(row)), _last(last) {
    setObjectName(QStringLiteral("budgetTableRow"));
    setAccessibleName(_row.cells.join(QLatin1Char(' ')));
    // Only a plain row carrying a budget reacts to taps; the header, the total and a row without a
    // category stay inert and unshaded.
    const bool opens = _kind == Kind::Row && _row.budget.has_value();
    setPressable(opens);
    setShadesState(opens);
    setRing({.radius = 2});
    if (opens) {
        QPointer<BudgetTableRowWidget> self(this);
        connect(this, &QAbstractButton::clicked, this, [self] {
            if (!self || !self->_row.budget) return;
            // The home period is read at the tap, not when the row was built, so the bills opened
            // follow the period then selected.
            budget_openers::openCategoryBills(self, *self->_row.budget, home_providers::homeTimeProvider().value());
        });
    }
}

QSize BudgetTableRowWidget::sizeHint() const {
    const QFontMetrics fm(cellFont(_kind));
    // All columns are equally wide, so the widest cell sets the width for every one. With a widest
    // text of 60 px the hint is (60 + 24) * 5 + 6 = 426 px, the 6 being the vertical lines of five
    // columns.
    int w = 0;
    for (const QString& c : _row.cells)
        w = std::max(w, fm.horizontalAdvance(c));
    return {(w + 2 * kCellPadH) * kColumns + kColumns + 1, fm.height() + 2 * kCellPadV + 1};
}

// Lets the table shrink to 200 px, far below the hint; paintContent() then shrinks amounts and
// cuts names. The height does not give way.
QSize BudgetTableRowWidget::minimumSizeHint() const { return {kColumns * 40, sizeHint().height()}; }

void BudgetTableRowWidget::paintContent(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData& t = AppTheme::current();
    // The half-pixel inset puts the 1 px border on whole pixels. Only the header insets its top;
    // other rows start at the edge, right under the bottom line of the row above.
    const QRectF box = QRectF(rect()).adjusted(0.5, _kind == Kind::Header ? 0.5 : 0, -0.5, -0.5);
    RoundCorners corners;
    // Both conditions can hold at once: a header with no rows below is also the last row and gets
    // all four corners rounded.
    if (_kind == Kind::Header) corners.topLeft = corners.topRight = kTableRadius;
    if (_last) corners.bottomLeft = corners.bottomRight = kTableRadius;
    const QPainterPath shape = corners.path(box);
    if (_kind == Kind::Header)
        p.fillPath(shape, t.dividerColor);
    else if (_kind == Kind::Total) {
        QColor c = t.dividerColor;
        // Scales the theme's own alpha instead of replacing it, so a divider colour that is
        // already translucent becomes fainter still.
        c.setAlphaF(c.alphaF() * 0.3f);
        p.fillPath(shape, c);
    }
    const QColor overlay = stateOverlay();
    // Lies over the row's fill but under borders and text, which keep their full colour while the
    // row is hovered or pressed.
    if (overlay.alpha() > 0) p.fillPath(shape, overlay);
    // The borders: round the row, and between cells.
    const QPen line(t.dividerColor, 1);
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    const double cw = box.width() / kColumns;
    // Starts at 1 because the outline already drew the outer edges; five columns need four inner
    // lines.
    for (int i = 1; i < kColumns; ++i)
        p.drawLine(QPointF(box.left() + i * cw, box.top()), QPointF(box.left() + i * cw, box.bottom()));
    const TextFormat format = formatOf(_kind);
    // Also bounded by the cell list, so a row with fewer texts leaves its remaining columns blank.
    for (int i = 0; i < kColumns && i < _row.cells.size(); ++i) {
        const QRect cell =
            QRectF(box.left() + i * cw + kCellPadH, box.top(), cw - 2 * kCellPadH, box.height()).toAlignedRect();
        QColor colour = colorOf(format);
        // Only the last column, the amount left, changes colour; the header keeps its own whatever
        // the flag says.
        if (i == kColumns - 1 && _kind != Kind::Header && _row.leftInSpendColour) colour = getBillColor(this, 0);
        const Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter;
        // Amounts shrink to fit; names and titles are cut.
        if (_kind != Kind::Header && i >= 2)
            paintAmountText(p, cell, _row.cells[i], format, colour, align);
        else
            paintTextInColor(p, cell, _row.cells[i], format, colour, align);
    }
}

// ---- BudgetCategoryListTableWidget

BudgetCategoryListTableWidget::BudgetCategoryListTableWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("budgetCategoryListTable"));
    _col = new QVBoxLayout(this);
    _col->setContentsMargins(metrics::space::m, metrics::space::m, metrics::space::m, metrics::space::m);
    _col->setSpacing(0);
    AppTheme::watch(this, [this] { update(); });
    connect(&homeBudgetDataProvider(), &StateNode::changed, this, &BudgetCategoryListTableWidget::rebuild);
    rebuild();
}

QList<BudgetTableRowWidget*> BudgetCategoryListTableWidget::rows() const {
    // Relies on the rows being direct children of the table, which is why rebuild() passes this as
    // their parent.
    return findChildren<BudgetTableRowWidget*>(Qt::FindDirectChildrenOnly);
}

void BudgetCategoryListTableWidget::rebuild() {
    // Comes before the early return, so the old rows also go when the new set has no budgets.
    kit::clearLayout(_col);
    // Remembered for paintEvent(), which draws the card only while there are rows to stand on it.
    _shown = hasBudgets();
    if (!_shown) {
        collapse(this);
        return;
    }
    expand(this);
    const S& s = S::of();
    const QList<budget_compare::TableRow> rows = budget_compare::tableRows(*homeBudgetDataProvider().value());
    budget_compare::TableRow header;
    header.cells = {s.category(), s.bill_count(), s.budget_manage_title_short(), s.spend_real(), s.common_money_left()};
    // The header closes the table itself when there are no rows, so it takes the last flag and the
    // rounded bottom.
    _col->addWidget(new BudgetTableRowWidget(BudgetTableRowWidget::Kind::Header, header, rows.isEmpty(), this));
    for (int i = 0; i < rows.size(); ++i) {
        const auto kind = rows[i].total ? BudgetTableRowWidget::Kind::Total : BudgetTableRowWidget::Kind::Row;
        _col->addWidget(new BudgetTableRowWidget(kind, rows[i], i == rows.size() - 1, this));
    }
    updateGeometry();
}

void BudgetCategoryListTableWidget::paintEvent(QPaintEvent*) {
    if (!_shown) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    buildCardBgRoundBottom(this).paint(p, QRectF(rect()));
}
