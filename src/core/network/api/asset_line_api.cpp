/*
 * Fetches, saves, resets and initialises asset snapshots through "assetline" requests. list and
 * submit share one parser, so both answer with AssetSnapshot records; init reads a single integer,
 * and reset sets no parser.
 */
#include "core/network/api/asset_line_api.h"

#include "bean/asset_snapshot.h"
#include "core/network/abs_request.h"
#include "core/network/parser/record_parsers.h"

namespace asset_line_api_impl {
using AssetLineListParser = RecordListParser<AssetSnapshot>;
} // namespace asset_line_api_impl

QCoro::Task<APIResult> AssetLineAPI::list(const QString& uid) {
    CommonRequest r("assetline", "list");
    r.userId(uid);
    return r.withParser(std::make_shared<asset_line_api_impl::AssetLineListParser>()).post();
}

QCoro::Task<APIResult> AssetLineAPI::submit(const QString& uid, const QList<AssetSnapshot>& snapshots) {
    // Starts as an array, so an empty snapshot list goes out as [] and not as null, which a
    // default Json value would be.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const AssetSnapshot& s : snapshots)
        list.push_back(s.toJson());
    CommonRequest r("assetline", "submit");
    r.userId(uid).value(list);
    return r.withParser(std::make_shared<asset_line_api_impl::AssetLineListParser>()).post();
}

QCoro::Task<APIResult> AssetLineAPI::reset(const QString& uid, const QStringList& snapshotIds) {
    return CommonRequest("assetline", "reset").userId(uid).value(snapshotIds).post();
}

QCoro::Task<APIResult> AssetLineAPI::init(const QString& uid) {
    CommonRequest r("assetline", "init");
    r.userId(uid);
    return r.withParser(std::make_shared<IntValueParser>()).post();
}
