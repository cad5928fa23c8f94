#include "asset_record_fixture.h"
#include "assetrecord/assetline/asset_line_presenter.h"
#include "assetrecord/assettrend/asset_trend_data_loader_logic.h"
#include "support/scoped_tz.h"
#include "ui/currency/currency_convertor_logic.h"

namespace asset_line_test {

DateFilter month(int y, int m) {
    DateFilter f;
    f.setMonthFilter(y, m);
    return f;
}

QList<SnapshotPtr> lineOf(const Asset& a, DateFilter from, DateFilter to) {
    return AssetLinePresenterImpl().getSnapListOfAsset(CurrencyPriceMap(), std::make_shared<const Asset>(a), from, to);
}

QStringList monthsOf(const QList<SnapshotPtr>& line) {
    QStringList out;
    for (const SnapshotPtr& s : line)
        out << QDateTime::fromSecsSinceEpoch(s->time).date().toString("yyyy-MM-dd") +
                   (s->isRealtimeValue ? QStringLiteral(" live") : QString());
    return out;
}

} // namespace asset_line_test

using namespace asset_line_test;

class AssetLineTest : public AssetRecordTest {};

TEST_F(AssetLineTest, MonthEndBalancesFollowTheBillsAndAStoredMonthInEveryZone) {
    for (const char* tz : {"Europe/Berlin", "Asia/Shanghai"}) {
        testenv::ScopedTz zone(tz);
        DBProvider::db().database().execute("DELETE FROM user_bill");
        DBProvider::db().database().execute("DELETE FROM asset_snapshot");
        const Asset a = putAsset(11, Asset::Cash, 120, at(2024, 3, 10), 100);
        putBill(11, 0, 30, at(2024, 4, 30, 23));
        putBill(11, 1, 50, at(2024, 6, 1, 0));
        QList<SnapshotPtr> line = lineOf(a, month(2024, 3), month(2024, 7));
        EXPECT_EQ(valuesOf(line), (QList<double>{100, 70, 70, 120, 120})) << tz;
        EXPECT_EQ(diffsOf(line), (QList<double>{100, -30, 0, 50, 0})) << tz;
        EXPECT_EQ(monthsOf(line), (QStringList{"2024-03-31", "2024-04-30", "2024-05-31", "2024-06-30", "2024-07-31"}))
            << tz;
        EXPECT_EQ(line[0]->dataid, "1120240331") << tz;
        EXPECT_TRUE(line[0]->isComputed);
        EXPECT_FALSE(line[0]->valueInBase) << "a base-currency account has no base value";

        putStored(a, 2024, 5, 500);
        line = lineOf(a, month(2024, 3), month(2024, 7));
        EXPECT_EQ(valuesOf(line), (QList<double>{100, 70, 500, 550, 550})) << tz;
        EXPECT_FALSE(line[2]->isComputed);
        EXPECT_EQ(line[2]->diff, 0);
        EXPECT_EQ(line[3]->diff, 50);
        // A window after the stored month still starts from it.
        EXPECT_EQ(valuesOf(lineOf(a, month(2024, 6), month(2024, 6))), (QList<double>{550})) << tz;
        EXPECT_TRUE(lineOf(a, month(2024, 8), month(2024, 7)).isEmpty());
    }
}

TEST_F(AssetLineTest, AnOlderBillMovesTheStartAndCentsAddExactly) {
    const Asset a = putAsset(12, Asset::Cash, 0, at(2024, 3, 10), 100);
    putBill(12, 0, 10, at(2024, 1, 5));
    putBill(12, 1, 0.1, at(2024, 4, 2));
    putBill(12, 1, 0.2, at(2024, 4, 3));
    const QList<SnapshotPtr> line = lineOf(a, month(2023, 11), month(2024, 4));
    EXPECT_EQ(monthsOf(line), (QStringList{"2024-01-31", "2024-02-29", "2024-03-31", "2024-04-30"}));
    EXPECT_EQ(valuesOf(line), (QList<double>{-10, -10, 90, 90.3}));
    EXPECT_EQ(line[3]->diff, 0.3);
}

TEST_F(AssetLineTest, AFinishedDebtEndsInItsMonthWithoutALiveRow) {
    Asset debt = putAsset(13, Asset::DebtLoan, -200, at(2024, 2, 1), -500, Asset::Debt);
    debt.status = Asset::Finished;
    debt.extra->ftime = at(2024, 5, 20);
    AssetDao().insertOrReplace(debt);
    putBill(13, 9, 300, at(2024, 4, 1));
    const QList<SnapshotPtr> line = asset_line::loadLineData(debt, 2020, 2024);
    ASSERT_FALSE(line.isEmpty());
    EXPECT_EQ(monthsOf(line).last(), "2024-05-31");
    EXPECT_FALSE(line.last()->isRealtimeValue);
    // A debt shows minus its value, whatever the sign.
    EXPECT_EQ(valuesOf(line).first(), -500);
}

TEST_F(AssetLineTest, ThePagesLineEndsWithTheLiveMonthInTheCurrentWindowOnly) {
    Clock::setFixed(QDateTime(QDate(2025, 1, 15), QTime(9, 0)));
    const Asset a = putAsset(14, Asset::Cash, 75, at(2024, 10, 3), 60);
    QList<SnapshotPtr> line = asset_line::loadLineData(a, 2021, 2025);
    EXPECT_EQ(monthsOf(line), (QStringList{"2024-10-31", "2024-11-30", "2024-12-31", "2025-01-01 live"}));
    EXPECT_EQ(line.last()->value, 75);
    EXPECT_EQ(line.last()->dataid, "1420250101");
    line = asset_line::loadLineData(a, 2016, 2020);
    EXPECT_TRUE(line.isEmpty());
    EXPECT_EQ(asset_line::defaultYears(), std::make_pair(2021, 2025));
}

TEST_F(AssetLineTest, MonthKeysHaveNoLeadingZero) {
    EXPECT_EQ(AssetLinePresenterImpl::_getMapKey(2024, 3), "2024_3");
    EXPECT_EQ(AssetLinePresenterImpl::_getMapKey(2023, 12), "2023_12");
}

TEST_F(AssetLineTest, AForeignAccountGetsABaseValueOnEveryMonth) {
    Asset usd = putAsset(15, Asset::Cash, 10, at(2024, 6, 2), 10);
    usd.currency = QStringLiteral("USD");
    const QList<SnapshotPtr> line = lineOf(usd, month(2024, 6), month(2024, 7));
    ASSERT_EQ(line.size(), 2);
    EXPECT_EQ(line[0]->valueInBase, 0.0) << "no prices: 0";
    EXPECT_EQ(line[1]->valueInBase, 0.0);
}

class AssetTrendLoaderTest : public AssetRecordTest {};

TEST_F(AssetTrendLoaderTest, StopsBeforeTheCurrentMonthAndLinksTheUnlistedMonthBefore) {
    Clock::setFixed(QDateTime(QDate(2024, 4, 15), QTime(9, 0)));
    putAsset(21, Asset::Cash, 0, at(2023, 11, 2), 1000);
    putAsset(22, Asset::Credit, 0, at(2023, 11, 2), 0);
    putBill(22, 0, 300, at(2024, 2, 10));
    const QList<SheetPtr> sheets = AssetTrendDataLoader().load(month(2024, 1), month(2024, 6));
    ASSERT_EQ(sheets.size(), 3);
    EXPECT_EQ(sheets[0]->timeInSec, AssetSnapshot::getDataTimeInSec(2024, 1));
    EXPECT_EQ(sheets[2]->timeInSec, AssetSnapshot::getDataTimeInSec(2024, 3));
    ASSERT_TRUE(sheets[0]->previousSheet);
    EXPECT_EQ(sheets[0]->previousSheet->timeInSec, AssetSnapshot::getDataTimeInSec(2023, 12));
    EXPECT_EQ(sheets[0]->previousSheet->getTotalBalance(), 1000);
    EXPECT_EQ(sheets[1]->previousSheet, sheets[0]);
    EXPECT_EQ(sheets[1]->totalLiability, -300);
    EXPECT_EQ(sheets[1]->getTotalBalance(), 700);
    EXPECT_EQ(sheets[1]->getDiffValue().first, -300);
}

TEST_F(AssetTrendLoaderTest, SkipsMonthsWithoutSnapshotsAndKeepsAllZeroMonths) {
    Clock::setFixed(QDateTime(QDate(2024, 8, 15), QTime(9, 0)));
    putAsset(31, Asset::Cash, 0, at(2024, 3, 2), 0);
    Asset notCounted = putAsset(32, Asset::Cash, 0, at(2023, 1, 2), 900);
    notCounted.incount = 0;
    AssetDao().insertOrReplace(notCounted);
    const QList<SheetPtr> sheets = AssetTrendDataLoader().load(month(2024, 1), month(2024, 3));
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0]->timeInSec, AssetSnapshot::getDataTimeInSec(2024, 3));
    EXPECT_FALSE(sheets[0]->isSet());
    ASSERT_TRUE(sheets[0]->previousSheet);
    EXPECT_FALSE(sheets[0]->previousSheet->isSet());
}

TEST_F(AssetTrendLoaderTest, AClosedDebtCountsUpToItsFinishMonth) {
    Clock::setFixed(QDateTime(QDate(2024, 8, 15), QTime(9, 0)));
    Asset debt = putAsset(41, Asset::DebtLoan, 0, at(2024, 1, 2), -400, Asset::Debt);
    debt.status = Asset::Finished;
    debt.extra->ftime = at(2024, 3, 20);
    AssetDao().insertOrReplace(debt);
    putAsset(42, Asset::Cash, 0, at(2024, 1, 2), 50);
    const QList<SheetPtr> sheets = AssetTrendDataLoader().load(month(2024, 1), month(2024, 5));
    ASSERT_EQ(sheets.size(), 5);
    EXPECT_EQ(sheets[2]->totalLiability, -400);
    EXPECT_EQ(sheets[3]->totalLiability, 0);
    EXPECT_EQ(sheets[3]->totalAsset, 50);
}
