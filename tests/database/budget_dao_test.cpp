/*
 * Checks how stored budgets are selected for a period, filled with the spending of that period's
 * bills, and replaced as a set. The helpers build categories, budgets and bills for user u1 in
 * June 2024 unless told otherwise, and the fixture stores a small category tree before each test.
 * Reading goes from the stored budgets through the matching bills to used amounts and counts,
 * first per category and then for the total. The saving tests look at the raw rows afterwards to
 * see what was replaced, dropped as a duplicate or kept after an error.
 */
#include "db_fixture.h"

#include "bean/book.h"
#include "bean/filter/date_filter.h"
#include "core/book_manager.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "database/user_budget_dao.h"

namespace budget_dao_test_impl {

// A parent of -1 marks a first-level category. With a parent given the level becomes 2, so level
// and parent always agree.
Category budgetCategory(qint64 id, qint64 parent = -1) {
    Category c(QStringLiteral("c%1").arg(id), 0);
    c.id = id;
    c.parentId = parent;
    c.level = parent == -1 ? 1 : 2;
    c.bookId = -1;
    c.userid = "u1";
    return c;
}

// The defaults describe a monthly budget of u1 in book -1 for June 2024. The typeinfo text
// "2024,6" is what ties a budget to its period, so a test moves a budget to May by passing
// "2024,5".
UserBudget storedBudget(qint64 id, int flag, std::optional<qint64> cateid, double money, qint64 createtime = 1,
                        const QString& user = "u1", qint64 book = -1, const QString& typeinfo = "2024,6") {
    UserBudget b(book, flag, UserBudget::Month, typeinfo, user, money);
    b.budgetId = id;
    b.cateid = cateid;
    b.createtime = createtime;
    return b;
}

// One hour past local midnight of the given day. juneDay(1) - 7200 is therefore 23:00 on 31 May,
// just outside the month.
qint64 juneDay(int day) { return QDate(2024, 6, day).startOfDay().toSecsSinceEpoch() + 3600; }

Bill budgetBill(qint64 id, int type, double money, std::optional<qint64> cateid, qint64 time = juneDay(10)) {
    Bill b;
    b.id = id;
    b.userid = "u1";
    b.type = type;
    b.money = money;
    b.cateid = cateid;
    b.time = time;
    b.status = 1;
    return b;
}

// Returns a pointer into the given list, so the list must outlive it, or null if nothing matches.
// For the total budget the category is ignored.
const UserBudget* findBudget(const QList<UserBudget>& list, int flag, std::optional<qint64> cateid = std::nullopt) {
    for (const UserBudget& b : list) {
        if (b.flag == flag && (flag == UserBudget::Total || b.cateid == cateid)) return &b;
    }
    return nullptr;
}

} // namespace budget_dao_test_impl

using namespace budget_dao_test_impl;

class BudgetDaoTest : public DbTest {
protected:
    // The base SetUp runs first because it closes the shared connection that the category save
    // then uses. The tree is category 1 with its child 2, plus category 3 on its own.
    void SetUp() override {
        DbTest::SetUp();
        userId = "u1";
        CategoryDao().saveAll({budgetCategory(1), budgetCategory(2, 1), budgetCategory(3)});
        june2024 = DateFilter::newMonthFilter({.month = 6, .year = 2024});
        book = Book(-1, "u1");
    }
    QList<UserBudget> list() const { return UserBudgetDao().listByDateFilter("u1", book, june2024); }

    UserBudgetDao dao;
    DateFilter june2024;
    Book book;
};

TEST_F(BudgetDaoTest, UseCountsSubCategoriesForTheirParentAndFeesForTheTotal) {
    dao.saveAll({storedBudget(10, UserBudget::Total, std::nullopt, 1000),
                 storedBudget(11, UserBudget::ForCategory, 1, 300), storedBudget(12, UserBudget::ForCategory, 2, 100),
                 storedBudget(13, UserBudget::ForCategory, 3, 50),
                 storedBudget(14, UserBudget::ForCategory, 99, 70)}); // its category is unknown

    // Of a transfer only the fee counts against the total budget, so this one adds 2 and not 500.
    Bill transfer = budgetBill(2, Bill::Transfer, 500, std::nullopt);
    transfer.setFeeOrCoupon(2);
    // Flag 2 keeps a bill out of the used amounts. Its 20 shows up in totalFlagBudget instead.
    Bill notInBudget = budgetBill(3, Bill::Spend, 20, 3);
    notInBudget.setFlag(2);
    BillDao().saveAll({budgetBill(1, Bill::Spend, 30, 2), transfer, notInBudget, budgetBill(4, Bill::Income, 100, 3),
                       budgetBill(5, Bill::Spend, 0.1, 3), budgetBill(6, Bill::Spend, 0.2, 3),
                       budgetBill(7, Bill::Spend, 9, 2, juneDay(1) - 7200)}); // May

    const QList<UserBudget> result = list();
    // Five budgets were stored, but the one for the unknown category 99 is left out of the result,
    // and the total budget comes first.
    ASSERT_EQ(result.size(), 4);
    EXPECT_EQ(result.first().flag, UserBudget::Total);
    EXPECT_FALSE(findBudget(result, UserBudget::ForCategory, 99));

    const UserBudget* sub = findBudget(result, UserBudget::ForCategory, 2);
    const UserBudget* parent = findBudget(result, UserBudget::ForCategory, 1);
    const UserBudget* other = findBudget(result, UserBudget::ForCategory, 3);
    ASSERT_TRUE(sub && parent && other);
    EXPECT_DOUBLE_EQ(sub->used, 30);
    EXPECT_EQ(sub->count, 1);
    // Category 1 has no bill of its own here. Its 30 is the bill of sub-category 2, and the 9 from
    // 31 May is in neither budget.
    EXPECT_DOUBLE_EQ(parent->used, 30);
    EXPECT_EQ(parent->count, 1);
    // The flagged bill counts as a bill of its category but adds nothing; income adds nothing.
    EXPECT_NEAR(other->used, 0.3, 1e-9);
    // The three are the flagged bill of 20 and the spends of 0.1 and 0.2; the income of 100 is not
    // among them.
    EXPECT_EQ(other->count, 3);

    const UserBudget* total = findBudget(result, UserBudget::Total);
    EXPECT_EQ(total->used, 32.3); // 30 + 2 + 0.1 + 0.2, rounded once per step
    EXPECT_EQ(total->count, 4);
    EXPECT_EQ(total->totalFlagBudget, 20);
    // First-level budgets and sub-budgets without a parent budget; the unknown category not.
    EXPECT_DOUBLE_EQ(total->totalCateLimit, 350);
    // 30 from category 1 plus 0.3 from category 3. The 30 of category 2 is already inside its
    // parent's figure and must not be added twice.
    EXPECT_NEAR(total->totalCateUsed, 30.3, 1e-9);
}

TEST_F(BudgetDaoTest, PeriodBookAndUserSelectTheStoredBudgets) {
    // Only budget 1 fits user u1, book -1 and June at once. The others differ in the user, the
    // period or the book.
    dao.saveAll({storedBudget(1, UserBudget::Total, std::nullopt, 10, 1, "u1"),
                 storedBudget(2, UserBudget::ForCategory, 1, 10, 1, "u2"), // another user's local book
                 storedBudget(3, UserBudget::ForCategory, 3, 10, 1, "u1", -1, "2024,5"),
                 storedBudget(4, UserBudget::ForCategory, 1, 10, 1, "u1", 8),
                 storedBudget(5, UserBudget::ForCategory, 3, 10, 1, "u2", 8)});
    QList<qint64> ids;
    for (const UserBudget& b : list())
        ids << *b.budgetId;
    EXPECT_EQ(ids, (QList<qint64>{1}));

    ids.clear();
    for (const UserBudget& b : dao.listByDateFilter("u1", Book(8, "u2"), june2024))
        ids << *b.budgetId;
    EXPECT_EQ(ids, (QList<qint64>{4, 5})); // a shared book lists every member's budgets

    DateFilter range;
    // The range covers the same days as june2024, yet no stored monthly budget is matched to it.
    range.setTimeRangeFilter(QDateTime(QDate(2024, 6, 1), QTime()), QDateTime(QDate(2024, 6, 30), QTime()));
    EXPECT_TRUE(dao.listByDateFilter("u1", book, range).isEmpty());
}

TEST_F(BudgetDaoTest, CategoryBudgetStatIncludesSubCategories) {
    Bill flagged = budgetBill(3, Bill::Spend, 5, 1);
    flagged.setFlag(2);
    BillDao().saveAll({budgetBill(1, Bill::Spend, 30, 2), budgetBill(2, Bill::Spend, 12.5, 1), flagged,
                       budgetBill(4, Bill::Spend, 7, 3)});
    UserBudget b = storedBudget(1, UserBudget::ForCategory, 1, 100);
    // A leftover value, set to show that loading the statistics resets this field to 0.
    b.totalCateUsed = 9;
    dao.loadCateBudgetStat("u1", BookManager::instance().currentBook(), june2024, b);
    // 30 from sub-category 2 plus 12.5 from category 1 itself. The flagged 5 raises the count to 3
    // but not the amount, and the bill of category 3 stays out.
    EXPECT_DOUBLE_EQ(b.used, 42.5);
    EXPECT_EQ(b.count, 3);
    EXPECT_EQ(b.totalCateUsed, 0);
}

TEST_F(BudgetDaoTest, SavingKeepsOneBudgetPerKeyAndReplacesOnlyThatPeriod) {
    dao.saveAll({storedBudget(1, UserBudget::Total, std::nullopt, 10, 1, "u2"), // replaced: rows of every user
                 storedBudget(2, UserBudget::Total, std::nullopt, 10, 1, "u1", -1, "2024,5")});
    // The fixture does not store category 7. It travels attached to the budget, and saving the
    // budget is expected to store it as well.
    UserBudget withCategory = storedBudget(23, UserBudget::ForCategory, 7, 5, 100);
    Category seven = budgetCategory(7);
    withCategory.category = std::make_shared<const Category>(seven);
    // One budget survives per key, the one with the latest createtime. Among the totals 21 beats
    // 20 (200 against 100) and 22 loses the tie; for category 7 budget 23 beats 24 (100 against
    // 50). Budget 25 has an unknown flag and is dropped despite its late time.
    ASSERT_TRUE(
        dao.saveBudgetList(-1, june2024,
                           {storedBudget(20, UserBudget::Total, std::nullopt, 1, 100),
                            storedBudget(21, UserBudget::Total, std::nullopt, 2, 200),
                            storedBudget(22, UserBudget::Total, std::nullopt, 3, 200), // equal time: first stays
                            withCategory, storedBudget(24, UserBudget::ForCategory, 7, 6, 50),
                            storedBudget(25, 3, 3, 6, 500)})); // no known kind
    QList<qint64> ids;
    for (const UserBudget& b : dao.listAll({}, {}, {.orderCols = {{"budgetid", true}}}))
        ids << *b.budgetId;
    // Budget 2 belongs to May and is untouched, while budget 1 was June's and is gone.
    EXPECT_EQ(ids, (QList<qint64>{2, 21, 23}));
    EXPECT_TRUE(CategoryDao().findById(7));

    // A period with no type info deletes nothing.
    ASSERT_TRUE(dao.saveBudgetList(-1, DateFilter(), {}));
    EXPECT_EQ(count("SELECT count(*) FROM user_budget"), 3);
}

TEST_F(BudgetDaoTest, AFailingBudgetKeepsTheStoredOnes) {
    dao.saveAll({storedBudget(1, UserBudget::Total, std::nullopt, 10)});
    UserBudget broken = storedBudget(31, UserBudget::ForCategory, 3, 10);
    broken.userid.reset(); // userid is NOT NULL
    // Budget 30 is valid and comes before the broken one, so the save fails partway. The counts
    // below show that neither the removal of budget 1 nor the insert of 30 remains.
    EXPECT_THROW(dao.saveBudgetList(-1, june2024, {storedBudget(30, UserBudget::Total, std::nullopt, 20), broken}),
                 zdb::SqlError);
    EXPECT_EQ(count("SELECT count(*) FROM user_budget WHERE budgetid=1"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM user_budget"), 1);
}
