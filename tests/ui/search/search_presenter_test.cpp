/*
 * Checks the search below the page: how filters become a query, which bills the presenter finds,
 * and how it hands them over in pages and totals. Each presenter test runs the real presenter
 * against the stored bills and reads what it delivered from a recording view, waiting for the
 * coroutines to finish. The last tests need no database and cover the plain logic for titles,
 * tints, sorting and run numbers. A run number ties each result to the search that asked for it,
 * and both the presenter and the page logic use it to leave out work of older searches.
 */
#include "search_fixture.h"

#include "core/book_manager.h"
#include "ui/search/search_page_logic.h"
#include "ui/search/search_presenter.h"
#include "utils/money.h"

#include <qcoro/qcorotask.h>

namespace search_presenter_test {

using namespace search_fixture;
using namespace search_page_logic;

QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(12, 0)); }

class SearchPresenterTest : public SearchTest {
protected:
    void SetUp() override {
        SearchTest::SetUp();
        // One of the keyword cases finds a bill by its tag, so the tag switch is turned on for the
        // test user.
        UserApiConfigs::updateUserSwitch(QStringLiteral("tagon"), 1);
        CategoryDao().saveAll({category(10, "Food"), category(11, "Lunch", 10), category(12, "Room 12")});
        TagDao().saveAll({tag("t12", "No.12"), tag("t1", "Trip")});
        // Bills 1 to 5 each hold 12 in a different place: amount, srcValue, category name, tag
        // name and remark. Bills 8 and 15 are also worth 12 but must stay out, one because it is
        // deleted and one because it is in book 77. Bills 9 to 14 cover the debt and interest
        // types. Bill 16 has the amount 0 and bill 17 a 0 only inside its remark.
        store({
            {.id = 1, .at = day(2025, 12, 10), .money = 12, .cate = 10},
            {.id = 2, .at = day(2025, 12, 11), .money = 30, .srcValue = 12},
            {.id = 3, .at = day(2025, 12, 12), .money = 5, .cate = 12},
            {.id = 4, .at = day(2025, 12, 13), .money = 7, .tags = {"t12"}},
            {.id = 5, .at = day(2025, 12, 14), .money = 8, .remark = "gift 12 roses"},
            {.id = 6, .at = day(2025, 12, 15), .money = 9, .cate = 11},
            {.id = 7, .at = day(2026, 1, 5), .type = Bill::Income, .money = 100, .remark = "salary"},
            {.id = 8, .at = day(2025, 12, 16), .money = 12, .status = Bill::Deleted},
            {.id = 9, .at = day(2025, 11, 1), .type = Bill::DebtReceive, .money = 1},
            {.id = 10, .at = day(2025, 11, 2), .type = Bill::DebtBorrow, .money = 1},
            {.id = 11, .at = day(2025, 11, 3), .type = Bill::DebtLend, .money = 1},
            {.id = 12, .at = day(2025, 11, 4), .type = Bill::DebtRepay, .money = 1},
            {.id = 13, .at = day(2025, 11, 5), .type = Bill::InterestSpend, .money = 1},
            {.id = 14, .at = day(2025, 11, 6), .type = Bill::InterestIncome, .money = 1},
            {.id = 15, .at = day(2025, 12, 17), .money = 12, .book = 77},
            {.id = 16, .at = day(2025, 10, 1), .money = 0, .remark = "n/a"},
            {.id = 17, .at = day(2025, 10, 2), .money = 3, .remark = "room 101"},
        });
    }
    // Runs one search to its end and returns the ids in the order delivered. It expects exactly
    // one result, marked with the run it was started with and the trimmed keyword.
    QList<qint64> search(const QString& keyword, const AppliedFilters& f) {
        // The presenter holds a pointer to the view, so the view is declared first and outlives
        // it.
        RecordingSearchView view;
        SearchPresenterImpl presenter(&view);
        const quint64 run = runs.begin();
        QCoro::waitFor(presenter.searchFromLocal(run, buildQuery(keyword, f)));
        EXPECT_EQ(view.results.size(), 1);
        // With no result the expectation above has already failed; returning here keeps first()
        // from being called on an empty list.
        if (view.results.isEmpty()) return {};
        EXPECT_EQ(view.results.first().run, run);
        EXPECT_EQ(view.results.first().keyword, keyword.trimmed());
        return ids(view.results.first().bills);
    }
    // Book -1 is where the stored bills that name no book are found.
    AppliedFilters opening() const { return initialFilters(Book(-1, QStringLiteral("u1"))); }
    // Each test gets a new fixture, so the numbers start afresh, while several searches in one
    // test get rising numbers.
    SearchRuns runs;
};

TEST_F(SearchPresenterTest, OpeningSearchesTheCurrentBookAllTimeNewestFirst) {
    const AppliedFilters f = initialFilters(BookManager::instance().currentBook());
    ASSERT_EQ(f.books.size(), 1);
    EXPECT_TRUE(f.dateFilter.isAll());
    EXPECT_TRUE(f.sortByTimeDesc);
    EXPECT_TRUE(f.includeSubCategory);
    // A keyword of blanks only is the same as none, so the query stays an all-time one.
    const BillSearchQuery q = buildQuery(QStringLiteral("  "), f);
    EXPECT_TRUE(q.allTime);
    // The single type -1 stands for no limit on the type.
    EXPECT_EQ(q.types, QSet<int>{-1});
    EXPECT_EQ(q.bookIds, QList<qint64>{f.books.first().bookid});
    // All the bills but 8, which is deleted, and 15, which is in another book, ordered by date and
    // not by id.
    EXPECT_EQ(search(QString(), opening()), (QList<qint64>{7, 6, 5, 4, 3, 2, 1, 14, 13, 12, 11, 10, 9, 17, 16}));
}

TEST_F(SearchPresenterTest, KeywordsFindAmountsCategoriesTagsAndRemarks) {
    struct Case {
        const char* keyword;
        bool sub;
        QList<qint64> want;
    };
    // "12" finds the bill for each place a keyword is looked up, with or without blanks around it.
    // "0" finds only the remark "room 101": an amount is compared as a whole, so 30 and 100 do not
    // match, and the bill worth 0 is not found either. "food" reaches Lunch bill 6 only when
    // subcategories are included.
    const Case cases[] = {
        {"12", true, {5, 4, 3, 2, 1}}, {" 12 ", true, {5, 4, 3, 2, 1}}, {"0", true, {17}}, {"food", true, {6, 1}},
        {"food", false, {1}},          {"lunch", false, {6}},
    };
    for (const Case& c : cases) {
        AppliedFilters f = opening();
        f.includeSubCategory = c.sub;
        EXPECT_EQ(search(QString::fromUtf8(c.keyword), f), c.want) << c.keyword << " sub " << c.sub;
    }
}

TEST_F(SearchPresenterTest, LoanDebtChipFindsTheDebtTypes) {
    AppliedFilters f = opening();
    MoreFilterValues v;
    // One chip stands for six bill types here; the search has to widen it to all the debt and
    // interest bills, 9 to 14.
    v.types.types = {kLoanDebtType};
    applyMoreFilters(f, v);
    EXPECT_TRUE(f.typesFilter.contains(kLoanDebtType));
    EXPECT_EQ(search(QString(), f), (QList<qint64>{14, 13, 12, 11, 10, 9}));
    // Another type replaces the debt types.
    v.types.types = {Bill::Income};
    applyMoreFilters(f, v);
    EXPECT_EQ(f.typesFilter.types, QList<int>{Bill::Income});
    EXPECT_EQ(search(QString(), f), QList<qint64>{7});
}

TEST_F(SearchPresenterTest, AmountRangesAndPeriods) {
    struct Case {
        const char* name;
        MoneyFilter money;
        DateFilter period;
        QList<qint64> want;
    };
    // These cases expect bills of December 2025, so the current date must fall in January 2026.
    DateFilter december = DateFilter::newLastMonthFilter();
    DateFilter inverted;
    inverted.setTimeRangeFilter(day(2025, 12, 20), day(2025, 12, 1));
    // In a range -1 means no bound. Both ends are included: 30 keeps bill 2, and 8 to 12 keeps the
    // bills worth 8, 9 and 12. Bill 2 has srcValue 12 but is worth 30, so it drops out of that
    // last range: only the amount itself is tested.
    const Case cases[] = {
        {"maximum 30 alone, last month", {-1, 30}, december, {6, 5, 4, 3, 2, 1}},
        {"minimum 0 alone, last month", {0, -1}, december, {6, 5, 4, 3, 2, 1}},
        {"5 to 0 makes no amount test", {5, 0}, december, {6, 5, 4, 3, 2, 1}},
        {"8 to 12", {8, 12}, december, {6, 5, 1}},
        {"an inverted range finds nothing", {-1, -1}, inverted, {}},
    };
    for (const Case& c : cases) {
        AppliedFilters f = opening();
        f.dateFilter = c.period;
        MoreFilterValues v;
        v.money = c.money;
        applyMoreFilters(f, v);
        EXPECT_EQ(search(QString(), f), c.want) << c.name;
    }
}

TEST_F(SearchPresenterTest, TwoBooksAreJoined) {
    AppliedFilters f = opening();
    Book other(77, QStringLiteral("u1"));
    other.name = QStringLiteral("Trip");
    f.books << other;
    // In list order over both books: the other book's bill is the newest.
    EXPECT_EQ(search(QStringLiteral("12"), f), (QList<qint64>{15, 5, 4, 3, 2, 1}));
}

// More bills than a page: the first page, then the rest on request, and the totals of all.
TEST_F(SearchPresenterTest, LargeResultsComeInPagesWithTotalsOfTheWhole) {
    QList<B> many;
    // Two full pages and a rest of 65: the 50 extra bills and the 15 of the set-up that this
    // search finds. Month, day and second repeat together every 84 bills, so some share the very
    // same time, and paging must order such bills as the full query does, or one would be lost or
    // doubled at a page edge.
    for (int i = 0; i < 2 * SearchPresenterImpl::kPageSize + 50; ++i)
        many.append({.id = 1000 + i,
                     .at = day(2024, 1 + i % 12, 1 + i % 28).addSecs(i % 3),
                     .type = i % 4 ? Bill::Spend : Bill::Income,
                     .money = 0.01 * (i + 1)});
    store(many);
    const BillSearchQuery q = buildQuery(QString(), opening());
    // The same query read in one go gives the list that the joined pages have to equal.
    const QList<Bill> all = BillDao().search(QStringLiteral("u1"), q);
    ASSERT_GT(all.size(), 2 * SearchPresenterImpl::kPageSize);

    RecordingSearchView view;
    SearchPresenterImpl presenter(&view);
    QCoro::waitFor(presenter.searchFromLocal(1, q));
    ASSERT_EQ(view.results.size(), 1);
    EXPECT_EQ(view.results.first().bills.size(), SearchPresenterImpl::kPageSize);
    EXPECT_TRUE(view.hasMore.first());
    // The limit of 10 rounds makes a flag that stays true fail the check below instead of looping
    // without end.
    for (int i = 0; i < 10 && view.hasMore.last(); ++i)
        QCoro::waitFor(presenter.loadMoreFromLocal(1));
    EXPECT_FALSE(view.hasMore.last());
    QList<qint64> joined;
    for (const auto& r : view.results)
        joined += ids(r.bills);
    EXPECT_EQ(joined, ids(all));

    // The totals come once for the run, not once for each page.
    ASSERT_EQ(view.totalsRuns, QList<quint64>{1});
    const auto want = bill_list_stat_summary_logic::Totals::ofBills(all, true);
    const auto& got = view.totals.first();
    EXPECT_EQ(got.billCount, all.size());
    EXPECT_EQ(got.typeCounts, want.typeCounts);
    // Multiples of 0.01 are not exact in binary, so the sums are compared as Money and not as raw
    // numbers.
    EXPECT_EQ(Money::of(got.statSet.totalSpend()), Money::of(want.statSet.totalSpend()));
    EXPECT_EQ(Money::of(got.statSet.totalIncome()), Money::of(want.statSet.totalIncome()));
    // A page asked for by an older search reads nothing.
    QCoro::waitFor(presenter.loadMoreFromLocal(0));
    // Still the two full pages and the rest; the request with run 0 added nothing.
    EXPECT_EQ(view.results.size(), 3);
}

// An account test that passes only old bills still fills the first page: nothing found is
// never shown while bills are left to read.
TEST_F(SearchPresenterTest, ASparseFilterReadsOnUntilThePageHoldsBills) {
    QList<Bill> many;
    for (int i = 0; i < 3 * SearchPresenterImpl::kPageSize; ++i) {
        // Each bill is a minute older than the one before, so the ids rise as the time falls, and
        // the three with account 9 are the last to be read.
        Bill b = make({.id = 1000 + i, .at = day(2024, 6, 1).addSecs(-60 * i)});
        if (i >= 3 * SearchPresenterImpl::kPageSize - 3) b.assetid = 9;
        many << b;
    }
    BillDao().saveAll(many);
    BillSearchQuery q = buildQuery(QString(), opening());
    q.assetIds = {9};
    RecordingSearchView view;
    SearchPresenterImpl presenter(&view);
    QCoro::waitFor(presenter.searchFromLocal(1, q));
    // A single result shows that the pages without a match were read through and not delivered as
    // empty ones.
    ASSERT_EQ(view.results.size(), 1);
    const qint64 last = 1000 + 3 * SearchPresenterImpl::kPageSize - 1; // the oldest bill
    EXPECT_EQ(ids(view.results.first().bills), (QList<qint64>{last - 2, last - 1, last}));
    EXPECT_FALSE(view.hasMore.first());
    ASSERT_EQ(view.totals.size(), 1);
    EXPECT_EQ(view.totals.first().billCount, 3);
}

// A newer search stops the totals of an older one still adding up.
TEST_F(SearchPresenterTest, ANewerSearchStopsOlderTotals) {
    QList<B> many;
    for (int i = 0; i < SearchPresenterImpl::kPageSize + 10; ++i)
        many.append({.id = 1000 + i, .at = day(2024, 3, 1).addSecs(i), .remark = QStringLiteral("bulk")});
    store(many);
    RecordingSearchView view;
    SearchPresenterImpl presenter(&view);
    // A QCoro task starts running when it is called, so the older search is already under way when
    // the newer one begins. It matches more than one page, so its totals need more than the first
    // page.
    QCoro::Task<void> older = presenter.searchFromLocal(1, buildQuery(QStringLiteral("bulk"), opening()));
    QCoro::waitFor(presenter.searchFromLocal(2, buildQuery(QStringLiteral("salary"), opening())));
    // The older task is waited for as well, so that any totals it might still send would have
    // arrived before the check.
    QCoro::waitFor(std::move(older));
    EXPECT_EQ(view.totalsRuns, QList<quint64>{2});
    ASSERT_EQ(view.totals.size(), 1);
    EXPECT_EQ(view.totals.first().billCount, 1);
    // Pages of the older search are not read any more.
    QCoro::waitFor(presenter.loadMoreFromLocal(1));
    // One result from each search. The presenter stops the older totals and further pages, but the
    // older first page still reaches the view, which has to drop it by its run number.
    EXPECT_EQ(view.results.size(), 2);
}

TEST_F(SearchPresenterTest, ALeftViewGetsNoResult) {
    RecordingSearchView view;
    SearchPresenterImpl presenter(&view);
    // The view object still exists here, so the recorder can show that nothing was sent to it
    // after the detach.
    presenter.detachView();
    QCoro::waitFor(presenter.searchFromLocal(1, buildQuery(QString(), opening())));
    EXPECT_TRUE(view.results.isEmpty());
}

TEST(SearchPageLogic, FilterRowTitlesAndTints) {
    AppliedFilters f;
    Book a(1, QStringLiteral("u1"));
    a.name = QStringLiteral("Home");
    Book b(2, QStringLiteral("u1"));
    // One book shows its own name, or the general word when it has none; from two books on the
    // count takes the place of the names.
    EXPECT_EQ(booksButtonTitle({a}), QStringLiteral("Home"));
    EXPECT_EQ(booksButtonTitle({b}), QStringLiteral("Books"));
    EXPECT_EQ(booksButtonTitle({}), QStringLiteral("Books"));
    EXPECT_EQ(booksButtonTitle({a, b}), QStringLiteral("Books(2)"));

    EXPECT_FALSE(moreFilterActive(f));
    struct Case {
        MoneyFilter money;
        QList<int> types;
        bool active;
    };
    // A minimum of 0 counts as set, while a maximum of 0 counts as no bound. A single chosen type
    // is enough to make the filter active.
    const Case cases[] = {
        {{-1, -1}, {-1}, false}, {{0, -1}, {-1}, true},           {{-1, 0}, {-1}, false},
        {{-1, 5}, {-1}, true},   {{-1, -1}, {Bill::Spend}, true},
    };
    // The same filters are used for all the cases, so each one also shows that applying new values
    // replaces the earlier ones.
    for (const Case& c : cases) {
        MoreFilterValues v;
        v.money = c.money;
        v.types.types = c.types;
        applyMoreFilters(f, v);
        EXPECT_EQ(moreFilterActive(f), c.active) << c.money.min << "," << c.money.max;
    }
}

TEST(SearchPageLogic, OnlyTheNewestSearchIsShownAndSortWaitsForIt) {
    SearchRuns runs;
    AppliedFilters f;
    const quint64 first = runs.begin();
    const quint64 second = runs.begin();
    // While a search runs the toggle refuses and leaves the order as it was.
    EXPECT_FALSE(toggleSort(f, runs));
    EXPECT_TRUE(f.sortByTimeDesc);
    // The earlier search with the same keyword arrives last: dropped, still loading.
    EXPECT_FALSE(runs.accept(first, QString(), QString()));
    EXPECT_TRUE(runs.isLoading());
    // A result whose keyword is no longer the field's is dropped too.
    EXPECT_FALSE(runs.accept(second, QStringLiteral("ab"), QStringLiteral("abc")));
    // The field's text is trimmed before the comparison, so blanks typed around the keyword do not
    // make the result stale. Only an accepted result ends the loading.
    EXPECT_TRUE(runs.accept(second, QStringLiteral("abc"), QStringLiteral(" abc ")));
    EXPECT_FALSE(runs.isLoading());
    EXPECT_TRUE(toggleSort(f, runs));
    EXPECT_FALSE(f.sortByTimeDesc);
    EXPECT_FALSE(buildQuery(QString(), f).newestFirst);
}

} // namespace search_presenter_test
