#include "bean/book.h"
#include "home_shell_fixture.h"
#include "support/screen_shots.h"
#include "support/screenshot_forms.h"
#include "ui/home_page/leftside/left_side.h"
#include "ui/home_page/main_header_widget.h"
#include "ui/home_page/pc/home_page_for_pc.h"
#include "ui/home_page/tabbar/home_page_for_mobile.h"
#include "ui/layout_check_fixture.h"

#include <QtTest/QTest>

namespace home_shell_screenshot_test_impl {

struct Shot {
    QString name;
    std::function<void(HomeShellTest*, KitWindow&, HomePage*)> setUp; // before the page
    std::function<void(KitWindow&, HomePage*)> after = {};            // once it shows
};

// A page the home routes register in the shots: a titled empty page.
QWidget* namedPage(const QString& key) {
    auto* w = new QWidget;
    w->setObjectName("page_" + key);
    return w;
}

} // namespace home_shell_screenshot_test_impl

using namespace home_shell_screenshot_test_impl;

class HomeShellShots : public HomeShellTest {
public:
    void signInPublic(bool empty = false) { signIn(empty); }
    void registerEverything() {
        for (const char* k : {"budgets", "search", "feedback", "settings", "cards", "install_repeat", "saving_plan"})
            home_routes::registerPage(k, [k](const home_routes::PageArgs&) { return namedPage(k); });
        RootHooks::setOpenBillEntry([](QObject*, int) {});
        RootHooks::setOpenBillStat([](QObject*) {});
        home_routes::setCalendarOpener([](QWidget*, int, int) {});
        home_routes::registerOpener("book_list", [](QWidget*) {});
    }
};

TEST_F(HomeShellShots, SignedOutSignedInNoticeDrawerMoreTipsAndHeaderCards) {
    const QString dir = screenshots::dir();
    const QList<Shot> shots = {
        {"home_signed_out", [](HomeShellTest*, KitWindow&, HomePage*) {}},
        {"home_signed_in",
         [](HomeShellTest* t, KitWindow&, HomePage*) { static_cast<HomeShellShots*>(t)->signInPublic(); }},
        {"home_notice",
         [](HomeShellTest* t, KitWindow&, HomePage*) { static_cast<HomeShellShots*>(t)->signInPublic(true); }},
        {"home_drawer",
         [](HomeShellTest* t, KitWindow&, HomePage*) { static_cast<HomeShellShots*>(t)->signInPublic(); },
         [](KitWindow&, HomePage* page) { showHomeDrawer(page); }},
        {"home_tips", [](HomeShellTest* t, KitWindow&, HomePage*) { static_cast<HomeShellShots*>(t)->signInPublic(); },
         [](KitWindow&, HomePage* page) {
             KV::removeSys(HomePageForPC::kTipKey);
             if (auto* pc = page->findChild<HomePageForPC*>()) pc->onNewBillTap();
         }},
        {"home_more",
         [](HomeShellTest* t, KitWindow&, HomePage*) {
             static_cast<HomeShellShots*>(t)->signInPublic();
             home_routes::registerPage("assets", [](const home_routes::PageArgs&) { return namedPage("assets"); });
         },
         [](KitWindow&, HomePage* page) {
             if (auto* phone = page->findChild<HomePageForMobile*>()) {
                 phone->_setCurrentPage(2);
                 phone->_showMoreDialog();
             }
         }},
        {"home_plain_cover",
         [](HomeShellTest* t, KitWindow&, HomePage*) {
             static_cast<HomeShellShots*>(t)->signInPublic();
             Book b = BookManager::instance().currentBook();
             b.cover = "-";
             b.name = "Family & <b>Friends</b>";
             BookManager::instance().updateCurrentBook(b);
         }},
    };
    screenshots::forEachForm([&](const char* theme, const screenshots::Size& s) {
        QList<screenshots::Size> sizes = {s};
        if (s.w == 1200) sizes << screenshots::Size{800, 1000};
        for (const screenshots::Size& z : sizes) {
            for (const Shot& shot : shots) {
                resetHome();
                registerEverything();
                KitWindow w(z.w, z.h);
                shot.setUp(this, w, nullptr);
                HomePage* page = openHome(w);
                if (shot.after) shot.after(w, page);
                KitWindow::settle();
                EXPECT_TRUE(screenshots::waitForQuiet()) << shot.name.toStdString();
                KitWindow::settle();
                const QString path = dir + QString("/%1_%2_%3x%4.png").arg(shot.name, theme).arg(z.w).arg(z.h);
                EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(w.window.get(), path)), "")
                    << path.toStdString();
            }
        }
    });
}

TEST_F(HomeShellShots, HeaderCardWithTheDefaultCoverPicture) {
    signIn();
    const QString dir = screenshots::dir();
    screenshots::forEachForm([&](const char* theme, const screenshots::Size& s) {
        KitWindow w(s.w, s.h);
        auto* host = new QWidget;
        auto* l = new QVBoxLayout(host);
        l->setContentsMargins(16, 16, 16, 16);
        auto* card = new MainHeaderWidget(nullptr);
        l->addWidget(card);
        l->addStretch(1);
        w.nav->setRootPage(host);
        KitWindow::settle();
        // The stand-in's resource host draws the default cover.
        EXPECT_TRUE(screenshots::waitForQuiet());
        const QString path = dir + QString("/home_header_image_%1_%2x%3.png").arg(theme).arg(s.w).arg(s.h);
        EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(w.window.get(), path)), "") << path.toStdString();
        EXPECT_TRUE(card->hasImage());
    });
}
