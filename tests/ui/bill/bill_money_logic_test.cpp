/*
 * Checks how a bill's amount turns into display texts, through two tables of bills with their
 * expected results. The first table runs the general money display, with its extra lines and the
 * converted amount; the second runs the shorter form used in a row, where those lines are folded
 * into one caption. Bills are put together by nested wrappers that add a fee, refunds,
 * reimbursements or a currency. The multi-currency setting is shared state, so the first table
 * sets it before each case.
 */
#include "bill_fixture.h"
#include "logic/bill/bill_money_logic.h"

using namespace bill_fixture;

namespace bill_money_logic_test_impl {

struct MoneyCase {
    const char* name;
    Bill bill;
    bool multiCurrency;
    QString showMoney;
    QString totalMoney;
    // The type the amount is shown as, which can differ from the bill's own: a type 5 bill of 100
    // becomes 0 with 80 reimbursed, 1 with 120, and stays 5 with exactly 100.
    int showType;
    QStringList subItems;     // without withReal
    QStringList subItemsReal; // with withReal
    std::optional<QString> convert;
};

// Without a target symbol the field is left unset, while the target value is still written, as 0.
CurrencyExtra currency(const QString& ss, double sv, const QString& bs, double bv, const QString& ts = {},
                       double tv = 0) {
    CurrencyExtra c;
    c.srcSymbol = ss;
    c.srcValue = sv;
    c.baseSymbol = bs;
    c.baseValue = bv;
    if (!ts.isEmpty()) c.targetSymbol = ts;
    c.targetValue = tv;
    return c;
}

// Works on its own copy and returns it, so that calls can be nested inside the table.
Bill withCurrency(Bill b, const CurrencyExtra& c) {
    b.setCurrencyExtra(c);
    return b;
}

// Marks the bill through two plain fields instead of a list of records; the table expects a value
// of -1 to read as fully reimbursed.
Bill oldReimbursed(Bill b, double value) {
    b.ensureExtra().baoxiaoed = 1;
    b.ensureExtra().baoxiaov = value;
    return b;
}

} // namespace bill_money_logic_test_impl

using namespace bill_money_logic_test_impl;

class BillMoney : public MoneyDisplayTest {};

TEST_F(BillMoney, DisplayTextsFollowTheRulesOfEveryKindOfBill) {
    // A transfer's fee adds to the amount by its size: 995 with fee 5 gives 1,000.00, and 1000
    // with fee -5, a coupon, gives 1,005.00. Refunds and reimbursements add up: 50 and 70 on 100
    // leave +20.00. In a foreign currency the source value already holds the fee, so 12 with fee 2
    // shows $10.00 and totals $12.00. The converted text uses the base value, or the target value
    // after an equals sign when base and source are the same currency.
    const QList<MoneyCase> cases = {
        {"plain spend", bill(0, 12.5), false, "-12.50", "-12.50", 0, {}, {}, std::nullopt},
        {"fee on a spend",
         withFee(bill(0, 100), 2),
         false,
         "-100.00",
         "-102.00",
         0,
         {"Fee 2.00"},
         {"Fee 2.00", "Actual Expense 100.00"},
         std::nullopt},
        {"transfer with fee",
         withFee(bill(2, 995), 5),
         false,
         "1,000.00",
         "1,000.00",
         2,
         {"Fee 5.00"},
         {"Fee 5.00", "Actual transfer in 995.00"},
         std::nullopt},
        {"transfer with coupon",
         withFee(bill(2, 1000), -5),
         false,
         "1,005.00",
         "1,005.00",
         2,
         {"Coupon 5.00"},
         {"Coupon 5.00", "Actual transfer out 1,000.00"},
         std::nullopt},
        {"full refund",
         withRefunds(bill(0, 50), {{7, 50}}),
         false,
         "0.00",
         "-50.00",
         0,
         {"Fully refunded"},
         {"Fully refunded", "Actual Expense 0.00"},
         std::nullopt},
        {"partial refund",
         withRefunds(bill(0, 50), {{7, 10}, {8, 5}}),
         false,
         "-35.00",
         "-50.00",
         0,
         {"Refunded 15.00"},
         {"Refunded 15.00", "Actual Expense 35.00"},
         std::nullopt},
        {"over-refund",
         withRefunds(bill(0, 100), {{7, 120}}),
         false,
         "+20.00",
         "-100.00",
         1,
         {"Refunded 120.00"},
         {"Refunded 120.00", "Actual income 20.00"},
         std::nullopt},
        {"reimbursed short",
         withReimbursements(bill(5, 100), {{9, 80}}),
         false,
         "-20.00",
         "100.00",
         0,
         {"Reimbursed 80.00/100.00"},
         {"Reimbursed 80.00/100.00", "Actual Expense 20.00"},
         std::nullopt},
        {"reimbursed over",
         withReimbursements(bill(5, 100), {{9, 120}}),
         false,
         "+20.00",
         "100.00",
         1,
         {"Reimbursed 120.00/100.00"},
         {"Reimbursed 120.00/100.00", "Actual income 20.00"},
         std::nullopt},
        {"fully reimbursed",
         withReimbursements(bill(5, 100), {{9, 100}}),
         false,
         "0.00",
         "100.00",
         5,
         {"Fully Reimbursed"},
         {"Fully Reimbursed", "Actual Expense 0.00"},
         std::nullopt},
        {"older reimbursement mark",
         oldReimbursed(bill(5, 40), -1),
         false,
         "0.00",
         "40.00",
         5,
         {"Fully Reimbursed"},
         {"Fully Reimbursed", "Actual Expense 0.00"},
         std::nullopt},
        {"refund and reimbursement",
         withRefunds(withReimbursements(bill(5, 100), {{9, 70}}), {{7, 50}}),
         false,
         "+20.00",
         "100.00",
         1,
         {"Refunded 50.00", "Reimbursed 70.00/100.00"},
         {"Refunded 50.00", "Reimbursed 70.00/100.00", "Actual income 20.00"},
         std::nullopt},
        {"debt type without label",
         withFee(bill(6, 100), 1),
         false,
         "100.00",
         "101.00",
         6,
         {"Fee 1.00"},
         {"Fee 1.00", " 100.00"},
         std::nullopt},
        {"dollars with base",
         withCurrency(bill(0, 72.5), currency("USD", 10, "CNY", 72.5)),
         true,
         "-$10.00",
         "-$10.00",
         0,
         {},
         {},
         QString("≈-¥72.50")},
        {"base equals source with target",
         withCurrency(bill(0, 10), currency("CNY", 10, "CNY", 10, "USD", 1.4)),
         true,
         "-¥10.00",
         "-¥10.00",
         0,
         {},
         {},
         QString("=-$1.40")},
        {"multi-currency off",
         withCurrency(bill(0, 72.5), currency("USD", 10, "CNY", 72.5)),
         false,
         "-10.00",
         "-10.00",
         0,
         {},
         {},
         QString("≈-72.50")},
        {"fee in a foreign currency",
         withFee(withCurrency(bill(0, 72.5), currency("USD", 12, "CNY", 87)), 2),
         true,
         "-$10.00",
         "-$12.00",
         0,
         {"Fee $2.00"},
         {"Fee $2.00", "Actual Expense $10.00"},
         QString("≈-¥87.00")},
        {"base sign on a plain bill", bill(1, 3), true, "+¥3.00", "+¥3.00", 1, {}, {}, std::nullopt},
    };
    for (const MoneyCase& c : cases) {
        // Set anew for each case, since the table mixes both settings and the previous one would
        // otherwise carry over.
        moneyDisplay(c.multiCurrency);
        const BillMoneyItems items = BillDataHelper::getDisplayMoney(c.bill);
        EXPECT_EQ(items.showMoneyStr, c.showMoney) << c.name;
        EXPECT_EQ(items.totalMoneyStr, c.totalMoney) << c.name;
        EXPECT_EQ(items.showBillType, c.showType) << c.name;
        EXPECT_EQ(items.subItems, c.subItems) << c.name;
        EXPECT_EQ(items.convertMoneyStr, c.convert) << c.name;
        // With this option one more line follows the others, such as "Actual Expense 35.00" for 50
        // less 15; a bill without extra lines still has none.
        EXPECT_EQ(BillDataHelper::getDisplayMoney(c.bill, {.withReal = true}).subItems, c.subItemsReal) << c.name;
    }
}

TEST_F(BillMoney, RowRunsShowTheReimbursementDifferenceAndTheAccountBeforeTheCaption) {
    struct RunCase {
        const char* name;
        Bill bill;
        QString money;
        int type;
        // The account text comes first, then the extra lines in brackets; empty when the bill has
        // neither.
        std::optional<QString> caption;
    };
    Bill described = withFee(bill(0, 100), 2);
    described.descinfo = "Wallet";
    Bill accountOnly = bill(0, 100);
    accountOnly.descinfo = "Card";
    // The 20.00 left from 120 reimbursed on 100 has no plus sign here, unlike in the table above.
    // In the last case 100 less 10 refunded gives -90.00: the fee of 1 stays out of the amount and
    // is named after the refund.
    const QList<RunCase> cases = {
        {"plain", bill(0, 100), "-100.00", 0, std::nullopt},
        {"fee with account", described, "-100.00", 0, QString("Wallet(Fee 2.00)")},
        {"account alone", accountOnly, "-100.00", 0, QString("Card")},
        {"80 reimbursed on 100", withReimbursements(bill(5, 100), {{9, 80}}), "-20.00", 0,
         QString("(Reimbursed 80.00/100.00)")},
        {"120 reimbursed on 100", withReimbursements(bill(5, 100), {{9, 120}}), "20.00", 1,
         QString("(Reimbursed 120.00/100.00)")},
        {"fully reimbursed", withReimbursements(bill(5, 100), {{9, 100}}), "0.00", 5, QString("(Fully Reimbursed)")},
        {"two lines", withFee(withRefunds(bill(0, 100), {{7, 10}}), 1), "-90.00", 0,
         QString("(Refunded 10.00, Fee 1.00)")},
    };
    for (const RunCase& c : cases) {
        const BillMoneyRuns runs = BillViewHelper::getBillMoney(c.bill);
        EXPECT_EQ(runs.money, c.money) << c.name;
        EXPECT_EQ(runs.billType, c.type) << c.name;
        EXPECT_EQ(runs.caption, c.caption) << c.name;
    }
}
