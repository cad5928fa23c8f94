/*
 * Sends the calls for tags and tag groups. For a submit, the id of the edited record travels as
 * the data id, and the new content travels as the value: a plain name for a group, a JSON object
 * for a tag. Submits and archiving return the changed record through a parser. Deleting and
 * reordering report only success or failure.
 */
#include "core/network/api/tag_api.h"

#include "bean/tag.h"
#include "core/network/abs_request.h"
#include "core/network/parser/record_parsers.h"

using Json = nlohmann::ordered_json;

// The keys stay in place when their value is none: the name Food alone gives
// {"groupid":null,"name":"Food","color":null}.
Json TagAPI::buildTagValues(const std::optional<QString>& groupId, const QString& name,
                            const std::optional<QString>& color) {
    return Json{
        {"groupid", json_utils::jstr(groupId)}, {"name", name.toStdString()}, {"color", json_utils::jstr(color)}};
}

QCoro::Task<APIResult> TagAPI::listAll(const QString& uid, std::optional<qint64> lastTime, bool silent) {
    CommonRequest r("tag", "list");
    r.userId(uid).param("status", -1).param("lasttime", lastTime.value_or(0));
    // silent is a plain field and not part of the call chain, so it has to be set before post.
    r.silent = silent;
    return r.withParser(std::make_shared<TagGroupListParser>()).post();
}

QCoro::Task<APIResult> TagAPI::submitGroup(const QString& uid, const std::optional<QString>& groupId,
                                           const QString& name) {
    CommonRequest r("tag", "submitgroup");
    // Spaces around the name are removed here, so a name of blanks only is sent as an empty text.
    r.userId(uid).dataId(groupId).value(name.trimmed());
    return r.withParser(std::make_shared<TagGroupParser>()).post();
}

QCoro::Task<APIResult> TagAPI::deleteGroup(const QString& uid, const QString& groupId) {
    return CommonRequest("tag", "deletegroup").userId(uid).dataId(groupId).post();
}

QCoro::Task<APIResult> TagAPI::submitTag(const QString& uid, const std::optional<QString>& groupId,
                                         const std::optional<QString>& tagId, const QString& name,
                                         const std::optional<QString>& color) {
    CommonRequest r("tag", "submittag");
    // The tag's own id is kept out of the value, which holds the group it belongs to; the name is
    // sent untrimmed.
    r.userId(uid).dataId(tagId).value(buildTagValues(groupId, name, color));
    return r.withParser(std::make_shared<TagParser>()).post();
}

QCoro::Task<APIResult> TagAPI::deleteTag(const QString& uid, const QString& tagId) {
    return CommonRequest("tag", "deletetag").userId(uid).dataId(tagId).post();
}

QCoro::Task<APIResult> TagAPI::archiveTag(const QString& uid, const QString& tagId) {
    CommonRequest r("tag", "archivetag");
    r.userId(uid).dataId(tagId);
    return r.withParser(std::make_shared<TagParser>()).post();
}

QCoro::Task<APIResult> TagAPI::reOrderGroups(const QString& uid, const QStringList& groupIds) {
    // The ids are sent in the order given, so the list must already be in the wanted order.
    return CommonRequest("tag", "reordergroup").userId(uid).value(groupIds).post();
}

QCoro::Task<APIResult> TagAPI::reOrderTags(const QString& uid, const QStringList& tagIds) {
    return CommonRequest("tag", "reordertag").userId(uid).value(tagIds).post();
}
