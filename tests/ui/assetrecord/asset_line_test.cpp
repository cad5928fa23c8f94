/*
 * Checks how an account's balance history is worked out from its starting amount, its bills and
 * its stored month balances, and how those histories are added up into monthly sheets. The first
 * tests look at one account's line: where it starts and ends, what a stored month changes, and
 * when a live row closes it. The later ones load the sheets for all accounts and look at assets,
 * debts and the link to the month before. The last test works out the same figures by two routes,
 * one read of all bills and each account's own bill list, and compares them month by month.
 * Accounts, bills and the time zone or fixed clock are set up before a line is loaded, since the
 * results depend on them.
 */
#include "asset_record_fixture.h"
#include "assetrecord/assetline/asset_line_presenter.h"
#include "assetrecord/assettrend/asset_trend_data_loader_logic.h"
#include "bean/billlist/abs_range_bill_list.h"
#include "bean/billlist/bill_group.h"
#include "database/currency_dao.h"
#include "support/currency_rows.h"
#include "support/scoped_tz.h"
#include "ui/parts/currency/currency_convertor_logic.h"
#include "utils/decimal.h"

namespace asset_line_test {

// The same filter serves as either end of a window, so passing one month as both from and to asks
// for that month alone.
DateFilter month(int y, int m) {
    DateFilter f;
    f.setMonthFilter(y, m);
    return f;
}

// Works on the account as passed in, with no prices at all, so changes to it need not be saved
// first. Only its bills and stored months come from the database.
QList<SnapshotPtr> lineOf(const Asset& a, DateFilter from, DateFilter to) {
    return AssetLinePresenterImpl().getSnapListOfAsset(CurrencyPriceMap(), std::make_shared<const Asset>(a), from, to);
}

// The times are turned into dates in the zone in force at the call, so this must run while the
// test's zone is still set. A live row is marked in the text and cannot pass for a month end.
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
        // The second zone uses the same ids, so the first round's bills and stored month have to
        // go or they would be counted again.
        DBProvider::db().database().execute("DELETE FROM user_bill");
        DBProvider::db().database().execute("DELETE FROM asset_snapshot");
        // Starts at 100 and stands at 120 today, which fits the bills below: 100 - 30 + 50.
        const Asset a = putAsset(11, Asset::Cash, 120, at(2024, 3, 10), 100);
        // Both bills lie within an hour of a month's edge. Midnight on 1 June is still 31 May in
        // UTC for both zones, so grouping by UTC would move the 50 into May.
        putBill(11, 0, 30, at(2024, 4, 30, 23));
        putBill(11, 1, 50, at(2024, 6, 1, 0));
        QList<SnapshotPtr> line = lineOf(a, month(2024, 3), month(2024, 7));
        // March holds the starting 100, April takes off 30, May has no bill and repeats 70, June
        // adds 50, and July repeats 120.
        EXPECT_EQ(valuesOf(line), (QList<double>{100, 70, 70, 120, 120})) << tz;
        // The first month has nothing before it, so its whole balance of 100 counts as its change.
        EXPECT_EQ(diffsOf(line), (QList<double>{100, -30, 0, 50, 0})) << tz;
        EXPECT_EQ(monthsOf(line), (QStringList{"2024-03-31", "2024-04-30", "2024-05-31", "2024-06-30", "2024-07-31"}))
            << tz;
        // The id is the account's id followed by the date: 11 and 20240331.
        EXPECT_EQ(line[0]->dataid, "1120240331") << tz;
        EXPECT_TRUE(line[0]->isComputed);
        EXPECT_FALSE(line[0]->valueInBase) << "a base-currency account has no base value";

        // A stored month replaces the computed one and becomes the base for what follows: May is
        // 500, so June is 500 + 50 = 550.
        putStored(a, 2024, 5, 500);
        line = lineOf(a, month(2024, 3), month(2024, 7));
        EXPECT_EQ(valuesOf(line), (QList<double>{100, 70, 500, 550, 550})) << tz;
        EXPECT_FALSE(line[2]->isComputed);
        // A stored month reports no change of its own, although the line jumps from 70 to 500
        // there.
        EXPECT_EQ(line[2]->diff, 0);
        EXPECT_EQ(line[3]->diff, 50);
        // A window after the stored month still starts from it.
        EXPECT_EQ(valuesOf(lineOf(a, month(2024, 6), month(2024, 6))), (QList<double>{550})) << tz;
        // A window whose start lies after its end gives no rows.
        EXPECT_TRUE(lineOf(a, month(2024, 8), month(2024, 7)).isEmpty());
    }
}

TEST_F(AssetLineTest, AnOlderBillMovesTheStartAndCentsAddExactly) {
    const Asset a = putAsset(12, Asset::Cash, 0, at(2024, 3, 10), 100);
    // Dated two months before the account itself, so the line has to begin in January and not in
    // March.
    putBill(12, 0, 10, at(2024, 1, 5));
    putBill(12, 1, 0.1, at(2024, 4, 2));
    putBill(12, 1, 0.2, at(2024, 4, 3));
    const QList<SnapshotPtr> line = lineOf(a, month(2023, 11), month(2024, 4));
    // The window opens in November, but there are no rows before the month of the oldest bill.
    EXPECT_EQ(monthsOf(line), (QStringList{"2024-01-31", "2024-02-29", "2024-03-31", "2024-04-30"}));
    // The starting 100 joins in the account's own month: January and February show only the bill,
    // -10, and March is -10 + 100 = 90.
    EXPECT_EQ(valuesOf(line), (QList<double>{-10, -10, 90, 90.3}));
    // Compared exactly on purpose. Adding 0.1 and 0.2 as plain doubles gives 0.30000000000000004
    // and would fail here.
    EXPECT_EQ(line[3]->diff, 0.3);
}

TEST_F(AssetLineTest, AFinishedDebtEndsInItsMonthWithoutALiveRow) {
    Asset debt = putAsset(13, Asset::DebtLoan, -200, at(2024, 2, 1), -500, Asset::Debt);
    debt.status = Asset::Finished;
    // The finish time decides where the line ends. The copy is changed after putAsset() had
    // written it, so it has to be saved again.
    debt.extra->ftime = at(2024, 5, 20);
    AssetDao().insertOrReplace(debt);
    putBill(13, 9, 300, at(2024, 4, 1));
    const QList<SnapshotPtr> line = asset_line::loadLineData(debt, 2020, 2024);
    ASSERT_FALSE(line.isEmpty());
    // Finished on 20 May, the debt still gets that month's end, and nothing after it although the
    // window runs through 2024.
    EXPECT_EQ(monthsOf(line).last(), "2024-05-31");
    EXPECT_FALSE(line.last()->isRealtimeValue);
    // A debt shows minus its value, whatever the sign.
    EXPECT_EQ(valuesOf(line).first(), -500);
}

TEST_F(AssetLineTest, ThePagesLineEndsWithTheLiveMonthInTheCurrentWindowOnly) {
    // Sets the current month to January 2025, which has no month end yet and so is the one to get
    // a live row.
    Clock::setFixed(QDateTime(QDate(2025, 1, 15), QTime(9, 0)));
    const Asset a = putAsset(14, Asset::Cash, 75, at(2024, 10, 3), 60);
    QList<SnapshotPtr> line = asset_line::loadLineData(a, 2021, 2025);
    // The live row is dated the first of the current month, while the others carry the last day of
    // theirs.
    EXPECT_EQ(monthsOf(line), (QStringList{"2024-10-31", "2024-11-30", "2024-12-31", "2025-01-01 live"}));
    // The live value is the account's present money, 75, and not the 60 that the starting amount
    // alone would give.
    EXPECT_EQ(line.last()->value, 75);
    EXPECT_EQ(line.last()->dataid, "1420250101");
    // These years end before the account began and do not include the current one, so there is
    // neither a month end nor a live row.
    line = asset_line::loadLineData(a, 2016, 2020);
    EXPECT_TRUE(line.isEmpty());
    // Five years, with the fixed clock's year as the last.
    EXPECT_EQ(asset_line::defaultYears(), std::make_pair(2021, 2025));
}

TEST_F(AssetLineTest, MonthKeysHaveNoLeadingZero) {
    EXPECT_EQ(AssetLinePresenterImpl::_getMapKey(2024, 3), "2024_3");
    EXPECT_EQ(AssetLinePresenterImpl::_getMapKey(2023, 12), "2023_12");
}

TEST_F(AssetLineTest, AForeignAccountGetsABaseValueOnEveryMonth) {
    Asset usd = putAsset(15, Asset::Cash, 10, at(2024, 6, 2), 10);
    // The currency is changed on this copy only. That is enough, because lineOf() takes the
    // account itself.
    usd.currency = QStringLiteral("USD");
    const QList<SnapshotPtr> line = lineOf(usd, month(2024, 6), month(2024, 7));
    ASSERT_EQ(line.size(), 2);
    // The base value is optional: a foreign account has one even without a price, as 0, while an
    // account in the base currency has none.
    EXPECT_EQ(line[0]->valueInBase, 0.0) << "no prices: 0";
    EXPECT_EQ(line[1]->valueInBase, 0.0);
}

class AssetTrendLoaderTest : public AssetRecordTest {};

TEST_F(AssetTrendLoaderTest, StopsBeforeTheCurrentMonthAndLinksTheUnlistedMonthBefore) {
    // With the clock in April, the current month is left out, and a window up to June ends with
    // March.
    Clock::setFixed(QDateTime(QDate(2024, 4, 15), QTime(9, 0)));
    putAsset(21, Asset::Cash, 0, at(2023, 11, 2), 1000);
    putAsset(22, Asset::Credit, 0, at(2023, 11, 2), 0);
    // The only movement after the start, so February has to differ from January by exactly this.
    putBill(22, 0, 300, at(2024, 2, 10));
    const QList<SheetPtr> sheets = AssetTrendDataLoader().load(month(2024, 1), month(2024, 6));
    ASSERT_EQ(sheets.size(), 3);
    EXPECT_EQ(sheets[0]->timeInSec, AssetSnapshot::getDataTimeInSec(2024, 1));
    EXPECT_EQ(sheets[2]->timeInSec, AssetSnapshot::getDataTimeInSec(2024, 3));
    // December lies outside the window and is not in the list, but January needs it to show a
    // change against the month before.
    ASSERT_TRUE(sheets[0]->previousSheet);
    EXPECT_EQ(sheets[0]->previousSheet->timeInSec, AssetSnapshot::getDataTimeInSec(2023, 12));
    EXPECT_EQ(sheets[0]->previousSheet->getTotalBalance(), 1000);
    EXPECT_EQ(sheets[1]->previousSheet, sheets[0]);
    // The card's debt counts as negative: 1000 - 300 = 700, which is also 300 less than January.
    EXPECT_EQ(sheets[1]->totalLiability, -300);
    EXPECT_EQ(sheets[1]->getTotalBalance(), 700);
    EXPECT_EQ(sheets[1]->getDiffValue().first, -300);
}

TEST_F(AssetTrendLoaderTest, SkipsMonthsWithoutSnapshotsAndKeepsAllZeroMonths) {
    Clock::setFixed(QDateTime(QDate(2024, 8, 15), QTime(9, 0)));
    putAsset(31, Asset::Cash, 0, at(2024, 3, 2), 0);
    Asset notCounted = putAsset(32, Asset::Cash, 0, at(2023, 1, 2), 900);
    // This account has money since 2023 and would give January and February their sheets if it
    // were counted. As it is left out, those months stay without one.
    notCounted.incount = 0;
    AssetDao().insertOrReplace(notCounted);
    const QList<SheetPtr> sheets = AssetTrendDataLoader().load(month(2024, 1), month(2024, 3));
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0]->timeInSec, AssetSnapshot::getDataTimeInSec(2024, 3));
    // March has a snapshot, but its value is 0, so the sheet exists without being set.
    EXPECT_FALSE(sheets[0]->isSet());
    // February gave no sheet in the list, yet March still links to one for the month before,
    // likewise not set.
    ASSERT_TRUE(sheets[0]->previousSheet);
    EXPECT_FALSE(sheets[0]->previousSheet->isSet());
}

TEST_F(AssetTrendLoaderTest, AClosedDebtCountsUpToItsFinishMonth) {
    Clock::setFixed(QDateTime(QDate(2024, 8, 15), QTime(9, 0)));
    Asset debt = putAsset(41, Asset::DebtLoan, 0, at(2024, 1, 2), -400, Asset::Debt);
    debt.status = Asset::Finished;
    // Finished in the middle of March: the debt must still weigh on March's sheet and be gone from
    // April's.
    debt.extra->ftime = at(2024, 3, 20);
    AssetDao().insertOrReplace(debt);
    putAsset(42, Asset::Cash, 0, at(2024, 1, 2), 50);
    const QList<SheetPtr> sheets = AssetTrendDataLoader().load(month(2024, 1), month(2024, 5));
    // The cash account goes on after the debt ends, so April and May still have their sheets.
    ASSERT_EQ(sheets.size(), 5);
    EXPECT_EQ(sheets[2]->totalLiability, -400);
    EXPECT_EQ(sheets[3]->totalLiability, 0);
    EXPECT_EQ(sheets[3]->totalAsset, 50);
}

namespace asset_line_test {

// The month flows the way an account page shows them: the account's own bill list grouped by
// month, each group's in-sums minus its out-sums.
AssetMonthFlows listFlowsOf(const Asset& a) {
    AssetMonthFlows out;
    RangeBillListMonth list(std::make_shared<const Asset>(a));
    list.refresh(BillDao().listByAsset(QStringLiteral("u1"), a.id));
    // Walking from the end takes firstBillTime from the list's last month group, and the check for
    // 0 keeps the later ones from replacing it. Rows that are single bills are skipped, since
    // their amounts are already in the group's sums.
    for (int i = list.size() - 1; i >= 0; --i) {
        const BillListRow& row = list.item(i);
        if (!row.isGroup()) continue;
        const auto* g = static_cast<const BillGroupMonth*>(row.group);
        if (out.firstBillTime == 0) out.firstBillTime = g->time;
        const StatSet& t = g->statSet;
        // Both sums must name each kind of flow the account can have. One left out here would show
        // up below as a difference between the two routes.
        const double in = t.incomeIn + t.baoxiaoIn + t.refundIn + t.transferIn + t.creditHuanKuanIn +
                          t.zhaiwuShouKuanIn + t.zhaiwuLixiInflow + t.zhaiwuDebtIn;
        const double spent = t.spendOut + t.baoxiaoOut + t.transferOut + t.transferFeeOut + t.creditHuanKuanOut +
                             t.zhaiwuLoanOut + t.zhaiwuHuanKuanOut + t.zhaiwuLixiOutflow;
        const QDate d = QDateTime::fromSecsSinceEpoch(g->time).date();
        // Months are numbered in one unbroken row, so neighbours differ by 1 across a new year:
        // December 2023 is 24287 and January 2024 is 24288. The exact subtraction allows the flows
        // to be compared without a tolerance.
        out.flows.insert(d.year() * 12 + d.month() - 1, Decimal::sub(in, spent));
    }
    return out;
}

} // namespace asset_line_test

TEST_F(AssetTrendLoaderTest, OneReadOfAllBillsGivesWhatEachAccountsOwnListGives) {
    for (const char* tz : {"America/New_York", "Asia/Shanghai"}) {
        // One zone lies behind UTC and the other ahead, so a month taken from UTC would go wrong
        // at the end of a month in one and at its start in the other.
        testenv::ScopedTz zone(tz);
        DBProvider::db().database().execute("DELETE FROM user_bill");
        DBProvider::db().database().execute("DELETE FROM asset_snapshot");
        DBProvider::db().database().execute("DELETE FROM user_asset");
        CurrencyConvertor::resetForTest();
        // Two rates are enough: the foreign account's 10 USD at 7.1 make the 71 CNY used in its
        // transfer below.
        CurrencyDao().saveAll({testsupport::currencyRow("CNY", 1), testsupport::currencyRow("USD", 7.1)});
        const Asset cash = putAsset(51, Asset::Cash, 0, at(2023, 10, 5), 1000);
        const Asset card = putAsset(52, Asset::Credit, 0, at(2023, 10, 5), 0);
        Asset usd = putAsset(53, Asset::Cash, 0, at(2023, 12, 1), 50);
        usd.currency = QStringLiteral("USD");
        AssetDao().insertOrReplace(usd);
        Asset hidden = putAsset(54, Asset::Cash, 0, at(2023, 9, 1), 300);
        // A hidden account still counts, unlike the next one, whose incount is 0.
        hidden.status = Asset::Hidden;
        AssetDao().insertOrReplace(hidden);
        Asset outside = putAsset(55, Asset::Cash, 0, at(2023, 9, 1), 80);
        outside.incount = 0;
        AssetDao().insertOrReplace(outside);
        const Asset debt = putAsset(56, Asset::DebtLoan, 0, at(2024, 1, 3), 0, Asset::Debt);

        putBill(51, Bill::Spend, 12.3, at(2023, 8, 20)); // older than the account: moves its start
        // First and last hour of November. In Shanghai the first is still October in UTC, and in
        // New York the last is already December.
        putBill(51, Bill::Income, 0.1, at(2023, 11, 1, 0));
        putBill(51, Bill::Income, 0.2, at(2023, 11, 30, 23));
        putBill(52, Bill::Spend, 300, at(2023, 12, 31, 23));
        // One hour after the card's spend, but in the next month and the next year, so the two
        // must not fall into one month.
        putBill(51, Bill::Transfer, 250, at(2024, 1, 1, 0), 52); // repays the card
        Bill fee = putBill(51, Bill::Transfer, 40, at(2024, 2, 10), 54);
        fee.extra = BillExtra();
        // The fee makes the two ends of the transfer differ, so each account must be given its own
        // side. The bill is saved again because the extra was added after putBill() had stored it.
        fee.extra->transfee = 2.5;
        BillDao().saveAll({fee});
        Bill coupon = putBill(54, Bill::Transfer, 30, at(2024, 2, 10), 55);
        coupon.extra = BillExtra();
        // A negative fee, for the case where a transfer costs less than its amount.
        coupon.extra->transfee = -1;
        BillDao().saveAll({coupon});
        Bill fx = putBill(53, Bill::Transfer, 10, at(2024, 3, 5), 51);
        fx.extra = BillExtra();
        // The two ends have different amounts in different currencies: 10 leaves the dollar
        // account and 71 reaches the other. Using one figure for both would be noticed.
        fx.extra->curr = CurrencyExtra{.srcSymbol = QStringLiteral("USD"),
                                       .srcValue = 10,
                                       .targetSymbol = QStringLiteral("CNY"),
                                       .targetValue = 71,
                                       .baseSymbol = QStringLiteral("CNY"),
                                       .baseValue = 71};
        BillDao().saveAll({fx});
        Bill borrow = putBill(51, Bill::DebtBorrow, 500, at(2024, 3, 9), 56);
        Bill repay = putBill(51, Bill::DebtRepay, 200, at(2024, 5, 9));
        repay.fromid = 56;
        BillDao().saveAll({repay});
        putBill(55, Bill::Spend, 5, at(2024, 4, 2));
        // A stored month in the middle of the window, so both routes also have to restart from
        // 2000 after April.
        putStored(cash, 2024, 4, 2000);

        QList<Asset> counted;
        // Account 55 is left out here, as it does not count, though two of the bills touch it.
        for (qint64 id : {51, 52, 53, 54, 56})
            counted << *AssetDao().findById(id);
        QList<const Asset*> pointers;
        // The pointers lead into the list itself, so it must not grow or shrink while they are in
        // use.
        for (const Asset& a : counted)
            pointers << &a;
        const QHash<qint64, AssetMonthFlows> flows = AssetLinePresenterImpl::monthFlowsOf(pointers);
        for (const Asset& a : counted) {
            const AssetMonthFlows expected = listFlowsOf(a);
            EXPECT_EQ(flows.value(a.id).flows, expected.flows) << tz << " account " << a.id;
            EXPECT_EQ(flows.value(a.id).firstBillTime, expected.firstBillTime) << tz << " account " << a.id;
            // Two empty results would also be equal, so this makes sure that something was
            // compared.
            EXPECT_FALSE(expected.flows.isEmpty()) << "every account has bills";
        }

        // Each sheet holds exactly the non-zero months of each counted account's own line.
        const CurrencyPriceMap prices = CurrencyConvertor::loadCurrencyMap(counted);
        // The expected lines are built from the flows of each account's own list, so they do not
        // depend on the shared read being tested. Their window ends in July, the last month the
        // sheets are expected to reach.
        QHash<qint64, QList<SnapshotPtr>> lines;
        for (const Asset& a : counted)
            lines.insert(a.id,
                         AssetLinePresenterImpl::_lineOf(prices, std::make_shared<const Asset>(a),
                                                         AssetSnapshotDao().loadByAsset("u1", a, Clock::nowSeconds()),
                                                         listFlowsOf(a), month(2023, 1), month(2024, 7)));
        const QList<SheetPtr> sheets = AssetTrendDataLoader().load(month(2023, 1), month(2024, 12));
        ASSERT_FALSE(sheets.isEmpty()) << tz;
        // The window asked for runs to December, but the sheets have to stop at July, where the
        // expected lines end too.
        EXPECT_EQ(sheets.last()->timeInSec, AssetSnapshot::getDataTimeInSec(2024, 7)) << tz;
        int compared = 0;
        for (const SheetPtr& sheet : sheets) {
            // The sheet groups its snapshots by subtype. Here they are keyed by account, so that
            // each can be looked up directly.
            QHash<qint64, SnapshotPtr> inSheet;
            for (const auto& [subType, snaps] : sheet->snapsBySubType)
                for (const SnapshotPtr& s : snaps)
                    inSheet.insert(s->assetid, s);
            for (const Asset& a : counted) {
                // Stays null when the account has no row for this month, for example before it
                // began.
                SnapshotPtr want;
                for (const SnapshotPtr& s : lines.value(a.id))
                    if (s->time == sheet->timeInSec) want = s;
                const QString where = QStringLiteral("%1 %2 account %3")
                                          .arg(tz, QDateTime::fromSecsSinceEpoch(sheet->timeInSec).toString("yyyy-MM"))
                                          .arg(a.id);
                // No row and a row of 0 are treated alike: in both cases the account must not
                // appear in the sheet.
                if (!want || want->value == 0) {
                    EXPECT_FALSE(inSheet.contains(a.id)) << where.toStdString();
                    continue;
                }
                const SnapshotPtr got = inSheet.value(a.id);
                ASSERT_TRUE(got) << where.toStdString();
                // Exact comparison again, as both routes have to reach the very same amounts and
                // not merely close ones.
                EXPECT_EQ(got->value, want->value) << where.toStdString();
                EXPECT_EQ(got->diff, want->diff) << where.toStdString();
                EXPECT_EQ(got->valueInBase, want->valueInBase) << where.toStdString();
                EXPECT_EQ(got->isComputed, want->isComputed) << where.toStdString();
                ++compared;
            }
            EXPECT_FALSE(inSheet.contains(55)) << "an account left out of totals never counts";
        }
        // Guards the loop above: if lines and sheets shared hardly any months, the checks would
        // pass almost without comparing.
        EXPECT_GT(compared, 30) << tz;
    }
}
