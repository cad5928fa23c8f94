/*
 * Tests how tags and their groups travel from the server through the local tables to the manager
 * and the chooser. A presenter is made for one status, 1 for normal or 2 for archived tags, and
 * shows the stored rows before it asks the server. The time of the last good answer is kept as a
 * stamp in KV; it decides whether a list is asked for and is sent as lasttime, where 0 asks for
 * everything. Much of the care goes into when an answer may replace stored rows: not after a
 * failure, and not when a local write happened while it was on its way.
 */
#include "core/network/api/tag_api.h"
#include "database/tag_dao.h"
#include "logic/tags/tag_manage_presenter.h"
#include "support/test_env.h"
#include "tags_fixture.h"
#include "ui/parts/tags/select/tag_select_logic.h"
#include "ui/parts/tags/tag_ops_logic.h"
#include "ui/parts/tags/tag_refresh_provider.h"
#include "utils/kv.h"
#include "utils/time_gates.h"

#include <QtCore/QThread>

namespace tag_loading_test {

// Keeps lists from the tables apart from lists brought by the server, one entry per call, so the
// sizes show how often the view was called.
struct FakeView : TagManageView {
    QList<QList<TagGroup>> cache, api;
    void onGetDataFromCache(const QList<TagGroup>& g) override { cache << g; }
    void onGetDataFromApi(const QList<TagGroup>& g) override { api << g; }
};

// Writes a group as its name, a colon and its tags, such as "Trip:Taxi". A missing name becomes
// "-" while an empty one stays empty, so the locally built ungrouped group ("-:") can be told from
// the one the server sends (":").
QStringList shape(const QList<TagGroup>& groups) {
    QStringList out;
    for (const TagGroup& g : groups) {
        QStringList names;
        for (const Tag& t : g.tags.value_or(QList<Tag>()))
            names << t.name;
        out << g.name.value_or(QStringLiteral("-")) + QStringLiteral(":") + names.join(QLatin1Char(','));
    }
    return out;
}

// Only builds the tag; the caller stores it. No group means ungrouped, and status 2 means
// archived.
Tag localTag(const QString& id, const QString& name, const QString& owner, std::optional<QString> group, int status = 1,
             int sort = 0) {
    Tag t;
    t.id = id;
    t.name = name;
    t.userid = owner;
    t.groupid = std::move(group);
    t.status = status;
    t.sort = sort;
    return t;
}

TagGroup localGroup(const QString& id, const QString& name, const QString& owner, int sort = 0) {
    TagGroup g;
    g.id = id;
    g.name = name;
    g.userid = owner;
    g.sort = sort;
    return g;
}

} // namespace tag_loading_test

using namespace tag_loading_test;

class TagLoading : public TagsTest {
protected:
    // On the server: group Trip with Taxi and Hotel (Hotel archived), an empty group Food, and an
    // ungrouped tag Gift.
    void seedServer() {
        // The server assigns the ids, so the group is read back before tags can be put into it. A
        // failed ASSERT in this helper ends only the helper, not the test that called it.
        auto trip = run(TagAPI().submitGroup(uid, std::nullopt, "Trip")).dataAs<TagGroup>();
        ASSERT_TRUE(trip);
        ASSERT_TRUE(run(TagAPI().submitGroup(uid, std::nullopt, "Food")).isSuccess());
        ASSERT_TRUE(run(TagAPI().submitTag(uid, trip->id, std::nullopt, "Taxi", "ff0000")).isSuccess());
        auto hotel = run(TagAPI().submitTag(uid, trip->id, std::nullopt, "Hotel", std::nullopt)).dataAs<Tag>();
        ASSERT_TRUE(hotel);
        ASSERT_TRUE(run(TagAPI().archiveTag(uid, hotel->id)).isSuccess());
        ASSERT_TRUE(run(TagAPI().submitTag(uid, std::nullopt, std::nullopt, "Gift", std::nullopt)).isSuccess());
    }

    // Loads from the server while `writes` local tag writes land, one while each list is on its
    // way (each of the first `writes` lists is held 200 ms).
    std::optional<QList<TagGroup>> loadCrossingWrites(FakeView& view, int writes) {
        // Earlier requests are dropped so that the counts awaited below start at 1 with this load.
        standin.server().clearRequests();
        standin.server().failNext({.path = "tag/list", .delayMs = 200, .times = writes});
        TagManagePresenterImpl p(1, &view);
        std::optional<QList<TagGroup>> shown;
        // The coroutine reaches its captures through this closure, so the closure has a name and
        // stays in scope until the task has finished.
        auto load = [&]() -> QCoro::Task<void> { shown = co_await p.loadFromAPI(false); };
        QCoro::Task<void> running = load();
        for (int i = 1; i <= writes; ++i) {
            // Once the request has arrived, its answer is still held back, so the write below is
            // sure to happen between question and answer.
            EXPECT_TRUE(testenv::waitUntil([&] { return arrived("tag/list") == i; }));
            TagDao().insertOrReplace(localTag(QStringLiteral("local%1").arg(i), QStringLiteral("Local"), uid, {}));
            tag_refresh::refreshAll();
        }
        run(std::move(running));
        return shown;
    }
};

TEST_F(TagLoading, FirstOpeningWithEmptyTablesAsksForTheFullListStoresAndShowsIt) {
    signIn();
    seedServer();
    FakeView view;
    TagManagePresenterImpl normal(1, &view);
    run(normal.loadAuto(false));
    // The empty cache is still reported, once, before the server's list arrives.
    ASSERT_EQ(view.cache.size(), 1);
    EXPECT_TRUE(view.cache[0].isEmpty());
    ASSERT_EQ(view.api.size(), 1);
    // Hotel is archived and so missing from this pane, Food is listed without tags, and Gift sits
    // in the server's group with an empty name.
    EXPECT_EQ(shape(view.api[0]), (QStringList{"Trip:Taxi", "Food:", ":Gift"}));
    const auto last = standin.server().lastRequest("tag/list");
    ASSERT_TRUE(last);
    EXPECT_EQ(*last->field("lasttime"), "0");
    EXPECT_EQ(TagDao().listAll().size(), 3) << "tags of both statuses are stored";
    EXPECT_TRUE(KV::getUserInt(QString::fromLatin1(gates::tags.key)).has_value());

    // The archived pane reads the same rows from the cache only.
    FakeView archivedView;
    TagManagePresenterImpl archived(2, &archivedView);
    // Trip now shows only its archived tag. There is no ungrouped group, since Gift is not
    // archived.
    EXPECT_EQ(shape(archived.loadFromCache()), (QStringList{"Trip:Hotel", "Food:"}));
    EXPECT_EQ(arrived("tag/list"), 1);
}

TEST_F(TagLoading, AnEmptyAnswerWithoutForceMovesTheStampButKeepsRowsAndView) {
    signIn();
    seedServer();
    FakeView view;
    TagManagePresenterImpl p(1, &view);
    run(p.loadAuto(false));
    const qint64 stamp = *KV::getUserInt(QString::fromLatin1(gates::tags.key));
    // The pause makes sure the next stamp, in milliseconds, is larger than the first.
    QThread::msleep(5);
    run(p.loadAuto(false));
    EXPECT_EQ(arrived("tag/list"), 2);
    const auto last = standin.server().lastRequest("tag/list");
    EXPECT_EQ(*last->field("lasttime"), std::to_string(stamp)) << "the stamp is the since-time";
    EXPECT_EQ(view.api.size(), 1) << "an empty answer leaves the page as the cache showed it";
    // The stored rows are shown on both openings; only the first one also brought a list from the
    // server.
    EXPECT_EQ(view.cache.size(), 2);
    EXPECT_GT(*KV::getUserInt(QString::fromLatin1(gates::tags.key)), stamp);
    EXPECT_EQ(TagDao().listAll().size(), 3);
}

// With force the server's answer counts as the full list, so even an empty one clears the user's
// rows. The result is then an empty list, not the missing value that stands for a failure.
TEST_F(TagLoading, AForcedCallReplacesTheUsersRowsEvenWithNothingOnTheServer) {
    signIn();
    TagDao().insertOrReplace(localTag("t1", "Old", uid, "g1"));
    TagGroupDao().insertOrReplace(localGroup("g1", "Gone", uid));
    FakeView view;
    TagManagePresenterImpl p(1, &view);
    const auto shown = run(p.loadFromAPI(true));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isEmpty()) << "the server's empty ungrouped group is not shown";
    EXPECT_TRUE(TagDao().listAll().isEmpty());
    EXPECT_TRUE(TagGroupDao().listAll().isEmpty());
    ASSERT_EQ(view.api.size(), 1);
}

TEST_F(TagLoading, TheCacheListsEmptyGroupsAndGathersLooseTagsLast) {
    signIn();
    TagGroupDao().insertOrReplace(localGroup("g1", "Trip", uid, 0));
    TagGroupDao().insertOrReplace(localGroup("g2", "Food", uid, 1));
    TagDao().insertOrReplace(localTag("t1", "Taxi", uid, "g1", 1, 0));
    // Group g9 does not exist. Such a tag must not vanish, so it joins the ungrouped ones, ahead
    // of Free because of its smaller sort value.
    TagDao().insertOrReplace(localTag("t2", "Lost", uid, "g9", 1, 1));
    TagDao().insertOrReplace(localTag("t3", "Free", uid, std::nullopt, 1, 2));
    TagDao().insertOrReplace(localTag("t4", "Old", uid, std::nullopt, 2, 3));
    FakeView view;
    EXPECT_EQ(shape(TagManagePresenterImpl(1, &view).loadFromCache()),
              (QStringList{"Trip:Taxi", "Food:", "-:Lost,Free"}));
    EXPECT_EQ(shape(TagManagePresenterImpl(2, &view).loadFromCache()), (QStringList{"Trip:", "Food:", "-:Old"}));
    // A group name shown for the ungrouped group.
    EXPECT_FALSE(tag_ops::groupTitle(TagGroup()).isEmpty());
}

TEST_F(TagLoading, ASecondUsersRefreshKeepsTheFirstUsersGroups) {
    const QString first = signIn("ann@example.com");
    seedServer();
    FakeView view;
    run(TagManagePresenterImpl(1, &view).loadAuto(true));
    ASSERT_EQ(TagGroupDao().listAllOfUser().size(), 2);
    signIn("bob@example.com");
    run(TagManagePresenterImpl(1, &view).loadAuto(true));
    // Only the user id is switched back and nothing is loaded again, so the counts show what the
    // second account's forced refresh left in the tables.
    Session::setUserIdForTest(first);
    EXPECT_EQ(TagGroupDao().listAllOfUser().size(), 2) << "another account's groups stay";
    // Status -1 reads normal and archived tags together: Taxi, Hotel and Gift.
    EXPECT_EQ(TagDao().listAllTags({.status = -1}).size(), 3);
}

TEST_F(TagLoading, AFailedListChangesNothing) {
    signIn();
    TagDao().insertOrReplace(localTag("t1", "Keep", uid, std::nullopt));
    standin.server().failNext({.path = "tag/list", .ec = 500, .em = "down"});
    FakeView view;
    TagManagePresenterImpl p(1, &view);
    // A forced load replaces the rows, so nothing may be deleted before a good answer is there.
    EXPECT_FALSE(run(p.loadFromAPI(true)));
    EXPECT_EQ(TagDao().listAll().size(), 1);
    // A stamp written here would be the since-time of the next request, which would then ask for
    // too little.
    EXPECT_FALSE(KV::getUserInt(QString::fromLatin1(gates::tags.key)).has_value());
    EXPECT_TRUE(view.api.isEmpty());
}

// A full list asked for before a tag was written here does not hold that tag: it is asked for
// again, and never stored over the write.
TEST_F(TagLoading, AListThatCrossesALocalWriteIsAskedAgainWhole) {
    signIn();
    seedServer();
    FakeView view;
    const auto shown = loadCrossingWrites(view, 1);
    EXPECT_EQ(arrived("tag/list"), 2);
    // The second request must again ask for everything. Asking only for changes would leave out
    // what the dropped first answer held.
    EXPECT_EQ(*standin.server().lastRequest("tag/list")->field("lasttime"), "0");
    ASSERT_TRUE(shown);
    // The local tag is missing because it never reached the server, and the second list was asked
    // for after that write.
    EXPECT_EQ(shape(*shown), (QStringList{"Trip:Taxi", "Food:", ":Gift"}));
}

TEST_F(TagLoading, AListThatKeepsCrossingLocalWritesIsNeverStored) {
    signIn();
    seedServer();
    FakeView view;
    const auto shown = loadCrossingWrites(view, 3);
    EXPECT_EQ(arrived("tag/list"), 3) << "three tries, then the stored tags are kept";
    EXPECT_FALSE(shown);
    EXPECT_TRUE(view.api.isEmpty());
    // These are the rows local1 to local3 written during the load.
    EXPECT_EQ(TagDao().listAll().size(), 3) << "no list older than the writes replaced them";
}

TEST_F(TagLoading, TheThreeCountersAreBumpedInOrderOnlyWhileWatched) {
    QObject owner;
    QStringList order;
    auto list = tag_refresh::refreshTagListProvider().watch(&owner, [&] { order << "list"; });
    auto archive = tag_refresh::refreshArchiveTagProvider().watch(&owner, [&] { order << "archive"; });
    tag_refresh::refreshAll();
    // The first refresh ran before anyone watched this counter and is not made up for later, so it
    // ends at 1 while the list counter is at 2.
    auto select = tag_refresh::refreshTagsSelectProvider().watch(&owner, [&] { order << "select"; });
    tag_refresh::refreshAll();
    EXPECT_EQ(order, (QStringList{"list", "archive", "list", "archive", "select"}));
    EXPECT_EQ(list->value(), 2);
    EXPECT_EQ(select->value(), 1);
}

// ---- the chooser ----

class TagChooser : public TagLoading {};

TEST_F(TagChooser, InitialTagsStayChosenInOrderAndUntickingRemovesOnlyThatTag) {
    signIn();
    const Tag a = localTag("a", "A", uid, std::nullopt), b = localTag("b", "B", uid, std::nullopt),
              c = localTag("c", "C", uid, std::nullopt);
    QList<QList<Tag>> written, changed;
    // The starting order is b, a, c. Unticking a leaves b, c; ticking it again puts it at the end
    // instead of back in its old place.
    TagSelectLogic logic({.initTags = {b, a, c},
                          .writeSelection = [&](const QList<Tag>& t) { written << t; },
                          .onChange = [&](const QList<Tag>& t) { changed << t; }});
    EXPECT_TRUE(logic.isSelected(a));
    logic.toggle(a);
    EXPECT_EQ(logic.selection(), (QList<Tag>{b, c}));
    logic.toggle(a);
    EXPECT_EQ(logic.selection(), (QList<Tag>{b, c, a}));
    // Two toggles give two reports to either callback, so setting the initial tags reported
    // nothing.
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written[0], (QList<Tag>{b, c}));
    EXPECT_EQ(changed.size(), 2);
}

TEST_F(TagChooser, SearchCountersDecideTheAddRow) {
    signIn();
    TagDao().insertOrReplace(localTag("t1", "Taxi", uid, std::nullopt));
    TagDao().insertOrReplace(localTag("t2", "Old", uid, std::nullopt, 2));
    // A fresh stamp keeps the searches from asking the server, which the last check relies on.
    KV::saveUserInt(QString::fromLatin1(gates::tags.key), Clock::nowMs());
    TagSelectLogic logic({.showStatus = true});
    logic.loadData(QStringLiteral("ax"));
    EXPECT_EQ(logic.matched(), 1);
    EXPECT_FALSE(logic.canAdd()) << "a part of a name lists the tag, no add row";
    logic.loadData(QStringLiteral("zz"));
    EXPECT_EQ(logic.matched(), 0);
    EXPECT_TRUE(logic.canAdd());
    // The same text without a match allowed adding a moment ago; only the switch to archived tags
    // takes that away.
    logic.setShownStatus(2, QStringLiteral("zz"));
    EXPECT_FALSE(logic.canAdd()) << "never under Archived";
    EXPECT_EQ(arrived("tag/list"), 0) << "a shown list and a fresh stamp ask nothing";
}

TEST_F(TagChooser, AnEmptyListAsksAtOnceAndAFullOneAtMostHourly) {
    signIn();
    seedServer();
    // The stamp claims a recent load although the tables are empty. Trusting it would leave the
    // chooser empty for up to an hour.
    KV::saveUserInt(QString::fromLatin1(gates::tags.key), Clock::nowMs());
    TagSelectLogic logic({});
    run(logic.loadFromAPI());
    EXPECT_EQ(arrived("tag/list"), 1) << "nothing shown: asked despite the fresh stamp";
    const auto last = standin.server().lastRequest("tag/list");
    EXPECT_EQ(*last->field("lasttime"), "0");
    EXPECT_FALSE(logic.groups().isEmpty());
    run(logic.loadFromAPI());
    EXPECT_EQ(arrived("tag/list"), 1);
    // One hour is 3,600,000 ms, so this moves the clock one millisecond past the limit.
    Clock::setFixedMs(Clock::nowMs() + 3'600'001);
    run(logic.loadFromAPI());
    EXPECT_EQ(arrived("tag/list"), 2);
}

TEST_F(TagChooser, QuickAddStoresAnUngroupedUnchosenTagWithoutBumping) {
    signIn();
    QObject owner;
    int bumps = 0;
    auto select = tag_refresh::refreshTagsSelectProvider().watch(&owner, [&] { ++bumps; });
    TagSelectLogic logic({});
    // The spaces around the name are trimmed before it is sent.
    EXPECT_TRUE(run(logic.quickAdd(QStringLiteral(" Coffee "))));
    const auto req = standin.server().lastRequest("tag/submittag");
    ASSERT_TRUE(req);
    // The text is compared as a whole, so the key order and the explicit nulls for group and
    // colour are part of the check.
    EXPECT_EQ(*req->field("v"), R"({"groupid":null,"name":"Coffee","color":null})");
    EXPECT_FALSE(req->field("did"));
    const QList<Tag> all = TagDao().listAll();
    ASSERT_EQ(all.size(), 1);
    // A missing and an empty group id both count as ungrouped.
    EXPECT_FALSE(all[0].groupid && !all[0].groupid->isEmpty());
    EXPECT_TRUE(logic.selection().isEmpty());
    EXPECT_EQ(bumps, 0);
}
