/*
 * Tests how currency prices are downloaded, stored and turned into amounts. A test server answers
 * currency/listv2, CurrencyDao keeps the rows, and CurrencyConvertor computes from a map of codes
 * to optional rows. CurrencyConvertLogic builds the conversion dialog on top of that: a test calls
 * open() first, then edits its text fields and calls the matching handler, as a page would. The
 * last tests cover the currency manager's presenter and a change of the base currency, which also
 * alters the result of later price lookups.
 */
#include "bean/asset.h"
#include "core/api_configs.h"
#include "database/currency_dao.h"
#include "generated/s.h"
#include "logic/currency/currency_manage_presenter.h"
#include "standin_routes.h"
#include "support/currency_rows.h"
#include "tags_fixture.h"
#include "ui/parts/currency/base_currency_provider.h"
#include "ui/parts/currency/currency_convert_logic.h"
#include "ui/parts/currency/currency_convertor_logic.h"
#include "utils/events.h"
#include "utils/kv.h"
#include "utils/time_gates.h"

#include <cmath>
#include <qcoro/qcorotimer.h>

namespace currency_logic_test {

// Keys the rows by symbol, so a later row with the same symbol replaces an earlier one. Codes
// without a row are not made here; tests insert them with an empty value.
CurrencyPriceMap mapOf(std::initializer_list<Currency> rows) {
    CurrencyPriceMap m;
    for (const Currency& c : rows)
        m.insert(c.symbol, c);
    return m;
}

// Records the callbacks in order, so the list sizes count the calls and back() is the latest one.
struct ManagerView : ICurrencyManageView {
    QList<std::pair<std::optional<QList<Currency>>, bool>> lists;
    QList<QList<Currency>> searches;
    void onGetCurrencyList(const std::optional<QList<Currency>>& l, bool finished) override {
        lists.append({l, finished});
    }
    void onSearch(const QList<Currency>& l) override { searches << l; }
};

} // namespace currency_logic_test

using namespace currency_logic_test;

class Currencies : public TagsTest {
protected:
    void SetUp() override {
        TagsTest::SetUp();
        // The running mark and the cached settings are static. A conversion or base currency left
        // by one test would otherwise change the next.
        CurrencyConvertor::resetForTest();
        UserApiConfigs::resetCaches();
    }
    void TearDown() override {
        UserApiConfigs::resetCaches();
        TagsTest::TearDown();
    }
    // Changes the price on the server only. A row already stored on this side keeps its own price
    // until a later download.
    void setRate(const char* code, double price) { standin::setCurrencyRate(standin.server().store(), code, price); }
};

// A price is the code's base price divided by that of the base currency, CNY here: 7.1 / 1 = 7.1.
// Without a map the base still costs 1, while a foreign code gets 0, which stands for no rate.
TEST_F(Currencies, PricesAreQuotientsOfBasePrices) {
    signIn();
    const CurrencyPriceMap m = mapOf({testsupport::currencyRow("CNY", 1), testsupport::currencyRow("USD", 7.1)});
    EXPECT_DOUBLE_EQ(CurrencyConvertor::getCurrencyPrice(&m, "CNY"), 1.0);
    EXPECT_DOUBLE_EQ(CurrencyConvertor::getCurrencyPrice(&m, "USD"), 7.1);
    EXPECT_DOUBLE_EQ(CurrencyConvertor::getCurrencyPrice(nullptr, "CNY"), 1.0) << "the base's own price";
    EXPECT_DOUBLE_EQ(CurrencyConvertor::getCurrencyPrice(nullptr, "USD"), 0.0);
    const CurrencyPriceMap noBase = mapOf({testsupport::currencyRow("USD", 7.1)});
    EXPECT_DOUBLE_EQ(CurrencyConvertor::getCurrencyPrice(&noBase, "USD"), 7.1) << "no base row divides by 1";
    // Dividing 7.1 by 0 would give infinity and spoil any sum it enters, so the result has to be a
    // plain 0.
    const CurrencyPriceMap zeroBase = mapOf({testsupport::currencyRow("CNY", 0), testsupport::currencyRow("USD", 7.1)});
    const double p = CurrencyConvertor::getCurrencyPrice(&zeroBase, "USD");
    EXPECT_TRUE(std::isfinite(p));
    EXPECT_EQ(p, 0.0) << "a base row without a price prices foreign codes 0";
}

TEST_F(Currencies, ConvertingSumsRoundsEachStepToCents) {
    signIn();
    const CurrencyPriceMap m = mapOf({testsupport::currencyRow("CNY", 1), testsupport::currencyRow("USD", 7.1)});
    // 10 * 1 + 1.5 * 7.1 = 10 + 10.65 = 20.65. The next line gives 10 * 7.1 + 5 = 76.
    EXPECT_DOUBLE_EQ(CurrencyConvertor::convertMoneyToBase(&m, {{"CNY", 10}, {"USD", 1.5}}), 20.65);
    EXPECT_DOUBLE_EQ(CurrencyConvertor::convertMoneyToBase(&m, {{"USD", 10}, {"CNY", 5}}), 76.0);
    const CurrencyPriceMap empty;
    // With an empty map even an amount in the base currency adds nothing, although a null map
    // prices the base at 1 in getCurrencyPrice.
    EXPECT_DOUBLE_EQ(CurrencyConvertor::convertMoneyToBase(&empty, {{"CNY", 10}}), 0.0);
    EXPECT_DOUBLE_EQ(CurrencyConvertor::convertMoneyToBase(&m, {{"EUR", 10}}), 0.0) << "no rate adds nothing";
}

TEST_F(Currencies, NeedConvertCases) {
    signIn();
    struct Case {
        CurrencyPriceMap map;
        bool need;
    };
    CurrencyPriceMap missing;
    missing.insert("USD", std::nullopt);
    // A foreign code with price 0 or without a row calls for a download. The base currency does
    // not, even when its own price is 0.
    const QList<Case> cases{{mapOf({testsupport::currencyRow("CNY", 0)}), false},
                            {mapOf({testsupport::currencyRow("CNY", 1), testsupport::currencyRow("USD", 0)}), true},
                            {mapOf({testsupport::currencyRow("CNY", 1), testsupport::currencyRow("USD", 7.2)}), false},
                            {missing, true}};
    for (const Case& c : cases)
        EXPECT_EQ(CurrencyConvertor::needConvert(&c.map), c.need) << c.map.keys().join(",").toStdString();
    EXPECT_FALSE(CurrencyConvertor::needConvert(nullptr));
}

TEST_F(Currencies, TwoConversionsSendOneRequestAndAFailureAllowsTheNext) {
    signIn();
    CurrencyPriceMap m;
    m.insert("USD", std::nullopt);
    m.insert("CNY", std::nullopt);
    // The held answer keeps the first conversion open for 200 ms. The 20 ms pause below lets it
    // start and send while leaving plenty of time for the second call to meet it.
    standin.server().failNext({.path = "currency/listv2", .delayMs = 200});
    auto first = CurrencyConvertor::startConvert(m);
    QCoro::waitFor(QCoro::sleepFor(std::chrono::milliseconds(20)));
    EXPECT_TRUE(CurrencyConvertor::converting());
    EXPECT_FALSE(run(CurrencyConvertor::startConvert(m))) << "the second returns nothing";
    // The first task is awaited only now, after the second call has been turned away, and still
    // delivers its result.
    const auto fresh = run(std::move(first));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(arrived("currency/listv2"), 1);
    EXPECT_DOUBLE_EQ(CurrencyConvertor::getCurrencyPrice(&*fresh, "USD"), 7.2);
    EXPECT_FALSE(CurrencyConvertor::converting());

    // One request failed and one succeeded after it, which with the first makes three. If the
    // failure left the mark set, the last call would return nothing.
    standin.server().failNext({.path = "currency/listv2", .ec = 500, .em = "down"});
    EXPECT_FALSE(run(CurrencyConvertor::startConvert(m)));
    EXPECT_FALSE(CurrencyConvertor::converting()) << "a failure clears the mark";
    EXPECT_TRUE(run(CurrencyConvertor::startConvert(m)));
    EXPECT_EQ(arrived("currency/listv2"), 3);
}

TEST_F(Currencies, AMissingCodeIsToastedAndLeftOut) {
    signIn();
    // The server no longer knows EUR. That must not fail the whole conversion, so callers have to
    // expect a result with fewer codes than they asked for.
    standin::dropCurrency(standin.server().store(), "EUR");
    CurrencyPriceMap m;
    m.insert("EUR", std::nullopt);
    m.insert("USD", std::nullopt);
    const auto fresh = run(CurrencyConvertor::startConvert(m));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->keys(), QStringList{"USD"});
    EXPECT_TRUE(toasts().contains("Not support this currency, symbol=EUR"));
}

TEST_F(Currencies, LoadCurrencyWithoutATargetCallsBackWithNothingAndAsksNothing) {
    signIn();
    int calls = 0;
    bool allNone = false;
    // The callback must run even when there is nothing to load, or a caller waiting for it would
    // never go on.
    run(CurrencyConvertor::loadCurrency(
        "USD", std::nullopt, "CNY",
        [&](std::optional<Currency> a, std::optional<Currency> b, std::optional<Currency> c) {
            ++calls;
            allNone = !a && !b && !c;
        }));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(allNone);
    EXPECT_EQ(arrived("currency/listv2"), 0);
}

// ---- the conversion dialog ----

class ConvertDialogLogic : public Currencies {
protected:
    // The same dollar rate goes into the local table and onto the server, so the dialog finds 7.1
    // whichever of the two it reads.
    void storeRates(double usd = 7.1) {
        CurrencyDao().saveAll({testsupport::currencyRow("CNY", 1), testsupport::currencyRow("USD", usd)});
        setRate("USD", usd);
    }
    static Asset account(const QString& code) {
        Asset a;
        a.id = 1;
        a.currency = code;
        return a;
    }
    // The target symbol and amount stay unset, so open() has to choose the target. The last amount
    // is a fee when positive and a coupon when negative.
    static CurrencyValues values(const QString& src, double amount, double fee = 0) {
        CurrencyValues v;
        v.srcSymbol = src;
        v.srcValue = amount;
        v.baseSymbol = QStringLiteral("CNY");
        v.srcFeeOrCoupon = fee;
        return v;
    }
};

TEST_F(ConvertDialogLogic, ASpendInDollarsFromAYuanAccountDeductsYuan) {
    signIn();
    storeRates();
    CurrencyConvertLogic l(0, account("CNY"), values("USD", 100));
    // open() returns false because no target amount was passed in. The rate is still missing then
    // and is filled by _autoConvert().
    EXPECT_FALSE(l.open());
    EXPECT_EQ(l.values().targetSymbol, QStringLiteral("CNY"));
    EXPECT_EQ(l.getTargetTitle(), S::of().currency_out_money());
    run(l._autoConvert());
    // The rate is shown with eight decimals and amounts with two: 100.00 * 7.1 = 710.00. The
    // target is the base currency here, so the same 710 becomes the base value.
    EXPECT_EQ(l.rateText, QStringLiteral("7.10000000"));
    EXPECT_EQ(l.targetText, QStringLiteral("710.00"));
    EXPECT_EQ(l.formula(), QStringLiteral("≈100.00*7.10000000"));
    const auto done = l.confirm();
    ASSERT_TRUE(done);
    EXPECT_DOUBLE_EQ(done->baseValue, 710.0);
}

// The account already holds dollars, so the amount to deduct needs no conversion. What is left to
// find is the value in the base currency, so CNY becomes the target.
TEST_F(ConvertDialogLogic, ASpendFromADollarAccountTargetsTheBaseCurrency) {
    signIn();
    CurrencyConvertLogic l(0, account("USD"), values("USD", 100));
    l.open();
    EXPECT_TRUE(l.targetIsBase());
    EXPECT_EQ(l.getTargetTitle(), S::of().currency_base());
    EXPECT_EQ(l.values().targetSymbol, QStringLiteral("CNY"));
}

TEST_F(ConvertDialogLogic, ATransferWithAFeeShowsTheFeeInTheFormula) {
    signIn();
    storeRates();
    CurrencyValues v = values("USD", 100, 5);
    v.targetSymbol = QStringLiteral("CNY");
    CurrencyConvertLogic l(2, account("USD"), v);
    l.open();
    EXPECT_EQ(l.getFeeOrCouponTitle(), S::of().fee());
    run(l._autoConvert());
    // The fee is taken off before the rate is applied: (100 - 5) * 7.1 = 674.50. Editing the
    // source afterwards leaves the fee out: 200 * 7.1 = 1420.00.
    EXPECT_EQ(l.formula(), QStringLiteral("≈(100.00-5.00)*7.10000000"));
    EXPECT_EQ(l.targetText, QStringLiteral("674.50"));
    l.srcText = QStringLiteral("200");
    l._onSrcValueChanged();
    EXPECT_EQ(l.targetText, QStringLiteral("1420.00")) << "a source edit alone is source times rate";
    EXPECT_FALSE(l.canChangeSrcSymbol());
}

TEST_F(ConvertDialogLogic, OpenedWithATargetTheRateRecomputesTheSource) {
    signIn();
    CurrencyValues v = values("USD", 100);
    v.targetValue = 720;
    CurrencyConvertLogic l(0, account("CNY"), v);
    // Both amounts are known, so open() returns true and derives the rate itself: 720 / 100 = 7.2.
    EXPECT_TRUE(l.open());
    EXPECT_EQ(l.rateText, QStringLiteral("7.20000000"));
    l.rateText = QStringLiteral("7.2");
    l.targetText = QStringLiteral("360");
    // In a dialog opened this way the target is kept and the source follows: 360 / 7.2 = 50.00.
    l._onPriceValueChanged();
    EXPECT_EQ(l.srcText, QStringLiteral("50.00"));
}

TEST_F(ConvertDialogLogic, ATypedTargetAndARateSetTheSource) {
    signIn();
    CurrencyConvertLogic l(0, account("CNY"), values("USD", 0));
    l.open();
    // With an empty source there is nothing to divide by, so typing the target leaves the rate
    // empty. Once the rate is typed, the source follows: 710 / 7.1 = 100.00.
    l.srcText.clear();
    l.targetText = QStringLiteral("710.00");
    l._onTargetValueChange();
    EXPECT_TRUE(l.rateText.isEmpty()) << "no endless quotient is shown";
    l.rateText = QStringLiteral("7.1");
    l._onPriceValueChanged();
    EXPECT_EQ(l.srcText, QStringLiteral("100.00"));
    // Working on with a rate of 0 would either divide by zero or turn the target into 5 * 0 = 0.
    l.rateText = QStringLiteral("0");
    l.srcText = QStringLiteral("5");
    l._onPriceValueChanged();
    EXPECT_EQ(l.targetText, QStringLiteral("710.00")) << "a rate of 0 changes no amount";
}

// The coupon of 20 is larger than the source of 10, so confirm() returns nothing. Comparing the
// whole list fixes the order of the two messages and rules out a third.
TEST_F(ConvertDialogLogic, ACouponAboveTheSourceToastsTwiceAndStays) {
    signIn();
    CurrencyValues v = values("USD", 10, -20);
    v.targetValue = 71;
    CurrencyConvertLogic l(0, account("CNY"), v);
    l.open();
    EXPECT_FALSE(l.confirm());
    EXPECT_EQ(toasts(), (QStringList{"请输入转换金额", S::of().bill_coupon_can_not_than_total_money()}));
}

// Dollars go to euros while the base is CNY, so neither side gives the base value. It needs stored
// rates, and with none stored confirm() refuses instead of returning a result without it.
TEST_F(ConvertDialogLogic, ABaseValueWithoutRowsIsRefused) {
    signIn();
    CurrencyValues v = values("USD", 100);
    v.targetSymbol = QStringLiteral("EUR");
    v.targetValue = 90;
    CurrencyConvertLogic l(2, account("USD"), v);
    l.open();
    EXPECT_FALSE(l.confirm());
    EXPECT_TRUE(toasts().contains("汇率加载失败"));
}

TEST_F(ConvertDialogLogic, RefundsReimbursementsAndTransfersLockTheSource) {
    signIn();
    // No account is passed, so the type alone decides. The four listed types lock the source
    // symbol, and type 0 leaves it free.
    for (int type : {2, 3, 20, 21})
        EXPECT_FALSE(CurrencyConvertLogic(type, std::nullopt, values("USD", 1)).canChangeSrcSymbol()) << type;
    EXPECT_TRUE(CurrencyConvertLogic(0, std::nullopt, values("USD", 1)).canChangeSrcSymbol());
}

// ---- the manager's presenter and the base currency ----

TEST_F(Currencies, TheFirstVisitDownloadsDespiteAFreshStampAndLaterOnlyWhenForced) {
    signIn();
    // A fresh stamp normally holds the download back. An empty table has to override it, or the
    // list would stay empty until the stamp grew old.
    gateStamp(gates::currencies);
    ManagerView view;
    CurrencyManagePresenterImpl p(&view);
    run(p.startRefresh(false));
    EXPECT_EQ(arrived("currency/listv2"), 1) << "an empty table downloads";
    ASSERT_EQ(view.lists.size(), 2);
    EXPECT_EQ(view.lists.back().first->size(), 143);
    EXPECT_EQ(view.lists.back().first->first().iscommon, 1) << "chosen currencies first";
    run(p.startRefresh(false));
    EXPECT_EQ(arrived("currency/listv2"), 1);
    // Nothing was downloaded this time, yet the view is still told that loading has finished.
    EXPECT_TRUE(view.lists.back().second);
    run(p.startRefresh(true));
    EXPECT_EQ(arrived("currency/listv2"), 2);
}

TEST_F(Currencies, ARepeatedSearchAfterClearingSearchesAgain) {
    signIn();
    CurrencyDao().saveAll({testsupport::currencyRow("USD", 7.2), testsupport::currencyRow("AUD", 4.7),
                           testsupport::currencyRow("CNY", 1)});
    ManagerView view;
    CurrencyManagePresenterImpl p(&view);
    run(p.search("US"));
    run(p.search("US"));
    EXPECT_EQ(view.searches.size(), 1) << "the same text is ignored";
    // The presenter remembers the last text to skip repeats, and clearing must forget it.
    // Otherwise the second "US" would be ignored and the page would stay without results. Of the
    // three rows only USD contains it.
    p.clearSearch();
    run(p.search("US"));
    ASSERT_EQ(view.searches.size(), 2);
    EXPECT_EQ(view.searches.back().size(), 1);
}

TEST_F(Currencies, ChangingTheBaseCurrencySendsStoresSetsAndTells) {
    signIn();
    QObject owner;
    auto provider = base_currency::baseCurrencyProvider().watch(&owner, uid);
    QStringList heard;
    const auto t1 = listen(events::assetRefreshLocal, [&] { heard << "assets"; });
    const auto t2 = listen(events::billMainRefreshLocal, [&] { heard << "bills"; });
    EXPECT_FALSE(run(base_currency::change("CNY"))) << "the current base asks nothing";
    EXPECT_EQ(arrived("user/updateconfig"), 0);
    EXPECT_TRUE(run(base_currency::change("USD")));
    const auto req = standin.server().lastRequest("user/updateconfig");
    ASSERT_TRUE(req);
    EXPECT_EQ(*req->field("v"), R"({"basecur":"USD"})");
    EXPECT_EQ(UserApiConfigs::getBaseCurrency(), QStringLiteral("USD"));
    EXPECT_EQ(provider->value(), QStringLiteral("USD"));
    // Assets are told before bills, and the refused change to CNY above told neither.
    EXPECT_EQ(heard, (QStringList{"assets", "bills"}));
    // The listeners capture a local list by reference, so they must be gone before the test
    // returns.
    unlisten(events::assetRefreshLocal, t1);
    unlisten(events::billMainRefreshLocal, t2);
    // Prices are now relative to the dollar: 7.826087 / 7.2 = 1.086957.
    const CurrencyPriceMap m = mapOf({testsupport::currencyRow("USD", 7.2), testsupport::currencyRow("EUR", 7.826087)});
    EXPECT_NEAR(CurrencyConvertor::getCurrencyPrice(&m, "EUR"), 1.086957, 1e-6);
}

TEST_F(Currencies, UnusablePricesAreRefusedAndTheLastGoodOneStays) {
    signIn();
    ManagerView view;
    CurrencyManagePresenterImpl p(&view);
    // This first download stores the good rate of 7.2 that the cases below must not overwrite.
    run(p.startRefresh(true));
    ASSERT_DOUBLE_EQ(CurrencyDao().findById("USD")->baseprice, 7.2);
    // Too large, zero and negative prices take both routes, the refresh and the direct conversion.
    // The conversion has to fall back on the stored rate, so 100 dollars still give 720.
    for (double price : {1e308, 0.0, -7.2, 1e12}) {
        SCOPED_TRACE(price);
        setRate("USD", price);
        run(p.startRefresh(true));
        EXPECT_DOUBLE_EQ(CurrencyDao().findById("USD")->baseprice, 7.2) << "the stored rate stays";
        CurrencyPriceMap m;
        m.insert("USD", std::nullopt);
        m.insert("CNY", std::nullopt);
        const auto fresh = run(CurrencyConvertor::startConvert(m));
        ASSERT_TRUE(fresh);
        const double base = CurrencyConvertor::convertMoneyToBase(&*fresh, {{"USD", 100}});
        EXPECT_TRUE(std::isfinite(base));
        EXPECT_DOUBLE_EQ(base, 720);
    }
    // Values as a server may write them, which no plain number holds.
    for (const char* text : {R"("NaN")", R"("inf")", R"("abc")", "-7.2", "0", "1e308"}) {
        // The quoted values reach the parser as strings and the rest as numbers. Either way the
        // row itself is accepted with price 0, and saving that row must leave the stored 7.2 in
        // place.
        SCOPED_TRACE(text);
        nlohmann::ordered_json j = testsupport::currencyRow("USD", 7.2).toJson();
        j["baseprice"] = nlohmann::ordered_json::parse(text);
        const auto c = Currency::fromJson(j);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->baseprice, 0.0) << "no rate rather than a wrong one";
        CurrencyDao().saveAll({*c});
        EXPECT_DOUBLE_EQ(CurrencyDao().findById("USD")->baseprice, 7.2);
    }
}
