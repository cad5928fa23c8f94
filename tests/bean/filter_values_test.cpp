/*
 * Checks the money, type and sort filters, each of which turns its choice into short parameter
 * text. Filters are built directly, by repeated adds or from text, then compared through getValue
 * and their fields.
 */
#include "bean/filter/value_filters.h"

#include <gtest/gtest.h>

TEST(MoneyFilterValue, ShortestTextWithAFractionDigit) {
    struct Case {
        double min, max;
        const char* value;
    };
    const Case cases[] = {
        {-1, -1, "-1.0,-1.0"},
        {0, 100, "0.0,100.0"},
        {12.5, 0.1, "12.5,0.1"},
        {1234567.89, 1e15, "1234567.89,1000000000000000.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MoneyFilter(c.min, c.max).getValue(), QLatin1String(c.value));
    // Clearing goes back to -1 for both limits, not to 0, which is a real limit.
    MoneyFilter f(3, 4);
    f.clear();
    EXPECT_EQ(f.getValue(), QStringLiteral("-1.0,-1.0"));
    EXPECT_EQ(f.getKey(), QStringLiteral("moneyrange"));
}

TEST(TypesFilterChoice, AllMultipleAndSingle) {
    TypesFilter multi;
    EXPECT_TRUE(multi.isAll());
    multi.add(0);
    multi.add(1);
    multi.add(1);
    EXPECT_FALSE(multi.isAll());
    EXPECT_EQ(multi.getKey(), QStringLiteral("types"));
    EXPECT_EQ(multi.getValue(), QStringLiteral("0,1"));
    // Adding -1 drops the types chosen before and stands for all of them.
    multi.add(-1);
    EXPECT_TRUE(multi.isAll());
    EXPECT_EQ(multi.getValue(), QStringLiteral("-1"));

    TypesFilter single(true);
    single.add(0);
    single.add(1);
    EXPECT_EQ(single.getKey(), QStringLiteral("type"));
    EXPECT_EQ(single.getValue(), QStringLiteral("1"));
    EXPECT_FALSE(single.contains(0));

    multi.copy(&single);
    EXPECT_EQ(multi.getValue(), QStringLiteral("1"));
    // Copying from null empties the selection instead of leaving it alone.
    multi.copy(nullptr);
    EXPECT_TRUE(multi.types.isEmpty());
}

// Parsing falls back part by part: an unreadable column becomes 0 while its direction still
// counts, and a direction other than 1, or none, means descending.
TEST(SortFilterValue, RoundTripsThroughItsText) {
    struct Case {
        const char* text;
        int column;
        bool ascending;
    };
    const Case cases[] = {
        {"2,1", 2, true}, {"3,0", 3, false}, {"5", 5, false}, {"", 0, false}, {"x,1", 0, true}, {"4,2", 4, false},
    };
    for (const Case& c : cases) {
        const SortFilter f = SortFilter::parse(QLatin1String(c.text));
        EXPECT_EQ(f.column, c.column) << c.text;
        EXPECT_EQ(f.ascending, c.ascending) << c.text;
    }
    EXPECT_EQ(SortFilter(2, true).getValue(), QStringLiteral("2,1"));
    EXPECT_EQ(SortFilter::parse(SortFilter(7, false).getValue()).column, 7);
}
