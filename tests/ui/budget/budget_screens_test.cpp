/*
 * Drives the budget screens in real windows: the manager page, the phone home card and its
 * settings sheet, and the desktop panel with its chart and table. The tests share a fixed clock
 * and a set of May 2024 budgets, so expected amounts can be worked out by hand. A typical test
 * signs in, stores the budgets, stamps the period as fetched, sets the home period and switch, and
 * then builds the window. Loads, animations and sheets finish later, so the tests poll with
 * waitUntil before they check results. The screenshot tests walk the same widgets through the
 * themes and sizes that forEachForm supplies.
 */
#include "budget_fixture.h"

#include "bean/billlist/home_page_data_list.h"
#include "core/goto_handler.h"
#include "core/network/api/budget_api.h"
#include "generated/s.h"
#include "logic/budget/budget_helper_logic.h"
#include "logic/budget/home_budget_loader_logic.h"
#include "logic/budget/home_budget_provider.h"
#include "logic/doors/budget_openers.h"
#include "logic/doors/home_routes.h"
#include "logic/state/home_state_provider.h"
#include "support/screen_shots.h"
#include "support/screenshot_forms.h"
#include "ui/base/base.h"
#include "ui/budget/budget_manage_page.h"
#include "ui/home_page/budget/budget_category_compare_chart.h"
#include "ui/home_page/budget/budget_entry_for_mobile.h"
#include "ui/home_page/budget/budget_entry_setting_sheet.h"
#include "ui/home_page/budget/home_budget_widget_pc.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"
#include "ui/parts/budget/budget_views.h"
#include "ui/parts/category/choose_category_sheet.h"
#include "ui/parts/date/date_filter_pick_widget.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/chart/bar_chart_view.h"
#include "ui/widget/datepicker/month_switch_arrow_button.h"
#include "ui/widget/list/swipe_action_row.h"
#include "ui/widget/refreshbutton/zv_refresh_appbar_button.h"
#include "ui/widget/refreshindicator/zv_refresh_indicator.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/zv_process_button.h"
#include "utils/crash/detach.h"
#include "utils/kv.h"
#include "utils/time_gates.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace budget_screens_test {

// Prefers the content on top of the navigator. When something else is on top, such as a dialog, it
// falls back to searching the whole window, so the page underneath is still found. Returns null
// while no manager page exists.
BudgetManagePage* pageIn(KitWindow& w) {
    QWidget* top = w.nav->topContent();
    auto* page = qobject_cast<BudgetManagePage*>(top);
    if (!page) page = w.window->findChild<BudgetManagePage*>();
    return page;
}

// Made for polling: a missing page counts as not loaded. The loaded flag alone is not enough,
// because the logic can be loading again or the page can still show its placeholder, and rows read
// at that moment would not be the final ones.
bool loaded(KitWindow& w) {
    BudgetManagePage* p = pageIn(w);
    return p && p->logic().loaded() && !p->logic().loading() && !p->showingPlaceholder();
}

// Types into the open amount dialog and confirms it.
bool confirmDialog(KitWindow& w, const QString& text) {
    // The field is looked up by object name inside the top content, so the dialog must already be
    // open. Without it the helper returns false and sends no key; callers assert on the result.
    // setText replaces what the field held instead of adding to it.
    QWidget* top = w.nav->topContent();
    auto* field = top ? top->findChild<QLineEdit*>("dialogField") : nullptr;
    if (!field) return false;
    field->setText(text);
    QTest::keyClick(field, Qt::Key_Return);
    KitWindow::settle();
    return true;
}

// Tests index this list by position, so the order of the child widgets matters: with the May
// budgets it is Food, Lunch, Travel. The pointers belong to the page and should be fetched again
// after a change that rebuilds the list.
QList<BudgetCategoryWidget*> rows(BudgetManagePage* p) {
    return p->list()->widget()->findChildren<BudgetCategoryWidget*>();
}

} // namespace budget_screens_test

using namespace budget_screens_test;

// Fixture for the tests below. It adds the fixed date, the May data and helpers for opening the
// manager page to what BudgetTest prepares.
class BudgetScreens : public BudgetTest {
protected:
    // The base set-up runs first, then time stops at noon on 20 May 2024. The daily average
    // depends on this date: from the 20th to the 31st, counting both ends, 12 days are left.
    void SetUp() override {
        BudgetTest::SetUp();
        Clock::setFixed(QDateTime(QDate(2024, 5, 20), QTime(12, 0)));
    }
    // Link handlers and home routes are reached through process-wide state, so what a test
    // installed is reset here before the base cleans up. Otherwise one test's install() could
    // affect the next.
    void TearDown() override {
        GotoHandler::instance().resetForTest();
        home_routes::resetForTest();
        BudgetTest::TearDown();
    }
    // The local May budgets with spend against them: a total of 500, Food 200 with Lunch 80
    // under it, Travel 100 over budget, and a bill kept out of budgets.
    void putMayBudgets() {
        // The second argument is the parent id: -1 marks a first-level category, and Lunch (11)
        // sits under Food (1). Spending in Lunch therefore also counts towards Food.
        CategoryDao().saveAll({cate(1, -1, "Food"), cate(11, 1, "Lunch"), cate(2, -1, "Travel")});
        // Builds one monthly budget for May. The total has no category, so it passes nullopt; the
        // others carry the id of their category.
        auto b = [](int flag, std::optional<qint64> cateId, double money, qint64 id) {
            UserBudget x(-1, flag, UserBudget::Month, QStringLiteral("2024,5"), QStringLiteral("u1"), money);
            x.cateid = cateId;
            x.budgetId = id;
            x.createtime = 1;
            return x;
        };
        UserBudgetDao().saveBudgetList(-1, may2024(),
                                       {b(UserBudget::Total, std::nullopt, 500, 1),
                                        b(UserBudget::ForCategory, 1, 200, 2), b(UserBudget::ForCategory, 11, 80, 3),
                                        b(UserBudget::ForCategory, 2, 100, 4)});
        // This 15 in Travel carries flag 2 and must stay out of the sums. The counted spending is
        // 42.50 + 20 + 130 = 192.50; with this bill it would be 207.50, and the figures the
        // desktop panel test expects would no longer hold.
        Bill flagged = spend(5, 15, 2, mayDay(6));
        flagged.setFlag(2);
        BillDao().saveAll(
            {spend(1, 42.5, 11, mayDay(2)), spend(2, 20, 1, mayDay(3)), spend(3, 130, 2, mayDay(4)), flagged});
    }
    // No server: the period counts as fetched.
    void closeGate(const DateFilter& f = may2024()) {
        // The stamp's key is made from the current book and the period, so it covers just that one
        // period. A test that visits another month has to stamp that month too, and the call
        // belongs after sign-in, when the book in use is settled.
        gateStamp(gates::budgets, HomeBudgetLoader::refreshKeySuffix(BookManager::instance().currentBook(), f));
    }
    // Pushes a new page and waits for its first load. A timeout is recorded by EXPECT and does not
    // stop the test, and the result may be null, so callers assert on the pointer before using it.
    BudgetManagePage* open(KitWindow& w) {
        gotoPage(w.root, new BudgetManagePage);
        EXPECT_TRUE(testenv::waitUntil([&] { return loaded(w); }));
        return pageIn(w);
    }
};

// Covers the phone layout of the manager page, first as loaded and then after a budget is deleted
// by swiping its row.
TEST_F(BudgetScreens, RowsShowUseIndentAndSwipeActions) {
    signInLocal();
    putMayBudgets();
    closeGate();
    KitWindow w(390, 800);
    BudgetManagePage* page = open(w);
    ASSERT_TRUE(page);
    const QList<BudgetCategoryWidget*> list = rows(page);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0]->budget().cateid, 1);
    EXPECT_EQ(list[1]->budget().cateid, 11);
    EXPECT_TRUE(list[1]->isSubCategory());
    EXPECT_GT(list[1]->indent(), list[0]->indent());
    // Food's use includes its sub-category: 20 booked on Food itself plus 42.50 on Lunch gives
    // 62.50, within its limit of 200.
    EXPECT_DOUBLE_EQ(list[0]->budget().used, 62.5);
    // Travel has 130 spent against 100, so its ring takes bill colour 0, while Food, still within
    // its limit, takes colour 1.
    EXPECT_EQ(list[2]->ring()->ringColor(), getBillColor(list[2], 0)) << "Travel is over its budget";
    EXPECT_EQ(list[0]->ring()->ringColor(), getBillColor(list[0], 1));
    ASSERT_TRUE(list[0]->swipe());
    EXPECT_DOUBLE_EQ(list[0]->swipe()->widthRatio(), 0.5) << "phone layout";
    auto* full = page->list()->widget()->findChild<FullBudgetWidget*>();
    // The excluded line has to be there because of the flagged Travel bill, which is left out of
    // the sums.
    ASSERT_TRUE(full && full->excludedLine());
    EXPECT_FALSE(page->saveButton()->isVisible());
    EXPECT_TRUE(page->refreshButton()->isVisible());

    // Swiping Travel open and tapping Delete removes it and shows Save.
    SwipeActionRow* swipe = list[2]->swipe();
    // The drag runs 180 pixels to the left, from x 300 to x 120, with a small vertical drift of 2
    // pixels that must not stop it from counting as a swipe.
    QTest::mousePress(swipe->content(), Qt::LeftButton, {}, QPoint(300, 20));
    // The move event is built by hand so that it reports the left button as held, which is what
    // makes it a drag and not a hover.
    QMouseEvent move(QEvent::MouseMove, QPointF(120, 22), swipe->content()->mapToGlobal(QPointF(120, 22)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(swipe->content(), &move);
    QTest::mouseRelease(swipe->content(), Qt::LeftButton, {}, QPoint(120, 22));
    // After the release the row slides on to its resting place. The click has to wait until the
    // offset equals the full width of the actions, or the button would still be moving.
    ASSERT_TRUE(testenv::waitUntil([&] { return swipe->offset() == swipe->actionsWidth(); }));
    QTest::mouseClick(swipe->actionButtons()[1], Qt::LeftButton);
    KitWindow::settle();
    // The deletion is checked in the page's working set, where category 2 is gone. It is still an
    // unsaved edit, which is why Save appears and both ways of refreshing are withdrawn.
    EXPECT_FALSE(budgetOf(page->logic().set(), 2));
    EXPECT_TRUE(page->saveButton()->isVisible());
    EXPECT_FALSE(page->refreshButton()->isVisible()) << "no refresh while edits are unsaved";
    EXPECT_FALSE(page->refreshIndicator()->pullEnabled());
}

// Signed out, the stored budgets can be looked at but not edited: taps open nothing and the rows
// are built without swipe actions.
TEST_F(BudgetScreens, SignedOutTheCardsDoNotReact) {
    putMayBudgets();
    KitWindow w(1200, 700);
    BudgetManagePage* page = open(w);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->refreshButton()->isVisible());
    page->tapTotal();
    page->tapCategoryTitle();
    KitWindow::settle();
    // A dialog or chooser would become the navigator's top content, so finding the page still on
    // top after settling shows that neither tap opened one.
    EXPECT_EQ(w.nav->topContent(), page) << "no dialog and no chooser";
    for (BudgetCategoryWidget* r : rows(page))
        EXPECT_FALSE(r->swipe());
}

// Both May and April are stamped as fetched, because stepping the bar loads the month it lands on.
TEST_F(BudgetScreens, ThePeriodBarStepsAndRefusesWhileLoading) {
    signInLocal();
    closeGate();
    closeGate(DateFilter::newMonthFilter({.month = 4, .year = 2024}));
    KitWindow w(1200, 700);
    BudgetManagePage* page = open(w);
    ASSERT_TRUE(page);
    // A step with true goes back in time, here from May to April; false goes forward.
    EXPECT_TRUE(page->periodBar()->step(true));
    EXPECT_EQ(page->logic().filter(), DateFilter::newMonthFilter({.month = 4, .year = 2024}));
    ASSERT_TRUE(testenv::waitUntil([&] { return !page->logic().loading(); }));
    // The bar and the logic hold the period separately, so they are compared once the load has
    // ended.
    EXPECT_EQ(page->periodBar()->dateFilter(), page->logic().filter());

    // No stamp was set for the year 2024, unlike the two months, so this period still has
    // something to fetch.
    page->logic().changePeriod(DateFilter::newYearFilter(2024));
    QCoro::Task<void> running = page->logic().doRefresh(); // the year's gate is open: a load runs
    // The load may already have ended by the time doRefresh returns to the caller. The refusal can
    // be checked just while it is still running, hence the condition.
    if (page->logic().loading()) {
        EXPECT_FALSE(page->periodBar()->step(false)) << "the arrows wait for the load";
    }
    // The coroutine works on the page's logic, so it is run to its end before the window, and the
    // page with it, goes out of scope.
    QCoro::waitFor(std::move(running));
}

TEST_F(BudgetScreens, OpenBudgetLinkSetTotalAddACategoryAndSaveEndToEnd) {
    testsupport::StandinSession standin;
    signInAtStandin(standin);
    BudgetManagePage::install();
    KitWindow w(1200, 700);
    ASSERT_TRUE(GotoHandler::instance().open(w.root, QStringLiteral("zvgoto://h/open_budget")));
    ASSERT_TRUE(testenv::waitUntil([&] { return loaded(w); }, 8000));
    BudgetManagePage* page = pageIn(w);
    // No gate was stamped here, in contrast to the local tests, so the first opening must send
    // exactly one list request.
    EXPECT_EQ(standin.server().arrivedCount("budget/list"), 1) << "a first opening asks the server";

    page->tapTotal();
    KitWindow::settle();
    ASSERT_TRUE(confirmDialog(w, "500"));
    EXPECT_DOUBLE_EQ(page->logic().totalLimit(), 500);

    page->tapCategoryTitle();
    QPointer<ChooseCategorySheetWidget> sheet;
    // The chooser appears first and fills later. The wait covers all three states, since clicking
    // the first row needs a laid-out list with items in it.
    ASSERT_TRUE(testenv::waitUntil([&] {
        sheet = w.window->findChild<ChooseCategorySheetWidget*>();
        return sheet && !sheet->loading() && !sheet->items().isEmpty();
    }));
    QAbstractItemView* view = sheet->rowsView();
    ASSERT_TRUE(view);
    const QRect r = view->visualRect(view->model()->index(0, 0));
    // Item views take mouse input on their viewport, and visualRect gives coordinates of that
    // viewport, so the click goes there and not to the view itself.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    // Picking a category leads on to the amount dialog, which opens a little later. confirmDialog
    // does not wait by itself, so the field has to be present first.
    ASSERT_TRUE(testenv::waitUntil([&] {
        QWidget* top = w.nav->topContent();
        return top && top->findChild<QLineEdit*>("dialogField");
    }));
    ASSERT_TRUE(confirmDialog(w, "120"));
    const UserBudget* added = nullptr;
    for (const UserBudget& b : page->logic().set().budgets)
        if (b.flag == UserBudget::ForCategory) added = &b;
    ASSERT_TRUE(added && added->category) << "the picked category has a budget";
    // The id is copied because the pointer refers to an entry of the page's set, and saving may
    // replace that set. The copy is used for the bills below and for the lookup after reopening.
    const qint64 pickedId = *added->cateid;
    EXPECT_TRUE(testenv::waitUntil([&] { return sheet.isNull() || !sheet->isVisible(); })) << "the chooser closed";
    ASSERT_TRUE(page->saveButton()->isVisible());
    // Spend in the picked category this month, in the real database file.
    BillDao().saveAll({spend(1, 35, pickedId, mayDay(7), uid), spend(2, 5, pickedId, mayDay(8), uid)});

    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    // Saving has ended well when the request is over and no unsaved change is left; a save that
    // failed would leave the changes pending and let this wait run out.
    ASSERT_TRUE(testenv::waitUntil([&] { return !page->logic().saving() && !page->logic().hasUnsavedChanges(); }));
    // Asks the server directly instead of the page, so the check does not rest on what the page
    // remembers. The total is expected first and the category budget second.
    const auto stored = QCoro::waitFor(BudgetAPI().list(uid, -1, may2024(), std::nullopt)).dataAs<QList<UserBudget>>();
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 2) << "the stand-in holds the total and the category budget";
    EXPECT_DOUBLE_EQ(stored->at(0).money, 500);
    EXPECT_DOUBLE_EQ(stored->at(1).money, 120);

    w.nav->popToRoot();
    KitWindow::settle();
    ASSERT_TRUE(GotoHandler::instance().open(w.root, QStringLiteral("zvgoto://h/open_budget")));
    // pageIn can still find the first page while it is being removed, so the wait also requires a
    // different page than before.
    ASSERT_TRUE(testenv::waitUntil([&] { return loaded(w) && pageIn(w) != page; }, 8000));
    BudgetManagePage* again = pageIn(w);
    const UserBudget* b = budgetOf(again->logic().set(), pickedId);
    ASSERT_TRUE(b);
    EXPECT_DOUBLE_EQ(b->money, 120);
    // The two bills stored before saving, 35 and 5, add up to 40. The server was sent budgets; the
    // use is worked out from local bills when the page loads.
    EXPECT_DOUBLE_EQ(b->used, 40) << "the local bills' use";
    EXPECT_DOUBLE_EQ(again->logic().totalLimit(), 500);
}

// Takes one picture per state, theme and size, and checks the layout along the way.
TEST_F(BudgetScreens, Screenshots) {
    signInLocal();
    putMayBudgets();
    closeGate();
    // A picture's name and the action that brings a freshly opened page into the state to be
    // shown.
    struct Shot {
        QString name;
        std::function<void(KitWindow&, BudgetManagePage*)> act;
        bool emptyData = false;
    };
    const QList<Shot> shots = {
        {"rows", [](KitWindow&, BudgetManagePage*) {}},
        {"unsaved", [](KitWindow&, BudgetManagePage* p) { p->logic().inputTotal("900"); }},
        {"swiped",
         [](KitWindow&, BudgetManagePage* p) {
             if (auto r = rows(p); !r.isEmpty() && r[0]->swipe()) r[0]->swipe()->open(false);
         }},
        {"total_dialog", [](KitWindow&, BudgetManagePage* p) { p->tapTotal(); }},
        {"notice", [](KitWindow&,
                      BudgetManagePage* p) { p->logic().inputCategory(std::nullopt, cate(3, -1, "Home"), 0, "400"); }},
    };
    // Builds a new window for each form, so an action cannot carry over into the next picture. The
    // ASSERT inside leaves just the inner lambda: the remaining forms still run.
    auto shootOne = [&](const QString& name, const std::function<void(KitWindow&, BudgetManagePage*)>& act) {
        screenshots::forEachForm([&](const char* theme, const screenshots::Size& z) {
            KitWindow win(z.w, z.h);
            BudgetManagePage* page = open(win);
            ASSERT_TRUE(page);
            act(win, page);
            EXPECT_TRUE(screenshots::waitForQuiet());
            KitWindow::settle();
            const QString file =
                QString("%1/budget_%2_%3_%4x%5.png").arg(screenshots::dir(), name, theme).arg(z.w).arg(z.h);
            // checkAndSave writes the picture and returns its findings; an empty description means
            // that the layout check found nothing. The file path is added to the message so a
            // failure leads to its picture.
            EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), file)), "")
                << file.toStdString();
            win.nav->popToRoot();
            KitWindow::settle();
        });
    };
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name.toStdString());
        KV::saveUserBool("show_budget_guide2", true);
        shootOne(s.name, s.act);
    }
    // A month without budgets.
    const DateFilter june = DateFilter::newMonthFilter({.month = 6, .year = 2024});
    // Moving the clock to June makes the page open on a month for which nothing was stored.
    // closeGate defaults to May, so June needs a stamp of its own.
    Clock::setFixed(QDateTime(QDate(2024, 6, 20), QTime(12, 0)));
    closeGate(june);
    shootOne("empty", [](KitWindow&, BudgetManagePage*) {});
}

// Follows the phone card from showing the total, through opening the manager by tap, to collapsing
// when the switch is turned off.
TEST_F(BudgetScreens, HomeCardShowsTheHomePeriodsTotalOpensTheManagerAndHidesWhenSwitchedOff) {
    signInLocal();
    putMayBudgets();
    closeGate();
    BudgetManagePage::install();
    home_providers::homeTimeProvider().set(may2024());
    // As the program starts them: the card's switch follows the stored settings of the book.
    installHomeBudgetProviders();
    // Works out the switch from the stored settings before the card exists, so the card starts
    // from a current value.
    recomputeHomeBudgetEnable();
    KitWindow w(390, 800);
    // In a column, as the home list holds it: the card takes the height of what it shows.
    auto* host = new QWidget(w.root);
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    auto* card = new BudgetEntryForMobile;
    column->addWidget(card);
    column->addStretch(1);
    host->resize(390, 400);
    host->show();
    ASSERT_TRUE(testenv::waitUntil([&] { return card->shown().has_value(); }));
    EXPECT_DOUBLE_EQ(card->shown()->getFullBudget()->money, 500);
    BudgetEntryFace* full = card->face();
    // The tap goes to the face once it is laid out: a face of no height takes no tap.
    ASSERT_TRUE(testenv::waitUntil([&] { return full->isVisible() && !full->rect().isEmpty(); }));
    EXPECT_EQ(full->texts().right, "Total:500.00");
    EXPECT_GT(card->height(), 0);
    QTest::mouseClick(full, Qt::LeftButton);
    // pageIn gives null until the tap has opened the manager, so a non-null result is the sign
    // that the route worked.
    ASSERT_TRUE(testenv::waitUntil([&] { return pageIn(w) != nullptr; }));
    EXPECT_EQ(pageIn(w)->logic().filter(), may2024()) << "the manager opens on the home period";

    // The setting is changed and the provider is then given the matching value, where style 0
    // means hidden. The card reacts to the provider.
    budget_helper::switchBudgetEntry(0, 0, false);
    homeBudgetEnableProvider().set({.style = 0, .type = 0});
    ASSERT_TRUE(testenv::waitUntil([&] { return !card->shown().has_value(); }));
    EXPECT_EQ(card->maximumHeight(), 0) << "a switched-off card takes no room";
    // The provider is shared and does not belong to this window, so it is put back to its default
    // value and the hidden state does not linger.
    homeBudgetEnableProvider().set({});
}

// Walks the settings by keys alone and separates two stages: choosing Hide merely previews it, and
// confirming stores it.
TEST_F(BudgetScreens, TheCardsSettingsWorkByKeyboardAndHidingStoresAndToasts) {
    signInLocal();
    putMayBudgets();
    closeGate();
    home_providers::homeTimeProvider().set(may2024());
    recomputeHomeBudgetEnable();
    KitWindow w(390, 800);
    auto* host = new QWidget(w.root);
    auto* column = new QVBoxLayout(host);
    auto* card = new BudgetEntryForMobile;
    column->addWidget(card);
    column->addStretch(1);
    host->resize(390, 400);
    host->show();
    ASSERT_TRUE(testenv::waitUntil([&] { return card->shown().has_value() && card->face()->isVisible(); }));

    card->face()->setFocus(Qt::TabFocusReason);
    // Keys go to whichever widget has the focus, not to a fixed one, so the test follows the real
    // tab order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), card->moreButton());
    QTest::keyClick(card->moreButton(), Qt::Key_Return);
    BudgetEntrySettingSheet* sheet = nullptr;
    // Being found is not enough: the sheet must also contain the focus, since the next Tab starts
    // from there.
    ASSERT_TRUE(testenv::waitUntil([&] {
        sheet = w.window->findChild<BudgetEntrySettingSheet*>();
        return sheet && sheet->isAncestorOf(QApplication::focusWidget());
    })) << "the sheet takes focus; focus on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing")
        << (w.window->findChild<BudgetEntrySettingSheet*>() ? " (sheet shown)" : " (no sheet)");
    EXPECT_EQ(QApplication::focusWidget(), sheet->styleSwitch()->segments().at(0));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), sheet->styleSwitch()->segments().at(1)) << "Hide";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // The position in the switch is not the stored value: the second segment, at index 1, sets
    // style 0.
    EXPECT_EQ(sheet->settings().style, 0);
    // isVisibleTo asks whether the type switch would show if the sheet did, so the answer does not
    // depend on the sheet's own visibility.
    EXPECT_FALSE(sheet->typeSwitch()->isVisibleTo(sheet));
    ASSERT_TRUE(testenv::waitUntil([&] { return !card->shown().has_value(); })) << "the preview hides the card";
    EXPECT_FALSE(KV::containsUserKey(QStringLiteral("budget_entry_style"))) << "nothing stored yet";

    // With the type switch hidden, Tab skips it and goes straight from the style segments to the
    // confirm button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), sheet->confirmButton());
    // The sheet may be deleted as it closes. The guarded pointer then turns null, and the wait
    // accepts either that or a hidden sheet.
    QPointer<BudgetEntrySettingSheet> open(sheet);
    QTest::keyClick(sheet->confirmButton(), Qt::Key_Return);
    EXPECT_TRUE(testenv::waitUntil([&] { return !open || !open->isVisible(); })) << "the sheet closes";
    EXPECT_EQ(KV::getUserInt(QStringLiteral("budget_entry_style")), 0);
    // Confirming also clears the temporary setting, so the card now stays hidden because of the
    // stored value and not the preview.
    EXPECT_FALSE(homeBudgetTempSettingProvider().value().has_value());
    EXPECT_TRUE(testenv::waitUntil([&] {
        // The toast is recognised by its text among the visible labels. It tells the user that the
        // module can be switched on again on the settings page.
        for (QLabel* l : w.window->findChildren<QLabel*>())
            if (l->isVisible() && l->text() == QStringLiteral("可以在 设置 页面重新开启此模块")) return true;
        return false;
    })) << "the toast shows";
    EXPECT_FALSE(card->shown().has_value());
    EXPECT_EQ(card->maximumHeight(), 0);
}

// The counterpart to confirming: closing the sheet without it must bring back the earlier settings
// and store nothing.
TEST_F(BudgetScreens, DismissingTheSettingsDropsThePreview) {
    signInLocal();
    putMayBudgets();
    closeGate();
    home_providers::homeTimeProvider().set(may2024());
    recomputeHomeBudgetEnable();
    KitWindow w(390, 800);
    QPointer<QWidget> sheet;
    bool closed = false;
    // A coroutine lambda keeps its captures in the lambda object, not in the coroutine's frame. It
    // is therefore a named local that outlives the waiting task, not a temporary called on the
    // spot.
    auto task = [&]() -> QCoro::Task<void> {
        co_await BudgetEntrySettingSheet::showSheet(w.root);
        closed = true;
    };
    QCoro::Task<void> shown = task();
    ASSERT_TRUE(testenv::waitUntil([&] { return (sheet = w.window->findChild<BudgetEntrySettingSheet*>()); }));
    auto* typed = static_cast<BudgetEntrySettingSheet*>(sheet.data());
    typed->typeSwitch()->segments().at(2)->click();
    // The preview changes the type to 2 and leaves the style at 1; after closing, the type is back
    // at 0.
    EXPECT_EQ(homeBudgetEnableProvider().value(), (BudgetEntrySettings{.style = 1, .type = 2}));
    closeSheetOf(typed);
    ASSERT_TRUE(testenv::waitUntil([&] { return closed; }));
    EXPECT_FALSE(homeBudgetTempSettingProvider().value().has_value());
    EXPECT_EQ(homeBudgetEnableProvider().value(), (BudgetEntrySettings{.style = 1, .type = 0}));
    EXPECT_FALSE(KV::containsUserKey(QStringLiteral("budget_entry_type")));
}

// Checks the panel's figures, then its reaction to new home data, to a key press, to an exceeded
// total and to a missing one.
TEST_F(BudgetScreens, DesktopPanelShowsTodayAndTheTotalAndATapSelectsTheBudgetsPane) {
    signInLocal();
    putMayBudgets();
    closeGate();
    home_providers::homeTimeProvider().set(may2024());
    recomputeHomeBudgetEnable();
    KitWindow w(1200, 700);
    auto* panel = new HomeBudgetWidgetPC(w.root);
    panel->resize(800, 300);
    panel->show();
    // This bill of 30 is handed to the panel but not written to the database. It therefore affects
    // the today card, while the total card keeps its 192.50.
    auto data = std::make_shared<HomePageDataList>(may2024());
    data->refresh(QList<Bill>{spend(9, 30, 1, QDateTime(QDate(2024, 5, 20), QTime(9, 0)).toSecsSinceEpoch())},
                  may2024());
    panel->setHomeData(data);
    ASSERT_TRUE(testenv::waitUntil([&] { return panel->totalCard() != nullptr; }));
    // Turns a card into "label=value" strings in the order of its items, so one comparison covers
    // texts, order and number of items.
    const auto items = [](QWidget* card) {
        QStringList out;
        for (auto* i : card->findChildren<SubBudgetItemWidget*>())
            out << i->label() + "=" + i->value();
        return out;
    };
    ASSERT_TRUE(panel->todayCard());
    // 307.50 left over the 12 days from the 20th: 25.63 a day, and today's 30 spent it all.
    EXPECT_EQ(items(panel->todayCard()), (QStringList{"Remaining today=0.00", "Avg. Daily Left=25.63"}));
    EXPECT_EQ(panel->todayCard()->fill(), 0);
    EXPECT_EQ(items(panel->totalCard()), (QStringList{"Used=192.50", "Left=307.50", "Total=500.00"}));

    // Other home figures go into the same cards.
    const BudgetTodayForPC* today = panel->todayCard();
    // The addresses are remembered to prove that new home data updates the existing cards in place
    // instead of building new ones.
    const BudgetTotalForPC* total = panel->totalCard();
    // An empty list means nothing was spent today: the full daily share of 25.63 remains and the
    // fill rises from 0 to 1.
    panel->setHomeData(std::make_shared<HomePageDataList>(may2024()));
    EXPECT_EQ(panel->todayCard(), today);
    EXPECT_EQ(panel->totalCard(), total);
    EXPECT_EQ(items(panel->todayCard()), (QStringList{"Remaining today=25.63", "Avg. Daily Left=25.63"}));
    EXPECT_EQ(panel->todayCard()->fill(), 1);
    panel->setHomeData(data);
    EXPECT_EQ(items(panel->todayCard()), (QStringList{"Remaining today=0.00", "Avg. Daily Left=25.63"}));

    // Starts from another pane, so that "budgets" afterwards can only come from the key press.
    home_providers::leftSideIndexProvider().set(QStringLiteral("bills"));
    QTest::keyClick(panel->totalCard(), Qt::Key_Space);
    EXPECT_EQ(home_providers::leftSideIndexProvider().value(), "budgets");

    // Over budget: the total card alone, full and in the spend colour.
    UserBudget small(-1, UserBudget::Total, UserBudget::Month, QStringLiteral("2024,5"), QStringLiteral("u1"), 100);
    small.budgetId = 7;
    // Saving replaces the month's budgets. With a total of 100 and 192.50 used, the excess is
    // 92.50, and no daily share is left to show, so the today card goes.
    UserBudgetDao().saveBudgetList(-1, may2024(), {small});
    // Writing to the database does not notify the panel. Raising this counter is what makes the
    // home budget load again, here and after the list is emptied below.
    homeBudgetRefreshProvider().set(homeBudgetRefreshProvider().value() + 1);
    ASSERT_TRUE(testenv::waitUntil([&] { return panel->totalCard() && !panel->todayCard(); }));
    EXPECT_EQ(items(panel->totalCard()), (QStringList{"Used=192.50", "Exceeded=92.50", "Total=100.00"}));
    EXPECT_EQ(panel->totalCard()->fill(), 1);
    EXPECT_EQ(panel->totalCard()->colourType(), 0);

    UserBudgetDao().saveBudgetList(-1, may2024(), {});
    homeBudgetRefreshProvider().set(homeBudgetRefreshProvider().value() + 1);
    ASSERT_TRUE(testenv::waitUntil([&] { return !panel->totalCard(); }));
    EXPECT_EQ(panel->maximumHeight(), 0) << "no total budget, no panel";
}

TEST_F(BudgetScreens, HomeBudgetScreenshots) {
    signInLocal();
    putMayBudgets();
    closeGate();
    home_providers::homeTimeProvider().set(may2024());
    recomputeHomeBudgetEnable();
    // Makes a phone card face from given numbers without the database, for states the May data
    // does not have. A limit of -1 stands for no budget set; the condition covers a set without a
    // total.
    const auto face = [](double limit, double used) {
        BudgetSetV2 set = setOf(may2024(), limit, {});
        if (UserBudget* t = set.getFullBudget()) t->used = t->totalCateUsed = used;
        auto* f = new BudgetEntryFace;
        const home_budget_card::Figures fig = home_budget_card::figuresOf(set, Book(), Clock::now());
        f->setContent(home_budget_card::phoneTexts(set, fig), fig);
        return f;
    };
    // Like the shots of the manager page, but with a separate test for readiness, since these
    // widgets fill themselves after they are built.
    struct HomeShot {
        QString name;
        std::function<void(KitWindow&, QVBoxLayout*)> build;
        std::function<bool(KitWindow&)> ready;
    };
    const QList<HomeShot> shots = {
        {"cards",
         [&](KitWindow&, QVBoxLayout* col) {
             col->addWidget(new BudgetEntryForMobile);
             col->addWidget(face(150, 192.5)); // over budget
             col->addWidget(face(-1, 0));      // not set
         },
         [](KitWindow& w) {
             auto* c = w.root->findChild<BudgetEntryForMobile*>();
             return c && c->shown().has_value() && c->face()->isVisible();
         }},
        {"settings",
         [&](KitWindow& w, QVBoxLayout* col) {
             col->addWidget(new BudgetEntryForMobile);
             // The coroutine ends when the sheet closes, which would be after the picture. Waiting
             // for it here would block, so it is left to run on its own.
             detach(BudgetEntrySettingSheet::showSheet(w.root), QStringLiteral("shot"));
         },
         [](KitWindow& w) { return w.window->findChild<BudgetEntrySettingSheet*>() != nullptr; }},
        {"panel", [&](KitWindow&, QVBoxLayout* col) { col->addWidget(new HomeBudgetWidgetPC); },
         [](KitWindow& w) {
             auto* p = w.root->findChild<HomeBudgetWidgetPC*>();
             return p && p->totalCard();
         }},
    };
    for (const HomeShot& s : shots) {
        SCOPED_TRACE(s.name.toStdString());
        screenshots::forEachForm([&](const char* theme, const screenshots::Size& z) {
            KitWindow win(z.w, z.h);
            auto* host = new QWidget(win.root);
            auto* col = new QVBoxLayout(host);
            col->setContentsMargins(0, 0, 0, 0);
            s.build(win, col);
            col->addStretch(1);
            host->resize(win.root->size());
            host->show();
            EXPECT_TRUE(testenv::waitUntil([&] { return s.ready(win); }));
            EXPECT_TRUE(screenshots::waitForQuiet());
            KitWindow::settle();
            const QString file =
                QString("%1/homebudget_%2_%3_%4x%5.png").arg(screenshots::dir(), s.name, theme).arg(z.w).arg(z.h);
            EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), file)), "")
                << file.toStdString();
            // The settings shot leaves its sheet open, and a preview value would reach the next
            // window through the shared provider. It is cleared before moving on.
            homeBudgetTempSettingProvider().set(std::nullopt);
            win.nav->popToRoot();
            KitWindow::settle();
        });
    }
}

// Puts the panel, chart and table in one column, checks that they show the same home set, and
// follows a pressed row to the category it opens.
TEST_F(BudgetScreens, DashboardChartAndTableFollowTheHomeSetAndARowOpensItsBills) {
    signInLocal();
    putMayBudgets();
    closeGate();
    home_providers::homeTimeProvider().set(may2024());
    recomputeHomeBudgetEnable();
    QList<std::pair<qint64, DateFilter>> opened;
    // Replaces the real opening of bills with a recorder. The recorder refers to the local list,
    // so it is taken out again at the end of the test. A budget without a category would be noted
    // as 0.
    budget_openers::setOpenCategoryBills([&](QWidget*, const UserBudget& b, const DateFilter& period) {
        opened.append({b.cateid.value_or(0), period});
    });
    KitWindow w(1200, 700);
    auto* host = new QWidget(w.root);
    auto* col = new QVBoxLayout(host);
    auto* panel = new HomeBudgetWidgetPC;
    auto* chart = new BudgetCategoryCompareChart;
    auto* table = new BudgetCategoryListTableWidget;
    col->addWidget(panel);
    col->addWidget(chart);
    col->addWidget(table);
    col->addStretch(1);
    host->resize(800, 700);
    host->show();
    // Five rows: the header, Food, Lunch, Travel and the total. The chart has no header and so
    // ends up with four pairs.
    ASSERT_TRUE(testenv::waitUntil([&] { return table->rows().size() == 5; }));
    EXPECT_EQ(chart->model().pairs.size(), 4);
    // The chart takes room once the column is laid out again.
    EXPECT_TRUE(testenv::waitUntil([&] { return chart->height() > 0; }));
    EXPECT_LE(chart->chart()->height(), 220);
    const QList<BudgetTableRowWidget*> rows = table->rows();
    EXPECT_EQ(rows[0]->kind(), BudgetTableRowWidget::Kind::Header);
    EXPECT_EQ(rows[0]->row().cells.first(), S::of().category());
    EXPECT_EQ(rows[4]->kind(), BudgetTableRowWidget::Kind::Total);
    // The header and total rows stand for no single category, so they must not be pressable.
    EXPECT_FALSE(rows[4]->isPressable());
    EXPECT_FALSE(rows[0]->isPressable());
    // Lunch: a sub-category's row, pressed by keyboard.
    BudgetTableRowWidget* lunch = rows[2];
    ASSERT_EQ(lunch->row().cells.first(), "Lunch");
    // Lunch has a parent, so it is not first-level, yet its row must open its own bills (11) and
    // not those of Food.
    EXPECT_FALSE(budget_compare::isFirstLevel(*lunch->row().budget));
    lunch->setFocus(Qt::TabFocusReason);
    QTest::keyClick(lunch, Qt::Key_Space);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].first, 11);
    EXPECT_EQ(opened[0].second, may2024()) << "the home period";
    QTest::mouseClick(rows[1], Qt::LeftButton);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1].first, 1);
    EXPECT_TRUE(budget_compare::isFirstLevel(*rows[1]->row().budget));

    // A touch on a group darkens it; hiding the card takes both away.
    chart->chart()->setTouchedIndex(1);
    EXPECT_EQ(chart->chart()->touchedIndex(), 1);
    // Chart and table listen to the same switch as the cards. When it goes off, the rows are
    // removed and both widgets collapse to a maximum height of 0.
    homeBudgetEnableProvider().set({.style = 0, .type = 0});
    ASSERT_TRUE(testenv::waitUntil([&] { return table->rows().isEmpty(); }));
    EXPECT_EQ(chart->maximumHeight(), 0);
    EXPECT_EQ(table->maximumHeight(), 0);
    homeBudgetEnableProvider().set({});
    budget_openers::setOpenCategoryBills(nullptr);
}

// Shows the three dashboard parts together, with one group of the chart touched.
TEST_F(BudgetScreens, DashboardBudgetScreenshots) {
    signInLocal();
    putMayBudgets();
    closeGate();
    home_providers::homeTimeProvider().set(may2024());
    recomputeHomeBudgetEnable();
    screenshots::forEachForm([&](const char* theme, const screenshots::Size& z) {
        KitWindow win(z.w, z.h);
        auto* host = new QWidget(win.root);
        auto* col = new QVBoxLayout(host);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        col->addWidget(new HomeBudgetWidgetPC);
        auto* chart = new BudgetCategoryCompareChart;
        col->addWidget(chart);
        auto* table = new BudgetCategoryListTableWidget;
        col->addWidget(table);
        col->addStretch(1);
        host->resize(win.root->size());
        host->show();
        // The table reaching its five rows signals that the set has loaded; touching a chart group
        // before that would act on a chart without data.
        EXPECT_TRUE(testenv::waitUntil([&] { return table->rows().size() == 5; }));
        chart->chart()->setTouchedIndex(2);
        // Jumps to the end of the chart's animation, so the picture does not depend on how much
        // time has passed.
        chart->chart()->finishAnimation();
        EXPECT_TRUE(screenshots::waitForQuiet());
        KitWindow::settle();
        const QString file =
            QString("%1/homebudget_dashboard_%2_%3x%4.png").arg(screenshots::dir(), theme).arg(z.w).arg(z.h);
        EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), file)), "") << file.toStdString();
    });
}
