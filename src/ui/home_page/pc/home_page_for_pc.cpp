/*
 * Builds the desktop home: an app bar with the book entry, search, refresh, statistics and
 * new-bill buttons above a body. Signed in, the body holds the dashboard and bill list slots side
 * by side; signed out, it is a scroll area for the welcome card. HomePageForPC::rebuild recreates
 * all of this on account events, while changes of period, category or synced bills only refresh
 * the shared home data. The watched home data in turn decides whether the new-bill button shows.
 * Page and book entry each listen to the event bus on their own.
 */
#include "ui/home_page/pc/home_page_for_pc.h"

#include "bean/billlist/home_page_data_list.h"
#include "bean/book.h"
#include "core/account_manager.h"
#include "core/book_manager.h"
#include "core/crash/crash_catcher.h"
#include "core/sync/sync_state.h"
#include "generated/s.h"
#include "logic/doors/home_parts.h"
#include "logic/doors/home_routes.h"
#include "logic/state/home_data_loader_logic.h"
#include "logic/state/home_period_logic.h"
#include "logic/state/home_state_provider.h"
#include "ui/base/clear_layout.h"
#include "ui/base/first_frame.h"
#include "ui/icons/icon_set.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/image/network_image_cache.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/refreshbutton/zv_refresh_appbar_button.h"
#include "utils/crash/detach.h"
#include "utils/events.h"
#include "utils/kv.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace home_page_for_pc_impl {

constexpr int kCoverSize = 28;
constexpr int kBoxHeight = 36;
constexpr int kSearchWidth = 160;
// Stretch factors: a body 1600 wide gives about 1000 to the dashboard and 600 to the list. At 800
// the list's share would be 300, so its minimum width of 320 takes over.
constexpr int kDashboardShare = 5;
constexpr int kListShare = 3;
// The list and its calendar keep room for their amounts in a narrow window.
constexpr int kListMinWidth = 320;

// sizeHint measures the book name in this format and paintEvent draws with it; kNewBillText is
// used in the same two ways. Measuring and drawing must use one format, or the text no longer fits
// the width asked for.
constexpr TextFormat kEntryText = textformat::body.withWeight(600);
constexpr TextFormat kNewBillText = kEntryText.in(TextColor::OnAccent);
constexpr TextFormat kSearchText = textformat::body.in(TextColor::Hint);

// An empty slot of the home lists, on the page background.
QWidget* emptySlot(const char* name) {
    // Stands in for a slot that nobody registered, so the other half of the body keeps its share
    // of the width.
    auto* w = new QWidget;
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace home_page_for_pc_impl

// ---- BookEntryForPC

BookEntryForPC::BookEntryForPC(QWidget* parent) : PressableWidget(parent) {
    setObjectName(QStringLiteral("bookEntryForPC"));
    setAccessibleName(S::of().a11y_book_entry_button());
    setToolTip(S::of().a11y_book_entry_button());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setRing({.radius = double(metrics::radius::m),
             .inset = QMarginsF(0.5, 0.5, 0.5, 0.5),
             .style = {.color = std::nullopt, .width = 1.5}});
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_tappable) home_routes::open(this, QStringLiteral("book_list"));
    });
    // The handlers capture this and call rebuild; the destructor ends the subscription before the
    // members go away.
    startEventBus();
    rebuild();
    AppTheme::watch(this, [this] { update(); });
}

BookEntryForPC::~BookEntryForPC() { endEventBus(); }

std::optional<BaseState::Handlers> BookEntryForPC::initEventBus() {
    return Handlers()
        .on(events::bookSubmit,
            [this](const Book& b) {
                // An edit to a book other than the current one changes nothing shown here.
                if (b.bookid == BookManager::instance().getCurrentBookId()) rebuild();
            })
        .on(events::accountChange, [this](bool) { rebuild(); })
        // The title follows the book manager's current book.
        .on(events::bookSwitch, [this] { rebuild(); })
        .on(events::bookRefreshLocal, [this](const QList<int>&) { rebuild(); });
}

// Reads account and current book anew, so a handler needs to pass nothing in. Signed out, the
// entry is hidden, has no name or cover and cannot be pressed.
void BookEntryForPC::rebuild() {
    const bool signedIn = AccountManager::instance().isLogin();
    const Book& book = BookManager::instance().currentBook();
    _name = signedIn ? book.name.value_or(S::of().book_default_name()) : QString();
    // Pressable only if the book list has an opener, so that a press never leads nowhere.
    _tappable = signedIn && home_routes::hasOpener(QStringLiteral("book_list"));
    setPressable(_tappable);
    setVisible(signedIn);
    const QString cover = signedIn && !book.isPureCover() ? book.getCover() : QString();
    // Many events end up here without touching the cover; comparing first avoids loading the same
    // image again.
    if (cover != _cover) {
        _cover = cover;
        // Drops the previous book's picture at once, so the placeholder shows while the new one
        // loads.
        _image = {};
        if (!cover.isEmpty()) {
            // The cover is requested in device pixels to stay sharp: 28 logical pixels become 42
            // at a ratio of 1.5 and 56 at 2.
            const int px = qRound(home_page_for_pc_impl::kCoverSize * devicePixelRatioF());
            NetworkImageCache::instance().load(ImageRequest(cover, {px, px}, std::nullopt, Qt::IgnoreAspectRatio), this,
                                               [this](const QImage& img) {
                                                   _image = img;
                                                   update();
                                               });
        }
    }
    // The width depends on the name, so the layout has to ask for sizeHint again; a repaint alone
    // would keep the old width.
    updateGeometry();
    update();
}

// Adds up the pieces in the order paintEvent places them. At this width the text area comes to the
// measured name plus one space::s, so a change to the spacing must be made in both methods.
QSize BookEntryForPC::sizeHint() const {
    using namespace home_page_for_pc_impl;
    return {metrics::space::s * 2 + kCoverSize + metrics::space::s + textWidth(kEntryText, _name) + metrics::space::xs +
                metrics::size::icon + metrics::space::s,
            kBoxHeight};
}

void BookEntryForPC::paintEvent(QPaintEvent*) {
    using namespace home_page_for_pc_impl;
    const ThemeData& t = AppTheme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The same half-pixel inset and radius as the ring set in the constructor, so that the fill
    // and the focus ring share one outline.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(t.cardColor);
    p.drawRoundedRect(box, metrics::radius::m, metrics::radius::m);
    const QRectF coverRect(metrics::space::s, (height() - kCoverSize) / 2.0, kCoverSize, kCoverSize);
    QPainterPath clip;
    clip.addRoundedRect(coverRect, metrics::radius::s, metrics::radius::s);
    // There is no image while a cover is loading, or when the book has a pure cover; a rounded box
    // in the divider colour fills its place.
    if (_image.isNull()) {
        p.fillPath(clip, t.dividerColor);
    } else {
        // The clip rounds the corners of the picture and must be undone, or the name and the arrow
        // would be cut off by it.
        p.save();
        p.setClipPath(clip);
        p.drawImage(coverRect, _image);
        p.restore();
    }
    const int textX = int(coverRect.right()) + metrics::space::s;
    const QRect textRect(textX, 0, width() - textX - metrics::size::icon - metrics::space::s - metrics::space::xs,
                         height());
    paintText(p, textRect, _name, kEntryText);
    IconSet::paint(p,
                   QRectF(width() - metrics::space::s - metrics::size::icon, (height() - metrics::size::icon) / 2.0,
                          metrics::size::icon, metrics::size::icon),
                   QStringLiteral("keyboard_arrow_down"), t.hintColor);
    // Drawn last, so that the fill cannot cover it.
    paintFocusRing(p);
}

// ---- HomeNewBillButton

HomeNewBillButton::HomeNewBillButton(QWidget* parent) : PressableWidget(parent) {
    setObjectName(QStringLiteral("homeNewBill"));
    setText(S::of().add_new_bill());
    setAccessibleName(text());
    AppTheme::watch(this, [this] { update(); });
}

// Margin, icon, gap, text, margin. At this width the text area in paintEvent equals the measured
// text exactly, with nothing to spare.
QSize HomeNewBillButton::sizeHint() const {
    return {metrics::space::m * 2 + metrics::size::icon + metrics::space::xs +
                textWidth(home_page_for_pc_impl::kNewBillText, text()),
            home_page_for_pc_impl::kBoxHeight};
}

void HomeNewBillButton::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // While pressed the fill is a little darker: a factor of 110 divides the brightness by 1.1,
    // leaving about 91 percent.
    p.setBrush(isDown() ? t.scheme.secondary.darker(110) : t.scheme.secondary);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), metrics::radius::m, metrics::radius::m);
    // The fill is already the secondary colour, so the ring uses its contrast colour to stand out;
    // the search box, on the canvas colour, can use secondary itself.
    if (hasFocus())
        rowpaint::focusRing(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), metrics::radius::m,
                            {.color = t.scheme.onSecondary, .width = 1.5});
    const QColor fg = AppTheme::color(ColorRole::OnAccent);
    IconSet::paint(
        p, QRectF(metrics::space::m, (height() - metrics::size::icon) / 2.0, metrics::size::icon, metrics::size::icon),
        QStringLiteral("add"), fg);
    const int x = metrics::space::m + metrics::size::icon + metrics::space::xs;
    paintText(p, QRect(x, 0, width() - x - metrics::space::m, height()), text(), home_page_for_pc_impl::kNewBillText);
}

// ---- HomeSearchBox

HomeSearchBox::HomeSearchBox(QWidget* parent) : PressableWidget(parent) {
    // A button drawn like a text field. It accepts no typing: the page connects its click to
    // opening the search page.
    setObjectName(QStringLiteral("homeSearchBox"));
    setText(S::of().common_search());
    setAccessibleName(text());
    AppTheme::watch(this, [this] { update(); });
}

// A fixed width, whatever the length of the translated label.
QSize HomeSearchBox::sizeHint() const {
    return {home_page_for_pc_impl::kSearchWidth, home_page_for_pc_impl::kBoxHeight};
}

// Lets a narrow bar squeeze the box down to its icon and a short piece of the label instead of
// holding the full hinted width.
QSize HomeSearchBox::minimumSizeHint() const {
    return {metrics::space::s * 2 + metrics::size::icon + metrics::space::xs + metrics::size::icon,
            home_page_for_pc_impl::kBoxHeight};
}

void HomeSearchBox::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(t.canvasColor);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), metrics::radius::m, metrics::radius::m);
    if (hasFocus())
        rowpaint::focusRing(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), metrics::radius::m,
                            {.color = t.scheme.secondary, .width = 1.5});
    IconSet::paint(
        p, QRectF(metrics::space::s, (height() - metrics::size::icon) / 2.0, metrics::size::icon, metrics::size::icon),
        QStringLiteral("search"), t.hintColor);
    const int x = metrics::space::s + metrics::size::icon + metrics::space::xs;
    paintText(p, QRect(x, 0, width() - x, height()), text(), home_page_for_pc_impl::kSearchText);
}

// ---- HomePageForPC

HomePageForPC::HomePageForPC(QWidget* parent) : BasePage(parent) {
    setObjectName(QStringLiteral("homePageForPC"));
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    // Set before rebuild, because updateNewBill reads _data. A change that arrives before the
    // button exists is ignored there.
    _data = home_providers::homeDataProvider().watch(this, [this] { updateNewBill(); });
    // A new period asks for an unforced refresh, unlike the refresh button and an account change,
    // which pass true.
    QObject::connect(&home_providers::homeTimeProvider(), &StateNode::changed, this,
                     [this] { detach(_autoRefresh(), QStringLiteral("home refresh")); });
    QObject::connect(&syncStateProvider(), &StateNode::changed, this, [this] {
        // There is no refresh button while signed out, so a sync state change may find none to
        // update.
        if (_refresh) _refresh->updateRefreshState(syncStateProvider().value().syncing);
    });
    rebuild();
}

std::optional<BaseState::Handlers> HomePageForPC::initEventBus() {
    auto refresh = [this] { detach(_autoRefresh(), QStringLiteral("home refresh")); };
    return Handlers()
        .on(events::accountRefresh, [this](bool) { rebuild(); })
        .on(events::accountChange,
            [this](bool) {
                // Signing in or out swaps the whole body and the set of actions, so the page is
                // rebuilt before the forced refresh asks for data.
                rebuild();
                detach(_autoRefresh(true), QStringLiteral("home refresh"));
            })
        // Saved, edited and deleted bills and synced marks reach the home data from their
        // notices (home_data_loader::followBills).
        .on(events::categoryDelete, [refresh](const QList<qint64>&) { refresh(); })
        .on(events::categoryUpdate, [refresh](int) { refresh(); })
        .on(events::billMainRefreshLocal, [refresh] { refresh(); })
        .on(events::billOnSyncSuccess,
            [this](const QList<int>& moved) {
                // A run that moved no bill and changed no tag leaves the home as it is, and so
                // does one that only marked pushed bills synced (billSyncMarked cleared the marks).
                if (moved.value(2, 0) == 1) return;
                // Missing entries read as 0. A list of 3, 0 reloads, 0, 0 does nothing, and 3, 0,
                // 1 has already returned above. The sync has just run, so only the data is loaded,
                // without asking for another sync.
                if (moved.value(0, 0) > 0 || moved.value(1, 0) > 0) _reload();
            })
        .on(events::bookSwitch, [] { home_period::resetMonth(); })
        .on(events::bookRangeChanged, [] { home_period::resetMonth(); });
}

void HomePageForPC::onStart() {
    // Both callbacks run later, when the page may be gone; the guarded pointer turns them into
    // no-ops in that case.
    QPointer<HomePageForPC> self(this);
    // The period's bills at the first frame; the sync once they are painted, so that setting up
    // its network is no part of that frame. The start's refresh counts when its sync is asked for.
    first_frame::onFirstFrame(window(), [self] {
        if (self) home_data_loader::loadData(home_providers::homeTimeProvider().value());
    });
    first_frame::afterFirstFrameWork(window(), [self] {
        if (!self) return;
        ++self->_refreshes;
        detach(home_data_loader::syncWhenDue(false), QStringLiteral("home refresh"));
    });
}

// Throws away the bar and the body and builds them from the current account state and the
// registered routes. _refresh, _newBill, _bar and _body point into the old content until they are
// assigned again, so nothing may use them in between.
void HomePageForPC::rebuild() {
    kit::clearLayout(_layout);
    const S& s = S::of();
    const bool signedIn = AccountManager::instance().isLogin();
    QList<QWidget*> actions;
    // Only a registered page gets its button, and the statistics action below follows the same
    // rule.
    if (home_routes::hasPage(QStringLiteral("search"))) {
        auto* search = new HomeSearchBox;
        connect(search, &QAbstractButton::clicked, this,
                [this] { home_routes::openPage(this, QStringLiteral("search")); });
        actions << search;
    }
    // Reset even if no new button follows, so the sync state handler cannot find the one just
    // cleared.
    _refresh = nullptr;
    if (signedIn) {
        _refresh = new ZVRefreshAppBarButton(
            {.onRefresh = [this] { detach(_autoRefresh(true), QStringLiteral("home refresh")); }});
        _refresh->setObjectName(QStringLiteral("homeRefresh"));
        // A button made in the middle of a sync has missed the change signal, so it takes the
        // current state here.
        _refresh->updateRefreshState(syncStateProvider().value().syncing);
        actions << _refresh;
    }
    if (home_routes::hasStatistics()) {
        // The period is read when the action is tapped, so statistics opens on the period shown
        // then, not the one at build time.
        QWidget* stat = ZVAppBar::buildSimpleBarAction(
            this, [this] { home_routes::openStatistics(this, home_providers::homeTimeProvider().value()); },
            {.iconAsset = QStringLiteral("ic_appbar_stat.png"), .tooltips = s.statistics_title()});
        stat->setObjectName(QStringLiteral("homeStat"));
        actions << stat;
    }
    _newBill = new HomeNewBillButton;
    connect(_newBill, &QAbstractButton::clicked, this, [this] { onNewBillTap(); });
    actions << _newBill;
    _bar = new ZVAppBar({.automaticallyImplyLeading = false,
                         .titleWidget = new BookEntryForPC,
                         .actions = actions,
                         .withDivider = true,
                         .centerTitle = false,
                         .onTap = [this] { _scrollToTop(); }});
    _layout->addWidget(_bar);
    if (!signedIn) {
        auto* scroll = new QScrollArea;
        // Gives the signed-out body the app bar's name for the primary scroll area.
        scroll->setObjectName(QString::fromLatin1(ZVAppBar::kPrimaryScrollName));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->viewport()->setAutoFillBackground(false);
        // Without a welcome hook the scroll area stays empty, but the page still has a body.
        if (const auto& welcome = homeParts().welcomeCard) scroll->setWidget(welcome());
        _body = scroll;
    } else {
        using namespace home_page_for_pc_impl;
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("homePcBody"));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(0);
        // The slot builder can return null, which is why both results are tested before use and
        // replaced by an empty box.
        QWidget* dashboard = home_routes::buildSlot(QStringLiteral("pc_dashboard"));
        QWidget* list = home_routes::buildSlot(QStringLiteral("pc_bill_list"));
        h->addWidget(dashboard ? dashboard : emptySlot("pc_dashboard"), kDashboardShare);
        if (list) list->setMinimumWidth(kListMinWidth);
        h->addWidget(list ? list : emptySlot("pc_bill_list"), kListShare);
        _body = row;
    }
    _layout->addWidget(_body, 1);
    // The new button has no visibility decided yet, and the data watch fires only on the next
    // change.
    updateNewBill();
}

// Needs a registered bill entry in every case. Beyond that, a signed-in user sees the button even
// with no bills, while a signed-out one sees it only if the home data holds some.
void HomePageForPC::updateNewBill() {
    if (!_newBill) return;
    // Unchecked cast: _data must stay the object that homeDataProvider().watch returned in the
    // constructor. Its value may be null, which counts as empty.
    auto data = std::static_pointer_cast<home_providers::HomeData>(_data);
    const bool empty = !data->value() || data->value()->isEmpty();
    const bool shown = home_routes::hasBillEntry() && (AccountManager::instance().isLogin() || !empty);
    _newBill->setVisible(shown);
}

void HomePageForPC::onNewBillTap() {
    const QString key = QString::fromLatin1(kTipKey);
    // A stored 1 means the tips have been shown, so the entry opens directly.
    if (KV::getSysInt(key) == 1) {
        home_routes::openBillEntry(this);
        return;
    }
    const S& s = S::of();
    QPointer<HomePageForPC> self(this);
    // The tips come once, before the entry they are about.
    auto* dialog = new ZVDialogReact(
        {.title = s.common_tips(),
         .message = s.pc_home_add_new_date_tips() + QStringLiteral("\n\n") + s.pc_home_add_new_date_tips2(),
         .confirmText = s.common_i_see(),
         .onConfirm =
             [self] {
                 // The page may have been destroyed while the dialog was open.
                 if (self) home_routes::openBillEntry(self.data());
             },
         .withCancel = false,
         .withConfirm = true});
    dialog->setObjectName(QStringLiteral("pcAddNewDateTip"));
    // With no cancel button and no dismissal by a tap outside, confirming is the way on, and it
    // opens the entry the user asked for.
    showZVDialog(this, dialog, {.barrierDismissible = false, .name = QStringLiteral("pc_add_new_date_tip")});
    // Stored once the dialog is shown rather than on confirm, so the tips do not come back even if
    // they are never confirmed.
    KV::saveSysInt(key, 1);
}

// The count goes up before the wait, so _refreshes reflects refreshes asked for, not refreshes
// finished.
QCoro::Task<void> HomePageForPC::_autoRefresh(bool forceSync) {
    ++_refreshes;
    co_await home_data_loader::autoRefresh(forceSync);
}

// Loads the current period's data and, unlike _autoRefresh, requests no sync; it serves the end of
// a sync run.
void HomePageForPC::_reload() {
    ++_refreshes;
    home_data_loader::loadData(home_providers::homeTimeProvider().value());
}

void HomePageForPC::_scrollToTop() {
    // HomeBillList is a second base beside QWidget and no QObject, so findChildren cannot look for
    // it directly; each widget below the body is tested with dynamic_cast. The search stops at the
    // first list, and a missing body or a signed-out page without a list does nothing.
    for (QWidget* w : _body ? _body->findChildren<QWidget*>() : QList<QWidget*>()) {
        if (auto* list = dynamic_cast<home_routes::HomeBillList*>(w)) {
            list->scrollToTop();
            return;
        }
    }
}
