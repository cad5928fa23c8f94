/*
 * Saves forty bills with categories and tags, runs BillDao::search over a table of queries and
 * compares the ids found, order included, with fixed lists. Many remarks and names come in near
 * pairs, such as under_score and underXscore, so that a wildcard taken literally or a letter
 * matched too freely shows as one id too many or too few. The wanted lists depend on the saved
 * rows and on their computed times, so a changed or added bill can alter several of them.
 */
#include "db_fixture.h"

#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "database/tag_dao.h"
#include "utils/kv.h"

// The search answers below were taken from the search as it was when every bill of a book was
// read and filtered in memory; the query that filters in SQL must give the same bills in the same
// order.
namespace bill_search_golden_test {

// A parent of -1 stands for none and makes the category level 1; with a parent it is level 2.
Category cate(qint64 id, const QString& name, qint64 parent = -1, qint64 book = -1) {
    Category c(name, 0);
    c.id = id;
    c.parentId = parent;
    c.level = parent == -1 ? 1 : 2;
    c.bookId = book;
    c.userid = "u1";
    return c;
}

Tag tag(const QString& id, const QString& name) {
    Tag t;
    t.id = id;
    t.name = name;
    t.userid = "u1";
    return t;
}

// The rows below are filled by position, so the order of the fields matters: a row stops at the
// last field that differs from its default, and a new field belongs at the end.
struct Row {
    qint64 id;
    std::optional<QString> remark;
    double money = 10;
    std::optional<qint64> cate;
    QStringList tags;
    std::optional<QString> currency; // entered in this currency, worth srcValue there
    double srcValue = 0;
    qint64 book = -1;
    qint64 asset = -1;
    int type = 0;
    int status = 1;
    QString user = "u1";
};

QList<Bill> bills() {
    const Row rows[] = {
        {1, "Coffee with Anna"},
        {2, "COFFEE beans", 25.5, 5},
        {3, "coffeehouse", 7, 6},
        {4, "Kaffee"},
        {5, "午饭 with team", 32, 2},
        {6, "晚饭", 48, 1},
        {7, "饭"},
        {8, "100% juice", 12},
        {9, "100 percent", 100},
        {10, "under_score", 1},
        {11, "underXscore"},
        {12, "path\\to\\file"},
        {13, "Ärger über Öl"},
        {14, "ärger"},
        {15, "ÉCOLE fee", 300},
        {16, "école"},
        {17, "Straße"},
        {18, "STRASSE"},
        {19, std::nullopt, 12.5, 3},
        {20, "", 12.5},
        {21, "tagged", 5, std::nullopt, {"t1"}},
        {22, "two tags", 5, std::nullopt, {"t1", "t2"}},
        {23, "other tag", 5, std::nullopt, {"t3"}},
        {24, "dollars", 70, std::nullopt, {}, "USD", 10},
        {25, "euros", 80, std::nullopt, {}, "EUR", 12.5},
        {26, "shared book coffee", 9, std::nullopt, {}, std::nullopt, 0, 7},
        {27, "deleted coffee", 9, std::nullopt, {}, std::nullopt, 0, -1, -1, 0, 0},
        {28, "account coffee", 9, std::nullopt, {}, std::nullopt, 0, -1, 4},
        {29, "income coffee", 9, 7, {}, std::nullopt, 0, -1, -1, 1},
        {30, "other user coffee", 9, std::nullopt, {}, std::nullopt, 0, -1, -1, 0, 1, "u2"},
        {31, "a.b*c", 3},
        {32, "axbxc", 3},
        {33, "[x]", 3},
        {34, "Coffee 12.5", 4},
        {35, "ﬁsh", 6},
        {36, "FISH", 6},
        {37, "ǅemal", 6},
        {38, "  spaced  ", 6},
        {39, "100", 0.5},
        {40, "zero", 0},
    };
    QList<Bill> out;
    for (const Row& r : rows) {
        Bill b;
        b.id = r.id;
        b.userid = r.user;
        b.bookId = r.book;
        // Bill 1 gets 1000 + 10 - 25 = 985, bill 2 gets 970 and bill 3 gets 1030. An id divisible
        // by 3 shares its time with the id 5 above it, as 18 and 23 do at 1180; the wanted lists
        // with the newest first then put the larger id first.
        b.time = 1000 + r.id * 10 - (r.id % 3) * 25; // times not in id order
        b.status = r.status;
        b.type = r.type;
        b.remark = r.remark;
        b.money = r.money;
        b.cateid = r.cate;
        b.assetid = r.asset;
        if (!r.tags.isEmpty()) b.ensureExtra().tagIDs = r.tags;
        // The booked amount goes into money and baseValue, the foreign one only into srcValue:
        // bill 24 has 70 and 10 USD, so a search for 10 can find it only through its currency.
        if (r.currency) {
            CurrencyExtra c;
            c.srcSymbol = r.currency;
            c.srcValue = r.srcValue;
            c.baseSymbol = QString("CNY");
            c.baseValue = r.money;
            b.setCurrencyExtra(c);
        }
        out << b;
    }
    return out;
}

class BillSearchGoldenTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        userId = "u1";
        // Category 2 is a child of 1, so "food" reaches bill 5 only with includeSubCategories.
        // Category 8 belongs to book 7 but no bill uses it, so "beans" finds nothing in that book.
        CategoryDao().saveAll({cate(1, "Food"), cate(2, "Lunch", 1), cate(3, "100% cotton"), cate(5, "Coffee shop"),
                               cate(6, "Drinks_1"), cate(7, "Salary"), cate(8, "coffee beans", -1, 7)});
        TagDao().saveAll({tag("t1", "Trip"), tag("t2", "Coffee trips"), tag("t3", "100%")});
        BillDao().saveAll(bills());
    }
};

// Keeps order and repeats, so a bill returned twice fails the comparison too.
QList<qint64> idsOf(const QList<Bill>& bills) {
    QList<qint64> out;
    for (const Bill& b : bills)
        out << b.id;
    return out;
}

// "coffee" in book -1 must leave out 26, which is in book 7, 27 with status 0 and 30 of user u2.
// With the books given as {7, -1} the wanted list goes book by book: 26 at time 1210 comes before
// 34 at 1315. A maxMoney of -1 sets no upper limit, so "c" from 25 upwards still finds bill 15
// with 300.
TEST_F(BillSearchGoldenTest, SameBillsInTheSameOrderAsTheInMemoryFilter) {
    struct Case {
        const char* name;
        BillSearchQuery query;
        bool tags;
        QList<qint64> want;
    };
    // An amount matches as a whole, a text by any part of it. "12.5" finds 19 and 20 by money, 25
    // by its 12.5 EUR and 34 by its remark; "0" finds neither the amounts of 10 nor bill 40, only
    // texts with 100 in them. Case is folded letter by letter: "ärger" finds "Ärger", but
    // "strasse" does not find "Straße", and "fish" does not find the remark written with a
    // ligature.
    const Case cases[] = {
        {"ascii word, any case", {.keyword = "coffee", .bookIds = {-1}}, false, {34, 28, 29, 3, 1, 2}},
        {"upper case keyword", {.keyword = "COFFEE", .bookIds = {-1}}, false, {34, 28, 29, 3, 1, 2}},
        {"cjk", {.keyword = "饭", .bookIds = {-1}}, false, {6, 7, 5}},
        {"cjk two characters", {.keyword = "午饭", .bookIds = {-1}}, false, {5}},
        {"percent typed", {.keyword = "%", .bookIds = {-1}}, false, {19, 8}},
        {"percent in a word", {.keyword = "100%", .bookIds = {-1}}, false, {19, 8}},
        {"underscore typed", {.keyword = "_", .bookIds = {-1}}, false, {10, 3}},
        {"underscore in a word", {.keyword = "r_s", .bookIds = {-1}}, false, {10}},
        {"backslash", {.keyword = "\\to", .bookIds = {-1}}, false, {12}},
        {"regex characters", {.keyword = "a.b*c", .bookIds = {-1}}, false, {31}},
        {"brackets", {.keyword = "[x]", .bookIds = {-1}}, false, {33}},
        {"umlaut lower finds upper", {.keyword = "ärger", .bookIds = {-1}}, false, {13, 14}},
        {"umlaut upper finds lower", {.keyword = "ÄRGER", .bookIds = {-1}}, false, {13, 14}},
        {"accented", {.keyword = "école", .bookIds = {-1}}, false, {15, 16}},
        {"sharp s", {.keyword = "straße", .bookIds = {-1}}, false, {17}},
        {"double s", {.keyword = "strasse", .bookIds = {-1}}, false, {18}},
        {"ligature", {.keyword = "fish", .bookIds = {-1}}, false, {36}},
        {"title case letter", {.keyword = "ǆemal", .bookIds = {-1}}, false, {37}},
        {"spaces", {.keyword = "  spaced", .bookIds = {-1}}, false, {38}},
        {"amount", {.keyword = "12.5", .bookIds = {-1}}, false, {34, 25, 19, 20}},
        {"amount of a currency",
         {.keyword = "10", .bookIds = {-1}},
         false,
         {39, 24, 18, 19, 16, 17, 12, 13, 14, 9, 11, 7, 8, 4, 1}},
        {"whole amount", {.keyword = "100", .bookIds = {-1}}, false, {39, 19, 9, 8}},
        {"zero amount", {.keyword = "0", .bookIds = {-1}}, false, {39, 19, 9, 8}},
        {"category name", {.keyword = "food", .bookIds = {-1}}, false, {6}},
        {"category with sub-categories",
         {.keyword = "food", .bookIds = {-1}, .includeSubCategories = true},
         false,
         {6, 5}},
        {"category name with underscore", {.keyword = "s_1", .bookIds = {-1}}, false, {3}},
        {"tag name, tags off", {.keyword = "trip", .bookIds = {-1}}, false, {}},
        {"tag name, tags on", {.keyword = "trip", .bookIds = {-1}}, true, {21, 22}},
        {"tag name with percent", {.keyword = "100%", .bookIds = {-1}}, true, {23, 19, 8}},
        {"tag filter and keyword", {.keyword = "t", .bookIds = {-1}, .tagIds = {"t2"}}, false, {22}},
        {"tag filter alone", {.bookIds = {-1}, .tagIds = {"t1", "t3"}}, false, {21, 22, 23}},
        {"amount range and keyword",
         {.keyword = "e", .minMoney = 10, .maxMoney = 50, .bookIds = {-1}},
         false,
         {18, 16, 17, 12, 13, 14, 11, 8, 4, 5, 1, 2}},
        {"min amount and keyword",
         {.keyword = "c", .minMoney = 25, .maxMoney = -1, .bookIds = {-1}},
         false,
         {15, 9, 5, 2}},
        {"types and keyword", {.keyword = "coffee", .types = {1}, .bookIds = {-1}}, false, {29}},
        {"account and keyword", {.keyword = "coffee", .bookIds = {-1}, .assetIds = {4}}, false, {28}},
        {"without account", {.keyword = "coffee", .bookIds = {-1}, .withoutAccount = true}, false, {34, 29, 3, 1, 2}},
        {"oldest first", {.keyword = "coffee", .bookIds = {-1}, .newestFirst = false}, false, {2, 1, 3, 29, 28, 34}},
        {"two books", {.keyword = "coffee", .bookIds = {7, -1}}, false, {26, 34, 28, 29, 3, 1, 2}},
        {"shared book category", {.keyword = "beans", .bookIds = {7}}, false, {}},
        {"period",
         {.keyword = "e", .allTime = false, .start = 1100, .end = 1250, .bookIds = {-1}},
         false,
         {29, 25, 21, 23, 18, 15, 16, 17, 12, 13}},
        {"no keyword", {.minMoney = 40, .maxMoney = -1, .bookIds = {-1}}, false, {24, 25, 15, 9, 6}},
        {"nothing matches", {.keyword = "xyzzy", .bookIds = {-1}}, false, {}},
    };
    for (const Case& c : cases) {
        // The cases are const, so the tag switch is set on a copy of the query.
        BillSearchQuery query = c.query;
        query.searchTags = c.tags;
        const QList<qint64> got = idsOf(BillDao().search("u1", query));
        // EXPECT does not leave the function, so the cases after a failing one still run.
        EXPECT_EQ(got, c.want) << c.name;
    }
}

} // namespace bill_search_golden_test
