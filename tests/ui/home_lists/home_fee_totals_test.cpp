// A month with fees: the home's expense (the dashboard's total and the phone's header card) and
// the statistics overview of the same book and month agree to the cent.
#include "bean/bill.h"
#include "bean/billlist/home_page_data_list.h"
#include "bean/filter/book_filters.h"
#include "bean/filter/date_filter.h"
#include "database/bill_dao.h"
#include "database/db_fixture.h"
#include "logic/statistics/local_stat_engine.h"
#include "ui/home_page/dashboard/dashboard_logic.h"
#include "ui/home_page/main_header_logic.h"
#include "utils/decimal.h"

#include <qcoro/qcorotask.h>

namespace home_fee_totals_test {

Bill feeBill(qint64 id, int type, double money, double fee, int day, int flag = 0) {
    Bill b;
    b.id = id;
    b.userid = QStringLiteral("u1");
    b.bookId = -1;
    b.type = type;
    b.money = money;
    b.time = QDateTime(QDate(2024, 5, day), QTime(12, 0)).toSecsSinceEpoch();
    b.status = 1;
    if (fee != 0 || flag != 0) {
        BillExtra& e = b.extra.emplace();
        e.transfee = fee;
        e.flag = flag;
    }
    return b;
}

} // namespace home_fee_totals_test

using namespace home_fee_totals_test;

class HomeFeeTotalsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        userId = QStringLiteral("u1");
    }
};

TEST_F(HomeFeeTotalsTest, TheHomesExpenseHeaderCardAndStatisticsCountEveryCountedFee) {
    const QList<Bill> bills = {
        feeBill(1, Bill::Spend, 100, 1.5, 3),     // a spend with a fee of 1.50
        feeBill(2, Bill::Income, 50, 0.5, 4),     // an income with a fee
        feeBill(3, Bill::Transfer, 200, 2, 5),    // a transfer's fee, counted before too
        feeBill(4, Bill::Spend, 30, 3, 6, 1),     // not counted: neither amount nor fee
        feeBill(5, Bill::Spend, 20, -1, 7),       // a coupon is no expense
        feeBill(6, Bill::Baoxiao, 40, 0.25, 8),   // a reimbursable spend's fee
        feeBill(7, Bill::DebtBorrow, 500, 0.1, 9) // a debt bill counts only its fee
    };
    BillDao().saveAll(bills);
    const DateFilter may = DateFilter::newMonthFilter({.month = 5, .year = 2024});

    HomePageDataList home(may);
    home.refresh(bills, may);
    EXPECT_EQ(Decimal::round2(home.totalSpend()), 124.35); // 100 + 1.5 + 0.5 + 2 + 20 + 0.25 + 0.1
    EXPECT_EQ(Decimal::round2(home.totalIncome()), 50.0);
    const QList<dashboard_logic::Total> totals = dashboard_logic::totalsOf(&home);
    ASSERT_EQ(totals.size(), 3);
    EXPECT_EQ(Decimal::round2(totals[0].amount), 124.35) << "the dashboard's expense";
    EXPECT_EQ(Decimal::round2(totals[2].amount), -74.35) << "the dashboard's balance";
    const main_header_logic::Texts card = main_header_logic::texts(may, &home, QString());
    EXPECT_TRUE(card.line.endsWith(QStringLiteral("124.35"))) << card.line.toStdString();
    EXPECT_EQ(card.balance, QStringLiteral("-74.35"));

    BookFilter book;
    book.addAll({Book(-1, QStringLiteral("u1"))});
    for (const bool sqlSums : {true, false}) {
        const TimeRangeStatistics stat = QCoro::waitFor(LocalStatHelper().stat({&book, &may}, {.sqlSums = sqlSums}));
        EXPECT_EQ(Decimal::round2(stat.statSet.totalSpend()), 124.35) << "the statistics overview, sql " << sqlSums;
        EXPECT_EQ(Decimal::round2(stat.statSet.totalIncome()), 50.0) << sqlSums;
    }
}
