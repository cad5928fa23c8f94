/*
 * Builds the home menu, as a side menu or a drawer, and the right pane that the side menu steers.
 * Menu and pane do not call each other: a tap in the side menu sets the shared pane key, and both
 * listen to that key and rebuild from it. A drawer tap instead closes the drawer and opens the
 * page through the navigator. Under the bills key the pane holds a widget that picks a home by
 * window size and follows the window's resizes.
 */
#include "ui/home_page/leftside/left_side.h"

#include "bean/user.h"
#include "core/account_manager.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "logic/doors/home_routes.h"
#include "logic/state/home_period_logic.h"
#include "logic/state/home_state_provider.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/base/clear_layout.h"
#include "ui/base/navigator.h"
#include "ui/home_page/home_widgets.h"
#include "ui/home_page/pc/home_page_for_pc.h"
#include "ui/home_page/tabbar/home_page_for_mobile.h"
#include "ui/icons/icon_set.h"
#include "ui/icons/icon_view.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/text/themed_label.h"
#include "utils/events.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace left_side_impl {

constexpr int kAvatarSize = 40;
constexpr int kEmptyHeaderHeight = 120;

QString glyphOf(const QString& asset) {
    // An asset the icon set does not know gives an empty glyph, so the row is still built.
    const auto a = IconSet::asset(asset);
    return a ? a->glyph : QString();
}

// The pane of a key outside the table.
class UnknownPane : public QWidget {
public:
    UnknownPane() { setObjectName(QStringLiteral("unknownPane")); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), AppTheme::color(ColorRole::PlainBlue));
    }
};

// The card-coloured background of the menu.
class CardBackground : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), AppTheme::current().cardColor);
    }
};

} // namespace left_side_impl

// ---- LeftSideHeaderPC

LeftSideHeaderPC::LeftSideHeaderPC(const User* user, QWidget* parent) : ZVTapRow(parent) {
    setObjectName(QStringLiteral("leftSideHeaderPC"));
    // The menu's card is the surface; the row adds the focus ring and the pressed wash.
    setBackground(QColor(Qt::transparent));
    // Without a user the header ends here: no tap handler, no layout, only the fixed height that
    // keeps the entries below from moving up to the top.
    if (!user) {
        setFixedHeight(left_side_impl::kEmptyHeaderHeight);
        return;
    }
    setOnTap([this] { home_routes::open(this, QStringLiteral("profile")); });
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::l, metrics::space::xl, metrics::space::s, metrics::space::l);
    col->setSpacing(metrics::space::xs);
    col->addWidget(home_widgets::avatar(left_side_impl::kAvatarSize), 0, Qt::AlignLeft);
    // The user is read only during construction and the pointer is not kept; a changed account
    // shows up because the menu makes a new header on rebuild.
    User u = *user;
    const QString name = u.name.value_or(QString()).trimmed();
    col->addWidget(elidedLabel(name, textformat::titleLarge.bold()));
    const QString days = ComposedTexts::registeredDays(u.dayCount());
    col->addWidget(themedLabel(days, textformat::caption));
    setAccessibleName(name);
    setAccessibleDescription(days);
}

// ---- LeftSideItemWidget

LeftSideItemWidget::LeftSideItemWidget(const left_side_logic::MenuEntry& entry, bool drawer,
                                       std::function<void(const QString&)> onTap, QWidget* parent)
    : ZVTapRow(parent), _entry(entry), _drawer(drawer) {
    setObjectName(QStringLiteral("leftSide_") + entry.key);
    setAccessibleName(entry.title);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::m);
    row->setSpacing(metrics::space::m);
    _icon = new IconView({.glyph = left_side_impl::glyphOf(entry.icon), .size = metrics::size::iconLarge});
    row->addWidget(_icon);
    _title = elidedLabel(entry.title,
                         entry.selected ? textformat::body.in(TextColor::Accent).withWeight(600) : textformat::body);
    row->addWidget(_title, 1);
    // Copied for the handler, because entry is a reference that may end before the row is tapped.
    const QString key = entry.key;
    setOnTap([onTap = std::move(onTap), key] {
        if (onTap) onTap(key);
    });
    restyle();
    AppTheme::watch(this, [this] { restyle(); });
}

// The drawer keeps the hint colour even for a selected entry, whose mark there is only the
// accented, heavier title.
QColor LeftSideItemWidget::shownTint() const {
    const ThemeData& t = AppTheme::current();
    if (_drawer) return t.hintColor;
    return _entry.selected ? t.scheme.secondary : t.hintColor;
}

// Runs once at construction and again on each theme change, so the colours must be read from the
// current theme here and not stored.
void LeftSideItemWidget::restyle() {
    const ThemeData& t = AppTheme::current();
    _icon->setColor(shownTint());
    if (!_drawer && _entry.selected) {
        QColor c = t.scheme.secondary;
        c.setAlphaF(0.1f);
        // Each channel becomes nine tenths card and one tenth secondary colour: a card channel of
        // 1.0 and a secondary channel of 0.2 give 0.9 + 0.02 = 0.92.
        QColor bg = t.cardColor;
        // The tint over the card, so the row stays opaque.
        bg = QColor::fromRgbF(bg.redF() * 0.9f + c.redF() * 0.1f, bg.greenF() * 0.9f + c.greenF() * 0.1f,
                              bg.blueF() * 0.9f + c.blueF() * 0.1f);
        setBackground(bg);
    } else {
        setBackground(t.cardColor);
    }
}

// ---- LeftSideHeaderMobile

LeftSideHeaderMobile::LeftSideHeaderMobile(QWidget* parent) : PressableWidget(parent) {
    setObjectName(QStringLiteral("leftSideHeaderMobile"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The login state is asked for at the tap, so the target is right even if it changed after
        // the header was built.
        home_routes::open(this,
                          AccountManager::instance().isLogin() ? QStringLiteral("profile") : QStringLiteral("login"));
    });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(metrics::space::l, metrics::space::xl, metrics::space::l, metrics::space::l);
    row->setSpacing(metrics::space::m);
    row->addWidget(home_widgets::avatar(left_side_impl::kAvatarSize));
    auto* col = new QVBoxLayout;
    col->setSpacing(metrics::space::hair);
    const User* held = AccountManager::instance().isLogin() ? AccountManager::instance().user() : nullptr;
    // Name and days both depend on this one optional: with no user held, the name line is the
    // not-logged-in text and the days line is empty.
    std::optional<User> user = held ? std::optional<User>(*held) : std::nullopt;
    const QString name = user ? user->name.value_or(QString()).trimmed() : S::of().account_login_not();
    col->addWidget(elidedLabel(name, textformat::titleLarge.bold()));
    col->addWidget(
        themedLabel(user ? ComposedTexts::registeredDays(user->dayCount()) : QString(), textformat::caption, false));
    row->addLayout(col, 1);
    setAccessibleName(name);
}

// ---- BaseLeftSide

BaseLeftSide::BaseLeftSide(left_side_logic::MenuForm form, QWidget* parent) : BasePage(parent), _form(form) {
    // The constructor only prepares an empty column. It cannot fill it, since rebuild() needs the
    // pure virtual buildHeader(), so each derived constructor calls start() and rebuild() itself.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new left_side_impl::CardBackground;
    _column = new QVBoxLayout(body);
    _column->setContentsMargins(0, 0, 0, metrics::space::l);
    _column->setSpacing(0);
    scroll->setWidget(body);
    outer->addWidget(scroll);
    QObject::connect(&home_providers::leftSideIndexProvider(), &StateNode::changed, this, [this] { rebuild(); });
    // The watched states are kept as members because rebuild() reads the switches' current values
    // from them.
    _assetSwitch = home_providers::assetSwitchProvider().watch(this, [this] { rebuild(); });
    _baoxiaoSwitch = home_providers::baoxiaoSwitchProvider().watch(this, [this] { rebuild(); });
}

std::optional<BaseState::Handlers> BaseLeftSide::initEventBus() {
    return Handlers().on(events::accountChange, [this](bool) { rebuild(); }).on(events::accountRefresh, [this](bool) {
        rebuild();
    });
}

// Only stores the key; the menu's new selection and the pane's new page both follow from the
// provider's change signal.
void BaseLeftSide::onTabIndex(const QString& key) { home_providers::leftSideIndexProvider().set(key); }

QList<LeftSideItemWidget*> BaseLeftSide::items() const {
    QList<LeftSideItemWidget*> out;
    // Rows are looked up among the child widgets instead of being kept in a list, so a rebuild has
    // no list to update; hidden rows are skipped.
    for (auto* item : findChildren<LeftSideItemWidget*>())
        if (!item->isHidden()) out << item;
    return out;
}

// Makes the whole column anew from the current login state, switches and pane key. Pointers to
// rows or to the header must not be kept across this call.
void BaseLeftSide::rebuild() {
    kit::clearLayout(_column);
    _column->addWidget(buildHeader());
    left_side_logic::MenuInputs in;
    in.signedIn = AccountManager::instance().isLogin();
    in.assetSwitch = _assetSwitch->value();
    in.baoxiaoSwitch = _baoxiaoSwitch->value();
    in.paneKey = home_providers::leftSideIndexProvider().value();
    // Asked on each rebuild, so a page registered later gets its entry only when the menu is next
    // rebuilt.
    in.registered = [](const QString& key) { return home_routes::hasPage(key); };
    const bool drawer = _form == left_side_logic::MenuForm::Drawer;
    for (const left_side_logic::MenuEntry& e : left_side_logic::entries(_form, in))
        _column->addWidget(new LeftSideItemWidget(e, drawer, [this](const QString& key) { onEntryTap(key); }));
    // The stretch takes up the spare height and so keeps the rows together at the top.
    _column->addStretch(1);
}

// ---- PcLeftSide

PcLeftSide::PcLeftSide(bool desktop, QWidget* parent)
    : BaseLeftSide(desktop ? left_side_logic::MenuForm::Desktop : left_side_logic::MenuForm::Tablet, parent) {
    setObjectName(QStringLiteral("pcLeftSide"));
    // Called here and not in the base, because only now does buildHeader() resolve to this class.
    start();
    rebuild();
}

std::optional<BaseState::Handlers> PcLeftSide::initEventBus() {
    // The base handlers are extended, not replaced, so account changes still rebuild this menu;
    // the base gives a value on every call, which makes the dereference valid.
    Handlers h = *BaseLeftSide::initEventBus();
    h.on(events::bookSwitch, [] { onTabIndex(QString::fromLatin1(home_providers::kBillsPane)); });
    return h;
}

QWidget* PcLeftSide::buildHeader() {
    AccountManager& am = AccountManager::instance();
    // A null user is a valid argument and gives the empty header.
    return new LeftSideHeaderPC(am.isLogin() ? am.user() : nullptr);
}

void PcLeftSide::onEntryTap(const QString& key) { onTabIndex(key); }

// ---- MobileLeftSide

MobileLeftSide::MobileLeftSide(QWidget* parent) : BaseLeftSide(left_side_logic::MenuForm::Drawer, parent) {
    setObjectName(QStringLiteral("mobileLeftSide"));
    start();
    rebuild();
}

QWidget* MobileLeftSide::buildHeader() { return new LeftSideHeaderMobile; }

void MobileLeftSide::onEntryTap(const QString& key) {
    // Looked up before the drawer closes, while this widget still sits in it; the navigator then
    // serves as the context for the new page, as the drawer is on its way out.
    Navigator* context = Navigator::of(this);
    if (context) context->closeRouteOf(this);
    home_routes::PageArgs args;
    // Only the budgets page receives the home page's period; the other pages get default
    // arguments. The pane key is left unchanged.
    if (key == QLatin1String("budgets")) args.period = home_providers::homeTimeProvider().value();
    home_routes::openPage(context, key, args);
}

void showHomeDrawer(const QWidget* context) {
    Navigator* nav = Navigator::of(context);
    // Checked before the drawer is made, so no ownerless widget is left when there is no
    // navigator.
    if (!nav) return;
    nav->pushPopup(new MobileLeftSide,
                   {.name = QStringLiteral("home_drawer"), .placement = PopupOptions::Placement::Start});
}

// ---- MainRightContentDelegate

MainRightContentDelegate::MainRightContentDelegate(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mainRightContent"));
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    QObject::connect(&home_providers::leftSideIndexProvider(), &StateNode::changed, this, [this] { rebuild(); });
    rebuild();
}

void MainRightContentDelegate::rebuild() {
    const QString key = home_providers::leftSideIndexProvider().value();
    // The same key keeps the page and its state. The guarded pointer also turns null if the page
    // was deleted elsewhere, and then the same key builds it again.
    if (_page && key == _key) return;
    if (_page) {
        _layout->removeWidget(_page);
        _page->hide();
        // Deleted later, as the key may have been changed from a handler of this very page; hiding
        // it first keeps it from showing beside its successor.
        _page->deleteLater();
    }
    _key = key;
    QWidget* page = nullptr;
    if (key == QLatin1String(home_providers::kBillsPane))
        page = new MainRightSide;
    else
        page = home_routes::buildPage(key);
    // Covers both a key without a factory and a factory that gives null, so the pane has a page
    // after each rebuild.
    if (!page) page = new left_side_impl::UnknownPane;
    _page = page;
    _layout->addWidget(page);
}

// ---- MainRightSide

MainRightSide::MainRightSide(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mainRightSide"));
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
}

// Landscape moves a window one form up: a landscape tablet window gets the desktop home and a
// landscape phone window the tablet home, while a desktop window gets the desktop home in either
// orientation.
MainRightSide::Choice MainRightSide::choiceFor(QSize s) {
    if (Responsive::isDesktop(s)) return Choice::PC;
    if (Responsive::isTablet(s)) return Responsive::isLandscape(s) ? Choice::PC : Choice::Tablet;
    return Responsive::isLandscape(s) ? Choice::Tablet : Choice::None;
}

void MainRightSide::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    QWidget* win = window();
    // The final window is known only once the widget is shown, and it can differ at a later show,
    // so the filter moves from the old window to the new one. The first page is also built from
    // here, not in the constructor.
    if (win != _watched && win != this) {
        if (_watched) _watched->removeEventFilter(this);
        _watched = win;
        win->installEventFilter(this);
    }
    relayout();
}

bool MainRightSide::eventFilter(QObject* o, QEvent* e) {
    // Only looks on: the event is passed to the base class, so the window still handles its own
    // resize.
    if (o == _watched && e->type() == QEvent::Resize) relayout();
    return QWidget::eventFilter(o, e);
}

void MainRightSide::relayout() {
    const Choice c = choiceFor(Responsive::windowSize(this));
    // Resizing within one form keeps the page and its state. _built lets the first call through
    // even when the choice is None, which is also the starting value.
    if (_built && c == _choice) return;
    _built = true;
    _choice = c;
    if (_page) {
        _layout->removeWidget(_page);
        _page->hide();
        _page->deleteLater();
    }
    QWidget* page = nullptr;
    if (c == Choice::PC) page = new HomePageForPC;
    if (c == Choice::Tablet) page = new HomePageForTablet;
    _page = page;
    // For None the old page is already gone and the pane stays empty until a resize or a show
    // gives another choice.
    if (!page) return;
    _layout->addWidget(page);
    // Shown at once, so that the page is in the frame being built.
    if (isVisible()) page->show();
}
