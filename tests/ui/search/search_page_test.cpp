/*
 * Drives the search page in a window over five stored bills and checks what a user would see: the
 * order of the bills, the summary card, the buttons and the panels. A test opens the page in one
 * of two ways. Either the page reads the database through its own presenter and the test waits for
 * the list to change, or a held presenter collects the searches and the test answers them by
 * index, so loading states and late answers can be staged. Selection mode and the book manager are
 * shared between tests, so the fixture resets them around each one.
 */
#include "search_fixture.h"

#include "bean/billlist/bill_list_model.h"
#include "core/book_manager.h"
#include "support/test_env.h"
#include "support/test_services.h"
#include "ui/base/base.h"
#include "ui/base/toast.h"
#include "ui/kit_fixture.h"
#include "ui/parts/bill/batch/bill_batch_provider.h"
#include "ui/parts/bill/bill_item.h"
#include "ui/parts/date/date_filter_panel.h"
#include "ui/search/more_filter_panel.h"
#include "ui/search/search_page.h"
#include "ui/search/widget/search_filter_button.h"
#include "ui/widget/filter/filter_date_period_button.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "ui/widget/search_widget_in_list.h"
#include "ui/widget/stat/bill_list_stat_summary_widget.h"
#include "ui/widget/text_editing_controller.h"
#include "utils/events.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace search_page_test {

using namespace search_fixture;

// Noon is far from both midnights, so a bill stays clearly inside its day and month when a period
// is compared with it.
QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(12, 0)); }

class SearchPageTest : public SearchTest {
protected:
    void SetUp() override {
        SearchTest::SetUp();
        BookManager::instance().resetForTest();
        // The third argument makes Lunch a child of Food.
        CategoryDao().saveAll({category(10, "Food"), category(11, "Lunch", 10)});
        // The ids do not follow the dates: newest first, the order is 4, 3, 2, 1, 5. Coffee stands
        // in bills 4 and 5, the only income is bill 2, and December holds bills 1 to 3, so each
        // filter leaves a list of its own. The tests that pick last month expect 3, 2, 1, so the
        // current date has to fall in January 2026 while they run. A bill with no type given
        // counts as spending.
        store({
            {.id = 1, .at = day(2025, 12, 10), .money = 12, .cate = 10},
            {.id = 2, .at = day(2025, 12, 11), .type = Bill::Income, .money = 40},
            {.id = 3, .at = day(2025, 12, 12), .money = 5, .cate = 11, .remark = "noodles"},
            {.id = 4, .at = day(2026, 1, 5), .money = 7, .remark = "coffee"},
            {.id = 5, .at = day(2025, 6, 1), .money = 99, .remark = "coffee beans"},
        });
    }
    void TearDown() override {
        // Selection mode lives in a shared provider and not in the page, so a test that ends
        // inside it would hand it on to the next page opened.
        billBatchProvider()->exitSelectionMode();
        BookManager::instance().resetForTest();
        SearchTest::TearDown();
    }
    // The page opened in a window; with held searches the presenter keeps them for the test.
    SearchPage* open(KitWindow& w, HeldSearchPresenter** held = nullptr) {
        auto* page = new SearchPage;
        if (held) {
            // The page takes ownership of the presenter; the raw pointer handed to the test is
            // good only as long as the page keeps this presenter.
            auto p = std::make_unique<HeldSearchPresenter>(page);
            *held = p.get();
            page->setPresenter(std::move(p));
        }
        // The presenter must be in place before this call, because going to the page starts the
        // opening search, and that search has to land in the held list.
        gotoPage(w.root, page);
        KitWindow::settle();
        // A held search does not finish until the test answers it, so only the unheld page is
        // waited for. Not loading is no proof by itself, since that is also true before the first
        // search begins; a run number above 0 shows that one was started.
        if (!held) {
            EXPECT_TRUE(testenv::waitUntil([page] { return !page->isLoading() && page->runs().latest() > 0; }));
        }
        return page;
    }
    // Reads the ids in the order the model sorted them, so comparing with a list checks the order
    // as well as the content.
    static QList<qint64> shownIds(SearchPage* page) {
        QList<qint64> out;
        for (const Bill& b : page->model()->list().sortedBills())
            out << b.id;
        return out;
    }
};

TEST_F(SearchPageTest, OpensOnEveryBillOfTheCurrentBookWithItsSummary) {
    KitWindow w(1200, 700);
    SearchPage* page = open(w);
    // Newest first by date: 5 January, then 12, 11 and 10 December, then 1 June.
    EXPECT_EQ(shownIds(page), (QList<qint64>{4, 3, 2, 1, 5}));
    ASSERT_TRUE(page->summary());
    EXPECT_TRUE(page->summary()->shown());
    EXPECT_EQ(page->summary()->countLabel()->text(), QStringLiteral("5 txns "));
    EXPECT_EQ(page->dateButton()->text(), QStringLiteral("All"));
    EXPECT_EQ(page->moreButton()->text(), QStringLiteral("Filter"));
    ASSERT_TRUE(page->booksButton());
    EXPECT_EQ(page->booksButton()->text(), BookManager::instance().currentBook().name.value_or("Books"));
    // No tint and the plain titles go together: the opening filters count as no filter, although
    // the search is limited to the current book.
    EXPECT_FALSE(page->moreButton()->tinted());
    EXPECT_FALSE(page->loadingView()->isVisible());
}

// The search box spans the bill cards under it, not the whole list, at both widths.
TEST_F(SearchPageTest, TheSearchBoxLinesUpWithTheBillCards) {
    for (const QSize size : {QSize(1200, 700), QSize(390, 800)}) {
        KitWindow w(size.width(), size.height());
        SearchPage* page = open(w);
        RefreshListView* list = page->list();
        // The model mixes group rows with bill rows, and only a bill row has a card to measure, so
        // the first row that is not a group is looked up.
        int billRow = -1;
        for (int r = 0; r < page->model()->rowCount() && billRow < 0; ++r)
            if (!page->model()->rowAt(r)->isGroup()) billRow = r;
        ASSERT_GE(billRow, 0);
        // Row rectangles are in viewport coordinates, while the search box has a parent of its
        // own, so both are mapped to the window before their edges are compared.
        QWidget* viewport = list->listView()->viewport();
        // The list hands its rows the width inside its padding; the delegate insets the card.
        const QRect row = list->rowRect(list->options().headerCount + billRow)
                              .marginsRemoved(list->options().padding.value_or(QMargins()));
        const QRect card = row.adjusted(BillItemDelegate::kCardInset, 0, -BillItemDelegate::kCardInset, 0);
        const QPoint cardLeft = viewport->mapTo(w.window.get(), card.topLeft());
        const QPoint cardRight = viewport->mapTo(w.window.get(), card.topRight());
        auto* box = page->searchField()->findChild<QWidget*>(QStringLiteral("searchBox"));
        ASSERT_TRUE(box);
        const QPoint boxLeft = box->mapTo(w.window.get(), QPoint(0, 0));
        // QRect::topRight lies on the last pixel inside the rectangle, at left + width - 1, so the
        // box is measured at width - 1 too; with the plain width the edges would differ by one.
        const QPoint boxRight = box->mapTo(w.window.get(), QPoint(box->width() - 1, 0));
        EXPECT_EQ(boxLeft.x(), cardLeft.x()) << size.width();
        EXPECT_EQ(boxRight.x(), cardRight.x()) << size.width();
    }
}

TEST_F(SearchPageTest, SignedOutThereIsNoBooksButton) {
    // Signing out comes before the page is built, so the page opens without an account. The button
    // is then absent, not hidden, yet the filters still hold one book to search in.
    signOut();
    KitWindow w(1200, 700);
    SearchPage* page = open(w);
    EXPECT_FALSE(page->booksButton());
    EXPECT_EQ(page->filters().books.size(), 1);
}

TEST_F(SearchPageTest, TypingSearchesAfterTheFieldSettles) {
    KitWindow w(1200, 700);
    SearchPage* page = open(w);
    // The keys arrive one at a time and the search follows with a delay, so the result is waited
    // for and not checked at once.
    QTest::keyClicks(page->searchField()->field(), QStringLiteral("coffee"));
    EXPECT_TRUE(testenv::waitUntil([page] { return shownIds(page) == QList<qint64>{4, 5}; }));
    // Clearing the field is a search as well: the list must return to all five bills without
    // another key.
    page->searchField()->clearButton()->click();
    EXPECT_TRUE(testenv::waitUntil([page] { return shownIds(page).size() == 5; }));
}

TEST_F(SearchPageTest, AnEmptyResultShowsTheHintAndNoSummary) {
    KitWindow w(1200, 700);
    SearchPage* page = open(w);
    QTest::keyClicks(page->searchField()->field(), QStringLiteral("xyzzy"));
    // An empty model alone could be a moment in the middle of a search, so the wait also asks that
    // loading has ended.
    EXPECT_TRUE(testenv::waitUntil([page] { return page->model()->rowCount() == 0 && !page->isLoading(); }));
    ASSERT_TRUE(page->summary());
    // The summary widget still exists for an empty result; it only reports itself as not shown.
    EXPECT_FALSE(page->summary()->shown());
    ASSERT_TRUE(page->emptyHint());
    EXPECT_TRUE(page->emptyHint()->isVisible());
}

// The card stands in its place from the first page on, its figures pending, so the rows under it
// do not move when the totals of the whole result come.
TEST_F(SearchPageTest, TheSummaryKeepsItsPlaceWhileTheTotalsAreAddedUp) {
    for (const QSize size : {QSize(1200, 700), QSize(390, 800)}) {
        KitWindow w(size.width(), size.height());
        HeldSearchPresenter* held = nullptr;
        SearchPage* page = open(w, &held);
        ASSERT_TRUE(testenv::waitUntil([&] { return held->held.size() == 1; }));
        // Answers the page of bills but not the totals, which leaves the card in the state between
        // the two.
        held->answerPage(0, true);
        KitWindow::settle();
        // The list row just after the headers is the first one the card could push down, so its
        // top edge is measured before and after the totals.
        const int firstRow = page->list()->options().headerCount;
        const int before = page->list()->rowRect(firstRow).top();
        EXPECT_TRUE(page->totalsLoading());
        BillListStatSummaryWidget* card = page->summary();
        ASSERT_TRUE(card);
        EXPECT_TRUE(card->shown());
        EXPECT_TRUE(card->pending());
        EXPECT_TRUE(card->countSpinner() && card->countSpinner()->isVisible());
        // While the totals are pending the label may be missing or hidden; both are accepted, but
        // the spinner has to exist and be visible.
        EXPECT_FALSE(card->countLabel() && card->countLabel()->isVisible());

        held->answerTotals(0);
        KitWindow::settle();
        EXPECT_FALSE(page->totalsLoading());
        // The card is fetched from the page again, so the test does not depend on the same widget
        // surviving the arrival of the totals.
        ASSERT_TRUE(page->summary());
        EXPECT_FALSE(page->summary()->pending());
        EXPECT_EQ(page->summary()->countLabel()->text(), QStringLiteral("5 txns "));
        EXPECT_TRUE(page->summary()->countLabel()->isVisible());
        EXPECT_EQ(page->list()->rowRect(firstRow).top(), before) << size.width();
    }
}

TEST_F(SearchPageTest, FourEventsSearchAgainWithThePresentFilters) {
    KitWindow w(1200, 700);
    HeldSearchPresenter* held = nullptr;
    SearchPage* page = open(w, &held);
    ASSERT_TRUE(testenv::waitUntil([&] { return held->held.size() == 1; }));
    held->answer(0);
    page->keyword()->setText(QStringLiteral("coffee"));
    page->datePanel()->logic().onChipTapped(DateFilterPanelLogic::Chip::lastMonth);
    // Counted after the filters are set, because picking the chip starts a search of its own,
    // which must not be taken for one of the four.
    const int before = int(held->held.size());
    // The payloads differ on purpose: a bill, two empty optionals and an empty list. Each event
    // must start a search whatever it carries.
    send(events::billAdd, make({.id = 9}));
    send(events::billEdit, std::optional<Bill>());
    send(events::billDelete, std::optional<Bill>());
    send(events::billOnSyncSuccess, QList<int>{});
    ASSERT_EQ(held->held.size(), before + 4);
    // Only the new searches are looked at. Each must carry the keyword and the period set above,
    // not the filters the page opened with.
    for (int i = before; i < held->held.size(); ++i) {
        const BillSearchQuery& q = held->held[i].query;
        EXPECT_EQ(q.keyword, QStringLiteral("coffee"));
        EXPECT_FALSE(q.allTime);
        EXPECT_EQ(q.start, DateFilter::newLastMonthFilter().getStartDayInSec());
    }
}

TEST_F(SearchPageTest, SortWaitsForTheRunningSearchThenFlips) {
    KitWindow w(1200, 700);
    HeldSearchPresenter* held = nullptr;
    SearchPage* page = open(w, &held);
    ASSERT_TRUE(testenv::waitUntil([&] { return held->held.size() == 1; }));
    ASSERT_TRUE(page->isLoading());
    // A tap during a search is dropped, not kept for later: no second search is recorded, and
    // after the answer it takes a fresh click to turn the order.
    page->tapSort();
    EXPECT_TRUE(page->filters().sortByTimeDesc);
    EXPECT_EQ(held->held.size(), 1);
    held->answer(0);
    EXPECT_FALSE(page->isLoading());
    ASSERT_TRUE(page->summary());
    page->summary()->sortButton()->click();
    EXPECT_FALSE(page->filters().sortByTimeDesc);
    ASSERT_EQ(held->held.size(), 2);
    EXPECT_FALSE(held->held[1].query.newestFirst);
    held->answer(1);
    // The exact reverse of the opening order, oldest bill first.
    EXPECT_EQ(shownIds(page), (QList<qint64>{5, 1, 2, 3, 4}));
}

TEST_F(SearchPageTest, AStaleResultWithTheSameKeywordIsDropped) {
    KitWindow w(1200, 700);
    HeldSearchPresenter* held = nullptr;
    SearchPage* page = open(w, &held);
    ASSERT_TRUE(testenv::waitUntil([&] { return held->held.size() == 1; }));
    // "Last month" is picked while the opening all-time search is still running.
    page->datePanel()->logic().onChipTapped(DateFilterPanelLogic::Chip::lastMonth);
    ASSERT_EQ(held->held.size(), 2);
    // The newer search is answered first and the opening one last. Both have an empty keyword, so
    // only the run number can tell them apart; without that check the late answer would bring
    // bills 4 and 5 back.
    held->answer(1);
    EXPECT_EQ(shownIds(page), (QList<qint64>{3, 2, 1}));
    held->answer(0);
    EXPECT_EQ(shownIds(page), (QList<qint64>{3, 2, 1}));
    EXPECT_FALSE(page->isLoading());
}

TEST_F(SearchPageTest, PanelsOpenOneAtATimeOverTheDimmedList) {
    KitWindow w(1200, 700);
    SearchPage* page = open(w);
    page->dateButton()->click();
    EXPECT_TRUE(page->dateOpen());
    EXPECT_TRUE(page->dateButton()->isOpen());
    EXPECT_EQ(page->dateButton()->arrowGlyph(), QStringLiteral("arrow_drop_up"));
    EXPECT_TRUE(page->dimLayer()->isVisible());
    // Opening the second panel must close the first, with no click on the dimmed area between.
    page->moreButton()->click();
    EXPECT_FALSE(page->dateOpen());
    EXPECT_TRUE(page->moreOpen());
    QTest::mouseClick(page->dimLayer(), Qt::LeftButton, {}, QPoint(10, page->dimLayer()->height() - 10));
    EXPECT_FALSE(page->moreOpen());
    EXPECT_FALSE(page->dateOpen());
    // The open flags change at once, but the dimming and the panel are hidden only when their
    // animation ends, so these two are waited for.
    EXPECT_TRUE(testenv::waitUntil([page] { return !page->dimLayer()->isVisible(); }));
    EXPECT_TRUE(testenv::waitUntil([page] { return !page->morePanel()->host()->isVisible(); }));
}

TEST_F(SearchPageTest, MoreFiltersReachThePageOnlyOnConfirm) {
    KitWindow w(1200, 700);
    SearchPage* page = open(w);
    page->moreButton()->click();
    MoreFilterPanel* more = page->morePanel();
    more->typeChip(Bill::Spend)->click();
    more->minField()->setText(QStringLiteral("6"));
    // The chip and the minimum so far exist only in the panel; the page's filters still accept all
    // types.
    EXPECT_TRUE(page->filters().typesFilter.isAll());
    more->reset();
    more->typeChip(Bill::Spend)->click();
    qobject_cast<QAbstractButton*>(more->confirmButton())->click();
    EXPECT_FALSE(page->moreOpen());
    EXPECT_TRUE(page->moreButton()->tinted());
    // Income bill 2 is gone. Bill 3, worth 5, shows that the reset also cleared the minimum of 6,
    // which would have left it out.
    EXPECT_TRUE(testenv::waitUntil([page] { return shownIds(page) == QList<qint64>{4, 3, 1, 5}; }));
}

TEST_F(SearchPageTest, SelectionModeReplacesTheFieldAndFilterRow) {
    KitWindow w(1200, 700);
    SearchPage* page = open(w);
    // The date panel is opened first so that entering selection mode has something to close.
    page->dateButton()->click();
    Bill b = make({.id = 1, .at = day(2025, 12, 10), .money = 12, .cate = 10});
    billBatchProvider()->enterSelectionMode(b);
    KitWindow::settle();
    EXPECT_TRUE(page->selectionMode());
    EXPECT_FALSE(page->dateOpen());
    EXPECT_FALSE(page->filterRow()->isVisible());
    EXPECT_TRUE(page->batchHint()->isVisible());
    EXPECT_EQ(page->batchHint()->text(), QStringLiteral("Filters cannot be adjusted during batch operations"));
    EXPECT_FALSE(page->searchField()->isVisible());
    // Leaving the mode must bring back both the filter row and the field without the page being
    // opened again.
    billBatchProvider()->exitSelectionMode();
    KitWindow::settle();
    EXPECT_TRUE(page->filterRow()->isVisible());
    EXPECT_FALSE(page->batchHint()->isVisible());
    EXPECT_TRUE(page->searchField()->isVisible());
}

TEST_F(SearchPageTest, AKeywordLongerThanAnyRemarkIsCutWithAMessageAndStillFinds) {
    // The remark is exactly as long as the longest keyword allowed. The pasted text is longer, so
    // it can match only after it has been cut.
    const QString longRemark(search_page_logic::kMaxKeywordLength, QLatin1Char('q'));
    store({{.id = 9, .at = day(2026, 1, 6), .money = 3, .remark = longRemark}});
    KitWindow w(1200, 700);
    SearchPage* page = open(w);
    // The toast count runs on across tests, so the value before the paste is kept and compared
    // with the one after.
    const int shownToasts = Toast::shownCount();
    testenv::LogCapture log;
    const QString typed(40000, QLatin1Char('q'));
    // Pasted, as such a text comes.
    QGuiApplication::clipboard()->setText(typed);
    page->searchField()->field()->setFocus();
    QTest::keySequence(page->searchField()->field(), QKeySequence::Paste);
    EXPECT_TRUE(testenv::waitUntil([page] { return shownIds(page) == QList<qint64>{9}; }))
        << "the bill whose remark holds the cut keyword is found";
    EXPECT_EQ(page->searchField()->field()->text().size(), search_page_logic::kMaxKeywordLength);
    EXPECT_GT(Toast::shownCount(), shownToasts) << "the cut is told";
    EXPECT_EQ(Toast::last().text, QStringLiteral("Search keyword cannot exceed 500 characters"))
        << "in words of its own, not the remark field's";
    for (const QString& line : log.lines())
        EXPECT_LT(line.size(), 2000) << "no log line carries the typed text";
}

} // namespace search_page_test
