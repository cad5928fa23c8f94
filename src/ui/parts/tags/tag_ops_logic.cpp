/*
 * Runs the changes to tags and groups as coroutines that await the server call, write to the local
 * tables and then call refreshAll. The write comes before the refresh, so a screen that rereads
 * the tables finds the new rows. quickAdd is the exception: it refreshes nothing and hands the
 * saved tag back to its caller.
 */
#include "ui/parts/tags/tag_ops_logic.h"

#include "bean/asset.h"
#include "core/account_manager.h"
#include "core/network/api/tag_api.h"
#include "database/tag_dao.h"
#include "generated/s.h"
#include "ui/parts/tags/tag_refresh_provider.h"
#include "utils/events.h"
#include "utils/ui_hooks.h"

#include <qcoro/qcorotask.h>

namespace tag_ops {

namespace tag_ops_logic_impl {
QString uid() { return AccountManager::instance().getLoginUserId(); }
} // namespace tag_ops_logic_impl

using tag_ops_logic_impl::uid;

// rgb() is 0xAARRGGBB, so the mask drops the alpha, and %06x keeps leading zeros: red 0, green 10,
// blue 255 gives "000aff".
QString colorToHex(const QColor& c) { return QString::asprintf("%06x", unsigned(c.rgb() & 0xFFFFFFu)); }

std::optional<QColor> proposedColor(const std::optional<TagGroup>& group) {
    // A group whose tags were not loaded is treated like an empty one.
    if (!group || !group->tags || group->tags->isEmpty()) return std::nullopt;
    Tag last = group->tags->last();
    return last.parseColor(last.color);
}

QString groupTitle(const TagGroup& group) {
    if (!group.name || group.name->isEmpty()) return S::of().tag_group_none();
    return *group.name;
}

// The parameters are taken by value, so the coroutine owns copies that stay valid across the await
// even if the caller's objects are gone.
QCoro::Task<bool> submitGroup(std::optional<TagGroup> group, QString text) {
    const QString name = text.trimmed();
    if (name.isEmpty()) co_return false;
    // Only a new group is looked up locally; a rename goes to the server without this check.
    if (!group && TagGroupDao().findByName(name)) {
        functions::toast(S::of().tag_group_exist());
        co_return false;
    }
    // Arguments are made before the await: temporaries inside it are not safe with this compiler.
    std::optional<QString> groupId;
    // The id stays empty for a new group and is set for a rename.
    if (group) groupId = group->id;
    const QString user = uid();
    const APIResult r = co_await TagAPI().submitGroup(user, groupId, name);
    if (!r.isSuccess()) co_return false;
    // If the accepted answer holds no readable group, only this write is skipped; the refresh and
    // the true result still follow.
    if (const auto saved = r.dataAs<TagGroup>()) TagGroupDao().insertOrReplace(*saved);
    tag_refresh::refreshAll();
    co_return true;
}

bool deleteGroupAsks(const TagGroup& group) { return group.tags && !group.tags->isEmpty(); }

QCoro::Task<bool> deleteGroup(TagGroup group) {
    const APIResult r = co_await TagAPI().deleteGroup(uid(), group.id);
    if (!r.isSuccess()) co_return false;
    TagDao().deleteGroup(group);
    tag_refresh::refreshAll();
    co_return true;
}

QCoro::Task<bool> submitTag(std::optional<QString> groupId, QString name, std::optional<QString> color,
                            std::optional<Tag> editTag) {
    name = name.trimmed();
    if (name.isEmpty()) co_return false;
    // The lookup includes the group, so the same name in another group does not block the new tag.
    if (!editTag && TagDao().findByName(name, groupId)) {
        functions::toast(S::of().tag_exist());
        co_return false;
    }
    // Arguments are made before the await: temporaries inside it are not safe with this compiler.
    std::optional<QString> tagId;
    if (editTag) tagId = editTag->id;
    const QString user = uid();
    const APIResult r = co_await TagAPI().submitTag(user, groupId, tagId, name, color);
    if (!r.isSuccess()) co_return false;
    if (const auto saved = r.dataAs<Tag>()) TagDao().insertOrReplace(*saved);
    tag_refresh::refreshAll();
    co_return true;
}

QCoro::Task<bool> archiveTag(Tag tag) {
    const APIResult r = co_await TagAPI().archiveTag(uid(), tag.id);
    if (!r.isSuccess()) co_return false;
    // The row is replaced by the server's version of the tag, so the new status is taken from the
    // answer and not worked out here.
    if (const auto saved = r.dataAs<Tag>()) TagDao().insertOrReplace(*saved);
    tag_refresh::refreshAll();
    co_return true;
}

QCoro::Task<bool> deleteTag(Tag tag) {
    const APIResult r = co_await TagAPI().deleteTag(uid(), tag.id);
    if (!r.isSuccess()) co_return false;
    TagDao().remove(tag.id);
    tag_refresh::refreshAll();
    // Bills that carried the tag show without it once their lists reload.
    send(events::billMainRefreshLocal);
    send(events::assetDetailChangeSingle, Asset());
    co_return true;
}

QCoro::Task<bool> reorderGroups(QList<TagGroup> groups) {
    // The order travels as the sequence of ids: the first id belongs to the first group in the
    // list.
    QStringList ids;
    for (const TagGroup& g : groups)
        ids << g.id;
    const APIResult r = co_await TagAPI().reOrderGroups(uid(), ids);
    // Drops the tag lists so that the groups alone are handed to updateGroupOrder. The list is
    // this coroutine's own copy, so the caller's groups keep their tags.
    for (TagGroup& g : groups)
        g.tags.reset();
    TagDao().updateGroupOrder(groups);
    tag_refresh::refreshAll();
    co_return r.isSuccess();
}

QCoro::Task<bool> reorderTags(QList<Tag> tags) {
    QStringList ids;
    for (const Tag& t : tags)
        ids << t.id;
    const APIResult r = co_await TagAPI().reOrderTags(uid(), ids);
    TagDao().updateTagOrder(tags);
    tag_refresh::refreshAll();
    co_return r.isSuccess();
}

QCoro::Task<std::optional<Tag>> quickAdd(QString name) {
    name = name.trimmed();
    if (name.isEmpty()) co_return std::nullopt;
    // The three empty values stand for no group, no existing tag id and no colour. Unlike
    // submitTag, no local lookup for a taken name comes first.
    const APIResult r = co_await TagAPI().submitTag(uid(), std::nullopt, std::nullopt, name, std::nullopt);
    if (!r.isSuccess()) co_return std::nullopt;
    const auto saved = r.dataAs<Tag>();
    if (saved) TagDao().insertOrReplace(*saved);
    co_return saved;
}

} // namespace tag_ops
