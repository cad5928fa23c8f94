#include "bean/user.h"
#include "core/account_manager.h"
#include "core/book_manager.h"
#include "core/global/root_hooks.h"
#include "database/db_provider.h"
#include "generated/s.h"
#include "kit_fixture.h"
#include "layout_check_fixture.h"
#include "standin_server.h"
#include "support/standin_session.h"
#include "support/test_env.h"
#include "ui/account/account_info_page.h"
#include "ui/account/avatar/avatar_change_widget.h"
#include "ui/account/delete_account_pages.h"
#include "ui/account/location_widget.h"
#include "ui/account/login_page.h"
#include "ui/account/login_tips_widget.h"
#include "ui/account/loginrecord/login_record_manage.h"
#include "ui/account/register_pages.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/common/lazy_load_empty_page.h"
#include "ui/cycle/cycle_keys_fixture.h"
#include "ui/parts/account/account_widgets.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/button/abs_zv_button.h"
#include "ui/widget/button/zv_button_secondary.h"
#include "ui/widget/listtile/zv_tap_row.h"
#include "ui/widget/state/async_view.h"
#include "ui/widget/zv_process_button.h"
#include "utils/clock.h"

#include <QtCore/QDir>
#include <QtCore/QScopeGuard>
#include <QtCore/QSet>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace account_screens_test_impl {

// Holds a signed-in user in memory only (nothing is stored); the token is the stand-in's.
void holdUser(int platform, const QString& id, const QString& token, std::optional<QString> avatar) {
    auto user = std::make_shared<User>();
    user->id = id;
    user->name = "Ann Example";
    user->time = 1'700'000'000;
    user->platform = platform;
    user->avatar = avatar;
    // The contact field follows the platform: 2 fills the phone, 6 the e-mail and 7 the weixinid.
    // With another number all three keep the defaults of User, so a page sees an account without a
    // contact.
    if (platform == 2) user->phone = "13800000000";
    if (platform == 6) user->email = "ann@example.com";
    if (platform == 7) user->weixinid = "o1";
    AccountManager::instance().onPreLogin(user, token);
}

// One row of a shootAll table. The name ends up in the picture's file name and in the failure
// message, so two rows with one name would overwrite each other's pictures.
struct Screen {
    QString name;
    // Runs once per theme and size, so four times for a row, each time with a new window. It must
    // therefore build a new page and repeat its preparation, such as a planned refusal, on every
    // call.
    std::function<void(KitWindow&)> open;
    // What the picture waits for (the list or picture a page loads), if anything.
    std::function<bool(KitWindow&)> ready = {};
};

// Whether the avatar control shows its picture: the middle of the circle has the picture's
// colours (face, eyes, mouth), not one colour of a bare disc.
bool avatarShown(KitWindow& w) {
    auto* control = w.root->window()->findChild<AvatarChangeWidget*>();
    // waitUntil polls this while the page is still being built, so a control or view that is not
    // there yet counts as "not shown" and the polling goes on.
    if (!control || !control->avatarView()) return false;
    const QImage img = control->avatarView()->grab().toImage();
    QSet<QRgb> colours;
    // Samples the middle half in each direction: for an 80 by 80 picture that is 20 to 59 both
    // ways. The corners of this square still lie inside the circle, so its smoothed rim adds no
    // colours.
    for (int y = img.height() / 4; y < img.height() * 3 / 4; ++y)
        for (int x = img.width() / 4; x < img.width() * 3 / 4; ++x)
            colours.insert(img.pixel(x, y));
    // A plain disc gives a single colour, while a drawn face with smoothed edges gives many. The
    // bound of 8 leaves room for a few stray shades before a picture is taken as shown.
    return colours.size() > 8;
}

// Whether the devices page shows its three rows.
bool devicesListed(KitWindow& w) {
    auto* page = w.root->window()->findChild<LoginRecordManagePage*>();
    // Three is the number of sign-ins made in SetUp: phone-1, tablet-1 and this device. Adding
    // another sign-in there means changing this number too.
    return page && page->rows().size() == 3;
}

// Whether the devices page shows the error of its refused list.
bool devicesRefused(KitWindow& w) {
    auto* page = w.root->window()->findChild<LoginRecordManagePage*>();
    return page && page->loadView()->face() == AsyncView::Face::Error;
}

// A stand-in user "Ann" signed in on this device and seen on two more devices; every screen of
// the fixture calls this stand-in, whose random avatars are the resource host.
class AccountScreens : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock is fixed before each group of sign-ins and moves on 100,000 seconds, nearly 28
        // hours, each time. The three devices thus get different times that are the same in every
        // run. The last value stays in force during the test until TearDown resets the clock.
        Clock::setFixedMs(1'765'000'000'000);
        uid = standin.server().addUser("ann@example.com", "secret12", "Ann Example");
        standin.addSignInElsewhere(uid, "phone-1", "Pixel 8");
        Clock::setFixedMs(1'765'100'000'000);
        standin.addSignInElsewhere(uid, "tablet-1", "iPad Air");
        Clock::setFixedMs(1'765'200'000'000);
        token = QString::fromStdString(standin.signInOnThisDevice(uid));
    }
    void TearDown() override {
        // This runs before the fixture's members are destroyed, so the database is closed while
        // the scoped data directory still exists.
        AccountManager::instance().resetForTest();
        BookManager::instance().resetForTest();
        DBProvider::db().close();
        // The theme is shared by the whole process and shootAll ends on "dblack", so without this
        // line a later test would start in the dark theme.
        themeProvider().set("white");
        Clock::reset();
    }
    void shootAll(const QList<Screen>& screens) {
        const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
        QDir().mkpath(dir);
        const struct { int w, h; } sizes[] = {{1200, 700}, {390, 800}};
        for (const Screen& s : screens) {
            // The theme is set before the window exists, so the page is built in that theme. A
            // switch under an open page is a different case, covered by the test of the delete
            // buttons.
            for (const char* theme : {"white", "dblack"}) {
                themeProvider().set(theme);
                for (const auto& z : sizes) {
                    KitWindow win(z.w, z.h);
                    s.open(win);
                    // The first settle lets the page build itself. The one after the wait lets
                    // whatever has just arrived, such as rows or an avatar, be laid out before the
                    // picture is taken.
                    KitWindow::settle();
                    if (s.ready) {
                        // A screen that never gets ready fails here but does not stop the loop:
                        // its picture is still saved, which shows what was on it, and the other
                        // screens still run.
                        EXPECT_TRUE(testenv::waitUntil([&] { return s.ready(win); })) << s.name.toStdString();
                    }
                    KitWindow::settle();
                    // For the first row this gives a name ending in
                    // account_login_white_1200x700.png. Theme and size are both part of it, so the
                    // four pictures of a screen do not replace each other.
                    const QString name =
                        QString("%1/account_%2_%3_%4x%5.png").arg(dir, s.name, theme).arg(z.w).arg(z.h);
                    // The check returns its findings as text, and an empty text means none.
                    // Comparing with "" rather than testing a flag puts the findings themselves
                    // into the failure message.
                    EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), name)), "")
                        << name.toStdString();
                }
            }
        }
    }
    // Ann on the stand-in, holding this device's token.
    void holdAnn(int platform, std::optional<QString> avatar = std::nullopt) {
        holdUser(platform, QString::fromStdString(uid), token, std::move(avatar));
    }
    // Declared before the session, so it is constructed first and destroyed last: the data
    // directory is in place for the session's whole life.
    testenv::ScopedDataDir dir;
    testsupport::StandinSession standin;
    std::string uid;
    QString token;
};

} // namespace account_screens_test_impl

using namespace account_screens_test_impl;

TEST_F(AccountScreens, SignInSignUpAndPasswordPages) {
    // None of these rows calls holdAnn, as the pages belong to a visitor who is not signed in.
    // Only register_info loads a picture, so it alone has a ready check; the others are complete
    // once the window has settled.
    shootAll({
        {"login", [](KitWindow& w) { gotoPage(w.root, new LoginPage); }},
        {"login_errors",
         [](KitWindow& w) {
             auto* page = new LoginPage;
             gotoPage(w.root, page);
             // Submits a password of two characters through the page's own sign-in step, so the
             // picture shows the fields with their error texts.
             page->passwordField()->setText("12");
             page->_gotoLogin();
         }},
        {"login_notice",
         [](KitWindow& w) {
             auto* page = new LoginPage;
             gotoPage(w.root, page);
             page->showThirdNotSupported();
         }},
        {"region_dialog",
         [](KitWindow& w) {
             auto* page = new LoginPage;
             gotoPage(w.root, page);
             page->findChild<LocationWidget*>()->_showLocationSheet();
         }},
        {"register_verify", [](KitWindow& w) { gotoPage(w.root, new RegisterVerifyPage(0)); }},
        {"find_password", [](KitWindow& w) { gotoPage(w.root, new RegisterVerifyPage(1, QString("ann@x.io"))); }},
        {"register_info", [](KitWindow& w) { gotoPage(w.root, new RegisterInfoPage("ann@x.io", "123456")); },
         avatarShown},
        {"set_pwd", [](KitWindow& w) { gotoPage(w.root, new SetPwdPage(1, "ann@x.io", "123456")); }},
    });
}

TEST_F(AccountScreens, TheSignInPageTakesTypingInItsAccountField) {
    KitWindow w(1200, 700);
    auto* page = new LoginPage;
    gotoPage(w.root, page);
    KitWindow::settle();
    // Empties the field, whatever the page put there, so that the comparison below sees only the
    // typed text. Clearing does not move the focus: the keys reach this field only if the page
    // focused it itself.
    page->accountField()->edit()->clear();
    w.type("ann@x.io");
    EXPECT_EQ(page->accountField()->text(), QStringLiteral("ann@x.io"));
    w.press(Qt::Key_Return);
    EXPECT_EQ(w.window->focusWidget(), page->passwordField()->edit()) << "Enter moves on to the password";
}

TEST_F(AccountScreens, RootCardsProfileDevicesAndDeletion) {
    // The order of the first row matters: login_pop is shot before any row has called holdAnn. An
    // account once held stays in AccountManager for the rows after it, until another call replaces
    // it.
    shootAll({
        {"login_pop", [](KitWindow& w) { gotoPage(w.root, login_pop::buildLoginTips(w.root)); }},
        {"profile",
         [this](KitWindow& w) {
             holdAnn(2, standin.url("res/avatar/randv1_7.png"));
             auto* page = new AccountInfoPage;
             gotoPage(w.root, page);
             // Ends the page's waiting time at once. Otherwise the placeholder would be on show
             // first and the picture would depend on how fast the machine is.
             page->setReadyNow();
         },
         avatarShown},
        {"devices",
         [this](KitWindow& w) {
             holdAnn(6);
             gotoPage(w.root, new LoginRecordManagePage);
         },
         devicesListed},
        {"devices_refused",
         [this](KitWindow& w) {
             holdAnn(6);
             // Planned before the page is made, because the page asks for the list on its own. A
             // planned failure is used up by one request, so it is set again in each opening;
             // otherwise the second picture would show the normal list.
             standin.server().failNext({.path = "account/loginrecords2", .ec = 500, .em = "busy"});
             gotoPage(w.root, new LoginRecordManagePage);
         },
         devicesRefused},
        {"devices_help",
         [this](KitWindow& w) {
             holdAnn(6);
             auto* page = new LoginRecordManagePage;
             gotoPage(w.root, page);
             // The help is opened over the page at once, while the list may still be loading. The
             // ready check waits for the rows behind it, so the picture does not depend on timing.
             page->showHelp();
         },
         devicesListed},
        {"delete_risk",
         [this](KitWindow& w) {
             holdAnn(6);
             gotoPage(w.root, new DeleteAccoutnStep1);
         }},
        {"delete_pwd",
         [this](KitWindow& w) {
             holdAnn(6);
             gotoPage(w.root, new DeleteAccountByPwd);
         }},
        {"delete_auth",
         [this](KitWindow& w) {
             // Deletion by authorisation is shown for an account of platform 7, which has a
             // weixinid, while the password page gets the e-mail account of platform 6.
             holdAnn(7);
             gotoPage(w.root, new DeleteAccountByAuth);
         }},
    });
}

TEST_F(AccountScreens, ARefusedDevicesListShowsTheErrorNotASpinnerAndRetryLists) {
    KitWindow win(390, 800);
    holdAnn(6);
    standin.server().failNext({.path = "account/loginrecords2", .ec = 500, .em = "busy"});
    auto* page = new LoginRecordManagePage;
    gotoPage(win.root, page);
    // An ASSERT, because the checks below describe the error face: without it they would look at a
    // page that is still loading.
    ASSERT_TRUE(testenv::waitUntil([&] { return devicesRefused(win); }));
    KitWindow::settle();
    for (auto* spinner : page->findChildren<ActivityIndicator*>())
        EXPECT_FALSE(spinner->isVisible());
    EXPECT_TRUE(page->rows().isEmpty());
    ZVPushButtonBase* retry = page->loadView()->retryButton();
    ASSERT_TRUE(retry && retry->isVisible());
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(testenv::waitUntil([&] { return devicesListed(win); }));
    EXPECT_EQ(page->loadView()->face(), AsyncView::Face::Content);
}

TEST_F(AccountScreens, DeviceRowsTakeTabFocusOnlyWhereTheyActAndSayWhatTheyDelete) {
    KitWindow win(390, 800);
    holdAnn(6);
    auto* page = new LoginRecordManagePage;
    gotoPage(win.root, page);
    // The rows come from a request, so the loop below has nothing to check until the list has
    // arrived.
    ASSERT_TRUE(testenv::waitUntil([&] { return devicesListed(win); }));
    int current = 0;
    for (LoginRecordItemWidget* row : page->rows()) {
        EXPECT_FALSE(row->accessibleName().isEmpty());
        auto* del = row->findChild<ZVPushButtonBase*>("delete");
        // The row of this device offers no delete button, so it must have none at all, not merely
        // a hidden one. The other rows must have one that Tab can reach.
        if (row->showsCurrent()) {
            ++current;
            EXPECT_EQ(del, nullptr);
            continue;
        }
        ASSERT_TRUE(del);
        EXPECT_TRUE(del->focusPolicy() & Qt::TabFocus);
        // The button's name has to include the name of its row. Otherwise a screen reader would
        // announce the same words for each device and the user could not tell which one is about
        // to be removed.
        EXPECT_TRUE(del->accessibleName().contains(row->accessibleName()));
    }
    EXPECT_EQ(current, 1);
}

// The widgets Tab visits, in order, from the window.
QList<QWidget*> tabChain(QWidget* window) {
    QList<QWidget*> chain;
    // Qt links the widgets of a window in a ring, so the walk ends when it comes back to the
    // window. Hidden or disabled widgets and those without a Tab policy are in the ring too, but
    // Tab skips them, so they are left out.
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) chain << w;
    return chain;
}

TEST_F(AccountScreens, ProfileAndRootRowsAreTabStopsNamedAndOpenWithEnterOrSpace) {
    KitWindow win(390, 800);
    holdAnn(2);
    auto* page = new AccountInfoPage;
    gotoPage(win.root, page);
    // Needed before the chain is collected: tabChain keeps visible widgets only, and the page's
    // content stays hidden behind a placeholder until it is ready.
    page->setReadyNow();
    KitWindow::settle();
    const QList<QWidget*> chain = tabChain(win.window.get());
    QList<ZVTapRow*> acting;
    for (auto* row : page->findChildren<ZVTapRow*>("accountInfoRow")) {
        EXPECT_FALSE(row->accessibleName().isEmpty());
        // Checks both directions: a row that does something must be reachable by Tab, and one that
        // only shows a value must not be, so that the user does not stop at a row where no key
        // works.
        if (row->isTappable()) {
            acting << row;
            EXPECT_TRUE(chain.contains(row)) << row->accessibleName().toStdString();
        } else {
            EXPECT_FALSE(chain.contains(row)) << row->accessibleName().toStdString();
        }
    }
    ASSERT_EQ(acting.size(), 6); // nickname, three bindings, devices, sign-out
    // The row is found by its translated name, not by its position, so reordering the profile does
    // not break the test.
    ZVTapRow* devices = nullptr;
    for (ZVTapRow* r : acting)
        if (r->accessibleName() == S::of().login_record_manage()) devices = r;
    ASSERT_TRUE(devices);
    devices->setFocus();
    QTest::keyClick(devices, Qt::Key_Space);
    KitWindow::settle();
    EXPECT_TRUE(win.window->findChild<LoginRecordManagePage*>());

    // The second half needs a visitor without an account. It uses its own window, so the LoginPage
    // found at the end can only come from the card opened there.
    AccountManager::instance().onLogout();
    KitWindow tips(390, 800);
    QWidget* pop = login_pop::buildLoginTips(tips.root);
    gotoPage(tips.root, pop);
    KitWindow::settle();
    EXPECT_FALSE(pop->accessibleName().isEmpty());
    EXPECT_TRUE(tabChain(tips.window.get()).contains(pop));
    pop->setFocus();
    QTest::keyClick(pop, Qt::Key_Space);
    KitWindow::settle();
    EXPECT_TRUE(tips.window->findChild<LoginPage*>());
}

TEST_F(AccountScreens, TheSignInPageIsWalkedByTabBothWaysAndItsControlsWorkByKeys) {
    const S& s = S::of();
    auto open = [](KitWindow& w) {
        // Qt gives keyboard focus only within the active window, so without this step the focus
        // and Tab checks below would have nothing to follow.
        QApplication::setActiveWindow(w.window.get());
        auto* page = new LoginPage;
        gotoPage(w.root, page);
        KitWindow::settle();
        return page;
    };
    // Finds a button by the text it shows. A missing one gives nullptr, which the ASSERT in the
    // loop over the controls reports.
    auto link = [&](LoginPage* page, const QString& text) -> QWidget* {
        for (QPushButton* b : page->findChildren<QPushButton*>())
            if (b->text() == text) return b;
        return nullptr;
    };
    KitWindow w(390, 800);
    LoginPage* page = open(w);
    EXPECT_EQ(cycle_keys::current(w), page->accountField()->edit()) << "typing goes to the account";
    const QList<QWidget*> stops = cycle_keys::tabStops(page);
    // Names the controls that must be among the stops. Without this list the round below could
    // pass even if one had dropped out of the Tab order, as it compares only with the stops that
    // were found. The casts give the braced list one element type, which the loop needs.
    for (QWidget* c :
         {static_cast<QWidget*>(page->accountField()->edit()), static_cast<QWidget*>(page->passwordField()->edit()),
          static_cast<QWidget*>(page->startButton()), link(page, s.login_forget_pwd()),
          link(page, s.register_account()), page->thirdButton(7), page->thirdButton(5), page->thirdButton(3)}) {
        ASSERT_TRUE(c);
        EXPECT_TRUE(stops.contains(c)) << c->objectName().toStdString();
    }
    for (bool forward : {true, false}) {
        // Each direction starts from the account field, since the first round may leave the focus
        // elsewhere. An empty result from missed means that the round came past all the stops.
        page->accountField()->edit()->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(cycle_keys::missed(stops, cycle_keys::tabRound(w, forward)), "") << (forward ? "Tab" : "Shift+Tab");
    }

    // Enter and Space act on the focused control.
    page->accountField()->edit()->clear();
    // The button is reached by pressing Tab rather than by setting the focus, so the check covers
    // the whole path of a keyboard user. With the account just emptied, pressing it must leave an
    // error on that field.
    ASSERT_TRUE(cycle_keys::tabToWidget(w, page->startButton()));
    QTest::keyClick(page->startButton(), Qt::Key_Space);
    KitWindow::settle();
    EXPECT_FALSE(page->accountField()->error().isEmpty()) << "an empty account is refused";
    ASSERT_TRUE(cycle_keys::tabToWidget(w, page->thirdButton(5)));
    // A plain Qt push button reacts to Space, but to Return only in special cases such as a
    // dialog's default button. The test therefore uses Return here and Space above.
    QTest::keyClick(page->thirdButton(5), Qt::Key_Return);
    ASSERT_TRUE(testenv::waitUntil([&] {
        for (QLabel* l : w.window->findChildren<QLabel*>(QStringLiteral("dialogMessage")))
            if (l->isVisible() && l->text() == s.login_by_third_hint_for_pc()) return true;
        return false;
    })) << "QQ is not offered on this platform";
    for (const auto& [text, key] :
         {std::pair(s.login_forget_pwd(), Qt::Key_Return), std::pair(s.register_account(), Qt::Key_Space)}) {
        // Each link gets its own window, because following it leaves the sign-in page and the
        // first window still has the dialog open. The two links also share out the keys: one is
        // opened with Return, the other with Space.
        KitWindow lw(390, 800);
        LoginPage* p = open(lw);
        QWidget* l = link(p, text);
        ASSERT_TRUE(cycle_keys::tabToWidget(lw, l)) << text.toStdString();
        QTest::keyClick(l, key);
        EXPECT_TRUE(testenv::waitUntil([&] { return lw.window->findChild<RegisterVerifyPage*>() != nullptr; }))
            << text.toStdString();
    }
}

TEST_F(AccountScreens, APasteOverTwentyCharactersIsToldNotCut) {
    KitWindow win(390, 800);
    auto* page = new LoginPage;
    gotoPage(win.root, page);
    // QLineEdit cuts text set this way to its maximum length. Getting all 25 characters back
    // therefore shows that the field has no limit of 20, and the error is what tells the user.
    page->passwordField()->edit()->setText(QString(25, 'x'));
    EXPECT_EQ(page->passwordField()->text().size(), 25);
    EXPECT_FALSE(page->passwordField()->error().isEmpty());
}

TEST_F(AccountScreens, TheProfileShowsOnlyThePlaceholderUntilReady) {
    KitWindow win(390, 800);
    holdAnn(2);
    // A loaded machine can take longer than the page's wait to show it.
    AccountInfoPage::setReadyDelayForTest(60'000);
    // The delay is a static setting shared by all pages of this type, so it is put back even when
    // a failed ASSERT leaves the test early.
    const auto restore = qScopeGuard([] { AccountInfoPage::setReadyDelayForTest(std::nullopt); });
    auto* page = new AccountInfoPage;
    gotoPage(win.root, page);
    KitWindow::settle();
    EXPECT_FALSE(page->ready());
    // findChildren also returns hidden labels, so this limits how many exist at all, not just how
    // many can be seen.
    EXPECT_TRUE(page->findChildren<QLabel*>(QString(), Qt::FindChildrenRecursively).size() < 3);
    // Only the close button of the empty page: no live Delete.
    auto* del = page->findChild<QWidget*>("accountDelete");
    ASSERT_TRUE(del);
    // The delete control already exists at this point, so what matters is that it cannot be seen
    // or clicked. After setReadyNow it and the placeholder must change places.
    EXPECT_FALSE(del->isVisible());
    auto* empty = page->findChild<LazyLoadEmptyPage*>();
    ASSERT_TRUE(empty && empty->isVisible());
    int liveButtons = 0;
    for (auto* b : empty->findChildren<QAbstractButton*>())
        if (b->isVisible()) ++liveButtons;
    EXPECT_EQ(liveButtons, 1);
    page->setReadyNow();
    KitWindow::settle();
    EXPECT_TRUE(del->isVisible());
    EXPECT_FALSE(empty->isVisible());

    // Without the test's delay the page gets ready on its own.
    AccountInfoPage::setReadyDelayForTest(std::nullopt);
    auto* again = new AccountInfoPage;
    gotoPage(win.root, again);
    // The page's normal delay has to end within these two seconds; raising it beyond that makes
    // this wait fail.
    EXPECT_TRUE(testenv::waitUntil([again] { return again->ready(); }, 2000));
}

TEST_F(AccountScreens, DeleteButtonsTakeTheErrorColoursOfEachThemeShown) {
    struct Case {
        const char* name;
        int platform;
        std::function<BasePage*()> make;
    };
    const Case cases[] = {
        {"risk", 6, [] { return new DeleteAccoutnStep1; }},
        {"password", 6,
         [] {
             auto* page = new DeleteAccountByPwd;
             // Gives the page a password so that its button is enabled, which the ASSERT below
             // requires. The other two pages need no input for that.
             page->passwordField()->edit()->setText("secret12");
             return page;
         }},
        {"authorisation", 7, [] { return new DeleteAccountByAuth; }},
    };
    for (const Case& c : cases) {
        // Starting in white makes the first step of the inner loop a real change under a button
        // already on show. The sequence dblack, white, dblack then covers both directions and a
        // return to a theme seen before.
        themeProvider().set("white");
        holdAnn(c.platform);
        KitWindow win(390, 800);
        BasePage* page = c.make();
        gotoPage(win.root, page);
        KitWindow::settle();
        auto* button = page->findChild<ProcessButton*>();
        ASSERT_TRUE(button && button->isEnabled()) << c.name;
        for (const char* theme : {"dblack", "white", "dblack"}) {
            themeProvider().set(theme);
            KitWindow::settle();
            // Read again after each switch, because the colours to expect belong to the theme now
            // in force.
            const ThemeData& t = AppTheme::current();
            EXPECT_EQ(button->shownFill(), t.scheme.error) << c.name << " " << theme;
            EXPECT_EQ(button->shownText(), t.scheme.onError) << c.name << " " << theme;
            EXPECT_EQ(button->label()->palette().color(QPalette::WindowText), t.scheme.onError)
                << c.name << " " << theme;
            // The label is painted in the on-error colour: its pixel nearest to that colour is it.
            const QImage shot = button->grab().toImage();
            // Starts at 765, the largest possible distance over three channels. With an on-error
            // colour of 255, 255, 255, a pixel of 250, 245, 250 is 5 + 10 + 5 = 20 away and passes
            // the limit of 40. The margin is there because thin, smoothed letters may not contain
            // the exact colour.
            int nearest = 255 * 3;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) {
                    const QColor p = shot.pixelColor(x, y);
                    nearest = std::min(nearest, std::abs(p.red() - t.scheme.onError.red()) +
                                                    std::abs(p.green() - t.scheme.onError.green()) +
                                                    std::abs(p.blue() - t.scheme.onError.blue()));
                }
            EXPECT_LT(nearest, 40) << c.name << " " << theme;
        }
        AccountManager::instance().resetForTest();
    }
}
