#include "ui/widget/text/rich/rich_text_logic.h"

#include <gtest/gtest.h>

using richtext::Piece;

TEST(RichTextScan, PlaceholdersBecomeKeyedPiecesBetweenPlainOnes) {
    const QHash<QString, QString> texts{{"a", "Apple"}, {"b", "Bee"}};
    struct Case {
        QString tmpl;
        QList<Piece> want;
    } cases[] = {
        {"no placeholder", {{"no placeholder", std::nullopt}}},
        {"", {{"", std::nullopt}}},
        {"x $[a] y", {{"x ", std::nullopt}, {"Apple", "a"}, {" y", std::nullopt}}},
        {"$[a]$[b]", {{"Apple", "a"}, {"Bee", "b"}}},
        {"cost $[] here", {{"cost $[] here", std::nullopt}}},
        {"$[]$[a]", {{"$[]", std::nullopt}, {"Apple", "a"}}},
        {"left $[missing] right", {{"left ", std::nullopt}, {"", "missing"}, {" right", std::nullopt}}},
        {"open $[a no close", {{"open $[a no close", std::nullopt}}},
        {"$a] [b] $ [c]", {{"$a] [b] $ [c]", std::nullopt}}},
        {"$[$[a]]", {{"", "$[a"}, {"]", std::nullopt}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(richtext::scan(c.tmpl, texts), c.want) << c.tmpl.toStdString();
}
