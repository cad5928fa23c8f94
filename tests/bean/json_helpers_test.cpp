/*
 * Checks the helpers that read loosely typed JSON, where a nested value may come as an object or
 * as text holding JSON. The readers have three outcomes: a value, a default or empty result for
 * what is missing, and a BeanError for what is malformed. The tests pin which input falls into
 * which group, and that a record written as text reads back the same.
 */
#include "bean/bill_extra.h"
#include "bean/json_utils.h"

#include "json_fixture.h"

#include <gtest/gtest.h>

namespace json_helpers_test_impl {

TEST(JsonUtils, StringToMapTellsMissingFromEmptyAndRefusesMalformed) {
    EXPECT_FALSE(json_utils::string_to_map(Json("[]")));
    EXPECT_FALSE(json_utils::string_to_map(Json::array()));
    EXPECT_FALSE(json_utils::string_to_map(Json("null")));
    EXPECT_FALSE(json_utils::string_to_map(Json(nullptr)));
    EXPECT_FALSE(json_utils::string_to_map(QString()));
    auto empty = json_utils::string_to_map(Json("{}"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->is_object() && empty->empty());
    auto map = json_utils::string_to_map(J(R"({"b":1,"a":2})"));
    ASSERT_TRUE(map);
    // Members keep the order in which they were written; sorted keys would put a first.
    EXPECT_EQ(map->begin().key(), "b");

    for (const char* bad : {"[1]", "{", "12", "\"x\""}) {
        EXPECT_THROW(json_utils::string_to_map(Json(bad)), BeanError) << bad;
    }
    EXPECT_THROW(json_utils::string_to_map(J("[1]")), BeanError);
    EXPECT_THROW(json_utils::string_to_map(Json(true)), BeanError);
}

struct Rec {
    Json toJson() const { return J(R"({"k":1})"); }
};

TEST(JsonUtils, AMissingNestedRecordStaysMissingThroughText) {
    // A missing record becomes the text null, not a JSON null, and string_to_map must read that
    // text as missing again.
    const Rec* none = nullptr;
    Json text = json_utils::convert_to_json(none, true);
    EXPECT_EQ(text, Json("null"));
    EXPECT_FALSE(json_utils::string_to_map(text));
    EXPECT_TRUE(json_utils::convert_to_json(none, false).is_null());

    Rec r;
    EXPECT_EQ(json_utils::convert_to_json(&r, true), Json(R"({"k":1})"));
    EXPECT_EQ(*json_utils::string_to_map(json_utils::convert_to_json(&r, true)), r.toJson());
}

// Numbers with a fraction are cut toward zero, so -3.7 gives -3, but text must be a whole number,
// so 12.5 as text gives the default. The 19-digit case would lose digits if it passed through a
// double.
TEST(BillExtraReaders, ParseAsInt) {
    struct Case {
        Json value;
        qint64 def;
        qint64 want;
    } cases[] = {
        {Json("12"), 0, 12},
        {Json(12.9), 0, 12},
        {Json(-3.7), 0, -3},
        {Json("12.5"), 0, 0},
        {Json(true), 0, 0},
        {Json(nullptr), -1, -1},
        {Json(1234567890123456789LL), 0, 1234567890123456789LL},
        {Json("x"), 7, 7},
        {Json::array(), 5, 5},
        {Json(" 42 "), 0, 42},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BillExtra::parseAsInt(c.value, c.def), c.want) << c.value.dump();
    }
}

TEST(BillExtraReaders, ParseAsDouble) {
    EXPECT_DOUBLE_EQ(BillExtra::parseAsDouble(Json("3.25")), 3.25);
    EXPECT_DOUBLE_EQ(BillExtra::parseAsDouble(Json(3)), 3.0);
    EXPECT_DOUBLE_EQ(BillExtra::parseAsDouble(Json("x"), -1.0), -1.0);
    EXPECT_DOUBLE_EQ(BillExtra::parseAsDouble(Json(nullptr), -1.0), -1.0);
    // Unreadable text and null give the default, but a bool or an object throws, whereas
    // parseAsInt returns the default for a bool.
    EXPECT_THROW(BillExtra::parseAsDouble(Json(true)), BeanError);
    EXPECT_THROW(BillExtra::parseAsDouble(Json::object()), BeanError);
}

TEST(BillExtraReaders, TagsAndImages) {
    auto tags = BillExtra::parseJsonTags(J(R"({"tags":["a",1,null,"b"]})"));
    ASSERT_TRUE(tags);
    EXPECT_EQ(*tags, (QStringList{"a", "b"}));
    EXPECT_FALSE(BillExtra::parseJsonTags(J(R"({"tags":"a"})")));
    EXPECT_FALSE(BillExtra::parseJsonTags(J(R"({})")));

    // The list may come as JSON text or as a real list. A null value means an empty list, while a
    // missing key means no result.
    auto images = BillExtra::parseJsonImages(J(R"({"images":"[\"k1\",null,\"k2\"]"})"));
    ASSERT_TRUE(images);
    EXPECT_EQ(*images, (QStringList{"k1", "k2"}));
    auto list = BillExtra::parseJsonImages(J(R"({"images":["k3"]})"));
    EXPECT_EQ(*list, QStringList{"k3"});
    auto nullImages = BillExtra::parseJsonImages(J(R"({"images":null})"));
    ASSERT_TRUE(nullImages);
    EXPECT_TRUE(nullImages->isEmpty());
    EXPECT_TRUE(BillExtra::parseJsonImages(J(R"({"images":"null"})"))->isEmpty());
    EXPECT_FALSE(BillExtra::parseJsonImages(J(R"({})")));
    // A number inside the images throws, whereas in the tags above it is skipped.
    EXPECT_THROW(BillExtra::parseJsonImages(J(R"({"images":[1]})")), BeanError);
    EXPECT_THROW(BillExtra::parseJsonImages(J(R"({"images":"{\"a\":1}"})")), BeanError);
    EXPECT_THROW(BillExtra::parseJsonImages(J(R"({"images":"[oops"})")), BeanError);
}

TEST(JsonUtils, DoubleTextKeepsAWholeNumberDecimal) {
    EXPECT_EQ(json_utils::doubleText(100), "100.0");
    EXPECT_EQ(json_utils::doubleText(12.5), "12.5");
    EXPECT_EQ(json_utils::doubleText(-19.5), "-19.5");
    // The text needs all 17 digits to read back as the same double.
    EXPECT_EQ(json_utils::doubleText(0.1 + 0.2), "0.30000000000000004");
}

} // namespace json_helpers_test_impl
