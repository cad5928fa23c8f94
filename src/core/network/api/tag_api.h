#pragma once

#include "core/network/api_result.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <optional>

// Server calls about tags and tag groups.
class TagAPI {
public:
    using Json = nlohmann::ordered_json;

    // "v" of submittag: the group (or null), the name and the colour (or null).
    static Json buildTagValues(const std::optional<QString>& groupId, const QString& name,
                               const std::optional<QString>& color);

    // lastTime in milliseconds; none sends 0. Silent only when asked.
    QCoro::Task<APIResult> listAll(const QString& uid, std::optional<qint64> lastTime = std::nullopt,
                                   bool silent = false); // QList<TagGroup>
    QCoro::Task<APIResult> submitGroup(const QString& uid, const std::optional<QString>& groupId,
                                       const QString& name); // TagGroup
    QCoro::Task<APIResult> deleteGroup(const QString& uid, const QString& groupId);
    QCoro::Task<APIResult> submitTag(const QString& uid, const std::optional<QString>& groupId,
                                     const std::optional<QString>& tagId, const QString& name,
                                     const std::optional<QString>& color); // Tag
    QCoro::Task<APIResult> deleteTag(const QString& uid, const QString& tagId);
    QCoro::Task<APIResult> archiveTag(const QString& uid, const QString& tagId); // Tag
    QCoro::Task<APIResult> reOrderGroups(const QString& uid, const QStringList& groupIds);
    QCoro::Task<APIResult> reOrderTags(const QString& uid, const QStringList& tagIds);
};
