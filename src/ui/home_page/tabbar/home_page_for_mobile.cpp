/*
 * Builds the phone and tablet frames of the home page: an app bar over a bill list, plus a
 * floating add button or, on the phone with the asset page on, a bottom tab bar. Period, amount
 * visibility and the asset switch live in shared providers; widgets write there and the change
 * signals bring the update back. On the phone, rebuild() remakes list, pages and tabs and ends in
 * rebuildBar(), while a tab change only switches the page and remakes the bar. The list must exist
 * before fabWanted() is asked, since that answer can depend on its content.
 */
#include "ui/home_page/tabbar/home_page_for_mobile.h"

#include "bean/billlist/home_page_data_list.h"
#include "core/account_manager.h"
#include "core/api_configs.h"
#include "core/crash/crash_catcher.h"
#include "generated/s.h"
#include "logic/state/home_data_loader_logic.h"
#include "logic/state/home_state_provider.h"
#include "ui/base/clear_layout.h"
#include "ui/home_page/appbar/app_bar_chose_month_widget.h"
#include "ui/home_page/leftside/left_side.h"
#include "ui/home_page/main_header_widget.h"
#include "ui/icons/icon_set.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/pressable_widget.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/refreshbutton/zv_refresh_appbar_button.h"
#include "ui/widget/text/themed_label.h"
#include "utils/crash/detach.h"
#include "utils/events.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace home_page_for_mobile_impl {

constexpr int kLongPressMs = 500;
constexpr int kTabBarHeight = 56;
constexpr int kTabLabelSize = 10;
constexpr int kAddDisc = 40;

// One part of the tab bar: its icon above its optional label.
class TabItem : public PressableWidget {
public:
    // The add part has an empty text, so its accessible name has to come from a separate string.
    // The Expanding policy lets the bar stretch the parts to equal widths.
    TabItem(QString glyph, QString label, bool selected, bool add)
        : _glyph(std::move(glyph)), _selected(selected), _add(add) {
        setText(label);
        setAccessibleName(add ? S::of().a11y_add_bill_btn() : label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    void setSelected(bool s) {
        _selected = s;
        update();
    }
    QSize sizeHint() const override { return {64, kTabBarHeight}; }
    QSize minimumSizeHint() const override { return {kAddDisc, kTabBarHeight}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The add part is a filled disc without a label and ignores the selected state. The 40
        // wide disc is inset by 8 on both sides, which leaves a 24 wide icon in its middle.
        if (_add) {
            const QRectF disc((width() - kAddDisc) / 2.0, (height() - kAddDisc) / 2.0, kAddDisc, kAddDisc);
            p.setPen(Qt::NoPen);
            p.setBrush(t.scheme.secondary);
            p.drawEllipse(disc);
            if (hasFocus()) rowpaint::focusRingEllipse(p, disc, {.color = t.bodyLarge.color, .width = 1.5});
            IconSet::paint(p, disc.adjusted(8, 8, -8, -8), QStringLiteral("add"), AppTheme::color(ColorRole::OnAccent));
            return;
        }
        const QColor c = _selected ? t.scheme.secondary : t.hintColor;
        const int icon = metrics::size::iconLarge;
        TextStyle ts = t.bodySmall.with(c, kTabLabelSize);
        const QFontMetrics fm(ts.font());
        // Icon, gap and text line are centred as one block, so the label follows the real font
        // height. A block 40 high in the 56 high bar starts at (56 - 40) / 2 = 8.
        const int total = icon + metrics::space::hair + fm.height();
        const int top = (height() - total) / 2;
        IconSet::paint(p, QRectF((width() - icon) / 2.0, top, icon, icon), _glyph, c);
        p.setFont(ts.font());
        p.setPen(c);
        p.drawText(QRect(0, top + icon + metrics::space::hair, width(), fm.height()), Qt::AlignCenter, text());
        if (hasFocus())
            rowpaint::focusRing(p, QRectF(rect()).adjusted(1, 1, -1, -1), metrics::radius::s,
                                {.color = t.scheme.secondary, .width = 1.5});
    }

private:
    QString _glyph;
    bool _selected;
    bool _add;
};

// Starts a bill-entry tap or long press on a button: a tap the default entry, a long press the
// income entry.
void wireEntryPress(QAbstractButton* b) {
    // The timer is a child of the button and goes away with it, so a long press cannot fire for a
    // button that is gone.
    auto* timer = new QTimer(b);
    timer->setSingleShot(true);
    timer->setInterval(kLongPressMs);
    // The flag outlives this function because the lambdas below share it through the pointer; it
    // is freed when the button is destroyed. It tells the click handler that the long press has
    // already opened the entry.
    auto* longPressed = new bool(false);
    QObject::connect(b, &QObject::destroyed, [longPressed] { delete longPressed; });
    QObject::connect(b, &QAbstractButton::pressed, timer, [timer, longPressed] {
        *longPressed = false;
        timer->start();
    });
    // Runs when the button is held for 500 ms. The flag is set before the entry opens, so the
    // click that follows the release finds it set.
    QObject::connect(timer, &QTimer::timeout, b, [b, longPressed] {
        *longPressed = true;
        home_routes::openBillEntry(b, {.initType = 1});
    });
    // A release before the interval ends stops the timer. After 200 ms, for example, the timeout
    // never comes and the click opens the default entry; after 700 ms the income entry is already
    // open and the click does nothing.
    QObject::connect(b, &QAbstractButton::released, timer, [timer] { timer->stop(); });
    // QAbstractButton emits released before clicked, so the timer is already stopped here.
    // Clearing the flag at the end keeps a later click that comes without a press, such as one
    // from click(), from being swallowed.
    QObject::connect(b, &QAbstractButton::clicked, b, [b, longPressed] {
        if (!*longPressed) home_routes::openBillEntry(b);
        *longPressed = false;
    });
}

QWidget* barAction(const QWidget* ctx, const char* asset, const QString& tip, const char* name,
                   std::function<void()> onTap) {
    QWidget* w = ZVAppBar::buildSimpleBarAction(ctx, std::move(onTap),
                                                {.iconAsset = QString::fromLatin1(asset), .tooltips = tip});
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace home_page_for_mobile_impl

// ---- HomeAddFab

HomeAddFab::HomeAddFab(bool a11yLabel, QWidget* parent) : PressableWidget(parent) {
    setObjectName(QStringLiteral("homeAddFab"));
    setToolTip(S::of().add_bill());
    setAccessibleName(a11yLabel ? S::of().a11y_add_bill_btn() : S::of().add_bill());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Tap and long press both come from the button's own signals, so the two mouse overrides below
    // only pass the event on to the base class.
    home_page_for_mobile_impl::wireEntryPress(this);
    AppTheme::watch(this, [this] { update(); });
}

QSize HomeAddFab::sizeHint() const { return {metrics::size::fab, metrics::size::fab}; }

void HomeAddFab::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // darker(110) divides the colour's brightness by 1.1, a slight dimming as press feedback.
    p.setBrush(isDown() ? t.scheme.secondary.darker(110) : t.scheme.secondary);
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    if (hasFocus())
        rowpaint::focusRingEllipse(p, QRectF(rect()).adjusted(1, 1, -1, -1),
                                   {.color = t.bodyLarge.color, .width = 1.5});
    const int icon = metrics::size::iconLarge;
    IconSet::paint(p, QRectF((width() - icon) / 2.0, (height() - icon) / 2.0, icon, icon), QStringLiteral("add"),
                   AppTheme::color(ColorRole::OnAccent));
}

void HomeAddFab::mousePressEvent(QMouseEvent* e) { PressableWidget::mousePressEvent(e); }
void HomeAddFab::mouseReleaseEvent(QMouseEvent* e) { PressableWidget::mouseReleaseEvent(e); }

// ---- HomePageTabBar

HomePageTabBar::HomePageTabBar(int index, std::function<void(int)> onTap, QWidget* parent)
    : QWidget(parent), _index(index) {
    using home_page_for_mobile_impl::TabItem;
    setObjectName(QStringLiteral("homeTabBar"));
    setFixedHeight(home_page_for_mobile_impl::kTabBarHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const S& s = S::of();
    // Tab numbers are 0 for bills and 2 for assets; 1 is the add button's position and is never
    // reported through onTap.
    auto* bill = new TabItem(QStringLiteral("home"), s.bill(), index == 0, false);
    auto* add = new TabItem(QStringLiteral("add"), QString(), false, true);
    auto* asset = new TabItem(QStringLiteral("credit_card"), s.asset_title_short(), index == 2, false);
    bill->setObjectName(QStringLiteral("tabBill"));
    add->setObjectName(QStringLiteral("tabAdd"));
    asset->setObjectName(QStringLiteral("tabAsset"));
    connect(bill, &QAbstractButton::clicked, this, [onTap] { onTap(0); });
    connect(asset, &QAbstractButton::clicked, this, [onTap] { onTap(2); });
    home_page_for_mobile_impl::wireEntryPress(add);
    add->setVisible(home_routes::hasBillEntry());
    // The order matches the tab numbers: setIndex() and item() use them directly as list
    // positions.
    _items = {bill, add, asset};
    for (auto* b : _items)
        row->addWidget(b, 1);
    AppTheme::watch(this, [this] { update(); });
}

// The casts hold because the constructor fills the list with TabItem objects only. The add button
// at position 1 has no selected state and is left out.
void HomePageTabBar::setIndex(int index) {
    _index = index;
    static_cast<home_page_for_mobile_impl::TabItem*>(_items[0])->setSelected(index == 0);
    static_cast<home_page_for_mobile_impl::TabItem*>(_items[2])->setSelected(index == 2);
}

// An index outside the list gives a null pointer instead of an out-of-range access, so callers
// need a check.
QAbstractButton* HomePageTabBar::item(int index) const { return _items.value(index); }

void HomePageTabBar::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::current();
    QPainter p(this);
    p.fillRect(rect(), t.canvasColor);
    // The divider is the hint colour at 30 percent opacity, drawn along the top edge over the
    // canvas fill.
    QColor line = t.hintColor;
    line.setAlphaF(0.3f);
    p.fillRect(QRectF(0, 0, width(), t.dividerThickness), line);
}

// ---- HomeListPlaceholder

HomeListPlaceholder::HomeListPlaceholder(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("homeListPlaceholder"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea;
    _scroll->setObjectName(QString::fromLatin1(ZVAppBar::kPrimaryScrollName));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::l);
    // Created without a parent; adding it to the body's layout gives it one. The header is held in
    // a QPointer, which is why showData() tests it first.
    _header = new MainHeaderWidget(nullptr);
    col->addWidget(_header);
    col->addStretch(1);
    _scroll->setWidget(body);
    l->addWidget(_scroll);
    // Keeping the returned holder in the member lets showData() and isEmpty() read the data at any
    // time, not just inside the callback.
    _data = home_providers::homeDataProvider().watch(this, [this] { showData(); });
    // A new period, whoever sets it, loads the data for that period. The connection has this
    // widget as context and ends with it.
    QObject::connect(&home_providers::homeTimeProvider(), &StateNode::changed, this, [this] { reload(); });
    reload();
    QPointer<HomeListPlaceholder> self(this);
    // The zero timer moves the first sync to the event loop, after the constructor has returned
    // and the caller has placed the widget. The data loaded just above can be shown meanwhile.
    QTimer::singleShot(0, this, [self] {
        if (self) detach(self->refreshDataAndStartSync(false), QStringLiteral("home refresh"));
    });
}

// Shows the data right after asking for the load, without waiting for the watcher to report a
// change.
void HomeListPlaceholder::reload() {
    home_data_loader::loadData(home_providers::homeTimeProvider().value());
    showData();
}

// The holder is stored as a plain QObject pointer, so it is cast back to its real type here. The
// cast is unchecked: the member must only ever hold what homeDataProvider() returned.
void HomeListPlaceholder::showData() {
    if (_header) _header->setData(std::static_pointer_cast<home_providers::HomeData>(_data)->value());
}

// Data that is not there yet counts as empty, which keeps the add button away from signed-out
// users in fabWanted().
bool HomeListPlaceholder::isEmpty() const {
    const auto data = std::static_pointer_cast<home_providers::HomeData>(_data)->value();
    return !data || data->isEmpty();
}

// The local reload comes first so that the list is current before the sync is awaited. Nothing
// after the co_await touches this object; code added there would have to allow for the widget
// being destroyed in the meantime.
QCoro::Task<void> HomeListPlaceholder::refreshDataAndStartSync(bool forceSync) {
    reload();
    co_await home_data_loader::syncWhenDue(forceSync);
}

void HomeListPlaceholder::scrollToTop() { _scroll->verticalScrollBar()->setValue(0); }

// ---- HomeFrameBase

HomeFrameBase::HomeFrameBase(QWidget* parent) : BasePage(parent) {}

std::optional<BaseState::Handlers> HomeFrameBase::initEventBus() { return std::nullopt; }

// The list is stored as a QWidget and the interface is a separate base class, so a dynamic_cast is
// needed to cross over. The result is null when the list is gone or the slot's widget does not
// implement the interface.
home_routes::HomeBillList* HomeFrameBase::billListState() const {
    return _list ? dynamic_cast<home_routes::HomeBillList*>(_list.data()) : nullptr;
}

// The slot may have no widget to offer; the placeholder then takes its place, so the result is
// never null. The caller has to put the widget into a layout, which gives it a parent.
QWidget* HomeFrameBase::makeBillList() {
    QWidget* list = home_routes::buildSlot(QStringLiteral("mobile_bill_list"));
    return list ? list : new HomeListPlaceholder;
}

// The link runs both ways: a pick is written to the period provider, and a change of the provider
// is written back to the chooser. A period set elsewhere therefore shows up in the title too.
AppBarChoseMonthWidget* HomeFrameBase::makeChooser() {
    auto& period = home_providers::homeTimeProvider();
    auto* chooser = new AppBarChoseMonthWidget(period.value(), [](const DateFilter&, const DateFilter& picked) {
        home_providers::homeTimeProvider().set(picked);
    });
    // The chooser is the context object, so the connection ends when a bar rebuild discards the
    // chooser.
    QObject::connect(&period, &StateNode::changed, chooser,
                     [chooser] { chooser->setFilter(home_providers::homeTimeProvider().value()); });
    return chooser;
}

// Gives null when no calendar is registered, so callers test the result before adding it to the
// actions.
QWidget* HomeFrameBase::calendarAction() {
    if (!home_routes::hasCalendar()) return nullptr;
    return home_page_for_mobile_impl::barAction(
        this, "ic_appbar_calendar.png", S::of().calendar_hub_title(), "homeCalendar", [this] {
            const DateFilter f = home_providers::homeTimeProvider().value();
            const QDate today = QDate::currentDate();
            // Year and month fall back to today separately, since a filter may leave either at 0.
            // Year 2024 with month 0 opens 2024 at the current month; year 0 with month 0 opens
            // the current month of this year.
            home_routes::openCalendar(this, f.year > 0 ? f.year : today.year(), f.month > 0 ? f.month : today.month());
        });
}

QWidget* HomeFrameBase::statisticsAction() {
    if (!home_routes::hasStatistics()) return nullptr;
    return home_page_for_mobile_impl::barAction(
        this, "ic_appbar_stat.png", S::of().statistics_title(), "homeStat",
        [this] { home_routes::openStatistics(this, home_providers::homeTimeProvider().value()); });
}

// The checks go in order: no bill entry means no button, a signed-in user gets one, and a
// signed-out user gets one only over a list that has content. Set _list before calling this.
bool HomeFrameBase::fabWanted() const {
    if (!home_routes::hasBillEntry()) return false;
    if (AccountManager::instance().isLogin()) return true;
    const home_routes::HomeBillList* list = billListState();
    return list && !list->isEmpty();
}

void HomeFrameBase::_scrollToTop() {
    if (auto* list = billListState()) list->scrollToTop();
}

// ---- HomePageForMobile

HomePageForMobile::HomePageForMobile(QWidget* parent) : HomeFrameBase(parent) {
    setObjectName(QStringLiteral("homePageForMobile"));
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    _assetSwitch = home_providers::assetSwitchProvider().watch(this, [this] {
        // Switched off on the asset tab: back to the bills, else "Assets" stays over the bill list.
        if (!showAsset()) _tab = 0;
        rebuild();
    });
    // Only the asset title carries the eye button, so the bar is remade on that tab alone. On the
    // bill tab the new value is picked up when the asset title is next built.
    QObject::connect(&home_providers::assetAmountVisibleProvider(), &StateNode::changed, this, [this] {
        if (_tab == 2) rebuildBar();
    });
    // Has to come after _assetSwitch is set, because showAsset() dereferences it without a check.
    rebuild();
}

// Needs both the user's switch and a registered page, so rebuild() can ask for the "assets" page
// without checking again.
bool HomePageForMobile::showAsset() const {
    return _assetSwitch->value() && home_routes::hasPage(QStringLiteral("assets"));
}

// The 3 includes the add button's position; 0 means that there is no tab bar at all.
int HomePageForMobile::_tabCount() const { return showAsset() ? 3 : 0; }

void HomePageForMobile::rebuild() {
    kit::clearLayout(_layout);
    // The add button floats over the page as a direct child and is not in the layout, so clearing
    // the layout does not reach it.
    if (_fab) _fab->deleteLater();
    _list = makeBillList();
    _asset = nullptr;
    _pages = nullptr;
    _tabBar = nullptr;
    // Holds position 0 so that rebuildBar() finds an item to replace there and the list or pages
    // stay below the bar.
    _layout->addWidget(new QWidget); // the bar's place, filled by rebuildBar()
    if (showAsset()) {
        _pages = new QStackedWidget;
        _pages->addWidget(_list);
        _asset = home_routes::buildPage(QStringLiteral("assets"), {.inPager = true});
        _pages->addWidget(_asset);
        // Tab numbers and stack positions differ: tab 2 is stack page 1, tab 0 is page 0. The same
        // mapping is used in _setCurrentPage().
        _pages->setCurrentIndex(_tab == 2 ? 1 : 0);
        _layout->addWidget(_pages, 1);
        _tabBar = new HomePageTabBar(_tab, [this](int index) {
            if (index == _tab)
                _scrollToTop();
            else
                _setCurrentPage(index);
        });
        _layout->addWidget(_tabBar);
    } else {
        _tab = 0;
        _layout->addWidget(_list, 1);
    }
    _fab = nullptr;
    // With the tab bar shown, its middle part already is the add button, so the floating one
    // exists only without tabs.
    if (!showAsset() && fabWanted()) {
        _fab = new HomeAddFab(true, this);
        // A child created after its parent has become visible stays hidden until shown, which is
        // the case when the switch changes later.
        _fab->show();
    }
    rebuildBar();
    // A rebuild need not cause a resize event, so the new button is placed here as well.
    placeFab();
}

// Remakes the whole bar for the current _tab, as title and actions differ between the tabs.
// Position 0 of the layout must belong to the bar, otherwise another widget would be replaced.
void HomePageForMobile::rebuildBar() {
    const S& s = S::of();
    QWidget* drawer = ZVAppBar::buildSimpleBarAction(
        this, [this] { showHomeDrawer(this); },
        {.iconAsset = QStringLiteral("ic_appbar_drawer.png"), .tooltips = s.a11y_open_navigation_menu()});
    drawer->setObjectName(QStringLiteral("homeDrawerButton"));
    auto* bar = new ZVAppBar({.leading = drawer,
                              .titleWidget = buildTitle(_tab),
                              .actions = _buildActions(_tab),
                              .withDivider = true,
                              .centerTitle = true,
                              .onTap = [this] { _scrollToTop(); }});
    QLayoutItem* old = _layout->itemAt(0);
    if (old && old->widget()) {
        QWidget* w = old->widget();
        _layout->replaceWidget(w, bar);
        // The old bar may hold the very button whose tap led here, such as the eye, so it is
        // hidden at once but deleted only from the event loop.
        w->hide();
        w->deleteLater();
    } else {
        _layout->insertWidget(0, bar);
    }
    _bar = bar;
}

// Tab 2 gets the asset title with the eye button; other values get a new period chooser.
QWidget* HomePageForMobile::buildTitle(int index) {
    if (index != 2) return makeChooser();
    const S& s = S::of();
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("assetTitle"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(metrics::space::xs);
    h->addWidget(themedLabel(s.asset_title(), textformat::barTitle, false));
    const bool visible = home_providers::assetAmountVisibleProvider().value();
    auto* eye = new ZVBarIconButton({.glyph = visible ? QStringLiteral("visibility") : QStringLiteral("visibility_off"),
                                     .color = [](const ThemeData& t) { return t.hintColor; },
                                     .tooltip = visible ? s.hide_amount() : s.show_amount(),
                                     .onTap =
                                         [] {
                                             auto& p = home_providers::assetAmountVisibleProvider();
                                             // Only flips the shared value. The listener set up in
                                             // the constructor then remakes the bar, which gives
                                             // the eye its new icon and tooltip.
                                             p.set(!p.value());
                                         },
                                     .size = metrics::size::icon});
    eye->setObjectName(QStringLiteral("amountEye"));
    h->addWidget(eye);
    return row;
}

QList<QWidget*> HomePageForMobile::_buildActions(int index) {
    const S& s = S::of();
    QList<QWidget*> out;
    QPointer<HomePageForMobile> self(this);
    _refresh = new ZVRefreshAppBarButton({.onRefresh = [self] {
        if (!self) return;
        self->_refresh->startRefresh();
        // Page and tab are passed as parameters, not captured: parameters are copied into the
        // coroutine, while the lambda object is gone once onRefresh returns. The tab is thereby
        // fixed at the tap, even if the user switches during the refresh.
        auto run = [](QPointer<HomePageForMobile> page, int tab) -> QCoro::Task<void> {
            if (tab == 2) {
                // A page that does not implement HomeAssetList is skipped, and the button stops
                // turning straight away.
                if (auto* a = dynamic_cast<home_routes::HomeAssetList*>(page->_asset.data()))
                    co_await a->doRefresh(true);
            } else if (auto* list = page->billListState()) {
                co_await list->refreshDataAndStartSync(true);
            }
            // The page may have been destroyed during the wait, so the guarded pointers are tested
            // again before use.
            if (page && page->_refresh) page->_refresh->stopRefresh();
        };
        detach(run(self, self->_tab), QStringLiteral("home refresh"));
    }});
    _refresh->setObjectName(QStringLiteral("homeRefresh"));
    out << _refresh;
    if (index != 2) {
        if (QWidget* w = calendarAction()) out << w;
        if (QWidget* w = statisticsAction()) out << w;
        return out;
    }
    if (home_routes::hasOpener(QStringLiteral("asset_add")))
        out << home_page_for_mobile_impl::barAction(this, "ic_appbar_add.png", s.asset_add(), "homeAssetAdd",
                                                    [this] { _chooseAssetAddType(); });
    if (AccountManager::instance().isLogin()) {
        QWidget* more = ZVAppBar::buildSimpleBarAction(
            this, [this] { _showMoreDialog(); }, {.icon = QStringLiteral("more_horiz"), .tooltips = s.common_more()});
        more->setObjectName(QStringLiteral("homeMore"));
        out << more;
    }
    return out;
}

// _tab has to be set first because rebuildBar() reads it. Index 2 shows the asset page, and other
// values show the bills.
void HomePageForMobile::_setCurrentPage(int index) {
    _tab = index;
    if (_pages) _pages->setCurrentIndex(index == 2 ? 1 : 0);
    if (_tabBar) _tabBar->setIndex(index);
    if (_fab) _fab->setVisible(!showAsset() && fabWanted());
    rebuildBar();
}

void HomePageForMobile::_chooseAssetAddType() {
    // A false result from checkLogin() ends the action before the opener is reached.
    if (!AccountManager::instance().checkLogin()) return;
    home_routes::open(this, QStringLiteral("asset_add"));
}

void HomePageForMobile::_showMoreDialog() {
    const S& s = S::of();
    QList<SimpleDialogChoice> rows;
    // The choices run later from the dialog, so they test a guarded pointer in case the page has
    // gone by then.
    QPointer<HomePageForMobile> self(this);
    if (home_routes::hasOpener(QStringLiteral("hidden_assets")))
        rows << SimpleDialogChoice{s.asset_title_hide(), [self] {
                                       if (self) home_routes::open(self, QStringLiteral("hidden_assets"));
                                   }};
    // Read once when the menu is built, so label and action agree: with the entry open, the row
    // offers to disable it, and a tap sets the provider to false and saves open_debt_loan as
    // false.
    const bool debtOpen = home_providers::openDebtLoanEntryProvider().get()->value();
    rows << SimpleDialogChoice{debtOpen ? s.debtloan_disabled() : s.debtloan_enabled(), [debtOpen] {
                                   home_providers::openDebtLoanEntryProvider().get()->set(!debtOpen);
                                   UserApiConfigs::saveConfigs(nlohmann::ordered_json{{"open_debt_loan", !debtOpen}});
                               }};
    if (home_routes::hasOpener(QStringLiteral("asset_groups")))
        rows << SimpleDialogChoice{s.asset_group_manage_short(), [self] {
                                       if (self) home_routes::open(self, QStringLiteral("asset_groups"));
                                   }};
    showSimpleOptionsDialog(this, s.common_more(), std::nullopt, rows);
}

// Centres the button horizontally near the bottom edge: a 56 wide button in a 360 wide page starts
// at (360 - 56) / 2 = 152. No layout manages it, so this must run after a size change, and raise()
// keeps it above the list.
void HomePageForMobile::placeFab() {
    if (!_fab) return;
    const QSize fs = _fab->sizeHint();
    _fab->setGeometry((width() - fs.width()) / 2, height() - fs.height() - metrics::space::xl, fs.width(), fs.height());
    _fab->raise();
}

void HomePageForMobile::resizeEvent(QResizeEvent* e) {
    HomeFrameBase::resizeEvent(e);
    placeFab();
}

// ---- HomePageForTablet

HomePageForTablet::HomePageForTablet(QWidget* parent) : HomeFrameBase(parent) {
    setObjectName(QStringLiteral("homePageForTablet"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QList<QWidget*> actions;
    if (QWidget* w = calendarAction()) actions << w;
    if (QWidget* w = statisticsAction()) actions << w;
    // Made before the fabWanted() call below, which looks at the list when the user is signed out.
    _list = makeBillList();
    _bar = new ZVAppBar({.automaticallyImplyLeading = false,
                         .titleWidget = makeChooser(),
                         .actions = actions,
                         .withDivider = true,
                         .centerTitle = true,
                         .onTap = [this] { _scrollToTop(); }});
    layout->addWidget(_bar);
    layout->addWidget(_list, 1);
    // Decided once, at construction; this class does not ask again after a later sign-in or list
    // change.
    if (fabWanted()) {
        _fab = new HomeAddFab(false, this);
        _fab->show();
    }
}

void HomePageForTablet::resizeEvent(QResizeEvent* e) {
    HomeFrameBase::resizeEvent(e);
    if (!_fab) return;
    const QSize fs = _fab->sizeHint();
    // Sits in the bottom right corner with the same margin on both sides, unlike the centred
    // button of the phone form. Qt sends a resize event before the first show, so the constructor
    // does not need to place it.
    _fab->setGeometry(width() - fs.width() - metrics::space::xl, height() - fs.height() - metrics::space::xl,
                      fs.width(), fs.height());
    _fab->raise();
}
