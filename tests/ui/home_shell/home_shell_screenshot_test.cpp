#include "bean/bill.h"
#include "bean/book.h"
#include "bean/category.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "home_shell_fixture.h"
#include "support/screen_shots.h"
#include "support/screenshot_forms.h"
#include "ui/book/book_detail_page.h"
#include "ui/book/book_submit_page.h"
#include "ui/home_page/dashboard/main_dashboard_page.h"
#include "ui/home_page/leftside/left_side.h"
#include "ui/home_page/main_header_widget.h"
#include "ui/home_page/mainbilllist/main_bill_list_for_mobile.h"
#include "ui/home_page/mainbilllist/main_bill_list_for_pc.h"
#include "ui/home_page/pc/home_page_for_pc.h"
#include "ui/home_page/tabbar/home_page_for_mobile.h"
#include "ui/layout_check_fixture.h"

#include <QtTest/QTest>
#include <qcoro/qcorotask.h>

namespace home_shell_screenshot_test_impl {

struct Shot {
    QString name;
    // Receives a null page, as none exists yet, so it may only change shared state or the window.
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
    // The functions in the shot table are plain lambdas outside the class and cannot reach the
    // protected signIn. They cast the fixture pointer down to this class, which holds because the
    // tests pass their own object.
    void signInPublic(bool empty = false) { signIn(empty); }
    void registerEverything() {
        // The captured pointers refer to string literals, so they stay valid after the loop.
        // "assets" is left out here and added by the one shot that needs it.
        for (const char* k : {"budgets", "search", "feedback", "settings", "cards", "install_repeat", "saving_plan"})
            home_routes::registerPage(k, [k](const home_routes::PageArgs&) { return namedPage(k); });
        // These do nothing when called; they are here so that the actions count as registered.
        RootHooks::setOpenBillEntry([](QObject*, int) {});
        RootHooks::setOpenBillStat([](QObject*) {});
        home_routes::setCalendarOpener([](QWidget*, int, int) {});
        home_routes::registerOpener("book_list", [](QWidget*) {});
    }
};

TEST_F(HomeShellShots, SignedOutSignedInNoticeDrawerMoreTipsAndHeaderCards) {
    const QString dir = screenshots::dir();
    // The notice shot differs from the signed-in one only in its token: the user is present but
    // the token is empty.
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
             // Removing the key makes the tap behave as if the tip had not been shown yet. Where
             // the page holds no desktop form, nothing is tapped and the picture shows the plain
             // home.
             KV::removeSys(HomePageForPC::kTipKey);
             if (auto* pc = page->findChild<HomePageForPC*>()) pc->onNewBillTap();
         }},
        {"home_more",
         [](HomeShellTest* t, KitWindow&, HomePage*) {
             static_cast<HomeShellShots*>(t)->signInPublic();
             home_routes::registerPage("assets", [](const home_routes::PageArgs&) { return namedPage("assets"); });
         },
         [](KitWindow&, HomePage* page) {
             // Only the phone form has this dialog; in a wider window the search finds null and
             // the shot stays the plain home.
             if (auto* phone = page->findChild<HomePageForMobile*>()) {
                 phone->_setCurrentPage(2);
                 phone->_showMoreDialog();
             }
         }},
        {"home_plain_cover",
         [](HomeShellTest* t, KitWindow&, HomePage*) {
             static_cast<HomeShellShots*>(t)->signInPublic();
             // This is a copy, so the changes count only once it is handed back. The name contains
             // an ampersand and tags, so the picture shows whether they are drawn as typed.
             Book b = BookManager::instance().currentBook();
             b.cover = "-";
             b.name = "Family & <b>Friends</b>";
             BookManager::instance().updateCurrentBook(b);
         }},
    };
    screenshots::forEachForm([&](const char* theme, const screenshots::Size& s) {
        QList<screenshots::Size> sizes = {s};
        // A form 1200 wide is also drawn at 800 by 1000, so the seven shots give fourteen pictures
        // for it.
        if (s.w == 1200) sizes << screenshots::Size{800, 1000};
        for (const screenshots::Size& z : sizes) {
            for (const Shot& shot : shots) {
                // The window of the previous shot ended with its loop round, so no old page is
                // left watching when the state is reset.
                resetHome();
                registerEverything();
                KitWindow w(z.w, z.h);
                shot.setUp(this, w, nullptr);
                HomePage* page = openHome(w);
                if (shot.after) shot.after(w, page);
                KitWindow::settle();
                EXPECT_TRUE(screenshots::waitForQuiet()) << shot.name.toStdString();
                // Settles a second time, so that anything that arrived during the wait is laid out
                // before the picture is taken.
                KitWindow::settle();
                // The two-argument call fills in name and theme together, then width and height
                // follow, as in home_drawer, the theme and 800x1000.
                const QString path = dir + QString("/%1_%2_%3x%4.png").arg(shot.name, theme).arg(z.w).arg(z.h);
                // An empty description means no findings. Comparing text, not a flag, makes a
                // failure print what was found.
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
        // Takes up the spare height, so the card keeps its natural size at the top and is not
        // stretched over the window.
        l->addStretch(1);
        w.nav->setRootPage(host);
        KitWindow::settle();
        // The stand-in's resource host draws the default cover.
        EXPECT_TRUE(screenshots::waitForQuiet());
        const QString path = dir + QString("/home_header_image_%1_%2x%3.png").arg(theme).arg(s.w).arg(s.h);
        EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(w.window.get(), path)), "") << path.toStdString();
        // A quiet screen alone could also mean a card without its picture, so this makes sure that
        // the saved image shows the cover.
        EXPECT_TRUE(card->hasImage());
    });
}

// The home of a user with a month of bills, at the desktop width, the tablet width (landscape, so
// the desktop home narrowed) and on the phone: the dashboard, the calendar and the list with their
// four-digit amounts, laid out without a cut.
TEST_F(HomeShellShots, TheHomeWithAMonthOfBillsAtEveryWidth) {
    const QString dir = screenshots::dir();
    screenshots::forEachFormWithTablet([&](const char* theme, const screenshots::Size& z) {
        resetHome();
        registerEverything();
        // The slots are filled before openHome, so the page finds the dashboard and both lists
        // when it is built.
        main_dashboard::registerSlot();
        main_bill_list_pc::registerSlot();
        main_bill_list::registerSlot();
        signInPublic();
        Category shopping(QStringLiteral("Shopping"), 0), food(QStringLiteral("Food"), 0),
            salary(QStringLiteral("Salary"), 1);
        qint64 id = 1;
        // Goes through pointers so that the ids 1, 2 and 3 land in the originals, which the bills
        // below refer to.
        for (Category* c : {&shopping, &food, &salary}) {
            c->id = id++;
            c->parentId = -1;
            c->level = 1;
            c->bookId = -1;
            c->userid = QString::fromStdString(uid);
            c->icon = QStringLiteral("cateic_other.png");
        }
        CategoryDao().saveAll({shopping, food, salary});
        // December 2025, up to the 8th.
        std::vector<standin::Json> bills;
        const auto bill = [&](qint64 bid, int type, double money, qint64 cate, int day, const char* remark) {
            Bill b;
            b.id = bid;
            b.userid = QString::fromStdString(uid);
            b.type = type;
            b.money = money;
            b.cateid = cate;
            // Nine hours after local midnight. The fixture's clock stands at 8 December 2025,
            // 13:20 UTC, which is why the bills end on the 8th.
            b.time = QDate(2025, 12, day).startOfDay().toSecsSinceEpoch() + 9 * 3600;
            b.status = 1;
            b.bookId = -1;
            b.remark = QString::fromLatin1(remark);
            bills.push_back(b.toJson());
        };
        // Spending comes to 6444 against an income of 8600, leaving 2156, so the month's totals
        // have four digits too.
        bill(201, Bill::Income, 8600, *salary.id, 1, "December salary");
        bill(202, Bill::Spend, 4203.5, *shopping.id, 2, "New laptop for the home office");
        bill(203, Bill::Spend, 486.75, *food.id, 3, "");
        bill(204, Bill::Spend, 513.75, *shopping.id, 5, "Winter coat");
        bill(205, Bill::Spend, 1240, *food.id, 8, "Family dinner");
        standin.server().putBillsAs(uid, bills);
        // The bills exist only on the server until this finishes; the categories were saved
        // locally above.
        QCoro::waitFor(dataSyncerV2().startSync());
        // Stops this round if the sync brought anything but the five bills, as the picture would
        // then show the wrong month. The upper bound is the start of the 31st, which is enough for
        // bills up to the 8th.
        ASSERT_EQ(BillDao()
                      .listByTime(QString::fromStdString(uid), {-1}, QDate(2025, 12, 1).startOfDay().toSecsSinceEpoch(),
                                  QDate(2025, 12, 31).startOfDay().toSecsSinceEpoch())
                      .size(),
                  5);
        KitWindow w(z.w, z.h);
        HomePage* home = openHome(w);
        KitWindow::settle();
        EXPECT_TRUE(screenshots::waitForQuiet());
        KitWindow::settle();
        const QString path = dir + QString("/home_month_%1_%2x%3.png").arg(theme).arg(z.w).arg(z.h);
        EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(w.window.get(), path)), "") << path.toStdString();
        // Leaves only this round of the lambda, so the other sizes still run; the dialogs are
        // drawn from a width of 800 upwards.
        if (z.w < 800) return;
        // The book dialogs over the home: their backgrounds cover it.
        const QList<std::pair<QString, std::function<void()>>> dialogs = {
            {"home_month_new_ledger", [&] { BookSubmitPage::show(home, std::nullopt); }},
            {"home_month_ledger_settings", [&] { BookDetailPage::show(home, BookManager::instance().currentBook()); }},
        };
        for (const auto& [name, open] : dialogs) {
            open();
            KitWindow::settle();
            EXPECT_TRUE(screenshots::waitForQuiet());
            KitWindow::settle();
            const QString file = dir + QString("/%1_%2_%3x%4.png").arg(name, theme).arg(z.w).arg(z.h);
            EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(w.window.get(), file)), "") << file.toStdString();
            // Closes the dialog, so the next one opens over the bare home and not over its
            // predecessor.
            w.nav->popToRoot();
            KitWindow::settle();
        }
    });
}
