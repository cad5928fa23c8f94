#include "bean/asset.h"
#include "core/network/api/tag_api.h"
#include "database/tag_dao.h"
#include "generated/s.h"
#include "logic/tags/tag_manage_presenter.h"
#include "tags_fixture.h"
#include "ui/parts/tags/tag_ops_logic.h"
#include "ui/parts/tags/tag_refresh_provider.h"
#include "utils/events.h"

namespace tag_ops_test {

// Records the two events in the order they arrive while it is in scope. The handlers capture this,
// so the destructor has to remove both, or a later event would write into a dead object.
struct Heard {
    QStringList order;
    // Starts at 0, so the -1 a test expects can only have come from the event.
    qint64 assetId = 0;
    EventBus::Token t1, t2;
    Heard() {
        t1 = listen(events::billMainRefreshLocal, [this] { order << "bills"; });
        t2 = listen(events::assetDetailChangeSingle, [this](const Asset& a) {
            order << "asset";
            assetId = a.id;
        });
    }
    ~Heard() {
        unlisten(events::billMainRefreshLocal, t1);
        unlisten(events::assetDetailChangeSingle, t2);
    }
};

// Flattens a group to "title:tag,tag". An absent tag list and an empty one look alike: both leave
// nothing after the colon, as in "Trip:".
QStringList names(const QList<TagGroup>& groups) {
    QStringList out;
    for (const TagGroup& g : groups) {
        QStringList tags;
        for (const Tag& t : g.tags.value_or(QList<Tag>()))
            tags << t.name;
        out << tag_ops::groupTitle(g) + QStringLiteral(":") + tags.join(QLatin1Char(','));
    }
    return out;
}

} // namespace tag_ops_test

using namespace tag_ops_test;

class TagOps : public TagsTest {
protected:
    // Loads the server's list into the local tables.
    void pull() { run(TagManagePresenterImpl(1, nullptr).loadFromAPI(true)); }
    std::optional<TagGroup> localGroup(const QString& name) { return TagGroupDao().findByName(name); }
    std::optional<Tag> localTag(const QString& name, const std::optional<QString>& groupId) {
        return TagDao().findByName(name, groupId);
    }
};

TEST_F(TagOps, AGroupOfOnlyArchivedTagsIsDeletedUnaskedAndItsTagsTurnUngrouped) {
    signIn();
    // Submitted with blanks around it but found as "Trip" below, so the name is trimmed on its way
    // to the table.
    ASSERT_TRUE(run(tag_ops::submitGroup(std::nullopt, QStringLiteral(" Trip "))));
    const auto trip = localGroup(QStringLiteral("Trip"));
    ASSERT_TRUE(trip);
    ASSERT_TRUE(run(tag_ops::submitTag(trip->id, QStringLiteral("Hotel"), QStringLiteral("3792fa"), std::nullopt)));
    const auto hotel = localTag(QStringLiteral("Hotel"), trip->id);
    ASSERT_TRUE(hotel);
    // archiveTag is a toggle: from status 1 it goes to 2 here, and the second call at the end of
    // the test brings the tag back.
    ASSERT_TRUE(run(tag_ops::archiveTag(*hotel)));
    EXPECT_EQ(TagDao().findById(hotel->id)->status, 2);

    const QList<TagGroup> normal = TagManagePresenterImpl(1, nullptr).loadFromCache();
    EXPECT_EQ(names(normal), (QStringList{"Trip:"})) << "an empty card";
    // normal[0] carries no tags because Hotel is archived, so no question is asked although the
    // group still owns a row.
    EXPECT_FALSE(tag_ops::deleteGroupAsks(normal[0]));
    ASSERT_TRUE(run(tag_ops::deleteGroup(normal[0])));
    // The tag outlives its group: still archived, it is now listed under the title for ungrouped
    // tags.
    EXPECT_EQ(names(TagManagePresenterImpl(2, nullptr).loadFromCache()),
              (QStringList{S::of().tag_group_none() + ":Hotel"}));

    // Restoring the last archived tag leaves the archived pane empty.
    ASSERT_TRUE(run(tag_ops::archiveTag(*TagDao().findById(hotel->id))));
    EXPECT_TRUE(TagManagePresenterImpl(2, nullptr).loadFromCache().isEmpty());
}

// The counterpart of the test above: a single live tag is enough for the question.
TEST_F(TagOps, AGroupWithTagsAsksBeforeItIsDeleted) {
    signIn();
    ASSERT_TRUE(run(tag_ops::submitGroup(std::nullopt, QStringLiteral("Food"))));
    const auto food = localGroup(QStringLiteral("Food"));
    ASSERT_TRUE(run(tag_ops::submitTag(food->id, QStringLiteral("Lunch"), std::nullopt, std::nullopt)));
    const QList<TagGroup> normal = TagManagePresenterImpl(1, nullptr).loadFromCache();
    EXPECT_TRUE(tag_ops::deleteGroupAsks(normal[0]));
}

TEST_F(TagOps, DeletingATagRemovesItsRowThenTellsBillsAndAssetsInOrder) {
    signIn();
    ASSERT_TRUE(run(tag_ops::submitTag(std::nullopt, QStringLiteral("Gift"), std::nullopt, std::nullopt)));
    const QList<Tag> all = TagDao().listAll();
    ASSERT_EQ(all.size(), 1);
    // Created after the tag is submitted, so that only the events of the deletion are recorded.
    Heard heard;
    ASSERT_TRUE(run(tag_ops::deleteTag(all[0])));
    EXPECT_TRUE(TagDao().listAll().isEmpty());
    EXPECT_EQ(heard.order, (QStringList{"bills", "asset"}));
    EXPECT_EQ(heard.assetId, -1) << "an empty asset, read as absent";
}

// A new name is checked locally before any request, while a rename leaves the verdict to the
// server. The request counts tell the two paths apart.
TEST_F(TagOps, DuplicateNewNamesAreRefusedLocallyButRenamesAreSent) {
    signIn();
    ASSERT_TRUE(run(tag_ops::submitGroup(std::nullopt, QStringLiteral("A"))));
    ASSERT_TRUE(run(tag_ops::submitGroup(std::nullopt, QStringLiteral("B"))));
    // A and B have been sent already, so the refusal is measured against this count and not
    // against zero.
    const int sent = arrived("tag/submitgroup");
    EXPECT_FALSE(run(tag_ops::submitGroup(std::nullopt, QStringLiteral("A"))));
    EXPECT_EQ(arrived("tag/submitgroup"), sent);
    EXPECT_TRUE(toasts().contains(S::of().tag_group_exist()));
    // A rename to a taken name goes to the server.
    run(tag_ops::submitGroup(localGroup(QStringLiteral("B")), QStringLiteral("A")));
    // Only the extra request matters here; whether the rename succeeded is deliberately left
    // unchecked.
    EXPECT_EQ(arrived("tag/submitgroup"), sent + 1);

    const auto a = localGroup(QStringLiteral("A"));
    ASSERT_TRUE(run(tag_ops::submitTag(a->id, QStringLiteral("X"), std::nullopt, std::nullopt)));
    const int tags = arrived("tag/submittag");
    EXPECT_FALSE(run(tag_ops::submitTag(a->id, QStringLiteral("X"), std::nullopt, std::nullopt)));
    EXPECT_EQ(arrived("tag/submittag"), tags);
    EXPECT_TRUE(toasts().contains(S::of().tag_exist()));
    EXPECT_FALSE(run(tag_ops::submitGroup(std::nullopt, QStringLiteral("   ")))) << "an empty name is ignored";
}

TEST_F(TagOps, AnUngroupedAddSendsAnEmptyGroupId) {
    signIn();
    ASSERT_TRUE(run(tag_ops::submitTag(QString(), QStringLiteral("Loose"), std::nullopt, std::nullopt)));
    const auto req = standin.server().lastRequest("tag/submittag");
    ASSERT_TRUE(req);
    // Compared as raw text, so the key order and the explicit null for a missing colour are part
    // of the check.
    EXPECT_EQ(*req->field("v"), R"({"groupid":"","name":"Loose","color":null})");
    // After the pull the local rows show what the server made of the empty id, which makes the
    // title check cover the whole round trip.
    pull();
    EXPECT_EQ(names(TagManagePresenterImpl(1, nullptr).loadFromCache()),
              (QStringList{S::of().tag_group_none() + ":Loose"}));
}

TEST_F(TagOps, ProposedColourIsTheGroupsLastTagsOrNone) {
    TagGroup g;
    EXPECT_FALSE(tag_ops::proposedColor(std::nullopt));
    EXPECT_FALSE(tag_ops::proposedColor(g));
    Tag a, b;
    a.color = QStringLiteral("ff0000");
    b.color = QStringLiteral("00ff00");
    g.tags = QList<Tag>{a, b};
    ASSERT_TRUE(tag_ops::proposedColor(g));
    // The last tag wins: b's "00ff00" gains full alpha and becomes 0xFF00FF00, where a's would
    // give 0xFFFF0000.
    EXPECT_EQ(tag_ops::proposedColor(g)->rgba(), 0xFF00FF00u);
    // The way back drops the alpha and writes lower-case digits.
    EXPECT_EQ(tag_ops::colorToHex(QColor::fromRgba(0xFF3792FA)), QStringLiteral("3792fa"));
}

TEST_F(TagOps, SortingStoresTheOrderEvenWhenTheServerRefuses) {
    signIn();
    for (const char* n : {"A", "B", "C"})
        ASSERT_TRUE(run(tag_ops::submitGroup(std::nullopt, QString::fromLatin1(n))));
    // Without tag lists, names() yields bare titles such as "A:".
    QList<TagGroup> groups = TagDao().listAllTags({.withTagList = false});
    std::reverse(groups.begin(), groups.end());
    // Has to be queued before reorderGroups sends its request.
    standin.server().failNext({.path = "tag/reordergroup", .ec = 500, .em = "offline"});
    EXPECT_FALSE(run(tag_ops::reorderGroups(groups)));
    // The call reported failure, yet the table holds the reversed order.
    EXPECT_EQ(names(TagDao().listAllTags({.withTagList = false})), (QStringList{"C:", "B:", "A:"}));
}
