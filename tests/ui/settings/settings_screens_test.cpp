/*
 * Checks the settings page and the pages and sheets opened from it, one window per case, by taps,
 * keys and direct calls. The fixture removes the start delay, puts test functions behind the doors
 * that lead to other areas, and restores both afterwards. Most cases go through open, which
 * returns once the rows are loaded, and then compare the rows with the stored values, the last
 * toast or the navigation depth. Much of that state belongs to the whole process, so a case that
 * changes something TearDown does not cover puts it back itself.
 */
#include "settings_fixture.h"

#include "../cycle/cycle_keys_fixture.h"

#include "bean/billlist/abs_range_bill_list.h"
#include "bean/billlist/bill_list_model.h"
#include "core/api_configs.h"
#include "core/l10n/language_provider.h"
#include "core/local_auth.h"
#include "core/server_host_config.h"
#include "database/user_log_dao.h"
#include "generated/s.h"
#include "logic/doors/home_routes.h"
#include "logic/doors/settings_doors.h"
#include "logic/state/home_state_provider.h"
#include "support/screen_shots.h"
#include "support/screenshot_forms.h"
#include "support/test_services.h"
#include "ui/auth/local_auth_code_set_widget.h"
#include "ui/base/base.h"
#include "ui/base/toast.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"
#include "ui/settings/crossplatform/cross_platform_page.h"
#include "ui/settings/labs_logic.h"
#include "ui/settings/labs_page.h"
#include "ui/settings/proxy_settings_page.h"
#include "ui/settings/security_protect_option_sheet.h"
#include "ui/settings/settings_page.h"
#include "ui/settings/unsync_bill_list_logic.h"
#include "ui/settings/unsync_bill_list_page.h"
#include "ui/theme/app_theme.h"
#include "ui/userlog/user_log_page.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/elided_label.h"
#include "ui/widget/image/network_image_wrapper.h"
#include "ui/widget/listtile/zv_listtile.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/zv_chip.h"
#include "ui/widget/zv_switch_widget.h"
#include "utils/kv.h"

#include <QtGui/QClipboard>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <algorithm>

namespace settings_screens_test {

// A page of the export area, as its own area registers it.
class FakeExportPage : public QWidget {
public:
    // The object name lets the desktop test tell that this page fills the pane.
    FakeExportPage() { setObjectName(QStringLiteral("fakeExportPage")); }
};

} // namespace settings_screens_test

using namespace settings_screens_test;

// Tests that need an account call signIn or signOut themselves; SetUp leaves that choice open.
class SettingsScreensTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        // With no delay the rows are read soon after the page opens. The placeholder test sets a
        // long delay of its own.
        SettingsPageContent::setStartDelayForTest(0);
        // The doors are shared by the process, so a copy is taken before the first change.
        // TearDown assigns it back, which also undoes doors that a single test has set.
        _doors = settingsDoors();
        settingsDoors().setPin = &startPinCodeSetup;
        settingsDoors().billShow = [] { return new QWidget; };
        home_routes::registerPage(QStringLiteral("export"),
                                  [](const home_routes::PageArgs&) -> QWidget* { return new FakeExportPage; });
    }
    void TearDown() override {
        // An empty optional ends the override, unlike 0, which is itself a delay.
        SettingsPageContent::setStartDelayForTest(std::nullopt);
        settingsDoors() = _doors;
        home_routes::resetForTest();
        themeProvider().set(QString());
        LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_NONE);
        SettingsTest::TearDown();
    }
    SettingsPage* open(KitWindow& win) {
        gotoPage(win.root, new SettingsPage);
        KitWindow::settle();
        SettingsPage* page = win.window->findChild<SettingsPage*>();
        // A function that returns a value cannot use ASSERT, so a failure here is recorded and the
        // page, possibly null, is still returned. That is why the callers check it again.
        EXPECT_TRUE(page && testenv::waitUntil([&] { return page->content() && page->content()->loaded(); }));
        return page;
    }
    SettingsDoors _doors;
    static void tap(QWidget* w) {
        // A failed ASSERT leaves just this function; the calling test goes on with its next line.
        ASSERT_TRUE(w);
        // The click lands near the left edge at half height, for example at (8, 28) on a row 56
        // high, so it hits the row rather than a control at its far end.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
        KitWindow::settle();
    }
};

TEST_F(SettingsScreensTest, SignedOutShowsOnlyTheLocalGroups) {
    signOut();
    KitWindow win(390, 800);
    SettingsPage* page = open(win);
    ASSERT_TRUE(page);
    // The comparison is exact, so it fixes the order of the rows as well as which ones a
    // signed-out user gets. A new row for signed-out users has to be added here at its place.
    EXPECT_EQ(page->content()->rowKeys(),
              (QStringList{"theme", "coupon", "bill_image", "bill_flag", "bill_time", "bill_show", "import", "export",
                           "quick_open", "thousands", "budget", "weekly", "security", "money_color", "guide", "version",
                           "labs", "language"}));
}

TEST_F(SettingsScreensTest, AssetsOffHidesGraceAndBalanceAndMultiCurrencyShowsTheManagement) {
    signIn();
    settingsDoors().currency = [] { return new QWidget; };
    // The switch is on at first, so the two dependent rows exist and a single tap turns it off.
    home_providers::assetSwitchProvider().get()->set(true);
    KitWindow win(390, 800);
    SettingsPage* page = open(win);
    ASSERT_TRUE(page);
    SettingsPageContent* c = page->content();
    EXPECT_TRUE(c->row("grace_period"));
    EXPECT_TRUE(c->row("balance_sheet"));
    tap(c->row("asset"));
    // The row is asked for by key on each poll, since the list may be rebuilt and an old row
    // pointer would then dangle.
    EXPECT_TRUE(testenv::waitUntil([&] { return !c->row("grace_period"); }));
    EXPECT_FALSE(c->row("balance_sheet"));
    EXPECT_EQ(UserApiConfigs::getInt("asseton2"), 0);

    EXPECT_FALSE(c->row("currency_manage"));
    // The switch itself is clicked here, while the asset case above taps the row, so both ways of
    // changing a setting are used.
    c->switchOf("multi_currency")->click();
    EXPECT_TRUE(testenv::waitUntil([&] { return c->row("currency_manage") != nullptr; }));
    auto* code = c->row("currency_manage")->findChild<QLabel*>("settingsBaseCurrency");
    ASSERT_TRUE(code);
    EXPECT_EQ(code->text(), UserApiConfigs::getBaseCurrency());
}

TEST_F(SettingsScreensTest, DesktopShowsPanesBesideTheListAndPhoneOpensPages) {
    signOut();
    {
        // The block ends the desktop window before the phone window is made, so the two sizes
        // never exist side by side.
        KitWindow win(1200, 700);
        SettingsPage* page = open(win);
        ASSERT_TRUE(page && page->desktop());
        EXPECT_EQ(page->desktop()->pane(), nullptr);
        tap(page->content()->row("export"));
        ASSERT_TRUE(page->desktop()->pane());
        EXPECT_EQ(page->desktop()->pane()->objectName(), QStringLiteral("fakeExportPage"));
        EXPECT_TRUE(page->content()->isVisible());
        // The depth stays at 1, the settings page alone, because the export page was put in the
        // pane and not pushed.
        EXPECT_EQ(win.nav->depth(), 1);
        settings_switches::settingPageIndexProvider().get()->set(QStringLiteral("no_such_pane"));
        KitWindow::settle();
        // A pane name that nobody knows falls back to the cross-platform page instead of leaving
        // the pane as it was.
        EXPECT_TRUE(qobject_cast<CrossPlatformPage*>(page->desktop()->pane()));
        win.nav->pop();
        KitWindow::settle();
        // Pending deletions are sent by hand, so that the lookup in open cannot come upon the
        // popped page while it still waits to be deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SettingsPage* again = open(win);
        ASSERT_TRUE(again && again->desktop());
        EXPECT_EQ(again->desktop()->pane(), nullptr) << "a new page starts with an empty pane";
    }
    KitWindow phone(390, 800);
    SettingsPage* page = open(phone);
    ASSERT_TRUE(page && !page->desktop());
    tap(page->content()->row("export"));
    // The same tap that kept the depth at 1 on the desktop pushes here: the settings page is 1 and
    // the export page over it is 2.
    EXPECT_EQ(phone.nav->depth(), 2);
    EXPECT_TRUE(phone.window->findChild<FakeExportPage*>());
}

TEST_F(SettingsScreensTest, ThePlaceholderShowsUntilTheDelayedReadAndAClosedPageReadsNothing) {
    // The delay is far longer than the test runs, so the read cannot start before the page is
    // closed.
    SettingsPageContent::setStartDelayForTest(100000);
    KitWindow win(390, 800);
    gotoPage(win.root, new SettingsPage);
    KitWindow::settle();
    SettingsPage* page = win.window->findChild<SettingsPage*>();
    ASSERT_TRUE(page && page->content());
    EXPECT_FALSE(page->content()->loaded());
    EXPECT_TRUE(page->findChild<QWidget*>("settingsPlaceholder"));
    EXPECT_TRUE(page->content()->rowKeys().isEmpty());
    win.nav->pop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Settling after the page is deleted runs what is still queued, with no page left to receive
    // it.
    KitWindow::settle();
    EXPECT_FALSE(win.window->findChild<SettingsPage*>());
}

TEST_F(SettingsScreensTest, FilingNumberOnlyInChineseWithAValue) {
    ApiConfigs::save(QStringLiteral("app_beian"), nlohmann::ordered_json("京ICP备12345678号"));
    // The value is already stored, so the language is the one reason for the missing row.
    testsupport::services().language = QStringLiteral("en");
    KitWindow win(390, 800);
    SettingsPage* page = open(win);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->content()->row("beian"));
    testsupport::services().language = QStringLiteral("zh");
    // The rebuild is called directly to make the page check its conditions again with the new
    // language.
    page->content()->rebuild();
    ASSERT_TRUE(page->content()->row("beian"));
    EXPECT_EQ(page->content()->rowKeys().indexOf("beian"), page->content()->rowKeys().indexOf("version") + 1);
    // A null value replaces the number, so that it does not stay in the shared config for later
    // tests.
    ApiConfigs::save(QStringLiteral("app_beian"), nlohmann::ordered_json());
}

TEST_F(SettingsScreensTest, ThemeChoicesStoreTheIdAndTheRowNamesIt) {
    KitWindow win(390, 800);
    SettingsPage* page = open(win);
    ASSERT_TRUE(page);
    SettingsPageContent* c = page->content();
    // The choice is made by a direct call; choosing it through the list of themes is covered by
    // the keyboard test.
    c->setTheme(QStringLiteral("dblack"));
    EXPECT_EQ(KV::getSysString(QStringLiteral("theme_id")), QStringLiteral("dblack"));
    EXPECT_TRUE(AppTheme::current().isDark());
    // The row is fetched again on each poll and may be missing for a moment, so a null row counts
    // as not yet.
    EXPECT_TRUE(testenv::waitUntil([&] {
        auto* name = c->row("theme") ? c->row("theme")->findChild<QLabel*>("settingsThemeName") : nullptr;
        return name && name->text() == S::of().theme_id_dark();
    }));
    c->setTheme(QString());
    // An empty id means automatic and removes the key; no empty string is stored.
    EXPECT_FALSE(KV::containsKey(QStringLiteral("theme_id")));
    EXPECT_EQ(SettingsPageContent::getThemeName(), S::of().theme_id_auto());
    themeProvider().set(QStringLiteral("blue"));
    // The name follows the stored choice and not the theme in force: the provider now holds
    // "blue", but no id is stored, so the name is still the automatic one.
    EXPECT_EQ(SettingsPageContent::getThemeName(), S::of().theme_id_auto());
}

TEST_F(SettingsScreensTest, LanguageChoicesStoreTheLocale) {
    KitWindow win(390, 800);
    SettingsPage* page = open(win);
    ASSERT_TRUE(page);
    page->content()->setLanguage(QStringLiteral("zh"), QStringLiteral("HK"));
    EXPECT_EQ(KV::getSysString(QStringLiteral("app_language")), QStringLiteral("zh"));
    EXPECT_EQ(KV::getSysString(QStringLiteral("app_intl_country_code")), QStringLiteral("HK"));
    EXPECT_EQ(S::localeName(), QStringLiteral("zh_HK"));
    page->content()->setLanguage(QStringLiteral("en"), std::nullopt);
    EXPECT_EQ(KV::getSysString(QStringLiteral("app_language")), QStringLiteral("en"));
    // A language without a country must remove the code of the earlier choice; otherwise "HK"
    // would stay beside "en".
    EXPECT_FALSE(KV::containsKey(QStringLiteral("app_intl_country_code")));
    EXPECT_FALSE(KV::containsKey(QStringLiteral("app_intl_script_code")));
    page->content()->setLanguage(QStringLiteral("fr"), std::nullopt);
    // An unsupported language is answered with a toast that ends in its code, here ":fr".
    EXPECT_EQ(Toast::last().text, S::of().not_support() + QStringLiteral(":fr"));
}

TEST_F(SettingsScreensTest, LockSheetSetsAndClearsThePin) {
    KitWindow win(390, 800);
    // Counts the sheet's callback, which has to run once per change of the lock and not when the
    // sheet just closes.
    int changes = 0;
    openSheet(win.root, [&]() -> QWidget* { return new SecurityProtectOptionSheet([&] { ++changes; }); });
    KitWindow::settle();
    auto* sheet = win.window->findChild<SecurityProtectOptionSheet*>();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->codeSwitch()->value());
    tap(sheet->codeRow());
    auto* pin = win.window->findChild<LocalAuthCodeSetWidget*>();
    ASSERT_TRUE(pin);
    // The keys are found by object name, such as "pinKey_1". The first four digits set the PIN and
    // the next four repeat it, so nothing is stored before the eighth.
    for (QString d : {"1", "2", "3", "4", "1", "2", "3", "4"})
        QTest::mouseClick(pin->findChild<QAbstractButton*>("pinKey_" + d), Qt::LeftButton);
    EXPECT_TRUE(testenv::waitUntil([&] { return changes == 1; }));
    EXPECT_EQ(LocalAuthKit::securityType(), LocalAuthKit::Security_Protect_PIN);
    EXPECT_TRUE(LocalAuthKit::checkSecurityCode("1234"));
    EXPECT_EQ(Toast::last().text, S::of().security_protect_opened());
    EXPECT_TRUE(sheet->codeSwitch()->value());
    // Numeric again: no lock, no toast.
    const int toasts = Toast::shownCount();
    tap(sheet->codeRow());
    EXPECT_EQ(LocalAuthKit::securityType(), LocalAuthKit::Security_Protect_NONE);
    EXPECT_EQ(Toast::shownCount(), toasts);
    EXPECT_EQ(changes, 2);
    // "Not Set" with a lock: the toast, then the sheet closes.
    LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_PIN, QStringLiteral("4321"));
    // The lock above was stored behind the sheet's back and did not run the callback, so the count
    // goes from 2 to 3 by this tap alone.
    tap(sheet->noneRow());
    EXPECT_EQ(LocalAuthKit::securityType(), LocalAuthKit::Security_Protect_NONE);
    EXPECT_EQ(Toast::last().text, S::of().security_protect_closed());
    EXPECT_EQ(changes, 3);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The closed sheet may still be a child of the window until pending deletions have run, hence
    // the call before this check.
    EXPECT_FALSE(win.window->findChild<SecurityProtectOptionSheet*>());
    // Without a lock it only closes.
    openSheet(win.root, [&]() -> QWidget* { return new SecurityProtectOptionSheet([&] { ++changes; }); });
    KitWindow::settle();
    tap(win.window->findChild<SecurityProtectOptionSheet*>()->noneRow());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(win.window->findChild<SecurityProtectOptionSheet*>());
    // Still 3: with no lock to clear, closing the sheet reports no change.
    EXPECT_EQ(changes, 3);
}

TEST_F(SettingsScreensTest, LegacyBiometricFlagWithAPinStoresBoth) {
    KV::saveUserBool(QString::fromLatin1(LocalAuthKit::kBioKey), true);
    // Without the type key, the type has to come from the older flag alone, and the check below
    // expects the biometric one.
    KV::removeUser(QString::fromLatin1(LocalAuthKit::kTypeKey));
    KitWindow win(390, 800);
    // The callback is empty, so setting the PIN in this sheet must also work with nobody to
    // notify.
    openSheet(win.root, [&]() -> QWidget* { return new SecurityProtectOptionSheet({}); });
    KitWindow::settle();
    auto* sheet = win.window->findChild<SecurityProtectOptionSheet*>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(LocalAuthKit::securityType(), LocalAuthKit::Security_Protect_BIO);
    EXPECT_FALSE(sheet->codeSwitch()->value());
    tap(sheet->codeRow());
    auto* pin = win.window->findChild<LocalAuthCodeSetWidget*>();
    ASSERT_TRUE(pin);
    for (QString d : {"1", "2", "3", "4", "1", "2", "3", "4"})
        QTest::mouseClick(pin->findChild<QAbstractButton*>("pinKey_" + d), Qt::LeftButton);
    // The PIN is added to the biometric lock and does not replace it: 3 is the type that stands
    // for both.
    EXPECT_TRUE(testenv::waitUntil([&] { return LocalAuthKit::securityType() == 3; }));
}

TEST_F(SettingsScreensTest, LabsRowsFollowTheSignInAndTheFpsSwitchIsLive) {
    signOut();
    KitWindow win(390, 800);
    gotoPage(win.root, new LabsPage);
    KitWindow::settle();
    auto* labs = win.window->findChild<LabsPage*>();
    ASSERT_TRUE(labs);
    EXPECT_FALSE(labs->row("reset"));
    EXPECT_TRUE(labs->row("unsync"));
    // The start value is read and not assumed, so the checks hold whichever way the switch stood:
    // from off, the tap must store 1, and from on, 0.
    const bool before = labs_tools::fpsEnabledProvider().value();
    tap(labs->row("fps"));
    EXPECT_EQ(labs_tools::fpsEnabledProvider().value(), !before);
    EXPECT_EQ(KV::getSysInt(QStringLiteral("enable_fps")), before ? 0 : 1);
    // The provider outlives the test, so a counter left on is switched off again.
    if (labs_tools::fpsEnabledProvider().value()) labs_tools::toggleFps();
}

TEST_F(SettingsScreensTest, CrossPlatformStoreHintsToastAndSignedOutHasNoDevicesRow) {
    signOut();
    // The door is present, so the missing devices row is due to the signed-out state and not to a
    // missing page.
    settingsDoors().openLoginRecords = [](QWidget*) {};
    KitWindow win(390, 800);
    gotoPage(win.root, new CrossPlatformPage);
    KitWindow::settle();
    auto* page = win.window->findChild<CrossPlatformPage*>();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->devicesRow());
    // Earlier calls are dropped, so the loop below sees just what this tap caused. A store hint
    // must show a toast and open no link.
    testsupport::services().calls.clear();
    tap(page->platformRow(3));
    EXPECT_EQ(Toast::last().text, S::of().cross_platform_link_android());
    EXPECT_EQ(Toast::last().durationMs, cross_platform::kLinkToastMs);
    for (const QString& c : testsupport::services().calls)
        EXPECT_FALSE(c.startsWith(QStringLiteral("open:")));
}

// Every picture of the page comes from the resource host: the platform icons, the header's
// cards and the entry card's picture in both themes.
TEST_F(SettingsScreensTest, CrossPlatformPicturesAreServedAndShown) {
    signIn();
    settingsDoors().openLoginRecords = [](QWidget*) {};
    auto allShown = [](QWidget* w) {
        const auto pictures = w->findChildren<NetworkImageWrapper*>();
        // For an empty range all_of is true, so the list must not be empty; otherwise the wait
        // would end before a single picture exists.
        return !pictures.isEmpty() &&
               std::ranges::all_of(pictures, [](NetworkImageWrapper* p) { return p->isLoaded(); });
    };
    for (const char* theme : {"white", "dblack"}) {
        themeProvider().set(QString::fromLatin1(theme));
        KitWindow win(390, 800);
        gotoPage(win.root, new CrossPlatformPage);
        KitWindow::settle();
        auto* page = win.window->findChild<CrossPlatformPage*>();
        ASSERT_TRUE(page);
        EXPECT_GE(page->findChildren<NetworkImageWrapper*>().size(), 9);
        EXPECT_TRUE(testenv::waitUntil([&] { return allShown(page); })) << theme;
        // The card is made apart from the page, with the window's root as its parent, so it goes
        // away with the window at the end of the pass.
        auto* card = new CrossPlatformWidget(false, win.root);
        card->show();
        EXPECT_TRUE(testenv::waitUntil([&] { return allShown(card); })) << theme;
    }
    // The requests are counted after both passes, because a picture that belongs to one theme may
    // be fetched in just one of them.
    for (const char* path : {"res/app/logindevice_apple.svg", "res/app/logindevice_hm.svg",
                             "res/app/crossplatform_intro1v2.svg", "res/app/crossplatform_intro2v2.svg",
                             "res/app/ios_crossplatform_light.png", "res/app/ios_crossplatform2.png"})
        EXPECT_GE(server().arrivedCount(path), 1) << path;
}

TEST_F(SettingsScreensTest, ProxyDialogRefusesBadFieldsAndSavesAGoodOne) {
    // The stored text is one string, host and port joined by a colon, and the dialog has to split
    // it over its two fields.
    ServerHostConfig::setServerProxy(QStringLiteral("10.0.0.2:8080"));
    KitWindow win(390, 800);
    ProxySettingsPage::open(win.root);
    KitWindow::settle();
    auto* proxy = win.window->findChild<ProxySettingsPage*>();
    ASSERT_TRUE(proxy);
    EXPECT_TRUE(proxy->hasValue());
    EXPECT_EQ(proxy->hostField()->text(), QStringLiteral("10.0.0.2"));
    EXPECT_EQ(proxy->portField()->text(), QStringLiteral("8080"));
    proxy->hostField()->setText(QStringLiteral("localhost"));
    // Both fields are wrong at once, so a single save has to report both. The port is above 65535,
    // the highest there is.
    proxy->portField()->setText(QStringLiteral("70000"));
    EXPECT_FALSE(proxy->save());
    EXPECT_EQ(proxy->hostError()->text(), S::of().proxy_domain_wrong());
    EXPECT_EQ(proxy->portError()->text(), S::of().proxy_port_wrong());
    // A refused save leaves the stored proxy as it was.
    EXPECT_EQ(ServerHostConfig::getServerProxy(), QStringLiteral("10.0.0.2:8080"));
    proxy->switchProtocol();
    // With the proxy switched off the fields no longer matter: the bad host and port are still in
    // them, yet the save succeeds and clears the stored proxy.
    EXPECT_TRUE(proxy->save());
    EXPECT_EQ(Toast::last().text, S::of().proxy_cancel_success());
    EXPECT_TRUE(ServerHostConfig::getServerProxy().isEmpty());
}

TEST_F(SettingsScreensTest, ProxyDialogTakesFocusAndEveryControlIsReachedAndWorksByKeys) {
    // A port on this machine where no server is expected, so the connection test further down
    // fails without using the network.
    ServerHostConfig::setServerProxy(QStringLiteral("127.0.0.1:1"));
    KitWindow win(390, 800);
    QApplication::setActiveWindow(win.window.get());
    ProxySettingsPage::open(win.root);
    KitWindow::settle();
    // The guarded pointer becomes null when the dialog is deleted, which the wait after Cancel
    // relies on.
    QPointer<ProxySettingsPage> proxy = win.window->findChild<ProxySettingsPage*>();
    ASSERT_TRUE(proxy);
    EXPECT_EQ(cycle_keys::current(win), proxy->hostField()) << "typing goes to the address";
    const QList<QWidget*> stops = cycle_keys::tabStops(proxy);
    for (QWidget* c :
         {static_cast<QWidget*>(proxy->protocolRow()), static_cast<QWidget*>(proxy->hostField()),
          static_cast<QWidget*>(proxy->portField()), proxy->testButton(), proxy->cancelButton(), proxy->saveButton()})
        EXPECT_TRUE(stops.contains(c)) << c->objectName().toStdString();
    for (bool forward : {true, false}) {
        // Both rounds start from the same field. The result lists the controls that the round did
        // not reach, so an empty text means none was missed.
        proxy->hostField()->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(cycle_keys::missed(stops, cycle_keys::tabRound(win, forward)), "") << (forward ? "Tab" : "Shift+Tab");
    }

    // Enter and Space act on the focused control.
    ASSERT_TRUE(cycle_keys::tabToWidget(win, proxy->protocolRow()));
    QTest::keyClick(proxy->protocolRow(), Qt::Key_Return);
    EXPECT_FALSE(proxy->hasValue());
    // Return and Space both flip the row, so after the two presses the proxy is on again for the
    // connection test.
    QTest::keyClick(proxy->protocolRow(), Qt::Key_Space);
    EXPECT_TRUE(proxy->hasValue());
    KitWindow::settle();
    ASSERT_TRUE(cycle_keys::tabToWidget(win, proxy->testButton()));
    QTest::keyClick(proxy->testButton(), Qt::Key_Space);
    // The test runs in the background: it must be under way right after the key, and its result is
    // read when it has ended.
    EXPECT_TRUE(proxy->testing());
    ASSERT_TRUE(testenv::waitUntil([&] { return !proxy->testing(); }, 10000));
    EXPECT_EQ(proxy->testResult(), -1) << "nothing answers on port 1";
    ASSERT_TRUE(cycle_keys::tabToWidget(win, proxy->cancelButton()));
    QTest::keyClick(proxy->cancelButton(), Qt::Key_Space);
    ASSERT_TRUE(testenv::waitUntil([&] {
        // Deletions are sent inside the poll, so the dialog counts as closed whether it is deleted
        // or just hidden.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !proxy || !proxy->isVisible();
    }));

    // Cancel has kept the stored proxy, so the dialog opens with it switched on again and one
    // Space is enough to turn it off.
    ProxySettingsPage::open(win.root);
    KitWindow::settle();
    proxy = win.window->findChild<ProxySettingsPage*>();
    ASSERT_TRUE(proxy);
    ASSERT_TRUE(cycle_keys::tabToWidget(win, proxy->protocolRow()));
    QTest::keyClick(proxy->protocolRow(), Qt::Key_Space);
    ASSERT_FALSE(proxy->hasValue());
    EXPECT_EQ(cycle_keys::current(win), proxy->protocolRow()) << "the focus stays on the row it toggled";
    ASSERT_TRUE(cycle_keys::tabToWidget(win, proxy->saveButton()));
    QTest::keyClick(proxy->saveButton(), Qt::Key_Return);
    EXPECT_TRUE(ServerHostConfig::getServerProxy().isEmpty());
    EXPECT_EQ(Toast::last().text, S::of().proxy_cancel_success());
}

TEST_F(SettingsScreensTest, UnsyncedPageFollowsTheSync) {
    signIn();
    BillDao().saveAll({bill(1, uid, 2), bill(2, uid, 0), bill(3, uid, 1)});
    KitWindow win(390, 800);
    gotoPage(win.root, new UnSyncBillListPage);
    KitWindow::settle();
    auto* page = win.window->findChild<UnSyncBillListPage*>();
    ASSERT_TRUE(page);
    // Status 1 is the synced one, so of the three bills those with 2 and 0 are counted.
    EXPECT_EQ(page->billCount(), 2);
    BillDao().saveAll({bill(1, uid, 1), bill(2, uid, 1)});
    // Changing the rows in the database is not what the page listens to; the event makes it read
    // again. The count is checked with no wait, so the reading must be done before send returns.
    send(events::billOnSyncSuccess, QList<int>{2, 0});
    EXPECT_EQ(page->billCount(), 0);
}

// More bills than the first page: the newest page shows at once, the rest follows its first frame
// below the rows already shown, and the title counts them all from the start.
TEST_F(SettingsScreensTest, UnsyncedPageShowsTheNewestPageFirstAndTheRestAfter) {
    signIn();
    // Fifty more than the first page holds, so a second part is certain to be left over.
    const int n = unsync_bills::kFirstPage + 50;
    QList<Bill> bills;
    for (int i = 1; i <= n; ++i)
        bills << bill(i, uid, i % 2 ? 0 : 2);
    BillDao().saveAll(bills);
    KitWindow win(390, 800);
    auto* page = new UnSyncBillListPage;
    gotoPage(win.root, page);
    // One round of events and not a settle, because the test must catch the moment when the first
    // page is there and the rest is not.
    QCoreApplication::processEvents();
    ASSERT_TRUE(page->loaded());
    EXPECT_EQ(page->billCount(), n);
    EXPECT_EQ(page->model().list().bills().size(), unsync_bills::kFirstPage);
    // The first bill is looked for at row 1. Bills with higher ids have later times, so the newest
    // one has the id n.
    const BillListRow* row = page->model().rowAt(1);
    ASSERT_TRUE(row && row->bill);
    const qint64 newest = row->bill->id;
    EXPECT_EQ(newest, n);
    ASSERT_TRUE(testenv::waitUntil([&] { return page->model().list().bills().size() == n; }));
    // The row is fetched again, since adding the rest may have replaced the rows that the old
    // pointer led to.
    row = page->model().rowAt(1);
    ASSERT_TRUE(row && row->bill);
    EXPECT_EQ(row->bill->id, newest) << "the first rows stay where they were";
}

TEST_F(SettingsScreensTest, LogChipsNarrowAndATapCopies) {
    signIn();
    const QString tags[] = {QStringLiteral("ClearBook"), QStringLiteral("AssetDelete"), QString()};
    for (int i = 0; i < 6; ++i) {
        UserLog l;
        l.logid = i + 1;
        l.userid = uid;
        l.time = 1'700'000'000'000 + qint64(i) * 1000;
        // The tags repeat in threes: entries 0 and 3 are ClearBook, 1 and 4 AssetDelete, 2 and 5
        // empty, so two logs share a tag.
        l.tag = tags[i % 3];
        // The newest entry has no message, which gives the copy test an empty row at the top.
        l.message = i == 5 ? QString() : QStringLiteral("entry %1").arg(i);
        UserLogDao::write(l);
    }
    KitWindow win(390, 800);
    gotoPage(win.root, new UserLogPage);
    KitWindow::settle();
    auto* page = win.window->findChild<UserLogPage*>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->model().rowCount(), 6);
    ASSERT_EQ(page->chips().size(), 4); // All, the two tags and the empty one
    EXPECT_TRUE(page->chips()[0]->isMarked());
    // Newest first: the empty tag, then AssetDelete, then ClearBook.
    EXPECT_EQ(page->chips()[1]->text(), QStringLiteral("#"));
    page->chips()[2]->click();
    KitWindow::settle();
    EXPECT_EQ(page->selectedTag(), QStringLiteral("AssetDelete"));
    // Choosing a tag narrows the chips along with the rows, from four to two; entries 1 and 4
    // remain.
    EXPECT_EQ(page->chips().size(), 2);
    EXPECT_EQ(page->model().rowCount(), 2);
    // An empty tag can be selected and its chip gets the mark, but it filters like no tag at all:
    // entries from the other tags come back.
    page->selectTag(QString());
    EXPECT_EQ(page->model().rowCount(), 6) << "the empty tag narrows nothing";
    ASSERT_EQ(page->chips().size(), 4);
    EXPECT_TRUE(page->chips()[1]->isMarked());
    testsupport::services().calls.clear();
    page->copyAt(0); // entry 5, empty
    page->copyAt(1);
    // Rows run newest first, so row 0 is entry 5 and row 1 is entry 4, whose text ends up on the
    // clipboard.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("entry 4"));
}

TEST_F(SettingsScreensTest, Screenshots) {
    const QString dir = screenshots::dir();
    auto save = [&](KitWindow& win, const QString& name, const char* theme, const screenshots::Size& s) {
        screenshots::waitForQuiet();
        // The name joins page, theme and size, so "labs" in "white" at 390 by 800 would become
        // labs_white_390x800.png and forms do not overwrite one another.
        const QString path = dir + QStringLiteral("/%1_%2_%3x%4.png").arg(name, theme).arg(s.w).arg(s.h);
        // Saving and checking the layout are one call; an empty description means that the checker
        // found nothing.
        EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), path)), "") << path.toStdString();
    };
    signIn();
    BillDao().saveAll({bill(1, uid, 2), bill(2, uid, 0)});
    UserLog l;
    l.logid = 1;
    l.userid = uid;
    l.time = 1'700'000'000'000;
    l.tag = QStringLiteral("ClearBook");
    l.message = QStringLiteral("Cleared 12 bills of Daily from 2026-01-01 to 2026-01-31");
    UserLogDao::write(l);
    // The bills and the log entry are written once before the loop and serve the pictures of the
    // different forms.
    screenshots::forEachForm([&](const char* theme, const screenshots::Size& s) {
        themeProvider().set(QString::fromLatin1(theme));
        {
            KitWindow win(s.w, s.h);
            SettingsPage* page = open(win);
            // Forms with a pane give an extra picture. The pane is then moved on to the
            // cross-platform page, so "settings" does not show the export pane a second time.
            if (page && page->desktop()) {
                tap(page->content()->row("export"));
                save(win, "settings_export", theme, s);
                settings_switches::settingPageIndexProvider().get()->set(QStringLiteral("cross_platform"));
            }
            save(win, "settings", theme, s);
        }
        {
            KitWindow win(s.w, s.h);
            gotoPage(win.root, new LabsPage);
            save(win, "labs", theme, s);
            // The dialog is opened over the labs page in the same window, so the labs picture has
            // to be saved first.
            ProxySettingsPage::open(win.root);
            save(win, "proxy", theme, s);
        }
        {
            KitWindow win(s.w, s.h);
            gotoPage(win.root, new UnSyncBillListPage);
            save(win, "unsync", theme, s);
            // This page is pushed over the unsynced list, which has already been saved.
            gotoPage(win.root, new UserLogPage);
            save(win, "user_log", theme, s);
        }
        {
            KitWindow win(s.w, s.h);
            gotoPage(win.root, new CrossPlatformPage);
            KitWindow::settle();
            // The pictures come from the server after the page is built, so the wait keeps
            // half-loaded ones out of the saved image.
            testenv::waitUntil([&] {
                return std::ranges::all_of(win.window->findChildren<NetworkImageWrapper*>(),
                                           [](NetworkImageWrapper* p) { return p->isLoaded(); });
            });
            save(win, "cross_platform", theme, s);
        }
        {
            KitWindow win(s.w, s.h);
            openSheet(win.root, [] { return new SecurityProtectOptionSheet({}); });
            save(win, "security_sheet", theme, s);
        }
    });
}

// A language chosen while the page is open: its title and rows come in the new words at once.
TEST_F(SettingsScreensTest, ALanguageChangeRetranslatesTheOpenPage) {
    KitWindow win(390, 800);
    SettingsPage* page = open(win);
    ASSERT_TRUE(page);
    auto title = [&] {
        auto* l = page->content()->findChild<ElidedLabel*>(QStringLiteral("appBarTitle"));
        // The full text is read because an elided label may display a shortened title in a narrow
        // window.
        return l ? l->fullText() : QString();
    };
    auto languageRow = [&] {
        // The row is looked up by its key at each call, since the key stays the same while the
        // words and the widget may change.
        ZVListTile* r = page->content()->row(QStringLiteral("language"));
        return r ? r->accessibleName() : QString();
    };
    EXPECT_EQ(title(), "Settings");
    EXPECT_EQ(languageRow(), "Language");
    page->content()->setLanguage(QStringLiteral("zh"), QStringLiteral("CN"));
    KitWindow::settle();
    EXPECT_EQ(title(), QStringLiteral("设置"));
    EXPECT_EQ(languageRow(), QStringLiteral("语言"));
    // Going back checks the other direction as well and leaves English in place for the tests that
    // follow.
    page->content()->setLanguage(QStringLiteral("en"), std::nullopt);
    KitWindow::settle();
    EXPECT_EQ(title(), "Settings");
    EXPECT_EQ(languageRow(), "Language");
}

// A switch that rebuilds the rows leaves the list where it was scrolled, with the focus on the
// switched row.
TEST_F(SettingsScreensTest, ASwitchRebuildKeepsTheScrollPositionAndTheFocusedRow) {
    KitWindow win(390, 800);
    QApplication::setActiveWindow(win.window.get());
    SettingsPage* page = open(win);
    ASSERT_TRUE(page);
    SettingsPageContent* c = page->content();
    auto* area = c->findChild<QScrollArea*>(QString::fromLatin1(ZVAppBar::kPrimaryScrollName));
    ASSERT_TRUE(area);
    QScrollBar* bar = area->verticalScrollBar();
    // A list that barely scrolls would prove little. With a maximum above 200, the middle position
    // set below lies at least 100 away from both ends.
    ASSERT_GT(bar->maximum(), 200) << "the list is longer than the window";
    bar->setValue(bar->maximum() / 2);
    KitWindow::settle();
    const int before = bar->value();
    ASSERT_GT(before, 0);
    // A row in sight.
    QString key;
    for (const QString& k : c->rowKeys())
        if (c->row(k)->focusPolicy() & Qt::TabFocus &&
            c->row(k)->visibleRegion().boundingRect().height() == c->row(k)->height()) {
            key = k;
            break;
        }
    ASSERT_FALSE(key.isEmpty());
    c->row(key)->setFocus(Qt::TabFocusReason);
    c->rebuild(); // as a switch's change does
    // Several rounds, so that layout or scrolling put off until after the rebuild has happened
    // before the position is read.
    for (int i = 0; i < 5; ++i)
        KitWindow::settle();
    EXPECT_EQ(bar->value(), before) << key.toStdString();
    // The row is fetched by key after the rebuild, because the focus has to be on the row now in
    // the list and not on the widget that had it before.
    EXPECT_EQ(win.window->focusWidget(), c->row(key));
}
