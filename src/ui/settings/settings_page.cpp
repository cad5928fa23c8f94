/*
 * Builds the settings list and hosts it in a narrow or a desktop form. SettingsPage picks the form
 * on show and resize; the desktop form sets the list beside a pane, and the two talk through a
 * shared provider: a tapped row sets a key, and the delegate swaps the pane. The list begins as a
 * placeholder, loads its values after a short delay, then creates its rows in rebuild(). Toggles
 * and watched providers bring a queued rebuild, because it removes the very row whose handler may
 * be running.
 */
#include "ui/settings/settings_page.h"

#include "core/account_manager.h"
#include "core/api_configs.h"
#include "core/goto_handler.h"
#include "core/l10n/language_provider.h"
#include "core/local_auth.h"
#include "generated/s.h"
#include "logic/budget/home_budget_provider.h"
#include "logic/doors/home_routes.h"
#include "logic/doors/settings_doors.h"
#include "logic/state/home_refresh_provider.h"
#include "logic/state/home_state_provider.h"
#include "logic/weekly/weekly_entry_provider.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/base/clear_layout.h"
#include "ui/base/decorations.h"
#include "ui/base/navigator.h"
#include "ui/common/lazy_load_empty_page.h"
#include "ui/icons/icon_set.h"
#include "ui/parts/notice/upgrade_info_dialog.h"
#include "ui/settings/crossplatform/cross_platform_page.h"
#include "ui/settings/labs_page.h"
#include "ui/settings/security_protect_option_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/app_theme_builders.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/pressable_widget.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/listtile/zv_listtile.h"
#include "ui/widget/page_parts.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/zv_switch_widget.h"
#include "utils/app_config.h"
#include "utils/app_locale.h"
#include "utils/device_info_compat.h"
#include "utils/device_utils.h"
#include "utils/logger.h"
#include "utils/ui_hooks.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QTimer>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace settings_page_impl {

// Returned by reference, so the setter below writes to the one static value. While it is empty,
// startDelayMs() falls back to its default.
std::optional<int>& settingsDelayOverride() {
    static std::optional<int> ms;
    return ms;
}

// The tappable device line: a caption that copies its text.
class DeviceLine : public PressableWidget {
public:
    DeviceLine(const QString& text, std::function<void()> onTap) {
        setObjectName(QStringLiteral("settingsDeviceLine"));
        auto* l = new QHBoxLayout(this);
        l->setContentsMargins(0, metrics::space::xs, 0, metrics::space::xs);
        auto* label = themedLabel(text, textformat::bodySmall, true);
        label->setAlignment(Qt::AlignCenter);
        // Lets the press pass through the label to the button underneath, which would otherwise
        // miss clicks on its own text.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->addWidget(label);
        setAccessibleName(text);
        connect(this, &QAbstractButton::clicked, this, [f = std::move(onTap)] { f(); });
    }
};

// The name goes to the label, not the box, so the value text can be found by it. Pass arrow as
// false for a row that leads nowhere.
QWidget* settingsTrailing(const QString& text, const QString& name, bool arrow = true) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(metrics::space::xs);
    QLabel* label = themedLabel(text, textformat::bodySmall, false);
    label->setObjectName(name);
    row->addWidget(label);
    if (arrow) row->addWidget(new IconView({.glyph = QStringLiteral("chevron_right"), .size = metrics::size::icon}));
    return box;
}

QWidget* settingsArrow() {
    return new IconView({.glyph = QStringLiteral("chevron_right"), .size = metrics::size::icon});
}

// The lock row's icons for the current type, then the arrow.
QWidget* settingsSecurityTrailing() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("settingsSecurityIcons"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(metrics::space::s);
    // Read once while the row is built, so a new type shows only after a rebuild. PIN with
    // biometrics gives both icons, fingerprint first; no lock leaves the arrow alone.
    const int type = LocalAuthKit::securityType();
    if (type == LocalAuthKit::Security_Protect_BIO || type == LocalAuthKit::Security_Protect_PIN_BIO)
        row->addWidget(new IconView({.glyph = QStringLiteral("fingerprint"), .size = metrics::space::l}));
    if (type == LocalAuthKit::Security_Protect_PIN || type == LocalAuthKit::Security_Protect_PIN_BIO)
        row->addWidget(new IconView({.glyph = QStringLiteral("password"), .size = metrics::space::l}));
    row->addWidget(settingsArrow());
    return box;
}

} // namespace settings_page_impl

using namespace settings_page_impl;

// ---- row icon ----

SettingsItemIcons::SettingsItemIcons(const QString& key, QWidget* parent)
    : IconView(
          [&] {
              // This lambda runs before the IconView base and _key are constructed, so it must use
              // the key parameter and no member. An unmapped key is logged and gives an empty
              // glyph with the "hint" role instead of failing.
              const std::optional<IconSet::Asset> a = IconSet::asset(key + QStringLiteral(".svg"));
              if (!a) IconSet::warnUnmapped(key);
              return IconView::Options{.glyph = a ? a->glyph : QString(),
                                       .size = metrics::size::iconLarge,
                                       .role = a ? a->role : QStringLiteral("hint")};
          }(),
          parent),
      _key(key) {
    setObjectName(QStringLiteral("settingsIcon_") + key);
}

// ---- the list ----

void SettingsPageContent::setStartDelayForTest(std::optional<int> ms) { settingsDelayOverride() = ms; }
// Waits 250 ms unless a test has set another delay.
int SettingsPageContent::startDelayMs() { return settingsDelayOverride().value_or(250); }

SettingsPageContent::SettingsPageContent(bool isPC, QWidget* parent) : BasePage(parent), _isPC(isPC) {
    setObjectName(isPC ? QStringLiteral("settingsPageContentPC") : QStringLiteral("settingsPageContent"));
    // The page itself must be able to take the focus: before the rows exist, and again in
    // rebuild() while they are replaced.
    setFocusPolicy(Qt::StrongFocus);
    _page = new QVBoxLayout(this);
    _page->setContentsMargins(0, 0, 0, 0);
    _page->setSpacing(0);
    _placeholder = new LazyLoadEmptyPage({.title = S::of().title_settings_about(), .centerTitle = true});
    _placeholder->setObjectName(QStringLiteral("settingsPlaceholder"));
    _page->addWidget(_placeholder, 1);
    // Shared with the desktop delegate. navigate() writes to it in the desktop form only.
    _pane = settings_switches::settingPageIndexProvider().get();
}

SettingsPageContent::~SettingsPageContent() = default;

std::optional<BaseState::Handlers> SettingsPageContent::initEventBus() {
    return Handlers().on(events::accountChange, [this](bool) {
        // Before the first load there is nothing to redo: finishStart() reads the login state when
        // it builds the rows.
        if (_loaded) rebuild();
    });
}

void SettingsPageContent::onStart() {
    QPointer<SettingsPageContent> self(this);
    // The timer has this page as its context, so it does not fire once the page is destroyed.
    QTimer::singleShot(startDelayMs(), this, [self] {
        if (self) self->finishStart();
    });
}

// Turns the placeholder into the real list, once; a repeated call returns at the flag. The stored
// values, the lock kit and the version must be ready before rebuild() at the end, because the rows
// read them.
void SettingsPageContent::finishStart() {
    if (_loaded) return;
    _values.load();
    LocalAuthKit::init();
    const PackageInfo& info = DeviceInfoCompat::instance().packageInfo;
    _version = info.version + QLatin1Char('-') + info.buildNumber;
    _loaded = true;
    _placeholder->hide();
    _placeholder->deleteLater();
    // Cleared because deleteLater() frees the widget later and the pointer would be left dangling.
    _placeholder = nullptr;

    _content = new QWidget;
    _content->setObjectName(QStringLiteral("settingsList"));
    auto* col = new QVBoxLayout(_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    _bar = app_theme::buildAppBar(S::of().title_settings_about(),
                                  {.centerTitle = !Responsive::isMobile(this), .tapScrollToTop = true});
    col->addWidget(_bar);
    const int pad = Dimens::getContentPaddingH();
    // _list is the layout inside the scroll area. rebuild() empties and refills it, while the bar
    // and the scroll area stay.
    _list = page_parts::primaryScrollColumn(col, QMargins(pad, 0, pad, 0));
    _page->addWidget(_content, 1);
    // Keep the shared switches alive while shown, and follow changes made elsewhere.
    QPointer<SettingsPageContent> self(this);
    // Queued, not direct: these signals can come from a toggle running inside a row's own handler,
    // and the rebuild takes that row away. The page is checked both when the signal arrives and
    // when the timer fires.
    const auto again = [self] {
        if (self)
            QTimer::singleShot(0, self, [self] {
                if (self) self->rebuild();
            });
    };
    for (auto* p : {&home_providers::assetSwitchProvider(), &home_providers::gracePeriodSwitchProvider(),
                    &home_providers::balanceSheetSwitchProvider(), &home_providers::baoxiaoSwitchProvider(),
                    &home_providers::billTagSwitchProvider()})
        p->watch(this, again);
    QObject::connect(&homeBudgetEnableProvider(), &StateNode::changed, this, again);
    QObject::connect(&weeklyEntryParamProvider(), &StateNode::changed, this, again);
    QObject::connect(&themeProvider(), &StateNode::changed, this, again);
    // A new language: the title and every row in its words.
    QObject::connect(&languageProvider(), &LanguageProvider::changed, this, [self] {
        // The bar is not part of rebuild(), so its title has to be set here.
        if (!self) return;
        if (self->_bar) self->_bar->setTitle(S::of().title_settings_about());
        self->rebuild();
    });
    // The rows exist only after this call, so the focus can go to one of them only below. It moves
    // to the theme row if the page or something in it had the focus, and is not taken from
    // elsewhere.
    rebuild();
    setFocusProxy(nullptr);
    if (hasFocus() || isAncestorOf(QApplication::focusWidget())) {
        if (QWidget* first = _rows.value(QStringLiteral("theme"))) first->setFocus(Qt::OtherFocusReason);
    }
}

// Opens a card of rows. Rows added from here on gather in _groupRows until endGroup() shapes them,
// so groups must not overlap: finish one before beginning the next.
QVBoxLayout* SettingsPageContent::beginGroup() {
    _groupRows.clear();
    auto* box = new QWidget;
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    _list->addSpacing(metrics::space::xl);
    _list->addWidget(box);
    return v;
}

void SettingsPageContent::endGroup(QVBoxLayout* group) {
    const int n = int(_groupRows.size());
    // A group whose rows were all left out is hidden. The layout count is checked too, since a
    // widget can be added to the group without going through addRow().
    if (n == 0 && group->count() == 0) group->parentWidget()->hide();
    for (int i = 0; i < n; ++i) {
        const double r = metrics::radius::m;
        RoundCorners c;
        // The first row rounds the top and the last the bottom, with lines between rows only. With
        // three rows, row 0 gets the top corners, row 1 none, row 2 the bottom ones, and lines run
        // under 0 and 1. A single row gets all four corners and no line.
        if (i == 0) c.topLeft = c.topRight = r;
        if (i == n - 1) c.bottomLeft = c.bottomRight = r;
        _groupRows[i]->setCorners(c);
        _groupRows[i]->setBottomLine(i < n - 1);
    }
    _groupRows.clear();
}

// Registers the tile three ways: _rows finds it by key, _order keeps the sequence, and _groupRows
// lets endGroup() shape it. Keys must be unique in the list, as a second insert would replace the
// first tile in _rows.
ZVListTile* SettingsPageContent::addRow(QVBoxLayout* group, const QString& key, const QString& icon,
                                        const QString& title, const std::optional<QString>& sub, QWidget* trailing,
                                        std::function<void()> onTap) {
    auto* tile = new ZVListTile({.leading = new SettingsItemIcons(icon),
                                 .title = title,
                                 .subTitle = sub,
                                 .trailing = trailing,
                                 .onTap = std::move(onTap)});
    tile->setObjectName(QStringLiteral("settingsRow_") + key);
    // A row without onTap, such as "beian", gets no accessible name here.
    if (tile->isTappable()) tile->setAccessibleName(title);
    group->addWidget(tile);
    _rows.insert(key, tile);
    _order << key;
    _groupRows << tile;
    return tile;
}

// Adds a row whose switch and whole surface do the same thing. The tile never flips its own state:
// toggle changes the stored value, and the queued rebuild creates a new switch that shows it. So
// value must be read from the source at each rebuild.
ZVListTile* SettingsPageContent::addSwitch(QVBoxLayout* group, const QString& key, const QString& icon,
                                           const QString& title, const std::optional<QString>& sub, bool value,
                                           std::function<void()> toggle) {
    QPointer<SettingsPageContent> self(this);
    auto run = [self, toggle] {
        // The page may be gone by the time of the tap, and toggle may rely on it.
        if (!self) return;
        toggle();
        // The row goes with the rebuild: leave its handler first.
        QTimer::singleShot(0, self, [self] {
            if (self) self->rebuild();
        });
    };
    auto* sw = new ExcludeSemanticsSwitch({.value = value, .onChanged = [run](bool) { run(); }});
    ZVListTile* tile = addRow(group, key, icon, title, sub, sw, run);
    // Replaces the plain title set by addRow(), so that the name also tells on from off.
    tile->setAccessibleName(semanticsSwitchLabel(title, value));
    _switches.insert(key, sw);
    return tile;
}

// On the desktop the key selects the pane and openPage is not used; otherwise openPage runs and
// the key is ignored. A new desktop key needs a branch in buildPane(), or the default page
// appears.
void SettingsPageContent::navigate(const QString& paneKey, const std::function<void()>& openPage) {
    if (_isPC) {
        _pane->set(paneKey);
        return;
    }
    openPage();
}

// Removes and recreates all rows from the current state. The order matters: note the scroll
// position and focused key, park the focus, clear, build, then give both back. Do not call it
// straight from a row's handler, because that row is removed here.
void SettingsPageContent::rebuild() {
    if (!_loaded) return;
    // The list stays where it was scrolled: the rows come again in the same places.
    QScrollBar* bar = nullptr;
    // Walks up from the list's own widget to this page and takes the first scroll area's bar.
    // Without one, bar stays null and the scroll steps are skipped.
    for (QWidget* w = _list->parentWidget(); w && w != this && !bar; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w)) bar = area->verticalScrollBar();
    const int scrolled = bar ? bar->value() : 0;
    // Ends the restore of an earlier rebuild, which would otherwise keep pulling the bar to its
    // older position.
    disconnect(_restoreScroll);
    disconnect(_userScroll);
    // The focus is remembered by key, since the tile itself is about to go. A focused widget that
    // is not a list tile casts to null and gives an empty key.
    QWidget* focused = QApplication::focusWidget();
    const QString focusedKey =
        focused && isAncestorOf(focused) ? _rows.key(qobject_cast<ZVListTile*>(focused)) : QString();
    // A focused row that goes would hand the focus on to the rows after it, and the list would
    // scroll after the focus: the page holds it meanwhile.
    if (focused && isAncestorOf(focused)) setFocus(Qt::OtherFocusReason);
    kit::clearLayout(_list);
    // These hold pointers to the removed rows and must be emptied together with the layout.
    _rows.clear();
    _switches.clear();
    _order.clear();
    const S& s = S::of();
    // Read once, so that all groups of one rebuild agree on whether the user is logged in.
    const bool in = AccountManager::instance().isLogin();
    const SettingsDoors& doors = settingsDoors();
    QPointer<SettingsPageContent> self(this);
    // Wraps a page factory as a tap handler. The factory is copied into the handler, and the page
    // is created at the tap, not while the list is built.
    auto page = [self](std::function<QWidget*()> make) {
        return [self, make] {
            if (self && make) gotoPage(self, make());
        };
    };
    using namespace settings_switches;

    // 1: the cross-platform card.
    _list->addSpacing(metrics::space::m);
    auto* card = new CrossPlatformWidget(_isPC, this);
    _list->addWidget(card);

    // 2: theme.
    QVBoxLayout* g = beginGroup();
    addRow(g, QStringLiteral("theme"), QStringLiteral("setting_theme"), s.title_theme(), std::nullopt,
           settingsTrailing(getThemeName(), QStringLiteral("settingsThemeName")), [self] {
               if (self) self->showThemeOption();
           });
    endGroup(g);

    // 3: assets.
    if (in) {
        g = beginGroup();
        const bool assets = home_providers::assetSwitchProvider().get()->value();
        addSwitch(g, QStringLiteral("asset"), QStringLiteral("setting_asset"), s.asset_title(), s.asset_switch_hint(),
                  assets, [] { toggleAsset(); });
        // The dependent rows exist only while assets are on. Switching assets brings a rebuild,
        // which adds or drops them.
        if (assets) {
            addSwitch(g, QStringLiteral("grace_period"), QStringLiteral("setting_grace_period"), s.grace_period(),
                      s.grace_period_switch_hint(), home_providers::gracePeriodSwitchProvider().get()->value(),
                      [] { toggleGracePeriod(); });
            addSwitch(g, QStringLiteral("balance_sheet"), QStringLiteral("setting_balance"),
                      s.balance_sheet() + QLatin1Char('&') + s.asset_line(), std::nullopt,
                      home_providers::balanceSheetSwitchProvider().get()->value(), [] { toggleAssetRecord(); });
        }
        endGroup(g);

        // 4: currencies.
        g = beginGroup();
        const bool multi = multiCurrencyOn();
        addSwitch(g, QStringLiteral("multi_currency"), QStringLiteral("setting_currency"), s.multiple_currency_title(),
                  s.currency_switch_hint(), multi, [] { toggleMultiCurrency(); });
        if (multi) {
            // Either door is enough to show the row: the desktop pane is built from
            // doors.currency, while the narrow form opens through openCurrency.
            if (doors.currency || doors.openCurrency)
                addRow(g, QStringLiteral("currency_manage"), QStringLiteral("setting_currency_manage"),
                       s.currency_manage_title(), std::nullopt,
                       settingsTrailing(baseCurrencyCode(), QStringLiteral("settingsBaseCurrency")), [self] {
                           if (!self) return;
                           self->navigate(QStringLiteral("currency"), [self] {
                               // The door is looked up again at the tap, as it need not be the one
                               // seen when the row was built.
                               if (self && settingsDoors().openCurrency) settingsDoors().openCurrency(self);
                           });
                       });
            endGroup(g);
        } else {
            // The group is closed before the base currency row is added, so endGroup() shapes the
            // switch as a single row and does not count the extra widget.
            endGroup(g);
            if (doors.baseCurrencyRow) {
                QWidget* base = doors.baseCurrencyRow();
                base->setObjectName(QStringLiteral("settingsRow_base_currency"));
                // Added straight to the layout, so it is in neither _rows nor _switches and gets
                // its look from its own code.
                g->addWidget(base);
            }
        }
    }

    // 5: bill entry.
    g = beginGroup();
    if (in)
        addSwitch(g, QStringLiteral("baoxiao"), QStringLiteral("setting_baoxiao"), s.baoxiao(), s.baoxiao_switch_hint(),
                  home_providers::baoxiaoSwitchProvider().get()->value(), [] { toggleBaoxiao(); });
    // This and the next three switches show without a login. Their state comes from _values, which
    // finishStart() loaded, and each toggle writes through the same object.
    addSwitch(g, QStringLiteral("coupon"), QStringLiteral("setting_coupon"), s.coupon(), s.coupon_hint_settings(),
              _values.couponOpen, [self] {
                  if (self) self->_values.toggleCoupon();
              });
    addSwitch(g, QStringLiteral("bill_image"), QStringLiteral("setting_billimg"), s.bill_image_title(),
              s.bill_image_hint(), _values.billImageOpen, [self] {
                  if (self) self->_values.toggleBillImage();
              });
    addSwitch(g, QStringLiteral("bill_flag"), QStringLiteral("setting_billflag"), s.bill_flag_title(),
              s.bill_flag_hint(), _values.billFlagOpen, [self] {
                  if (self) self->_values.toggleBillFlag();
              });
    addSwitch(g, QStringLiteral("bill_time"), QStringLiteral("setting_billtime"), s.bill_time(),
              s.bill_time_switch_hint(), _values.billTimeOpen, [self] {
                  if (self) self->_values.toggleBillTime();
              });
    if (doors.billShow)
        addRow(g, QStringLiteral("bill_show"), QStringLiteral("setting_bill_style"), s.bill_show_effect_title(),
               std::nullopt, settingsArrow(), [self, open = page(doors.billShow)] {
                   if (self) self->navigate(QStringLiteral("bill_show"), open);
               });
    endGroup(g);

    if (in) {
        // 6: categories.
        if (doors.category) {
            g = beginGroup();
            addRow(g, QStringLiteral("category"), QStringLiteral("setting_category"), s.category_manage(), std::nullopt,
                   settingsArrow(), [self, open = page(doors.category)] {
                       // The login is checked again at the tap, although the row was built for a
                       // logged-in user.
                       if (self && AccountManager::instance().checkLogin())
                           self->navigate(QStringLiteral("category"), open);
                   });
            endGroup(g);
        }
        // 7: tags.
        g = beginGroup();
        const bool tags = home_providers::billTagSwitchProvider().get()->value();
        addSwitch(g, QStringLiteral("tag"), QStringLiteral("setting_tag"), s.tag(), s.bill_tag_hint(), tags,
                  [] { toggleBillTag(); });
        if (tags && doors.openTagManage)
            addRow(g, QStringLiteral("tag_manage"), QStringLiteral("setting_tag_manage"), s.tag_manage_title(),
                   std::nullopt, settingsArrow(), [self] {
                       // Does not go through navigate(): tag management opens as a page of its own
                       // in the desktop form too, and buildPane() has no key for it.
                       if (self && settingsDoors().openTagManage) settingsDoors().openTagManage(self);
                   });
        endGroup(g);
    }

    // 8: import, export, clearing.
    g = beginGroup();
    // Import and export appear only if a page is registered under that name, so a build without
    // them shows no dead row.
    if (home_routes::hasPage(QStringLiteral("import")))
        addRow(g, QStringLiteral("import"), QStringLiteral("setting_import"), s.import_title(), std::nullopt,
               settingsArrow(), [self] {
                   // Import asks for a login with its own message before it goes on; the export
                   // row below has no such check.
                   if (!self || !AccountManager::instance().checkLogin(S::of().import_not_login_tips())) return;
                   self->navigate(QStringLiteral("import"), [self] {
                       if (self) home_routes::openPage(self, QStringLiteral("import"));
                   });
               });
    if (home_routes::hasPage(QStringLiteral("export")))
        addRow(g, QStringLiteral("export"), QStringLiteral("setting_export"), s.export_title(), std::nullopt,
               settingsArrow(), [self] {
                   if (!self) return;
                   self->navigate(QStringLiteral("export"), [self] {
                       if (self) home_routes::openPage(self, QStringLiteral("export"));
                   });
               });
    if (in && doors.clearBook)
        addRow(g, QStringLiteral("clear_book"), QStringLiteral("setting_clear_data"), s.book_clear_title(),
               std::nullopt, settingsArrow(), [self, open = page(doors.clearBook)] {
                   if (self) self->navigate(QStringLiteral("clear_book"), open);
               });
    endGroup(g);

    // 9: display and entry.
    g = beginGroup();
    addSwitch(g, QStringLiteral("quick_open"), QStringLiteral("setting_quick"), s.quick_open_title(),
              s.quick_open_hint(), _values.quickOpen, [self] {
                  if (self) self->_values.toggleQuickOpen();
              });
    // The hint ends with a sample, 123456.78 run through the money formatter, which is formatted
    // anew at each rebuild.
    addSwitch(g, QStringLiteral("thousands"), QStringLiteral("setting_decimal_group"), s.thousands_switch(),
              s.thousands_switch_hint() + QLatin1Char(' ') + ZVMoneyFormatter::format(123456.78, false, true, 2),
              _values.thousands, [self] {
                  if (self) self->_values.toggleThousands();
              });
    if (in)
        addSwitch(g, QStringLiteral("expand_sub"), QStringLiteral("setting_expand_sub"), s.settings_expand_sub_list(),
                  s.settings_expand_sub_list_hint(), _values.expandSubList, [self] {
                      if (self) self->_values.toggleExpandSubList();
                  });
    // Budget and weekly toggle shared state, not _values, so these handlers need no page pointer.
    // finishStart() listens to both providers for changes made elsewhere.
    addSwitch(g, QStringLiteral("budget"), QStringLiteral("setting_budget"), s.main_budget_entry(), std::nullopt,
              budgetEntryOn(), [] { toggleBudgetEntry(); });
    addSwitch(g, QStringLiteral("weekly"), QStringLiteral("setting_weekly"), s.weekly_stat_title_setting(),
              std::nullopt, weeklyEntryOn(), [] { toggleWeeklyStatEntry(); });
    addRow(g, QStringLiteral("security"), QStringLiteral("setting_security"), s.security_protect_title(), std::nullopt,
           settingsSecurityTrailing(), [self] {
               if (self) self->showSecuritySheet();
           });
    // The trailing text names the current colour rule as read now; showMoneyColorOption() rebuilds
    // the list after a change.
    addRow(
        g, QStringLiteral("money_color"), QStringLiteral("setting_money_color"), s.money_color_title(), std::nullopt,
        settingsTrailing(UserApiConfigs::getMoneyColorFlag() ? s.money_color_red_spend() : s.money_color_green_spend(),
                         QStringLiteral("settingsMoneyColor")),
        [self] {
            if (self) self->showMoneyColorOption();
        });
    endGroup(g);

    // 10: help and version.
    g = beginGroup();
    addRow(g, QStringLiteral("guide"), QStringLiteral("setting_guide"), s.app_user_guide(), std::nullopt,
           settingsArrow(), [self] {
               if (self) GotoHandler::instance().open(self, AppConfig::docsUrl(QStringLiteral("/index.html")));
           });
    // _version is empty until finishStart() has set it, hence the check before it is dereferenced.
    if (_version)
        addRow(g, QStringLiteral("version"), QStringLiteral("setting_changelog"), s.app_version_history(), std::nullopt,
               settingsTrailing(*_version, QStringLiteral("settingsVersion")), [self] {
                   if (self) openUpgradeInfoSheet(self);
               });
    const std::optional<QString> beian = ApiConfigs::getAppBeiAn();
    // Shown for Chinese with a non-empty number only. The row is plain information: no arrow and
    // an empty handler.
    if (DeviceUtils::languageIsChinese() && beian && !beian->isEmpty())
        addRow(g, QStringLiteral("beian"), QStringLiteral("setting_beian"), QStringLiteral("App备案号"), std::nullopt,
               settingsTrailing(*beian, QStringLiteral("settingsBeian"), false), {});
    endGroup(g);

    // 11: labs and language.
    g = beginGroup();
    addRow(g, QStringLiteral("labs"), QStringLiteral("setting_labs"), s.labs_title(), std::nullopt, settingsArrow(),
           [self] {
               if (!self) return;
               // The key is "lab" here while the row's own key is "labs": the first must match
               // buildPane(), the second names the row in _rows.
               self->navigate(QStringLiteral("lab"), [self] {
                   if (self) gotoPage(self, new LabsPage);
               });
           });
    addRow(g, QStringLiteral("language"), QStringLiteral("setting_i18n"), s.settings_i18n(), std::nullopt,
           settingsArrow(), [self] {
               if (self) self->gotoLanguageSettings();
           });
    endGroup(g);

    // The device and debug lines.
    _list->addSpacing(metrics::space::xl);
    // The line shows the size as of this rebuild, but a tap computes the text again, so the copy
    // matches the window at that moment.
    _device = new DeviceLine(QStringLiteral("DeviceInfo ") + deviceText(), [self] {
        if (self) functions::copyToClipboard(self->deviceText(), {.toastMsg = QStringLiteral("分辨率信息已复制")});
    });
    _list->addWidget(_device);
    if (logger::showDebugInfo())
        _list->addWidget(themedLabel(ZVMoneyFormatter::debugInfo(), textformat::caption, true));
    _list->addSpacing(metrics::space::xxl);
    _list->addStretch(1);
    // If the row did not come back, for example "tag_manage" after tags were switched off, the
    // focus stays on the page, where it was parked.
    if (!focusedKey.isEmpty())
        if (ZVListTile* t = _rows.value(focusedKey)) t->setFocus(Qt::OtherFocusReason);
    if (!bar) return;
    // The old rows go and the new ones are measured later, and the range shrinks and grows
    // meanwhile: the position comes back whenever the range holds it, until the user scrolls.
    bar->setValue(scrolled);
    // With the list at 600, a range that shrinks to 0 is left alone, and one that grows to 900
    // puts the bar back at 600.
    _restoreScroll = connect(bar, &QScrollBar::rangeChanged, this, [bar, scrolled](int, int max) {
        if (max >= scrolled) bar->setValue(scrolled);
    });
    // actionTriggered comes from user actions such as the wheel or dragging, not from setValue(),
    // so the restore above does not end itself.
    _userScroll = connect(bar, &QScrollBar::actionTriggered, this, [this] {
        disconnect(_restoreScroll);
        disconnect(_userScroll);
    });
}

QString SettingsPageContent::deviceText() const {
    // Measures the whole window, not this list, which is only part of it in the desktop form.
    const QWidget* w = window();
    return settings_switches::deviceText(w ? w->size() : size(), w ? w->devicePixelRatioF() : 1.0);
}

// ---- theme, language, amount colours, lock ----

QString SettingsPageContent::getThemeName() {
    // "dblack" and "white" are the two fixed themes; any other id is shown as automatic.
    const QString id = themeProvider().value();
    const S& s = S::of();
    if (id == QLatin1String("dblack")) return s.theme_id_dark();
    if (id == QLatin1String("white")) return s.theme_id_white();
    return s.theme_id_auto();
}

void SettingsPageContent::setTheme(const QString& id) {
    // The theme is applied first, then the provider is set. Its changed signal queues the rebuild
    // that shows the new name in the row.
    ThemeHelper::setTheme(id);
    themeProvider().set(id);
}

void SettingsPageContent::showThemeOption() {
    QPointer<SettingsPageContent> self(this);
    // Makes one handler per option. Each carries its own copy of the id and does nothing if the
    // page has gone before the choice.
    auto choose = [self](QString id) {
        return [self, id] {
            if (self) self->setTheme(id);
        };
    };
    const S& s = S::of();
    showSimpleOptionsDialog(this, s.title_theme(), std::nullopt,
                            {{.text = s.theme_id_auto(), .onTap = choose(QString())},
                             {.text = s.theme_id_white(), .onTap = choose(QStringLiteral("white"))},
                             {.text = s.theme_id_dark(), .onTap = choose(QStringLiteral("dblack"))}});
}

void SettingsPageContent::setLanguage(const QString& language, const std::optional<QString>& country) {
    const l10n::AppLocale locale{.language = language, .script = std::nullopt, .country = country};
    // A refused locale changes nothing here and is named in a toast. When a language is taken, the
    // provider's changed signal renews the title and the rows.
    if (!languageProvider().chooseLanguage(locale))
        functions::toast(S::of().not_support() + QLatin1Char(':') + locale.name());
}

void SettingsPageContent::gotoLanguageSettings() {
    QPointer<SettingsPageContent> self(this);
    // Language and country are copied into the handler, because the arguments are gone by the time
    // an option is tapped.
    auto choose = [self](QString language, std::optional<QString> country) {
        return [self, language, country] {
            if (self) self->setLanguage(language, country);
        };
    };
    showSimpleOptionsDialog(
        this, S::of().settings_i18n(), std::nullopt,
        {{.text = QStringLiteral("简体中文"), .onTap = choose(QStringLiteral("zh"), QStringLiteral("CN"))},
         {.text = QStringLiteral("繁體中文"), .onTap = choose(QStringLiteral("zh"), QStringLiteral("TW"))},
         {.text = QStringLiteral("繁體中文（香港[中國]）"),
          .onTap = choose(QStringLiteral("zh"), QStringLiteral("HK"))},
         {.text = QStringLiteral("English"), .onTap = choose(QStringLiteral("en"), std::nullopt)}});
}

void SettingsPageContent::showMoneyColorOption() {
    QPointer<SettingsPageContent> self(this);
    auto choose = [self](bool red) {
        return [self, red] {
            // The colour is switched first, even if this page has gone meanwhile; the page matters
            // only for the redraw. A false result means no rebuild.
            if (!settings_switches::onSwitchColor(red) || !self) return;
            self->rebuild();
        };
    };
    const S& s = S::of();
    showSimpleOptionsDialog(this, s.money_color_title(), std::nullopt,
                            {{.text = s.money_color_red_spend(), .onTap = choose(true)},
                             {.text = s.money_color_green_spend(), .onTap = choose(false)}});
}

void SettingsPageContent::showSecuritySheet() {
    QPointer<SettingsPageContent> self(this);
    openSheet(this, [self]() -> QWidget* {
        // The sheet calls this after a stored change, and the rebuild renews the lock icons in the
        // security row.
        return new SecurityProtectOptionSheet([self] {
            if (self) self->rebuild();
        });
    });
}

// ---- desktop form ----

SettingsPagePCDelegate::SettingsPagePCDelegate(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settingsPagePC"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _list = new SettingsPageContent(true);
    row->addWidget(_list, 2);
    // From here on a row tap in the list reaches showPane() through the shared provider; list and
    // delegate do not call each other.
    _pane = settings_switches::settingPageIndexProvider().watch(this, [this] { showPane(); });
    // The provider is shared and may still hold the key of an earlier visit, so the page starts
    // with no pane selected.
    _pane->set(QString());
    showPane();
}

QWidget* SettingsPagePCDelegate::buildPane(const QString& key) {
    const SettingsDoors& d = settingsDoors();
    // A door that is not installed gives null, which the fallback below turns into the default
    // page.
    auto door = [](const std::function<QWidget*()>& f) { return f ? f() : nullptr; };
    QWidget* w = nullptr;
    if (key == QLatin1String("import") || key == QLatin1String("export"))
        w = home_routes::buildPage(key);
    else if (key == QLatin1String("clear_book"))
        w = door(d.clearBook);
    else if (key == QLatin1String("category"))
        w = door(d.category);
    else if (key == QLatin1String("currency"))
        w = door(d.currency);
    else if (key == QLatin1String("lab"))
        w = new LabsPage;
    else if (key == QLatin1String("bill_show"))
        w = door(d.billShow);
    // An unknown key or a null page ends here, so the caller gets a widget in any case and need
    // not check for null.
    return w ? w : new CrossPlatformPage;
}

void SettingsPagePCDelegate::showPane() {
    const QString key = _pane->value();
    // Nothing to do if the key is the same and a pane exists exactly when the key is not empty.
    // This keeps a repeated tap from rebuilding the pane and losing its state.
    if (key == _shownKey && (_paneWidget != nullptr) == !key.isEmpty()) return;
    _shownKey = key;
    if (_paneWidget) {
        // Hidden at once, since deleteLater() waits for the event loop and the old pane would stay
        // beside the new one until then.
        _paneWidget->hide();
        _paneWidget->deleteLater();
        _paneWidget = nullptr;
    }
    if (key.isEmpty()) return;
    _paneWidget = buildPane(key);
    _paneWidget->setParent(this);
    // Stretch 3 against the list's 2: at 1000 pixels the list gets about 400 and the pane 600, as
    // far as their size limits allow. Without a pane the list has the full width.
    static_cast<QHBoxLayout*>(layout())->addWidget(_paneWidget, 3);
    _paneWidget->show();
}

// ---- the page ----

SettingsPage::SettingsPage(QWidget* parent) : BasePage(parent) {
    setObjectName(QStringLiteral("settingsPage"));
    // No list exists until relayout() runs, so the page must be able to hold the focus itself
    // before that.
    setFocusPolicy(Qt::StrongFocus);
    _col = new QVBoxLayout(this);
    _col->setContentsMargins(0, 0, 0, 0);
    _col->setSpacing(0);
}

// Null until the first relayout(), when neither form has been created.
SettingsPageContent* SettingsPage::content() const { return _desktop ? _desktop->list() : _mobile; }

void SettingsPage::relayout() {
    const bool desktop = Responsive::isDesktop(this);
    // _form is empty at first, so the first call builds a form. Later calls, which come with each
    // resize, go on only when the window crosses between narrow and desktop.
    if (_form && *_form == desktop) return;
    _form = desktop;
    // Taken before the old child is hidden, because hiding it moves the focus away. The new list
    // gets the focus only if the page had it.
    const bool hadFocus = hasFocus() || (_child && _child->isAncestorOf(QApplication::focusWidget()));
    if (_child) {
        _child->hide();
        _child->deleteLater();
    }
    // Both are reset so that content() cannot return a list from the form being deleted.
    _desktop = nullptr;
    _mobile = nullptr;
    if (desktop) {
        _desktop = new SettingsPagePCDelegate;
        _child = _desktop;
    } else {
        // The new form starts from its placeholder again; scroll position and focused row are not
        // carried over.
        _mobile = new SettingsPageContent(false);
        _child = _mobile;
    }
    _col->addWidget(_child, 1);
    setFocusProxy(content());
    _child->show();
    if (hadFocus) content()->setFocus(Qt::OtherFocusReason);
}

void SettingsPage::showEvent(QShowEvent* e) {
    BasePage::showEvent(e);
    relayout();
}

void SettingsPage::resizeEvent(QResizeEvent* e) {
    BasePage::resizeEvent(e);
    // A hidden page does not switch forms while it is resized; showEvent() catches up when it is
    // shown.
    if (isVisible()) relayout();
}

void SettingsPage::open(const QWidget* context) { gotoPage(context, new SettingsPage); }

// Must run before the settings page is opened by name or by link: it registers the page with
// home_routes and two targets with GotoHandler.
void SettingsPage::install() {
    home_routes::registerPage(QStringLiteral("settings"),
                              [](const home_routes::PageArgs&) -> QWidget* { return new SettingsPage; });
    GotoHandler::instance().registerTarget(QStringLiteral("open_setting"), [](QObject* context, const QUrlQuery&) {
        const QWidget* w = linkContext(context);
        // Without a widget and a Navigator above it no page can be opened, and false tells the
        // handler that the link was not taken.
        if (!w || !Navigator::of(w)) return false;
        open(w);
        return true;
    });
    GotoHandler::instance().registerTarget(QStringLiteral("open_lab"), [](QObject* context, const QUrlQuery&) {
        const QWidget* w = linkContext(context);
        if (!w || !Navigator::of(w)) return false;
        // Opens the labs page directly, without the settings page beneath it and without the
        // desktop pane.
        gotoPage(w, new LabsPage);
        return true;
    });
}
