/*
 * Shows the overview card of the statistics page: a header, a grid of totals, a strip that
 * collapses it, and optionally the entry to the yearly report. New results, a currency change and
 * a collapse toggle all lead to rebuild(), which computes the cells afresh from the stored result
 * and replaces the cell widgets and the strip. A resize only places the columns anew. A tap on a
 * cell ends in tap(), which opens the dialog, sheet or page that the cell's kind calls for.
 */
#include "ui/statistics/widget/stat_top_items_widget.h"

#include "bean/filter/book_filters.h"
#include "generated/s.h"
#include "logic/doors/bill_doors.h"
#include "logic/doors/stat_parts.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/base/decorations.h"
#include "ui/parts/statistics/common_stat_header_widget.h"
#include "ui/statistics/bill_stat_provider.h"
#include "ui/statistics/stat_bill_list_sheets.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/search_widget_in_list.h"
#include "ui/widget/stat/stat_top_items_cell_widget.h"
#include "utils/crash/detach.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

namespace stat_top_items_widget_impl {

// Desktop is tested first, then tablet; what matches neither is treated as mobile.
stat_top_items::Form formOf(const QWidget* w) {
    if (Responsive::isDesktop(w)) return stat_top_items::Form::Desktop;
    if (Responsive::isTablet(w)) return stat_top_items::Form::Tablet;
    return stat_top_items::Form::Mobile;
}

// An unset filter and one with an empty code both become nullopt, so the cells see a single form
// of "no currency chosen".
std::optional<QString> currencyCode() {
    const auto& c = stat_providers::statCurrencyFilterProvider().get()->value();
    return c && !c->currency.isEmpty() ? std::optional<QString>(c->currency) : std::nullopt;
}

} // namespace stat_top_items_widget_impl

using namespace stat_top_items_widget_impl;

StatTopItemsWidget::StatTopItemsWidget(const TimeRangeStatistics& result, QWidget* parent)
    : QWidget(parent), _rangeStat(result) {
    setObjectName(QStringLiteral("statTopItems"));
    _col = new QVBoxLayout(this);
    _col->setContentsMargins(metrics::space::s, 0, metrics::space::s, metrics::space::s);
    _col->setSpacing(0);
    _col->addWidget(new CommonStatHeaderWidget(S::of().stat_title_preview()));
    _grid = new StatTopItemsGrid;
    _grid->setObjectName(QStringLiteral("statTopItemsGrid"));
    _col->addWidget(_grid);
    // The hook may be unset, in which case _entry is not assigned here and rebuild() leaves the
    // foot of the card out.
    if (statParts().yearReportEntry) _entry = statParts().yearReportEntry();
    // The cells follow the chosen currency.
    QPointer<StatTopItemsWidget> self(this);
    // The guarded pointer turns a late notification into a no-op once the widget is gone.
    stat_providers::statCurrencyFilterProvider().watch(this, [self] {
        if (self) self->rebuild();
    });
    // A theme change needs only a repaint here, since paintEvent reads the current card colour
    // each time.
    AppTheme::watch(this, [this] { update(); });
    // Runs last because it needs the column, the grid and the entry to be set up.
    rebuild();
}

void StatTopItemsWidget::refresh(const TimeRangeStatistics& result) {
    _rangeStat = result;
    rebuild();
}

void StatTopItemsWidget::setCollapsed(bool collapsed) {
    // Setting the same state again returns early and so keeps the existing widgets and their
    // focus.
    if (_collapsed == collapsed) return;
    _collapsed = collapsed;
    rebuild();
}

void StatTopItemsWidget::rebuild() {
    // The average is asked for from the stored result at each rebuild, so it matches the totals
    // shown beside it.
    _cells = stat_top_items::cells(_rangeStat.statSet, _rangeStat.getAverageSpend(), currencyCode());
    // _cells keeps the full list; only the number of widgets built is cut while collapsed.
    const int shown = stat_top_items::visibleCount(int(_cells.size()), _collapsed);
    QList<QWidget*> widgets;
    QPointer<StatTopItemsWidget> self(this);
    for (int i = 0; i < shown; ++i) {
        // Copied because the tap closure outlives this loop, and a later rebuild replaces _cells.
        const stat_top_items::Cell cell = _cells.at(i);
        std::function<void()> onTap;
        // Inert cells are given an empty function, which tells them apart from cells that react to
        // a tap.
        if (cell.tap != stat_top_items::Tap::None)
            onTap = [self, cell] {
                if (self) self->tap(cell);
            };
        auto* w = new StatTopItemsCellWidget(cell.title, cell.value, onTap);
        w->setAccessibleName(cell.title + QLatin1Char(' ') + cell.value);
        widgets << w;
    }
    _grid->setCells(widgets);
    // Comes after the cells are computed, as the column count can depend on how many there are.
    placeColumns();

    // The strip's arrow points down while collapsed and up while open; a new button each time.
    const bool hadFocus = _strip && _strip->hasFocus();
    if (_strip) {
        _col->removeWidget(_strip);
        // A click on the strip itself leads here through setCollapsed, so the button may still be
        // sending its signal. Deleting it at once would destroy it under that call; deleteLater
        // waits for the event loop.
        _strip->deleteLater();
        _strip = nullptr;
    }
    // Counts all cells, not just those shown; otherwise the strip would vanish on collapsing and
    // the grid could not be opened again.
    if (stat_top_items::hasStrip(int(_cells.size()))) {
        _strip = new KitGlyphButton(_collapsed ? QStringLiteral("expand_more") : QStringLiteral("expand_less"),
                                    metrics::size::iconLarge, QMargins(0, metrics::space::xs, 0, 0),
                                    _collapsed ? S::of().a11y_show_all_items() : S::of().a11y_show_fewer_items());
        _strip->setObjectName(QStringLiteral("statTopItemsStrip"));
        _strip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(_strip, &QAbstractButton::clicked, this, [this] { setCollapsed(!_collapsed); });
        // Placed by the grid's position rather than appended, which keeps the strip above the
        // report entry once that has been added.
        _col->insertWidget(_col->indexOf(_grid) + 1, _strip);
        // Hands keyboard focus from the old button to its replacement, so a user toggling by
        // keyboard can go on.
        if (hadFocus) _strip->setFocus();
    }
    // The yearly report's entry at the foot, while that year's card is offered.
    if (auto* entry = dynamic_cast<YearReportEntry*>(_entry)) {
        // Added on the first rebuild only; later ones find it in the layout and just pass it the
        // new figures.
        if (_col->indexOf(_entry) < 0) _col->addWidget(_entry);
        entry->setFigures(_rangeStat, stat_providers::statBookFilterProvider().get()->books,
                          stat_providers::statDateFilterProvider().get()->value());
    }
    // Collapsing or new cells change the height, so the parent layout has to ask for it again.
    updateGeometry();
}

// Passes the full cell count, so the column count stays the same whether the grid is collapsed or
// open.
void StatTopItemsWidget::placeColumns() {
    const auto cols = stat_top_items::gridColumns(formOf(this), Responsive::isLandscape(this), int(_cells.size()));
    _grid->setColumns(cols.columns, cols.ratio);
}

void StatTopItemsWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // A new size can change the form or the orientation, and with them the columns.
    placeColumns();
}

// Adds up the heights of the visible children at the width left between the side margins, then the
// top and bottom margins. It counts no gaps, which holds because the column's spacing is 0; a
// spacing set later would have to be added here.
int StatTopItemsWidget::heightForWidth(int w) const {
    int h = 0;
    for (int i = 0; i < _col->count(); ++i) {
        QWidget* child = _col->itemAt(i)->widget();
        // Skips layout items without a widget and hidden children, which take no room.
        if (!child || child->isHidden()) continue;
        const int inner = w - _col->contentsMargins().left() - _col->contentsMargins().right();
        h += child->hasHeightForWidth() ? child->heightForWidth(inner) : child->sizeHint().height();
    }
    return h + _col->contentsMargins().top() + _col->contentsMargins().bottom();
}

void StatTopItemsWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    buildCardBg(this, {.bgColor = AppTheme::current().cardColor}).paint(p, QRectF(rect()));
}

// Acts on the kind of the cell. The sheet cases share one pattern: a factory receives the prepared
// base sheet and moves it into the sheet type wanted, with the cell's title as heading.
void StatTopItemsWidget::tap(const stat_top_items::Cell& cell) {
    using stat_top_items::Tap;
    const S& s = S::of();
    const StatSet total = _rangeStat.statSet;
    switch (cell.tap) {
    case Tap::None: return;
    case Tap::Tips:
        // The dialog runs asynchronously and its result is not needed, so it is detached under a
        // label.
        detach(platform_utils::showDialogReact(
                   this, s.common_tips(), cell.tips,
                   {.barrierDismissible = true, .confirmText = s.common_close(), .withCancel = false}),
               QStringLiteral("statistics explanation"));
        return;
    case Tap::TypeSheet: {
        // Taken out as a plain value, so that the factory does not refer to the cell, which may be
        // gone by the time it runs.
        const int type = cell.billType;
        stat_bill_sheets::open(
            this, [type](AbsBillListByFilterSheet sheet) { return new BillListByTypeSheet(std::move(sheet), type); },
            cell.sheetTitle);
        return;
    }
    case Tap::BxManage:
        // Without a registered door the tap does nothing.
        if (billDoors().bxManage) billDoors().bxManage(this);
        return;
    case Tap::TransfeeSheet: {
        const bool fee = cell.fee;
        stat_bill_sheets::open(
            this, [fee](AbsBillListByFilterSheet sheet) { return new BillListByTransfeeSheet(std::move(sheet), fee); },
            cell.sheetTitle);
        return;
    }
    case Tap::RefundDiff:
        stat_bill_sheets::open(
            this, [](AbsBillListByFilterSheet sheet) { return new BillListByRefundDiff(std::move(sheet)); },
            cell.sheetTitle);
        return;
    case Tap::FlagSheet: {
        // Both flag totals go along whichever of the two cells was tapped; only the initial
        // segment differs, 0 for bills not counted and 1 for those outside the budget.
        const BillListByBillFlag::Options o{
            .notBudget = total.totalFlagBudget(), .notCount = total.totalFlagCount(), .initialSegment = cell.segment};
        stat_bill_sheets::open(
            this, [o](AbsBillListByFilterSheet sheet) { return new BillListByBillFlag(std::move(sheet), o); },
            cell.sheetTitle);
        return;
    }
    }
}
