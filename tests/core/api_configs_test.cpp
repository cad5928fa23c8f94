/*
 * Checks the stored switches of UserApiConfigs and ApiConfigs: their defaults, key names, stored
 * forms and in-memory copies. Each test writes through the save and update methods or straight
 * into KV, then reads back through the getters or the raw keys. App-wide values land under
 * "apiconfa_" plus the name, per-user ones under the user id, "_confu_" and the name. Some getters
 * keep their first answer in memory, so a test that wants a fresh read has to reset them first.
 */
#include "core_ports_fixture.h"

#include "core/global/configs.h"
#include "utils/kv.h"
#include "utils/money_display_config.h"

#include <nlohmann/json.hpp>

namespace api_configs_test_impl {

using Json = nlohmann::ordered_json;

class ApiConfigsTest : public CoreStateTest {};

} // namespace api_configs_test_impl

using namespace api_configs_test_impl;

// Two passes run over one table: first with nothing stored, then with the opposite value saved. A
// new boolean switch needs just one more row.
TEST_F(ApiConfigsTest, EverySwitchHasItsDefaultWhenNothingIsStored) {
    struct Case {
        const char* name;
        // A plain function pointer fits because the getters are static and take no arguments.
        bool (*getter)();
        bool expected;
    } cases[] = {
        {"asseton2", UserApiConfigs::isAssetOpen, true},
        {"graceperiod", UserApiConfigs::isGracePeriodEnabled, true},
        {"assetrecord", UserApiConfigs::isAssetRecordOpened, false},
        {"tagon", UserApiConfigs::isTagEnabled, false},
        {"open_debt_loan", UserApiConfigs::isOpenDebtLoan, true},
        {"billremarkfirst", UserApiConfigs::isBillRemarkFirstOpen, false},
        {"billfullcategory", UserApiConfigs::isBillFullCategoryOpen, false},
        {"billshowicon", UserApiConfigs::isBillShowIconOpen, false},
        {"baoxiaoon", UserApiConfigs::isBaoXiaoOpen, false},
        {"billimageon", UserApiConfigs::isBillImageOpen, true},
        {"billflag", UserApiConfigs::isBillFlagOpen, true},
        {"billtimeon", UserApiConfigs::isBillTimeOpen, false},
        {"expandsublist", UserApiConfigs::isExpandSubList, true},
        {"thousands", UserApiConfigs::isThousandsEnabled, false},
        {"mcurrency", UserApiConfigs::isMultiCurrencyOpen, false},
        {"moneycolor", UserApiConfigs::getMoneyColorFlag, true},
        {"crashkit_enable", ApiConfigs::enableCrashKit, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.getter(), c.expected);
    }
    // These are not booleans, so they stay out of the table. The book cover getter hands back its
    // argument when nothing is stored.
    EXPECT_EQ(UserApiConfigs::getBaseCurrency(), "CNY");
    EXPECT_EQ(UserApiConfigs::getWeekStart(), 1);
    EXPECT_EQ(UserApiConfigs::getDefaultBookCover("cover.png"), "cover.png");
    EXPECT_EQ(ApiConfigs::getPublicImageHost(), "https://img.zelvo.invalid/");
    EXPECT_TRUE(ApiConfigs::getShareBookGuideUrl().endsWith(".invalid/sharebook.html"));
    EXPECT_EQ(ApiConfigs::getAppBeiAn(), std::nullopt);

    // The opposite stored value wins over each default.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed because the first pass has already read the getters: enableCrashKit would go on
        // answering true after false is saved.
        resetAll();
        // The crash switch is the one app-wide row, so it is saved through ApiConfigs. The inner
        // braces build an object such as {"tagon": true}.
        if (QString(c.name) == "crashkit_enable") {
            ApiConfigs::saveConfigs(Json{{c.name, !c.expected}});
        } else {
            UserApiConfigs::saveConfigs(Json{{c.name, !c.expected}});
        }
        EXPECT_EQ(c.getter(), !c.expected);
    }
}

// The integer wins when it is present: 6 with "sun" gives 6, not 7. The text counts only without
// it, and both 3 and "fri" fall back to 1.
TEST_F(ApiConfigsTest, WeekStartFollowsTheIntegerThenTheText) {
    struct Case {
        // An empty optional, like a null text below, means that the key is absent for this row.
        std::optional<int> week;
        const char* text;
        int expected;
    } cases[] = {
        {6, nullptr, 6},          {7, nullptr, 7},          {3, nullptr, 1},          {6, "sun", 6},
        {std::nullopt, "sun", 7}, {std::nullopt, "sat", 6}, {std::nullopt, "mon", 1}, {std::nullopt, "fri", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.week.value_or(-1) << " " << (c.text ? c.text : "-"));
        // Both keys go before each row. Otherwise the 6 of the row {6, "sun"} would still win in
        // the next one, which expects 7 from "sun" alone.
        KV::removeUser("confu_week");
        KV::removeUser("confu_weekstart");
        if (c.week) KV::saveUserInt("confu_week", *c.week);
        if (c.text) KV::saveUserString("confu_weekstart", QString(c.text));
        EXPECT_EQ(UserApiConfigs::getWeekStart(), c.expected);
    }

    // Saving "weekstart" through the switches retires the integer form.
    KV::saveUserInt("confu_week", 6);
    // If the stored 6 survived this save, it would win over "sun" and the getter would return 6.
    UserApiConfigs::saveConfigs(Json{{"weekstart", "sun"}});
    EXPECT_EQ(UserApiConfigs::getWeekStart(), 7);
    EXPECT_FALSE(KV::containsUserKey("confu_week"));

    // A weekstart that is not a text reads as Monday.
    KV::saveUserInt("confu_weekstart", 7);
    // Under confu_week a 7 gives 7. Under the text key the number is not used, so the answer is 1.
    EXPECT_EQ(UserApiConfigs::getWeekStart(), 1);
}

TEST_F(ApiConfigsTest, LegacySystemKeyAnswersOnceAndIsRemoved) {
    KV::saveSysInt("tagon", 1);
    Session::setUserIdForTest("u1");
    // The default of tagon is false, so true can come only from the old key without a prefix.
    EXPECT_TRUE(UserApiConfigs::isTagEnabled());
    EXPECT_FALSE(KV::containsKey("tagon"));
    // The old value is not carried over to the user's key, which is why the second read falls back
    // to the default.
    EXPECT_FALSE(KV::containsKey("u1_confu_tagon"));
    EXPECT_FALSE(UserApiConfigs::isTagEnabled());

    // Saving a boolean switch drops a legacy key still lying around.
    KV::saveSysInt("billflag", 1);
    UserApiConfigs::saveConfigs(Json{{"billflag", false}});
    EXPECT_FALSE(KV::containsKey("billflag"));
    EXPECT_FALSE(UserApiConfigs::isBillFlagOpen());
    // A JSON false is kept as the integer 0.
    EXPECT_EQ(KV::getSysInt("u1_confu_billflag"), 0);
}

TEST_F(ApiConfigsTest, CachedSwitchesFollowSavesAtOnceAndResetAtSignOut) {
    Session::setUserIdForTest("u1");
    // This read puts the default in memory, so the update below has to change the memory as well
    // as the store.
    EXPECT_TRUE(UserApiConfigs::getMoneyColorFlag());
    UserApiConfigs::updateUserSwitch("moneycolor", 0);
    EXPECT_FALSE(UserApiConfigs::getMoneyColorFlag());
    EXPECT_EQ(KV::getSysInt("u1_confu_moneycolor"), 0);

    UserApiConfigs::updateUserSwitch("thousands", 1);
    UserApiConfigs::updateUserSwitch("mcurrency", 1);
    UserApiConfigs::updateBaseCurrency("USD");
    EXPECT_TRUE(UserApiConfigs::isThousandsEnabled());
    EXPECT_TRUE(UserApiConfigs::isMultiCurrencyOpen());
    EXPECT_EQ(UserApiConfigs::getBaseCurrency(), "USD");
    // The amount display reads the same values.
    EXPECT_TRUE(MoneyDisplayConfig::thousandsEnabled());
    // MoneyDisplayConfig gets its answers from the UserApiConfigs service that the fixture
    // installs in SetUp.
    EXPECT_EQ(MoneyDisplayConfig::baseCurrency(), "USD");

    // A value written behind the caches' back is seen only once they are reset.
    KV::saveUserInt("confu_thousands", 0);
    EXPECT_TRUE(UserApiConfigs::isThousandsEnabled());
    UserApiConfigs::resetCaches();
    EXPECT_FALSE(UserApiConfigs::isThousandsEnabled());
    // The currency survives the reset because updateBaseCurrency has also stored it.
    EXPECT_EQ(UserApiConfigs::getBaseCurrency(), "USD");
}

// The JSON type picks the stored form: objects become compact JSON text, integers and texts stay
// as they are, and booleans become 1 or 0. Decimals and arrays are refused: save returns false and
// no key appears.
TEST_F(ApiConfigsTest, ValuesAreStoredByTheirKind) {
    EXPECT_TRUE(ApiConfigs::save("m", Json{{"a", 1}}));
    EXPECT_EQ(KV::getSysString("apiconfa_m"), R"({"a":1})");
    EXPECT_TRUE(ApiConfigs::save("i", Json(42)));
    EXPECT_EQ(KV::getSysInt("apiconfa_i"), 42);
    EXPECT_TRUE(ApiConfigs::save("s", Json("text")));
    EXPECT_EQ(ApiConfigs::getString("s"), "text");
    EXPECT_TRUE(ApiConfigs::save("b", Json(true)));
    EXPECT_EQ(KV::getSysInt("apiconfa_b"), 1);
    EXPECT_TRUE(ApiConfigs::getBool("b"));

    EXPECT_FALSE(ApiConfigs::save("d", Json(1.5)));
    EXPECT_FALSE(ApiConfigs::save("l", Json::array({1, 2})));
    EXPECT_FALSE(KV::containsKey("apiconfa_d"));
    EXPECT_FALSE(KV::containsKey("apiconfa_l"));

    // A null removes the key, which held 42 until now.
    ApiConfigs::save("i", Json(nullptr));
    EXPECT_FALSE(KV::containsKey("apiconfa_i"));

    // Per-user values land under the user's keys.
    Session::setUserIdForTest("u9");
    UserApiConfigs::saveConfigs(Json{{"basecur", "EUR"}, {"week", 7}, {"d", 2.5}});
    EXPECT_EQ(KV::getSysString("u9_confu_basecur"), "EUR");
    EXPECT_EQ(KV::getSysInt("u9_confu_week"), 7);
    // The refused decimal does not keep the other entries of the same object from being stored.
    EXPECT_FALSE(KV::containsKey("u9_confu_d"));
}

TEST_F(ApiConfigsTest, CrashReportSwitchIsReadOncePerRun) {
    EXPECT_TRUE(ApiConfigs::enableCrashKit());
    ApiConfigs::saveConfigs(Json{{"crashkit_enable", false}});
    // The first read has fixed the answer for the run, so the saved false shows only after
    // resetForTest.
    EXPECT_TRUE(ApiConfigs::enableCrashKit());
    ApiConfigs::resetForTest();
    EXPECT_FALSE(ApiConfigs::enableCrashKit());
    // Unlike saveConfigs, this changes the answer at once, and it stores the value too.
    ApiConfigs::updateCrashKit(true);
    EXPECT_TRUE(ApiConfigs::enableCrashKit());
    EXPECT_EQ(KV::getSysInt("apiconfa_crashkit_enable"), 1);
}

TEST_F(ApiConfigsTest, PublicImageHostMustBeHttps) {
    ApiConfigs::saveConfigs(Json{{"pub_image_host", "http://img.example.com/"}});
    // A stored address with plain http is passed over and the built-in host is returned.
    EXPECT_EQ(ApiConfigs::getPublicImageHost(), "https://img.zelvo.invalid/");
    ApiConfigs::saveConfigs(Json{{"pub_image_host", "https://img.example.com/"}});
    // No reset is needed here: the getter follows a new save even after an earlier read.
    EXPECT_EQ(ApiConfigs::getPublicImageHost(), "https://img.example.com/");
}

TEST(KVKeys, CategoryRefreshKey) {
    // Both arguments go into the key, so 12 with 0 and 12 with 1 are kept apart.
    EXPECT_EQ(KVKeys::getCategoryRefreshTime(12, 0), "refresh_cate_12_0");
    EXPECT_EQ(KVKeys::getCategoryRefreshTime(12, 1), "refresh_cate_12_1");
    EXPECT_EQ(Configs::minChooseDate().date(), QDate(1990, 1, 1));
}
