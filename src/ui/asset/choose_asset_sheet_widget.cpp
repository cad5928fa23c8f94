/*
 * Draws the account picker and the round account icons in its rows. Accounts from the database or
 * the server go through the same filter, and buildItem turns each resulting row into a tile. A tap
 * on an account either reports it at once or, with multiple selection, goes through toggle, which
 * changes the set of selected ids, reports the chosen accounts and has the rows built again. That
 * set is the only record of the checks, since the tiles just read it while they are built.
 */
#include "ui/asset/choose_asset_sheet_widget.h"

#include "core/account_manager.h"
#include "core/crash/detach.h"
#include "generated/s.h"
#include "ui/icons/icon_set.h"
#include "ui/icons/icon_view.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/elided_label.h"
#include "ui/widget/listtile/zv_listtile.h"
#include "ui/widget/text/themed_label.h"
#include "utils/currency_helper.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

AssetIconWidget::AssetIconWidget(const std::optional<Asset>& asset, int size, QWidget* parent)
    : QWidget(parent), _asset(asset), _size(size) {
    setFixedSize(size, size);
    // Colours are read from the theme on each paint, so a repaint is enough when the theme
    // changes.
    AppTheme::watch(this, [this] { update(); });
}

QString AssetIconWidget::glyphOf(const Asset& asset) {
    switch (asset.type) {
    case Asset::Credit: return QStringLiteral("credit_card");
    case Asset::Recharge: return QStringLiteral("card_membership");
    case Asset::Invest: return QStringLiteral("show_chart");
    default: return QStringLiteral("account_balance_wallet");
    }
}

void AssetIconWidget::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 1.5 wide outline reaches 0.75 beyond this rectangle, so the inset of 1 keeps it from
    // being cut at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (!_asset) {
        QColor faint = t.hintColor;
        faint.setAlphaF(0.3);
        p.setPen(QPen(faint, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r);
        return;
    }
    // The account's own picture by its name in the icon table, else the glyph of its type.
    QString glyph = glyphOf(*_asset);
    QColor tint = t.scheme.secondary;
    // A name that is not in the table, or has no glyph there, keeps the type's glyph and the
    // secondary colour. The tint changes only when the entry's role gives a valid colour.
    if (_asset->icon && !_asset->icon->isEmpty()) {
        if (const std::optional<IconSet::Asset> entry = IconSet::asset(*_asset->icon);
            entry && !entry->glyph.isEmpty()) {
            glyph = entry->glyph;
            if (const QColor c = IconSet::roleColor(entry->role); c.isValid()) tint = c;
        }
    }
    QColor bg = tint;
    bg.setAlphaF(0.15);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawEllipse(r);
    // At the default size of 28 the glyph is 16.8 wide and starts at 14 - 8.4 = 5.6 from each
    // edge.
    const double g = _size * 0.6;
    IconSet::paint(p, QRectF(width() / 2.0 - g / 2, height() / 2.0 - g / 2, g, g), glyph, tint);
}

namespace choose_asset_sheet_widget {
// The title counts as one more row in the minimum height, which is therefore 1 + 5 = 6 two-line
// rows.
constexpr int kRowsShownAtOnce = 5;
}
using choose_asset_sheet_widget::kRowsShownAtOnce;

// The base class is initialised before _o, so the title and hint are read from o before it is
// moved from.
ChooseAssetSheetWidget::ChooseAssetSheetWidget(Options o, QWidget* parent)
    : AbsListSheetState<ChooseAssetItem>(
          AbsListSheetWidget<ChooseAssetItem>{.onSelect = {},
                                              .title = o.title.value_or(S::of().choose_asset_for_outcome()),
                                              .subTitle = std::nullopt,
                                              .shrinkWrap = false,
                                              .emptyHint = o.emptyHint.value_or(S::of().common_no_data()),
                                              .data = std::nullopt},
          parent),
      _o(std::move(o)) {
    // The rows load after the sheet has been measured: it keeps room for its title and a few
    // accounts from the start, and scrolls beyond them.
    setMinimumHeight(metrics::size::rowTwoLine * (1 + kRowsShownAtOnce));
}

// An account submitted elsewhere while the picker is open loads the rows again, so it can appear
// in the list.
std::optional<BaseState::Handlers> ChooseAssetSheetWidget::initEventBus() {
    return Handlers().on(events::assetSubmit, [this](const Asset&) { detach(loadData(), "accounts"); });
}

QCoro::Task<std::optional<QList<ChooseAssetItem>>> ChooseAssetSheetWidget::loadFromDB() {
    const QList<Asset> local = ChooseAssetSheetLogic::loadLocal(AccountManager::instance().getLoginUserId());
    // Counted before filtering, for needRefresh. The rows would mislead: no account still gives
    // one Empty row, and one account with the None row gives two.
    _localCount = int(local.size());
    co_return ChooseAssetSheetLogic::filterList(local, _o.filter);
}

// Ignores the rows passed in and relies on _localCount, so loadFromDB has to run first. Without a
// login the server is not asked.
QCoro::Task<bool> ChooseAssetSheetWidget::needRefresh(std::optional<QList<ChooseAssetItem>>) {
    co_return AccountManager::instance().isLogin() && ChooseAssetSheetLogic::needRefresh(_localCount);
}

QCoro::Task<std::optional<QList<ChooseAssetItem>>> ChooseAssetSheetWidget::loadFromAPI() {
    const std::optional<QList<Asset>> remote =
        co_await ChooseAssetSheetLogic::loadFromServer(AccountManager::instance().getLoginUserId());
    if (!remote) co_return std::nullopt;
    co_return ChooseAssetSheetLogic::filterList(*remote, _o.filter);
}

QWidget* ChooseAssetSheetWidget::buildItem(const ChooseAssetItem& item, int) {
    const S& s = S::of();
    auto choose = [this](const std::optional<Asset>& a) {
        if (_o.onChoose) _o.onChoose(a);
    };
    if (item.kind == ChooseAssetItem::Empty) {
        auto* tile = new ZVListTile({.title = s.choose_asset_empty_tips(), .subTitle = QStringLiteral("+ 添加新账户")});
        return tile;
    }
    if (item.kind == ChooseAssetItem::None) {
        auto* tile = new ZVListTile({.leading = new AssetIconWidget(std::nullopt),
                                     .title = s.choose_asset_none(),
                                     .onTap = [choose] { choose(std::nullopt); }});
        tile->setAccessibleName(s.choose_asset_none());
        return tile;
    }
    // A copy, because the tap handlers below keep the account after item has gone out of reach.
    // Account rows from filterList carry an asset; the other two kinds have returned by now.
    const Asset a = *item.asset;
    QWidget* trailing = themedLabel(CurrencyHelper::getAssetMoneyFormat(a.getMoneyWithInstalment(), a.currency),
                                    textformat::body.bold(), false);
    if (_o.multiple) {
        auto* box = new QWidget;
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(metrics::space::s);
        row->addWidget(trailing);
        // The check is fixed when the tile is built, so a change to the set shows only after a
        // rebuild.
        const bool on = _o.multipleSelects.contains(a.id);
        auto* check =
            new IconView({.glyph = on ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"),
                          .size = metrics::size::icon,
                          .role = on ? QStringLiteral("secondary") : QStringLiteral("hint")});
        check->setObjectName(on ? QStringLiteral("assetChecked") : QStringLiteral("assetUnchecked"));
        row->addWidget(check);
        trailing = box;
    }
    std::function<void()> tap = [choose, a] { choose(a); };
    // Replaces the single choice: with multiple selection a tap on an account does not call
    // onChoose.
    if (_o.multiple) tap = [this, a] { toggle(a); };
    auto* tile =
        new ZVListTile({.leading = new AssetIconWidget(a),
                        .title = a.name,
                        .subTitle = a.status == Asset::Hidden ? std::optional<QString>(s.asset_hide()) : std::nullopt,
                        .trailing = trailing,
                        .onTap = std::move(tap)});
    tile->setAccessibleName(a.name);
    return tile;
}

// QSet::remove returns false when the id was not in the set, which is the case where it has to be
// added.
void ChooseAssetSheetWidget::toggle(const Asset& asset) {
    if (!_o.multipleSelects.remove(asset.id)) _o.multipleSelects.insert(asset.id);
    QList<Asset> chosen;
    // Walks the rows, so the report follows list order and not the order of taps. An id in the set
    // without a row at present stays selected but is not reported.
    for (const ChooseAssetItem& item : items())
        if (item.asset && _o.multipleSelects.contains(item.asset->id)) chosen << *item.asset;
    // The tapped row is still on the stack: rows are rebuilt once its event has ended.
    QTimer::singleShot(0, this, [this] { rebuild(); });
    if (_o.onMultipleSelected) _o.onMultipleSelected(chosen);
}
