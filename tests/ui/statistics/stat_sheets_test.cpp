/*
 * Checks the bill sheets of the statistics at two levels. The StatSheetsLogic tests call plain
 * functions on values built in memory, with no window or database, while the StatPageTest ones
 * save bills, open a real sheet in a KitWindow and wait until the expected number of bills is
 * listed. Two tests swap an entry of statDoors(), which is shared by the whole process, and put
 * the old one back afterwards.
 */
#include "stat_page_fixture.h"

#include "bean/asset.h"
#include "bean/filter/book_filters.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "logic/doors/stat_doors.h"
#include "ui/base/base.h"
#include "ui/statistics/stat_bill_list_sheets.h"
#include "ui/statistics/stat_bill_sheets_logic.h"
#include "ui/statistics/stat_list_view.h"
#include "ui/statistics/widget/asset_init_value_widget.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "utils/database/sqlite_db.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

namespace stat_sheets_test {

// Waits for a sheet of the given type that lists exactly `count` bills, because the items can come
// in after the sheet itself. Null when the window has no such sheet.
template <class Sheet>
Sheet* waitSheet(KitWindow& w, int count) {
    Sheet* sheet = nullptr;
    testenv::waitUntil([&] {
        sheet = w.window->findChild<Sheet*>();
        return sheet && sheet->items().size() == count;
    });
    return sheet;
}

// An empty string stands for a missing title widget or label, so a comparison fails in place of a
// crash.
QString titleOf(QWidget* sheet) {
    auto* t = sheet->findChild<SheetTitleWidget*>();
    return t && t->titleLabel() ? t->titleLabel()->text() : QString();
}

QString subTitleOf(QWidget* sheet) {
    auto* t = sheet->findChild<SheetTitleWidget*>();
    return t && t->subTitleLabel() ? t->subTitleLabel()->text() : QString();
}

QAbstractButton* button(QWidget* sheet, const char* name) {
    // Finds the button by its object name; null when the sheet does not have it, which some tests
    // expect.
    return sheet->findChild<QAbstractButton*>(QString::fromLatin1(name));
}

// An account with a fixed id of 501 and the given opening amount, so two accounts made here match
// the same bills.
std::shared_ptr<Asset> cash(double init) {
    auto a = std::make_shared<Asset>(QStringLiteral("u1"));
    a->id = 501;
    a->name = QStringLiteral("Cash");
    a->extra = AssetExtra{};
    a->extra->initmoney = init;
    a->createtime = QDateTime(QDate(2024, 1, 3), QTime(8, 0)).toSecsSinceEpoch();
    return a;
}

// `own` is the amount booked on the category itself, `total` the spending with its sub-categories
// included.
CategoryStat stat(const QString& name, double own, double total) {
    CategoryStat c(std::make_shared<Category>(name, 0));
    c.selfValue = own;
    c.statSet.pureSpend = total;
    return c;
}

} // namespace stat_sheets_test

using namespace stat_sheets_test;

// Runs once with five bills and once with six: both have the sort button, but only six put the
// count into the title. Sorting by amount and then back must restore the very order the sheet
// opened with.
TEST_F(StatPageTest, CategorySheetCountsFromSixSortsFromFiveAndTurnsBackToTime) {
    // An empty door must leave the statistics button out. The old entry is kept for the end of the
    // test.
    const auto installed = std::exchange(statDoors().category, {});
    const AbsBillListByFilterSheet s{
        .sheet = {.title = QStringLiteral("Bill List")},
        .filters = {.date = DateFilter::newMonthFilter(), .books = std::make_shared<BookFilter>(Book(-1, "u1"))}};
    for (const int n : {5, 6}) {
        // Both rounds use the same database, so the five bills of the first would otherwise be
        // counted in the second.
        DBProvider::db().database().execute("DELETE FROM user_bill");
        QList<Bill> bills;
        // The amounts by day are 10, 12, 14, 11, 13 and, with six bills, 10 again. They neither
        // rise nor fall with the date, so sorting by amount really has to move rows, and the
        // repeated 10 is why equal neighbours are allowed below.
        for (int i = 0; i < n; ++i)
            bills << bill(0, 10 + (i * 7) % 5, QDate(2024, 6, 1 + i), 2);
        BillDao().saveAll(bills);
        KitWindow w;
        const Category traffic = cate(2, 0, "Traffic", "cateic_jiaotong.png");
        AbsBillListByFilterState::open(
            w.root, [s, traffic] { return new BillListByCategorySheet(s, std::nullopt, traffic, false); });
        BillListByCategorySheet* sheet = waitSheet<BillListByCategorySheet>(w, n);
        ASSERT_TRUE(sheet) << n;
        EXPECT_EQ(titleOf(sheet), n >= 6 ? ComposedTexts::fullWidthCount("Bill List", n) : QString("Bill List"));
        QAbstractButton* sort = button(sheet, "statSheetSort");
        ASSERT_TRUE(sort) << n;
        EXPECT_EQ(sort->accessibleName(), S::of().semantics_sort_by_time());
        // Without the door there is no "Statistics".
        EXPECT_FALSE(button(sheet, "statSheetStatistics"));
        // A copy of the opening order, kept because sorting changes what items() returns.
        const QList<Bill> byTime = sheet->items();
        sort->click();
        ASSERT_TRUE(sheet->byAmount());
        for (int i = 1; i < sheet->items().size(); ++i)
            EXPECT_GE(sheet->items()[i - 1].money, sheet->items()[i].money);
        // Looked up again, so the test does not depend on the same button object lasting through
        // the first sort.
        button(sheet, "statSheetSort")->click();
        QList<qint64> ids, want;
        for (const Bill& b : sheet->items())
            ids << b.id;
        for (const Bill& b : byTime)
            want << b.id;
        EXPECT_EQ(ids, want);
    }
    statDoors().category = installed;
}

// Member u2 has one expense, one income and one transfer in book 77, so each kind lists exactly
// one bill. The statistics button must hand the sheet's member to the door.
TEST_F(StatPageTest, StatisticsActionFollowsTheDoorAndTheMemberSegmentsSwitchKinds) {
    Bill transfer = bill(2, 40, QDate(2024, 6, 4), -1, "u2");
    transfer.cateid.reset();
    QList<Bill> shared{bill(0, 16, QDate(2024, 6, 4), 2, "u2"), bill(1, 70, QDate(2024, 6, 4), 3, "u2"), transfer};
    for (Bill& b : shared)
        b.bookId = 77;
    BillDao().saveAll(shared);
    std::optional<QString> opened;
    const auto installed =
        std::exchange(statDoors().member, [&](const QWidget*, const BookMember& m) { opened = m.id; });
    KitWindow w;
    const AbsBillListByFilterSheet s{
        .filters = {.date = DateFilter::newMonthFilter(), .books = std::make_shared<BookFilter>(Book(77, "u1"))}};
    AbsBillListByFilterState::open(
        w.root, [s] { return new BillListByMemberSheet(s, BookMember(77, QString("Bo"), QString("u2")), 0); });
    BillListByMemberSheet* sheet = waitSheet<BillListByMemberSheet>(w, 1);
    ASSERT_TRUE(sheet);
    QAbstractButton* statistics = button(sheet, "statSheetStatistics");
    ASSERT_TRUE(statistics);
    statistics->click();
    EXPECT_EQ(opened, "u2");
    statDoors().member = installed;
    struct Case {
        int kind;
        int type;
    };
    for (const Case c : {Case{1, 1}, Case{-1, 2}}) {
        sheet->setKind(c.kind);
        // The size is 1 for every kind, so the type is compared too; otherwise the list of the
        // previous kind would already satisfy the wait.
        ASSERT_TRUE(testenv::waitUntil([&] { return sheet->items().size() == 1 && sheet->items()[0].type == c.type; }))
            << c.kind;
    }
}

// A negative opening amount counts as outflow, 30 + 50 = 80, and a positive one as inflow, 100 +
// 25 = 125. With the flag off, only the bills count and the outflow stays 30.
TEST(StatSheetsLogic, AccountFlowsCountTheOpeningAmountOnlyWhenShown) {
    auto account = cash(-50);
    Bill in;
    in.type = 1;
    in.money = 100;
    in.assetid = account->id;
    Bill out;
    out.type = 0;
    out.money = 30;
    out.assetid = account->id;
    const auto shown = stat_bill_sheets_logic::assetFlows({in, out}, account, true);
    EXPECT_DOUBLE_EQ(shown.inflow, 100);
    EXPECT_DOUBLE_EQ(shown.outflow, 80);
    const auto plain = stat_bill_sheets_logic::assetFlows({in, out}, account, false);
    EXPECT_DOUBLE_EQ(plain.outflow, 30);
    const auto positive = stat_bill_sheets_logic::assetFlows({in, out}, cash(25), true);
    EXPECT_DOUBLE_EQ(positive.inflow, 125);
    EXPECT_DOUBLE_EQ(positive.outflow, 30);
}

// Rows are sorted by amount, largest first, and the parent takes its place by its own amount and
// not by its total. With 20 of its own, Food stands between Tea at 50 and Cake at 10; by its total
// of 80 it would come first. With 0 it is left out.
TEST(StatSheetsLogic, SubCategoryRowsListTheParentOnlyWithAnAmountOfItsOwn) {
    struct Case {
        double own;
        QStringList want;
    };
    for (const Case& c : {Case{0, {"Tea", "Cake"}}, Case{20, {"Tea", "Food", "Cake"}}}) {
        CategoryStat parent = stat("Food", c.own, 80);
        parent.subList = QList<CategoryStat>{stat("Cake", 10, 10), stat("Tea", 0, 50)};
        QStringList names;
        for (const auto& r : stat_bill_sheets_logic::subCategoryRows(parent))
            names << r.stat.title();
        EXPECT_EQ(names, c.want) << c.own;
    }
    // The last number is the smallest count that is shown: 4 is below 5 and leaves the title
    // alone, while 5 reaches it.
    EXPECT_EQ(stat_bill_sheets_logic::countTitle("T", 4, 5), "T");
    EXPECT_EQ(stat_bill_sheets_logic::countTitle("T", 5, 5), "T（5）");
}

// The period includes its first instant, so the bill at 00:00 on 1 June is listed and the one of
// 31 May is not. Letting that one in would give three bills and add 99 to the outflow. The
// expected 80 is the 30 spent plus the opening amount of -50.
TEST_F(StatPageTest, AccountSheetListsAMidnightBillOfTheFirstDayWithItsFlows) {
    auto account = cash(-50);
    Bill first = bill(1, 100, QDate(2024, 6, 1), 3);
    first.time = QDateTime(QDate(2024, 6, 1), QTime(0, 0)).toSecsSinceEpoch();
    first.assetid = account->id;
    // This day is later than the fixed clock, and the bill still counts because the filter covers
    // the whole month.
    Bill spent = bill(0, 30, QDate(2024, 6, 8), 2);
    spent.assetid = account->id;
    Bill before = bill(0, 99, QDate(2024, 5, 31), 2);
    before.assetid = account->id;
    BillDao().saveAll({first, spent, before});
    KitWindow w;
    const AbsBillListByFilterSheet s{.sheet = {.title = QStringLiteral("Cash")},
                                     .filters = {.date = DateFilter::newMonthFilter()}};
    AbsBillListByFilterState::open(w.root, [s, account] { return new BillListByAsset(s, account, true); });
    BillListByAsset* sheet = waitSheet<BillListByAsset>(w, 2);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(subTitleOf(sheet), S::of().inflow() + ":100.00, " + S::of().outflow() + ":80.00");
    auto* init = sheet->findChild<AssetInitValueWidget*>();
    ASSERT_TRUE(init);
    EXPECT_EQ(init->amountText(), "-50.00");
}

// Food has 30 of its own and 12 under Snacks, so its sheet has two rows, and the first shows 30
// out of a total of 42. Opening the second row leads to a further sheet.
TEST_F(StatPageTest, AParentRowOpensItsSubCategoriesAndARowItsOwnBills) {
    fill();
    KitWindow w;
    gotoPage(w.root, new BillStatPage);
    ASSERT_TRUE(testenv::waitUntil([&] { return loaded(w); }));
    BillStatPage* p = page(w);
    ASSERT_TRUE(p->rows()->category(0).hasSubList());
    p->openRow(0);
    SubCateStatListSheet* sub = nullptr;
    ASSERT_TRUE(testenv::waitUntil(
        [&] { return (sub = w.window->findChild<SubCateStatListSheet*>()) && sub->items().size() == 2; }));
    EXPECT_EQ(titleOf(sub), QStringLiteral("Food-子类统计"));
    const QList<CategoryStatWidget*> rows = sub->findChildren<CategoryStatWidget*>();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->options().stat.title(), "Food");
    EXPECT_DOUBLE_EQ(rows[0]->options().value, 30);
    EXPECT_DOUBLE_EQ(rows[0]->options().total, 42);
    // The sub-category's row, by keyboard, lists its bills alone.
    QTest::keyClick(rows[1], Qt::Key_Return);
    // Snacks has a single bill, so a count of 1 also shows that the parent's bill is not mixed in.
    BillListByCategorySheet* bills = waitSheet<BillListByCategorySheet>(w, 1);
    ASSERT_TRUE(bills);
    EXPECT_EQ(bills->category().name, "Snacks");
}
