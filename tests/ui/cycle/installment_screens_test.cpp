/*
 * Exercises the installment screens as widgets: pictures of the pages, the sort button, the ways
 * into the page from elsewhere, the flag row and the limit on repeated refreshes. The fixture
 * stores the card that the plans use and can add four plans to the tables. Pages fill themselves
 * in after they are opened, so most checks poll until a page, its presenter or its contents are
 * there. Routes and doors are shared state and are cleared after each test.
 */
#include "cycle_fixture.h"

#include "core/goto_handler.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/installment_dao.h"
#include "generated/s.h"
#include "logic/doors/bill_doors.h"
#include "logic/doors/home_routes.h"
#include "support/screen_shots.h"
#include "ui/base/base.h"
#include "ui/cycle/bill_flag_setting_widget.h"
#include "ui/cycle/cycle_screens.h"
#include "ui/cycle/installment/detail/installment_detail_page.h"
#include "ui/cycle/installment/installment_plan_bills_sheet.h"
#include "ui/cycle/installment/list/installment_list_page.h"
#include "ui/cycle/installment/prepay/installment_pre_pay_submit_page.h"
#include "ui/cycle/installment/submit/installment_submit_page.h"
#include "ui/cycle/installment/submit/installment_submit_pages.h"
#include "ui/cycle/repeattask_tab_page.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/refreshbutton/zv_refresh_appbar_button.h"
#include "utils/time_gates.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace installment_screens_test {

// Gives the first widget of this type anywhere below the window, or null. Hidden widgets are found
// too, so a page that is covered or waiting to be deleted still counts.
template <class T>
T* shownIn(KitWindow& w) {
    return w.window->findChild<T*>();
}

// The presenter may be set later than the page is added, so both are tested before the cards are
// counted. This makes the function fit for polling.
bool listShown(KitWindow& w, int cards) {
    auto* page = shownIn<InstallmentListPage>(w);
    return page && page->presenter() && page->cardCount() == cards;
}

} // namespace installment_screens_test

using namespace installment_screens_test;

class InstallmentScreens : public CycleTest {
protected:
    void SetUp() override {
        CycleTest::SetUp();
        Asset card(uid);
        card.id = 72;
        card.name = QStringLiteral("Card");
        card.icon = QStringLiteral("asset_card.png");
        card.type = Asset::Credit;
        AssetDao().insertOrReplace(card);
    }
    // Installing the cycle screens fills shared tables of routes and doors. They are emptied here
    // so that the next test does not find entries it never installed.
    void TearDown() override {
        GotoHandler::instance().resetForTest();
        home_routes::resetForTest();
        billDoors() = BillDoors{};
        CycleTest::TearDown();
    }
    // Four plans in every state, one not counted in the card's debt.
    void storePlans() {
        const QDate today = QDate::currentDate();
        // The plans start one, two and three months back with 1200, 1300 and 1400. The second is
        // left out of the debt and the third is marked as completed.
        for (int i = 0; i < 3; ++i) {
            auto bean = submit(planFrom(QDateTime(today.addMonths(-i - 1), QTime(10, 0)), 12, 1200 + i * 100, 36))
                            .dataAs<InstallmentSubmitBean>();
            // A failed ASSERT leaves this helper but not the test that called it.
            ASSERT_TRUE(bean && bean->install);
            // The changes are made on a local copy and go into the table alone; the server keeps
            // the plan as it was submitted.
            Installment p = *bean->install;
            if (i == 1) p.incount = 0;
            if (i == 2) p.status = Installment::Completed;
            InstallmentDao().insertOrReplace(p);
            BillDao().saveAll(*bean->bills);
            plans.append(p);
        }
        Installment broken = plans.first();
        // Its own id makes this copy a fourth row; with the first plan's id it would replace that
        // one. It keeps the first plan's pack id, so both refer to the same bills.
        broken.id = 999;
        broken.name = QStringLiteral("Phone");
        broken.status = Installment::Error;
        InstallmentDao().insertOrReplace(broken);
        plans.append(broken);
        gateStamp(gates::installments); // the list shows the stored plans without asking
    }
    QList<Installment> plans;
};

TEST_F(InstallmentScreens, ListDetailWizardAndPrepayPictures) {
    storePlans();
    const Installment running = plans.first();
    // This plan of 150 periods is never stored. The sheet gets it directly as its argument.
    Installment longPlan = planFrom(QDateTime(QDate::currentDate(), QTime(10, 0)), 150, 15000, 300);
    // A scene has a name, a step that opens it and, where the content arrives later, a test that
    // tells when it is ready for the picture.
    screenshots::shootAll(
        QStringLiteral("installment"),
        {
            {QStringLiteral("list"), [](KitWindow& w) { gotoPage(w.root, new RepeatTaskTabPage(0)); },
             [](KitWindow& w) { return listShown(w, 4); }},
            {QStringLiteral("detail"),
             [running](KitWindow& w) { gotoPage(w.root, new InstallmentDetailPage(running)); },
             [](KitWindow& w) {
                 auto* p = shownIn<InstallmentDetailPage>(w);
                 // The page is in the window before its bills are loaded, so finding the page
                 // alone would be too early for the picture.
                 return p && p->billCount() > 0;
             }},
            {QStringLiteral("settings"),
             [running](KitWindow& w) {
                 auto* p = new InstallmentDetailPage(running);
                 gotoPage(w.root, p);
                 p->openSettings();
             }},
            {QStringLiteral("plan_sheet"),
             [longPlan](KitWindow& w) { InstallmentPlanBillsSheet::open(w.root, longPlan); },
             [](KitWindow& w) { return shownIn<InstallmentPlanBillsSheet>(w) != nullptr; }},
            {QStringLiteral("wizard_0"), [](KitWindow& w) { gotoPage(w.root, new InstallmentSubmitPage); }},
            {QStringLiteral("wizard_1"),
             [](KitWindow& w) {
                 auto* p = new InstallmentSubmitPage;
                 gotoPage(w.root, p);
                 // Jumps straight to the step, without filling in the ones before it.
                 p->showPage(1);
             }},
            {QStringLiteral("wizard_2"),
             [](KitWindow& w) {
                 auto* p = new InstallmentSubmitPage;
                 gotoPage(w.root, p);
                 p->showPage(2);
                 // The step is fetched after the jump, because the cast gives null while another
                 // step is current.
                 auto* step = qobject_cast<InstallmentSubmitPage2*>(p->currentStep());
                 step->setStart(QDateTime(QDate::currentDate().addMonths(-2), QTime(10, 0)));
                 step->principalField()->setText(QStringLiteral("1000"));
                 step->periodsField()->setText(QStringLiteral("12"));
                 step->interestField()->setText(QStringLiteral("10"));
             }},
            {QStringLiteral("prepay"),
             [running](KitWindow& w) { gotoPage(w.root, new InstallmentPrePaySubmitPage(running)); }},
            {QStringLiteral("prepay_preview"),
             [running](KitWindow& w) {
                 auto* p = new InstallmentPrePaySubmitPage(running);
                 gotoPage(w.root, p);
                 // This account is not stored, as the presenter takes the object itself. Neither
                 // it nor the card names a currency, so next() leads to the preview without a
                 // conversion dialog.
                 Asset cash(QStringLiteral("u"));
                 cash.id = 71;
                 cash.name = QStringLiteral("Cash");
                 p->presenter().setSource(cash);
                 p->amountField()->setText(QStringLiteral("900"));
                 p->next();
             },
             [](KitWindow& w) { return shownIn<InstallmentPrePayPreviewPage>(w) != nullptr; }},
        });
}

TEST_F(InstallmentScreens, AnEmptyListShowsTheNotesAndAdd) {
    screenshots::shootAll(
        QStringLiteral("installment"),
        {{QStringLiteral("list_empty"), [](KitWindow& w) { gotoPage(w.root, new RepeatTaskTabPage(0)); },
          [](KitWindow& w) {
              // With no cards to count, the presenter is the sign that the page is ready.
              auto* page = shownIn<InstallmentListPage>(w);
              return page && page->presenter();
          }}});
}

TEST_F(InstallmentScreens, TheSortButtonShowsFromFourPlans) {
    storePlans();
    KitWindow w(390, 800);
    auto* tab = new RepeatTaskTabPage(0);
    gotoPage(w.root, tab);
    ASSERT_TRUE(testenv::waitUntil([&] { return listShown(w, 4); }));
    InstallmentListPage* page = tab->installmentPage();
    EXPECT_TRUE(page->sortButton()->isVisibleTo(page));

    // Three plans: no sort button.
    InstallmentDao().remove(999);
    page->presenter()->refreshLocal();
    EXPECT_FALSE(page->sortButton()->isVisibleTo(page));
}

TEST_F(InstallmentScreens, TheDoorsOpenTheInstallmentPage) {
    // Fills the routes and doors used below; before this call they are empty.
    cycle_screens::install();
    KitWindow w(1200, 700);
    ASSERT_TRUE(home_routes::hasPage(QStringLiteral("install_repeat")));
    QWidget* page = home_routes::buildPage(QStringLiteral("install_repeat"));
    EXPECT_TRUE(qobject_cast<RepeatTaskTabPage*>(page));
    // The built page was never put into a window, so the test has to delete it.
    delete page;

    // The door is checked before it is called, since it stays empty until the screens are
    // installed.
    ASSERT_TRUE(billDoors().repeatTasks);
    // A recurring bill's source opens the recurring page, an installment bill's the installments.
    for (int tab : {1, 0}) {
        // The page on top is examined, and its current tab must match: 1 for the recurring bills
        // and 0 for the installments.
        billDoors().repeatTasks(w.root, tab);
        EXPECT_TRUE(testenv::waitUntil([&] {
            auto* page = qobject_cast<RepeatTaskTabPage*>(w.nav->topContent());
            return page && page->currentPage() == tab;
        })) << tab;
        // Going back to the root and letting events settle clears the first page, so the next
        // round cannot pass on a page left from this one.
        w.nav->popToRoot();
        KitWindow::settle();
    }
    KitWindow::settle();

    // By now the earlier pages are gone. A page found below can therefore only come from this
    // address.
    EXPECT_TRUE(run(GotoHandler::instance().openGoto(w.root, QStringLiteral("zvgoto://x/open_repeat"))));
    EXPECT_TRUE(testenv::waitUntil([&] { return shownIn<RepeatTaskTabPage>(w) != nullptr; }));
}

TEST_F(InstallmentScreens, TheFlagRowShowsItsMarksAndReportsEveryAnswer) {
    QList<std::pair<bool, int>> answers;
    // Both widgets report into one list, but just the second gets answers here. The first has no
    // flags set and must hide its label.
    BillFlagSettingWidget none(std::nullopt, 0, [&](bool on, int f) { answers.append({on, f}); });
    EXPECT_FALSE(none.valueLabel()->isVisibleTo(&none));
    BillFlagSettingWidget both(3, 0, [&](bool on, int f) { answers.append({on, f}); });
    EXPECT_EQ(both.valueLabel()->text(), S::of().bill_flag_both());
    // The same flags as before are still reported, although nothing changes on the row.
    both.onDialogResult(true, 3);
    // A declined answer is passed on too, but the row keeps its flags and text; the 0 is not taken
    // over.
    both.onDialogResult(false, 0);
    EXPECT_EQ(both.valueLabel()->text(), S::of().bill_flag_both());
    EXPECT_EQ(both.flags(), 3);
    both.onDialogResult(true, 1);
    EXPECT_EQ(both.valueLabel()->text(), S::of().bill_flag_not_count());
    EXPECT_EQ(answers, (QList<std::pair<bool, int>>{{true, 3}, {false, 0}, {true, 1}}));
}

TEST_F(InstallmentScreens, ARefreshWithinThreeSecondsIsRefused) {
    // With the clock held still, the two taps are zero seconds apart however long the waits
    // between them take.
    Clock::setFixedMs(Clock::nowMs()); // both taps at one moment
    KitWindow w(1200, 700);
    auto* tab = new RepeatTaskTabPage(0);
    gotoPage(w.root, tab);
    // The empty table asks at once; then the button's refresh.
    ASSERT_TRUE(testenv::waitUntil([&] { return arrived("installment/list") == 1; }));
    // The first load has to be over before the tap, so that the request counted next is the
    // button's own.
    ASSERT_TRUE(testenv::waitUntil([&] { return !tab->refreshButton()->refreshing(); }));
    const int before = arrived("installment/list");
    tab->refreshButton()->callbackOnClick();
    // This tap is accepted at the same frozen moment as the first load, so that load does not
    // start the three seconds. Only a refresh by the button does.
    EXPECT_TRUE(testenv::waitUntil([&] { return arrived("installment/list") == before + 1; }));
    EXPECT_TRUE(testenv::waitUntil([&] { return !tab->refreshButton()->refreshing(); }));
    // The button is idle again, so what refuses this tap is the time since the last one and not a
    // refresh still running.
    tab->refreshButton()->callbackOnClick();
    EXPECT_EQ(arrived("installment/list"), before + 1);
}
