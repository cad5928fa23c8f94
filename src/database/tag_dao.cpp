/*
 * Keeps the signed-in user's tags and tag groups in two tables and joins them in memory, not in
 * SQL. Group rows are stored without their tag list: listAllTags rebuilds the lists from each
 * tag's groupid, and saveAllTags takes them apart again before writing. Work that touches both
 * tables runs in one transaction that is committed last, so groups and tags change together.
 */
#include "database/tag_dao.h"

#include "database/db_provider.h"
#include "utils/database/sqlite_db.h"

#include <QtCore/QHash>

zdb::Row TagGroupDao::toRow(const TagGroup& g) const {
    zdb::Row r = g.toJson();
    r.erase("tags");
    return r;
}

QList<TagGroup> TagGroupDao::listAllOfUser(const std::function<bool(TagGroup&)>& test) const {
    return listAll({QStringLiteral("userid")}, {DBProvider::loginUserId()},
                   {.dbFilter = test, .orderCols = TagDao::orderCols()});
}

std::optional<TagGroup> TagGroupDao::findByName(const QString& name) const {
    const auto list =
        listAll({QStringLiteral("userid"), QStringLiteral("name")}, {DBProvider::loginUserId(), name}, {.limit = 1});
    if (list.isEmpty()) return std::nullopt;
    return list.first();
}

QList<OrderByCol> TagDao::orderCols() { return {{QStringLiteral("sort"), true}, {QStringLiteral("createtime"), true}}; }

QList<TagGroup> TagDao::listAllTags(const ListOptions& options) const {
    const QString user = DBProvider::loginUserId();
    QList<TagGroup> groups = TagGroupDao().listAll({QStringLiteral("userid")}, {user}, {.orderCols = orderCols()});
    // Drops whatever tag list parsing left behind, so a list that is set at the end means tags
    // were found. A group without tags keeps an unset list, not an empty one.
    for (TagGroup& g : groups)
        g.tags.reset();
    if (!options.withTagList) return groups;
    // Group id to position in `groups`, so each tag finds its group in one lookup. `groups` must
    // not be reordered while the tags are handed out.
    QHash<QString, qsizetype> byId;
    for (qsizetype i = 0; i < groups.size(); ++i)
        byId.insert(groups[i].id, i);

    QStringList wheres{QStringLiteral("userid=?")};
    QVariantList args{user};
    // -1 is the default and means tags of any status.
    if (options.status != -1) {
        wheres << QStringLiteral("status=?");
        args << options.status;
    }
    if (options.keyword && !options.keyword->isEmpty()) {
        wheres << QStringLiteral("name LIKE ? ESCAPE '\\'");
        args << zdb::likeContains(*options.keyword);
    }
    // whereEquals is false because the entries are complete conditions with their own
    // placeholders, not bare column names.
    const QList<Tag> tags = listAll(wheres, args, {.orderCols = orderCols(), .whereEquals = false});
    std::optional<TagGroup> ungrouped;
    for (const Tag& t : tags) {
        // A null or empty groupid and one that names no listed group all end at constEnd(), so a
        // tag whose group is gone still shows up among the ungrouped ones.
        const auto it = t.groupid && !t.groupid->isEmpty() ? byId.constFind(*t.groupid) : byId.constEnd();
        TagGroup* target = nullptr;
        if (it != byId.constEnd()) {
            target = &groups[it.value()];
        } else {
            if (!ungrouped) {
                ungrouped = TagGroup();
                ungrouped->userid = user;
            }
            target = &*ungrouped;
        }
        if (!target->tags) target->tags = QList<Tag>();
        target->tags->append(t);
    }
    // Added only when a loose tag was found, and after the loop, so it comes last whatever the
    // sort order.
    if (ungrouped) groups.append(*ungrouped);
    return groups;
}

bool TagDao::saveAllTags(const QList<TagGroup>& groups) const {
    QList<TagGroup> stored;
    QList<Tag> tags;
    for (const TagGroup& g : groups) {
        // The ungrouped entry of listAllTags has an empty id: it is not stored as a group, but its
        // tags are saved with the rest. Groups passed with unset tag lists contribute no tags, and
        // the user's stored tags are still deleted below.
        if (!g.id.isEmpty()) stored << g;
        if (g.tags) tags << *g.tags;
    }
    zdb::Database& d = DBProvider::db().database();
    zdb::Transaction tx(d);
    // Only the signed-in user's rows: other accounts of the device keep theirs.
    TagGroupDao().deleteAll({QStringLiteral("userid")}, {DBProvider::loginUserId()});
    TagGroupDao().saveAll(stored);
    deleteAll({QStringLiteral("userid")}, {DBProvider::loginUserId()});
    saveAll(tags);
    tx.commit();
    return true;
}

QList<Tag> TagDao::listByGroupId(const std::optional<QString>& groupId) const {
    const QString user = DBProvider::loginUserId();
    // A missing and an empty id both ask for tags outside any group. deleteGroup leaves NULL in
    // groupid, which an equals test alone would not match.
    if (!groupId || groupId->isEmpty())
        return listAll({QStringLiteral("userid=?"), QStringLiteral("(groupid is NULL OR groupid=?)")},
                       {user, QString()}, {.orderCols = orderCols(), .whereEquals = false});
    return listAll({QStringLiteral("userid"), QStringLiteral("groupid")}, {user, *groupId}, {.orderCols = orderCols()});
}

std::optional<Tag> TagDao::findByName(const QString& name, const std::optional<QString>& groupId) const {
    // Unlike in listByGroupId, a missing group id does not mean "ungrouped" here; nothing is
    // searched.
    if (!groupId) return std::nullopt;
    const auto list = listAll({QStringLiteral("userid"), QStringLiteral("name"), QStringLiteral("groupid")},
                              {DBProvider::loginUserId(), name, *groupId}, {.limit = 1});
    if (list.isEmpty()) return std::nullopt;
    return list.first();
}

// Tags outlive their group: their groupid becomes NULL, so they are listed as ungrouped
// afterwards. The result only tells whether the group row was removed.
bool TagDao::deleteGroup(const TagGroup& group) const {
    zdb::Database& d = DBProvider::db().database();
    zdb::Transaction tx(d);
    const bool removed = TagGroupDao().remove(group.id);
    updateFieldsBy({QStringLiteral("userid"), QStringLiteral("groupid")}, {DBProvider::loginUserId(), group.id},
                   {{"groupid", nullptr}});
    tx.commit();
    return removed;
}

// The position in the list becomes the sort value, so three groups get 0, 1 and 2. The list is
// taken by value, so the caller's objects keep their old numbers.
void TagDao::updateGroupOrder(QList<TagGroup> groups) const {
    for (int i = 0; i < groups.size(); ++i)
        groups[i].sort = i;
    TagGroupDao().saveAll(groups);
}

void TagDao::updateTagOrder(QList<Tag> tags) const {
    for (int i = 0; i < tags.size(); ++i)
        tags[i].sort = i;
    saveAll(tags);
}
