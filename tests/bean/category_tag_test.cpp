/*
 * Feeds short JSON texts to the readers of categories, icons, tags, tag groups and currencies and
 * checks which are refused, which defaults fill the gaps and what the writers give back. A refused
 * record comes back as an empty result, so the tests assert the result before looking inside it.
 * Missing keys and explicit nulls are tested apart, because the readers treat them differently. No
 * state is shared between the tests.
 */
#include "bean/category.h"
#include "bean/tag.h"

#include <QtCore/QSet>

#include "json_fixture.h"

#include <gtest/gtest.h>

namespace category_tag_test_impl {

TEST(Category, ReaderDefaults) {
    EXPECT_FALSE(Category::fromJson(J(R"({"name":"A","type":0,"bookid":1,"level":1})")));
    EXPECT_FALSE(Category::fromJson(J("{}")));
    // The book id arrives as text and is still read as the number 12; the keys left out here take
    // the defaults checked below.
    auto c = Category::fromJson(J(R"({"id":1,"name":"A","type":0,"bookid":"12"})"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->bookId, 12);
    EXPECT_EQ(c->parentId, -1);
    EXPECT_EQ(c->level, 1);
    EXPECT_EQ(c->editable, 1);
    EXPECT_EQ(Category::fromJson(J(R"({"id":1,"type":0})"))->bookId, -1);
    // An explicit null is not the same as a missing key: it does not fall back to the -1 and 1
    // seen above.
    auto nullParent = Category::fromJson(J(R"({"id":1,"type":0,"parentid":null,"level":null})"));
    EXPECT_FALSE(nullParent->parentId);
    EXPECT_FALSE(nullParent->level);
    EXPECT_FALSE(Category::fromJson(J(R"({"id":1,"type":"x"})")));
    EXPECT_FALSE(Category::fromJson(J(R"({"id":1,"type":0,"sublist":3})")));
}

TEST(Category, SubListIsReadButNeverWritten) {
    auto c = Category::fromJson(J(R"({"id":1,"type":0,"sublist":[
        {"id":2,"type":0,"parentid":1,"level":2},{"id":3,"type":0,"parentid":1,"level":2},{"name":"no id"},
        {"id":4,"type":0,"parentid":1,"level":2}]})"));
    ASSERT_TRUE(c);
    // Four entries go in and three come out: the one without an id is dropped and the parent still
    // reads.
    EXPECT_EQ(c->getSubListCount(), 3);
    EXPECT_EQ(c->subList->at(0).getSubListCount(), 0);
    Json j = c->toJson();
    EXPECT_FALSE(j.contains("sublist"));
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    // The comparison is by position, so moving a key in the writer fails here even if the set of
    // keys stays the same.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "type", "sort", "icon", "userid", "parentid", "editable",
                                              "level", "bookid"}));

    Category fee = Category::buildTypedCategory(Category::FeeCode, "Fee", "ic");
    EXPECT_EQ(fee.id, 10021);
    EXPECT_EQ(fee.type, 10021);
    EXPECT_TRUE(fee.isSpecialType);
    EXPECT_EQ(fee.editable, 0);
}

TEST(CategoryIcon, GroupNameFallsBack) {
    EXPECT_EQ(CategoryIcon::fromJson(J(R"({"group":"A","groupname":"B"})"))->groupname, "A");
    // A null group counts as absent, so groupname is used; when both hold text, group wins.
    EXPECT_EQ(CategoryIcon::fromJson(J(R"({"group":null,"groupname":"B"})"))->groupname, "B");
    CategoryIcon i;
    i.icon = "x";
    EXPECT_EQ(i.toJson().dump(), R"({"icon":"x"})");
}

TEST(Tag, ReaderAndIdentity) {
    auto t = Tag::fromJson(J(R"({"id":"t1","name":"Trip","userid":"u","groupid":null})"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->status, 1);
    EXPECT_EQ(t->sort, 0);
    // A null groupid is accepted above, but a number in its place refuses the whole tag.
    EXPECT_FALSE(Tag::fromJson(J(R"({"id":"t1","name":"Trip","userid":"u","groupid":5})")));
    EXPECT_FALSE(Tag::fromJson(J(R"({"id":"t1","userid":"u"})")));
    EXPECT_FALSE(Tag::fromJson(J(R"({"id":7,"name":"x","userid":"u"})")));

    Tag a = *t;
    Tag b = *t;
    b.name = "Other";
    EXPECT_TRUE(a == b);
    // Names differ yet the tags are equal, so their hashes must match too, or QSet would keep
    // both.
    EXPECT_EQ(qHash(a), qHash(b));
    QSet<Tag> set{a, b};
    EXPECT_EQ(set.size(), 1);
}

TEST(Tag, ColourText) {
    Tag t;
    t.color = "3792FA";
    auto c = t.getTagColor();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->alpha(), 255);
    EXPECT_EQ(c->rgba(), 0xFF3792FAu);
    // Reading the colour also rewrites the stored text with its alpha, so toJson below gives eight
    // digits because getTagColor ran first.
    EXPECT_EQ(t.color, "FF3792FA");
    EXPECT_EQ(t.toJson()["color"], Json("FF3792FA"));

    Tag half;
    half.color = "80112233";
    EXPECT_EQ(half.getTagColor()->alpha(), 0x80);
    EXPECT_EQ(half.color, "80112233");

    Tag bad;
    bad.color = "zzzzzz";
    EXPECT_FALSE(bad.getTagColor());
    EXPECT_FALSE(Tag().getTagColor());
}

TEST(TagGroup, TagsAreReadOnly) {
    auto g = TagGroup::fromJson(J(R"({"id":"g","name":"G","userid":"u","tags":null})"));
    ASSERT_TRUE(g && g->tags);
    EXPECT_TRUE(g->tags->isEmpty());
    // Null tags give an empty list, while a missing key gives no list at all.
    EXPECT_FALSE(TagGroup::fromJson(J(R"({"id":"g","name":"G","userid":"u"})"))->tags);
    auto withTags = TagGroup::fromJson(
        J(R"({"id":"g","name":"G","userid":"u","tags":[{"id":"t","name":"n","userid":"u"},{"id":"x"}]})"));
    EXPECT_EQ(withTags->tags->size(), 1);
    EXPECT_EQ(withTags->toJson().dump(), R"({"id":"g","name":"G","bookid":null,"userid":"u","sort":0,"createtime":0})");
}

TEST(Currency, ReaderAndSelection) {
    auto c = Currency::fromJson(J(R"({"symbol":"USD","name":"Dollar","sign":"$","baseprice":"6.5"})"));
    ASSERT_TRUE(c);
    EXPECT_DOUBLE_EQ(c->baseprice, 6.5);
    EXPECT_EQ(c->iscommon, 0);
    c->setSelected(false);
    // Deselecting stores -1, which stays distinct from the 0 of a currency that was never set.
    EXPECT_EQ(c->iscommon, -1);
    c->setSelected(true);
    EXPECT_EQ(c->toDbJson()["iscommon"], Json(1));
    EXPECT_EQ(Currency::fromJson(c->toDbJson())->toJson(), c->toJson());
    EXPECT_FALSE(Currency::fromJson(J("{}")));
    EXPECT_FALSE(Currency::fromJson(J(R"({"symbol":"USD","name":"Dollar"})")));
}

} // namespace category_tag_test_impl
