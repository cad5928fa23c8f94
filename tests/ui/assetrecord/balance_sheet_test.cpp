/*
 * Checks how a balance sheet is built from accounts and how its ratios and monthly change are
 * worked out. One group of tests files accounts through sheetOf() and compares the rows as short
 * strings, together with the totals. The other sets two totals by hand with totals() and reads the
 * derived figures, so it needs no accounts. Liabilities are carried as negative totals, which the
 * expected ratios and balances depend on.
 */
#include "assetrecord/data/balance_sheet_logic.h"
#include "bean/asset.h"
#include "bean/filter/date_filter.h"
#include "ui/parts/currency/currency_convertor_logic.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace balance_sheet_test {

Asset account(qint64 id, int type, double money, int stype = 12) {
    Asset a("u1");
    a.id = id;
    a.type = type;
    a.stype = stype;
    a.money = money;
    a.name = QStringLiteral("a%1").arg(id);
    return a;
}

// "type/subType[:assetid][*]" per row, * marking the last row of a group.
QStringList rowsOf(const BalanceSheet& s) {
    QStringList out;
    for (const BalanceSheetItemWrapper& r : s.items)
        out << QStringLiteral("%1/%2%3%4")
                   .arg(r.type)
                   .arg(r.subType)
                   .arg(r.snap ? QStringLiteral(":%1").arg(r.snap->assetid) : QString())
                   .arg(r.isLastInGroup ? QStringLiteral("*") : QString());
    return out;
}

// Files the accounts for March 2024 with no price table, so an account in a foreign currency has
// no base value here.
BalanceSheet sheetOf(const QList<Asset>& assets) {
    return BalanceSheet::newSheetFromAssets(assets, nullptr, DateFilter::newMonthFilter({.month = 3, .year = 2024}));
}

// Leaves items empty; the ratio and difference getters tested with it work from the two totals.
BalanceSheet totals(double assets, double liabilities) {
    BalanceSheet s;
    s.totalAsset = assets;
    s.totalLiability = liabilities;
    return s;
}

} // namespace balance_sheet_test

using namespace balance_sheet_test;

TEST(BalanceSheet, FilesCashReceivablesAndLiabilitiesInTheirGroupsWithTotals) {
    const BalanceSheet s = sheetOf({account(1, Asset::Cash, 1000), account(2, Asset::Credit, -300),
                                    account(3, Asset::DebtLoan, 200, Asset::Loan)});
    // Rows 1/11 and 1/12 head the cash and the loan part, yet the star stands on account 3 alone:
    // a group is the whole asset side, not one part of it.
    EXPECT_EQ(rowsOf(s), (QStringList{"1/10", "1/11", "0/10:1", "1/12", "0/10:3*", "2/10", "0/10:2*"}));
    EXPECT_EQ(s.totalAsset, 1200);
    EXPECT_EQ(s.totalLiability, -300);
    EXPECT_EQ(s.assetCount, 2);
    EXPECT_EQ(s.liabilityCount, 1);
    EXPECT_EQ(s.getTotalBalance(), 900);
    // Assets against both sides by size: 1200 / (1200 + 300) = 0.8.
    EXPECT_DOUBLE_EQ(s.getPercent(), 0.8);
    EXPECT_TRUE(s.isSet());
    EXPECT_EQ(s.timeInSec, AssetSnapshot::getDataTimeInSec(2024, 3));
}

TEST(BalanceSheet, WhatTheLiveSheetLeavesOutOrCountsOtherwise) {
    // A card in credit is cash.
    BalanceSheet card = sheetOf({account(1, Asset::Credit, 50)});
    EXPECT_EQ(rowsOf(card), (QStringList{"1/10", "1/11", "0/10:1*"}));
    EXPECT_EQ(card.totalAsset, 50);
    // A debt in credit, a loan in debt, an account not counted and one below a cent: not filed.
    Asset notCounted = account(4, Asset::Cash, 500);
    notCounted.incount = 0;
    // The four accounts fail for different reasons, so a sheet that let one through would show its
    // row here.
    const BalanceSheet none =
        sheetOf({account(2, Asset::DebtLoan, 20, Asset::Debt), account(3, Asset::DebtLoan, -20, Asset::Loan),
                 notCounted, account(5, Asset::Cash, 0.004)});
    EXPECT_TRUE(none.items.isEmpty());
    EXPECT_FALSE(none.isSet());
    // With both totals at zero the ratio is 0 and not the result of a division by zero.
    EXPECT_EQ(none.getDebtRatio(), 0);
    // Cash of +100 and -100: the rows stay, the side adds nothing.
    const BalanceSheet even = sheetOf({account(6, Asset::Cash, 100), account(7, Asset::Cash, -100)});
    // Two headings and two account rows make four, though 100 - 100 leaves the total at zero; the
    // count is zero with it.
    EXPECT_EQ(even.items.size(), 4);
    EXPECT_EQ(even.totalAsset, 0);
    EXPECT_EQ(even.assetCount, 0);
    // A debt of -800 is a liability shown as -800.
    const BalanceSheet debt = sheetOf({account(8, Asset::DebtLoan, -800, Asset::Debt)});
    EXPECT_EQ(rowsOf(debt), (QStringList{"2/10", "0/10:8*"}));
    EXPECT_EQ(debt.totalLiability, -800);
}

TEST(BalanceSheet, ForeignAccountsAddTheirBaseValueAndNothingWithoutPrices) {
    Asset usd = account(1, Asset::Cash, 100);
    usd.currency = QStringLiteral("USD");
    BalanceSheet withoutPrices = sheetOf({usd});
    // Two headings come first, so the account's row is at index 2; the size is asserted before
    // that index is used.
    ASSERT_EQ(withoutPrices.items.size(), 3);
    EXPECT_EQ(withoutPrices.items[2].snap->valueInBase, 0.0);
    EXPECT_EQ(withoutPrices.totalAsset, 0);
    Currency base, dollar;
    base.symbol = QStringLiteral("CNY");
    base.baseprice = 1;
    dollar.symbol = QStringLiteral("USD");
    dollar.baseprice = 7.1;
    const CurrencyPriceMap prices = CurrencyPriceMap::ofRows({base, dollar});
    const BalanceSheet priced =
        BalanceSheet::newSheetFromAssets({usd}, &prices, DateFilter::newMonthFilter({.month = 3, .year = 2024}));
    // 100 dollars at a base price of 7.1 against 1 for the base currency give 710.
    EXPECT_EQ(priced.totalAsset, 710);
}

TEST(BalanceSheet, FilingTheSameSnapshotTwiceKeepsOneAndZeroIsRefused) {
    auto cash = std::make_shared<const Asset>(account(1, Asset::Cash, 10));
    auto snap = std::make_shared<AssetSnapshot>();
    snap->asset = cash;
    snap->value = 10;
    BalanceSheet s;
    EXPECT_TRUE(s._addItem(snap));
    // Filing again also reports success, but the total further down is 10 and not 20.
    EXPECT_TRUE(s._addItem(snap));
    // A copy, so setting its value to zero leaves the snapshot already filed at 10.
    auto zero = std::make_shared<AssetSnapshot>(*snap);
    zero->value = 0;
    EXPECT_FALSE(s._addItem(zero));
    s.reGroup();
    EXPECT_EQ(s.items.size(), 3);
    EXPECT_EQ(s.totalAsset, 10);
}

TEST(BalanceSheet, ChangeAgainstThePreviousMonth) {
    auto previous = std::make_shared<BalanceSheet>(totals(100, -300)); // net -200
    BalanceSheet now = totals(100, 0);
    EXPECT_EQ(now.getDiffValue(), std::make_pair(0.0, 0.0));
    now.previousSheet = previous;
    // The net goes from -200 to 100, a change of 300; divided by the size of the old net, 300 /
    // 200 = 1.5. Dividing by -200 would turn a gain into a negative rate.
    EXPECT_EQ(now.getDiffValue(), std::make_pair(300.0, 1.5));
    now.previousSheet = std::make_shared<BalanceSheet>(totals(0, 0));
    // A previous net of zero gives no rate, so the second figure is 0 while the change itself is
    // still 100.
    EXPECT_EQ(now.getDiffValue(), std::make_pair(100.0, 0.0));
    EXPECT_EQ(totals(0, -50).getPercent(), 0);
}

TEST(DebtRatio, LevelsByRatio) {
    struct Case {
        double assets, liabilities;
        const char* level;
    };
    // The cases sit on and just beside the limits: 300 / 1000 = 0.3 is already "Normal", 0.29999
    // is still "No Risk", and 0.9999 stays below the top level that starts at 1.
    const QList<Case> cases = {{1000, -300, "Normal"},
                               {1000, -299.99, "No Risk"},
                               {1000, -700, "High Risk"},
                               {10000, -9999, "High Risk"},
                               {1000, -1000, "Very High Risk"},
                               {1000, -2500, "Very High Risk"},
                               {0, -10, "Very High Risk"},
                               {0, 0, "No Risk"},
                               {100, 40, "Normal"}};
    for (const Case& c : cases) {
        const BalanceSheet s = totals(c.assets, c.liabilities);
        EXPECT_EQ(DebtRatio::getLevel(s.getDebtRatio()).name, QString::fromLatin1(c.level))
            << c.assets << " " << c.liabilities;
    }
    // Debts without assets count as a ratio of 1 instead of an infinite one.
    EXPECT_EQ(totals(0, -10).getDebtRatio(), 1);
    // NaN compares false with every limit, so it needs a defined outcome: the same colour as a
    // ratio of 1.
    EXPECT_EQ(DebtRatio::getLevel(std::numeric_limits<double>::quiet_NaN()).color, 0xFFFF6464u);
    const QList<DebtRatio> levels = DebtRatio::getLevels();
    ASSERT_EQ(levels.size(), 5);
    EXPECT_EQ(levels.first().rangeText, "< 30%");
    EXPECT_EQ(levels.last().rangeText, ">= 100%");
}

TEST(DebtRatio, TheAnalysisCardRatio) {
    EXPECT_DOUBLE_EQ(totals(2000, -500).getCardRatio(), 0.25);
    EXPECT_EQ(totals(0, -500).getCardRatio(), 1);
    EXPECT_EQ(DebtRatio::getLevel(totals(0, -500).getCardRatio()).color, 0xFFFF6464u);
    EXPECT_EQ(totals(2000, 0).getCardRatio(), 0);
    // A positive liability total counts as none on the card, though the sheet's ratio takes it.
    EXPECT_EQ(totals(100, 40).getCardRatio(), 0);
    // The sheet's ratio takes the size of the liability total, 40 / 100, whatever its sign.
    EXPECT_DOUBLE_EQ(totals(100, 40).getDebtRatio(), 0.4);
}
