/*
 * Tests how the statistics page is filtered by period, book and member. The logic tests drive the
 * time panels and the filter rules without widgets and read the shared providers to see what was
 * applied and how often. The page tests cover two layouts: a narrow window opens a separate filter
 * page whose choices reach the providers at Confirm and are dropped on Back, while a wide window
 * has a side pane where quick periods and members apply at once and books wait for Confirm. Reload
 * counts are compared as well as values, so that one action leads to one reload.
 */
#include "stat_page_fixture.h"

#include "database/book_dao.h"
#include "generated/s.h"
#include "support/screen_shots.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/parts/date/date_filter_pick_widget.h"
#include "ui/statistics/bill_stat_provider.h"
#include "ui/statistics/stat_date_filter_pick_widget.h"
#include "ui/statistics/stat_filter/bill_stat_filter_list.h"
#include "ui/statistics/stat_filter/stat_filter_logic.h"
#include "ui/statistics/stat_filter/stat_filter_page_mobile.h"
#include "ui/statistics/stat_filter/stat_filter_provider.h"
#include "ui/statistics/widget/stat_top_items_widget.h"
#include "ui/widget/datepicker/month_switch_arrow_button.h"
#include "ui/widget/filter/filter_date_period_button.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/sliding_segmented_control.h"
#include "ui/widget/stat/stat_top_items_cell_widget.h"
#include "ui/widget/tipssheet/simple_tips_sheet.h"
#include "utils/clock.h"
#include "utils/date_utils.h"
#include "utils/time_gates.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

namespace stat_filter_test {

using stat_filter::QuickChip;
using namespace stat_providers;

// Midnight at the start of the day, the form in which a picked date is stored in a filter.
QDateTime dayAt(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

// Both ends are midnights, the end being the start of its own day. Filters are compared by value,
// so an expected range has to be built in this form.
DateFilter rangeOf(const QDate& a, const QDate& b) {
    DateFilter f;
    f.setTimeRangeFilter(QDateTime(a, QTime(0, 0)), QDateTime(b, QTime(0, 0)));
    return f;
}

// The applied filters and the counter, held for one test.
struct Applied {
    // Has to stay the first member: the ones below are initialised after it and pass its address,
    // and it is destroyed after them.
    QObject owner;
    std::shared_ptr<PeriodState> period = statDateFilterProvider().watch(&owner);
    std::shared_ptr<BookFilter> books = holdBooks(&owner);
    std::shared_ptr<BookMemberFilter> members = holdMembers(&owner);
    // Counts refresh requests. The tests compare it with an earlier value to see that one Confirm
    // or one chip tap asks for one refresh.
    std::shared_ptr<Counter> counter = statRefreshProvider().watch(&owner);
};

// Moves the focus with real Tab keys until the target has it. The focus is tested before each
// press, so a target already focused succeeds at once. After 60 rounds it returns false, which
// keeps an unreachable target from looping for ever. With no focused widget the key goes to the
// window.
bool tabUntil(QWidget* window, const std::function<bool(QWidget*)>& target) {
    for (int i = 0; i < 60; ++i) {
        QWidget* f = QApplication::focusWidget();
        if (f && target(f)) return true;
        QTest::keyClick(f ? f : window, Qt::Key_Tab);
    }
    return false;
}

} // namespace stat_filter_test

using namespace stat_filter_test;

// A shared book "Family" (id 7) beside the built-in book, with members u1 (Ann) and u2 (Lin); the
// books' refresh gates are fresh so nothing asks the server.
class StatFilterTest : public StatPageTest {
protected:
    // The base set-up runs first, as the rows and stamps below are added to what it prepares.
    void SetUp() override {
        StatPageTest::SetUp();
        Book mine(-1, QStringLiteral("u1"));
        mine.name = QStringLiteral("My book");
        Book family(7, QStringLiteral("u1"));
        family.name = QStringLiteral("Family");
        family.membercount = 2;
        BookDao().insertOrReplace(mine);
        BookDao().insertOrReplace(family);
        // Ann belongs to both books and Lin to the family book alone, so the tests can see a
        // shared member listed once and Lin appearing together with her book.
        BookMemberDao().saveAll({ann(7), lin(7)}, 7);
        BookMemberDao().saveAll({ann(-1)}, -1);
        gateStamp(gates::bookList, QStringLiteral("1"));
        gateStamp(gates::bookList, QStringLiteral("0"));
    }
    static BookMember ann(qint64 book) { return BookMember(book, QString("Ann"), QString("u1")); }
    static BookMember lin(qint64 book) { return BookMember(book, QString("Lin"), QString("u2")); }
};

// In the side pane a quick chip applies at once, while a custom range waits for its Confirm. The
// pane state holds what is being chosen; the providers held by Applied show what is in force.
TEST(StatFilterLogic, TheTimePanelsCustomRangeInTheSidePane) {
    // A plain TEST has no fixture to restore the clock, so the fixed time is undone by
    // Clock::reset() at the end.
    Clock::setFixed(QDateTime(QDate(2024, 3, 28), QTime(9, 0)));
    Applied a;
    auto pane = std::make_shared<stat_filter::PaneDateState>();
    // The flag is true for the side pane and false for the phone, and decides whether the panel
    // applies choices itself. The last argument is the period in force when the panel opens;
    // start() takes it over.
    stat_filter::StatTimePanelLogic side(pane, true, DateFilter::newMonthFilter());
    side.start();
    EXPECT_TRUE(side.isSelected(QuickChip::thisMonth));
    EXPECT_FALSE(side.customFilter());
    // End 10 March, then a start of 20 March: the end goes and no Confirm is offered.
    side.checkCustomFilter(QDate(2024, 3, 10), false);
    side.checkCustomFilter(QDate(2024, 3, 20), true);
    EXPECT_TRUE(side.startSet());
    EXPECT_FALSE(side.endSet());
    EXPECT_FALSE(side.confirmShown());
    side.checkCustomFilter(QDate(2024, 3, 25), false);
    ASSERT_TRUE(side.confirmShown());
    const int before = a.counter->value();
    side.onConfirm();
    EXPECT_EQ(a.period->value(), rangeOf(QDate(2024, 3, 20), QDate(2024, 3, 25)));
    EXPECT_EQ(a.counter->value(), before + 1);
    // The applied period is a copy: a later pick leaves it.
    side.checkCustomFilter(QDate(2024, 3, 21), true);
    EXPECT_EQ(a.period->value(), rangeOf(QDate(2024, 3, 20), QDate(2024, 3, 25)));
    // Start equal to the end keeps both: a one-day range.
    side.checkCustomFilter(QDate(2024, 3, 25), true);
    side.onConfirm();
    EXPECT_EQ(a.period->value(), rangeOf(QDate(2024, 3, 25), QDate(2024, 3, 25)));
    // A quick chip clears the range and applies at once, also when chosen again.
    const int counted = a.counter->value();
    // Two taps on one chip give two refreshes although the second leaves the period unchanged, so
    // the panel must not skip an equal value.
    side.onChip(QuickChip::lastYear);
    side.onChip(QuickChip::lastYear);
    EXPECT_FALSE(side.customFilter());
    EXPECT_EQ(a.period->value(), DateFilter::newYearFilter(2023));
    EXPECT_EQ(a.counter->value(), counted + 2);
    // Goes over the panel's whole chip list, which shows that exactly one chip is marked.
    for (QuickChip c : stat_filter::StatTimePanelLogic::kChips)
        EXPECT_EQ(side.isSelected(c), c == QuickChip::lastYear);
    Clock::reset();
}

// On the phone the panel writes to the pane state and leaves the providers alone. A first date
// changes nothing there: the month stays until both ends are known, 5 to 9 March.
TEST(StatFilterLogic, ThePhonePanelTakesARangeOnceBothDatesAreSet) {
    Clock::setFixed(QDateTime(QDate(2024, 3, 28), QTime(9, 0)));
    Applied a;
    auto pane = std::make_shared<stat_filter::PaneDateState>();
    stat_filter::StatTimePanelLogic phone(pane, false, DateFilter::newMonthFilter());
    // Before start() the pane state still has its default, the "all" period; start() puts the
    // opening period in.
    EXPECT_TRUE(pane->value().isAll());
    phone.start();
    EXPECT_TRUE(pane->value().isThisMonth());
    phone.checkCustomFilter(QDate(2024, 3, 5), true);
    EXPECT_TRUE(pane->value().isThisMonth());
    phone.checkCustomFilter(QDate(2024, 3, 9), false);
    EXPECT_EQ(pane->value(), rangeOf(QDate(2024, 3, 5), QDate(2024, 3, 9)));
    // A start after the end clears the end: from the start onward.
    phone.checkCustomFilter(QDate(2024, 3, 12), true);
    EXPECT_EQ(phone.endLabel(), S::of().common_end_date());
    // Unlike the first lone start date, this one does reach the pane: a range was already in
    // place, and it now runs from 12 March with no end.
    EXPECT_EQ(pane->value().start, dayAt(2024, 3, 12));
    EXPECT_FALSE(pane->value().end);
    EXPECT_FALSE(phone.confirmShown());
    // Nothing applied on the phone until its Confirm.
    EXPECT_TRUE(a.period->value().isThisMonth());
    EXPECT_EQ(a.counter->value(), 0);
    Clock::reset();
}

TEST(StatFilterLogic, ChipsTitlesAndTheStartFromTheAppliedPeriod) {
    // In January the relative chips cross a year: last month is December 2025, and the two years
    // are the previous and the current one, 1 January 2025 to 31 December 2026.
    Clock::setFixed(QDateTime(QDate(2026, 1, 10), QTime(9, 0)));
    EXPECT_EQ(stat_filter::quickFilter(QuickChip::twoYears), rangeOf(QDate(2025, 1, 1), QDate(2026, 12, 31)));
    EXPECT_EQ(stat_filter::quickFilter(QuickChip::lastMonth), DateFilter::newMonthFilter({.month = 12, .year = 2025}));
    EXPECT_EQ(stat_filter::CategoryDatePanelLogic::chipTitle(QuickChip::twoYears), "2025-2026");
    Clock::setFixed(QDateTime(QDate(2024, 3, 20), QTime(9, 0)));
    auto pane = std::make_shared<stat_filter::PaneDateState>();
    stat_filter::StatTimePanelLogic opened(pane, true, rangeOf(QDate(2024, 3, 1), QDate(2024, 3, 15)));
    opened.start();
    // The range in force is copied into both date fields, so an opened panel shows the dates that
    // were applied.
    EXPECT_TRUE(opened.startSet());
    EXPECT_TRUE(opened.endSet());
    EXPECT_EQ(opened.startLabel(), DateTimeExtension::formattedDate(dayAt(2024, 3, 1)));
    EXPECT_EQ(opened.endLabel(), DateTimeExtension::formattedDate(dayAt(2024, 3, 15)));
    // A range marks no chip, even when it lies within the current month as here.
    for (QuickChip c : stat_filter::StatTimePanelLogic::kChips)
        EXPECT_FALSE(opened.isSelected(c));
    // Another year copies no dates.
    stat_filter::StatTimePanelLogic other(pane, true, DateFilter::newYearFilter(2019));
    other.start();
    EXPECT_FALSE(other.customFilter()->start);
    EXPECT_EQ(pane->value(), DateFilter::newYearFilter(2019));
    Clock::reset();
}

// This panel logic has looser rules than the time panel above: a start after the end is kept, and
// Confirm applies again even if the period is already in force.
TEST(StatFilterLogic, TheDatePanelAcceptsAnyOrderAndAppliesEveryConfirm) {
    Clock::setFixed(QDateTime(QDate(2024, 3, 20), QTime(9, 0)));
    // The period the panel works on: read through the first callback at call time and replaced
    // through the second.
    DateFilter watched = DateFilter::newYearFilter(2024);
    QList<DateFilter> applied;
    stat_filter::CategoryDatePanelLogic panel([&] { return watched; },
                                              [&](const DateFilter& f) {
                                                  applied << f;
                                                  watched = f;
                                              });
    EXPECT_TRUE(panel.isSelected(QuickChip::thisYear));
    EXPECT_FALSE(panel.confirmShown());
    // Start 18 March with end 2 March: both reach the callback as picked, with no swap and no
    // clearing.
    panel.pick(QDate(2024, 3, 18), true);
    panel.pick(QDate(2024, 3, 2), false);
    // While a custom range exists no chip is marked.
    EXPECT_FALSE(panel.isSelected(QuickChip::thisYear));
    EXPECT_EQ(panel.startLabel(), "2024-03-18");
    panel.onConfirm();
    panel.onConfirm();
    ASSERT_EQ(applied.size(), 2);
    EXPECT_EQ(applied[0].start, dayAt(2024, 3, 18));
    EXPECT_EQ(applied[0].end, dayAt(2024, 3, 2));
    // An open end is applied as it is.
    stat_filter::CategoryDatePanelLogic open([&] { return watched; }, [&](const DateFilter& f) { applied << f; });
    open.pick(QDate(2024, 2, 1), true);
    open.onConfirm();
    EXPECT_EQ(applied.last().start, dayAt(2024, 2, 1));
    EXPECT_FALSE(applied.last().end);
    Clock::reset();
}

TEST_F(StatFilterTest, BookAndMemberRules) {
    // The only chosen book stays; a second joins.
    BookFilter choice(Book(-1, "u1"));
    // Toggling a chosen book would remove it, but the last one is kept, so the choice cannot
    // become empty this way.
    stat_filter::toggleBook(choice, Book(-1, "u1"));
    EXPECT_EQ(choice.books.size(), 1);
    stat_filter::toggleBook(choice, Book(7, "u1"));
    EXPECT_EQ(choice.books.size(), 2);
    // Columns and ratios.
    struct Case {
        int books;
        bool landscape;
        int columns;
        double ratio;
    };
    // A single book has one column, with ratio 4.0 in landscape and 3.0 otherwise. The rows with
    // two and five books have two columns at 3.0, although the second of them is in landscape.
    for (const Case& c :
         {Case{1, false, 1, 3.0}, Case{1, true, 1, 4.0}, Case{2, false, 2, 3.0}, Case{5, true, 2, 3.0}}) {
        const stat_filter::Grid g = stat_filter::bookGrid(c.books, c.landscape);
        EXPECT_EQ(g.columns, c.columns);
        EXPECT_DOUBLE_EQ(g.ratio, c.ratio);
    }
    // A member of two books once, at its first book; a chosen member no book offers stays listed.
    BookMemberFilter chosen;
    // Kim belongs to book 9, which is not in the choice. Dropping her from the offered list would
    // leave a chosen member that cannot be unticked.
    chosen.toggle(BookMember(9, QString("Kim"), QString("u3")));
    const QList<BookMember> offered = stat_filter::offeredMembers(stat_filter::membersOfBooks(choice), chosen);
    QStringList ids;
    for (const BookMember& m : offered)
        ids << m.id + ":" + QString::number(m.bookid);
    // Ann is in both books and appears with -1, the first book of the choice; Lin comes from book
    // 7, and Kim follows at the end.
    EXPECT_EQ(ids, (QStringList{"u1:-1", "u2:7", "u3:9"}));
}

// The tint marks filters that a user could overlook: a date range, a book choice other than just
// the current book, or a chosen member. Month, year and "all" periods leave the button plain, even
// when they are not the current ones.
TEST_F(StatFilterTest, TheFilterButtonsTint) {
    const qint64 current = BookManager::instance().getCurrentBookId();
    BookFilter one(Book(current, "u1"));
    BookFilter two(Book(current, "u1"));
    two.toggle(Book(7, "u1"));
    BookFilter other(Book(7, "u1"));
    BookFilter none;
    BookMemberFilter nobody;
    // The qualified name is needed because the variable being declared hides the fixture's lin()
    // inside its own initialiser.
    BookMemberFilter lin(StatFilterTest::lin(7));
    struct Case {
        const char* what;
        DateFilter period;
        const BookFilter* books;
        const BookMemberFilter* members;
        bool tinted;
    };
    // The two-year chip is a quick choice in the panel but produces a date range, so it tints like
    // one.
    const Case cases[] = {
        {"default", DateFilter::newMonthFilter(), &one, &nobody, false},
        {"last month", DateFilter::newLastMonthFilter(), &one, &nobody, false},
        {"this year", DateFilter::newYearFilter(2024), &one, &nobody, false},
        {"all", DateFilter::newAllFilter(), &one, &nobody, false},
        {"range", rangeOf(QDate(2024, 6, 1), QDate(2024, 6, 3)), &one, &nobody, true},
        {"two years", stat_filter::quickFilter(QuickChip::twoYears), &one, &nobody, true},
        {"second book", DateFilter::newMonthFilter(), &two, &nobody, true},
        {"another book", DateFilter::newMonthFilter(), &other, &nobody, true},
        {"no book", DateFilter::newMonthFilter(), &none, &nobody, true},
        {"a member", DateFilter::newMonthFilter(), &one, &lin, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stat_filter::filterButtonTinted(c.period, *c.books, *c.members, current), c.tinted) << c.what;
}

// Visits the filter page twice, once left with Back and once with Confirm, and compares the
// providers and the reload count after each visit.
TEST_F(StatFilterTest, ThePhonePageAppliesOnlyAtConfirmAndBackDiscards) {
    fill();
    KitWindow w(390, 800);
    w.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
    gotoPage(w.root, new BillStatPage);
    ASSERT_TRUE(testenv::waitUntil([&] { return loaded(w); }));
    BillStatPage* p = page(w);
    ASSERT_TRUE(p->isNarrow());
    EXPECT_FALSE(p->filterPane());
    ASSERT_TRUE(p->filterAction()->isVisible());
    EXPECT_FALSE(p->filterAction()->tinted());
    // Opens the filter page and waits until its panel has marked the current month, so it suits
    // visits made while that month is applied. The result is null when no page appears. An earlier
    // filter page must be deleted before the next call, or findChild() could return that one.
    const auto openFilters = [&]() -> StatFilterPageForMobile* {
        p->filterAction()->click();
        StatFilterPageForMobile* f = nullptr;
        testenv::waitUntil([&] {
            f = w.window->findChild<StatFilterPageForMobile*>();
            return f && f->pane()->timePanel()->logic().isSelected(QuickChip::thisMonth);
        });
        return f;
    };
    StatFilterPageForMobile* f = openFilters();
    ASSERT_TRUE(f);
    // The page is its window's focus (covering the statistics page leaves the offscreen window
    // inactive, so the application's focus widget is asked after the window is active again).
    EXPECT_TRUE(testenv::waitUntil([&] { return w.window->focusWidget() == f; }));
    // Last year and both members, then back: nothing changes.
    f->pane()->timePanel()->chip(QuickChip::lastYear)->click();
    BookMemberFilterList* members = f->pane()->memberList();
    ASSERT_TRUE(members->isVisible());
    ASSERT_EQ(members->offered().size(), 1); // the built-in book's only member
    members->chipOf("u1")->click();
    // The tap reaches the pane's own member filter; the applied one is checked after Back and has
    // to be empty still.
    ASSERT_TRUE(testenv::waitUntil([&] { return f->pane()->getMemberFilter().contains("u1"); }));
    // Read after the choices and before Back, so the later comparison shows whether leaving the
    // page causes a reload.
    const int reloads = p->reloads();
    w.nav->pop();
    KitWindow::settle();
    // Runs the pending deferred deletions, so that the next openFilters() cannot find the
    // discarded page.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(statDateFilterProvider().get()->value().isThisMonth());
    EXPECT_FALSE(statMemberFilterProvider().get()->hasValue());
    EXPECT_EQ(p->reloads(), reloads);
    // The next page starts from the applied filters.
    f = openFilters();
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->pane()->getMemberFilter().hasValue());
    // Current year and Confirm: exactly that, one reload.
    f->pane()->timePanel()->chip(QuickChip::thisYear)->click();
    // Taken with the filter page on top; Confirm has to close just that page, which leaves depth -
    // 1.
    const int depth = w.nav->depth();
    f->confirm();
    ASSERT_TRUE(testenv::waitUntil([&] { return w.nav->depth() == depth - 1; }));
    EXPECT_EQ(statDateFilterProvider().get()->value(), DateFilter::newYearFilter(2024));
    EXPECT_EQ(p->reloads(), reloads + 1);
    // The reload is counted at once, but its result can come later, so the total of 78 for the
    // year is waited for.
    EXPECT_TRUE(testenv::waitUntil([&] { return p->result().getTotalSpend() == 78; }));
    EXPECT_FALSE(p->filterAction()->tinted());
}

// The totals tell the steps apart: 105 for June with both books, of which 40 and 15 are added here
// and 50 come from the built-in book, then 40 once Lin alone is chosen.
TEST_F(StatFilterTest, TheSidePaneAppliesMembersAtOnceAndBooksAtConfirm) {
    fill();
    // Lin's bill in the family book and one of Ann's there.
    BillDao().saveAll({[] {
                           Bill b = bill(0, 40, QDate(2024, 6, 2), 1, "u2");
                           b.bookId = 7;
                           return b;
                       }(),
                       [] {
                           Bill b = bill(0, 15, QDate(2024, 6, 3), 1);
                           b.bookId = 7;
                           return b;
                       }()});
    KitWindow w(1200, 700);
    gotoPage(w.root, new BillStatPage);
    ASSERT_TRUE(testenv::waitUntil([&] { return loaded(w); }));
    BillStatPage* p = page(w);
    BillStatFilterList* pane = p->filterPane();
    ASSERT_TRUE(pane);
    EXPECT_FALSE(p->filterAction()->isVisible());
    EXPECT_GE(pane->width(), 250);
    EXPECT_LE(pane->width(), 350);
    StatFilterBookList* books = pane->bookList();
    // The cards can appear later than the pane, so the test waits for both books before it taps
    // one.
    ASSERT_TRUE(testenv::waitUntil([&] { return books->books().size() == 2 && books->cardOf(7); }));
    EXPECT_EQ(books->grid()->columns(), 2);
    // A second book changes nothing until Confirm; the chip stays afterwards.
    const int reloads = p->reloads();
    books->cardOf(7)->click();
    // The pane's filter is awaited first. That the applied filter and the reload count are
    // unchanged proves something only after the tap has been handled.
    ASSERT_TRUE(testenv::waitUntil([&] { return pane->getBookFilter().contains(7); }));
    EXPECT_TRUE(books->confirmChip()->isVisible());
    EXPECT_EQ(p->reloads(), reloads);
    EXPECT_FALSE(statBookFilterProvider().get()->contains(7));
    // Lin is offered once the family book is chosen.
    ASSERT_TRUE(testenv::waitUntil([&] { return pane->memberList()->chipOf("u2"); }));
    books->confirmChip()->click();
    EXPECT_TRUE(statBookFilterProvider().get()->contains(7));
    EXPECT_EQ(p->reloads(), reloads + 1);
    EXPECT_TRUE(books->confirmChip()->isVisible());
    ASSERT_TRUE(testenv::waitUntil([&] { return p->result().getTotalSpend() == 105; }));
    // A member tap reloads at once; the applied members are the pane's.
    pane->memberList()->chipOf("u2")->click();
    // Counted from the value before the book tap: one reload for the book's Confirm and one for
    // this member.
    ASSERT_TRUE(testenv::waitUntil([&] { return p->reloads() == reloads + 2; }));
    EXPECT_EQ(statMemberFilterProvider().get()->asSet(), pane->getMemberFilter().asSet());
    EXPECT_TRUE(testenv::waitUntil([&] { return p->result().getTotalSpend() == 40; }));
    EXPECT_EQ(p->grid()->cells().first().value, "40.00");
    // Lin stays chosen when her book leaves the choice, and stays listed so she can be unticked.
    books->cardOf(7)->click();
    ASSERT_TRUE(testenv::waitUntil([&] { return !pane->getBookFilter().contains(7); }));
    EXPECT_TRUE(pane->getMemberFilter().contains("u2"));
    EXPECT_TRUE(pane->memberList()->chipOf("u2"));
    // The only chosen book stays when tapped.
    books->cardOf(-1)->click();
    // Nothing is expected to change, so there is no condition to wait for; the page is settled
    // twice before the choice is checked.
    KitWindow::settle();
    KitWindow::settle();
    EXPECT_TRUE(pane->getBookFilter().contains(-1));
    EXPECT_EQ(pane->getBookFilter().books.size(), 1);
}

// The side pane's chips show the period the statistics show: after the month arrow and after the
// Monthly/Annual switch of the title.
TEST_F(StatFilterTest, TheSidePaneFollowsThePeriodBarAndTheAnnualSwitch) {
    fill();
    KitWindow w(1200, 700);
    gotoPage(w.root, new BillStatPage);
    ASSERT_TRUE(testenv::waitUntil([&] { return loaded(w); }));
    BillStatPage* p = page(w);
    StatFilterTimePanel* time = p->filterPane()->timePanel();
    // Collects the marked chips in the order of kChips, so a comparison also fails when a second
    // chip is marked.
    const auto chosen = [&] {
        QList<QuickChip> on;
        for (QuickChip c : stat_filter::StatTimePanelLogic::kChips)
            if (time->chip(c)->isSelected()) on << c;
        return on;
    };
    ASSERT_TRUE(testenv::waitUntil([&] { return chosen() == QList<QuickChip>{QuickChip::thisMonth}; }));
    QTest::mouseClick(p->periodBar()->bar()->previousArrow(), Qt::LeftButton);
    ASSERT_EQ(statDateFilterProvider().get()->value(), DateFilter::newMonthFilter({.month = 5, .year = 2024}));
    // The fixed date is in June 2024, so May is last month and that chip takes over the mark.
    EXPECT_EQ(chosen(), QList<QuickChip>{QuickChip::lastMonth});
    // The bar takes one change per moment (a guard against quick repeats).
    Clock::setFixed(QDateTime(QDate(2024, 6, 5), QTime(9, 31)));
    QTest::mouseClick(p->periodBar()->bar()->previousArrow(), Qt::LeftButton);
    ASSERT_EQ(statDateFilterProvider().get()->value(), DateFilter::newMonthFilter({.month = 4, .year = 2024}));
    EXPECT_EQ(chosen(), QList<QuickChip>{}) << "April is no quick choice";
    auto* annual = p->findChild<SlidingSegmentedControl*>();
    ASSERT_TRUE(annual);
    // Segment 1 is the annual side. The period was April 2024, so the result is the year 2024 and
    // the this-year chip is marked.
    QTest::mouseClick(annual, Qt::LeftButton, {}, annual->segmentRect(1).center());
    ASSERT_TRUE(testenv::waitUntil([&] { return statDateFilterProvider().get()->value().isYearFilter(); }));
    EXPECT_EQ(chosen(), QList<QuickChip>{QuickChip::thisYear});
    // A chip of the pane still applies, and the pane keeps it.
    time->chip(QuickChip::lastYear)->click();
    EXPECT_EQ(statDateFilterProvider().get()->value(), DateFilter::newYearFilter(2023));
    EXPECT_EQ(chosen(), QList<QuickChip>{QuickChip::lastYear});
}

// A click through the window right after a sheet closed reaches the chip under it.
TEST_F(StatFilterTest, TheFirstClickAfterASheetClosesIsNotLost) {
    fill();
    KitWindow w(1200, 700);
    gotoPage(w.root, new BillStatPage);
    ASSERT_TRUE(testenv::waitUntil([&] { return loaded(w); }));
    BillStatPage* p = page(w);
    QWidget* lastMonth = p->filterPane()->timePanel()->chip(QuickChip::lastMonth);
    // These are window coordinates, because the clicks go to the window handle and Qt then picks
    // the widget under the point. A click sent to the chip itself would reach it even with
    // something lying on top.
    QPoint at = lastMonth->mapTo(w.window.get(), lastMonth->rect().center());
    const DateFilter june = DateFilter::newMonthFilter({.month = 6, .year = 2024});
    const DateFilter may = DateFilter::newMonthFilter({.month = 5, .year = 2024});
    // Before any sheet: the click through the window reaches the chip.
    QTest::mouseClick(w.window->windowHandle(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(testenv::waitUntil([&] { return statDateFilterProvider().get()->value() == may; }));
    // Runs both ways of closing the sheet: a click outside it and the Escape key.
    for (const bool byBarrier : {true, false}) {
        const int depth = w.nav->depth();
        openSheet(p, [] { return new SimpleTipsSheet({.title = QStringLiteral("Tips"), .text = QStringLiteral("A")}); },
                  {.showAsDialog = true});
        // The open sheet adds one level to the navigator: depth + 1 says that it is open, and the
        // return to depth that it has closed.
        ASSERT_TRUE(testenv::waitUntil([&] { return w.nav->depth() == depth + 1; }));
        KitWindow::settle();
        if (byBarrier)
            QTest::mouseClick(w.window->windowHandle(), Qt::LeftButton, {}, QPoint(5, w.window->height() - 5));
        else
            w.press(Qt::Key_Escape);
        ASSERT_TRUE(testenv::waitUntil([&] { return w.nav->depth() == depth; })) << byBarrier;
        KitWindow::settle();
        // Back to June, or the wait below would succeed at once with the May left by the previous
        // click.
        statDateFilterProvider().get()->set(june);
        KitWindow::settle();
        // Mapped again, so the click still hits the chip if the layout has moved since the first
        // one.
        at = lastMonth->mapTo(w.window.get(), lastMonth->rect().center());
        QTest::mouseClick(w.window->windowHandle(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(testenv::waitUntil([&] { return statDateFilterProvider().get()->value() == may; }))
            << (byBarrier ? "closed by the barrier" : "closed by Escape");
    }
}

// Without a user the member list stays hidden and its filter empty, while the time panel is shown
// as usual.
TEST_F(StatFilterTest, SignedOutThereIsNoMemberRow) {
    // Signing out comes before the page is built, so the page starts without a user.
    AccountManager::instance().resetForTest();
    Session::setUserIdForTest({});
    KitWindow w(1200, 700);
    gotoPage(w.root, new BillStatPage);
    BillStatPage* p = nullptr;
    // Waits for the pane alone and not for loaded statistics, and keeps the page found by the last
    // poll.
    ASSERT_TRUE(testenv::waitUntil([&] { return (p = page(w)) && p->filterPane(); }));
    EXPECT_TRUE(p->filterPane()->timePanel()->isVisible());
    EXPECT_FALSE(p->filterPane()->memberList()->isVisible());
    EXPECT_FALSE(p->filterPane()->getMemberFilter().hasValue());
}

// Uses keys alone: Tab to the filter button, Return to open it, Tab and Space for last year, Tab
// and Return to confirm. It fails if one of these widgets drops out of the tab order.
TEST_F(StatFilterTest, KeyboardOnlyThePhoneFilterPage) {
    fill();
    KitWindow w(390, 800);
    w.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
    gotoPage(w.root, new BillStatPage);
    ASSERT_TRUE(testenv::waitUntil([&] { return loaded(w); }));
    BillStatPage* p = page(w);
    ASSERT_TRUE(tabUntil(w.window.get(), [&](QWidget* f) { return f == p->filterAction(); }));
    w.press(Qt::Key_Return);
    StatFilterPageForMobile* f = nullptr;
    // Asks the window for its focus widget, which it keeps even while it is inactive.
    ASSERT_TRUE(testenv::waitUntil(
        [&] { return (f = w.window->findChild<StatFilterPageForMobile*>()) && w.window->focusWidget() == f; }));
    // tabUntil() works from the application's focus widget, which is null while no window of the
    // application is active, so the window is activated again first.
    w.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window.get()));
    EXPECT_TRUE(f->hasFocus());
    QWidget* lastYear = f->pane()->timePanel()->chip(QuickChip::lastYear);
    ASSERT_TRUE(tabUntil(w.window.get(), [&](QWidget* x) { return x == lastYear; }));
    w.press(Qt::Key_Space);
    // Space changes the pane's filter; the applied period is checked at the very end, after
    // Confirm.
    ASSERT_TRUE(testenv::waitUntil([&] { return f->pane()->getDateFilter() == DateFilter::newYearFilter(2023); }));
    QWidget* confirm = f->confirmAction();
    ASSERT_TRUE(tabUntil(w.window.get(), [&](QWidget* x) { return x == confirm; }));
    const int depth = w.nav->depth();
    w.press(Qt::Key_Return);
    ASSERT_TRUE(testenv::waitUntil([&] { return w.nav->depth() == depth - 1; }));
    EXPECT_EQ(statDateFilterProvider().get()->value(), DateFilter::newYearFilter(2023));
}

TEST_F(StatFilterTest, FilterScreenshots) {
    fill();
    const auto statPage = [](KitWindow& w) {
        gotoPage(w.root, new BillStatPage);
        KitWindow::settle();
    };
    const auto phoneFilters = [](KitWindow& w) {
        gotoPage(w.root, new BillStatPage);
        KitWindow::settle();
        // The callback is left empty because this shot shows the page without confirming it.
        gotoPage(w.root, new StatFilterPageForMobile(OnStatFilterPicked{}));
        KitWindow::settle();
    };
    const auto customDates = [](KitWindow& w) {
        gotoPage(w.root, new BillStatPage);
        KitWindow::settle();
        auto* f = new StatFilterPageForMobile(OnStatFilterPicked{});
        gotoPage(w.root, f);
        KitWindow::settle();
        // The dates go to the panel's logic directly, once the page has settled, and give a range
        // of 1 to 4 June without opening a date picker.
        f->pane()->timePanel()->logic().checkCustomFilter(QDate(2024, 6, 1), true);
        f->pane()->timePanel()->logic().checkCustomFilter(QDate(2024, 6, 4), false);
    };
    // Readiness is read from the statistics page, which is still found in the window while the
    // filter page covers it.
    const auto shown = [](KitWindow& w) {
        auto* p = StatPageTest::page(w);
        return p && p->reloads() > 0;
    };
    screenshots::shootAll(
        QStringLiteral("stat_filter"),
        {{"page", statPage, shown}, {"phone_filters", phoneFilters, shown}, {"custom_dates", customDates, shown}});
}
