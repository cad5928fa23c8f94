/*
 * Checks the range limits on numbers read from JSON: the amount keys of four record types, and an
 * integer constant of the configuration. Every reader gets the same table of values, so the limits
 * cannot drift apart between record types. An amount out of range makes the whole record
 * unreadable, while a bad constant gives way to the built-in one.
 */
#include "bean/asset.h"
#include "bean/bill.h"
#include "bean/json_amounts.h"
#include "bean/saving_plan.h"
#include "bean/user_budget.h"
#include "utils/app_config.h"

#include "json_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace amount_range_test_impl {

// Each reader with its amount key set to one value; whether the record reads.
struct Reader {
    const char* what;
    const char* base;
    const char* key;
    std::function<bool(const Json&)> reads;
};

// Each base must be readable as it stands, since a case replaces nothing but the value under key.
std::vector<Reader> readers() {
    return {
        {"bill", R"({"id":1,"userid":"u1","type":0,"status":1,"time":100,"money":5})", "money",
         [](const Json& m) { return Bill::fromJson(m).has_value(); }},
        {"asset", R"({"id":3,"userid":"u","name":"Card","icon":null,"money":-2500,"incount":1})", "money",
         [](const Json& m) { return Asset::fromJson(m).has_value(); }},
        {"budget", R"({"budgetid":1,"money":"300"})", "money",
         [](const Json& m) { return UserBudget::fromJson(m).has_value(); }},
        {"plan deposit", R"({"planid":"p","userid":"u","amount":5,"time":1})", "amount",
         [](const Json& m) { return SavingTransaction::fromJson(m).has_value(); }},
    };
}

} // namespace amount_range_test_impl

using namespace amount_range_test_impl;

TEST(AmountRange, AmountsBeyondWhatADoubleKeepsToTheCentAreRefused) {
    struct Case {
        // Json, so that numbers and numeric text go through the same check. 9e13 reads and 9.1e13
        // does not, which places the limit between them; the sign makes no difference.
        Json value;
        bool reads;
    } cases[] = {
        {1e20, false},           {1e308, false},  {-1e20, false},
        {"1e20", false},         {9.1e13, false}, {90000000000000.0, true},
        {-12345678901.25, true}, {"88.5", true},  {std::numeric_limits<qint64>::max(), false},
    };
    for (const Reader& r : readers()) {
        // Proves the untouched record reads, so a refusal below can only come from the amount.
        ASSERT_TRUE(r.reads(J(r.base))) << r.what;
        for (const Case& c : cases) {
            Json m = J(r.base);
            m[r.key] = c.value;
            EXPECT_EQ(r.reads(m), c.reads) << r.what << " " << c.value.dump();
        }
    }
    // Two of the largest amounts still sum to a finite number.
    EXPECT_TRUE(std::isfinite(json_utils::kMaxAmount * 2));
}

TEST(AmountRange, AConstantOutOfRangeFallsBackToItsBuiltInValue) {
    const qint64 builtIn = AppConfig::builtInDefaults()["signing"]["reqid_const"].get<qint64>();
    ASSERT_NE(builtIn, 0);
    // Two values too large in either direction, one that is not whole, and one integer that fits
    // quint64 but not qint64.
    for (const Json& bad : {Json(1e300), Json(-1e300), Json(1.5), Json(std::numeric_limits<quint64>::max())}) {
        AppConfig::overlayForTest({{"signing", {{"reqid_const", bad}}}});
        EXPECT_EQ(AppConfig::integer("signing.reqid_const"), builtIn) << bad.dump();
    }
    AppConfig::overlayForTest({{"signing", {{"reqid_const", 7}}}});
    EXPECT_EQ(AppConfig::integer("signing.reqid_const"), 7) << "a value in range is taken";
    // Configuration is shared by the whole process, so the overlay must not stay behind for later
    // tests.
    AppConfig::reload();
}
