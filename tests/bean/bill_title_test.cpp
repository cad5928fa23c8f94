/*
 * Checks what a list of bills shows: the titles, the image addresses and the sort orders. Titles
 * come from the type, the category and the number of packed records, and getTitle gathers these
 * from the bill before they are turned into text. The sort tests reorder a list in place and
 * compare the ids, so ties are visible as well.
 */
#include "bean/bill.h"
#include "utils/app_config.h"

#include <gtest/gtest.h>

namespace bill_title_test_impl {

TEST(BillTitle, ByTypeCategoryAndPack) {
    Category food("Food", 0);
    Category lunch("Lunch", 0);
    // Level 2 makes this a child category, and only then is the parent's name put in front, as in
    // Food-Lunch. Food itself ignores the parent name it is given.
    lunch.level = 2;
    lunch.parentId = 5;
    struct Case {
        int type;
        const Category* category;
        // The count is shown only above one: 3 gives (3), while 1 and -1 leave the title bare.
        int packCount;
        QString parent;
        bool withCategory;
        QString want;
    } cases[] = {
        {22, nullptr, 3, "", true, "Reimb. record(3)"}, {22, nullptr, 1, "", true, "Reimb. record"},
        {22, nullptr, -1, "", true, "Reimb. record"},   {0, &food, -1, "", true, "Food"},
        {0, &food, -1, "", false, "Expense"},           {5, &food, -1, "", true, "Reimb.-Food"},
        {20, &food, -1, "", true, "Refund-Food"},       {0, &lunch, -1, "Food", true, "Food-Lunch"},
        {0, &food, -1, "Other", true, "Food"},          {2, &food, -1, "", true, "Transfer"},
        {21, &food, -1, "", true, "Reimb. record"},     {-1, nullptr, -1, "", true, "All"},
        {-2, nullptr, -1, "", true, "Other"},           {1, nullptr, -1, "", true, "Income"},
        {6, nullptr, -1, "", true, "Debt - Borrow"},    {15, nullptr, -1, "", true, "Other"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Bill::getBillTitle(c.type, {.category = c.category,
                                              .packCount = c.packCount,
                                              .parentCategoryName = c.parent,
                                              .withCategory = c.withCategory}),
                  c.want)
            << c.type;
    }

    Bill pack;
    pack.type = 22;
    // No count is passed here; getTitle takes it from the three attached records.
    pack.editSide().packBills = QList<Bill>{Bill(), Bill(), Bill()};
    EXPECT_EQ(pack.getTitle(), "Reimb. record(3)");
}

TEST(BillImages, AddressesOfKeys) {
    const QString host = AppConfig::string("bill_image_host");
    // The key is appended directly to the host, so the closing slash has to come from the
    // configuration.
    ASSERT_TRUE(host.startsWith("http://") && host.endsWith("/"));
    // The ending _hg in the key selects another pair of image styles than a plain key gets; the
    // flag picks the small one of each pair.
    EXPECT_EQ(Bill::getImageUrls("a_hg", false), host + "a_hg!huge");
    EXPECT_EQ(Bill::getImageUrls("a_hg", true), host + "a_hg!hugesm240");
    EXPECT_EQ(Bill::getImageUrls("k", false), host + "k!webporigin");
    EXPECT_EQ(Bill::getImageUrls("k", true), host + "k!webpsmall240");
    // A full address is returned as it is, without host or style, and an empty key gives no
    // address at all.
    EXPECT_EQ(Bill::getImageUrls("https://x/y.png", true), "https://x/y.png");
    EXPECT_FALSE(Bill::getImageUrls("", true));
}

Bill titledBill(qint64 id, qint64 time, qint64 packId = -1, double money = 0) {
    Bill b;
    b.id = id;
    b.time = time;
    b.packId = packId;
    b.money = money;
    return b;
}

QList<qint64> ids(const QList<Bill>& bills) {
    QList<qint64> out;
    for (const Bill& b : bills)
        out.append(b.id);
    return out;
}

TEST(BillSort, TimeMoneyAndSourceOrders) {
    QList<Bill> bills{titledBill(1, 100), titledBill(2, 100), titledBill(3, 200), titledBill(4, 100, 9)};
    Bill::sortByTime(bills);
    // The newest comes first, and the three bills at time 100 follow with the higher id first.
    // Ascending order turns the ties round too, so it is the exact reverse.
    EXPECT_EQ(ids(bills), (QList<qint64>{3, 4, 2, 1}));
    Bill::sortByTime(bills, false);
    EXPECT_EQ(ids(bills), (QList<qint64>{1, 2, 4, 3}));
    QList<Bill> none;
    Bill::sortByTime(none);
    EXPECT_TRUE(none.isEmpty());

    QList<Bill> byMoney{titledBill(1, 100, -1, 5), titledBill(2, 300, -1, 7), titledBill(3, 200, -1, 5)};
    Bill::sortByMoney(byMoney);
    // The two bills of 5 are ordered by time, the later one first, so 3 stands before 1.
    EXPECT_EQ(ids(byMoney), (QList<qint64>{2, 3, 1}));

    auto record = [](qint64 id, qint64 time, qint64 source) {
        Bill b = titledBill(id, time);
        b.type = 21;
        b.ensureExtra().bxsid = source;
        return b;
    };
    // 1700000000001 and ...002 are the creation times of the source bills; equal prefixes tie.
    QList<Bill> records{record(1, 500, 1700000000001123456LL), record(2, 100, 1700000000002100000LL),
                        record(3, 900, 1700000000001199999LL)};
    Bill::sortBySourceBillTimeDesc(records);
    // Only the leading 13 digits of the source id count. Records 1 and 3 tie on them and keep
    // their input order, although 3 has the later time and the larger source id.
    EXPECT_EQ(ids(records), (QList<qint64>{2, 1, 3}));
}

} // namespace bill_title_test_impl
