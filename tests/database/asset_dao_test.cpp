/*
 * Checks how assets, and the groups, types, banks and snapshots around them, are stored and read
 * back in the fixture's test database. Small builders make rows that differ in what a case needs;
 * a test saves them, reads them through a DAO and compares the ids in order, so one comparison
 * covers both the choice of rows and their sorting. The list of grace periods depends on the
 * current date, so its test pins the clock and the fixture's TearDown releases it. The grace day
 * arithmetic itself is tested without a database, with the dates passed in.
 */
#include "db_fixture.h"

#include "database/asset_dao.h"
#include "database/asset_group_dao.h"
#include "database/asset_snapshot_dao.h"
#include "database/asset_type_dao.h"
#include "database/bank_dao.h"
#include "database/grace_period_dao.h"
#include "database/installment_dao.h"
#include "utils/clock.h"

#include <algorithm>

namespace asset_dao_test_impl {

// The id doubles as the creation time, so a higher id means a newer asset; the debt lists, which
// come newest first, are checked on that basis.
Asset assetRow(qint64 id, int type, int status = Asset::Shown, const QString& user = "u1") {
    Asset a(user);
    a.id = id;
    a.name = QStringLiteral("asset %1").arg(id);
    a.icon = QStringLiteral("i");
    a.type = type;
    a.status = status;
    a.createtime = id;
    a.currency = QStringLiteral("CNY");
    return a;
}

// Sets a CreditInfo even when no shareId is given, so a test can write through creditInfo-> at
// once. shareId is the id of the card whose limit this card uses.
Asset cardRow(qint64 id, double money, std::optional<qint64> shareId = std::nullopt) {
    Asset a = assetRow(id, Asset::Credit);
    a.money = money;
    a.creditInfo = CreditInfo();
    a.creditInfo->shareid = shareId;
    return a;
}

// No period of the three is paid yet, so the whole sum is still owed; SharedLimitGroups relies on
// that for its total.
Installment planRow(qint64 id, qint64 assetId, double money, const QString& user = "u1") {
    Installment p;
    p.id = id;
    p.userid = user;
    p.assetid = assetId;
    p.totalcount = 3;
    p.count = 0;
    p.totalmoney = money;
    p.money = money;
    p.status = Installment::InProgress;
    p.data = InstallmentData();
    return p;
}

QList<qint64> assetIds(const QList<Asset>& list) {
    QList<qint64> out;
    for (const Asset& a : list)
        out << a.id;
    return out;
}

} // namespace asset_dao_test_impl

using namespace asset_dao_test_impl;

class AssetDaoTest : public DbTest {
protected:
    // "u1" is also the default owner in assetRow() and planRow(). Calls such as
    // loadGracePeriodList() are given no user id.
    void SetUp() override {
        DbTest::SetUp();
        userId = "u1";
    }
    // GoogleTest calls this after a failed ASSERT too, so a clock pinned in a test body does not
    // leak into the next test.
    void TearDown() override {
        Clock::reset();
        DbTest::TearDown();
    }
    AssetDao dao;
};

// Status -1 takes shown and hidden assets alike. Asset 9 belongs to u2 and must not turn up in any
// case.
TEST_F(AssetDaoTest, ListAllAssetsConditions) {
    Asset counted = assetRow(6, Asset::DebtLoan);
    Asset notCounted = assetRow(7, Asset::DebtLoan);
    notCounted.incount = 0;
    Asset cash = assetRow(1, Asset::Cash);
    // This row tells the two counted-in cases apart: it is listed as long as the flag has no
    // effect ({1, 3}) and drops out once withDebtLoan is set as well ({3, 6}).
    cash.incount = 0;
    dao.saveAll({assetRow(3, Asset::Credit), cash, assetRow(2, Asset::Cash, Asset::Hidden), counted, notCounted,
                 assetRow(9, Asset::Cash, Asset::Shown, "u2")});

    struct Case {
        int status;
        AssetListOptions options;
        QList<qint64> want;
    };
    const QList<Case> cases{
        {-1, {}, {1, 2, 3}},
        {-1, {.withDebtLoan = true}, {1, 2, 3, 6, 7}},
        {0, {.incountFlag = 1}, {1, 3}}, // the counted-in flag needs withDebtLoan
        {0, {.incountFlag = 1, .withDebtLoan = true}, {3, 6}},
        {-1, {.type = int(Asset::Cash)}, {1, 2}},
        {2, {}, {2}},
    };
    // The message gives just the status, which several cases share; the wanted ids in the failure
    // output tell which case it was.
    for (const Case& c : cases)
        EXPECT_EQ(assetIds(dao.listAllAssets("u1", c.status, c.options)), c.want) << "status " << c.status;
}

TEST_F(AssetDaoTest, ListsFollowTheAssetAndDebtOrders) {
    Asset a = assetRow(1, Asset::Cash), b = assetRow(2, Asset::Cash), c = assetRow(3, Asset::Invest),
          d = assetRow(4, Asset::Cash);
    a.sort = 2;
    b.sort = 1;
    d.sort = 1;
    d.stype = 11; // same type and sort: the lower sub type first
    Asset debt1 = assetRow(10, Asset::DebtLoan), debt2 = assetRow(11, Asset::DebtLoan),
          loan = assetRow(12, Asset::DebtLoan);
    Asset doneDebt = assetRow(13, Asset::DebtLoan, Asset::Finished);
    // The loop goes over pointers because a braced list of the assets themselves would hold
    // copies, and the saved variables would keep their old sub type.
    for (Asset* x : {&debt1, &debt2, &doneDebt})
        x->stype = Asset::Debt;
    loan.stype = Asset::Loan;
    dao.saveAll({a, b, c, d, debt1, debt2, loan, doneDebt});

    // Assets 4, 2 and 1 share a type and come before 3, whose sort was not set, so the type ranks
    // before the sort. Among the three, sort 1 precedes sort 2, which puts asset 1 behind 4 and 2.
    EXPECT_EQ(assetIds(dao.listAllAssets("u1", 0)), (QList<qint64>{4, 2, 1, 3}));
    EXPECT_EQ(assetIds(dao.listDebtLoan("u1", true, false)), (QList<qint64>{11, 10})); // newest first
    // The last argument chooses between open and finished debts: 13 appears here and is absent
    // from the list above.
    EXPECT_EQ(assetIds(dao.listDebtLoan("u1", true, true)), (QList<qint64>{13}));
    EXPECT_EQ(assetIds(dao.listDebtLoan("u1", false, false)), (QList<qint64>{12}));
    EXPECT_EQ(assetIds(dao.listBySType("u1", Asset::Loan)), (QList<qint64>{12}));

    // The position in the list becomes the new sort, whatever the passed assets hold: asset 1 goes
    // from 2 to 1, and asset 2 from 1 to 2.
    dao.reOrder({c, a, b});
    EXPECT_EQ(dao.findById(3)->sort, 0);
    EXPECT_EQ(dao.findById(1)->sort, 1);
    EXPECT_EQ(dao.findById(2)->sort, 2);
}

TEST_F(AssetDaoTest, CreditCardsComeWithTheirPlans) {
    dao.saveAll({cardRow(1, -100), cardRow(2, -50), assetRow(3, Asset::Cash)});
    // Plan 102 hangs on card 1 but belongs to u2, so card 1 must come back with two plans, not
    // three.
    InstallmentDao().saveAll({planRow(100, 1, 30), planRow(101, 1, 20), planRow(102, 1, 5, "u2")});

    int queries = 0;
    // Counts statements to show that an id of 0 and a missing id are answered without a query. The
    // callback refers to a local variable, so it has to be removed before the test ends.
    db().setTrace([&](const QString&) { ++queries; });
    EXPECT_FALSE(dao.findById(0));
    EXPECT_FALSE(dao.findById(std::nullopt));
    EXPECT_EQ(queries, 0);
    db().setTrace({});

    const auto found = dao.findById(1);
    ASSERT_TRUE(found && found->installmentList);
    EXPECT_EQ(found->installmentList->size(), 2);
    const QList<Asset> all = dao.listAllAssets("u1", 0);
    ASSERT_EQ(assetIds(all), (QList<qint64>{3, 1, 2}));
    EXPECT_FALSE(all[0].installmentList); // cash carries none
    ASSERT_TRUE(all[2].installmentList);  // card 2: an empty list, not none
    EXPECT_TRUE(all[2].installmentList->isEmpty());
}

TEST_F(AssetDaoTest, PreviewListReplacesOneStatusAndKeepsTheLastRepayment) {
    Asset stored = cardRow(1, -10);
    // The stored repayment time must survive the server's 5 for the same card, while card 3, which
    // is not stored yet, keeps the 7 it arrives with.
    stored.lastPayTime = 1'700'000'000;
    Asset hidden = assetRow(5, Asset::Cash, Asset::Hidden);
    dao.saveAll({stored, assetRow(2, Asset::Cash), hidden, assetRow(8, Asset::Cash, Asset::Shown, "u2")});
    InstallmentDao().saveAll({planRow(100, 1, 30), planRow(101, 2, 30)});

    Asset fromServer = cardRow(1, -20);
    fromServer.lastPayTime = 5;
    fromServer.installmentList = QList<Installment>{planRow(102, 1, 40)};
    Asset newCard = cardRow(3, 0);
    newCard.lastPayTime = 7;
    // Replaces the shown assets of u1: asset 2 is missing from the new list and goes, while 5
    // stays because it is hidden.
    dao.savePreviewList("u1", {fromServer, newCard}, Asset::Shown);

    EXPECT_EQ(assetIds(dao.listAllAssets("u1", -1)), (QList<qint64>{5, 1, 3}));
    EXPECT_EQ(dao.findById(1)->lastPayTime, 1'700'000'000);
    EXPECT_EQ(dao.findById(1)->money, -20);
    EXPECT_EQ(dao.findById(3)->lastPayTime, 7);
    EXPECT_TRUE(dao.findById(8)); // another user's asset stays
    // Card 1 carries plan 102 (101 of the removed asset 2 is not touched); card 3 has none.
    QList<qint64> planIds;
    for (const Installment& p : InstallmentDao().listAll())
        planIds << *p.id;
    // listAll() is called without an order, so the ids are sorted before the comparison.
    std::sort(planIds.begin(), planIds.end());
    // Plan 100 is still there although the new card 1 names just 102: saving the list adds plans
    // and does not clear the old ones.
    EXPECT_EQ(planIds, (QList<qint64>{100, 101, 102}));
}

TEST_F(AssetDaoTest, PreviewListThatFailsKeepsTheStoredAssets) {
    dao.saveAll({assetRow(1, Asset::Cash), assetRow(2, Asset::Cash)});
    Asset broken = assetRow(4, Asset::Cash);
    // RAISE(ABORT) takes back the failing statement alone. The return of assets 1 and 2 and the
    // absence of 3 therefore need a transaction around the whole replacement.
    db().exec("CREATE TRIGGER refuse BEFORE INSERT ON user_asset WHEN NEW.id = 4 BEGIN SELECT RAISE(ABORT, 'no'); END");
    EXPECT_THROW(dao.savePreviewList("u1", {assetRow(3, Asset::Cash), broken}, Asset::Shown), zdb::SqlError);
    EXPECT_EQ(assetIds(dao.listAllAssets("u1", -1)), (QList<qint64>{1, 2}));
}

TEST_F(AssetDaoTest, SharedLimitGroups) {
    Asset holder = cardRow(1, -100);
    Asset sharer = cardRow(2, -50, 1);
    // The asset handed in carries no plans, so the plan's 20 in the total below has to come from
    // the stored rows.
    sharer.installmentList = std::nullopt;
    Asset other = cardRow(3, -0.004, 1);
    Asset lonely = cardRow(4, -10);
    // Both name card 99, which is not stored; they still have to form a group of their own.
    Asset orphan1 = cardRow(5, -7, 99), orphan2 = cardRow(6, 0.004, 99);
    dao.saveAll({holder, sharer, other, lonely, orphan1, orphan2});
    InstallmentDao().saveAll({planRow(100, 2, 20)});

    const auto group = dao.loadSharedLimitAsset(sharer);
    ASSERT_TRUE(group);
    EXPECT_EQ(assetIds(*group), (QList<qint64>{1, 2, 3}));
    // -100, then -50 less the plan's 20 still to pay, then -0.004 counted as 0.
    for (const Asset& a : *group) {
        ASSERT_TRUE(a.creditInfo);
        // A missing sum counts as 0 here, which fails the comparison with -170 instead of reading
        // an empty optional.
        EXPECT_DOUBLE_EQ(a.creditInfo->shareMoney.value_or(0), -170.0);
    }
    // The holder of the limit has no card to point to; the cards that share it point to card 1.
    EXPECT_FALSE((*group)[0].creditInfo->shareAsset);
    ASSERT_TRUE((*group)[1].creditInfo->shareAsset);
    EXPECT_EQ((*group)[1].creditInfo->shareAsset->id, 1);
    EXPECT_EQ(assetIds(*dao.loadSharedLimitAsset(holder)), (QList<qint64>{1, 2, 3}));

    // A card that shares with nobody gives an empty list, whereas the cash asset at the end of
    // this test gives no list at all.
    EXPECT_TRUE(dao.loadSharedLimitAsset(lonely)->isEmpty());
    const auto orphans = dao.loadSharedLimitAsset(orphan1);
    EXPECT_EQ(assetIds(*orphans), (QList<qint64>{5, 6}));
    for (const Asset& a : *orphans) {
        EXPECT_FALSE(a.creditInfo->shareAsset);
        // -7 plus 0.004, which counts as 0 like the -0.004 above.
        EXPECT_DOUBLE_EQ(*a.creditInfo->shareMoney, -7.0);
    }
    EXPECT_FALSE(dao.loadSharedLimitAsset(assetRow(7, Asset::Cash)));
}

// The purchase day and the due day both count: from 5 to 25 March is 20 days apart and gives 21.
// The longest period starts on the first day that misses a statement: from 10 March to 25 April
// gives 47, or 46 with statein 1, where it starts on the 11th.
TEST(GracePeriodDays, CurrentAndLongest) {
    auto info = [](int state, const QString& pay, int statein) {
        CreditInfo c;
        c.statedate = state;
        c.paydate2 = pay;
        c.statein = statein;
        return c;
    };
    struct Case {
        QDate today;
        CreditInfo info;
        int current;
        int longest;
    };
    const QList<Case> cases{
        // Statement on the 10th, due on the 25th: bought on the 5th, paid on the 25th.
        {{2024, 3, 5}, info(10, "25", 0), 21, 47},
        // After the statement day the purchase waits for next month's statement.
        {{2024, 3, 12}, info(10, "25", 0), 45, 47},
        // On the statement day: counted in this statement only with statein 1.
        {{2024, 3, 10}, info(10, "25", 1), 16, 46},
        {{2024, 3, 10}, info(10, "25", 0), 47, 47},
        // Due day before the statement day: due in the month after.
        {{2024, 3, 5}, info(20, "5", 0), 32, 47},
        // Twenty days after the statement; December rolls into the next year.
        {{2024, 12, 15}, info(10, "20d", 0), 47, 52},
        // Statement on the 31st of a short month rolls into the next month.
        {{2024, 2, 10}, info(31, "10", 0), 30, 40},
    };
    for (const Case& c : cases) {
        // The message shows just the date, and 5 and 10 March each stand for two cases.
        EXPECT_EQ(GracePeriod::calculateCurrentGracePeriod(c.info, c.today), c.current)
            << c.today.toString().toStdString();
        EXPECT_EQ(GracePeriod::calculateMaxGracePeriod(c.info, c.today), c.longest) << c.today.toString().toStdString();
    }
}

TEST_F(AssetDaoTest, GracePeriodListOfShownCards) {
    // On this day card 1 waits until 25 March, 21 days, and card 2, past its statement on the 1st,
    // until 25 April, 52 days.
    Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
    Asset a = cardRow(1, 0), b = cardRow(2, 0), noDue = cardRow(3, 0), hidden = cardRow(4, 0);
    a.creditInfo->statedate = 10;
    a.creditInfo->paydate2 = "25";
    b.creditInfo->statedate = 1;
    b.creditInfo->paydate2 = "25";
    noDue.creditInfo->statedate = 10;
    // Same days as card 1, so the hidden status alone keeps this card out of the list.
    hidden.creditInfo = a.creditInfo;
    hidden.status = Asset::Hidden;
    dao.saveAll({a, b, noDue, hidden, assetRow(5, Asset::Cash)});
    GracePeriodDisableDao().saveAll({GracePeriodDisable(1)}, {.clearAllAtFirst = true});

    const QList<GracePeriod> list = dao.loadGracePeriodList();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].asset.id, 2); // bought after its statement day: the longer wait
    EXPECT_TRUE(list[0].enabled);
    EXPECT_EQ(list[1].asset.id, 1);
    EXPECT_EQ(list[1].currentDays, 21);
    EXPECT_FALSE(list[1].enabled);

    // Clearing first makes the new list replace the old one, so the entry for card 1 is gone
    // afterwards.
    GracePeriodDisableDao().saveAll({GracePeriodDisable(2)}, {.clearAllAtFirst = true});
    const auto stored = GracePeriodDisableDao().listAll();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].id, 2);
}

TEST_F(AssetDaoTest, GroupsTypesBanksAndSnapshots) {
    auto group = [](const QString& id, int sort, const QString& user) {
        AssetGroup g;
        g.id = id;
        g.name = "g" + id;
        g.sort = sort;
        g.userid = user;
        return g;
    };
    AssetGroupDao groups;
    groups.saveGroups("u1", {group("a", 2, "u1"), group("b", 1, "u1")});
    groups.saveGroups("u2", {group("c", 0, "u2")});
    // Groups a and b are sent a second time and must not appear twice; the list then follows sort,
    // 0 to 2.
    groups.saveGroups("u1", {group("a", 2, "u1"), group("b", 1, "u1"), group("d", 0, "u1")});
    QStringList gids;
    for (const AssetGroup& g : groups.listAllGroups("u1"))
        gids << g.id;
    EXPECT_EQ(gids, (QStringList{"d", "b", "a"}));
    // Another user's groups outlive this user's new list.
    ASSERT_EQ(groups.listAllGroups("u2").size(), 1);
    EXPECT_EQ(groups.listAllGroups("u2")[0].id, "c");

    // A wrapper holds either a heading, with a name and no type, or a type; both forms have to
    // survive storage in their order.
    AssetTypeWrapper header, cashType;
    header.name = "Cash";
    cashType.type = AssetType();
    cashType.type->type = 1;
    cashType.type->name = "Wallet";
    AssetTypeDao().saveAll({header, cashType}, {.clearAllAtFirst = true});
    const auto types = AssetTypeDao().listAll();
    ASSERT_EQ(types.size(), 2);
    ASSERT_TRUE(types[1].type);
    EXPECT_EQ(types[1].type->name, "Wallet");

    Bank icbc, coin, other;
    icbc.name = "ICBC";
    icbc.name2 = "Industrial 100%";
    coin.name = "Bitcoin";
    coin.name3 = "btc_x";
    coin.type = "coin";
    other.name = "Other";
    BankDao banks;
    banks.saveAll({icbc, coin, other});
    auto names = [](const QList<Bank>& list) {
        QStringList out;
        for (const Bank& b : list)
            out << b.name;
        return out;
    };
    // Search ignores case and takes % and _ literally. As a wildcard, "c_" would match ICBC as
    // well; as text it is found in "btc_x" alone.
    EXPECT_EQ(names(banks.search("icb")), (QStringList{"ICBC"}));
    EXPECT_EQ(names(banks.search("BTC")), (QStringList{"Bitcoin"}));
    EXPECT_EQ(names(banks.search("%")), (QStringList{"ICBC"}));
    EXPECT_EQ(names(banks.search("c_")), (QStringList{"Bitcoin"}));
    EXPECT_EQ(names(banks.listByKind("coin")), (QStringList{"Bitcoin"}));
    EXPECT_EQ(banks.listByKind("coin")[0].type, "coin");

    AssetSnapshotDao snaps;
    auto snap = [](qint64 assetId, qint64 time, const QString& user = "u1") {
        AssetSnapshot s;
        // The user is part of the id, so u2's snapshot of the same asset and time does not share
        // an id with u1's.
        s.dataid = QStringLiteral("%1-%2-%3").arg(assetId).arg(time).arg(user);
        s.assetid = assetId;
        s.time = time;
        s.userid = user;
        s.value = 12.5;
        return s;
    };
    snaps.saveAll({snap(1, 100), snap(1, 200), snap(1, 300), snap(2, 100), snap(1, 100, "u2")});
    const Asset owner = assetRow(1, Asset::Cash);
    // Asset 1 of u1 has snapshots at 100, 200 and 300; two come back for 200, so the limit itself
    // is included.
    const auto loaded = snaps.loadByAsset("u1", owner, 200);
    ASSERT_EQ(loaded.size(), 2);
    for (const AssetSnapshot& s : loaded) {
        ASSERT_TRUE(s.asset);
        // The owner is not saved in this test, so the attached asset comes from the argument.
        EXPECT_EQ(s.asset->id, 1);
        EXPECT_DOUBLE_EQ(s.value, 12.5);
    }
}
