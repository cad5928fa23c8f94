/*
 * Checks how assets, their credit terms and instalments are read from JSON, written back, and used
 * in calculations. Records have two written forms: toDbJson stores nested objects as text, toJson
 * keeps them as objects, and reading a database row and writing it again must give the same row.
 * Credit terms supply the limit and the due date rule, and running instalments lower both the
 * balance and the available credit. The due date tests depend on today, so they fix the shared
 * Clock and restore it through a guard.
 */
#include "bean/asset.h"
#include "bean/installment.h"
#include "utils/clock.h"

#include "json_fixture.h"
#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

namespace asset_test_impl {

const char* kAsset = R"({"id":3,"userid":"u","name":"Card","icon":null,"money":-2500,"incount":1})";

// Mid-afternoon, so a day count that wrongly used the time of day would show up as a wrong number.
void setToday(int y, int m, int d) { Clock::setFixed(QDateTime(QDate(y, m, d), QTime(15, 0))); }

// Restores the real clock even when a failed ASSERT leaves the test early.
struct ClockGuard {
    ~ClockGuard() { Clock::reset(); }
};

TEST(Asset, ReaderRequiresItsKeysAndReadsNestedText) {
    Json m = J(kAsset);
    // The nested parts arrive in three forms here: JSON text, the text "null" for an absent part,
    // and a plain object under extra.
    m["credit"] = R"({"statedate":5,"paydate2":"20d","limit":10000})";
    m["loan"] = "null";
    m["extra"] = J(R"({"initmoney":12.5,"bank":"B"})");
    // A whole number written as a double must still be accepted for an integer field.
    m["type"] = 2.0;
    m["name"] = nullptr;
    auto a = Asset::fromJson(m);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name, "");
    EXPECT_EQ(a->type, 2);
    EXPECT_EQ(a->stype, 12);
    EXPECT_FALSE(a->loanInfo);
    ASSERT_TRUE(a->creditInfo);
    EXPECT_EQ(a->creditInfo->statedate, 5);
    EXPECT_EQ(a->creditInfo->paydate2, "20d");
    EXPECT_EQ(a->creditInfo->limit, 10000.0);
    EXPECT_EQ(a->creditInfo->statein, 0);
    EXPECT_EQ(a->extra->initmoney, 12.5);

    Json row = a->toDbJson();
    ASSERT_TRUE(row["credit"].is_string());
    // Fixes the exact text: keys in this order, the limit as a double, and statein filled in
    // although the input lacked it.
    EXPECT_EQ(row["credit"].get<std::string>(), R"({"statedate":5,"paydate2":"20d","limit":10000.0,"statein":0})");
    // An absent part is stored as the text "null", not as a JSON null.
    EXPECT_EQ(row["loan"], Json("null"));
    EXPECT_EQ(row["currency"], Json("CNY"));
    EXPECT_TRUE(a->toJson()["credit"].is_object());
    auto back = Asset::fromJson(row);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toDbJson(), row);

    // Each key in turn is removed from a new copy, so each must be required on its own. The base
    // has icon as null, so that key must be present but may be empty.
    for (const char* key : {"id", "userid", "name", "icon", "money", "incount"}) {
        Json bad = J(kAsset);
        bad.erase(key);
        EXPECT_FALSE(Asset::fromJson(bad)) << key;
    }
    for (const char* patch : {R"({"id":null})", R"({"type":null})", R"({"money":"x"})", R"({"credit":"{"})",
                              R"({"credit":[1]})", R"({"userid":5})"}) {
        Json bad = J(kAsset);
        bad.merge_patch(J(patch));
        // merge_patch treats null as a request to delete the key. The null is put back here,
        // otherwise the case would test a missing key instead of a null one.
        if (Json p = J(patch); p.begin().value().is_null()) bad[p.begin().key()] = nullptr;
        EXPECT_FALSE(Asset::fromJson(bad)) << patch;
    }
    EXPECT_FALSE(Asset::fromJson(J("{}")));
}

TEST(Asset, DueDateRulesAreRead) {
    struct Case {
        const char* credit;
        // Empty when no usable rule can be read; the credit terms themselves must still read, as
        // the ASSERT below demands.
        std::optional<QString> rule;
    } cases[] = {
        {R"({"paydate2":"05d"})", "5d"},
        {R"({"paydate2":"d"})", std::nullopt},
        {R"({"paydate2":"0"})", std::nullopt},
        {R"({"paydate":0})", std::nullopt},
        {R"({"paydate":12})", "12"},
        {R"({"paydate2":"7"})", "7"},
        {R"({})", std::nullopt},
    };
    for (const auto& c : cases) {
        auto info = CreditInfo::fromJson(J(c.credit));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->paydate2, c.rule) << c.credit;
    }
    // A trailing d means a number of days after the billing date; without it the number is a fixed
    // day of the month, shown with two digits.
    EXPECT_EQ(CreditInfo::getPayDateDisplay("7d"), "After 7 days from billing date");
    EXPECT_EQ(CreditInfo::getPayDateDisplay("7"), "07");
    EXPECT_EQ(CreditInfo::buildPayDate(3, false), "3d");
    EXPECT_EQ(CreditInfo::getPayDateInt(QString("x")), 0);
}

TEST(Asset, AvailableCreditAndInstallments) {
    Asset card("u");
    card.type = 2;
    card.money = -2500;
    card.creditInfo = CreditInfo();
    card.creditInfo->limit = 10000;
    // The balance of a card in debt is negative: 10000 - 2500 = 7500.
    EXPECT_DOUBLE_EQ(card.getAvailable(), 7500);

    Asset plain("u");
    plain.money = 100;
    EXPECT_DOUBLE_EQ(plain.getAvailable(), 99);

    // A card sharing another card's limit uses that limit and the combined balance.
    auto owner = std::make_shared<Asset>(card);
    // The owner is a copy, so raising its limit leaves card at 10000, on which the sums further
    // down rely.
    owner->creditInfo->limit = 20000;
    Asset sharing = card;
    sharing.creditInfo->shareAsset = owner;
    sharing.creditInfo->shareMoney = -5000;
    // 20000 - 5000 = 15000; the sharing card's own limit and balance play no part.
    EXPECT_DOUBLE_EQ(sharing.getAvailable(), 15000);

    Installment p;
    p.incount = 1;
    p.money = 300;
    p.fee = 12;
    p.data = InstallmentData();
    p.data->setIsFeeInCount(true);
    // 300 + 12 = 312 while the fee counts. With the flag off it is 300, and with incount 0 the
    // instalment adds nothing at all.
    EXPECT_DOUBLE_EQ(p.getMoneyWithFee(), 312);
    p.data->setIsFeeInCount(false);
    EXPECT_DOUBLE_EQ(p.getMoneyWithFee(), 300);
    p.incount = 0;
    EXPECT_DOUBLE_EQ(p.getMoneyWithFee(), 0);
    Installment noData;
    EXPECT_FALSE(noData.isFeeInCount());

    Installment counted = p;
    counted.incount = 1;
    counted.data->setIsFeeInCount(true);
    Installment done = counted;
    done.status = Installment::Completed;
    // Two instalments of 312, one of them completed. Only the running one counts, so the balance
    // becomes -2500 - 312 = -2812 and the available credit 10000 - 2812 = 7188.
    card.installmentList = QList<Installment>{counted, done};
    EXPECT_DOUBLE_EQ(card.getInstallMoney(), 312);
    EXPECT_DOUBLE_EQ(card.getMoneyWithInstalment(), -2812);
    EXPECT_DOUBLE_EQ(card.getAvailable(), 7188);

    Asset small("u");
    small.money = -500.004;
    EXPECT_DOUBLE_EQ(small.getMoneyWithInstalment(), -500.004);
    // A remainder below half a cent reads as zero, while the larger amount above keeps its odd
    // fraction.
    small.money = 0.004;
    EXPECT_DOUBLE_EQ(small.getMoneyWithInstalment(), 0);
}

TEST(Asset, NextDueDate) {
    ClockGuard guard;
    struct Case {
        QDate today;
        const char* rule;
        // Used only by rules ending in d; the fixed-day cases pass -1.
        int statement;
        QDate want;
    } cases[] = {
        {{2025, 1, 30}, "3d", 5, {2025, 2, 8}},
        {{2024, 12, 28}, "20d", 20, {2025, 1, 9}},
        {{2024, 3, 15}, "10", -1, {2024, 4, 10}},
        {{2024, 3, 10}, "10", -1, {2024, 3, 10}},
        {{2024, 12, 15}, "10", -1, {2025, 1, 10}},
        // Statement day 31 in November rolls into December 1.
        {{2024, 12, 1}, "0d", 31, {2024, 12, 1}},
    };
    for (const auto& c : cases) {
        setToday(c.today.year(), c.today.month(), c.today.day());
        CreditInfo info;
        info.paydate2 = c.rule;
        info.statedate = c.statement;
        EXPECT_EQ(info.getNextPayDate(), c.want) << c.rule << " " << c.today.toString().toStdString();
    }
    setToday(2025, 1, 30);
    EXPECT_EQ(CreditInfo::getNextPayDayCount(QDate(2025, 2, 8)), 9);
    EXPECT_EQ(CreditInfo::getNextPayDayCount(QDate(2025, 1, 30)), 0);
    // A due date a whole month of 31 days ahead counts its calendar days, never 0.
    EXPECT_EQ(CreditInfo::getNextPayDayCount(QDate(2025, 3, 2)), 31);
    // A rule counted from the billing date has no answer without a statement day.
    CreditInfo noStatement;
    noStatement.paydate2 = "3d";
    EXPECT_FALSE(noStatement.getNextPayDate());
    EXPECT_FALSE(CreditInfo().getNextPayDate());
}

TEST(Asset, VisibilityDebtAndOrder) {
    Asset debt("u");
    debt.type = 5;
    // An asset of type 5 cannot be hidden this way: its status stays 0.
    debt.toggleVisible();
    EXPECT_EQ(debt.status, 0);
    Asset closed("u");
    closed.status = 1;
    // Status 1 goes to 0 and never returns to 1, because hiding from here on gives 2.
    closed.toggleVisible();
    EXPECT_EQ(closed.status, 0);
    closed.toggleVisible();
    EXPECT_EQ(closed.status, 2);

    struct Case {
        int stype;
        double money, want;
    } cases[] = {{51, -30, -30}, {51, 30, 0}, {52, 30, 30}, {52, -30, 0}, {12, 30, 0}};
    for (const auto& c : cases) {
        Asset a("u");
        a.stype = c.stype;
        a.money = c.money;
        EXPECT_DOUBLE_EQ(a.getDebtLoanMoney(), c.want);
    }

    auto mk = [](qint64 id, int type, int status, int sort) {
        Asset a("u");
        a.id = id;
        a.type = type;
        a.status = status;
        a.sort = sort;
        return a;
    };
    QList<Asset> list{mk(1, 1, 0, 2), mk(2, 4, 0, 0), mk(3, 2, 0, 5), mk(4, 1, 2, 0), mk(5, 1, 0, 1)};
    // Expected order: the hidden asset 4 goes last. Among the visible ones type 2 precedes type 1,
    // which precedes type 4, and sort decides only within a type, so 5 with sort 1 comes before 1
    // with sort 2.
    std::stable_sort(list.begin(), list.end(),
                     [](const Asset& a, const Asset& b) { return Asset::sortAssetByTypeAndVisible(a, b) < 0; });
    QList<qint64> order;
    for (const Asset& a : list)
        order.append(a.id);
    EXPECT_EQ(order, (QList<qint64>{3, 5, 1, 2, 4}));
}

TEST(Installment, ReaderAndForms) {
    // The total comes as text and must be read as a number; the text "null" must leave data empty.
    auto p = Installment::fromJson(J(R"({"id":1,"status":1,"totalmoney":"1200.50","data":"null"})"));
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->totalmoney, 1200.5);
    EXPECT_FALSE(p->type);
    EXPECT_FALSE(p->data);
    EXPECT_EQ(p->toDbJson()["data"], Json("null"));
    EXPECT_TRUE(p->toJson()["data"].is_null());

    Installment n = Installment::newInstance();
    EXPECT_EQ(n.status, 1);
    EXPECT_EQ(n.incount, 1);
    EXPECT_EQ(n.type, 1);
    EXPECT_EQ(n.data->feetype, "ave");
    // Larger than 2^53, so an id that passed through a double on the way would lose digits and
    // fail the row comparison below.
    n.id = 1765432109876543210LL;
    Category food("Food", 0);
    food.id = 4;
    food.editable = 0;
    food.bookId = 2;
    n.data->category = std::make_shared<const Category>(food);
    n.data->images = QStringList{"k"};
    Json row = n.toDbJson();
    std::vector<std::string> keys;
    for (auto it = row.begin(); it != row.end(); ++it)
        keys.push_back(it.key());
    // The order matters as well as the set, so a new key has to be added here in its place.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "userid", "assetid", "type", "starttime", "updatetime",
                                              "createtime", "totalcount", "count", "totalmoney", "totalfee", "money",
                                              "fee", "status", "packid", "incount", "data"}));
    Json data = J(row["data"].get<std::string>().c_str());
    // The category is text inside data, which is itself text in the row, so reading it back takes
    // two rounds of parsing.
    EXPECT_TRUE(data["category"].is_string());
    auto back = Installment::fromJson(row);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toDbJson(), row);
    EXPECT_EQ(back->data->category->name, "Food");

    EXPECT_FALSE(Installment::fromJson(J(R"({"id":1})")));
    EXPECT_FALSE(Installment::fromJson(J(R"({"id":"a","status":1})")));
}

} // namespace asset_test_impl
