/*
 * Renders one month's sheet as a column of rows and renders it again from the database when an
 * asset line changes. The sheet's items arrive as one flat list in display order, where headers
 * and accounts are told apart item by item, and the column is rebuilt whole rather than patched. A
 * refresh event carries an asset id; the reload marks that id, redraws, reads the year, swaps in
 * the matching month and redraws once more. The page needs a non-null sheet, which start() checks
 * before creating it.
 */
#include "assetrecord/balancesheet/detail/balance_sheet_detail_page.h"

#include "assetrecord/assetline/list/asset_line_page.h"
#include "assetrecord/assettrend/asset_trend_data_loader_logic.h"
#include "assetrecord/balancesheet/debtratio/debt_ratio_widgets.h"
#include "assetrecord/data/asset_record_format_logic.h"
#include "bean/asset.h"
#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/base/clear_layout.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/listtile/zv_tap_row.h"
#include "ui/widget/page_parts.h"
#include "ui/widget/status_badge_widget.h"
#include "ui/widget/text/themed_label.h"
#include "utils/currency_helper.h"
#include "utils/local_time.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace balance_sheet_detail_page_impl {

using namespace asset_record_format;

DateFilter monthOf(qint64 timeInSec) {
    // The date is the local one, so 23:30 on 31 March counts as March even where UTC has already
    // reached April.
    const QDate d = local_time::dateOf(timeInSec);
    DateFilter f;
    f.setMonthFilter(d.year(), d.month());
    return f;
}

QWidget* titleOf(const DateFilter& month) {
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(themedLabel(S::of().balance_sheet(), textformat::barTitle, false));
    // The month is padded to two digits: year 2024 and month 3 give 2024-03.
    QLabel* m = themedLabel(QStringLiteral("%1-%2").arg(month.year).arg(month.month, 2, 10, QLatin1Char('0')),
                            textformat::bodySmall, false);
    m->setObjectName(QStringLiteral("sheetMonthTitle"));
    col->addWidget(m);
    return box;
}

} // namespace balance_sheet_detail_page_impl

using namespace balance_sheet_detail_page_impl;

BalanceSheetDetailPage::BalanceSheetDetailPage(DateFilter month, std::shared_ptr<BalanceSheet> sheet, QWidget* parent)
    : BasePage(parent), _dateFilter(std::move(month)), _sheet(std::move(sheet)) {
    setObjectName(QStringLiteral("balanceSheetDetailPage"));
    setFocusPolicy(Qt::StrongFocus);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new ZVAppBar({.titleWidget = titleOf(_dateFilter), .withDivider = true, .tapScrollToTop = true}));
    // rebuild() fills this column, so it has to exist before the call below.
    _column = page_parts::primaryScrollColumn(
        col, QMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::xl));
    rebuild();
}

void BalanceSheetDetailPage::start(const QWidget* context, std::shared_ptr<BalanceSheet> sheet) {
    if (!sheet) return;
    // Read before the next line moves the pointer away.
    const DateFilter month = monthOf(sheet->timeInSec);
    gotoPage(context, new BalanceSheetDetailPage(month, std::move(sheet)));
}

void BalanceSheetDetailPage::onStart() { setFocus(Qt::OtherFocusReason); }

std::optional<BaseState::Handlers> BalanceSheetDetailPage::initEventBus() {
    // The handler holds a guarded pointer, so an event that arrives after the page is gone does
    // nothing.
    QPointer<BalanceSheetDetailPage> self(this);
    return Handlers().on(events::assetTrendRefresh, [self](qint64 id) {
        if (self) self->_loadBalanceSheetFromDB(id);
    });
}

// Runs in one go on the calling thread: mark, redraw, load, redraw. Passing no id reloads without
// marking a row.
void BalanceSheetDetailPage::_loadBalanceSheetFromDB(std::optional<qint64> assetId) {
    _refreshingAssetId = assetId;
    rebuild();
    DateFilter from, to;
    // January to December of the page's year is loaded and the month picked out by its local date.
    // If no sheet matches, _sheet stays as it was, so the page keeps showing what it had.
    from.setMonthFilter(_dateFilter.year, 1);
    to.setMonthFilter(_dateFilter.year, 12);
    for (const SheetPtr& s : AssetTrendDataLoader().load(from, to)) {
        const QDate d = local_time::dateOf(s->timeInSec);
        if (d.year() == _dateFilter.year && d.month() == _dateFilter.month) {
            _sheet = s;
            break;
        }
    }
    // The mark goes after every reload, also when the month (the current one) has no stored sheet.
    _refreshingAssetId.reset();
    rebuild();
}

void BalanceSheetDetailPage::rebuild() {
    const S& s = S::of();
    // The old widgets leave the column here, so the list of rows is emptied with them; otherwise
    // assetRows() would go on returning rows from the earlier pass.
    kit::clearLayout(_column);
    _assetRows.clear();
    const double r = metrics::radius::m;
    QPointer<BalanceSheetDetailPage> self(this);

    // The debt ratio.
    auto* header = new ZVTapRow;
    header->setObjectName(QStringLiteral("debtRatioHeader"));
    header->setCorners(RoundCorners{r, r, r, r});
    auto* hrow = new QHBoxLayout(header);
    hrow->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::m);
    auto* left = new QVBoxLayout;
    left->addWidget(themedLabel(s.debt_ratio(), textformat::body.bold(), false));
    left->addWidget(themedLabel(s.debt_ratio_formula(), textformat::bodySmall));
    hrow->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    // Read once, so the percentage and the level beside it are drawn from the same number.
    const double ratio = _sheet->getDebtRatio();
    QLabel* ratioText = fitLabel(percent(ratio), textformat::headline);
    ratioText->setObjectName(QStringLiteral("debtRatioValue"));
    ratioText->setAlignment(Qt::AlignRight);
    right->addWidget(ratioText, 0, Qt::AlignRight);
    right->addWidget(new DebtRatioLabel(DebtRatio::getLevel(ratio)), 0, Qt::AlignRight);
    hrow->addLayout(right);
    // Taken from the finished label, so the spoken text matches the one shown.
    header->setAccessibleName(s.debt_ratio() + QStringLiteral(" ") + ratioText->text());
    header->setOnTap([self] {
        if (self) DebtRatioSheet::show(self);
    });
    _header = header;
    _column->addWidget(header);
    _column->addSpacing(metrics::space::m);

    bool firstGroup = true;
    // An item is a group header, a subgroup header or an account. The first two branches end in
    // continue, so the code after them deals with accounts alone.
    for (const BalanceSheetItemWrapper& item : std::as_const(_sheet->items)) {
        if (item.isGroupHeader()) {
            // The gap belongs between groups; before the first one the spacing under the ratio
            // header is already there.
            if (!firstGroup) _column->addSpacing(metrics::space::m);
            firstGroup = false;
            auto* g = new ZVTapRow;
            g->setObjectName(QStringLiteral("sheetGroupHeader"));
            g->setCorners(RoundCorners{r, r, 0, 0});
            g->setBottomLine(true);
            auto* row = new QHBoxLayout(g);
            row->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::m);
            const QString title = item.type == 1   ? s.balance_sheet_asset()
                                  : item.type == 2 ? s.balance_sheet_liability()
                                                   : s.group_title_other();
            // Type 1 takes the asset total and type 2 the liability total; a group of another type
            // is titled as other and shows 0.
            const double total = item.type == 1 ? _sheet->totalAsset : item.type == 2 ? _sheet->totalLiability : 0;
            row->addWidget(themedLabel(title, textformat::body.bold(), false));
            row->addStretch(1);
            QLabel* t = fitLabel(commonMoney(total), textformat::body.bold());
            t->setObjectName(QStringLiteral("sheetGroupTotal"));
            row->addWidget(t);
            g->setPressable(false);
            _column->addWidget(g);
            continue;
        }
        if (item.isSubGroupHeader()) {
            auto* band = new ZVTapRow;
            band->setObjectName(QStringLiteral("sheetSubGroupHeader"));
            band->setBackground(AppTheme::current().dividerColor);
            auto* row = new QHBoxLayout(band);
            row->setContentsMargins(metrics::space::l, metrics::space::xs, metrics::space::l, metrics::space::xs);
            row->addWidget(themedLabel(BalanceSheetItemWrapper::getSubTypeName(item.subType),
                                       textformat::bodySmall.bold(), false));
            band->setPressable(false);
            _column->addWidget(band);
            continue;
        }
        const SnapshotPtr snap = item.snap;
        // Without a snapshot or its asset there is no name, value or target to show, so the item
        // gets no row.
        if (!snap || !snap->asset) continue;
        const Asset& a = *snap->asset;
        auto* row = new ZVTapRow;
        row->setObjectName(QStringLiteral("sheetAssetRow"));
        row->setProperty("assetId", a.id);
        // The group header rounds the top and the last row the bottom, so a group reads as one
        // card. The last row also drops its line, which would run along the rounded edge.
        row->setCorners(item.isLastInGroup ? RoundCorners{0, 0, r, r} : RoundCorners{});
        row->setBottomLine(!item.isLastInGroup);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(metrics::space::l, metrics::space::s, metrics::space::s, metrics::space::s);
        h->setSpacing(metrics::space::s);
        auto* names = new QVBoxLayout;
        names->setSpacing(metrics::space::xs);
        names->addWidget(elidedLabel(a.name, textformat::body));
        if (a.status == Asset::Hidden || a.status == Asset::Finished) {
            auto* badges = new QHBoxLayout;
            badges->addWidget(new StatusBadgeWidget(
                {.text = a.status == Asset::Hidden ? s.common_hidden() : s.title_debtloan_finish_status(),
                 .color = AppTheme::current().hintColor}));
            badges->addStretch(1);
            names->addLayout(badges);
        }
        h->addLayout(names, 1);
        // An empty optional matches no row. On a match the spinner takes the place of the amounts,
        // which the reload may replace.
        const bool busy = _refreshingAssetId && *_refreshingAssetId == a.id;
        if (busy) {
            auto* spin = new ActivityIndicator(metrics::size::spinner);
            spin->setObjectName(QStringLiteral("sheetRowBusy"));
            h->addWidget(spin);
        } else {
            auto* values = new QVBoxLayout;
            values->setSpacing(0);
            QLabel* v =
                fitLabel(date_utils::formatMoney(snap->getDisplayValue(),
                                                 {.currencySign = CurrencyHelper::getAssetSign(true, a.currency)}),
                         textformat::body);
            v->setObjectName(QStringLiteral("sheetRowValue"));
            v->setAlignment(Qt::AlignRight);
            values->addWidget(v, 0, Qt::AlignRight);
            // The amount above carries the sign of the account's own currency; the converted one
            // is added only when the snapshot has it.
            if (snap->valueInBase) {
                QLabel* base = fitLabel(QStringLiteral("≈") + CurrencyHelper::getBaseCurrencySign() +
                                            date_utils::formatMoney(*snap->valueInBase),
                                        textformat::bodySmall);
                base->setObjectName(QStringLiteral("sheetRowBase"));
                values->addWidget(base, 0, Qt::AlignRight);
            }
            h->addLayout(values);
        }
        h->addWidget(buildArrowIndicator(row));
        row->setAccessibleName(a.name);
        // The handler keeps its own copy, since a refers into a snapshot whose lifetime the row
        // does not control.
        const Asset asset = a;
        row->setOnTap([self, asset] {
            if (self) AssetLinePage::start(self, asset);
        });
        _assetRows << row;
        _column->addWidget(row);
    }
    _column->addSpacing(metrics::space::xl);
    _column->addStretch(1);
}
