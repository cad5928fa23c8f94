/*
 * Exercises the money and account rules of a bill, then the currency values that are worked out
 * beside a bill and stored on it as its currency extra. The bills are built in memory; related
 * records such as refunds are attached through editSide, and several tests compare an amount
 * before and after that step, since statistics count only attached records. Field order matters in
 * places: the debt setters choose their target by the bill's type, so the type is set first. The
 * session user is shared by the whole process, so the test that changes it puts it back to empty.
 */
#include "bean/asset.h"
#include "bean/bean_env.h"
#include "bean/bill.h"
#include "bean/currency_values.h"
#include "utils/session.h"

#include <gtest/gtest.h>

namespace bill_rules_test_impl {

// The extra has to exist before its fields are touched: ensureExtra provides it, and only then can
// transfee be set through b.extra. The currency values are listed as source, target and base, each
// a code followed by its amount.
Bill withCurrency(double money, CurrencyExtra curr, double transfee = 0) {
    Bill b;
    b.money = money;
    b.ensureExtra().curr = std::move(curr);
    b.extra->transfee = transfee;
    return b;
}

// An account without a currency counts as one in the base currency, which these tests expect to be
// CNY.
Asset account(qint64 id, const char* name, std::optional<QString> currency = std::nullopt) {
    Asset a("u");
    a.id = id;
    a.name = name;
    a.currency = std::move(currency);
    return a;
}

TEST(BillRules, ValueInACurrency) {
    Bill b = withCurrency(70, {"USD", 10, "CNY", 70, "CNY", 70});
    EXPECT_DOUBLE_EQ(b.getMoneyInBase(), 70);
    EXPECT_DOUBLE_EQ(b.getMoneyInBase({.currency = "USD"}), 10);
    EXPECT_DOUBLE_EQ(b.getMoneyInBase({.currency = "EUR"}), 70); // falls back to money

    Bill plain;
    plain.money = 70;
    for (const char* c : {"USD", "CNY", "EUR"})
        EXPECT_DOUBLE_EQ(plain.getMoneyInBase({.currency = c}), 70);

    Bill coupon = withCurrency(95, {"USD", 100, std::nullopt, 0, std::nullopt, 0}, -5);
    // A coupon is a negative transfee. Leaving it out adds it to the source amount, 100 + (-5) =
    // 95, and without the option the full 100 is returned.
    EXPECT_DOUBLE_EQ(coupon.getMoneyInBase({.currency = "USD", .excludeCoupon = true}), 95);
    EXPECT_DOUBLE_EQ(coupon.getMoneyInBase({.currency = "USD"}), 100);
    Bill fee = withCurrency(95, {"USD", 100, std::nullopt, 0, std::nullopt, 0}, 5);
    // A positive fee is not a coupon, so the option changes nothing and the source amount of 100
    // stands.
    EXPECT_DOUBLE_EQ(fee.getMoneyInBase({.currency = "USD", .excludeCoupon = true}), 100);

    // Equal codes: the source pair wins.
    Bill same = withCurrency(1, {"CNY", 3, "CNY", 4, "CNY", 5});
    // With CNY in all three pairs, the source amount 3 is returned, not 4, 5 or the bill's own
    // money of 1.
    EXPECT_DOUBLE_EQ(same.getMoneyInBase(), 3);
}

TEST(BillRules, TotalWithFeeOrCoupon) {
    struct Case {
        // The total adds the size of transfee whatever its sign: 95 paid with a coupon of 5 was
        // worth 100, and 95 plus a fee of 5 costs 100.
        double money, transfee, want;
    } cases[] = {{95, -5, 100}, {95, 5, 100}, {95, 0, 95}};
    for (const auto& c : cases) {
        Bill b;
        b.money = c.money;
        b.setFeeOrCoupon(c.transfee);
        EXPECT_DOUBLE_EQ(b.getBillTotalMoney(), c.want) << c.transfee;
    }
    Bill curr = withCurrency(10, {"USD", 12, std::nullopt, 0, std::nullopt, 0}, 2);
    EXPECT_DOUBLE_EQ(curr.getBillTotalMoney(), 12);
}

TEST(BillRules, ReimbursementOldAndNew) {
    Bill old;
    old.type = 5;
    old.money = 80;
    // The older form marks the bill itself as reimbursed, with the amount in baoxiaov and the
    // receiving account in targetid. The newer one lists reimbursement records in bxs, and the
    // Compat methods answer for both.
    old.ensureExtra().baoxiaoed = 1;
    old.targetid = 33;
    EXPECT_TRUE(old.hasBaoxiaoedOld());
    EXPECT_DOUBLE_EQ(old.getBaoXiaoedMoneyCompat(), 80); // baoxiaov -1: the whole bill
    old.extra->baoxiaov = 30;
    EXPECT_DOUBLE_EQ(old.getBaoXiaoedMoneyCompat(), 30);
    EXPECT_EQ(old.getBaoxiaoAssetIdOld(), 33);

    Bill v2;
    v2.type = 5;
    v2.money = 100;
    // The map goes from record id to amount, so the compatible total is 10.1 + 20.2 = 30.3. Its
    // keys also decide isSubBill, which is why 2 belongs to this bill and 3 does not.
    v2.ensureExtra().bxs = IdAmountMap{{1, 10.1}, {2, 20.2}};
    EXPECT_TRUE(v2.hasBaoxiaoEdV2());
    EXPECT_TRUE(v2.hasBaoxiaoedCompat());
    EXPECT_DOUBLE_EQ(v2.getBaoXiaoedMoneyCompat(), 30.3);
    // The newer form has no single receiving account on the bill, so the old getter answers -1.
    EXPECT_EQ(v2.getBaoxiaoAssetIdOld(), -1);
    EXPECT_TRUE(v2.isSubBill(2));
    EXPECT_FALSE(v2.isSubBill(3));

    // Without loaded records the statistics amount is 0; loaded, they count.
    EXPECT_DOUBLE_EQ(v2.getBaoXiaoedMoneyStat(), 0);
    EXPECT_DOUBLE_EQ(v2.getRealMoney(), 100);
    Bill r1;
    r1.money = 10.1;
    Bill r2;
    r2.money = 20.2;
    v2.editSide().baoxiaoBills = QList<Bill>{r1, r2};
    // The real amount subtracts the attached records: 100 - (10.1 + 20.2) = 69.7. Before they were
    // attached it was still 100, although the map already held both amounts.
    EXPECT_DOUBLE_EQ(v2.getRealMoney(), 69.7);

    // Undoing the reimbursement leaves an empty map in memory instead of removing it. Code that
    // tests only whether bxs is set would still see one, so use hasBaoxiaoEdV2. The writer skips
    // the empty map.
    v2.markUnBaoxiao();
    ASSERT_TRUE(v2.extra->bxs);
    EXPECT_TRUE(v2.extra->bxs->isEmpty());
    EXPECT_FALSE(v2.hasBaoxiaoEdV2());
    EXPECT_FALSE(v2.extra->toJson().contains("bxs"));
}

TEST(BillRules, RefundsNeedTheirLoadedBills) {
    Bill b;
    b.money = 50;
    b.ensureExtra().rfds = IdAmountMap{{7, 20}};
    EXPECT_TRUE(b.hasRefunded());
    EXPECT_DOUBLE_EQ(b.getTotalRefundMoney(), 20);
    // The map promises a refund of 20, but statistics count only attached refund bills, so the
    // real amount stays at 50 until one is added and then drops to 30.
    EXPECT_DOUBLE_EQ(b.getTotalRefundMoneyStat(), 0);
    EXPECT_DOUBLE_EQ(b.getRealMoney(), 50);
    Bill refund;
    refund.money = 20;
    b.editSide().refundBills = QList<Bill>{refund};
    EXPECT_DOUBLE_EQ(b.getRealMoney(), 30);

    // The older pair marks the bill as refunded but adds nothing to the statistics while no refund
    // bill is attached.
    Bill oldOnly;
    oldOnly.money = 50;
    oldOnly.ensureExtra().refundid = 4;
    oldOnly.extra->refundv = 5;
    EXPECT_TRUE(oldOnly.hasRefunded());
    EXPECT_DOUBLE_EQ(oldOnly.getTotalRefundMoneyStat(), 0);
}

// The debt account and the cash account go into different fields by type. Types 4 and 6 put the
// debt account in targetid, 7 and 9 in fromid, and 10 and 11 in assetid with the cash account in
// fromid. The getters undo this mapping, so they return 11 and 22 for all six types.
TEST(BillRules, DebtAccountRoles) {
    const Asset debt = account(11, "Debt");
    const Asset cash = account(22, "Cash");
    struct Case {
        int type;
        qint64 assetid, fromid, targetid;
    } cases[] = {{4, 22, -1, 11},  {6, 22, -1, 11},  {7, 22, 11, -1}, {9, 22, 11, -1},
                 {10, 11, 22, -1}, {11, 11, 22, -1}, {0, -1, -1, -1}, {2, -1, -1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Bill b;
        // The type has to be set before the two setters, because they use it to choose the field.
        // Types without a debt role, such as 0 and 2, leave all three ids at -1.
        b.type = c.type;
        b.setDebtAboutAsset(&debt);
        b.setDebtCurrentAsset(&cash);
        EXPECT_EQ(b.assetid, c.assetid);
        EXPECT_EQ(b.fromid, c.fromid);
        EXPECT_EQ(b.targetid, c.targetid);
        // In this table an expected assetid of -1 occurs only in the rows without a debt role, so
        // it doubles as the marker for them.
        const bool debtType = c.assetid != -1;
        EXPECT_EQ(b.getDebtAboutAssetId(), debtType ? 11 : -1);
        EXPECT_EQ(b.getDebtCurrentAssetId(), debtType ? 22 : -1);
    }
}

TEST(BillRules, Setters) {
    Bill b;
    // An empty tag list on a bill without an extra does not create one, which keeps plain bills
    // small.
    b.setTagList(QList<Tag>{});
    EXPECT_FALSE(b.extra);
    Tag t1;
    t1.id = "a";
    Tag t2;
    t2.id = "b";
    b.setTagList(QList<Tag>{t1, t2});
    EXPECT_EQ(b.extra->tagIDs, (QStringList{"a", "b"}));
    // Clearing removes both traces of the tags, the ids in the extra and the loaded tag list. The
    // extra itself stays.
    b.setTagList(std::nullopt);
    EXPECT_FALSE(b.extra->tagIDs);
    EXPECT_FALSE(b.tagList());

    const Asset from = account(1, "Wallet");
    const Asset to = account(2, "Bank");
    b.fromact = "keep";
    // A transfer builds its description from both account names but leaves fromact as it was.
    b.setTransfer(from, to);
    EXPECT_EQ(b.descinfo, "Wallet->Bank");
    EXPECT_EQ(b.fromact, "keep");
    b.setAsset(&from);
    EXPECT_EQ(b.assetid, 1);
    EXPECT_EQ(b.descinfo, "Wallet");
    // A null account is allowed and means none: the id returns to -1 and the description is
    // cleared.
    b.setAsset(nullptr);
    EXPECT_EQ(b.assetid, -1);
    EXPECT_FALSE(b.descinfo);

    Bill c;
    c.setCurrencyExtra(std::nullopt);
    EXPECT_FALSE(c.extra);
    // 3 carries both bits, so the bill is left out of the count and the budget at once.
    c.setFlag(3);
    EXPECT_TRUE(c.isNotCount() && c.isNotBudget());
}

TEST(BillRules, PackSumsItsRecords) {
    Bill pack;
    pack.type = 22;
    Bill r1;
    r1.money = 10;
    r1 = withCurrency(70, {"USD", 10, "CNY", 70, "CNY", 70});
    Bill r2 = withCurrency(35, {"USD", 5, "CNY", 35, "CNY", 36});
    Bill r3;
    r3.money = 1.1;
    pack.addPackBill(r1);
    pack.addPackBill(r2);
    pack.addPackBill(r3);
    EXPECT_EQ(pack.packBills()->size(), 3);
    // 70 + 35 + 1.1 = 106.1.
    EXPECT_DOUBLE_EQ(pack.money, 106.1);
    // Source amounts are summed over the records that have currency values, 10 + 5 = 15. The third
    // record has none and adds nothing.
    EXPECT_DOUBLE_EQ(pack.getCurrencyExtra()->srcValue, 15);
    // Target amounts are not summed, or this would be 105.
    EXPECT_DOUBLE_EQ(pack.getCurrencyExtra()->targetValue, 70); // the first record's
    // The record's own values were copied, not shared.
    EXPECT_DOUBLE_EQ(r1.getCurrencyExtra()->srcValue, 10);
}

TEST(BillRules, OtherUserBills) {
    Bill b;
    b.userid = "someone";
    Session::setUserIdForTest("");
    // Without a signed-in user no bill counts as someone else's, even though its user id differs
    // from the empty one. A null bill is accepted too and gives false.
    EXPECT_FALSE(Bill::isOtherUserBill(&b));
    EXPECT_FALSE(Bill::isOtherUserBill(nullptr));
    Session::setUserIdForTest("me");
    EXPECT_TRUE(Bill::isOtherUserBill(&b));
    b.userid = "me";
    EXPECT_FALSE(Bill::isOtherUserBill(&b));
    // The session outlives the test, so a user left here would change what later tests see.
    Session::setUserIdForTest("");
}

TEST(BillRules, TypeTests) {
    // The columns are independent of each other. Type 5 is not plain spending yet needs a spending
    // category, type 10 is spending but needs none, and type 1 needs a category that is not a
    // spending one.
    struct Case {
        int type;
        bool spend, income, needSpendCat, needCat, refund, copy;
    } cases[] = {
        {0, true, false, true, true, true, true},      {1, false, true, false, true, false, true},
        {2, false, false, false, false, false, true},  {3, false, false, false, false, false, true},
        {5, false, false, true, true, true, true},     {10, true, false, false, false, false, false},
        {11, false, true, false, false, false, false}, {20, false, false, true, true, false, false},
        {21, false, false, true, true, false, false},  {22, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        Bill b;
        b.type = c.type;
        EXPECT_EQ(b.isAllSpend(), c.spend) << c.type;
        EXPECT_EQ(b.isAllIncome(), c.income) << c.type;
        EXPECT_EQ(b.needSpendCategory(), c.needSpendCat) << c.type;
        EXPECT_EQ(b.needCategory(), c.needCat) << c.type;
        EXPECT_EQ(b.canRefund(), c.refund) << c.type;
        EXPECT_EQ(b.canCopy(), c.copy) << c.type;
    }
}

// ---- currency values

TEST(CurrencyValues, FactoriesPickFeeOrCoupon) {
    struct Case {
        // One field carries both values. A fee of 2 wins over a coupon of 5, and a coupon alone is
        // stored negative, so 5 becomes -5.
        double fee, coupon, want;
    } cases[] = {{2, 5, 2}, {0, 5, -5}, {0, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(CurrencyValues::fromNonTransfer("USD", nullptr, 10, c.fee, c.coupon).srcFeeOrCoupon, c.want);
    }
    CurrencyValues v = CurrencyValues::fromNonTransfer("USD", nullptr, 10, 0, 0);
    // Without an account, the target falls back to the base currency.
    EXPECT_EQ(v.targetSymbol, BeanEnv::baseCurrency());
    EXPECT_EQ(v.baseSymbol, BeanEnv::baseCurrency());
    const Asset usd = account(1, "US", "USD");
    const Asset cny = account(2, "CN");
    CurrencyValues t = CurrencyValues::fromTransfer(&usd, &cny, 10, 0, 0);
    EXPECT_EQ(t.srcSymbol, "USD");
    EXPECT_EQ(t.targetSymbol, "CNY");
}

TEST(CurrencyValues, WhatGoesOntoTheBill) {
    const QString base = "CNY";
    const Asset cny = account(1, "CN");
    std::optional<CurrencyValues> plain = CurrencyValues::fromNonTransfer("CNY", &cny, 10, 0, 0);
    EXPECT_FALSE(CurrencyValues::getCurrencyExtra(0, &cny, plain, base));
    // A transfer, type 2, gets an extra even when source, account and base are all CNY; type 0
    // does not. Without values there is nothing to store for a transfer either.
    EXPECT_TRUE(CurrencyValues::getCurrencyExtra(2, &cny, plain, base));
    EXPECT_FALSE(CurrencyValues::getCurrencyExtra(2, &cny, std::nullopt, base));
    EXPECT_FALSE(CurrencyValues::getCurrencyExtra(0, nullptr, plain, base));

    std::optional<CurrencyValues> foreign = CurrencyValues::fromNonTransfer("USD", &cny, 10, 0, 0);
    // Only the base amount is filled in. The target amount stays 0, so the extra drops the target
    // code and keeps the source and base pairs.
    foreign->baseValue = 70;
    auto e = CurrencyValues::getCurrencyExtra(0, &cny, foreign, base);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->srcSymbol, "USD");
    EXPECT_FALSE(e->targetSymbol); // target value 0
    EXPECT_DOUBLE_EQ(e->targetValue, 0);
    EXPECT_EQ(e->baseSymbol, "CNY");
    EXPECT_DOUBLE_EQ(e->baseValue, 70);
}

TEST(CurrencyValues, NeedConvert) {
    const Asset cny = account(1, "CN");
    const Asset usd = account(2, "US", "USD");
    // Leaves baseValue at its default, so the cases below depend on the codes and on the source
    // and target amounts.
    auto vals = [](const char* ss, double sv, const char* ts, double tv, const char* bs) {
        CurrencyValues v;
        v.srcSymbol = ss;
        v.srcValue = sv;
        v.targetSymbol = ts;
        v.targetValue = tv;
        v.baseSymbol = bs;
        return std::optional<CurrencyValues>(v);
    };
    // For a transfer the two accounts decide. A missing second account or two different currencies
    // need a conversion, unless the values already hold an amount in the second account's
    // currency.
    EXPECT_TRUE(CurrencyValues::needConvert(2, &cny, nullptr, std::nullopt));
    EXPECT_FALSE(CurrencyValues::needConvert(2, &cny, &cny, std::nullopt));
    EXPECT_TRUE(CurrencyValues::needConvert(2, &cny, &usd, std::nullopt));
    EXPECT_FALSE(CurrencyValues::needConvert(2, &cny, &usd, vals("CNY", 1, "USD", 1, "CNY")));
    // The amounts are filled in, but the target code is CNY while the second account is in USD, so
    // the values no longer fit.
    EXPECT_TRUE(CurrencyValues::needConvert(3, &cny, &usd, vals("CNY", 1, "CNY", 1, "CNY")));

    // Without an account only the base currency matters. A USD amount needs converting while its
    // target amount is 0, and is settled once that is 7.
    EXPECT_FALSE(CurrencyValues::needConvert(0, nullptr, nullptr, std::nullopt));
    EXPECT_FALSE(CurrencyValues::needConvert(0, nullptr, nullptr, vals("CNY", 1, "USD", 0, "CNY")));
    EXPECT_FALSE(CurrencyValues::needConvert(0, nullptr, nullptr, vals("USD", 1, "CNY", 7, "CNY")));
    EXPECT_TRUE(CurrencyValues::needConvert(0, nullptr, nullptr, vals("USD", 1, "CNY", 0, "CNY")));

    EXPECT_TRUE(CurrencyValues::needConvert(0, &usd, nullptr, std::nullopt));
    EXPECT_FALSE(CurrencyValues::needConvert(0, &cny, nullptr, std::nullopt));
    EXPECT_FALSE(CurrencyValues::needConvert(0, &cny, nullptr, vals("CNY", 1, "CNY", 0, "CNY")));
    // A target amount of 5 is not enough by itself: it has to be in the account's currency, so CNY
    // fails for a USD account and USD passes. USD with an amount of 0 is still unconverted.
    EXPECT_TRUE(CurrencyValues::needConvert(0, &usd, nullptr, vals("EUR", 1, "CNY", 5, "CNY")));
    EXPECT_FALSE(CurrencyValues::needConvert(0, &usd, nullptr, vals("EUR", 1, "USD", 5, "CNY")));
    EXPECT_TRUE(CurrencyValues::needConvert(0, &usd, nullptr, vals("EUR", 1, "USD", 0, "CNY")));
}

TEST(CurrencyValues, FollowTheAmountAndTheAccount) {
    std::optional<CurrencyValues> v = CurrencyValues{};
    v->srcSymbol = "USD";
    v->srcValue = 100;
    v->targetSymbol = "HKD";
    v->targetValue = 700;
    v->baseSymbol = "CNY";
    v->baseValue = 100;
    // The converted amounts follow in proportion. Going from 100 to 50 halves them, so 700 becomes
    // 350 and 100 becomes 50.
    EXPECT_TRUE(CurrencyValues::onSrcValueChange(v, 50));
    EXPECT_DOUBLE_EQ(v->targetValue, 350.0);
    EXPECT_DOUBLE_EQ(v->baseValue, 50.0);
    EXPECT_DOUBLE_EQ(v->srcValue, 50);
    // A new amount of 0 is refused and the old one kept. Storing it would lose the rate, which
    // exists only as the ratio between the stored amounts.
    EXPECT_FALSE(CurrencyValues::onSrcValueChange(v, 0));
    EXPECT_DOUBLE_EQ(v->srcValue, 50);

    // From a source amount of 0 the converted values stay finite.
    std::optional<CurrencyValues> zero = CurrencyValues{};
    zero->targetSymbol = "HKD";
    zero->targetValue = 7;
    // The old source amount is 0 here, so no ratio can be formed from it; the new amount is stored
    // all the same.
    CurrencyValues::onSrcValueChange(zero, 10);
    EXPECT_TRUE(std::isfinite(zero->targetValue));
    EXPECT_DOUBLE_EQ(zero->srcValue, 10);

    std::optional<CurrencyValues> none;
    EXPECT_FALSE(CurrencyValues::onSrcValueChange(none, 5));

    const Asset usd = account(2, "US", "USD");
    const Asset eur = account(3, "EU", "EUR");
    EXPECT_FALSE(CurrencyValues::onSrcAssetChange(&usd, v)); // already USD
    // A new source currency makes the old target amount meaningless, so its code and value are
    // cleared.
    EXPECT_TRUE(CurrencyValues::onSrcAssetChange(&eur, v));
    EXPECT_EQ(v->srcSymbol, "EUR");
    EXPECT_FALSE(v->targetSymbol);
    EXPECT_DOUBLE_EQ(v->targetValue, 0);
    EXPECT_DOUBLE_EQ(v->baseValue, 50); // left unchanged
    // A missing account clears the source code and still reports a change.
    EXPECT_TRUE(CurrencyValues::onSrcAssetChange(nullptr, v));
    EXPECT_FALSE(v->srcSymbol);
}

TEST(CurrencyValues, FromBillAndText) {
    Bill b = withCurrency(70, {"USD", 10, "CNY", 70, "CNY", 70}, -2);
    auto v = CurrencyValues::fromBill(b);
    ASSERT_TRUE(v);
    // The fee or coupon comes from the extra's transfee, not from its currency part. Converting
    // back therefore yields the original six values without it.
    EXPECT_DOUBLE_EQ(v->srcFeeOrCoupon, -2);
    EXPECT_EQ(*CurrencyValues::toCurrencyExtra(v), *b.getCurrencyExtra());
    // A bill without an extra has no currency values to offer.
    EXPECT_FALSE(CurrencyValues::fromBill(Bill()));
    EXPECT_EQ(v->toString(), "srcSymbol=USD;srcValue=10.0;srcFeeOrCoupon=-2.0;targetSymbol=CNY;targetValue=70.0;"
                             "baseSymbol=CNY;baseValue=70.0");
}

} // namespace bill_rules_test_impl
