/*
 * Shows the savings plan pages in windows of several sizes and checks their layout, texts, focus
 * and stored results; two tests take pictures. storePlans fills the local table with three plans
 * and stamps the time gate, so the home page works from that table without asking the server.
 * planOf returns one of those plans by id and therefore needs storePlans first. Pages are handed
 * to gotoPage and often found again with shownIn, and checks poll with waitUntil while loading and
 * layout settle through the event loop.
 */
#include "saving_fixture.h"

#include "database/saving_plan_dao.h"
#include "generated/s.h"
#include "support/screen_shots.h"
#include "ui/base/base.h"
#include "ui/savingplan/deposit/deposit_bill_info_widget.h"
#include "ui/savingplan/deposit/saving_plan_deposit_page.h"
#include "ui/savingplan/deposit/saving_plan_deposit_presenter.h"
#include "ui/savingplan/details/saving_plan_detail_page.h"
#include "ui/savingplan/home/saving_plan_home_page.h"
#include "ui/savingplan/sort/saving_plan_sort_page.h"
#include "ui/savingplan/submit/base_saving_plan_submit_page.h"
#include "ui/savingplan/submit/saving_plan_submit_pages.h"
#include "ui/savingplan/widget/deposit_level_confetti_widget.h"
#include "ui/savingplan/widget/saving_plan_grid.h"
#include "ui/savingplan/widget/saving_plan_item_widget.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/confetti/confetti_view.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/empty/empty_list_hint_widget.h"
#include "ui/widget/refreshbutton/zv_refresh_appbar_button.h"
#include "utils/kv.h"
#include "utils/time_gates.h"

#include "responsive/responsive.h"

#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

namespace saving_plan_screens_test_impl {

// Searches the window's whole widget tree and returns the first visible match, or null. Pages
// lower in the stack can still exist as hidden widgets, which is why visibility is tested.
// Subclasses of T match too.
template <class T>
T* shownIn(KitWindow& w) {
    for (T* t : w.window->findChildren<T*>())
        if (t->isVisible()) return t;
    return nullptr;
}

class SavingScreens : public SavingTest {
protected:
    // Three local plans: a 52-week one with two deposits, a custom one with a remark, a fixed one.
    void storePlans() {
        // Midnight 35 days ago, so the deposits dated at the start and 7 days later both lie in
        // the past.
        const qint64 start = QDateTime(QDate::currentDate().addDays(-35), QTime(0, 0)).toSecsSinceEpoch();
        SavingPlan weeks = weekly(start);
        weeks.planid = "sp-weeks";
        weeks.userid = uid;
        weeks.color = "8c62d1";
        weeks.remark = "Flights and a week by the sea";
        SavingTransaction d1;
        d1.transid = "t1";
        d1.planid = weeks.planid;
        d1.userid = uid;
        d1.amount = 10;
        d1.time = start;
        // The copy keeps d1's plan and user ids. The transaction id has to be replaced, or both
        // deposits would share one.
        SavingTransaction d2 = d1;
        d2.transid = "t2";
        d2.amount = 20;
        d2.time = start + 7 * 86400;
        d2.remark = "Payday";
        weeks.transactions = {d1, d2};
        SavingPlan custom;
        custom.planid = "sp-custom";
        custom.userid = uid;
        custom.name = "New laptop";
        custom.mode = SavingsMode::custom;
        custom.rule = Json{{"total", 1500}, {"start", start}, {"end", nullptr}};
        custom.remark = "For work";
        SavingTransaction d3 = d1;
        d3.transid = "t3";
        // d3 also starts as a copy of d1, so without this line it would still name the 52-week
        // plan.
        d3.planid = custom.planid;
        d3.amount = 250;
        d3.remark = "Bonus";
        custom.transactions = {d3};
        SavingPlan fixed;
        fixed.planid = "sp-fixed";
        fixed.userid = uid;
        fixed.name = "Car insurance";
        fixed.mode = SavingsMode::fixedAmount12;
        fixed.rule = Json{{"amount", 80}, {"start", start}, {"period", 12}, {"frequency", "month"}};
        fixed.sort = 2;
        weeks.sort = 0;
        custom.sort = 1;
        ASSERT_TRUE(SavingPlanDao().savePlans({weeks, custom, fixed}));
        // The young stamp lets the home page take the local list as final. Without it the page
        // would ask the server, which does not know these plans, and the answer would replace
        // them.
        gateStamp(gates::savingPlans);
        plans = SavingPlanDao().listAllPlans(uid);
    }
    SavingPlan planOf(const QString& id) const {
        for (const SavingPlan& p : plans)
            if (p.planid == id) return p;
        // An unknown id, or a call before storePlans, gives a default plan and no failure.
        return {};
    }
    static bool homeShows(KitWindow& w, int cards) {
        auto* page = shownIn<SavingPlanHomePage>(w);
        // The chain stops at a null page or presenter before the members are used. The refresh
        // must have ended too, or the cards could still change under the checks.
        return page && page->presenter() && page->cards().size() == cards && !page->refreshButton()->refreshing();
    }
    QList<SavingPlan> plans;
};

} // namespace saving_plan_screens_test_impl

using namespace saving_plan_screens_test_impl;

TEST_F(SavingScreens, TheCardSaysWhatIsSavedAndSplitsItsBar) {
    SavingPlan p;
    p.planid = "p";
    p.name = "Bike";
    p.mode = SavingsMode::custom;
    p.rule = Json{{"total", 200}, {"start", 0}, {"end", nullptr}};
    p.remark = "Red one";
    SavingPlanItemWidget empty(p, {}, false);
    EXPECT_EQ(empty.percentText(), "");
    EXPECT_EQ(empty.progress()->filledShare(), 0);
    EXPECT_EQ(empty.progress()->restShare(), 100);
    EXPECT_EQ(empty.subtitleText(), "Red one");
    EXPECT_EQ(empty.modeChip()->text(), "Flexible");

    // 75 of 200 is 37.5%. The text keeps two decimals, while the bar drops the fraction to 37 and
    // gives the rest 100 - 37 = 63, so the two parts still fill it.
    p.savedAmount = 75;
    SavingPlanItemWidget part(p, {}, true);
    EXPECT_EQ(part.percentText(), "37.50%");
    EXPECT_EQ(part.statusText(), "Left: 125.00");
    EXPECT_EQ(part.progress()->filledShare(), 37);
    EXPECT_EQ(part.progress()->restShare(), 63);

    // 250 of 200 would be 125%, but text and bar stop at 100 and the rest at 0.
    p.savedAmount = 250;
    SavingPlanItemWidget done(p, {}, false);
    EXPECT_EQ(done.percentText(), "100.00%");
    EXPECT_EQ(done.statusText(), "Completed");
    EXPECT_EQ(done.progress()->filledShare(), 100);
    EXPECT_EQ(done.progress()->restShare(), 0);
    p.mode = SavingsMode::random;
    EXPECT_EQ(SavingPlanItemWidget(p, {}, false).modeChip()->text(), "None");
}

TEST_F(SavingScreens, TheHomeLaysItsCardsByTheWindowsWidth) {
    storePlans();
    // The list form ends in the list footer, grids at their last row; the title is centred but
    // on phones (a shorter side below 500).
    struct Case {
        int w;
        int h;
        int columns;
        bool centred;
        int footer; // its height, 0 when there is none
    };
    // Height counts as well as width: 1200x700 has three columns, but 1200x450 falls back to one,
    // and its shorter side of 450 also leaves the title uncentred. At 700x800 the title is centred
    // and the footer is 64 high, yet there is still one column. The 12 high footer belongs to the
    // 390 wide window.
    for (const Case c : {Case{390, 800, 1, false, 12}, Case{700, 800, 1, true, 64}, Case{800, 700, 2, true, 0},
                         Case{1200, 700, 3, true, 0}, Case{1200, 450, 1, false, 64}}) {
        KitWindow w(c.w, c.h);
        gotoPage(w.root, new SavingPlanHomePage);
        ASSERT_TRUE(testenv::waitUntil([&] { return homeShows(w, 3); })) << c.w;
        SavingPlanHomePage* page = shownIn<SavingPlanHomePage>(w);
        EXPECT_EQ(page->columns(), c.columns) << c.w << "x" << c.h;
        EXPECT_FALSE(page->emptyHint()->isVisible());
        EXPECT_EQ(page->appBar()->centersTitle(), c.centred) << c.w << "x" << c.h;
        EXPECT_EQ(page->listFooter()->isVisible(), c.footer > 0) << c.w << "x" << c.h;
        if (c.footer > 0) {
            EXPECT_EQ(page->listFooter()->height(), c.footer) << c.w << "x" << c.h;
            QWidget* last = page->cards().last();
            // Both positions must be in one coordinate system, so the last card's bottom edge is
            // mapped into the footer's parent, where the footer's y is measured. It is polled
            // because the footer may move until the layout has settled.
            EXPECT_TRUE(testenv::waitUntil([&] {
                return page->listFooter()->y() >=
                       last->mapTo(page->listFooter()->parentWidget(), QPoint(0, last->height())).y();
            })) << c.w
                << "x" << c.h << ": footer at " << page->listFooter()->y();
        }
    }
    // The count covers the pages of all five windows: the stamp from storePlans kept them on the
    // local table.
    EXPECT_EQ(arrived("saving/list"), 0);
}

TEST_F(SavingScreens, ThePlanDetailGridMarksTheDepositsOfPlannedCells) {
    storePlans();
    KitWindow w(1200, 700);
    gotoPage(w.root, new SavingPlanDetailPage(planOf("sp-weeks")));
    SavingPlanDetailPage* page = nullptr;
    ASSERT_TRUE(
        testenv::waitUntil([&] { return (page = shownIn<SavingPlanDetailPage>(w)) && page->cells().size() > 0; }));
    EXPECT_TRUE(page->gridForm());
    EXPECT_EQ(page->cells().size(), 52);
    EXPECT_EQ(page->grid()->columns(), 8);
    // The deposits make 10 + 20 = 30, which is 0.22% of a total somewhat under 14,000.
    EXPECT_EQ(page->card()->percentText(), "0.22%");
    int recorded = 0;
    // Entries also hold planned weeks without a deposit, so the recorded ones have to be counted
    // apart.
    for (const SavingTransaction& e : page->entries())
        recorded += e.hasRecord() ? 1 : 0;
    EXPECT_EQ(recorded, 2);
    // The list footer follows the grid.
    ASSERT_NE(page->listFooter(), nullptr);
    EXPECT_TRUE(testenv::waitUntil([&] { return page->listFooter()->height() == 64; })) << page->listFooter()->height();
    EXPECT_TRUE(testenv::waitUntil([&] { return page->listFooter()->y() > page->grid()->geometry().bottom(); }));
}

TEST_F(SavingScreens, TheListFormEndsInTheFooterAndADepositsOptionsEndInClose) {
    storePlans();
    KitWindow w(390, 800);
    gotoPage(w.root, new SavingPlanDetailPage(planOf("sp-custom")));
    SavingPlanDetailPage* page = nullptr;
    // The custom plan has one deposit and no planned weeks, hence a single cell against the 52 of
    // the weekly plan.
    ASSERT_TRUE(
        testenv::waitUntil([&] { return (page = shownIn<SavingPlanDetailPage>(w)) && page->cells().size() == 1; }));
    ASSERT_NE(page->listFooter(), nullptr);
    // The footer takes its phone height once it is shown in the window.
    EXPECT_TRUE(testenv::waitUntil([&] { return page->listFooter()->height() == 12; })) << page->listFooter()->height();
    EXPECT_TRUE(
        testenv::waitUntil([&] { return page->listFooter()->y() > page->cells().last()->geometry().bottom(); }));

    page->showDepositOptions(page->entries().first());
    QList<ZVSimpleDialogOption*> rows;
    ASSERT_TRUE(testenv::waitUntil([&] {
        rows = w.window->findChildren<ZVSimpleDialogOption*>();
        return rows.size() == 3;
    }));
    // The remark (a tap copies it), "Cancel Deposit", then the closing row.
    EXPECT_EQ(rows[0]->accessibleName(), "Bonus");
    EXPECT_EQ(rows[1]->accessibleName(), S::of().saving_plan_deposit_cancel());
    EXPECT_EQ(rows[2]->accessibleName(), S::of().common_close());
    rows[2]->setFocus();
    QTest::keyClick(rows[2], Qt::Key_Space);
    EXPECT_TRUE(testenv::waitUntil([&] {
        // Searched afresh and not through rows, whose pointers may dangle once the dialog has
        // closed. Finding no rows at all counts as closed too.
        for (ZVSimpleDialogOption* o : w.window->findChildren<ZVSimpleDialogOption*>())
            if (o->isVisible()) return false;
        return true;
    }));
}

TEST_F(SavingScreens, TheNameAndRemarkShowTheirHintsAndTheRemarkGrowsToFiveLinesOf128Characters) {
    KitWindow w(390, 800);
    auto* form = static_cast<BaseSavingPlanSubmitPage*>(saving_plan_forms::newPlanForm(SavingsMode::weekly52));
    gotoPage(w.root, form);
    ASSERT_TRUE(testenv::waitUntil([&] { return form->isVisible(); }));
    // Both hints show on the empty fields, the name's also while it has the focus.
    form->nameField()->setFocus();
    auto* nameHint = form->nameField()->findChild<QLabel*>(QStringLiteral("savingPlanFieldHint"));
    auto* remarkHint = form->findChild<QLabel*>(QStringLiteral("savingPlanRemarkHint"));
    ASSERT_TRUE(nameHint && remarkHint);
    EXPECT_TRUE(nameHint->isVisible());
    EXPECT_EQ(nameHint->text(), S::of().saving_plan_name_hint());
    EXPECT_TRUE(remarkHint->isVisible());
    QTest::keyClicks(form->nameField(), "Trip");
    EXPECT_FALSE(nameHint->isVisible());
    QPlainTextEdit* remark = form->remarkField();
    // Taken while the field is empty, as the measure for the growth below.
    const int oneLine = remark->height();
    remark->setFocus();
    QTest::keyClicks(remark, "Sun");
    EXPECT_FALSE(remarkHint->isVisible());
    EXPECT_EQ(remark->height(), oneLine);
    EXPECT_EQ(form->logic().remark, "Sun");
    // Shift+Return breaks the line; the box grows with each line up to five.
    int last = oneLine;
    // Round 0 makes the second line and round 3 the fifth, so the height must rise in rounds 0 to
    // 3. Rounds 4 and 5 make lines six and seven: the height stays at last, but the text still
    // takes them, which gives six line breaks in the end.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(remark, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(remark, "x");
        if (i < 4) {
            EXPECT_GT(remark->height(), last) << i;
            last = remark->height();
        }
    }
    EXPECT_EQ(remark->height(), last);
    EXPECT_EQ(remark->toPlainText().count(QLatin1Char('\n')), 6);
    EXPECT_EQ(form->logic().remark, remark->toPlainText());
    // The limit also holds for text set by code, not just for typing: 200 characters are cut to
    // 128, and the form's logic receives the cut text.
    remark->setPlainText(QString(200, QLatin1Char('a')));
    EXPECT_EQ(remark->toPlainText().size(), 128);
    EXPECT_EQ(form->logic().remark.size(), 128);
    // Return goes on to the first amount of the form.
    QTest::keyClick(remark, Qt::Key_Return);
    EXPECT_EQ(remark->toPlainText().size(), 128);
    ASSERT_NE(form->firstAmountField(), nullptr);
    // Asks the window for its focus widget, which Qt tracks even while the window is not the
    // active one.
    EXPECT_EQ(form->window()->focusWidget(), form->firstAmountField());
    EXPECT_EQ(form->firstAmountField()->accessibleName(), S::of().saving_plan_init_amount());
}

TEST_F(SavingScreens, APlanWithoutAnIconShowsTheResourcePhoneTintedInItsColour) {
    KitWindow w(390, 800);
    auto* form = static_cast<BaseSavingPlanSubmitPage*>(saving_plan_forms::newPlanForm(SavingsMode::custom));
    gotoPage(w.root, form);
    QWidget* square = form->iconSquare();
    // Drawn once the picture has come from the resource host: some pixels in the plan colour.
    const QColor colour(0x32, 0x6B, 0xEB);
    EXPECT_TRUE(testenv::waitUntil([&] {
        // grab() renders the square anew in each poll, as the picture arrives some time after the
        // page is shown.
        const QImage img = square->grab().toImage();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                // A difference below 24 per channel leaves room for blended edges: red 27 to 73,
                // green 84 to 130 and blue 212 to 255 count as the plan colour. One such pixel is
                // enough.
                if (std::abs(c.red() - colour.red()) < 24 && std::abs(c.green() - colour.green()) < 24 &&
                    std::abs(c.blue() - colour.blue()) < 24)
                    return true;
            }
        return false;
    }));
}

TEST_F(SavingScreens, Pictures) {
    storePlans();
    // The plans are captured by value in the lambdas below, so an opener can run repeatedly and
    // still build its page from the same plan.
    const SavingPlan weeks = planOf("sp-weeks");
    const SavingPlan custom = planOf("sp-custom");
    const SavingPlan fixed = planOf("sp-fixed");
    // Set before the deposit pages are built, so that the guide flag is already true when they
    // open.
    KV::saveUserBool(QString::fromLatin1(SavingPlanDepositPresenter::kGuideKey), true);
    // An entry is a name, a function that opens the screen in the given window and, for some, a
    // check that tells when it is ready. Pages that load their content need that check, so that
    // the picture shows their cards or cells and not a half-filled page.
    screenshots::shootAll(
        QStringLiteral("saving"),
        {
            {QStringLiteral("home"), [](KitWindow& w) { gotoPage(w.root, new SavingPlanHomePage); },
             [](KitWindow& w) { return homeShows(w, 3); }},
            {QStringLiteral("add_sheet"),
             [](KitWindow& w) {
                 auto* p = new SavingPlanHomePage;
                 // The page goes into the window first, so the sheet is opened from a page already
                 // in place.
                 gotoPage(w.root, p);
                 p->startAddPlan();
             }},
            {QStringLiteral("detail_grid"),
             [weeks](KitWindow& w) { gotoPage(w.root, new SavingPlanDetailPage(weeks)); },
             [](KitWindow& w) {
                 auto* p = shownIn<SavingPlanDetailPage>(w);
                 return p && p->cells().size() == 52;
             }},
            {QStringLiteral("detail_list"),
             [custom](KitWindow& w) { gotoPage(w.root, new SavingPlanDetailPage(custom)); },
             [](KitWindow& w) {
                 auto* p = shownIn<SavingPlanDetailPage>(w);
                 return p && p->cells().size() == 1;
             }},
            {QStringLiteral("deposit"),
             [weeks](KitWindow& w) { gotoPage(w.root, new SavingPlanDepositPage(weeks, std::nullopt)); }},
            {QStringLiteral("deposit_bill"),
             [weeks](KitWindow& w) {
                 auto* p = new SavingPlanDepositPage(weeks, std::nullopt);
                 gotoPage(w.root, p);
                 p->billInfo()->switchAddBill();
             }},
            {QStringLiteral("form_custom"),
             [](KitWindow& w) { gotoPage(w.root, saving_plan_forms::newPlanForm(SavingsMode::custom)); }},
            {QStringLiteral("form_fixed"),
             [fixed](KitWindow& w) { gotoPage(w.root, saving_plan_forms::editForm(fixed)); }},
            {QStringLiteral("form_increasing"),
             [](KitWindow& w) { gotoPage(w.root, saving_plan_forms::newPlanForm(SavingsMode::weekly52)); }},
            {QStringLiteral("sort"), [](KitWindow& w) { gotoPage(w.root, new SavingPlanSortPage(false)); },
             [](KitWindow& w) {
                 auto* p = shownIn<SavingPlanSortPage>(w);
                 return p && p->loaded();
             }},
            {QStringLiteral("level"),
             [](KitWindow& w) { showDepositLevelDialog(w.root, S::of().saving_plan_level_5_b()); },
             [](KitWindow& w) { return shownIn<DepositLevelConfettiWidget>(w) != nullptr; }},
        });
}

TEST_F(SavingScreens, AnEmptyHomeShowsTheHint) {
    screenshots::shootAll(QStringLiteral("saving"), {{QStringLiteral("home_empty"),
                                                      [](KitWindow& w) { gotoPage(w.root, new SavingPlanHomePage); },
                                                      [](KitWindow& w) {
                                                          auto* p = shownIn<SavingPlanHomePage>(w);
                                                          return p && p->presenter() && p->presenter()->finalShown();
                                                      }}});
    // No plans are stored here, and an empty table makes the presenter ask whatever the stamp
    // says. The lower bound leaves open how many windows shootAll uses.
    EXPECT_GE(arrived("saving/list"), 1);
}

TEST_F(SavingScreens, TheLevelDialogBurstsUntilItIsClosed) {
    KitWindow w(390, 800);
    showDepositLevelDialog(w.root, S::of().saving_plan_level_4_a());
    DepositLevelConfettiWidget* content = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] { return (content = shownIn<DepositLevelConfettiWidget>(w)) != nullptr; }));
    EXPECT_EQ(content->title(), "Victory is near!");
    EXPECT_EQ(content->message(), "You've completed 75%, keep going strong~");
    EXPECT_TRUE(content->confetti()->running());
    // QPointer turns null when the view is deleted, so the poll below can still test it after the
    // dialog has gone. A plain pointer could dangle by then.
    QPointer<ConfettiView> confetti = content->confetti();
    QTest::keyClick(content->closeButton(), Qt::Key_Space);
    ASSERT_TRUE(testenv::waitUntil([&] { return !confetti || !confetti->running(); }));
    EXPECT_FALSE(shownIn<DepositLevelConfettiWidget>(w));
}

TEST_F(SavingScreens, SortingWithoutADragOffersNoSaveAndASaveStoresTheOrder) {
    storePlans();
    KitWindow w(390, 800);
    auto* page = new SavingPlanSortPage(false);
    gotoPage(w.root, page);
    ASSERT_TRUE(testenv::waitUntil([&] { return page->loaded(); }));
    EXPECT_EQ(page->order(), (QStringList{"sp-weeks", "sp-custom", "sp-fixed"}));
    EXPECT_FALSE(page->changed());
    // On the server the plans are unknown: the order is refused and the page stays as it was.
    page->onReorder({"sp-fixed", "sp-weeks", "sp-custom"});
    EXPECT_TRUE(page->changed());
    // An accepted save closes the page, as the next test shows. A refused one must leave it alive
    // with changed() still true, so the new order is not lost.
    QPointer<SavingPlanSortPage> alive(page);
    run(page->save());
    ASSERT_TRUE(alive);
    EXPECT_TRUE(page->changed());
    // The refusal leaves the table untouched: sp-weeks still comes first, not sp-fixed.
    EXPECT_EQ(SavingPlanDao().listAllPlans(uid).first().planid, "sp-weeks");
}

TEST_F(SavingScreens, ASavedOrderIsStoredAsZeroToNAndTheHomeFollows) {
    // Unlike the plans of storePlans, these exist on the server too, so the new order is accepted.
    QList<SavingPlan> onServer;
    for (const char* name : {"A", "B", "C"})
        onServer << made(weekly(1767225600, QString::fromLatin1(name)));
    ASSERT_TRUE(SavingPlanDao().savePlans(onServer));
    gateStamp(gates::savingPlans);
    KitWindow w(1200, 700);
    auto* home = new SavingPlanHomePage;
    gotoPage(w.root, home);
    ASSERT_TRUE(testenv::waitUntil([&] { return homeShows(w, 3); }));
    auto* page = new SavingPlanSortPage(false);
    gotoPage(w.root, page);
    ASSERT_TRUE(testenv::waitUntil([&] { return page->loaded(); }));
    QStringList order = page->order();
    std::reverse(order.begin(), order.end());
    page->onReorder(order);
    QPointer<SavingPlanSortPage> alive(page);
    run(page->save());
    // The page may be deleted or just hidden once it closes, and the QPointer covers the first
    // case.
    ASSERT_TRUE(testenv::waitUntil([&] { return !alive || !alive->isVisible(); }));
    const auto stored = SavingPlanDao().listAllPlans(uid);
    QStringList ids;
    for (int i = 0; i < stored.size(); ++i) {
        ids << stored[i].planid;
        // The list comes back ordered by sort, so index and sort must agree: 0, 1, 2 without gaps.
        EXPECT_EQ(stored[i].sort, i);
    }
    EXPECT_EQ(ids, order);
    // Nothing in this test tells the home page to reload. It has to pick up the new order by
    // itself, which may take some turns of the event loop.
    ASSERT_TRUE(
        testenv::waitUntil([&] { return home->cards().size() == 3 && home->cards()[0]->plan().planid == order[0]; }));
}
