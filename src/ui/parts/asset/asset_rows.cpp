/*
 * Builds the rows of the account list: a single account, the header of a group, the installment
 * line, and the thin limit bar of a credit card. Each constructor lays out its whole row from the
 * values it gets, and only colours follow a later theme change, so a changed account, visibility
 * or open state needs a new row. For a credit card the figures and the pay text come from
 * asset_row, and the constructor only decides where they go and how they are coloured.
 */
#include "ui/parts/asset/asset_rows.h"

#include "bean/bill.h"
#include "generated/s.h"
#include "ui/icons/icon_view.h"
#include "ui/parts/asset/asset_row_logic.h"
#include "ui/parts/asset/choose_asset_sheet_widget.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/elided_label.h"
#include "ui/widget/label/list_label_widget.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/text/themed_label.h"
#include "utils/clock.h"
#include "utils/currency_helper.h"
#include "utils/zv_money_formatter.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace asset_rows_impl {

constexpr int kIconSize = 32;
constexpr int kBarHeight = metrics::space::xs;
const QString kHiddenAmount = QStringLiteral("******");

// The mask replaces the text itself, so with amounts hidden the label never holds the real figure,
// and amountText() returns the mask as well.
QLabel* amountLabel(const QString& text, bool visible, const TextFormat& f) {
    QLabel* l = themedLabel(visible ? text : kHiddenAmount, f, false);
    if (!visible) {
        QFont mono = l->font();
        mono.setStyleHint(QFont::Monospace);
        mono.setFamily(QStringLiteral("monospace"));
        l->setFont(mono);
    }
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setObjectName(QStringLiteral("assetAmount"));
    return l;
}

ElidedLabel* nameLabel(const QString& text, const TextFormat& f) {
    auto* l = new ElidedLabel(text);
    l->setObjectName(QStringLiteral("assetName"));
    bindText(l, f);
    return l;
}

} // namespace asset_rows_impl

using namespace asset_rows_impl;

// ---- CreditBarWidget

CreditBarWidget::CreditBarWidget(double ratio, bool full, QWidget* parent)
    : QWidget(parent), _ratio(ratio), _full(full) {
    setFixedHeight(kBarHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The colours are read in paintEvent(), so a repaint is all a theme change needs.
    AppTheme::watch(this, [this] { update(); });
}

QSize CreditBarWidget::sizeHint() const { return {metrics::space::xxl, kBarHeight}; }

void CreditBarWidget::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF r = rect();
    const double radius = r.height() / 2;
    QColor track = t.dividerColor;
    p.setBrush(track);
    p.drawRoundedRect(r, radius, radius);
    // A used-up limit overrides the ratio and fills the bar to its end.
    const double share = _full ? 1.0 : _ratio;
    // With no share left to draw, the track stays visible alone; this is also how a card without a
    // limit looks, as its ratio stays 0.
    if (share <= 0) return;
    p.setBrush(_full ? rowpaint::amountColor(Bill::Spend) : t.scheme.secondary);
    // The fill grows from the left: a ratio of 0.25 on a bar 200 wide covers 50.
    p.drawRoundedRect(QRectF(r.left(), r.top(), r.width() * share, r.height()), radius, radius);
}

// ---- AssetRowWidget

AssetRowWidget::AssetRowWidget(const Asset& asset, AssetRowOptions o, QWidget* parent)
    : ZVTapRow(parent), _asset(asset), _o(std::move(o)) {
    setObjectName(QStringLiteral("assetRow"));
    setAccessibleName(asset.name);
    // A tappable row without a handler gets an empty one, so setOnTap() is skipped only for rows
    // that just show.
    if (_o.tappable) setOnTap(_o.onTap ? _o.onTap : [] {});
    const S& s = S::of();
    const bool credit = asset.type == Asset::Credit;
    auto* row = new QHBoxLayout(this);
    const int side = halfListTilePadding();
    row->setContentsMargins(side, metrics::space::m, side, metrics::space::m);
    row->setSpacing(metrics::space::m);
    // A credit row stacks several lines, so its icon stays level with the name instead of the
    // middle.
    row->addWidget(new AssetIconWidget(asset, kIconSize), 0, credit ? Qt::AlignTop : Qt::AlignVCenter);
    auto* col = new QVBoxLayout;
    col->setSpacing(metrics::space::xs);
    row->addLayout(col, 1);

    const Money balance = AssetStat::shownBalance(asset);
    const QString amount = CurrencyHelper::getAssetMoneyFormat(balance.value(), asset.currency);
    // Other accounts end here: _bar, _pay and _available stay null, and availableText() returns an
    // empty string for them.
    if (!credit) {
        col->addWidget(nameLabel(asset.name, textformat::body));
        if (QWidget* b = buildBadges(false)) col->addWidget(b);
        _amount = amountLabel(amount, _o.amountVisible, textformat::body);
        row->addWidget(_amount);
        return;
    }
    auto* top = new QHBoxLayout;
    top->setSpacing(metrics::space::s);
    top->addWidget(nameLabel(asset.name, textformat::body), 1);
    _amount = amountLabel(amount, _o.amountVisible, textformat::body);
    top->addWidget(_amount);
    col->addLayout(top);

    const asset_row::CreditFigures f = asset_row::creditFigures(asset);
    _bar = new CreditBarWidget(f.barRatio, f.barFull && f.hasLimit);
    if (!f.hasLimit) _bar->setProperty("empty", true);
    col->addWidget(_bar);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(metrics::space::s);
    // The day is taken once, when the row is built, and the wording stays as it was for that day.
    const asset_row::PayText pay = asset_row::payDateText(asset, balance, Clock::now().date());
    if (!pay.text.isEmpty()) {
        auto* payLabel = new ElidedLabel(pay.text);
        bindText(payLabel, textformat::caption);
        _pay = payLabel;
        _pay->setObjectName(QStringLiteral("assetPayDate"));
        if (pay.tone == asset_row::PayTone::Spend) {
            // A due date close by is said in the spend colour of the user's colour switch.
            QLabel* label = _pay;
            // Every text role the caption set: inside a pressable row a label paints in ButtonText.
            AppTheme::watch(label, [label] {
                QPalette pal = label->palette();
                const QColor spend = rowpaint::amountColor(Bill::Spend);
                // The Disabled group is left alone and keeps the colours of the caption.
                for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
                    for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                        pal.setColor(g, r, spend);
                label->setPalette(pal);
            });
        }
        bottom->addWidget(_pay);
    }
    if (!f.hasLimit) bottom->addWidget(themedLabel(s.asset_credit_no_limit(), textformat::caption, false));
    if (QWidget* b = buildBadges(true)) bottom->addWidget(b);
    // The stretch takes up the free width, which pushes the available amount to the right edge.
    bottom->addStretch(1);
    if (f.hasLimit) {
        // The limit of a sharing card comes from its holder, so the amount is written in the
        // holder's currency. If the holder has none set, that unset value is passed on; the card's
        // own currency does not step in.
        const std::optional<QString> holderCurrency =
            asset.creditInfo && asset.creditInfo->shareAsset ? asset.creditInfo->shareAsset->currency : asset.currency;
        const QString value =
            _o.amountVisible ? CurrencyHelper::getAssetMoneyFormat(f.available.value(), holderCurrency) : kHiddenAmount;
        // The available amount is never cut: the pay date before it gives way first.
        _available = fitLabel(s.asset_credit_available() + QStringLiteral(": ") + value, textformat::caption);
        _available->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        _available->setObjectName(QStringLiteral("assetAvailable"));
        bottom->addWidget(_available);
    }
    col->addLayout(bottom);
}

// Returns null when no badge applies, so the caller adds no empty box to its layout. The texts are
// also appended to _badges for badges(), which is why a row must call this just once. The flag
// says which layout the badges go to and whether the shared limit is mentioned.
QWidget* AssetRowWidget::buildBadges(bool credit) {
    QList<BaseListLabelWidget*> list;
    // The same test as sharedLimit in creditFigures(); the two have to change together.
    if (credit && _asset.creditInfo && (_asset.creditInfo->shareid || _asset.creditInfo->shareMoney))
        list << new AssetSharedLimitLabel;
    if (_o.showHideLabel && _asset.status != Asset::Shown) list << new AssetHiddenLabel;
    if (_asset.incount != 1) list << new AssetNotInCountLabel;
    if (list.isEmpty()) return nullptr;
    auto* box = new QWidget;
    auto* l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(metrics::space::xs);
    for (BaseListLabelWidget* b : list) {
        l->addWidget(b);
        _badges << b->text();
    }
    // In a plain row the box fills the column under the name, and the stretch keeps the badges to
    // the left. The bottom line of a credit row has a stretch of its own.
    if (!credit) l->addStretch(1);
    return box;
}

// Empty until the constructor has made the label; with amounts hidden it is the mask.
QString AssetRowWidget::amountText() const { return _amount ? _amount->text() : QString(); }
QString AssetRowWidget::availableText() const { return _available ? _available->text() : QString(); }

// ---- AssetGroupHeaderWidget

AssetGroupHeaderWidget::AssetGroupHeaderWidget(const AssetStat& stat, const AssetItem& item, bool amountVisible,
                                               std::function<void()> onTap, QWidget* parent)
    : ZVTapRow(parent), _expanded(item.visible) {
    setObjectName(QStringLiteral("assetGroupHeader"));
    setOnTap(std::move(onTap));
    const QString name = item.getName();
    setAccessibleName(name);
    auto* row = new QHBoxLayout(this);
    const int side = halfListTilePadding();
    row->setContentsMargins(side, metrics::space::m, side, metrics::space::m);
    row->setSpacing(metrics::space::s);
    row->addWidget(nameLabel(name, textformat::body.bold()), 1);
    QString amount;
    // The sum stays blank when the statistics still need a currency conversion or the item carries
    // no currencySet.
    if (!stat.needConvertCurrency() && item.currencySet) {
        // Points into the caller's stat and is used only for the sum below, so it must not be
        // kept. Null means that there are no prices to pass.
        const CurrencyPriceMap* prices = stat.priceMap ? &*stat.priceMap : nullptr;
        amount = CurrencyHelper::getCommonCurrencySign() +
                 date_utils::formatMoney(Money::of(item.currencySet->getMoneyInBase(prices)).value());
    }
    _amount = amountLabel(amount, amountVisible, textformat::body.bold());
    row->addWidget(_amount);
    // The arrow points up while the rows are open. It is chosen from item.visible at construction,
    // so a toggle shows only in a new header.
    auto* arrow =
        new IconView({.glyph = _expanded ? QStringLiteral("keyboard_arrow_up") : QStringLiteral("keyboard_arrow_down"),
                      .size = metrics::size::icon});
    row->addWidget(arrow);
}

QString AssetGroupHeaderWidget::amountText() const { return _amount ? _amount->text() : QString(); }

// ---- AssetInstallmentWidget

AssetInstallmentWidget::AssetInstallmentWidget(Money installment, bool amountVisible, std::function<void()> onTap,
                                               QWidget* parent)
    : ZVTapRow(parent) {
    setObjectName(QStringLiteral("assetInstallment"));
    const S& s = S::of();
    setAccessibleName(s.installment_list_title());
    // Without a handler no tap is set at all, unlike in AssetRowWidget, where a tappable row gets
    // an empty one.
    if (onTap) setOnTap(std::move(onTap));
    auto* row = new QHBoxLayout(this);
    const int side = halfListTilePadding();
    row->setContentsMargins(side, metrics::space::s, side, metrics::space::s);
    row->setSpacing(metrics::space::s);
    row->addWidget(new IconView({.glyph = QStringLiteral("event_repeat"), .size = metrics::size::icon}));
    row->addWidget(themedLabel(s.installment_list_title(), textformat::bodySmall, false), 1);
    row->addWidget(amountLabel(date_utils::formatMoney(installment.value()), amountVisible, textformat::bodySmall));
}
