/*
 * Checks that records refuse values their fields cannot hold. A valid bill gets one field replaced
 * and goes through Bill::fromJson, which must give no record and leave a log line; cards and tags
 * are checked for the refusal alone.
 */
#include "bean/asset_type.h"
#include "bean/bill.h"
#include "bean/category.h"
#include "bean/tag.h"
#include "support/test_env.h"

#include "json_fixture.h"

#include <gtest/gtest.h>

namespace number_range_test {

// The base bill reads successfully, so a refusal can only come from the value put under key.
Json billWith(const char* key, Json value) {
    Json m = J(R"({"id":1,"userid":"u1","type":0,"status":2,"time":100,"money":5})");
    m[key] = std::move(value);
    return m;
}

} // namespace number_range_test

using namespace number_range_test;

// A value outside its field's range refuses the record instead of wrapping: a status of
// 4294967297 once read as 1 (synced), and the bill was never pushed.
TEST(NumberRanges, BillFieldsOutsideIntRefuseTheBill) {
    struct Case {
        const char* key;
        Json value;
        bool read;
    };
    // The limits are tested from both sides: 2147483647 is read, while -2147483649 is one below
    // the smallest int. 4294967296 would wrap to 0, a valid type, so wrapping would go unnoticed.
    const Case cases[] = {
        {"status", Json(4294967297LL), false},  {"status", Json("4294967297"), false},
        {"status", Json(-2147483649LL), false}, {"status", Json(2147483647), true},
        {"type", Json(4294967296LL), false},    {"type", Json(4.294967296e9), false},
        {"platform", Json(1e18), false},        {"status", Json(1e300), false},
        {"time", Json(1e300), false},           {"time", Json(18446744073709551615ULL), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value.dump());
        testenv::LogCapture log;
        const auto b = Bill::fromJson(billWith(c.key, c.value));
        EXPECT_EQ(b.has_value(), c.read);
        if (!c.read) {
            EXPECT_FALSE(log.lines().isEmpty());
        }
    }
}

TEST(NumberRanges, DeepExtraIsRefusedWithALogLine) {
    // Both extras are JSON strings, so the 100,000 levels are not parsed until the bill reads its
    // extra field.
    const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
    for (const Json& extra : {Json("{\"x\":" + deep + "}"), Json(deep)}) {
        testenv::LogCapture log;
        EXPECT_FALSE(Bill::fromJson(billWith("extra", extra)));
        EXPECT_TRUE(log.contains("nested deeper"));
    }
}

TEST(NumberRanges, OtherRecordsRefuseOutOfRangeInts) {
    EXPECT_FALSE(Card::fromJson(J(R"({"userid":"u","type":1e300})")));
    EXPECT_FALSE(Card::fromJson(J(R"({"userid":"u","type":4294967297})")));
    EXPECT_FALSE(Card::fromJson(J(R"({"userid":"u","type":1,"sort":-1e19})")));
    EXPECT_FALSE(Card::fromJson(J(R"({"userid":"u","type":1,"createtime":1e300})")));
    // A fraction within range is no reason to refuse: 1.9 is cut to 1.
    EXPECT_EQ(Card::fromJson(J(R"({"userid":"u","type":1.9,"createtime":12.5})"))->type, 1);
    EXPECT_FALSE(Tag::fromJson(J(R"({"id":"t","name":"n","userid":"u","sort":4294967297})")));
    EXPECT_TRUE(Tag::fromJson(J(R"({"id":"t","name":"n","userid":"u","sort":7})")));
}
