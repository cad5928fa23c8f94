/*
 * Checks the rules of books, their month settings, users, budgets and log entries, above all how
 * they read and write JSON. Readers return nothing when a required field is missing or has the
 * wrong type, and the writers leave some fields out. Several results depend on the clock or on the
 * signed-in user, which are shared by the whole program. Tests that set them put them back before
 * later tests run.
 */
#include "bean/asset.h"
#include "bean/book.h"
#include "bean/filter/date_filter.h"
#include "bean/user.h"
#include "bean/user_budget.h"
#include "bean/user_log.h"
#include "utils/clock.h"
#include "utils/session.h"

#include "json_fixture.h"

#include <gtest/gtest.h>

namespace book_user_test_impl {

// Reads the date in the local zone, so the expected seconds follow the zone the tests run in.
qint64 secsAt(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, mi, s)).toSecsSinceEpoch();
}

TEST(BookConfig, PeriodRules) {
    struct Case {
        std::optional<QString> text;
        std::optional<QString> rule;
        int startDay;
        // A rule that starts with m keeps its text even without a usable number, and the start day
        // then falls back to 1. Unknown, empty and missing texts all leave no rule.
        bool custom;
    } cases[] = {
        {"m5", "m5", 5, true},        {"m1", "m1", 1, true},
        {"m", "m", 1, true},          {"mx", "mx", 1, true},
        {"q", "q", 1, false},         {"y", "y", 1, false},
        {"all", "all", 1, false},     {"x", std::nullopt, 1, false},
        {"", std::nullopt, 1, false}, {std::nullopt, std::nullopt, 1, false},
    };
    for (const auto& c : cases) {
        BookConfig cfg(c.text);
        EXPECT_EQ(cfg.range, c.rule) << c.text.value_or("null").toStdString();
        EXPECT_EQ(cfg.startDay, c.startDay);
        EXPECT_EQ(cfg.isCustomMonth(), c.custom);
    }
    EXPECT_EQ(BookConfig("m5").toJson().dump(), R"({"range":"m5"})");
    EXPECT_TRUE(BookConfig("x").toJson().is_null());
    // Day 1 is the plain calendar month and needs no rule, so nothing is built for it.
    EXPECT_FALSE(BookConfig::buildRangeValue(1));
    EXPECT_EQ(BookConfig::buildRangeValue(28), "m28");
}

TEST(BookConfig, MonthOfABook) {
    // The range includes both ends: with day 10, December 2024 runs from 10 December to the last
    // second of 9 January 2025.
    BookConfig day10("m10");
    EXPECT_EQ(BookConfig::getTimeRangeInSec(2024, 12, &day10),
              (QList<qint64>{secsAt(2024, 12, 10), secsAt(2025, 1, 9, 23, 59, 59)}));
    EXPECT_EQ(BookConfig::getTimeRangeInSec(2024, 3, nullptr),
              (QList<qint64>{secsAt(2024, 3, 1), secsAt(2024, 3, 31, 23, 59, 59)}));
    // Rules that name no start day leave the month as it is without a config.
    for (const char* rule : {"q", "y", "all"}) {
        BookConfig cfg{QString(rule)};
        EXPECT_EQ(BookConfig::getTimeRangeInSec(2024, 3, &cfg), BookConfig::getTimeRangeInSec(2024, 3, nullptr))
            << rule;
    }
    BookConfig day15("m15");
    DateFilter month = DateFilter::create(2024, {.month = 2});
    EXPECT_EQ(BookConfig::getTimeRangeByDateFilter(month, &day15),
              (QList<qint64>{secsAt(2024, 2, 15), secsAt(2024, 3, 14, 23, 59, 59)}));
    // The start day shifts a month filter but not a year filter, which keeps its own first and
    // last day.
    DateFilter year = DateFilter::create(2024);
    EXPECT_EQ(BookConfig::getTimeRangeByDateFilter(year, &day15),
              (QList<qint64>{year.getStartDayInSec(), year.getEndDayInSec()}));

    EXPECT_FALSE(BookConfig::getRangDisplay(nullptr, 2024, 2, {}));
    BookConfig one("m1");
    auto text = BookConfig::getRangDisplay(&one, 2024, 2, {});
    ASSERT_TRUE(text);
    // February 2024 ends on the 29th, so the text has to name that day.
    EXPECT_TRUE(text->contains("29")) << text->toStdString();
}

TEST(Book, ReaderAndWriter) {
    // The config may arrive as a string holding JSON, as null or as an empty array. All four forms
    // mean no config, and it is written back as the string null, not as a JSON null.
    for (const char* config : {R"("[]")", R"("null")", "null", "[]"}) {
        std::string text = std::string(R"({"bookid":3,"userid":"u","config":)") + config + "}";
        auto b = Book::fromJson(Json::parse(text));
        ASSERT_TRUE(b) << config;
        EXPECT_FALSE(b->config) << config;
        EXPECT_EQ(b->toJson()["config"], Json("null"));
    }
    auto y = Book::fromJson(J(R"({"bookid":3,"userid":"u","config":{"range":"y"},"members":null})"));
    ASSERT_TRUE(y && y->config);
    EXPECT_EQ(y->config->range, "y");
    // Read as an object, the config is written back as a string that holds the JSON text.
    EXPECT_EQ(y->toJson()["config"], Json(R"({"range":"y"})"));
    ASSERT_TRUE(y->members);
    // A null member list is read as an empty one, while a missing key leaves it unset.
    EXPECT_TRUE(y->members->isEmpty());
    EXPECT_FALSE(Book::fromJson(J(R"({"bookid":3,"userid":"u"})"))->members);
    auto withMembers = Book::fromJson(J(R"({"bookid":3,"userid":"u","members":[{"bookid":3,"id":"m1"},{"id":"x"}]})"));
    // The second member has no bookid and is dropped without failing the book. Members are read
    // but not written.
    EXPECT_EQ(withMembers->members->size(), 1);
    EXPECT_FALSE(withMembers->toJson().contains("members"));
    EXPECT_FALSE(Book::fromJson(J(R"({"bookid":"b","userid":"u"})")));
    EXPECT_FALSE(Book::fromJson(J(R"({"userid":"u"})")));

    Book cover(1, "u");
    cover.cover = "";
    EXPECT_EQ(cover.getCover(), Book::DEFAULT_COVER());
    cover.cover = "-";
    EXPECT_TRUE(cover.isPureCover());
}

TEST(Book, OwnersAndMembers) {
    Session::setUserIdForTest("");
    // Nobody is signed in, so the default book has an empty user id, which equals the session's
    // and makes it owned.
    Book def = Book::newDefaultBook();
    EXPECT_EQ(def.userid, "");
    EXPECT_TRUE(def.isOwner());
    EXPECT_EQ(def.name, "Initial Book");

    Session::setUserIdForTest("me");
    Book shared(5, "owner");
    shared.memberId = "me";
    EXPECT_FALSE(shared.isOwner());
    EXPECT_TRUE(shared.isMember());
    EXPECT_TRUE(shared.canUser("me"));
    EXPECT_TRUE(shared.canUser("owner"));
    EXPECT_FALSE(shared.canUser("else"));

    // The owner comes first, then the member. A member may quit a book of someone else, and an
    // owner may remove others but can neither quit nor remove themselves.
    EXPECT_TRUE(BookMember::canQuitBook("owner", "me"));
    EXPECT_FALSE(BookMember::canRemoveMember("owner", "me"));
    EXPECT_TRUE(BookMember::canRemoveMember("me", "other"));
    EXPECT_FALSE(BookMember::canQuitBook("me", "me"));
    EXPECT_FALSE(BookMember::canRemoveMember("me", "me"));
    Session::setUserIdForTest("");

    // The key joins book id and user id. A member made from a user has no book yet, so its key
    // starts with -1.
    EXPECT_EQ(BookMember(12, "n", "u7").primaryKey, "12u7");
    User u;
    u.id = "u9";
    EXPECT_TRUE(BookMember::fromUser(u).primaryKey.startsWith("-1"));
}

TEST(User, RegistrationDaysAndAccount) {
    Clock::setFixedMs(1'700'000'000'000);
    struct Case {
        qint64 hoursAgo;
        int days;
    } cases[] = {{36, 1}, {49, 2}, {1, 1}};
    // Counts full days of 24 hours, with at least 1: 36 hours give 1, 49 hours give 2, and 1 hour
    // is raised from 0 to 1.
    for (const auto& c : cases) {
        User u;
        u.time = Clock::nowSeconds() - c.hoursAgo * 3600;
        EXPECT_EQ(u.dayCount(), c.days) << c.hoursAgo;
    }
    User fresh = *User::fromJson(J(R"({"id":"u"})"));
    EXPECT_FALSE(fresh.name);
    EXPECT_EQ(fresh.dayCount(), 1);
    // A user without a registration time gets the current one, so the clock must stay fixed until
    // this is compared.
    EXPECT_EQ(fresh.time, Clock::nowSeconds());
    Clock::reset();
    EXPECT_FALSE(User::fromJson(J(R"({"name":"x"})")));
    EXPECT_FALSE(User::fromJson(J(R"({"id":5})")));

    User email;
    email.platform = 6;
    email.email = "";
    EXPECT_EQ(email.getAccount(), "--");
    email.email = "a@b.c";
    EXPECT_EQ(email.getAccount(), "a@b.c");
    // The address is still set, but for this platform the account text is the platform's name.
    email.platform = 3;
    EXPECT_EQ(email.getAccount(), "Weibo");
}

TEST(UserBudget, PeriodEncodingAndLimits) {
    DateFilter march = DateFilter::create(2024, {.month = 3});
    DateFilter year = DateFilter::create(2024);
    DateFilter all;
    EXPECT_EQ(UserBudget::buildTypeByFilter(march), 1);
    EXPECT_EQ(UserBudget::buildTypeInfo(march), "2024,3");
    EXPECT_EQ(UserBudget::buildTypeByFilter(year), 2);
    EXPECT_EQ(UserBudget::buildTypeInfo(year), "2024");
    // A filter with neither month nor year has no budget period: the type is -1 and there is no
    // period text.
    EXPECT_EQ(UserBudget::buildTypeByFilter(all), -1);
    EXPECT_FALSE(UserBudget::buildTypeInfo(all));

    Category c("Food", 0);
    c.id = 3;
    // A limit of zero or less is replaced by 100, while any small positive one such as 0.5 is
    // kept.
    for (double limit : {0.0, -5.0}) {
        EXPECT_DOUBLE_EQ(UserBudget::newCategoryBudget("u", 1, 1, "2024,3", c, 1, limit, 0).money, 100);
    }
    EXPECT_DOUBLE_EQ(UserBudget::newCategoryBudget("u", 1, 1, "2024,3", c, 1, 0.5, 0).money, 0.5);

    UserBudget total(1, 1, 1, "2024,3", "u", 3000);
    total.used = 10;
    // Sets the sum of the category limits to 2500 and their use to 20. While the total budget of
    // 3000 covers those limits, its own use of 10 counts. Lowered to 2000 it no longer does, and
    // the 20 of the categories is taken.
    total.setTotalCateLimitAndUsed({2500, 20});
    EXPECT_DOUBLE_EQ(total.getHasUsed(), 10);
    total.money = 2000;
    EXPECT_DOUBLE_EQ(total.getHasUsed(), 20);

    // Numbers that arrive as strings are accepted. Use, count and category are read here but left
    // out again when the budget is written.
    auto read = UserBudget::fromJson(
        J(R"({"budgetid":1,"money":"300","used":"12.5","count":"2","category":{"id":3,"type":0}})"));
    ASSERT_TRUE(read);
    EXPECT_DOUBLE_EQ(read->used, 12.5);
    EXPECT_EQ(read->count, 2);
    ASSERT_TRUE(read->category);
    Json j = read->toJson();
    for (const char* key : {"used", "totalCateUsed", "count", "category"})
        EXPECT_FALSE(j.contains(key)) << key;
    EXPECT_FALSE(UserBudget::fromJson(J(R"({"money":1})")));

    QList<UserBudget> demo = UserBudget::buildDemoList(march);
    // Stops the test on a wrong size, since the lines below index into the list.
    ASSERT_EQ(demo.size(), 8);
    EXPECT_EQ(demo[0].flag, 1);
    EXPECT_DOUBLE_EQ(demo[0].money, 300);
    EXPECT_EQ(demo[4].category->parentId, 528);
    EXPECT_EQ(demo[4].category->level, 2);
    EXPECT_DOUBLE_EQ(demo[7].used, 1000.35);
}

TEST(UserLog, Messages) {
    Asset wallet("u");
    wallet.id = 7;
    wallet.name = "Wallet";
    wallet.money = 12.5;
    EXPECT_EQ(UserLog::newDeleteAssetLog(wallet).message, "name=Wallet;id=ass7;money=12.5");
    EXPECT_EQ(UserLog::newDeleteAssetLog(wallet).tag, "AssetDelete");
    // The difference is new minus old: 80.5 - 100 = -19.5.
    EXPECT_EQ(UserLog::newAssetDiffLog(wallet, true, 100, 80.5).message,
              "name=Wallet;id=ass7;oldValue=100.0;newValue=80.5;generateDiffBill=true;diff=-19.5");
    EXPECT_TRUE(UserLog::newSwitchLocation(std::nullopt).message.endsWith(";new=Empty"));
    EXPECT_EQ(UserLog::newBatchModifyBillLog({1, 2}, J(R"({"cateid":5})")).message,
              R"(count=2;fields={"cateid":5};billIds=1,2)");
    // A missing book must still give a message. The 21 characters compared are the two fields that
    // name the book.
    EXPECT_EQ(UserLog::newClearBookLog(nullptr, 0, 0).message.left(21), "book=null;id=bkknull;");
    EXPECT_EQ(UserLog::newAvatarLog("a", "b").message, "old=a\r\nb");

    Clock::setFixedMs(1'700'000'000'000);
    UserLog l = UserLog::newLog("T", "m");
    Clock::reset();
    // The id starts from the time of the entry and adds less than 10000 to it.
    EXPECT_GE(l.logid, l.time);
    EXPECT_LT(l.logid, l.time + 10000);
    auto back = UserLog::fromJson(l.toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toJson(), l.toJson());
    EXPECT_FALSE(UserLog::fromJson(J(R"({"logid":1,"time":2})")));
}

} // namespace book_user_test_impl
