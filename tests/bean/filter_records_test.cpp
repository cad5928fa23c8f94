/*
 * Checks how the filters for books, members, assets, tags and categories hold a selection and turn
 * it into parameter text. Items go in through add, toggle or copy, and the result is read back as
 * a joined value or a set of ids. For books and members a signal spy counts notifications along
 * the way, so the order of the calls in those tests matters: each expected count includes all
 * earlier changes.
 */
#include "bean/asset.h"
#include "bean/filter/book_filters.h"
#include "bean/filter/record_filters.h"
#include "bean/tag.h"

#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

namespace filter_records_test_impl {

// Without a rule the book keeps the config it was constructed with; a BookConfig that holds no
// rule has to be set by hand.
Book book(qint64 id, std::optional<QString> rule = std::nullopt) {
    Book b(id, QStringLiteral("u"));
    if (rule) b.config = BookConfig(rule);
    return b;
}

Tag tag(const char* id) {
    Tag t;
    t.id = QLatin1String(id);
    return t;
}

} // namespace filter_records_test_impl

using namespace filter_records_test_impl;

TEST(BookFilterChoice, ChoosesTogglesAndNotifies) {
    BookFilter f;
    QSignalSpy spy(&f, &BookFilter::changed);
    EXPECT_EQ(f.firstId(), -404);
    EXPECT_TRUE(f.addBook(book(5)));
    EXPECT_TRUE(f.addBook(book(7)));
    // Refused adds, a duplicate id or no book, return false and emit nothing, so the count stays
    // at 2.
    EXPECT_FALSE(f.addBook(book(5)));
    EXPECT_FALSE(f.addBook(std::nullopt));
    EXPECT_EQ(f.getValue(), QStringLiteral("5,7"));
    EXPECT_EQ(spy.count(), 2);
    // Book 7 is already among the chosen, so singleSelect refuses and leaves both books in place
    // instead of narrowing to one.
    EXPECT_FALSE(f.singleSelect(book(7)));
    EXPECT_EQ(f.getValue(), QStringLiteral("5,7"));
    f.toggle(book(5));
    EXPECT_EQ(f.getValue(), QStringLiteral("7"));
    EXPECT_TRUE(f.singleSelect(book(9)));
    EXPECT_EQ(f.ids(), QSet<qint64>{9});
    EXPECT_EQ(spy.count(), 4);

    BookFilter other;
    other.addAll({book(1), book(2)});
    // The copy replaces the selection, but with notify off the count stays at 4.
    f.copy(other, {.notify = false});
    EXPECT_EQ(f.getValue(), QStringLiteral("1,2"));
    EXPECT_EQ(spy.count(), 4);
    EXPECT_EQ(BaseFilter<QString>::buildFilterParams({&f}), QStringLiteral(R"({"books":"1,2"})"));
}

TEST(BookFilterChoice, SharedBookConfiguration) {
    struct Case {
        QList<Book> books;
        bool hasConfig;
    };
    const Case cases[] = {
        {{}, false},
        {{book(1), book(2)}, false}, // the first book has no configuration
        {{book(1, QStringLiteral("q")), book(2, QStringLiteral("y"))}, false},
        {{book(1, QStringLiteral("m5")), book(2, QStringLiteral("m5"))}, true},
        {{book(1, QStringLiteral("m5")), book(2)}, false},
    };
    for (const Case& c : cases) {
        BookFilter f;
        f.addAll(c.books);
        EXPECT_EQ(f.getBookConfig().has_value(), c.hasConfig) << c.books.size();
    }
    // A configuration without a rule differs from no configuration: with the first book holding
    // one, the second book's missing config counts as equal and a result comes back.
    BookFilter nullRules;
    Book a = book(1);
    a.config = BookConfig(std::nullopt);
    nullRules.addAll({a, book(2)});
    EXPECT_TRUE(nullRules.getBookConfig());
}

TEST(BookMemberFilterChoice, MembersByIdAndNotifications) {
    BookMemberFilter f;
    QSignalSpy spy(&f, &BookMemberFilter::changed);
    const BookMember ann(1, QStringLiteral("Ann"), QStringLiteral("a"));
    // Adding the same member again keeps one entry but still emits, unlike addBook, which stays
    // silent on a duplicate.
    f.addMember(ann);
    f.addMember(ann);
    EXPECT_EQ(f.members.size(), 1);
    EXPECT_EQ(spy.count(), 2);
    f.addMember(std::nullopt);
    EXPECT_EQ(spy.count(), 2);
    // Shares the first argument with ann but not the third, and is added rather than removed: the
    // third is what identifies a member.
    f.toggle(BookMember(1, QStringLiteral("Bo"), QStringLiteral("b")));
    EXPECT_EQ(f.getValue(), QStringLiteral("a,b"));
    f.toggle(ann);
    EXPECT_EQ(f.asSet(), QSet<QString>{QStringLiteral("b")});
    f.copy(nullptr);
    EXPECT_TRUE(f.hasValue());
}

TEST(RecordFilters, AssetsTagsAndCategories) {
    auto a1 = std::make_shared<Asset>(QStringLiteral("u"));
    a1->id = 3;
    auto a2 = std::make_shared<Asset>(QStringLiteral("u"));
    a2->id = 4;
    AssetsFilter assets({.asset = a1, .selects = {a2, a1}});
    EXPECT_EQ(assets.getValue(), QStringLiteral("3,4"));
    EXPECT_FALSE(assets.isAll());
    EXPECT_TRUE(AssetsFilter().isAll());
    EXPECT_EQ(AssetsFilter().getValue(), QString());

    TagsFilter tags;
    tags.add(tag("x"));
    tags.add(tag("y"));
    tags.add(tag("x"));
    EXPECT_EQ(tags.getTagIds(), (QSet<QString>{"x", "y"}));
    tags.addAll({});
    EXPECT_FALSE(tags.getSingle());
    // In a single-choice filter add replaces the tag held, and addAll keeps just the first of its
    // list, so p stays and q is dropped.
    TagsFilter single = TagsFilter::newSingle(tag("x"));
    single.add(tag("z"));
    EXPECT_EQ(single.getTagIds(), QSet<QString>{"z"});
    single.addAll({tag("p"), tag("q")});
    EXPECT_EQ(single.getTagIds(), QSet<QString>{"p"});

    auto food = std::make_shared<Category>(QStringLiteral("Food"), 0);
    auto fun = std::make_shared<Category>(QStringLiteral("Fun"), 0);
    CategoryFilter cates;
    cates.add(food);
    cates.add(fun);
    EXPECT_EQ(cates.getSingle(), fun);
    EXPECT_EQ(cates.getKey(), QStringLiteral("cates"));
    EXPECT_TRUE(CategoryFilter::newSingle(food).singleChoice);
}
