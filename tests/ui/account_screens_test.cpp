#include "bean/user.h"
#include "core/account_manager.h"
#include "core/book_manager.h"
#include "database/db_provider.h"
#include "kit_fixture.h"
#include "layout_check_fixture.h"
#include "support/test_env.h"
#include "ui/account/account_info_page.h"
#include "ui/account/account_root_page.h"
#include "ui/account/account_widgets.h"
#include "ui/account/delete_account_pages.h"
#include "ui/account/location_widget.h"
#include "ui/account/login_page.h"
#include "ui/account/login_tips_widget.h"
#include "ui/account/loginrecord/login_record_manage.h"
#include "ui/account/register_pages.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/theme/app_theme.h"

#include <QtCore/QDir>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace account_screens_test_impl {

// Signs a user in in memory only (nothing is stored or sent).
void holdUser(int platform) {
    auto user = std::make_shared<User>();
    user->id = "u1";
    user->name = "Ann Example";
    user->time = 1'700'000'000;
    user->platform = platform;
    if (platform == 2) user->phone = "13800000000";
    if (platform == 6) user->email = "ann@example.com";
    if (platform == 7) user->weixinid = "o1";
    AccountManager::instance().onPreLogin(user, QString("token"));
}

struct Screen {
    QString name;
    std::function<void(KitWindow&)> open;
};

class AccountScreens : public ::testing::Test {
protected:
    void TearDown() override {
        AccountManager::instance().resetForTest();
        BookManager::instance().resetForTest();
        DBProvider::db().close();
        themeProvider().set("white");
    }
    void shootAll(const QList<Screen>& screens) {
        const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
        QDir().mkpath(dir);
        const struct { int w, h; } sizes[] = {{1200, 700}, {390, 800}};
        for (const Screen& s : screens) {
            for (const char* theme : {"white", "dblack"}) {
                themeProvider().set(theme);
                for (const auto& z : sizes) {
                    KitWindow win(z.w, z.h);
                    s.open(win);
                    KitWindow::settle();
                    KitWindow::settle();
                    const QString name =
                        QString("%1/account_%2_%3_%4x%5.png").arg(dir, s.name, theme).arg(z.w).arg(z.h);
                    EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), name)), "")
                        << name.toStdString();
                }
            }
        }
    }
    testenv::ScopedDataDir dir;
};

} // namespace account_screens_test_impl

using namespace account_screens_test_impl;

TEST_F(AccountScreens, SignInSignUpAndPasswordPages) {
    shootAll({
        {"login", [](KitWindow& w) { gotoPage(w.root, new LoginPage); }},
        {"login_errors",
         [](KitWindow& w) {
             auto* page = new LoginPage;
             gotoPage(w.root, page);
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
        {"register_info", [](KitWindow& w) { gotoPage(w.root, new RegisterInfoPage("ann@x.io", "123456")); }},
        {"set_pwd", [](KitWindow& w) { gotoPage(w.root, new SetPwdPage(1, "ann@x.io", "123456")); }},
    });
}

TEST_F(AccountScreens, RootCardsProfileDevicesAndDeletion) {
    shootAll({
        {"root_signed_out", [](KitWindow& w) { gotoPage(w.root, new AccountRootPage); }},
        {"login_pop", [](KitWindow& w) { gotoPage(w.root, login_pop::buildLoginTips(w.root)); }},
        {"root_token_refresh",
         [](KitWindow& w) {
             auto user = std::make_shared<User>();
             user->id = "u1";
             AccountManager::instance().onPreLogin(user, QString());
             gotoPage(w.root, new AccountRootPage);
         }},
        {"root_signed_in",
         [](KitWindow& w) {
             holdUser(2);
             gotoPage(w.root, new AccountRootPage);
         }},
        {"profile",
         [](KitWindow& w) {
             holdUser(2);
             auto* page = new AccountInfoPage;
             gotoPage(w.root, page);
             page->setReadyNow();
         }},
        {"devices",
         [](KitWindow& w) {
             holdUser(6);
             auto* page = new LoginRecordManagePage;
             gotoPage(w.root, page);
         }},
        {"devices_help",
         [](KitWindow& w) {
             holdUser(6);
             auto* page = new LoginRecordManagePage;
             gotoPage(w.root, page);
             page->showHelp();
         }},
        {"delete_risk",
         [](KitWindow& w) {
             holdUser(6);
             gotoPage(w.root, new DeleteAccoutnStep1);
         }},
        {"delete_pwd",
         [](KitWindow& w) {
             holdUser(6);
             gotoPage(w.root, new DeleteAccountByPwd);
         }},
        {"delete_auth",
         [](KitWindow& w) {
             holdUser(7);
             gotoPage(w.root, new DeleteAccountByAuth);
         }},
    });
}

TEST_F(AccountScreens, APasteOverTwentyCharactersIsToldNotCut) {
    KitWindow win(390, 800);
    auto* page = new LoginPage;
    gotoPage(win.root, page);
    page->passwordField()->edit()->setText(QString(25, 'x'));
    EXPECT_EQ(page->passwordField()->text().size(), 25);
    EXPECT_FALSE(page->passwordField()->error().isEmpty());
}

TEST_F(AccountScreens, TheSignInPageClosesOnceSomebodyIsSignedInAndTheRootShowsTheHeader) {
    KitWindow win(1200, 700);
    auto* root = new AccountRootPage;
    win.nav->setRootPage(root);
    EXPECT_TRUE(root->content()->findChild<LoginTipsWidget*>());
    gotoPage(win.root, new LoginPage);
    KitWindow::settle();
    ASSERT_EQ(win.nav->depth(), 1);
    holdUser(6);
    QCoro::waitFor(AccountManager::instance().afterLogin());
    KitWindow::settle();
    EXPECT_EQ(win.nav->depth(), 0);
    EXPECT_TRUE(root->content()->findChild<LeftSideHeaderPC*>());
    AccountManager::instance().onLogout();
    KitWindow::settle();
    EXPECT_TRUE(root->content()->findChild<LoginTipsWidget*>());
}

TEST_F(AccountScreens, TheProfileShowsOnlyThePlaceholderUntilReady) {
    KitWindow win(390, 800);
    holdUser(2);
    auto* page = new AccountInfoPage;
    gotoPage(win.root, page);
    KitWindow::settle();
    EXPECT_FALSE(page->ready());
    EXPECT_TRUE(page->findChildren<QLabel*>(QString(), Qt::FindChildrenRecursively).size() < 3);
    ASSERT_TRUE(testenv::waitUntil([page] { return page->ready(); }, 2000));
}
