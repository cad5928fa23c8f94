/*
 * Checks two rules of the currency table: a repeated save of the list must not undo what the user
 * selected, and a search matches plain text in symbol or name. Both tests save a few made-up rows
 * and compare the symbols that come back, including their order.
 */
#include "db_fixture.h"

#include "database/currency_dao.h"

namespace currency_dao_test_impl {

// The symbol doubles as the sign, and price and time are fixed, so rows differ only in what the
// tests look at.
Currency currency(const QString& symbol, const QString& name, int iscommon) {
    Currency c;
    c.symbol = symbol;
    c.name = name;
    c.sign = symbol;
    c.iscommon = iscommon;
    c.baseprice = 1.0;
    c.pricetime = 1;
    return c;
}

QStringList symbols(const QList<Currency>& list) {
    QStringList out;
    for (const Currency& c : list)
        out << c.symbol;
    return out;
}

} // namespace currency_dao_test_impl

using namespace currency_dao_test_impl;

TEST_F(DbTest, ServerCurrencyListKeepsTheUsersChoices) {
    CurrencyDao dao;
    dao.saveAll({currency("USD", "US Dollar", 1), currency("EUR", "Euro", -1), currency("JPY", "Yen", 0)});
    // A stored choice of 1 or -1 survives an incoming 0, as with USD and EUR. JPY had 0, meaning
    // no choice yet, so it takes the incoming 1.
    dao.saveAll({currency("USD", "US Dollar", 0), currency("EUR", "Euro", 0), currency("JPY", "Yen", 1)});
    EXPECT_EQ(dao.findById("USD")->iscommon, 1);
    EXPECT_EQ(dao.findById("EUR")->iscommon, -1);
    EXPECT_EQ(dao.findById("JPY")->iscommon, 1);
    // EUR is missing because -1 does not count as selected.
    EXPECT_EQ(symbols(dao.listSelected()), (QStringList{"USD", "JPY"}));
}

TEST_F(DbTest, CurrencySearchIsASubstringTestOfSymbolAndName) {
    CurrencyDao dao;
    dao.saveAll({currency("USD", "US Dollar", 0), currency("AUD", "Australian Dollar", 0), currency("X_Y", "Test", 0)});
    // Upper and lower case are treated alike.
    EXPECT_EQ(symbols(dao.search("dollar")), (QStringList{"USD", "AUD"}));
    EXPECT_EQ(symbols(dao.search("ud")), (QStringList{"AUD"}));
    // The underscore stands for itself. As a LIKE wildcard it would match all three rows.
    EXPECT_EQ(symbols(dao.search("_")), (QStringList{"X_Y"}));
}
