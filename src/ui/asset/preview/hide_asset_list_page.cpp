/*
 * Shows the hidden accounts in a scrolling column of group headers and swipeable rows, under an
 * app bar with refresh and help buttons. Requests go to the presenter, which changes its AssetStat
 * and calls showList(); that throws the column away and builds it anew from the stat. Refreshes
 * start from the page's start, the pull indicator, the bar button and two asset events. Callbacks
 * kept by row and bar widgets hold a QPointer to the page, because they can fire after it is gone.
 */
#include "ui/asset/preview/hide_asset_list_page.h"

#include "core/goto_handler.h"
#include "generated/s.h"
#include "logic/doors/asset_doors.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/base/clear_layout.h"
#include "ui/parts/asset/asset_rows.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/empty/empty_list_hint_widget.h"
#include "ui/widget/list/swipe_action_row.h"
#include "ui/widget/listtile/zv_tap_row.h"
#include "ui/widget/refreshbutton/zv_refresh_appbar_button.h"
#include "ui/widget/refreshindicator/zv_refresh_indicator.h"
#include "ui/widget/text/themed_label.h"
#include "utils/app_config.h"
#include "utils/crash/detach.h"

#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

HideAssetListPage::HideAssetListPage(QWidget* parent) : BasePage(parent) {
    setObjectName(QStringLiteral("hideAssetListPage"));
    setFocusPolicy(Qt::StrongFocus);
    // Must exist before rebuildActions() and showList() run below, as both ask it for rows. The
    // bar and the body layout have to be in place by then for the same reason.
    _p = std::make_unique<HideAssetListPresenter>(this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    _bar = new ZVAppBar({.title = S::of().asset_title_hide(), .tapScrollToTop = true});
    col->addWidget(_bar);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QString::fromLatin1(ZVAppBar::kPrimaryScrollName));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Without this the viewport would fill itself with its own palette colour and cover the page's
    // background.
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    _body = new QVBoxLayout(body);
    _body->setContentsMargins(metrics::space::m, metrics::space::m, metrics::space::m, metrics::space::xxl);
    _body->setSpacing(0);
    scroll->setWidget(body);
    QPointer<HideAssetListPage> self(this);
    col->addWidget(new ZVRefreshIndicator({.child = scroll,
                                           .onRefresh = [self]() -> QCoro::Task<void> {
                                               if (self) co_await self->_p->_doRefresh(true);
                                           }}),
                   1);
    rebuildActions();
    showList();
}

// Runs before the members are destroyed, the presenter among them; isPageShown() answers from this
// flag.
HideAssetListPage::~HideAssetListPage() { _closed = true; }

void HideAssetListPage::open(QWidget* context) { gotoPage(context, new HideAssetListPage); }

void HideAssetListPage::onStart() {
    setFocus(Qt::OtherFocusReason);
    QPointer<HideAssetListPage> self(this);
    // The presenter reads the database before its first suspension, so the refresh waits for the
    // next turn of the event loop instead of holding up onStart(). It is not forced: stored rows
    // come first, and the server is asked only if needed.
    QTimer::singleShot(0, this, [self] {
        if (self) detach(self->_p->_doRefresh(false), "hidden assets refresh");
    });
}

// Both events lead to the same unforced refresh. The asset that comes with a submit is ignored,
// because the whole list is read again from the database.
std::optional<BaseState::Handlers> HideAssetListPage::initEventBus() {
    auto refresh = [this] { detach(_p->_doRefresh(false), "hidden assets refresh"); };
    return Handlers().on(events::assetRefreshLocal, refresh).on(events::assetSubmit, [refresh](const Asset&) {
        refresh();
    });
}

// Runs on each showList(), since the help button depends on whether there are rows. New buttons
// are made each time, so _refresh and _help are pointed at them here; _help stays null when the
// list is empty.
void HideAssetListPage::rebuildActions() {
    QPointer<HideAssetListPage> self(this);
    QList<QWidget*> actions;
    auto* refresh = new ZVRefreshAppBarButton({.onRefresh = [self] {
        if (self) detach(self->_p->_doRefresh(true), "hidden assets refresh");
    }});
    refresh->setObjectName(QStringLiteral("hiddenRefresh"));
    _refresh = refresh;
    actions << refresh;
    _help = nullptr;
    // With no rows the empty hint in the body opens the same guide, so the bar leaves the button
    // out.
    if (_p->hasRows()) {
        auto* help = new ZVBarIconButton(
            {.glyph = QStringLiteral("help_outline"), .tooltip = S::of().common_help(), .onTap = [self] {
                 if (self) self->openGuide();
             }});
        help->setObjectName(QStringLiteral("hiddenHelp"));
        help->setAccessibleName(S::of().common_help());
        _help = help;
        actions << help;
    }
    _bar->setActions(actions);
}

void HideAssetListPage::openGuide() {
    detach(GotoHandler::instance().openGoto(this, AppConfig::docsUrl(QStringLiteral("/assets/hide_asset.html"))),
           "hidden assets help");
}

void HideAssetListPage::setRefreshing(bool refreshing) {
    if (!_refresh) return;
    if (refreshing)
        _refresh->startRefresh();
    else
        _refresh->stopRefresh();
}

// Wraps one account row in its swipe actions. The callbacks hold a copy of the asset, so they
// don't depend on the presenter's list, which may be replaced while the row is showing. Each door
// is tested twice: here to decide whether the action is offered, and again when it fires, in case
// the door has been unset since.
QWidget* HideAssetListPage::buildRow(const Asset& asset) {
    const S& s = S::of();
    QPointer<HideAssetListPage> self(this);
    std::function<void()> onTap;
    // Other types get an empty onTap and so no details page.
    if ((asset.type == Asset::Credit || asset.isCommon()) && assetDoors().details)
        onTap = [self, asset] {
            if (self && assetDoors().details) assetDoors().details(self, asset);
        };
    auto* row = new AssetRowWidget(asset, {.amountVisible = true, .showHideLabel = false, .onTap = onTap});
    QList<SwipeAction> actions;
    if (assetDoors().edit)
        actions << SwipeAction{s.common_edit(), SwipeAction::Tone::Edit, [self, asset] {
                                   if (self && assetDoors().edit) assetDoors().edit(self, asset);
                               }};
    if (assetDoors().remove)
        actions << SwipeAction{s.common_delete(), SwipeAction::Tone::Destructive, [self, asset] {
                                   if (self && assetDoors().remove) assetDoors().remove(self, asset, [] {});
                               }};
    // The one action that needs no door. It starts on the next turn of the event loop, so the
    // swipe row's handler has returned before any of the change runs.
    actions << SwipeAction{s.asset_cancel_hide(), SwipeAction::Tone::Edit, [self, asset] {
                               QTimer::singleShot(0, self, [self, asset] {
                                   if (self) detach(self->_p->cancelHide(asset), "show asset again");
                               });
                           }};
    // Sorting concerns the hidden accounts of this asset's type, not this one asset, so only the
    // type and status are passed.
    if (assetDoors().sort)
        actions << SwipeAction{s.common_sort(), SwipeAction::Tone::Edit, [self, asset] {
                                   if (self && assetDoors().sort)
                                       assetDoors().sort(self, {.type = asset.type, .status = Asset::Hidden});
                               }};
    auto* swipe = new SwipeActionRow(row, actions, Responsive::getAssetItemSlideRatio(this, true));
    swipe->setProperty("assetId", asset.id);
    swipe->setObjectName(QStringLiteral("hiddenAssetRow"));
    return swipe;
}

// Rebuilds the whole column. _rows and _empty are raw pointers to widgets inside it, so they are
// reset together with the layout; pointers obtained earlier through rows() or emptyHint() must not
// be used after this call.
void HideAssetListPage::showList() {
    _rows.clear();
    kit::clearLayout(_body);
    _empty = nullptr;
    rebuildActions();
    const AssetStat& stat = _p->stat();
    const double r = metrics::radius::m;
    QPointer<HideAssetListPage> self(this);
    if (!_p->hasRows()) {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("hiddenEmpty"));
        auto* v = new QVBoxLayout(box);
        v->setSpacing(metrics::space::s);
        // With stretches of 1 above and 2 below, the hint sits a little above the middle: 300 px
        // of spare height is split into 100 above and 200 below.
        v->addStretch(1);
        auto* hint = new ZVTapRow;
        hint->setBackground(QColor(Qt::transparent));
        hint->setAccessibleName(S::of().asset_hide_empty());
        hint->setOnTap([self] {
            if (self) self->openGuide();
        });
        auto* hv = new QVBoxLayout(hint);
        hv->addWidget(new EmptyListHintWidget({.hint = S::of().asset_hide_empty()}));
        QLabel* guide = themedLabel(S::of().asset_hide_guide(), textformat::bodySmall.in(TextColor::Hint), false);
        QFont f = guide->font();
        f.setUnderline(true);
        guide->setFont(f);
        guide->setAlignment(Qt::AlignCenter);
        hv->addWidget(guide);
        v->addWidget(hint);
        v->addStretch(2);
        _empty = box;
        _body->addWidget(box, 1);
        return;
    }
    bool any = false;
    for (int i = 0; i < stat.items.size(); ++i) {
        const AssetItem& item = stat.items[i];
        if (item.isHeader()) {
            // Space goes only between groups; the first header has nothing above it and gets none.
            if (any) _body->addSpacing(metrics::space::m);
            // The index i is a position in stat.items and is handed back to toggle(). It stays
            // right because the presenter calls showList() whenever it changes the stat, which
            // replaces the headers along with their indexes.
            auto* header = new AssetGroupHeaderWidget(stat, item, true, [self, i] {
                if (self) self->_p->toggle(i);
            });
            // For a header, visible means its group is open. An open header rounds only its top
            // corners so that it joins the rows beneath; a closed one stands alone and rounds all
            // four.
            header->setCorners(item.visible ? RoundCorners{r, r, 0, 0} : RoundCorners{r, r, r, r});
            _rows << header;
            _body->addWidget(header);
            any = true;
            continue;
        }
        // Accounts of a closed group stay in the stat but get no widget.
        if (!item.visible) continue;
        QWidget* row = buildRow(*item.asset);
        if (auto* swipe = qobject_cast<SwipeActionRow*>(row)) {
            if (auto* tap = qobject_cast<ZVTapRow*>(swipe->content())) {
                // Only the last row closes the card. In an open group of three accounts, the first
                // two are square with a dividing line, and the third has rounded bottom corners
                // and no line.
                tap->setCorners(item.asset->isLastInGroup ? RoundCorners{0, 0, r, r} : RoundCorners{});
                tap->setBottomLine(!item.asset->isLastInGroup);
            }
        }
        _rows << row;
        _body->addWidget(row);
        any = true;
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    _body->addStretch(1);
}
