/*
 * Runs the account picker sheet and paints the round account icon. Without a stored display mode
 * the sheet shows one row that asks for grid or list and loads no accounts; chooseMode() stores
 * the answer and starts the load. Local rows and server rows pass through the same filter, and
 * buildRow() turns them into one row per item in a list or a single widget in a grid. Rows and
 * title actions call back through a QPointer, so a late tap on a closed sheet does nothing.
 */
#include "ui/parts/asset/choose_asset_sheet_widget.h"

#include "core/account_manager.h"
#include "generated/s.h"
#include "logic/doors/picker_doors.h"
#include "responsive/responsive.h"
#include "ui/base/clear_layout.h"
#include "ui/icons/icon_set.h"
#include "ui/icons/icon_view.h"
#include "ui/parts/asset/asset_grid_widget.h"
#include "ui/parts/asset/asset_rows.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/elided_label.h"
#include "ui/widget/empty/empty_list_hint_widget.h"
#include "ui/widget/focus/arrow_focus_group.h"
#include "ui/widget/listtile/zv_listtile.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/text/themed_label.h"
#include "utils/crash/detach.h"
#include "utils/currency_helper.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

// Only the size is fixed here; glyph and colours are looked up at every paint, so a repaint is
// enough after a theme change.
AssetIconWidget::AssetIconWidget(const std::optional<Asset>& asset, int size, QWidget* parent)
    : QWidget(parent), _asset(asset), _size(size) {
    setFixedSize(size, size);
    AppTheme::watch(this, [this] { update(); });
}

// The fallback picture, by type alone; paintIcon() prefers the account's own icon when the table
// knows it.
QString AssetIconWidget::glyphOf(const Asset& asset) {
    switch (asset.type) {
    case Asset::Credit: return QStringLiteral("credit_card");
    case Asset::Recharge: return QStringLiteral("card_membership");
    case Asset::Invest: return QStringLiteral("show_chart");
    default: return QStringLiteral("account_balance_wallet");
    }
}

void AssetIconWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintIcon(p, QRectF(rect()), _asset);
}

void AssetIconWidget::paintIcon(QPainter& p, const QRectF& box, const std::optional<Asset>& asset) {
    const ThemeData& t = AppTheme::current();
    // The painter belongs to the caller, so its state is put back on both ways out, including the
    // early return below.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The ring's pen is 1.5 wide and reaches 0.75 beyond its path; the inset of 1 keeps it from
    // being cut at the edge.
    const QRectF r = box.adjusted(1, 1, -1, -1);
    // No account is drawn as a faint empty ring, without a glyph.
    if (!asset) {
        QColor faint = t.hintColor;
        faint.setAlphaF(0.3);
        p.setPen(QPen(faint, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r);
        p.restore();
        return;
    }
    // The account's own picture by its name in the icon table, else the glyph of its type.
    QString glyph = glyphOf(*asset);
    QColor tint = t.scheme.secondary;
    if (asset->icon && !asset->icon->isEmpty()) {
        // A name the table does not know, or an entry without a glyph, leaves both the type's
        // glyph and the secondary colour in place.
        if (const std::optional<IconSet::Asset> entry = IconSet::asset(*asset->icon);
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
    // The glyph takes 60 percent of the box around its centre: 19.2 in a box of 32.
    const double g = box.width() * 0.6;
    IconSet::paint(p, QRectF(box.center().x() - g / 2, box.center().y() - g / 2, g, g), glyph, tint);
    p.restore();
}

namespace choose_asset_sheet_widget {
constexpr int kRowsShownAtOnce = 5;
constexpr int kNoneIcon = 28;

// The hint colour is painted into the image here, so an icon already made keeps it until it is
// built again.
QIcon glyphIcon(const QString& glyph) {
    return QIcon(QPixmap::fromImage(IconSet::render(glyph, metrics::size::icon, AppTheme::current().hintColor, 2)));
}

QWidget* noneIcon() {
    return new AssetPictureView(QStringLiteral("assets/icons/ic_asset_none.svg"), QSize(kNoneIcon, kNoneIcon));
}
} // namespace choose_asset_sheet_widget

// The base is initialised before _o, so o can still be read for the title and the hint before it
// is moved.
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
    setObjectName(QStringLiteral("chooseAssetSheet"));
    setFocusPolicy(Qt::StrongFocus);
    _title = _o.title.value_or(S::of().choose_asset_for_outcome());
    // Preselected ids or a multi-select callback switch the mode on by themselves. Both checks
    // must come before _mode is set, which depends on the result.
    if (!_o.multipleSelects.isEmpty()) _o.multiple = true;
    if (_o.onMultipleSelected) _o.multiple = true;
    // Multi-select is always a list; otherwise the user's stored mode, none until chosen.
    _mode = _o.multiple ? std::optional<int>(ChooseAssetSheetLogic::kList) : ChooseAssetSheetLogic::storedMode();
    _arrows = new ArrowFocusGroup(this);
    // The rows load after the sheet has been measured: it keeps room for its title and a few
    // accounts from the start, and scrolls beyond them.
    setMinimumHeight(metrics::size::rowTwoLine * (1 + choose_asset_sheet_widget::kRowsShownAtOnce));
}

std::optional<BaseState::Handlers> ChooseAssetSheetWidget::initEventBus() {
    // Nothing is loaded while the mode is being chosen, and chooseMode() loads afterwards anyway,
    // so an event in between can be dropped.
    auto reload = [this] {
        if (!choosingMode()) detach(loadData(), "accounts");
    };
    // An open sheet follows balances moved by a bill written meanwhile.
    return Handlers()
        .on(events::assetSubmit, [reload](const Asset&) { reload(); })
        .on(events::assetRefreshLocal, reload);
}

void ChooseAssetSheetWidget::onStart() {
    // The mode choice shows neither a spinner nor an empty hint.
    if (choosingMode()) setLoading(false);
    AbsListSheetState<ChooseAssetItem>::onStart();
    setFocus(Qt::OtherFocusReason);
}

// Held back during the mode choice; chooseMode() calls loadData() itself once there is an answer.
void ChooseAssetSheetWidget::startLoading() {
    if (choosingMode()) return;
    AbsListSheetState<ChooseAssetItem>::startLoading();
}

// The base's title goes into a box of its own, so that refreshTitle() can swap it later while the
// box keeps its place in the sheet.
QWidget* ChooseAssetSheetWidget::buildTitle(const QString& title, const std::optional<QString>& subTitle) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("chooseAssetTitle"));
    _titleBox = new QVBoxLayout(box);
    _titleBox->setContentsMargins(0, 0, 0, 0);
    _titleBox->setSpacing(0);
    _titleBox->addWidget(AbsListSheetState<ChooseAssetItem>::buildTitle(title, subTitle));
    return box;
}

void ChooseAssetSheetWidget::refreshTitle() {
    if (!_titleBox) return;
    // The old title has to go first, or the new one would be stacked under it.
    kit::clearLayout(_titleBox);
    _titleBox->addWidget(AbsListSheetState<ChooseAssetItem>::buildTitle(_title, std::nullopt));
}

// The order of the checks sets the priority: no actions during the mode choice, then the caller's
// own actions, even in multi-select, and only then the toggle and the add button.
QList<ActionItem> ChooseAssetSheetWidget::buildActions() {
    if (choosingMode()) return {};
    if (!_actions.isEmpty()) return _actions;
    if (_o.multiple) return {};
    const S& s = S::of();
    QPointer<ChooseAssetSheetWidget> self(this);
    // Reading _mode is fine here because the mode choice has already returned above.
    const bool grid = *_mode == ChooseAssetSheetLogic::kGrid;
    ActionItem toggleMode;
    // The icon and its label name the mode in use, not the one a tap leads to.
    toggleMode.icon =
        choose_asset_sheet_widget::glyphIcon(grid ? QStringLiteral("grid_view") : QStringLiteral("view_list"));
    toggleMode.semanticLabel = grid ? s.choose_asset_mode_grid() : s.choose_asset_mode_list();
    toggleMode.noBorder = true;
    toggleMode.onPressed = [self] {
        if (self) self->switchShowMode();
    };
    ActionItem add;
    add.text = s.common_add();
    add.highlighted = true;
    add.onPressed = [self] {
        if (self) self->chooseAssetAddType();
    };
    return {toggleMode, add};
}

QList<QWidget*> ChooseAssetSheetWidget::titleActions() const {
    QList<QWidget*> out;
    if (!_titleBox) return out;
    // Visibility is asked relative to the title box, so the answer does not depend on the sheet
    // being on screen, and a hidden title is passed over.
    for (auto* title : _titleBox->parentWidget()->findChildren<SheetTitleWidget*>())
        if (title->isVisibleTo(_titleBox->parentWidget()) && title->actionRow())
            for (QWidget* w : title->actionRow()->findChildren<QWidget*>(QStringLiteral("sheetAction")))
                out << w;
    return out;
}

void ChooseAssetSheetWidget::chooseMode(int mode) {
    // Has to be read before _mode is set, as the first choice is told apart by the mode still
    // missing.
    const bool first = choosingMode();
    _mode = mode;
    ChooseAssetSheetLogic::storeMode(mode);
    refreshTitle();
    // The first choice has no rows yet, so it needs a load after the question is taken away.
    if (first) {
        rebuild();
        detach(loadData(), "accounts");
        return;
    }
    // A later switch lays out the items already loaded and asks for no new ones. It waits until
    // the current event has ended, and the timer is dropped if the sheet is destroyed first.
    QTimer::singleShot(0, this, [this] { rebuild(); });
}

void ChooseAssetSheetWidget::switchShowMode() {
    // Multi-select is fixed to the list, and without a mode there is nothing to switch from.
    if (_o.multiple || !_mode) return;
    chooseMode(ChooseAssetSheetLogic::switchedMode(*_mode));
}

// Does nothing when no newAsset door has been set.
void ChooseAssetSheetWidget::chooseAssetAddType() {
    if (pickerDoors().newAsset) pickerDoors().newAsset(this);
}

// The number of widgets to build, not of accounts: 12 items are 12 rows in a list but one in a
// grid, and an empty grid has none.
int ChooseAssetSheetWidget::itemCount() const {
    if (choosingMode()) return 1;
    if (*_mode == ChooseAssetSheetLogic::kGrid) return items().isEmpty() ? 0 : 1;
    return AbsListSheetState<ChooseAssetItem>::itemCount();
}

QWidget* ChooseAssetSheetWidget::buildRow(int index) {
    // Index 0 marks the start of a new build: the arrow group and the pointers still refer to the
    // previous widgets and are dropped. Rows therefore have to be built from 0 upwards, or the
    // group would lose rows it has just taken in.
    if (index == 0) {
        _arrows->clear();
        _grid = nullptr;
        _modeChoice = nullptr;
    }
    if (choosingMode()) return buildModeChoice();
    if (*_mode == ChooseAssetSheetLogic::kGrid) return buildGrid();
    QWidget* row = AbsListSheetState<ChooseAssetItem>::buildRow(index);
    _arrows->add(row);
    return row;
}

QWidget* ChooseAssetSheetWidget::buildModeChoice() {
    const S& s = S::of();
    QPointer<ChooseAssetSheetWidget> self(this);
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("chooseAssetMode"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, metrics::space::l, 0, metrics::space::l);
    col->setSpacing(0);
    QLabel* title = themedLabel(s.choose_asset_mode_title(), textformat::title.bold(), true);
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    const QColor accent = AppTheme::current().scheme.secondary;
    const std::pair<int, QString> options[] = {{ChooseAssetSheetLogic::kGrid, QStringLiteral("grid_view")},
                                               {ChooseAssetSheetLogic::kList, QStringLiteral("view_list")}};
    for (const auto& [mode, glyph] : options) {
        const int m = mode;
        QWidget* option = buildSheetOptionColoredItemWidget(
            {.icon = choose_asset_sheet_widget::glyphIcon(glyph),
             .title = m == ChooseAssetSheetLogic::kGrid ? s.choose_asset_mode_grid() : s.choose_asset_mode_list(),
             .color = accent,
             .onTap =
                 [self, m] {
                     if (self) self->chooseMode(m);
                 },
             .bottomMargin = m == ChooseAssetSheetLogic::kList});
        option->setObjectName(m == ChooseAssetSheetLogic::kGrid ? QStringLiteral("chooseAssetModeGrid")
                                                                : QStringLiteral("chooseAssetModeList"));
        // The options join in the order shown, grid first, which is the order of the arrow group.
        _arrows->add(option);
        col->addWidget(option);
    }
    _modeChoice = box;
    return box;
}

QWidget* ChooseAssetSheetWidget::buildGrid() {
    QPointer<ChooseAssetSheetWidget> self(this);
    // Sections and columns are worked out at this moment; another window width or other items take
    // effect with the next build. A window 800 wide gets 8 columns.
    _grid = new AssetGridWidget({.sections = ChooseAssetSheetLogic::gridSections(items(), _groups),
                                 .columns = ChooseAssetSheetLogic::gridColumns(Responsive::windowSize(this).width()),
                                 .onTap =
                                     [self](const std::optional<Asset>& a) {
                                         if (self && self->_o.onChoose) self->_o.onChoose(a);
                                     },
                                 .onAdd =
                                     [self] {
                                         if (self) self->chooseAssetAddType();
                                     },
                                 .arrows = _arrows});
    return _grid;
}

// Also leaves _groups and _localCount behind for the later steps: needRefresh() reads the count
// and loadFromAPI() the groups, so this has to run before them.
QCoro::Task<std::optional<QList<ChooseAssetItem>>> ChooseAssetSheetWidget::loadFromDB() {
    const QString uid = AccountManager::instance().getLoginUserId();
    const QList<Asset> local = ChooseAssetSheetLogic::loadLocal(uid);
    _groups = ChooseAssetSheetLogic::loadGroups(uid);
    // Counted before the filter: with 5 accounts of which the filter leaves 1, the count stays 5
    // and does not force a refresh.
    _localCount = int(local.size());
    co_return ChooseAssetSheetLogic::filterList(local, _o.filter, _groups);
}

// The rows passed in are ignored, because they are filtered and may hold the "No Account" row;
// _localCount is used instead.
QCoro::Task<bool> ChooseAssetSheetWidget::needRefresh(std::optional<QList<ChooseAssetItem>>) {
    co_return AccountManager::instance().isLogin() && ChooseAssetSheetLogic::needRefresh(_localCount);
}

QCoro::Task<std::optional<QList<ChooseAssetItem>>> ChooseAssetSheetWidget::loadFromAPI() {
    const std::optional<QList<Asset>> remote =
        co_await ChooseAssetSheetLogic::loadFromServer(AccountManager::instance().getLoginUserId());
    // A failed call has to stay none: an empty list would turn into the row that says the user has
    // no account.
    if (!remote) co_return std::nullopt;
    co_return ChooseAssetSheetLogic::filterList(*remote, _o.filter, _groups);
}

QWidget* ChooseAssetSheetWidget::buildItem(const ChooseAssetItem& item, int) {
    const S& s = S::of();
    QPointer<ChooseAssetSheetWidget> self(this);
    auto choose = [self](const std::optional<Asset>& a) {
        if (self && self->_o.onChoose) self->_o.onChoose(a);
    };
    if (item.kind == ChooseAssetItem::Empty)
        return AssetGridWidget::buildEmptyView([self] {
            if (self) self->chooseAssetAddType();
        });
    if (item.kind == ChooseAssetItem::None) {
        auto* tile = new ZVListTile({.leading = choose_asset_sheet_widget::noneIcon(),
                                     .title = s.choose_asset_none(),
                                     .onTap = [choose] { choose(std::nullopt); }});
        tile->setAccessibleName(s.choose_asset_none());
        return tile;
    }
    // Only account rows get this far, and filterList() gives each of them an asset. The copy lets
    // the tap handler work without the item list, which a reload may replace.
    const Asset a = *item.asset;
    std::function<void()> tap = [choose, a] { choose(a); };
    // In multi-select a tap changes the selection instead of choosing, so onChoose is not called
    // for accounts.
    if (_o.multiple)
        tap = [self, a] {
            if (self) self->toggle(a);
        };
    auto* row = new AssetRowWidget(a, {.amountVisible = true, .showHideLabel = true, .onTap = std::move(tap)});
    if (_o.multiple) {
        // The mark is fixed when the row is built; toggle() shows a change by building the rows
        // again.
        const bool on = _o.multipleSelects.contains(a.id);
        auto* check =
            new IconView({.glyph = on ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"),
                          .size = metrics::size::icon,
                          .role = on ? QStringLiteral("secondary") : QStringLiteral("hint")});
        check->setObjectName(on ? QStringLiteral("assetChecked") : QStringLiteral("assetUnchecked"));
        // Added last, so it stands to the right of the amount. This counts on AssetRowWidget using
        // a QHBoxLayout; with another layout the mark would not be placed.
        if (auto* l = qobject_cast<QHBoxLayout*>(row->layout())) l->addWidget(check);
    }
    return row;
}

void ChooseAssetSheetWidget::toggle(const Asset& asset) {
    // remove() tells whether the id was there, so a first tap selects the account and a second one
    // takes it out.
    if (!_o.multipleSelects.remove(asset.id)) _o.multipleSelects.insert(asset.id);
    QList<Asset> chosen;
    // The result follows the order of the list, not of the taps: with 3, 7 and 9 selected and 9
    // and 3 listed, it holds 9, 3. An id that is not listed stays selected but is not reported.
    for (const ChooseAssetItem& item : items())
        if (item.asset && _o.multipleSelects.contains(item.asset->id)) chosen << *item.asset;
    // The tapped row is still on the stack: rows are rebuilt once its event has ended.
    QTimer::singleShot(0, this, [this] { rebuild(); });
    // Called last, with the new selection already in place and no member used afterwards.
    if (_o.onMultipleSelected) _o.onMultipleSelected(chosen);
}
