/*
 * Checks how bill lists turn loose bills into rows of groups and bills, and which sums, counts and
 * positions they keep beside them. A refresh sorts the bills, cuts them into groups by day, month,
 * statement cycle or none, and fills the statistics of the list and of its groups. Later calls
 * such as append, update, remove and toggling a group change the rows in place. The home page list
 * wraps one of these lists, picks its kind from a date filter, and can derive a new list from an
 * earlier one. Most tests compare the row order as a short list of strings.
 */
#include "bean/billlist/abs_range_bill_list.h"
#include "bean/billlist/home_page_data_list.h"

#include "generated/s.h"
#include "stat_fixture.h"
#include "utils/clock.h"
#include "utils/tz_fixture.h"

#include <gtest/gtest.h>

using namespace statfx;

namespace billlist_range_test_impl {

// "G" for a group row, else the bill's id (or "P<packId>:<records>" for a pack row).
QStringList shape(const AbsRangeBillList& list) {
    QStringList out;
    for (const BillListRow& r : list.rows()) {
        // The group test has to come first, since the other branches read r.bill. A pack without a
        // record list counts as 0 records.
        if (r.isGroup())
            out << QStringLiteral("G");
        else if (r.bill->type == Bill::BaoxiaoPack)
            out << QStringLiteral("P%1:%2")
                       .arg(r.bill->packId)
                       .arg(r.bill->packBills() ? r.bill->packBills()->size() : 0);
        else
            out << QString::number(r.bill->id);
    }
    return out;
}

Bill at(int type, double money, const QDateTime& t, qint64 id) { return bill(type, money, t.toSecsSinceEpoch(), id); }

// Noon by default keeps a bill well inside its date, away from midnight and from clock changes.
// The time is local, so call this after the zone of the test is set.
QDateTime day(int y, int m, int d, int h = 12) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }

class BillListZones : public ::testing::TestWithParam<const char*> {
protected:
    // Built with the fixture, before the test body runs, so the dates made in the body are already
    // in the zone under test.
    ScopedTimeZone zone{GetParam()};
};

} // namespace billlist_range_test_impl

using namespace billlist_range_test_impl;

TEST(BillListDay, EmptyListHasNothing) {
    RangeBillListDay list;
    list.refresh({});
    EXPECT_EQ(list.size(), 0);
    EXPECT_TRUE(nonZero(list.statSet).empty());
    EXPECT_TRUE(list.groupPositions.isEmpty());
    EXPECT_TRUE(list.typeCounts.isEmpty());
    EXPECT_TRUE(list.cateStats.isEmpty());
}

TEST_P(BillListZones, DayGroupsRowsAndPositions) {
    RangeBillListDay list;
    // Handed in out of order; the list puts the newest first.
    list.refresh(
        {at(0, 10, day(2024, 3, 4, 9), 3), at(0, 20, day(2024, 3, 5, 8), 2), at(1, 50, day(2024, 3, 5, 21), 1)});
    EXPECT_EQ(shape(list), QStringList({"G", "1", "2", "G", "3"}));
    // Any time of the day finds its group: midnight of 5 March leads to row 0 and 23:00 of 4 March
    // to row 3. A day without bills gives no index.
    EXPECT_EQ(list.getGroupIndex(day(2024, 3, 5, 0).toSecsSinceEpoch()), 0);
    EXPECT_EQ(list.getGroupIndex(day(2024, 3, 4, 23).toSecsSinceEpoch()), 3);
    EXPECT_FALSE(list.getGroupIndex(day(2024, 3, 6).toSecsSinceEpoch()));
    // Positions are row numbers under a yyyymmdd key and count group rows too: the group of 4
    // March follows one group row and two bills, hence 3.
    EXPECT_EQ(list.groupPositions.value(20240305), 0);
    EXPECT_EQ(list.groupPositions.value(20240304), 3);

    QList<bool> last;
    for (const BillListRow& r : list.rows())
        if (!r.isGroup()) last << r.isLastInGroup;
    EXPECT_EQ(last, QList<bool>({false, true, true}));

    // These pointers lead into the present rows, so they are used before the refreshes below
    // rebuild the list.
    const auto* g1 = list.item(0).group;
    const auto* g2 = list.item(3).group;
    EXPECT_DOUBLE_EQ(g1->statSet.pureSpend, 20);
    EXPECT_DOUBLE_EQ(g1->statSet.pureIncome, 50);
    EXPECT_DOUBLE_EQ(g2->statSet.pureSpend, 10);
    // The list sums over both days: spend is 20 + 10 = 30, and the balance is 50 - 30 = 20.
    EXPECT_EQ(list.statSet.totalSpend(), 30);
    EXPECT_EQ(list.statSet.jieYu(), 20);
    EXPECT_EQ(list.typeCounts, (QMap<int, int>{{0, 2}, {1, 1}}));

    // Ascending order on request.
    list.refresh(list.bills(), {.sortByTimeDesc = false});
    // Bill 1 now closes its day and gets the last-row mark, which the next refresh, newest first
    // again, has to clear.
    EXPECT_EQ(shape(list), QStringList({"G", "3", "G", "2", "1"}));
    // A bill that is no longer last loses its mark.
    list.refresh(list.bills());
    EXPECT_FALSE(list.item(1).isLastInGroup);
}

TEST_P(BillListZones, DayKeysNeverCollide) {
    RangeBillListDay list;
    // Without padding, 1 November and 11 January would both read 2024111. Two digits for month and
    // day keep them apart as 20241101 and 20240111.
    list.refresh({at(0, 1, day(2024, 11, 1), 1), at(0, 1, day(2024, 1, 11), 2)});
    EXPECT_EQ(list.groupPositions.size(), 2);
    EXPECT_EQ(list.getGroupIndex(day(2024, 11, 1).toSecsSinceEpoch()), 0);
    EXPECT_EQ(list.getGroupIndex(day(2024, 1, 11).toSecsSinceEpoch()), 2);
    EXPECT_EQ(AbsRangeBillList::dayKey(day(2024, 1, 11).toSecsSinceEpoch()), 20240111);
    EXPECT_EQ(AbsRangeBillList::dayKey(day(2024, 11, 1).toSecsSinceEpoch()), 20241101);
}

TEST_P(BillListZones, DayGroupsFollowLocalMidnightAcrossClockChanges) {
    RangeBillListDay list;
    // The European clocks change on 31 March and 27 October 2024, so in such zones these days last
    // 23 and 25 hours. Bills 1 and 2, at 23:00 and midnight of one date, must still share a group,
    // while bill 3 from the evening before gets its own.
    list.refresh({at(0, 1, day(2024, 3, 31, 23), 1), at(0, 1, day(2024, 3, 31, 0), 2),
                  at(0, 1, day(2024, 3, 30, 23), 3), at(0, 1, day(2024, 10, 27, 23), 4),
                  at(0, 1, day(2024, 10, 27, 1), 5)});
    EXPECT_EQ(shape(list), QStringList({"G", "4", "5", "G", "1", "2", "G", "3"}));
}

TEST_P(BillListZones, MonthGroupsSplitAtLocalMonthEdges) {
    RangeBillListMonth list;
    // Bills 1 and 2 lie one second apart on either side of the edge between March and April and
    // must part, as must 4 and 5 at the start of March. Bill 8 shows that the year counts: March
    // 2022 does not join March 2024.
    list.refresh({bill(0, 1, localSecs(2024, 4, 1), 1), bill(0, 1, localSecs(2024, 3, 31, 23, 59, 59), 2),
                  bill(0, 1, localSecs(2024, 3, 31, 3, 30), 3), bill(0, 1, localSecs(2024, 3, 1), 4),
                  bill(0, 1, localSecs(2024, 2, 29, 23, 59, 59), 5), bill(0, 1, localSecs(2024, 10, 31, 23, 59, 59), 6),
                  bill(0, 1, localSecs(2024, 11, 1), 7), bill(0, 1, localSecs(2022, 3, 15), 8)});
    EXPECT_EQ(shape(list), QStringList({"G", "7", "G", "6", "G", "1", "G", "2", "3", "4", "G", "5", "G", "8"}));
}

INSTANTIATE_TEST_SUITE_P(Zones, BillListZones, ::testing::ValuesIn(kZonesUnderTest));

// Records fold by pack and account together. Records 1 and 2 share pack 7 and account 3 and become
// one row of 30 + 12.5 = 42.5. Record 3 is of the same pack but of account 4, so it keeps a row of
// its own.
TEST(BillListPacks, ReimbursementRecordsFoldIntoPackRows) {
    auto record = [](qint64 id, qint64 pack, qint64 account, double money, int hour) {
        Bill b = at(Bill::BaoxiaoRecord, money, day(2024, 3, 5, hour), id);
        b.packId = pack;
        b.assetid = account;
        b.descinfo = QStringLiteral("acct %1").arg(account);
        return b;
    };
    RangeBillListDay list;
    list.refresh(
        {record(1, 7, 3, 30, 20), record(2, 7, 3, 12.5, 19), record(3, 7, 4, 8, 18), at(0, 5, day(2024, 3, 5, 10), 4)});
    EXPECT_EQ(shape(list), QStringList({"G", "P7:2", "P7:1", "4"}));
    const Bill& first = *list.item(1).bill;
    EXPECT_DOUBLE_EQ(first.money, 42.5);
    EXPECT_EQ(first.assetid, 3);
    EXPECT_EQ(first.status, 1);
    // The folded row takes the time of its newest record, 20:00, which decides where it stands
    // among the other rows.
    EXPECT_EQ(first.time, day(2024, 3, 5, 20).toSecsSinceEpoch());
    EXPECT_EQ(first.descinfo, QStringLiteral("acct 3"));
    EXPECT_DOUBLE_EQ(list.item(2).bill->money, 8);
    // Folding touches the rows alone. Counts and sums still come from the records: three of them,
    // worth 30 + 12.5 + 8 = 50.5.
    EXPECT_EQ(list.typeCounts.value(Bill::BaoxiaoRecord), 3);
    EXPECT_DOUBLE_EQ(list.statSet.edBaoxiao, 50.5);
    // A pack that closes its group is drawn as the last row.
    list.refresh({record(1, 7, 3, 30, 20), record(2, 7, 3, 12.5, 19), at(0, 5, day(2024, 3, 4), 4)});
    EXPECT_EQ(shape(list), QStringList({"G", "P7:2", "G", "4"}));
    // The mark is held by the row and by the pack's bill, and both have to be set.
    EXPECT_TRUE(list.item(1).isLastInGroup);
    EXPECT_TRUE(list.item(1).bill->isLastInGroup);
}

TEST(BillListCollapse, NewGroupsAfterTheFirstStartCollapsed) {
    RangeBillListMonth list(nullptr, BillListAccount{});
    // Collapsing has to be switched on before the refresh that builds the groups.
    list.setCollapseParam();
    // The amounts are powers of two, so a sum tells which bills went into it.
    const QList<Bill> bills = {at(0, 1, day(2024, 3, 5), 1), at(0, 2, day(2024, 3, 1), 2), at(0, 4, day(2024, 2, 5), 3),
                               at(0, 8, day(2024, 1, 5), 4)};
    list.refresh(bills);
    EXPECT_EQ(shape(list), QStringList({"G", "1", "2", "G", "G"}));
    // A collapsed group hides its bill rows but keeps their sums, and the list total still covers
    // all four bills: 1 + 2 + 4 + 8 = 15.
    EXPECT_DOUBLE_EQ(list.item(3).group->statSet.pureSpend, 4);
    EXPECT_DOUBLE_EQ(list.item(4).group->statSet.pureSpend, 8);
    EXPECT_EQ(list.statSet.totalSpend(), 15);

    // Toggling changes the rows at once. The refresh after it hands in the same bills and must
    // keep February open, so the state outlives the group objects that a refresh builds.
    list.toggleGroupCollapse(*list.item(3).group);
    EXPECT_EQ(shape(list), QStringList({"G", "1", "2", "G", "3", "G"}));
    list.refresh(bills);
    EXPECT_EQ(shape(list), QStringList({"G", "1", "2", "G", "3", "G"}));
    list.toggleGroupCollapse(*list.item(0).group);
    EXPECT_EQ(shape(list), QStringList({"G", "G", "3", "G"}));
    // Forgetting the states brings back the starting rule on the next refresh: first group open,
    // the others closed.
    list.resetGroupCollapsed();
    list.refresh(bills);
    EXPECT_EQ(shape(list), QStringList({"G", "1", "2", "G", "G"}));

    // Without the collapse parameters toggling does nothing.
    RangeBillListMonth plain(nullptr, BillListAccount{});
    plain.refresh(bills);
    plain.toggleGroupCollapse(*plain.item(0).group);
    // Three month groups and four bills, all still shown.
    EXPECT_EQ(plain.size(), 7);
}

TEST(BillListChanges, AppendUpdateRemove) {
    RangeBillListDay list;
    list.refresh({at(0, 10, day(2024, 3, 5), 1)});
    // The added bill is newer than the one in the list, so it opens a new group at the top instead
    // of going to the end.
    list.append({at(0, 5, day(2024, 3, 6), 2)});
    EXPECT_EQ(shape(list), QStringList({"G", "2", "G", "1"}));
    // An unknown id is reported as false, and the rows stay as they were.
    EXPECT_FALSE(list.update(at(0, 1, day(2024, 3, 5), 99)));
    EXPECT_FALSE(list.remove(at(0, 1, day(2024, 3, 5), 99)));
    EXPECT_EQ(shape(list), QStringList({"G", "2", "G", "1"}));
    // The update finds bill 1 by its id and replaces it whole. Its new time moves it to 6 March,
    // above bill 2 at noon, and the emptied group of 5 March goes away. The total becomes 7 + 5 =
    // 12.
    EXPECT_TRUE(list.update(at(0, 7, day(2024, 3, 6, 13), 1)));
    EXPECT_EQ(shape(list), QStringList({"G", "1", "2"}));
    EXPECT_EQ(list.statSet.totalSpend(), 12);
    // Amount and time differ from the stored bill, so the id alone has to be enough to remove it.
    EXPECT_TRUE(list.remove(at(0, 0, {}, 2)));
    EXPECT_EQ(shape(list), QStringList({"G", "1"}));
    EXPECT_EQ(list.typeCounts.value(0), 1);
}

TEST(BillListAccountSums, FlowsOfTheListsAccount) {
    // The flow sums are taken from the view of this account, id 3. The same transfer is an inflow
    // or an outflow depending on which end holds that id.
    const BillListAccount card{.id = 3};
    Bill couponIn = at(Bill::Transfer, 100, day(2024, 3, 5), 1);
    // A negative fee is a coupon. On the way in, the account receives 100 + 5 = 105. On the way
    // out, it pays 100 while the transfer itself still counts as 105.
    withFee(couponIn, -5);
    couponIn.fromid = 9;
    couponIn.targetid = 3;
    Bill couponOut = couponIn;
    couponOut.id = 2;
    couponOut.fromid = 3;
    couponOut.targetid = 9;
    // A positive fee is kept apart from the amount moved: 95 is transferred, and the 5 counts as a
    // fee, as a fee outflow and as one spend.
    Bill feeOut = at(Bill::Transfer, 95, day(2024, 3, 5), 3);
    withFee(feeOut, 5);
    feeOut.fromid = 3;
    feeOut.targetid = 9;
    Bill repay = at(Bill::Repayment, 200, day(2024, 3, 5), 4);
    repay.fromid = 9;
    repay.targetid = 3;
    Bill spend = at(Bill::Spend, 40, day(2024, 3, 5), 5);
    spend.assetid = 3;
    // Paid from account 8, so it counts as spending but adds no outflow to account 3.
    Bill elsewhere = at(Bill::Spend, 60, day(2024, 3, 5), 6);
    elsewhere.assetid = 8;
    Bill refund = at(Bill::Refund, 15, day(2024, 3, 5), 7);
    refund.assetid = 3;
    Bill borrow = at(Bill::DebtBorrow, 1000, day(2024, 3, 5), 8);
    Bill interest = at(Bill::InterestSpend, 12, day(2024, 3, 5), 9);
    interest.assetid = 3; // the debt account of an interest bill

    struct Case {
        const char* name;
        Bill bill;
        // Names each field that is not zero. A sum that turns up without being listed fails the
        // case as much as a wrong one.
        std::map<std::string, double> expected;
    };
    const Case cases[] = {
        {"transfer in with coupon",
         couponIn,
         {{"transferIn", 105}, {"transfer", 105}, {"transferCount", 1}, {"coupon", 5}}},
        {"transfer out with coupon",
         couponOut,
         {{"transferOut", 100}, {"transfer", 105}, {"transferCount", 1}, {"coupon", 5}}},
        {"transfer out with fee",
         feeOut,
         {{"transferOut", 95},
          {"transfer", 95},
          {"transferCount", 1},
          {"transferFee", 5},
          {"transferFeeOut", 5},
          {"spendCount", 1}}},
        {"repayment received", repay, {{"creditHuanKuanIn", 200}, {"creditHuanKuan", 200}, {"creditHuanKuanCount", 1}}},
        {"spend from the account", spend, {{"pureSpend", 40}, {"spendCount", 1}, {"spendOut", 40}}},
        {"spend elsewhere", elsewhere, {{"pureSpend", 60}, {"spendCount", 1}}},
        {"refund received", refund, {{"refund", 15}, {"refundCount", 1}, {"refundIn", 15}}},
        {"money borrowed", borrow, {{"zhaiwuDebtIn", 1000}}},
        {"interest expense", interest, {{"zhaiwuLixiSpend", 12}, {"spendCount", 1}, {"zhaiwuLixiOutflow", 12}}},
    };
    for (const Case& c : cases) {
        // A new list for each case holds a single bill in a single group, so the list and its
        // group must show the same sums.
        RangeBillListSingleGroup list({.account = card});
        list.refresh({c.bill});
        EXPECT_EQ(nonZero(list.statSet), c.expected) << c.name;
        EXPECT_EQ(nonZero(list.item(0).group->statSet), c.expected) << c.name;
    }
}

TEST(BillListStats, CategoryAndTagStatistics) {
    auto food = std::make_shared<const Category>(QStringLiteral("Food"), 0);
    auto salary = std::make_shared<const Category>(QStringLiteral("Salary"), 1);
    Tag trip;
    trip.id = QStringLiteral("t1");
    trip.name = QStringLiteral("Trip");
    auto tagged = [&](int type, double money, qint64 id, std::shared_ptr<const Category> cat, qint64 cateId,
                      bool withTag) {
        Bill b = at(type, money, day(2024, 3, 5), id);
        b.category = std::move(cat);
        b.cateid = cateId;
        if (withTag) b.setTagList(QList<Tag>{trip});
        return b;
    };
    // Of 100 laid out, 70 came back, so this bill counts as a spend of 30 under its own type,
    // apart from the plain spends of the same category 11.
    Bill part = tagged(Bill::Baoxiao, 100, 4, food, 11, false);
    withReimbursements(part, {70});

    // The flag turns on the tag statistics, which the list without it further down leaves empty.
    RangeBillListDay list(true);
    list.refresh({tagged(0, 20, 1, food, 11, true), tagged(0, 30, 2, food, 11, true),
                  tagged(1, 500, 3, salary, 21, true), part, tagged(0, 9, 5, nullptr, 11, false)});
    // The lookup by value adds nothing to the map, while the square brackets below would create a
    // missing entry. So presence is checked first.
    ASSERT_TRUE(list.cateStats.value(0).contains(11));
    EXPECT_DOUBLE_EQ(list.cateStats[0][11].statSet.pureSpend, 50); // a bill without a category record is left out
    EXPECT_EQ(list.cateStats[0][11].statSet.spendCount, 2);
    EXPECT_EQ(list.cateStats[0][11].title(), QStringLiteral("Food"));
    EXPECT_DOUBLE_EQ(list.cateStats[1][21].statSet.pureIncome, 500);
    EXPECT_DOUBLE_EQ(list.cateStats[5][11].statSet.pureSpend, 30);

    ASSERT_TRUE(list.tagStats.value(0).contains("t1"));
    // Bills 1 and 2 carry the tag, 20 + 30 = 50. The tagged income is kept under its own type, not
    // mixed into this sum.
    EXPECT_DOUBLE_EQ(list.tagStats[0]["t1"].statSet.pureSpend, 50);
    EXPECT_EQ(list.tagStats[0]["t1"].statSet.spendCount, 2);
    EXPECT_DOUBLE_EQ(list.tagStats[1]["t1"].statSet.pureIncome, 500);

    RangeBillListDay noTags;
    noTags.refresh(list.bills());
    EXPECT_TRUE(noTags.tagStats.isEmpty());
    EXPECT_EQ(noTags.typeCounts, list.typeCounts);
}

TEST(BillListCredit, GroupsByStatementCycle) {
    ScopedTimeZone zone("Europe/Berlin");
    const BillListAccount card{.id = 3, .statedate = 5, .hasCredit = true};
    RangeBillListCredit list(nullptr, card);
    // Bills 2 and 3, on 5 March and 6 February, are the last and first day of one cycle and share
    // a group. Bill 1, a day after the statement day, starts the next one. Bill 4 has the same day
    // and month as bill 2 but lies a year back, so it stands alone.
    list.refresh({at(0, 1, day(2024, 3, 6), 1), at(0, 1, day(2024, 3, 5), 2), at(0, 1, day(2024, 2, 6), 3),
                  at(0, 1, day(2023, 3, 5), 4)});
    EXPECT_EQ(shape(list), QStringList({"G", "1", "G", "2", "3", "G", "4"}));
    // The list hands out plain groups, and the cast relies on a credit list building credit
    // groups.
    const auto* g = static_cast<const BillGroupCredit*>(list.item(0).group);
    EXPECT_EQ(g->statedate, 5);
    // The account does not set this, so the group takes over the default, with the statement day
    // inside the closing cycle.
    EXPECT_TRUE(g->statein);
    EXPECT_EQ(g->getDateRange(), QStringLiteral("03/06 - 04/05"));

    const BillListAccount endOfMonth{.id = 4, .statedate = 31, .hasCredit = true};
    RangeBillListCredit monthly(nullptr, endOfMonth);
    monthly.refresh({at(0, 1, day(2024, 3, 10), 1)});
    EXPECT_EQ(static_cast<const BillGroupCredit*>(monthly.item(0).group)->getDateRange(),
              QStringLiteral("03/01 - 03/31"));
}

TEST(BillListKinds, DebtAndSingleListsHaveOneGroup) {
    const QList<Bill> bills = {at(0, 1, day(2024, 3, 6), 1), at(0, 1, day(2023, 1, 5), 2)};
    RangeBillListDebt debt(nullptr, BillListAccount{.id = 5, .currency = QStringLiteral("USD")});
    debt.refresh(bills);
    EXPECT_EQ(shape(debt), QStringList({"G", "1", "2"}));
    EXPECT_EQ(debt.currency, QStringLiteral("USD"));
    EXPECT_EQ(debt.item(0).group->currency, QStringLiteral("USD"));
    RangeBillListSingleGroup single;
    single.refresh(bills);
    // The second refresh must replace the rows of the first, not add to them.
    single.refresh(bills);
    EXPECT_EQ(shape(single), QStringList({"G", "1", "2"}));
    // Built without an account, the list has no currency to pass on.
    EXPECT_FALSE(single.currency);
}

TEST(HomePageData, ListKindFollowsThePeriod) {
    ScopedTimeZone zone("Asia/Shanghai");
    // The clock stands in June, so the March bills are neither today nor of the last days.
    Clock::setFixed(day(2024, 6, 1));
    const QList<Bill> bills = {at(0, 10, day(2024, 3, 5), 1), at(1, 25, day(2024, 3, 2), 2)};

    // A month filter gives day groups. Before the first refresh the list is usable and empty, with
    // sums of 0. After it, two days with one bill each make four rows.
    HomePageDataList month(DateFilter::create(2024, {.month = 3}));
    EXPECT_TRUE(month.isEmpty());
    EXPECT_EQ(month.totalSpend(), 0);
    month.refresh(bills, month.dateFilter);
    EXPECT_EQ(month.size(), 4);
    EXPECT_TRUE(month.item(0).group->getTitle().startsWith(QStringLiteral("03.05 ")));
    EXPECT_EQ(month.totalSpend(), 10);
    EXPECT_EQ(month.totalIncome(), 25);
    EXPECT_EQ(month.getYuE(), 15);

    // A whole year is grouped by month: one group for March and two bills make three rows.
    HomePageDataList year(DateFilter::create(2024));
    year.refresh(bills, year.dateFilter);
    EXPECT_EQ(year.size(), 3);
    EXPECT_NE(dynamic_cast<const BillGroupMonth*>(year.item(0).group), nullptr);

    // A free range gives day groups again, but with the year in the title.
    DateFilter range;
    range.setTimeRangeFilter(day(2024, 1, 1), day(2024, 3, 31));
    HomePageDataList custom(range);
    custom.refresh(bills, range);
    EXPECT_TRUE(custom.item(0).group->getTitle().startsWith(QStringLiteral("2024.03.05 ")));

    EXPECT_FALSE(custom.update(std::nullopt));
    EXPECT_FALSE(custom.update(at(0, 1, day(2024, 3, 5), 77)));
    // The new bill falls on a day of its own, so it brings a group row along: 4 rows become 6, and
    // removing it takes both away.
    EXPECT_TRUE(custom.append(at(0, 5, day(2024, 3, 6), 3)));
    EXPECT_EQ(custom.size(), 6);
    EXPECT_TRUE(custom.remove(at(0, 5, day(2024, 3, 6), 3)));
    EXPECT_EQ(custom.size(), 4);
}

TEST(HomePageData, AListGrownByABillSharesTheEarlierBillsAndGroupsAsAFreshListDoes) {
    ScopedTimeZone zone("Europe/Berlin");
    Clock::setFixed(day(2024, 6, 1));
    const DateFilter march = DateFilter::create(2024, {.month = 3});
    const QList<Bill> bills = {at(0, 10, day(2024, 3, 30), 1), at(1, 25, day(2024, 3, 20), 2),
                               at(0, 7.5, day(2024, 3, 20, 9), 3), at(0, 4, day(2024, 3, 2), 4)};
    // The grown lists below keep a pointer to this list, so it has to outlive them.
    HomePageDataList from(march);
    from.refresh(bills, march);
    const struct {
        const char* name;
        // The cases cover the ends, a day that exists, a gap between days and a tie in time, where
        // the bill must land in the same place as in a list built from scratch.
        Bill added;
    } cases[] = {
        {"newest", at(0, 3, day(2024, 3, 31), 10)},
        {"into a day", at(1, 3, day(2024, 3, 20, 10), 11)},
        {"a new day between", at(0, 3, day(2024, 3, 15), 12)},
        {"oldest", at(0, 3, day(2024, 3, 1), 13)},
        {"the same time as another", at(0, 3, day(2024, 3, 20), 14)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<HomePageDataList> grown = HomePageDataList::withBill(from, c.added);
        HomePageDataList fresh(march);
        // Works on a copy, so that the list of four bills stays as it is for the next case and for
        // the count of shared bills.
        fresh.refresh(QList<Bill>(bills) << c.added, march);
        EXPECT_EQ(shape(*grown->billList), shape(*fresh.billList));
        EXPECT_EQ(grown->totalSpend(), fresh.totalSpend());
        EXPECT_EQ(grown->totalIncome(), fresh.totalIncome());
        for (int i = 0; i < grown->size(); ++i)
            if (grown->item(i).isGroup()) EXPECT_EQ(grown->item(i).group->getTotal(), fresh.item(i).group->getTotal());
        EXPECT_EQ(grown->grownFrom, &from);
        EXPECT_EQ(grown->addedBill->id, c.added.id);
        EXPECT_TRUE(grown->contains(c.added.id));
        EXPECT_FALSE(from.contains(c.added.id));
        // The earlier bills are the same objects, not copies.
        int shared = 0;
        // Compares addresses over all pairs. The four earlier bills match once each, and the added
        // bill matches none.
        grown->billList->forEachBill(
            [&](const Bill& b) { from.billList->forEachBill([&](const Bill& o) { shared += &o == &b; }); });
        EXPECT_EQ(shared, bills.size());
    }

    // Marked synced: the same rows and figures, the named waiting bills synced, the others as
    // they were; nothing to mark gives no list.
    QList<Bill> waiting = bills;
    for (Bill& b : waiting)
        b.status = Bill::Synced;
    waiting[1].status = Bill::Changed;
    waiting[2].status = Bill::Changed;
    HomePageDataList unsynced(march);
    unsynced.refresh(waiting, march);
    // Bill 2 is waiting and gets marked. Id 77 is in no row and is passed over without failing the
    // call.
    const std::shared_ptr<HomePageDataList> marked = HomePageDataList::withSynced(unsynced, {2, 77});
    ASSERT_TRUE(marked);
    EXPECT_EQ(shape(*marked->billList), shape(*unsynced.billList));
    EXPECT_EQ(marked->totalSpend(), unsynced.totalSpend());
    EXPECT_EQ(marked->grownFrom, &unsynced);
    EXPECT_FALSE(marked->addedBill);
    QMap<qint64, int> status, before;
    marked->billList->forEachBill([&](const Bill& b) { status[b.id] = b.status; });
    unsynced.billList->forEachBill([&](const Bill& b) { before[b.id] = b.status; });
    EXPECT_EQ(status, (QMap<qint64, int>{{1, Bill::Synced}, {2, Bill::Synced}, {3, Bill::Changed}, {4, Bill::Synced}}));
    // The earlier list still shows bill 2 as changed, so marking must work on a new bill object
    // and not on the shared one.
    EXPECT_EQ(before.value(2), Bill::Changed);
    // Bills 1 and 4 are synced already, so there is nothing to change and the result is null.
    EXPECT_FALSE(HomePageDataList::withSynced(unsynced, {1, 4}));
    Clock::reset();
}
