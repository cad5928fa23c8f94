/*
 * Lays out a summary card once, in the constructor, from a summary worked out there and not kept.
 * Later only the grid's columns change, refitted on each resize, and the card background is
 * painted behind the child widgets. With nothing to show, the constructor stops early and the
 * child pointers stay null, which the later methods check for through the shown flag or the grid
 * pointer.
 */
#include "ui/widget/stat/bill_list_stat_summary_widget.h"

#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/base/decorations.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/divider_line.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/search_widget_in_list.h"
#include "ui/widget/stat/bill_list_stat_summary_logic.h"
#include "ui/widget/stat/stat_top_items_cell_widget.h"
#include "ui/widget/text/themed_label.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

BillListStatSummaryWidget::BillListStatSummaryWidget(Options o, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("billListStatSummary"));
    // Totals win over the list when both are given. With neither, the null list gives a summary
    // that is not shown.
    const auto summary = o.totals ? bill_list_stat_summary_logic::summarize(*o.totals, o.showCounts)
                                  : bill_list_stat_summary_logic::summarize(o.billList, o.showCounts);
    _shown = summary.shown;
    // Pending totals that hold no bills yet leave the card hidden, without a spinner.
    _pending = _shown && o.pending;
    auto* col = new QVBoxLayout(this);
    // A height fixed at 0 and empty margins keep the hidden card from taking up vertical room in
    // its parent.
    if (!_shown) {
        col->setContentsMargins(0, 0, 0, 0);
        setFixedHeight(0);
        return;
    }
    _topMargin = o.withTopMargin ? metrics::space::m : 0;
    // The background is painted inset from the widget's sides, so the content margin is that inset
    // plus the padding inside the card. The top margin is added in the same way and stays outside
    // the background.
    const int inner = rowpaint::kCardInset + metrics::space::m;
    col->setContentsMargins(inner, _topMargin + metrics::space::xs, inner, metrics::space::s);
    col->setSpacing(metrics::space::xs);

    auto* head = new QHBoxLayout;
    head->setSpacing(0);
    _title = elidedLabel(o.title, textformat::title.bold());
    _title->setObjectName(QStringLiteral("summaryTitle"));
    head->addWidget(_title, 1);
    // While pending, the label exists but is empty and hidden, so a partial count is never shown
    // and the spinner takes its place.
    _count = themedLabel(_pending ? QString() : summary.countText, textformat::bodySmall, false);
    _count->setObjectName(QStringLiteral("summaryCount"));
    head->addWidget(_count);
    if (_pending) {
        _count->hide();
        _spinner = new ActivityIndicator(metrics::size::spinner);
        _spinner->setObjectName(QStringLiteral("summaryCountLoading"));
        head->addWidget(_spinner, 0, Qt::AlignVCenter);
    }
    _sort = new KitGlyphButton(o.sortIcon, metrics::size::icon,
                               QMargins(metrics::space::xs, metrics::space::s, 0, metrics::space::s),
                               S::of().sort_by_time());
    _sort->setObjectName(QStringLiteral("summarySort"));
    // Connected only when an action is set, since calling an empty std::function throws.
    if (o.onSortTap) connect(_sort, &QAbstractButton::clicked, this, o.onSortTap);
    head->addWidget(_sort);
    col->addLayout(head);
    col->addWidget(new DividerLine(QStringLiteral("summaryDivider")));

    _grid = new StatTopItemsGrid;
    QList<QWidget*> cells;
    for (const auto& c : summary.cells) {
        // The value found so far is withheld while pending; the cell draws a placeholder bar
        // instead.
        auto* cell = new StatTopItemsCellWidget(c.title, _pending ? QString() : c.value);
        cell->setPending(_pending);
        cells.append(cell);
    }
    _grid->setCells(cells);
    col->addWidget(_grid);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The grid's height depends on its width, so the parent layout has to be told to ask for a
    // height for the width it gives.
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    AppTheme::watch(this, [this] { update(); });
    fitGrid();
}

// Runs at construction and on each resize. The grid returns early when the columns and ratio are
// those it already has, so most calls cost no new layout.
void BillListStatSummaryWidget::fitGrid() {
    if (!_grid) return;
    const auto [columns, ratio] = ResponsiveExt::getGridItemColumnAndRatio(this);
    _grid->setColumns(columns, ratio);
}

void BillListStatSummaryWidget::resizeEvent(QResizeEvent* e) {
    fitGrid();
    QWidget::resizeEvent(e);
}

void BillListStatSummaryWidget::paintEvent(QPaintEvent*) {
    if (!_shown) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    buildCardBg(this).paint(p, QRectF(rect().adjusted(rowpaint::kCardInset, _topMargin, -rowpaint::kCardInset, 0)));
}
