/*
 * Tests the tag pull, which fetches the tags changed on the server since a stored time and applies
 * them to the local tag table. A pull sends the time kept under TagsSyncPullImpl::kTimeKey as
 * lasttime, or 0 if there is none. When it succeeds it stores the time taken before the request
 * went out; when it fails the old time stays, so the next pull asks for the same span again. The
 * last test runs the tag routes next to the pull to show that both work on the same server data.
 */
#include "sync_fixture.h"

#include "core/network/api/tag_api.h"
#include "database/tag_dao.h"

#include <QtCore/QTimeZone>
#include <QtCore/QTimer>

namespace tag_pull_test {

using standin::Json;

// The same record is given to the server and to Tag::fromJson, so its fields must stay valid for
// both.
Json tag(const std::string& id, const std::string& name) {
    return Json{{"id", id}, {"name", name}, {"groupid", ""}, {"userid", "x"}, {"sort", 0}};
}

// Sets TZ for the test's lifetime.
struct ScopedTz {
    // An unset TZ reads as empty, which is how the destructor knows to unset it again instead of
    // setting it to nothing.
    QByteArray old;
    explicit ScopedTz(const char* tz) : old(qgetenv("TZ")) {
        qputenv("TZ", tz);
        // The C library may keep the zone it read earlier; tzset() makes it read TZ again.
        tzset();
    }
    ~ScopedTz() {
        if (old.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", old);
        tzset();
    }
};

} // namespace tag_pull_test

using namespace tag_pull_test;

class TagPullTest : public SyncTest {
protected:
    PullResult pull() { return run(syncer().tagPull().start()); }
    std::optional<qint64> storedTime() { return KV::getUserInt(TagsSyncPullImpl::kTimeKey); }
    // Sorted, so that the comparisons do not depend on the order in which the table returns its
    // rows.
    QStringList localTags() {
        QStringList ids;
        for (const Tag& t : TagDao().listAll())
            ids << t.id;
        ids.sort();
        return ids;
    }
};

TEST_F(TagPullTest, StoresUpdatesAndDeletesWithTheTimeTakenBeforeSending) {
    // Both zones must give the same numbers. If a local-time offset got into the stored time, the
    // Shanghai round would be eight hours off.
    for (const char* tz : {"UTC", "Asia/Shanghai"}) {
        SCOPED_TRACE(tz);
        ScopedTz zone(tz);
        // Without a stored time the second round asks from 0 again, like the first. The local t0
        // is put back as well, so that the deletion has something to remove.
        KV::removeUser(TagsSyncPullImpl::kTimeKey);
        TagDao().saveAll({*Tag::fromJson(tag("t0", "old"))});
        for (const char* id : {"t1", "t2", "t3"})
            server->putTagAs(uid.toStdString(), tag(id, id));
        server->deleteTagAs(uid.toStdString(), "t0");
        server->clearRequests();
        // The answer is slow; the clock moves on while it is out.
        const qint64 sentAt = Clock::nowMs();
        server->failNext({.path = "tag/syncall", .delayMs = 50});
        // The timer fires when the event loop runs inside pull(), while the answer is held back. A
        // time read on arrival would be sentAt + 5000 and fail the check below. Storing that later
        // time would skip changes made on the server in between.
        QTimer::singleShot(0, [] { Clock::advanceMs(5000); });
        const PullResult r = pull();
        // Three updates and one deletion make 4; deletions count too.
        EXPECT_EQ(r, PullResult::success(4));
        EXPECT_EQ(*server->lastRequest("tag/syncall")->field("lasttime"), "0");
        EXPECT_EQ(storedTime(), sentAt);
        EXPECT_EQ(localTags(), (QStringList{"t1", "t2", "t3"}));
        Clock::advanceMs(1000);
    }
}

TEST_F(TagPullTest, NextPullAsksFromTheStoredTime) {
    KV::saveUserInt(TagsSyncPullImpl::kTimeKey, 1234);
    // An empty answer is still a success, so the stored time moves up to now.
    EXPECT_EQ(pull(), PullResult::success(0));
    EXPECT_EQ(*server->lastRequest("tag/syncall")->field("lasttime"), "1234");
    EXPECT_EQ(storedTime(), Clock::nowMs());
}

TEST_F(TagPullTest, AnswerShapesDecideSuccess) {
    // body is sent as the whole answer. A missing hasmore or missing data is accepted, but a
    // hasmore of the wrong type fails the pull, even a 1 that could pass for true.
    struct Case {
        const char* name;
        std::string body;
        bool failed;
    } cases[] = {
        {"hasmore true", R"({"ec":200,"data":{"update":[],"hasmore":true}})", false},
        {"hasmore false", R"({"ec":200,"data":{"hasmore":false}})", false},
        {"no data", R"({"ec":200})", false},
        {"hasmore a number", R"({"ec":200,"data":{"hasmore":1}})", true},
        {"refused", R"({"ec":500,"em":"no"})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 7 is a marker: after the pull it is still there exactly when the pull failed.
        KV::saveUserInt(TagsSyncPullImpl::kTimeKey, 7);
        server->clearRequests();
        server->failNext({.path = "tag/syncall", .rawBody = c.body});
        const PullResult r = pull();
        EXPECT_EQ(r.failed, c.failed);
        // One request even when hasmore is true: the pull does not go on to ask for a second page.
        EXPECT_EQ(requestCount("tag/syncall"), 1);
        EXPECT_EQ(storedTime() == 7, c.failed);
    }
}

// The tag routes and the tag pull share one store: what one side saves, moves or deletes, the
// other sees.
TEST_F(TagPullTest, TagRoutesAndThePullShareOneStore) {
    TagAPI api;
    // Keeps the server's order, which the reordering check below relies on; pulledNames sorts and
    // so only tells which tags exist. A missing group list or tag list counts as empty.
    auto listed = [&] {
        QStringList names;
        const auto groups = run(api.listAll(uid)).dataAs<QList<TagGroup>>();
        for (const TagGroup& g : groups.value_or(QList<TagGroup>{}))
            for (const Tag& t : g.tags.value_or(QList<Tag>{}))
                names << t.name;
        return names;
    };
    auto pulledNames = [&] {
        QStringList names;
        for (const Tag& t : TagDao().listAll())
            names << t.name;
        names.sort();
        return names;
    };

    // Saved through the routes: the pull brings it.
    const auto lunch = run(api.submitTag(uid, std::nullopt, std::nullopt, "Lunch", std::nullopt)).dataAs<Tag>();
    ASSERT_TRUE(lunch);
    EXPECT_EQ(pull(), PullResult::success(1));
    EXPECT_EQ(pulledNames(), QStringList{"Lunch"});

    // Saved by another device: the routes list it after the first, and can change it.
    Clock::advanceMs(1000);
    server->putTagAs(uid.toStdString(), tag("t9", "Taxi"));
    EXPECT_EQ(listed(), (QStringList{"Lunch", "Taxi"}));
    const auto renamed = run(api.submitTag(uid, std::nullopt, QString("t9"), "Cab", std::nullopt)).dataAs<Tag>();
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->name, QString("Cab"));

    // A new order is a change the pull hands out.
    ASSERT_EQ(run(api.reOrderTags(uid, {"t9", lunch->id})).ec, 200);
    EXPECT_EQ(listed(), (QStringList{"Cab", "Lunch"}));
    // Each tag counts once, however often it changed: t9 was added, renamed and moved, while Lunch
    // is handed out again only because its place changed.
    EXPECT_EQ(pull(), PullResult::success(2));
    EXPECT_EQ(pulledNames(), (QStringList{"Cab", "Lunch"}));

    // Deleted on either side: gone from both.
    Clock::advanceMs(1000);
    server->deleteTagAs(uid.toStdString(), "t9");
    EXPECT_EQ(listed(), QStringList{"Lunch"});
    // Saving under a deleted id must be refused, or an old screen on one device could bring the
    // tag back.
    EXPECT_NE(run(api.submitTag(uid, std::nullopt, QString("t9"), "Back", std::nullopt)).ec, 200);
    ASSERT_EQ(run(api.deleteTag(uid, lunch->id)).ec, 200);
    EXPECT_EQ(listed(), QStringList{});
    // Two deletions, one made by the other device and one through the route.
    EXPECT_EQ(pull(), PullResult::success(2));
    EXPECT_EQ(pulledNames(), QStringList{});
}
