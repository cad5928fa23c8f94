// The asset list model: which sums an account goes to, headers and their states, shared limits.
#include "bean/asset.h"
#include "logic/asset/asset_stat_logic.h"
#include "support/test_env.h"
#include "utils/kv.h"
#include "utils/session.h"

#include <gtest/gtest.h>

namespace asset_stat_test_impl {

// Builds accounts in memory, hands them to an AssetStat through setAssetList and checks the
// totals, rows, header states and shared limits it works out. The card and debt builders start
// from this plain account and add their own details, while args supplies groups and exchange
// rates. A test calls setAssetList before it reads a result, and some call it twice to see what a
// rebuild keeps. The fixture signs in u1, the user the accounts belong to and under whose id a
// collapsed header is stored.
Asset account(qint64 id, int type, double money, int stype = 12) {
    Asset a(QStringLiteral("u1"));
    a.id = id;
    a.name = QStringLiteral("a%1").arg(id);
    a.type = type;
    a.stype = stype;
    a.money = money;
    return a;
}

// A card that shares another card's limit is built with an empty limit and gets its shareid from
// the test.
Asset card(qint64 id, double money, std::optional<double> limit = 1000.0) {
    Asset a = account(id, Asset::Credit, money, 21);
    CreditInfo c;
    c.limit = limit;
    a.creditInfo = c;
    return a;
}

// Balance and principal go to different places, the account's money and l.money, because the model
// sums them apart: a balance of 20 with a principal of -50 adds nothing to totalDebt but -50 to
// totalDebtAmount.
Asset debt(qint64 id, int stype, double money, double principal, int status = 0) {
    Asset a = account(id, Asset::DebtLoan, money, stype);
    LoanInfo l;
    l.money = principal;
    a.loanInfo = l;
    a.status = status;
    return a;
}

Currency row(const QString& code, double price) {
    Currency c;
    c.symbol = code;
    c.baseprice = price;
    return c;
}

CurrencyPriceMap prices(std::initializer_list<std::pair<QString, double>> rows) {
    CurrencyPriceMap m;
    for (const auto& [code, price] : rows)
        m.insert(code, row(code, price));
    return m;
}

// The rates are fixed so that expected sums can be worked out by hand: 100 USD make 710 CNY.
AssetListArgs args(QList<AssetGroup> groups = {}) {
    return {.customGroups = std::move(groups), .priceMap = prices({{"CNY", 1.0}, {"USD", 7.1}})};
}

AssetGroup group(const QString& id, const QString& name) {
    AssetGroup g;
    g.id = id;
    g.name = name;
    g.userid = QStringLiteral("u1");
    return g;
}

class AssetStatTest : public ::testing::Test {
protected:
    void SetUp() override { Session::setUserIdForTest(QStringLiteral("u1")); }
    // The user id outlives the fixture object, so it is cleared here or the next test would start
    // signed in.
    void TearDown() override { Session::setUserIdForTest({}); }
    testenv::ScopedDataDir dir;
};

} // namespace asset_stat_test_impl

using namespace asset_stat_test_impl;

TEST_F(AssetStatTest, EachAccountCountsInItsSums) {
    // The card holds 500, but its running installment of 800 counts against it: 500 - 800 = -300,
    // so it ends up among the credit although its balance is positive.
    Asset planned = card(3, 500);
    Installment plan;
    plan.incount = 1;
    plan.status = Installment::InProgress;
    plan.money = 800;
    planned.installmentList = QList<Installment>{plan};
    Asset usdLoan = debt(9, Asset::Loan, 300, 300);
    usdLoan.currency = QStringLiteral("USD");
    Asset notCounted = account(10, Asset::Cash, 999);
    notCounted.incount = 0;
    const QList<Asset> list{card(1, -0.004),
                            card(2, -0.01),
                            planned,
                            account(4, Asset::Cash, 100.10),
                            debt(5, Asset::Debt, -100, -500),
                            debt(6, Asset::Debt, 20, -50),
                            debt(7, Asset::Debt, -70, -70, Asset::Finished),
                            usdLoan,
                            notCounted};
    AssetStat stat;
    stat.setAssetList(list, 0, true, true, args());

    // Below a cent a card counts 0 among the assets; a cent owed is credit.
    QList<QPair<QString, Money>> credit = stat.creditSet->entries();
    ASSERT_EQ(credit.size(), 1);
    EXPECT_EQ(credit[0].second, Money::of(-0.01 - 300));
    EXPECT_EQ(stat.totalInstallment, Money::of(800));
    // Only a negative debt balance is owed; every counted debt adds its principal.
    EXPECT_EQ(stat.totalDebt, Money::of(-100));
    // -500 and -50 are added; the finished debt's -70 is left out here and in totalDebt.
    EXPECT_EQ(stat.totalDebtAmount, Money::of(-550));
    // A loan adds its amount as it stands, whatever its currency.
    EXPECT_EQ(stat.totalLoan, Money::of(300));
    // 100.10 in cash plus the loan of 300. The debt with a balance of 20 and the account with
    // incount 0 add nothing.
    EXPECT_DOUBLE_EQ(stat.getTotalMoney(), 400.10);
    EXPECT_DOUBLE_EQ(stat.getTotalCredit(), -300.01);
    // -300.01 of credit and -100 of debt. Set against the 400.10 of assets, this leaves the 0.09
    // checked next.
    EXPECT_DOUBLE_EQ(stat.getTotalLiability(), -400.01);
    EXPECT_DOUBLE_EQ(stat.getLeft(), 0.09);
    EXPECT_TRUE(stat.hasMultipleCurrency());
}

TEST_F(AssetStatTest, HeadersGroupTheRowsAndOneCarriesTheCreditLine) {
    Asset grouped = card(1, -50);
    grouped.groupId = QStringLiteral("g1");
    Asset stale = account(2, Asset::Cash, 40);
    stale.groupId = QStringLiteral("gone");
    Asset hidden = account(3, Asset::Cash, 5);
    hidden.status = Asset::Hidden;
    AssetStat stat;
    stat.setAssetList({grouped, stale, hidden, card(4, -10), account(5, 6, 1)}, 0, true, true,
                      args({group("g1", "Family")}));

    // Each row becomes a short string, so one comparison covers order, kind and grouping. A dot
    // after an account's id marks the last row of its group.
    QStringList shape;
    for (const AssetItem& it : stat.items) {
        shape << (it.group  ? "G:" + it.group->name
                  : it.type ? QStringLiteral("T:%1").arg(*it.type)
                            : QStringLiteral("A:%1%2").arg(it.asset->id).arg(it.asset->isLastInGroup ? "." : ""));
    }
    // An account of a group the list lacks is listed by its type; the hidden one gets no row; type
    // 6 gets a header but no row.
    EXPECT_EQ(shape, (QStringList{"G:Family", "A:1.", "T:2", "A:4.", "T:1", "A:2.", "T:6"}));
    // Only the stale account's 40 counts: the hidden 5 and the 1 of the type-6 account are in no
    // total.
    EXPECT_DOUBLE_EQ(stat.getTotalMoney(), 40);
    // The type-2 header carries the credit line even though a group holds a card first.
    EXPECT_FALSE(stat.items[0].showCreditInfo);
    EXPECT_TRUE(stat.items[2].showCreditInfo);
    EXPECT_EQ(stat.items[0].currencySet->entries()[0].second, Money::of(-50));
    EXPECT_EQ(stat.items[4].currencySet->entries()[0].second, Money::of(40));
}

TEST_F(AssetStatTest, CollapsedTypeIsStoredForTheUserAndRestored) {
    const QList<Asset> list{account(1, Asset::Cash, 1), account(2, Asset::Cash, 2), card(3, -1)};
    AssetStat stat;
    stat.setAssetList(list, 0, true, true, args());
    // The header is searched for, not assumed at an index. Account rows carry no type, so only the
    // header can match, and -1 stops the test before cash + 1 is used as an index.
    int cash = -1;
    for (int i = 0; i < stat.items.size(); ++i) {
        if (stat.items[i].type == Asset::Cash) cash = i;
    }
    ASSERT_GE(cash, 0);
    stat.toggleGroupVisible(cash);
    EXPECT_FALSE(stat.items[cash + 1].visible);
    EXPECT_FALSE(stat.items[cash + 2].visible);
    // The default is true, so a false can only come from a value that the toggle stored.
    EXPECT_FALSE(KV::getSysBool(QStringLiteral("u1_asset_visible_type_1"), {.defV = true}));
    // A rebuild keeps the headers' states; a fresh model reads the stored one.
    stat.setAssetList(list, 0, true, true, args());
    EXPECT_FALSE(stat.items[cash].visible);
    AssetStat fresh;
    fresh.setAssetList(list, 0, true, true, args());
    EXPECT_FALSE(fresh.items[cash].visible);
    // The card header stays open, which shows that the state is kept for each type and not for the
    // whole list.
    EXPECT_TRUE(fresh.items[0].visible);
}

TEST_F(AssetStatTest, SharedLimitsAddTheSharersInTheHoldersCurrency) {
    Asset holder = card(1, -1000, 5000);
    Asset usd = card(2, -100, std::nullopt);
    usd.currency = QStringLiteral("USD");
    usd.creditInfo->shareid = 1;
    Asset hiddenSharer = card(3, -500, std::nullopt);
    hiddenSharer.creditInfo->shareid = 1;
    hiddenSharer.status = Asset::Hidden;
    Asset alone = card(4, -20);
    QList<Asset> list{holder, usd, hiddenSharer, alone};
    AssetStat stat;
    stat.setAssetList(list, 0, true, true, args());

    // The holder's limit carries 1000 + 100 x 7.1 + 500, the hidden sharer included.
    ASSERT_EQ(stat.assets.size(), 3);
    EXPECT_DOUBLE_EQ(*stat.assets[0].creditInfo->shareMoney, -2210);
    EXPECT_DOUBLE_EQ(*stat.assets[1].creditInfo->shareMoney, -2210);
    ASSERT_TRUE(stat.assets[1].creditInfo->shareAsset);
    EXPECT_EQ(stat.assets[1].creditInfo->shareAsset->id, 1);
    EXPECT_FALSE(stat.assets[2].creditInfo->shareMoney);
    // The caller's accounts are not marked, and a rebuild starts from clean copies.
    EXPECT_FALSE(list[0].creditInfo->shareMoney);
    list[1].creditInfo->shareid.reset();
    stat.setAssetList(list, 0, true, true, args());
    // With the USD card no longer a sharer, its 710 drops out: 1000 + 500 = 1500.
    EXPECT_DOUBLE_EQ(*stat.assets[0].creditInfo->shareMoney, -1500);
    EXPECT_FALSE(stat.assets[1].creditInfo->shareMoney);
}

TEST_F(AssetStatTest, EmptyListKeepsThePricesAndZeroTotals) {
    AssetStat stat;
    stat.setAssetList({account(1, Asset::Cash, 10)}, 0, true, true, args());
    // This call brings a map with one price. The size of 2 below shows that the first call's map
    // is still held, while the rows and the total of 10 are gone.
    stat.setAssetList({}, 0, true, true, {.priceMap = prices({{"CNY", 1.0}})});
    EXPECT_TRUE(stat.items.isEmpty());
    EXPECT_DOUBLE_EQ(stat.getLeft(), 0);
    ASSERT_TRUE(stat.priceMap);
    EXPECT_EQ(stat.priceMap->size(), 2);
}
