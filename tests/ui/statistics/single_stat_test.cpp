/*
 * Tests the statistics page of a single subject (category, tag, tag group, book member or asset)
 * on two levels. The logic tests call the functions behind titles, header cells, chart choice and
 * bill loading with ready-made totals or stored bills, and compare exact results. The page tests
 * store bills, open the page through one of its entry points and wait for a first load, then
 * change the shared period or the stored bills and read the page again. Rows have to be in the
 * database before the page opens or refreshes, since those rows are what it counts.
 */
#include "stat_page_fixture.h"

#include "bean/bill_extra.h"
#include "bean/billlist/abs_range_bill_list.h"
#include "bean/billlist/bill_list_model.h"
#include "core/global/root_hooks.h"
#include "database/tag_dao.h"
#include "generated/s.h"
#include "logic/doors/bill_doors.h"
#include "logic/doors/bill_entry_parts.h"
#include "logic/doors/stat_doors.h"
#include "support/screen_shots.h"
#include "support/test_services.h"
#include "ui/base/base.h"
#include "ui/statistics/category/category_date_filter_panel.h"
#include "ui/statistics/category/single_stat_charts.h"
#include "ui/statistics/category/single_stat_logic.h"
#include "ui/statistics/category/single_stat_page.h"
#include "ui/statistics/stat_bill_list_sheets.h"
#include "ui/tags/manage/tag_manage_page.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/filter/filter_date_period_button.h"
#include "ui/widget/switch_button.h"
#include "utils/events.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>

namespace single_stat_test {

using namespace single_stat;

// Reduces header cells to their titles in list order, so one comparison checks both which cells
// exist and how they are ordered.
QStringList titlesOf(const QList<Cell>& cells) {
    QStringList out;
    for (const Cell& c : cells)
        out << c.title;
    return out;
}

// Returns the first cell with this title, or nullptr when there is none, which is how the tests
// assert that a cell is absent. The pointer refers into the caller's list: with a temporary list
// it is valid until the end of the full expression and must not be stored.
const Cell* cellTitled(const QList<Cell>& cells, const QString& title) {
    for (const Cell& c : cells)
        if (c.title == title) return &c;
    return nullptr;
}

} // namespace single_stat_test

using namespace single_stat_test;

// A title is the kind's label, a hyphen and the name, or the label alone when the name is missing.
// A year or a month gives no second line, while "all" and a date range do, and those two count as
// custom filters.
TEST(SingleStatLogic, TitlesAndTheLineUnderThem) {
    Category food(QStringLiteral("Food"), 0);
    EXPECT_EQ(title(ofCategory(food)), S::of().category() + "-Food");
    EXPECT_EQ(title(ofMember(BookMember(7, QString("Ann"), QString("u1")))), S::of().book_member_stat_title() + "-Ann");
    EXPECT_EQ(title(ofMember(BookMember(7, std::nullopt, QString("u1")))), S::of().book_member_stat_title());
    // Both ends are set to the start of their day, yet the line prints the end date itself,
    // 2024-03-15, and not the day before.
    DateFilter range;
    range.setTimeRangeFilter(QDate(2024, 3, 1).startOfDay(), QDate(2024, 3, 15).startOfDay());
    struct Case {
        DateFilter period;
        std::optional<QString> line;
        bool custom;
    };
    const Case cases[] = {
        {DateFilter::newYearFilter(2024), std::nullopt, false},
        {DateFilter::newMonthFilter({.month = 3, .year = 2024}), std::nullopt, false},
        {DateFilter::newAllFilter(), S::of().all_date(), true},
        {range, QStringLiteral("2024-03-01~2024-03-15"), true},
    };
    for (const Case& c : cases) {
        // The comparison is between optionals, so a missing line must be nullopt and not an empty
        // string.
        EXPECT_EQ(secondLine(c.period), c.line);
        EXPECT_EQ(isCustomFilter(c.period), c.custom);
    }
}

// Feeds headerCells() a ready-made total of 120, so the expected figures depend on the divisors
// alone: the number of expenses, the months of a year or the days of a month.
TEST_F(StatPageTest, ACategorysAveragesArePerBillAndPerMonthOrDay) {
    const S& s = S::of();
    StatSet t;
    t.pureSpend = 120;
    // With 4 bills but 3 expenses the per-bill average reveals its divisor: 120 / 3 = 40.00, where
    // dividing by the bills would give 30.00.
    const Counts counts{.bills = 4, .expenses = 3};
    // 5 June 2024: a year of the running year counts 6 months; June counts 5 days.
    const QList<Cell> year =
        headerCells(ofCategory(cate(1, 0, "Food", "")), t, counts, DateFilter::newYearFilter(2024));
    EXPECT_EQ(titlesOf(year),
              (QStringList{s.total_spend(), s.total_count(), s.average_per_count(), s.average_per_month()}));
    EXPECT_EQ(cellTitled(year, s.average_per_count())->value, "40.00");
    // 120 over the six months January to June is 20.00; twelve months would give 10.00.
    EXPECT_EQ(cellTitled(year, s.average_per_month())->value, "20.00");
    const QList<Cell> month = headerCells(ofCategory(cate(1, 0, "Food", "")), t, counts,
                                          DateFilter::newMonthFilter({.month = 6, .year = 2024}));
    // 120 / 5 = 24.00, because the running month counts its days up to and including today.
    EXPECT_EQ(cellTitled(month, s.average_per_day())->value, "24.00");
    // A past month counts all its days; a range has no period average; a member none at all.
    const QList<Cell> may = headerCells(ofCategory(cate(1, 0, "Food", "")), t, counts,
                                        DateFilter::newMonthFilter({.month = 4, .year = 2024}));
    // The month asked for is April, which has 30 days: 120 / 30 = 4.00.
    EXPECT_EQ(cellTitled(may, s.average_per_day())->value, "4.00");
    EXPECT_FALSE(cellTitled(headerCells(ofCategory(cate(1, 0, "Food", "")), t, counts, DateFilter::newAllFilter()),
                            s.average_per_day()));
    EXPECT_FALSE(cellTitled(headerCells(ofMember(BookMember()), t, counts, DateFilter::newYearFilter(2024)),
                            s.average_per_count()));
    // An income category averages its income.
    StatSet income;
    // The category below has type 1, and that type selects the income total and the income count:
    // 500 / 1 = 500.00.
    income.pureIncome = 500;
    const QList<Cell> salary = headerCells(ofCategory(cate(3, 1, "Salary", "")), income, {.bills = 1, .incomes = 1},
                                           DateFilter::newYearFilter(2024));
    EXPECT_EQ(cellTitled(salary, s.average_per_count())->value, "500.00");
}

// Walks the whole path from the bill list sheet through its statistics button to the page, then
// changes the period and adds a bill. The sheet covers the current month, but the page it leads to
// starts with a period of its own, the year.
TEST_F(StatPageTest, TheCategorysPageFromItsSheetFollowsTheStripAndNewBills) {
    fill();
    KitWindow w;
    ASSERT_TRUE(statDoors().category);
    const AbsBillListByFilterSheet s{
        .sheet = {.title = QStringLiteral("Bill List")},
        .filters = {.date = DateFilter::newMonthFilter(), .books = std::make_shared<BookFilter>(Book(-1, "u1"))}};
    const Category food = cate(1, 0, "Food", "cateic_yinshi.png");
    AbsBillListByFilterState::open(w.root,
                                   [s, food] { return new BillListByCategorySheet(s, std::nullopt, food, false); });
    BillListByCategorySheet* sheet = nullptr;
    // The assignment inside the predicate keeps the sheet found by the last poll for the lines
    // after the wait.
    ASSERT_TRUE(testenv::waitUntil(
        [&] { return (sheet = w.window->findChild<BillListByCategorySheet*>()) && sheet->items().size() == 1; }));
    auto* statistics = sheet->findChild<QAbstractButton*>(QStringLiteral("statSheetStatistics"));
    ASSERT_TRUE(statistics);
    statistics->click();
    SingleStatPage* page = nullptr;
    ASSERT_TRUE(
        testenv::waitUntil([&] { return (page = w.window->findChild<SingleStatPage*>()) && page->loads() > 0; }));
    EXPECT_TRUE(testenv::waitUntil([&] { return page->hasFocus(); }));
    EXPECT_EQ(page->titleText(), S::of().category() + "-Food");
    // The whole year, with the sub-category's bill: 30 + 12 in June, 20 in May, by month.
    EXPECT_EQ(page->cells().first().value, "62.00");
    // The grouping follows the period: month groups for a year, day groups after the switch to
    // June below.
    EXPECT_TRUE(dynamic_cast<const RangeBillListMonth*>(&page->model()->list()));
    // The page reacts within this call, so the total is read on the next line without a wait.
    // Without May's 20 it is 30 + 12 = 42.00.
    single_stat::categoryDateProvider().get()->set(DateFilter::newMonthFilter({.month = 6, .year = 2024}));
    EXPECT_EQ(page->cells().first().value, "42.00");
    EXPECT_TRUE(dynamic_cast<const RangeBillListDay*>(&page->model()->list()));
    const int loads = page->loads();
    const Bill added = bill(0, 8, QDate(2024, 6, 5), 1);
    // The row is saved before the event goes out, because the page reloads while handling it. The
    // new total is then 42 + 8 = 50.00.
    BillDao().saveAll({added});
    send(events::billAdd, added);
    EXPECT_EQ(page->loads(), loads + 1);
    EXPECT_EQ(page->cells().first().value, "50.00");
}

TEST_F(StatPageTest, SingleStatScreenshots) {
    fill();
    // Builds the set-up step of one shot. The period is captured by value because the returned
    // closure runs after open() has returned; nullopt keeps the period the page opens with.
    const auto open = [](std::optional<DateFilter> period) {
        return [period](KitWindow& w) {
            SingleStatPage::start(w.root, StatPageTest::cate(1, 0, "Food", "cateic_yinshi.png"));
            // The page is opened and settled first, so the period arrives as a change to an
            // existing page.
            KitWindow::settle();
            if (period) single_stat::categoryDateProvider().get()->set(*period);
        };
    };
    const auto shown = [](KitWindow& w) {
        auto* p = w.window->findChild<SingleStatPage*>();
        return p && p->loads() > 0;
    };
    screenshots::shootAll(QStringLiteral("single_stat"),
                          {{"year", open(std::nullopt), shown},
                           {"month", open(DateFilter::newMonthFilter({.month = 6, .year = 2024})), shown},
                           {"empty", open(DateFilter::newMonthFilter({.month = 1, .year = 2023})), shown}});
}

namespace single_stat_test {

// Works on its own copy of the bill and gives it a fresh BillExtra, so extra data set earlier is
// replaced, not extended.
Bill taggedBill(Bill b, QStringList tags) {
    b.extra = BillExtra();
    b.extra->tagIDs = std::move(tags);
    return b;
}

Tag tagNamed(const QString& id, const QString& name) {
    Tag t;
    t.id = id;
    t.name = name;
    t.userid = QStringLiteral("u1");
    return t;
}

// The tags stored, as the tag sync stores them.
void storeTags() { TagDao().saveAll({tagNamed("t1", "Trip"), tagNamed("t2", "Hotel")}); }

// Pages a closed route left are gone before the next is looked for.
void dropClosed() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Replaces the time that bill() gave the row with an exact second. The tests use it to put a bill
// right on the lower edge of a period.
Bill atTime(Bill b, const QDateTime& t) {
    b.time = t.toSecsSinceEpoch();
    return b;
}

} // namespace single_stat_test

// Loads June 2024 for five kinds of item from the same store and compares the counts. The added
// bills sit on edges: two at the first second of the month, one with two tags, one tied to an
// asset.
TEST_F(StatPageTest, EachKindLoadsItsBillsOfThePeriod) {
    fill();
    // A tag "Trip" on two June bills, one of them at midnight of 1 June; an asset's bill at
    // midnight of 1 June too.
    Bill midnight =
        atTime(taggedBill(bill(0, 7, QDate(2024, 6, 1), 2), {"t1"}), QDateTime(QDate(2024, 6, 1), QTime(0, 0)));
    // This bill carries both tags of the group below, yet counts once there: the group's two bills
    // are this one and the midnight one. It is also the third Food bill of June, beside the two
    // from fill().
    Bill hotel = taggedBill(bill(0, 60, QDate(2024, 6, 2), 1), {"t1", "t2"});
    Bill onAsset = atTime(bill(1, 90, QDate(2024, 6, 1), 3), QDateTime(QDate(2024, 6, 1), QTime(0, 0)));
    onAsset.assetid = 5;
    BillDao().saveAll({midnight, hotel, onAsset});
    storeTags();
    const DateFilter june = DateFilter::newMonthFilter({.month = 6, .year = 2024});
    TagGroup travel;
    travel.id = QStringLiteral("g1");
    travel.name = QStringLiteral("Travel");
    travel.tags = QList<Tag>{tagNamed("t1", "Trip"), tagNamed("t2", "Hotel")};
    // A group whose tag list is set but empty must load zero bills; treating it as no condition
    // would return the whole month.
    TagGroup empty;
    empty.name = QStringLiteral("Nothing");
    empty.tags = QList<Tag>{};
    Asset card;
    card.id = 5;
    card.name = QStringLiteral("Card");
    struct Case {
        const char* what;
        Item item;
        int bills;
    };
    const Case cases[] = {
        {"category with its sub-category", ofCategory(cate(1, 0, "Food", "")), 3},
        {"tag, a midnight bill included", ofTag(tagNamed("t1", "Trip")), 2},
        {"tag group", ofTagGroup(travel), 2},
        {"tag group without tags: nothing", ofTagGroup(empty), 0},
        {"member", ofMember(BookMember(-1, QString("Ann"), QString("u1"))), 7},
        {"asset, a midnight bill included", ofAsset(card), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loadBills("u1", c.item, june).size(), c.bills) << c.what;
    EXPECT_EQ(title(ofTagGroup(travel)), S::of().tag_group_stat_title() + "-Travel");
    EXPECT_EQ(title(ofAsset(card)), S::of().asset_stat_title() + "-Card");
    EXPECT_EQ(title(ofTag(tagNamed("t1", "Trip"))), S::of().tag_stat_title() + "-Trip");
    // A tag group keeps the tags' statistics; a single tag does not.
    auto list = groupedList(june, ofTagGroup(travel));
    // The tag statistics are filled by refresh(), so they are read after it.
    list->refresh(loadBills("u1", ofTagGroup(travel), june));
    EXPECT_FALSE(list->tagStats.isEmpty());
}

// Runs the real chain behind a header: load the bills, group them, take the totals from the list
// and build the cells. 10 + 20 + 30 = 60 gives 60 / 3 = 20.00 per bill, and with 15 days counted
// on 15 March 60 / 15 = 4.00 per day.
TEST_F(StatPageTest, TheHeaderOfACategoryInMarchSeenOnTheFifteenth) {
    // The clock has to be set before the cells are built, because the days counted in a running
    // month depend on today.
    Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
    BillDao().saveAll(
        {bill(0, 10, QDate(2024, 3, 2), 1), bill(0, 20, QDate(2024, 3, 5), 1), bill(0, 30, QDate(2024, 3, 9), 1)});
    const S& s = S::of();
    const DateFilter march = DateFilter::newMonthFilter({.month = 3, .year = 2024});
    const Item food = ofCategory(cate(1, 0, "Food", ""));
    auto list = groupedList(march, food);
    const QList<Bill> bills = loadBills("u1", food, march);
    list->refresh(bills);
    // A reference into the list, so the list must stay alive while t is used.
    const StatSet& t = list->statSet;
    const QList<Cell> cells =
        headerCells(food, t, {.bills = int(bills.size()), .expenses = t.spendCount, .incomes = t.incomeCount}, march);
    EXPECT_EQ(titlesOf(cells),
              (QStringList{s.total_spend(), s.total_count(), s.average_per_count(), s.average_per_day()}));
    EXPECT_EQ(cells[0].value, "60.00");
    EXPECT_EQ(cells[1].value, "3");
    EXPECT_EQ(cells[2].value, "20.00");
    EXPECT_EQ(cells[3].value, "4.00");
    EXPECT_EQ(cells[3].tipsTitle, s.average_per_day());
    // The tip spells out the division. Its amounts keep at least one decimal (60.0), while the
    // average has two (4.00).
    EXPECT_EQ(cells[3].tips, s.total_amount() + ": 60.0\n" + s.day_count() + ": 15\n" + s.average() + ": 60.0/15=4.00");
    EXPECT_EQ(cells[2].tips, s.total_amount() + ": 60.0\n" + s.bill_count() + ": 3\n" + s.average() + ": 60.0/3=20.00");
    EXPECT_EQ(plainAmount(100), "100.0");
    EXPECT_EQ(plainAmount(1234.5), "1234.5");
    // A tag page: no averages, and its flag cells open nothing.
    StatSet flagged = t;
    flagged.totalFlagNotCount = 5;
    const QList<Cell> tag = headerCells(ofTag(tagNamed("t1", "Trip")), flagged, {.bills = 3, .expenses = 3}, march);
    EXPECT_FALSE(cellTitled(tag, s.average_per_count()));
    ASSERT_TRUE(cellTitled(tag, s.bill_flag_not_count_short()));
    // -1 means there is no segment to open; the same cell on a category page carries 0, a real
    // segment.
    EXPECT_EQ(cellTitled(tag, s.bill_flag_not_count_short())->flagSegment, -1);
    EXPECT_EQ(cellTitled(headerCells(food, flagged, {.bills = 3, .expenses = 3}, march), s.bill_flag_not_count_short())
                  ->flagSegment,
              0);
    // Income only: no expense total and no balance.
    StatSet income;
    income.pureIncome = 500;
    const QList<Cell> salary = headerCells(ofMember(BookMember()), income, {.bills = 1, .incomes = 1}, march);
    EXPECT_TRUE(cellTitled(salary, s.total_income()));
    EXPECT_FALSE(cellTitled(salary, s.total_spend()));
    EXPECT_FALSE(cellTitled(salary, s.balance()));
}

// A category's own type wins over the choice passed in. A member uses the choice if bills of that
// type exist, falls back to the type that does exist, and keeps the choice when there is neither.
// The switch is shown for the member with both types.
TEST(SingleStatLogic, TheChartsChosenTypeAndTimeChart) {
    const Item food = ofCategory([] {
        Category c(QStringLiteral("Food"), 0);
        return c;
    }());
    const Item member = ofMember(BookMember());
    EXPECT_EQ(chosenType(food, {0, 1}, 1), 0);
    EXPECT_FALSE(typeSwitchShown(food, {0, 1}));
    EXPECT_EQ(chosenType(member, {0, 1}, 1), 1);
    EXPECT_TRUE(typeSwitchShown(member, {0, 1}));
    EXPECT_EQ(chosenType(member, {1}, 0), 1);
    EXPECT_FALSE(typeSwitchShown(member, {1}));
    EXPECT_EQ(chosenType(member, {}, 1), 1);
    // A year is charted by month and a month by day; "all" has no such unit and gets no time
    // chart.
    EXPECT_EQ(timeChartOf(DateFilter::newYearFilter(2024), false), TimeChart::Month);
    EXPECT_EQ(timeChartOf(DateFilter::newMonthFilter({.month = 3, .year = 2024}), true), TimeChart::Day);
    EXPECT_EQ(timeChartOf(DateFilter::newAllFilter(), false), TimeChart::None);
}

// One page is taken through a chain of states, so the order matters: the year, this month through
// a chip, a custom range, then a month without bills.
TEST_F(StatPageTest, TheSinglePagesChartsPanelAndDoors) {
    fill();
    KitWindow w;
    // The category manager's door: the category read by its id.
    ASSERT_TRUE(RootHooks::openCategoryStat(w.root, -1, 1, 0));
    SingleStatPage* page = nullptr;
    ASSERT_TRUE(
        testenv::waitUntil([&] { return (page = w.window->findChild<SingleStatPage*>()) && page->loads() > 0; }));
    EXPECT_EQ(page->titleText(), S::of().category() + "-Food");
    EXPECT_TRUE(page->secondLineText().isEmpty());
    ASSERT_TRUE(page->timeChart());
    EXPECT_FALSE(page->timeChart()->typeSwitch());
    // The bar charts are told apart by object name: the month chart for a year here, the day chart
    // once a month is chosen.
    EXPECT_TRUE(page->timeChart()->findChild<QWidget*>(QStringLiteral("singleMonthBarChart")));
    ASSERT_TRUE(page->pieChart());
    EXPECT_FALSE(page->pieChart()->typeSwitch());
    EXPECT_FALSE(page->pieChart()->showsAmounts());
    // Tapping the selected " % " shows amounts.
    page->pieChart()->labelSwitch()->segments().first()->click();
    EXPECT_TRUE(page->pieChart()->showsAmounts());
    EXPECT_FALSE(page->tagNote());
    // The date panel: a chip applies its period and closes the panel.
    page->filterAction()->click();
    EXPECT_TRUE(page->panelOpen());
    EXPECT_TRUE(page->datePanel()->isOpen());
    page->datePanel()->chip(stat_filter::QuickChip::thisMonth)->click();
    EXPECT_FALSE(page->panelOpen());
    EXPECT_TRUE(single_stat::categoryDateProvider().get()->value().isThisMonth());
    EXPECT_TRUE(page->timeChart()->findChild<QWidget*>(QStringLiteral("singleDayBarChart")));
    // A custom range: its dates under the title, no bar chart, a tinted filter action.
    page->togglePanel();
    // The second argument says which end is picked: true for the start, false for the end. The
    // load count is read after both picks, so the one load expected is that of Confirm.
    page->datePanel()->logic().pick(QDate(2024, 5, 1), true);
    page->datePanel()->logic().pick(QDate(2024, 6, 3), false);
    const int loads = page->loads();
    page->datePanel()->confirmButton()->click();
    EXPECT_EQ(page->loads(), loads + 1);
    EXPECT_EQ(page->secondLineText(), "2024-05-01~2024-06-03");
    // The chart section remains and its inner chart is null, which is the TimeChart::None case for
    // a custom range.
    EXPECT_FALSE(page->timeChart()->chart());
    EXPECT_EQ(page->filterAction()->shownColor(), AppTheme::current().scheme.secondary);
    // The dimming layer closes an open panel.
    page->togglePanel();
    ASSERT_TRUE(page->dimLayer()->isVisible());
    QTest::mouseClick(page->dimLayer(), Qt::LeftButton, {}, QPoint(5, page->dimLayer()->height() - 5));
    EXPECT_FALSE(page->panelOpen());
    // No bills at all: only "No bill data".
    single_stat::categoryDateProvider().get()->set(DateFilter::newMonthFilter({.month = 1, .year = 2023}));
    EXPECT_TRUE(page->emptyShown());
    // With no bills the header grid does not exist, so code that reads cells has to check grid()
    // first.
    EXPECT_FALSE(page->grid());
}

// With both expenses and income stored, both charts of a member get a type switch, and each keeps
// its own choice: moving the time chart to income (1) leaves the pie on expenses (0).
TEST_F(StatPageTest, AMemberWithBothKindsChoosesPerChart) {
    fill();
    KitWindow w;
    SingleStatPage::startBookMember(w.root, BookMember(-1, QString("Ann"), QString("u1")));
    SingleStatPage* page = nullptr;
    ASSERT_TRUE(
        testenv::waitUntil([&] { return (page = w.window->findChild<SingleStatPage*>()) && page->loads() > 0; }));
    ASSERT_TRUE(page->timeChart()->typeSwitch());
    ASSERT_TRUE(page->pieChart()->typeSwitch());
    page->timeChart()->typeSwitch()->segments()[1]->click();
    EXPECT_EQ(page->timeChart()->chosenType(), 1);
    EXPECT_EQ(page->pieChart()->chosenType(), 0);
    // Income only: no switch, the income series.
    single_stat::categoryDateProvider().get()->set(DateFilter::newMonthFilter({.month = 6, .year = 2024}));
    // The test writes straight to the database and sends no bill event, so it calls refreshData()
    // itself to make the page read the new rows.
    BillDao().deleteAll();
    BillDao().saveAll({bill(1, 500, QDate(2024, 6, 1), 3)});
    page->refreshData();
    EXPECT_FALSE(page->timeChart()->typeSwitch());
    EXPECT_EQ(page->timeChart()->chosenType(), 1);
    // Transfers only: no pie.
    BillDao().deleteAll();
    Bill move = bill(2, 50, QDate(2024, 6, 2), -1);
    // A transfer belongs to no category, so the id is cleared; with nothing to divide by category
    // the pie is absent.
    move.cateid.reset();
    BillDao().saveAll({move});
    page->refreshData();
    EXPECT_FALSE(page->pieChart());
}

// Opens the page from the tag manager, the tag door and the bill entry in turn. Between visits the
// old page is popped and deleted, because findChild() could otherwise return it instead of the new
// one.
TEST_F(StatPageTest, TheTagManagerAndTheBillEntryOpenThePage) {
    fill();
    KitWindow w;
    TagGroup travel;
    travel.id = QStringLiteral("g1");
    travel.name = QStringLiteral("Travel");
    travel.tags = QList<Tag>{tagNamed("t1", "Trip")};
    BillDao().saveAll({taggedBill(bill(0, 60, QDate(2024, 6, 2), 1), {"t1"})});
    storeTags();
    tag_screens::openStatOfGroup(w.root, travel);
    SingleStatPage* page = nullptr;
    ASSERT_TRUE(
        testenv::waitUntil([&] { return (page = w.window->findChild<SingleStatPage*>()) && page->loads() > 0; }));
    EXPECT_EQ(page->titleText(), S::of().tag_group_stat_title() + "-Travel");
    EXPECT_TRUE(page->tagNote());
    w.nav->pop();
    KitWindow::settle();
    dropClosed();
    ASSERT_TRUE(billDoors().tagStat);
    billDoors().tagStat(w.root, tagNamed("t1", "Trip"));
    // The wait is on the title and not on loads(), since the title proves that this is the newly
    // opened page.
    ASSERT_TRUE(testenv::waitUntil(
        [&] { return (page = w.window->findChild<SingleStatPage*>()) && page->titleText().endsWith("-Trip"); }));
    EXPECT_FALSE(page->tagNote());
    w.nav->pop();
    KitWindow::settle();
    dropClosed();
    ASSERT_TRUE(BillEntryParts::instance().categoryStats);
    BillEntryParts::instance().categoryStats(w.root, cate(2, 0, "Traffic", ""));
    ASSERT_TRUE(testenv::waitUntil(
        [&] { return (page = w.window->findChild<SingleStatPage*>()) && page->titleText().endsWith("-Traffic"); }));
    // Keeps the recorded calls that are toasts; a "not supported" toast among them would show that
    // an entry point led nowhere.
    const QStringList toasts = testsupport::services().calls.filter("toast:");
    EXPECT_FALSE(toasts.contains("toast:" + S::of().not_support()));
}

TEST_F(StatPageTest, SingleStatKindsScreenshots) {
    fill();
    BillDao().saveAll({taggedBill(bill(0, 60, QDate(2024, 6, 2), 1), {"t1"})});
    storeTags();
    const auto member = [](KitWindow& w) {
        SingleStatPage::startBookMember(w.root, BookMember(-1, QString("Ann"), QString("u1")));
    };
    const auto group = [](KitWindow& w) {
        TagGroup travel;
        travel.id = QStringLiteral("g1");
        travel.name = QStringLiteral("Travel");
        travel.tags = QList<Tag>{tagNamed("t1", "Trip")};
        SingleStatPage::startTagGroup(w.root, travel);
    };
    const auto panel = [](KitWindow& w) {
        SingleStatPage::start(w.root, StatPageTest::cate(1, 0, "Food", "cateic_yinshi.png"));
        KitWindow::settle();
        // The panel belongs to a built page, so the lookup comes after settle().
        if (auto* p = w.window->findChild<SingleStatPage*>()) p->togglePanel();
    };
    const auto shown = [](KitWindow& w) {
        auto* p = w.window->findChild<SingleStatPage*>();
        return p && p->loads() > 0;
    };
    // The set name is shared with the other screenshots of this page, so these shot names differ
    // from "year", "month" and "empty".
    screenshots::shootAll(QStringLiteral("single_stat"),
                          {{"member", member, shown}, {"tag_group", group, shown}, {"panel", panel, shown}});
}
