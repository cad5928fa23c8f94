/*
 * Builds and posts the "asset_group" requests: listing groups, saving one, deleting one, moving
 * assets in and out, and reordering. Each method fills a CommonRequest with the user id and its
 * own values, then returns the task of post(). The list and the save also set a parser that turns
 * the answer's data into AssetGroup records; the other four set none.
 */
#include "core/network/api/asset_group_api.h"

#include "bean/home_records.h"
#include "core/network/abs_request.h"
#include "core/network/parser/record_parsers.h"

namespace asset_group_api_impl {

using Json = nlohmann::ordered_json;
using AssetGroupListParser = RecordListParser<AssetGroup>;

// The group as data; none when data is null.
class AssetGroupParser : public AbsParser<AssetGroup> {
public:
    std::optional<AssetGroup> parse(const Json* data) override {
        // Data that is present but not an object gives none too, so fromJson sees objects only; an
        // empty object is still passed on.
        if (!data || !data->is_object()) return std::nullopt;
        return AssetGroup::fromJson(*data);
    }
};

} // namespace asset_group_api_impl

QCoro::Task<APIResult> AssetGroupAPI::list(const QString& uid) {
    CommonRequest r("asset_group", "list");
    r.userId(uid);
    return r.withParser(std::make_shared<asset_group_api_impl::AssetGroupListParser>()).post();
}

QCoro::Task<APIResult> AssetGroupAPI::submit(const QString& uid, const QString& name,
                                             const std::optional<QString>& groupId) {
    CommonRequest r("asset_group", "submit");
    r.userId(uid).param("name", name).param("groupid", groupId);
    return r.withParser(std::make_shared<asset_group_api_impl::AssetGroupParser>()).post();
}

QCoro::Task<APIResult> AssetGroupAPI::deleteGroup(const QString& uid, const QString& groupId) {
    return CommonRequest("asset_group", "delete").userId(uid).param("groupid", groupId).post();
}

QCoro::Task<APIResult> AssetGroupAPI::add2Group(const QString& uid, const QString& groupId,
                                                const QList<qint64>& assetIds) {
    // One call takes many assets, while removeFromGroup sends a single asset and no group id.
    return CommonRequest("asset_group", "addasset")
        .userId(uid)
        .param("groupid", groupId)
        .param("assetids", assetIds)
        .post();
}

QCoro::Task<APIResult> AssetGroupAPI::removeFromGroup(const QString& uid, qint64 assetId) {
    return CommonRequest("asset_group", "removeasset").userId(uid).param("assetid", assetId).post();
}

QCoro::Task<APIResult> AssetGroupAPI::reorder(const QString& uid, const QStringList& groupIds) {
    // The ids go out as the request's value, in the sequence the caller gives, and that sequence
    // is the new order.
    return CommonRequest("asset_group", "reorder").userId(uid).value(groupIds).post();
}
