/*
 * Shows the user's accounts as grouped rows under cards of totals, with an app bar and swipe
 * actions. The presenter holds the figures as an AssetStat; showList() builds the bar, the cards
 * and the rows anew from it, for instance when a switch changes. Rows are plain items in _model,
 * and a click or menu on one comes back as a row number to openRow() or openRowMenu(). Other pages
 * are mostly reached through the optional functions in assetDoors(), which are tested before use.
 * Callbacks that can outlast the page hold a QPointer to it.
 */
#include "ui/asset/preview/asset_list_page.h"

#include "core/account_manager.h"
#include "core/api_configs.h"
#include "generated/s.h"
#include "logic/doors/asset_doors.h"
#include "logic/state/home_state_provider.h"
#include "responsive/responsive.h"
#include "ui/asset/credit/grace_period_presenter.h"
#include "ui/asset/credit/grace_period_widgets.h"
#include "ui/asset/preview/asset_list_rows.h"
#include "ui/asset/preview/asset_top_header_widget.h"
#include "ui/parts/currency/currency_views.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/app_theme_builders.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/lifecycle/page_lifecycle_listener.h"
#include "ui/widget/list/item_swipe_controller.h"
#include "ui/widget/refreshbutton/zv_refresh_appbar_button.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "ui/widget/text/themed_label.h"
#include "utils/crash/detach.h"
#include "utils/currency_helper.h"
#include "utils/events.h"
#include "utils/zv_money_formatter.h"

#include <QCoroTask>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace asset_list_page_impl {

// Puts the base currency sign before the figure without converting it, so the amount has to be in
// the base currency already.
QString baseAmount(Money m) { return CurrencyHelper::getBaseCurrencySign() + date_utils::formatMoney(m.value()); }

bool amountVisible() { return home_providers::assetAmountVisibleProvider().value(); }

} // namespace asset_list_page_impl

using namespace asset_list_page_impl;

AssetListPage::AssetListPage(Options o, QWidget* parent)
    : BasePage(parent), _o(o), _presenter(new AssetListPresenter(this, this)) {
    setObjectName(QStringLiteral("assetListPage"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(S::of().asset_title());
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // In a pager the page has no bar of its own; _bar stays unset and rebuildBar() returns at
    // once.
    if (!_o.inPager) {
        _bar = app_theme::buildAppBar(S::of().asset_title(), {.centerTitle = true, .tapScrollToTop = true});
        col->addWidget(_bar);
    }
    _model = new AssetListModel(this);
    _delegate = new AssetListDelegate(this);
    _list = new RefreshListView({});
    QAbstractItemView* view = _list->listView();
    view->setObjectName(ZVAppBar::kPrimaryScrollName);
    view->setAccessibleName(S::of().asset_title());
    const int side = metrics::space::l;
    // Swipes and the row menu share this controller, and both get their choices from actionsFor().
    // It works with view indexes, while _model counts only the list's items, so an index is turned
    // into an item row through RowRole.
    _swipe = new ItemSwipeController(
        view,
        {.actions =
             [this](const QModelIndex& i) {
                 const QVariant row = i.data(AssetListModel::RowRole);
                 const AssetListItem* it = row.isValid() ? _model->at(row.toInt()) : nullptr;
                 return it && it->asset ? actionsFor(*it->asset) : QList<SwipeAction>();
             },
         .widthRatio =
             [this](const QModelIndex& i) {
                 const AssetListItem* it = _model->at(i.data(AssetListModel::RowRole).toInt());
                 return Responsive::getAssetItemSlideRatio(this, it && it->asset && it->asset->status != Asset::Shown);
             },
         .rowRect = [view, side](const QModelIndex& i) { return view->visualRect(i).adjusted(side, 0, -side, 0); },
         .keyRole = AssetListModel::KeyRole});
    _delegate->setView(view, _swipe);
    col->addWidget(_list, 1);

    QPointer<AssetListPage> self(this);
    _lifecycle = new PageLifecycleListener(
        [self](qint64 away) {
            if (self) self->_presenter->onResumed(away);
        },
        {}, this);
    // Connected with the page as context, so Qt drops it when the page goes. The eye button relies
    // on it: its tap only flips the value, and this redraws.
    connect(&home_providers::assetAmountVisibleProvider(), &StateNode::changed, this, [this] { showList(); });
    // Kept because rebuildRows() reads the switch through _graceSwitch, so it has to be set before
    // the first rebuildRows() at the end of the constructor.
    _graceSwitch = home_providers::gracePeriodSwitchProvider().watch(this, [self] {
        if (self) self->showList();
    });
    watchMultiCurrency();
    rebuildBar();
    rebuildRows();
}

AssetListPage::~AssetListPage() = default;

void AssetListPage::watchMultiCurrency() {
    QPointer<AssetListPage> self(this);
    const QString uid = AccountManager::instance().getLoginUserId();
    // The switch is kept per user. If the node already watched is this user's, a second watch
    // would read the rows twice for one change; after a change of account the node differs and is
    // watched anew.
    if (_multiCurrency && _multiCurrency == home_providers::multiCurrencyProvider().get(uid)) return;
    // The rows' amounts name their currencies only with several currencies: read them again.
    _multiCurrency = home_providers::multiCurrencyProvider().watch(this, uid, [self] {
        if (self) self->_presenter->refreshLocal();
    });
}

std::optional<BaseState::Handlers> AssetListPage::initEventBus() {
    QPointer<AssetListPage> self(this);
    // Local changes refresh with force false, assetRefreshForce and a change of account with true.
    // The task is detached because nothing here waits for its end.
    auto refresh = [self](bool force) {
        if (self) detach(self->_presenter->doRefresh(force), "refresh assets");
    };
    return Handlers()
        .on(events::assetSubmit, [refresh](const Asset&) { refresh(false); })
        .on(events::assetRefreshLocal, [refresh] { refresh(false); })
        .on(events::installRefreshLoc, [refresh] { refresh(false); })
        .on(events::assetGroupChanged, [refresh] { refresh(false); })
        .on(events::assetRefreshForce, [refresh] { refresh(true); })
        .on(events::gracePeriodRefresh,
            [self] {
                // Only drawn again: rebuildRows() loads the grace periods itself, so the accounts
                // need no refresh.
                if (self) self->showList();
            })
        .on(events::accountChange, [self, refresh](bool) {
            if (!self) return;
            // Brings the switch to the new account's setting before the rows are next built, since
            // rebuildRows() decides on the analysis card by it. The bar is rebuilt because its
            // actions depend on being signed in.
            home_providers::balanceSheetSwitchProvider().get()->set(UserApiConfigs::isAssetRecordOpened());
            self->watchMultiCurrency();
            self->rebuildBar();
            refresh(true);
        });
}

void AssetListPage::onStart() {
    setFocus(Qt::OtherFocusReason);
    QPointer<AssetListPage> self(this);
    // After the first frame, so the page shows its stored rows before the server answers.
    QTimer::singleShot(0, this, [self] {
        if (self) detach(self->_presenter->doRefresh(true), "refresh assets");
    });
}

// Still in its window, even while another page covers it (a form opened over the phone's tab):
// a refresh it hears then is not lost.
bool AssetListPage::isPageShown() const { return window() && window()->isVisible(); }

void AssetListPage::setRefreshing(bool refreshing) { _refreshing = refreshing; }

void AssetListPage::showList() {
    rebuildBar();
    rebuildRows();
}

// Builds a full new set of actions before it takes the old ones out. Signed out, only the eye and,
// where its door is set, the add action remain; refresh and more are for signed-in users.
void AssetListPage::rebuildBar() {
    if (!_bar) return;
    const S& s = S::of();
    const bool signedIn = _presenter->signedIn();
    QList<QWidget*> actions;
    QPointer<AssetListPage> self(this);
    const bool visible = amountVisible();
    auto* eye = new ZVBarIconButton({.glyph = visible ? QStringLiteral("visibility") : QStringLiteral("visibility_off"),
                                     .tooltip = visible ? s.hide_amount() : s.show_amount(),
                                     .onTap =
                                         [] {
                                             auto& p = home_providers::assetAmountVisibleProvider();
                                             p.set(!p.value());
                                         },
                                     .size = metrics::size::iconLarge});
    eye->setObjectName(QStringLiteral("amountEye"));
    eye->setAccessibleName(visible ? s.hide_amount() : s.show_amount());
    actions << eye;
    if (signedIn) {
        auto* refresh = new ZVRefreshAppBarButton({.onRefresh = [self] {
            if (self) detach(self->_presenter->doRefresh(true), "refresh assets");
        }});
        refresh->setObjectName(QStringLiteral("assetRefresh"));
        actions << refresh;
    }
    if (assetDoors().addAsset) {
        QWidget* add = ZVAppBar::buildSimpleBarAction(this,
                                                      [self] {
                                                          // The add action is shown to signed-out users too,
                                                          // so the login is checked at the tap.
                                                          if (self && AccountManager::instance().checkLogin())
                                                              assetDoors().addAsset(self);
                                                      },
                                                      {.icon = QStringLiteral("add"), .tooltips = s.asset_add()});
        add->setObjectName(QStringLiteral("assetAdd"));
        actions << add;
    }
    if (signedIn) {
        QWidget* more =
            ZVAppBar::buildSimpleBarAction(this,
                                           [self] {
                                               if (self) self->showMoreDialog();
                                           },
                                           {.icon = QStringLiteral("more_horiz"), .tooltips = s.common_more()});
        more->setObjectName(QStringLiteral("assetMore"));
        actions << more;
    }
    // The old actions leave the bar at once, so they are neither painted nor found any more.
    for (QWidget* old : std::as_const(_barActions)) {
        if (!old) continue;
        old->hide();
        old->setParent(nullptr);
        // Deleted later, not at once: a tap on the eye can lead here from that button's own
        // handler, which must still be able to return.
        old->deleteLater();
    }
    _barActions.clear();
    for (QWidget* a : actions)
        _barActions << a;
    _bar->setActions(actions);
}

// The label may outlive the empty state, so it is handed out only while the model has no rows.
QWidget* AssetListPage::guide() const { return _model->rowCount() == 0 ? _guide.data() : nullptr; }

QAbstractItemView* AssetListPage::listView() const { return _list->listView(); }

// Turns an item row into the view's index. The view's model can hold entries that are not items,
// so the two counts can differ: with two cards ahead of the rows, item 0 would be view row 2. The
// search goes one by one and gives an invalid index when the item is not there, so callers have to
// check.
QModelIndex AssetListPage::rowIndex(int row) const {
    const QAbstractItemModel* m = listView()->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        const QModelIndex i = m->index(r, 0);
        if (const QVariant v = i.data(AssetListModel::RowRole); v.isValid() && v.toInt() == row) return i;
    }
    return {};
}

QList<AssetListRow> AssetListPage::shownRows() const {
    QList<AssetListRow> out;
    for (const AssetListItem& it : _model->items()) {
        AssetListRow r{.name = it.name, .amount = it.amount, .open = it.open};
        switch (it.kind) {
        case AssetListItem::Kind::Header: r.kind = AssetListRow::Kind::Header; break;
        case AssetListItem::Kind::Grace: r.kind = AssetListRow::Kind::Grace; break;
        case AssetListItem::Kind::Installment:
            r.kind = AssetListRow::Kind::Installment;
            // The installment item is put in the model without a name, so the title is filled in
            // here.
            r.name = S::of().installment_list_title();
            break;
        case AssetListItem::Kind::Account:
            r.kind = AssetListRow::Kind::Account;
            r.assetId = it.asset->id;
            // actionsFor() is not const, but it only builds the list; no action runs here.
            for (const SwipeAction& a : const_cast<AssetListPage*>(this)->actionsFor(*it.asset))
                r.actions << a.text;
            break;
        }
        out << r;
    }
    return out;
}

// Hide or unhide is there for every account; edit, delete and sort only when their door is set.
// The handlers keep their own copy of the asset, because the row may be rebuilt before they run,
// and those that use a door test it again at that time.
QList<SwipeAction> AssetListPage::actionsFor(const Asset& asset) {
    const S& s = S::of();
    const AssetDoors& doors = assetDoors();
    QPointer<AssetListPage> self(this);
    QList<SwipeAction> actions;
    if (doors.edit)
        actions << SwipeAction{s.common_edit(), SwipeAction::Tone::Edit, [self, asset] {
                                   if (self && assetDoors().edit) assetDoors().edit(self, asset);
                               }};
    if (doors.remove)
        actions << SwipeAction{s.common_delete(), SwipeAction::Tone::Destructive, [self, asset] {
                                   if (self && assetDoors().remove) assetDoors().remove(self, asset, [] {});
                               }};
    // After the menu or the pane has closed: hiding rebuilds the rows, this one included.
    actions << SwipeAction{asset.status != Asset::Shown ? s.asset_cancel_hide() : s.asset_hide(),
                           SwipeAction::Tone::Edit, [self, asset] {
                               QTimer::singleShot(0, self, [self, asset] {
                                   if (self) self->_presenter->askHide(asset);
                               });
                           }};
    if (doors.sort)
        actions << SwipeAction{s.common_sort(), SwipeAction::Tone::Edit, [self, asset] {
                                   if (!self || !assetDoors().sort) return;
                                   // An account without a group passes only its type; one in a
                                   // group passes the group id as well. The name is looked up in
                                   // the presenter's groups and keeps its default when none has
                                   // that id.
                                   AssetSortArgs args{.type = asset.type};
                                   if (asset.groupId && !asset.groupId->isEmpty()) {
                                       args.groupId = *asset.groupId;
                                       for (const AssetGroup& g : self->_presenter->groups()) {
                                           if (g.id == args.groupId) args.groupName = g.name;
                                       }
                                   }
                                   assetDoors().sort(self, args);
                               }};
    return actions;
}

// A click, Enter or Space on a row: an account opens its details, a header opens or closes its
// group, the grace and installment lines open their pages.
void AssetListPage::openRow(int row) {
    const AssetListItem* it = _model->at(row);
    if (!it) return;
    QPointer<AssetListPage> self(this);
    switch (it->kind) {
    case AssetListItem::Kind::Header: _presenter->toggle(it->item); break;
    case AssetListItem::Kind::Account:
        if (assetDoors().details) assetDoors().details(self, *it->asset);
        break;
    case AssetListItem::Kind::Grace: GracePeriodListPage::open(this); break;
    case AssetListItem::Kind::Installment:
        if (assetDoors().installments) assetDoors().installments(self);
        break;
    }
}

// The menu key or a right click on an account: its swipe actions as a menu, at the pointer or
// at the row.
void AssetListPage::openRowMenu(int row) {
    const QModelIndex i = rowIndex(row);
    if (!i.isValid()) return;
    QAbstractItemView* view = listView();
    const QRect box = view->visualRect(i);
    const QPoint pointer = view->viewport()->mapFromGlobal(QCursor::pos());
    // visualRect() counts from the viewport, so the pointer is mapped there for the test. With the
    // menu key the pointer may be anywhere; when it is outside the row, the menu opens at the
    // row's centre.
    const QPoint at = box.contains(pointer) ? QCursor::pos() : view->viewport()->mapToGlobal(box.center());
    _swipe->openMenu(i, at);
}

// Builds the cards, flattens stat.items into rows, hands both to the list, then puts back the
// current row and the Tab order. The cards are new each time, so a pointer to one must not be kept
// across a rebuild.
void AssetListPage::rebuildRows() {
    const S& s = S::of();
    const AssetStat& stat = _presenter->stat();
    const bool visible = amountVisible();
    QPointer<AssetListPage> self(this);
    QAbstractItemView* view = listView();
    // Read before the model changes. The key is kept, not the row number, because numbers shift:
    // closing a group of two accounts moves each later row up by two.
    const QVariant currentKey = view->currentIndex().data(AssetListModel::KeyRole);

    QList<QWidget*> cards;
    _header =
        new AssetTopHeaderWidget(stat, {.amountVisible = visible,
                                        .onTotalAssets =
                                            [self] {
                                                if (!self) return;
                                                // The figures are read at the tap, not captured
                                                // here, so the sheet shows the stat of that moment.
                                                const AssetStat& st = self->_presenter->stat();
                                                CurrencySetDetailSheet::open(self, st.assetSet->sums(),
                                                                             st.priceMap.value_or(CurrencyPriceMap()));
                                            },
                                        .onTotalDebt =
                                            [self] {
                                                if (self) self->showTotalDebtDialog();
                                            }});
    cards << _header;
    // Cleared first, so it does not point to the card of an earlier build when the entry is
    // switched off or nobody is signed in.
    _debtLoan = nullptr;
    if (_presenter->signedIn() && home_providers::openDebtLoanEntryProvider().get()->value()) {
        std::function<void(int)> open;
        if (assetDoors().debtLoanHome)
            open = [self](int stype) {
                if (self && AccountManager::instance().checkLogin() && assetDoors().debtLoanHome)
                    assetDoors().debtLoanHome(self, stype);
            };
        _debtLoan = new DebtLoanEntryWidget(stat, visible, open);
        cards << _debtLoan;
    }
    if (_presenter->signedIn() && assetDoors().analysisCard &&
        home_providers::balanceSheetSwitchProvider().get()->value())
        cards << assetDoors().analysisCard(stat);

    const double r = metrics::radius::m;
    QList<AssetListItem> rows;
    // stat.items is one flat list of headers and accounts. One pass is enough, as each entry says
    // itself whether it is visible, and an account whether it is the last of its group.
    for (int i = 0; i < stat.items.size(); ++i) {
        const AssetItem& item = stat.items[i];
        if (item.isHeader()) {
            // Debts and loans get no rows, neither this header nor the accounts further down; the
            // card above stands for them when its switch is on.
            if (item.type && *item.type == Asset::DebtLoan) continue;
            AssetListItem h;
            h.kind = AssetListItem::Kind::Header;
            // The index in stat.items, which toggle() needs; it is not the row number. With a
            // closed group at item 0 and its two accounts at 1 and 2, the next header is item 3
            // but row 1.
            h.item = i;
            h.name = item.getName();
            if (!stat.needConvertCurrency() && item.currencySet) {
                const CurrencyPriceMap* prices = stat.priceMap ? &*stat.priceMap : nullptr;
                h.amount = CurrencyHelper::getCommonCurrencySign() +
                           date_utils::formatMoney(Money::of(item.currencySet->getMoneyInBase(prices)).value());
            }
            // The stars go in even where no sum was set above, so a hidden header looks the same
            // with or without one.
            if (!visible) h.amount = QStringLiteral("******");
            h.amountVisible = visible;
            h.open = item.visible;
            h.gapAbove = !rows.isEmpty();
            // Rounded all round while collapsed, at the top while its rows follow.
            h.corners = item.visible ? RoundCorners{r, r, 0, 0} : RoundCorners{r, r, r, r};
            rows << h;
            // The grace and installment lines go straight under a header that shows credit info,
            // before its accounts, and only while the group is open.
            if (!item.showCreditInfo || !item.visible) continue;
            // load() is told false when signed out or with the switch off. No list and an empty
            // list both mean no grace line.
            const std::optional<QList<GracePeriod>> periods =
                grace_period::load(_presenter->signedIn() && _graceSwitch->value());
            if (periods && !periods->isEmpty()) {
                AssetListItem g{.kind = AssetListItem::Kind::Grace, .bottomLine = true};
                const std::optional<GracePeriod> best = grace_period::todaysBest(*periods);
                g.name = best ? best->asset.name : QString();
                g.amount = grace_period::entryDays(*periods);
                rows << g;
            }
            if (stat.totalInstallment > Money()) {
                AssetListItem plans{.kind = AssetListItem::Kind::Installment,
                                    .amount = visible ? date_utils::formatMoney(stat.totalInstallment.value())
                                                      : QStringLiteral("******"),
                                    .amountVisible = visible,
                                    .bottomLine = true};
                rows << plans;
            }
            continue;
        }
        if (!item.visible || item.asset->type == Asset::DebtLoan) continue;
        AssetListItem a = AssetListItem::account(*item.asset, visible);
        // The last account closes the box its header opened. An open group of two gives a header
        // with round top corners, a square account with a line under it, and one with round bottom
        // corners and no line.
        a.corners = item.asset->isLastInGroup ? RoundCorners{0, 0, r, r} : RoundCorners{};
        a.bottomLine = !item.asset->isLastInGroup;
        rows << a;
    }
    _model->setItems(std::move(rows));

    const int gap = metrics::space::m;
    _list->setOptions({.headerBuilder = [cards, gap](const QWidget*, int i) -> QWidget* {
                           // Each card with the gap under it.
                           auto* box = new QWidget;
                           auto* l = new QVBoxLayout(box);
                           l->setContentsMargins(0, 0, 0, gap);
                           // The layout makes the box the card's parent. A card is made once per
                           // rebuild, so asking twice for the same index would move it out of its
                           // first box.
                           l->addWidget(cards.value(i));
                           return box;
                       },
                       .headerCount = int(cards.size()),
                       .model = _model,
                       .delegate = _delegate,
                       .emptyView =
                           [this, s] {
                               auto* box = new QWidget;
                               auto* l = new QVBoxLayout(box);
                               l->setContentsMargins(0, metrics::space::xl, 0, 0);
                               auto* guide = themedLabel(s.asset_close_guide(), textformat::bodySmall, true);
                               guide->setObjectName(QStringLiteral("assetCloseGuide"));
                               guide->setAlignment(Qt::AlignCenter);
                               l->addWidget(guide);
                               _guide = guide;
                               return box;
                           },
                       .padding = QMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::l),
                       .onItemClick =
                           [self](int row) {
                               if (self) self->openRow(row);
                           },
                       .onItemMenu =
                           [self](int row) {
                               if (self) self->openRowMenu(row);
                           }});
    // The keyboard stays on the row it was on (a header it opened or closed).
    if (currentKey.isValid()) {
        const QAbstractItemModel* m = view->model();
        for (int row = 0; row < m->rowCount(); ++row) {
            const QModelIndex i = m->index(row, 0);
            if (i.data(AssetListModel::KeyRole) == currentKey) {
                view->setCurrentIndex(i);
                break;
            }
        }
    }
    // The cards' controls come before the rows in Tab order.
    QWidget* last = nullptr;
    // Finds the last control in the cards that takes Tab; a card can take it itself or through its
    // children. With none, the Tab order is left alone. setTabOrder() needs both widgets in one
    // window, so this cannot run before the cards are in the list.
    for (QWidget* c : std::as_const(cards)) {
        if (c->focusPolicy() & Qt::TabFocus) last = c;
        for (QWidget* w : c->findChildren<QWidget*>())
            if (w->focusPolicy() & Qt::TabFocus) last = w;
    }
    if (last) QWidget::setTabOrder(last, view);
}

void AssetListPage::confirmHide(const Asset&, std::function<void()> confirmed) {
    const S& s = S::of();
    // The asset is not used, so the text is the same for each account. confirmed is handed on as
    // the confirm callback, and the method does not wait for the user's choice.
    detach(
        platform_utils::showDialogReact(this, s.asset_hide(), s.asset_hide_tips(),
                                        {.confirmCallback = std::move(confirmed), .confirmText = s.common_confirm()}),
        "hide asset dialog");
}

void AssetListPage::showMoreDialog() {
    const S& s = S::of();
    QList<SimpleDialogChoice> rows;
    QPointer<AssetListPage> self(this);
    if (assetDoors().hiddenAssets)
        rows << SimpleDialogChoice{s.asset_title_hide(), [self] {
                                       if (self && assetDoors().hiddenAssets) assetDoors().hiddenAssets(self);
                                   }};
    const bool debtOpen = home_providers::openDebtLoanEntryProvider().get()->value();
    // The choice names the opposite of the present state, and the tap sets that opposite even if
    // the switch changed meanwhile. It goes to the provider, which rebuildRows() reads, and to the
    // user configs. The constructor sets no watch on this switch, so showList() has to be called
    // here; both values are set even when the page has gone.
    rows << SimpleDialogChoice{debtOpen ? s.debtloan_disabled() : s.debtloan_enabled(), [self, debtOpen] {
                                   home_providers::openDebtLoanEntryProvider().get()->set(!debtOpen);
                                   UserApiConfigs::saveConfigs(nlohmann::ordered_json{{"open_debt_loan", !debtOpen}});
                                   if (self) self->showList();
                               }};
    if (assetDoors().assetGroups)
        rows << SimpleDialogChoice{s.asset_group_manage_short(), [self] {
                                       if (self && assetDoors().assetGroups) assetDoors().assetGroups(self);
                                   }};
    showSimpleOptionsDialog(this, s.common_more(), std::nullopt, rows);
}

void AssetListPage::showTotalDebtDialog() {
    const S& s = S::of();
    const AssetStat& stat = _presenter->stat();
    // Two lines, both in the base currency: the total debt, then the credit card total.
    // getTotalCredit() is wrapped by Money::of() because baseAmount() takes a Money, which
    // totalDebt already is.
    const QString text = s.title_total_debt() + QStringLiteral(": ") + baseAmount(stat.totalDebt) +
                         QStringLiteral("\n") + s.credit_card_title() + QStringLiteral(": ") +
                         baseAmount(Money::of(stat.getTotalCredit()));
    detach(platform_utils::showDialogReact(this, s.asset_total_debt(), text,
                                           {.confirmText = s.common_close(), .withCancel = false}),
           "total debt dialog");
}
