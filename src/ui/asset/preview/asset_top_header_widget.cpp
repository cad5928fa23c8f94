/*
 * Builds the two cards that sit over an asset list: one with net assets above total assets and
 * debt, and one with a debt tile and a loan tile. Each constructor turns the AssetStat it is given
 * into text once and keeps no reference to it, so a changed figure or visibility needs a new
 * widget. The choice between real amount, mask and "converting" text is made there, and
 * HeaderItemWidget shows whatever string it receives. Both cards paint their own rounded
 * background through paintCard(), and the tiles on them stay transparent.
 */
#include "ui/asset/preview/asset_top_header_widget.h"

#include "generated/s.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/text/themed_label.h"
#include "utils/currency_helper.h"
#include "utils/zv_money_formatter.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace asset_top_header_impl {

// The mask has a fixed length, so it gives no hint of how large the hidden amount is.
const QString kHidden = QStringLiteral("******");

QString baseMoney(double value) { return CurrencyHelper::getBaseCurrencySign() + date_utils::formatMoney(value); }

// Works on a copy of the label's font, so size and weight stay as the label had them. The style
// hint lets Qt fall back to a fixed-pitch font where no family is called "monospace".
void monospaced(QLabel* l) {
    QFont f = l->font();
    f.setStyleHint(QFont::Monospace);
    f.setFamily(QStringLiteral("monospace"));
    l->setFont(f);
}

// Opens a painter on the widget itself, which Qt allows only while that widget's paintEvent() is
// running.
void paintCard(QWidget* w) {
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = metrics::radius::m;
    rowpaint::card(p, QRectF(w->rect()), RoundCorners{r, r, r, r});
}

} // namespace asset_top_header_impl

using namespace asset_top_header_impl;

HeaderItemWidget::HeaderItemWidget(const QString& title, const QString& value, bool monospace,
                                   std::function<void()> onTap, QWidget* parent)
    : ZVTapRow(parent) {
    setObjectName(QStringLiteral("headerItem"));
    // Lets the card painted by the parent show through the tile.
    setBackground(QColor(Qt::transparent));
    setAccessibleName(title);
    // An empty function is not passed on, so a tile without an action never gets a tap handler.
    if (onTap) setOnTap(std::move(onTap));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::s, metrics::space::xs, metrics::space::s, metrics::space::xs);
    col->setSpacing(metrics::space::hair);
    col->addWidget(themedLabel(title, textformat::bodySmall, false));
    _value = themedLabel(value, textformat::body.bold(), false);
    _value->setObjectName(QStringLiteral("headerValue"));
    if (monospace) monospaced(_value);
    col->addWidget(_value);
    // The description is the string on display, so a screen reader gets the mask too when amounts
    // are hidden.
    setAccessibleDescription(value);
}

AssetTopHeaderWidget::AssetTopHeaderWidget(const AssetStat& stat, Options o, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("assetTopHeader"));
    const S& s = S::of();
    AppTheme::watch(this, [this] { update(); });
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::m);
    col->setSpacing(metrics::space::s);
    col->addWidget(themedLabel(s.net_assets(), textformat::bodySmall, false));
    _net = themedLabel(o.amountVisible ? baseMoney(stat.getLeft()) : kHidden, textformat::headline, false);
    _net->setObjectName(QStringLiteral("netAssets"));
    if (!o.amountVisible) monospaced(_net);
    col->addWidget(_net);

    // A rate still missing leaves the totals to the conversion.
    const bool converting = stat.needConvertCurrency();
    // Converting is tested before visibility: with a rate missing and amounts hidden, the tile
    // shows the converting text, not the mask. The monospace flag below follows the same order, so
    // only the mask gets the fixed-pitch font.
    auto figure = [&](double v) {
        return converting ? s.currency_converting() : o.amountVisible ? baseMoney(v) : kHidden;
    };
    auto* row = new QHBoxLayout;
    row->setSpacing(metrics::space::m);
    // Total assets can be tapped only when several currencies are involved, and stays so during a
    // conversion. Total debt does the reverse: it loses its action while converting.
    std::function<void()> onAssets = stat.hasMultipleCurrency() ? o.onTotalAssets : std::function<void()>();
    _assets = new HeaderItemWidget(s.asset_total_amount(), figure(stat.getTotalMoney()),
                                   !o.amountVisible && !converting, onAssets);
    _assets->setObjectName(QStringLiteral("totalAssets"));
    _debt = new HeaderItemWidget(s.asset_total_debt(), figure(stat.getTotalLiability()),
                                 !o.amountVisible && !converting, converting ? std::function<void()>() : o.onTotalDebt);
    _debt->setObjectName(QStringLiteral("totalDebt"));
    row->addWidget(_assets, 1);
    row->addWidget(_debt, 1);
    col->addLayout(row);
}

QString AssetTopHeaderWidget::netText() const { return _net->text(); }

void AssetTopHeaderWidget::paintEvent(QPaintEvent*) { paintCard(this); }

DebtLoanEntryWidget::DebtLoanEntryWidget(const AssetStat& stat, bool amountVisible, std::function<void(int)> onOpen,
                                         QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("debtLoanEntry"));
    const S& s = S::of();
    AppTheme::watch(this, [this] { update(); });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(metrics::space::s, metrics::space::s, metrics::space::s, metrics::space::s);
    row->setSpacing(metrics::space::m);
    // The sign is dropped, since the tile's title already says which side the money is on: a total
    // of -250 is formatted as 250. No currency sign is added here.
    auto value = [&](Money m) { return amountVisible ? date_utils::formatMoney(m.abs().value()) : kHidden; };
    // Returns an empty function when there is no onOpen. Wrapping it regardless would make the
    // tile tappable, and the tap would then call an empty std::function, which throws.
    auto open = [onOpen](int stype) -> std::function<void()> {
        if (!onOpen) return {};
        return [onOpen, stype] { onOpen(stype); };
    };
    _debt = new HeaderItemWidget(s.title_total_debt(), value(stat.totalDebt), !amountVisible, open(Asset::Debt));
    _debt->setObjectName(QStringLiteral("debtTile"));
    _loan = new HeaderItemWidget(s.title_total_loan(), value(stat.totalLoan), !amountVisible, open(Asset::Loan));
    _loan->setObjectName(QStringLiteral("loanTile"));
    row->addWidget(_debt, 1);
    row->addWidget(_loan, 1);
}

void DebtLoanEntryWidget::paintEvent(QPaintEvent*) { paintCard(this); }
