/*
 * Draws the home lists, the dashboard and the calendar for each theme and size that
 * screenshots::forEachForm passes in, checks every layout and saves it as a PNG. The first test
 * walks a table of home states and rebuilds the home for each of them; the second opens calendar
 * pages over one set of stored bills. Account, bills, banner and period are put in place before
 * the window opens, because the first load is what the picture shows. Dates come from Clock, as do
 * the bills' days and the banner's time window.
 */
#include "bean/bill.h"
#include "database/bill_dao.h"
#include "standin_routes.h"
#include "support/screen_shots.h"
#include "support/screenshot_forms.h"
#include "ui/calendarhub/calendar_hub_page.h"
#include "ui/home_page/dashboard/main_dashboard_page.h"
#include "ui/home_page/mainbilllist/main_bill_list_for_mobile.h"
#include "ui/home_page/mainbilllist/main_bill_list_for_pc.h"
#include "ui/home_shell/home_shell_fixture.h"
#include "ui/homeactive/home_activity_provider.h"
#include "ui/layout_check_fixture.h"
#include "utils/time_gates.h"

#include <QtTest/QTest>

namespace home_lists_screenshot_test_impl {

using Json = nlohmann::ordered_json;

// One home state to draw. The name starts the file name, so two entries sharing one would
// overwrite each other's pictures. Without a banner or a period, that step is skipped for the
// shot.
struct ListShot {
    QString name;
    bool signedIn = true;
    int bills = 0; // days of this month with bills
    std::optional<std::string> banner;
    std::optional<DateFilter> period;
};

} // namespace home_lists_screenshot_test_impl

using namespace home_lists_screenshot_test_impl;

class HomeListsShots : public HomeShellTest {
protected:
    // Runs again after each resetHome. The bill entry and statistics openers are empty functions,
    // so asking for either leaves the drawn page where it is.
    void registerLists() {
        main_bill_list::registerSlot();
        main_bill_list_pc::registerSlot();
        main_dashboard::registerSlot();
        calendar_hub::registerRoutes();
        home_routes::setBillEntryOpener([](QWidget*, const home_routes::BillEntryOptions&) {});
        RootHooks::setOpenBillStat([](QObject*) {});
    }
    // Spend and income on each of the first days of this month, with remarks.
    void fill(int days) {
        const QDate today = QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).date();
        QList<Bill> bills;
        // The second bound keeps bills off days still to come: on the 3rd, fill(8) stops after day
        // 3 with nine bills.
        for (int d = 1; d <= days && d <= today.day(); ++d) {
            for (int k = 0; k < 3; ++k) {
                Bill b;
                // k stays below 10, so ids never collide: day 1 gives 10 to 12 and day 8 gives 80
                // to 82.
                b.id = d * 10 + k;
                b.userid = QString::fromStdString(uid);
                b.bookId = BookManager::instance().getCurrentBookId();
                // The third bill of a day is the income of 300. The other two cost 12.5 * (k + d):
                // 12.50 and 25.00 on day 1, 100.00 and 112.50 on day 8.
                b.type = k == 2 ? 1 : 0;
                b.money = k == 2 ? 300 : 12.5 * (k + d);
                b.remark = k == 2 ? QStringLiteral("Salary") : QStringLiteral("Lunch %1").arg(d);
                b.time =
                    QDate(today.year(), today.month(), d).startOfDay().addSecs(9 * 3600 + k * 600).toSecsSinceEpoch();
                b.status = Bill::Synced;
                bills << b;
            }
        }
        BillDao().saveAll(bills);
    }
    void serveBanner(const std::string& id) {
        // Past the refresh gate of an earlier shot's read.
        Clock::advanceMs(gates::banners.intervalMs + 1);
        // Read after the clock has been moved, so the window from a minute ago to an hour ahead
        // surrounds the new time. The division turns milliseconds into the seconds used for start
        // and end.
        const qint64 now = Clock::nowMs() / 1000;
        standin::setHomeActivity(
            standin.server().store(),
            Json{{"id", id},
                 {"title", id == "appstore_score" ? "Enjoying Zelvo?" : "Year-end report is ready"},
                 {"desc", "A minute of your time helps us a lot"},
                 {"gototitle", "Open"},
                 {"goto", "https://example.com/x"},
                 {"start", now - 60},
                 {"end", now + 3600}});
    }
};

TEST_F(HomeListsShots, ListsCardsDashboardAndBanners) {
    const QString dir = screenshots::dir();
    const QDate today = QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).date();
    // Values follow the member order of ListShot; std::nullopt holds the banner's place where just
    // a period is given.
    const QList<ListShot> shots = {
        {"lists_signed_out", false},
        {"lists_empty", true},
        {"lists_bills_banner", true, 8, "news"},
        {"lists_score_banner", true, 3, "appstore_score"},
        {"lists_year", true, 8, std::nullopt, DateFilter::newYearFilter(today.year())},
        {"lists_all", true, 8, std::nullopt, DateFilter::newAllFilter()},
    };
    screenshots::forEachForm([&](const char* theme, const screenshots::Size& s) {
        for (const ListShot& shot : shots) {
            // The reset comes first so that nothing of the last shot remains, and the sign-in
            // precedes fill, which stamps uid and the current book on its bills.
            resetHome();
            home_activity::resetForTest();
            registerLists();
            if (shot.signedIn) signIn();
            if (shot.bills) fill(shot.bills);
            if (shot.banner) serveBanner(*shot.banner);
            if (shot.period) home_providers::homeTimeProvider().set(*shot.period);
            KitWindow w(s.w, s.h);
            openHome(w);
            KitWindow::settle();
            EXPECT_TRUE(screenshots::waitForQuiet()) << shot.name.toStdString(); // first load, banner and charts
            KitWindow::settle();
            const QString path = dir + QString("/%1_%2_%3x%4.png").arg(shot.name, theme).arg(s.w).arg(s.h);
            // Passes only when the description is empty; otherwise the failure prints what the
            // layout check found, next to the picture's path.
            EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(w.window.get(), path)), "") << path.toStdString();
            // The README shows this one: the desktop home with a month of bills.
            if (shot.name == QLatin1String("lists_bills_banner") && QLatin1String(theme) == QLatin1String("white") &&
                s.w == 1200)
                screenshots::keepCopy(path, QStringLiteral(ZELVO_SOURCE_DIR "/docs/images/desktop-home.png"));
            // An empty object replaces the banner, so a following shot without one does not
            // inherit it.
            standin::setHomeActivity(standin.server().store(), Json::object());
        }
    });
    // The loop clears this state at the start of a shot, so what the last shot left is cleared
    // here.
    home_activity::resetForTest();
}

TEST_F(HomeListsShots, CalendarViewWithTheGuideAndASelectedDay) {
    signIn();
    fill(8);
    const QString dir = screenshots::dir();
    const QDate today = QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).date();
    screenshots::forEachForm([&](const char* theme, const screenshots::Size& s) {
        for (const bool selected : {false, true}) {
            // The flag is stored outside the page, so it is written back to false before each new
            // page is built.
            KV::saveSysBool(QString::fromLatin1(CalendarHubPage::kGuideKey), false);
            KitWindow w(s.w, s.h);
            auto* page = new CalendarHubPage(today.year(), today.month());
            w.nav->setRootPage(page);
            testenv::waitUntil([page] { return page->loaded(); }, 3000);
            KitWindow::settle();
            if (selected) {
                page->onDaySelected(QDate(today.year(), today.month(), 3));
                testenv::waitUntil([page] { return !page->dayBills().isEmpty(); }, 3000);
            }
            KitWindow::settle();
            EXPECT_TRUE(screenshots::waitForQuiet());
            KitWindow::settle();
            const QString path =
                dir +
                QString("/calendar_view_%1_%2_%3x%4.png").arg(selected ? "selected" : "guide", theme).arg(s.w).arg(s.h);
            EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(w.window.get(), path)), "") << path.toStdString();
        }
    });
}
