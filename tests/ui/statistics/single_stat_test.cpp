#include "stat_page_fixture.h"

#include "bean/billlist/abs_range_bill_list.h"
#include "bean/billlist/bill_list_model.h"
#include "generated/s.h"
#include "support/screen_shots.h"
#include "ui/base/base.h"
#include "ui/statistics/category/single_stat_logic.h"
#include "ui/statistics/category/single_stat_page.h"
#include "ui/statistics/stat_bill_list_sheets.h"
#include "ui/statistics/stat_doors.h"
#include "utils/events.h"

#include <QtWidgets/QAbstractButton>

namespace single_stat_test {

using namespace single_stat;

QStringList titlesOf(const QList<Cell>& cells) {
    QStringList out;
    for (const Cell& c : cells)
        out << c.title;
    return out;
}

const Cell* cellTitled(const QList<Cell>& cells, const QString& title) {
    for (const Cell& c : cells)
        if (c.title == title) return &c;
    return nullptr;
}

} // namespace single_stat_test

using namespace single_stat_test;

TEST(SingleStatLogic, TitlesAndTheLineUnderThem) {
    Category food(QStringLiteral("Food"), 0);
    EXPECT_EQ(title(ofCategory(food)), S::of().category() + "-Food");
    EXPECT_EQ(title(ofMember(BookMember(7, QString("Ann"), QString("u1")))), S::of().book_member_stat_title() + "-Ann");
    EXPECT_EQ(title(ofMember(BookMember(7, std::nullopt, QString("u1")))), S::of().book_member_stat_title());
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
        EXPECT_EQ(secondLine(c.period), c.line);
        EXPECT_EQ(isCustomFilter(c.period), c.custom);
    }
}

TEST_F(StatPageTest, ACategorysAveragesArePerBillAndPerMonthOrDay) {
    const S& s = S::of();
    StatSet t;
    t.pureSpend = 120;
    const Counts counts{.bills = 4, .expenses = 3};
    // 5 June 2024: a year of the running year counts 6 months; June counts 5 days.
    const QList<Cell> year =
        headerCells(ofCategory(cate(1, 0, "Food", "")), t, counts, DateFilter::newYearFilter(2024));
    EXPECT_EQ(titlesOf(year),
              (QStringList{s.total_spend(), s.total_count(), s.average_per_count(), s.average_per_month()}));
    EXPECT_EQ(cellTitled(year, s.average_per_count())->value, "40.00");
    EXPECT_EQ(cellTitled(year, s.average_per_month())->value, "20.00");
    const QList<Cell> month = headerCells(ofCategory(cate(1, 0, "Food", "")), t, counts,
                                          DateFilter::newMonthFilter({.month = 6, .year = 2024}));
    EXPECT_EQ(cellTitled(month, s.average_per_day())->value, "24.00");
    // A past month counts all its days; a range has no period average; a member none at all.
    const QList<Cell> may = headerCells(ofCategory(cate(1, 0, "Food", "")), t, counts,
                                        DateFilter::newMonthFilter({.month = 4, .year = 2024}));
    EXPECT_EQ(cellTitled(may, s.average_per_day())->value, "4.00");
    EXPECT_FALSE(cellTitled(headerCells(ofCategory(cate(1, 0, "Food", "")), t, counts, DateFilter::newAllFilter()),
                            s.average_per_day()));
    EXPECT_FALSE(cellTitled(headerCells(ofMember(BookMember()), t, counts, DateFilter::newYearFilter(2024)),
                            s.average_per_count()));
    // An income category averages its income.
    StatSet income;
    income.pureIncome = 500;
    const QList<Cell> salary = headerCells(ofCategory(cate(3, 1, "Salary", "")), income, {.bills = 1, .incomes = 1},
                                           DateFilter::newYearFilter(2024));
    EXPECT_EQ(cellTitled(salary, s.average_per_count())->value, "500.00");
}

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
    EXPECT_TRUE(dynamic_cast<const RangeBillListMonth*>(&page->model()->list()));
    single_stat::categoryDateProvider().get()->set(DateFilter::newMonthFilter({.month = 6, .year = 2024}));
    EXPECT_EQ(page->cells().first().value, "42.00");
    EXPECT_TRUE(dynamic_cast<const RangeBillListDay*>(&page->model()->list()));
    const int loads = page->loads();
    const Bill added = bill(0, 8, QDate(2024, 6, 5), 1);
    BillDao().saveAll({added});
    send(events::billAdd, added);
    EXPECT_EQ(page->loads(), loads + 1);
    EXPECT_EQ(page->cells().first().value, "50.00");
}

TEST_F(StatPageTest, SingleStatScreenshots) {
    fill();
    const auto open = [](std::optional<DateFilter> period) {
        return [period](KitWindow& w) {
            SingleStatPage::start(w.root, StatPageTest::cate(1, 0, "Food", "cateic_yinshi.png"));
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
