/*
 * Builds the requests of the "asset" module: listing, submitting, ordering, finishing and deleting
 * assets, plus the bank and type lists. The two static builders prepare the optional JSON parts
 * that submit accepts as extra and diffParams. Methods that set no parser keep the default
 * EmptyParser.
 */
#include "core/network/api/asset_api.h"

#include "bean/asset.h"
#include "bean/asset_snapshot.h"
#include "bean/asset_type.h"
#include "bean/home_records.h"
#include "core/network/abs_request.h"
#include "core/network/parser/record_parsers.h"

using Json = nlohmann::ordered_json;

Json AssetAPI::buildDebtExtra(qint64 bookId, bool isNew, const QString& remark, std::optional<qint64> accountId,
                              const QStringList& images) {
    // The double braces make an object with one key; single braces would give the array ["bookid",
    // 7].
    Json extra = {{"bookid", bookId}};
    // An existing debt sends only its book, so remark, account and images passed with isNew false
    // are ignored.
    if (!isNew) return extra;
    if (!remark.isEmpty()) extra["remark"] = remark.toStdString();
    if (accountId) extra["accountId"] = *accountId;
    Json list = Json::array();
    for (const QString& key : images)
        list.push_back(key.toStdString());
    // Set even when there are no images: a new debt in book 7 with nothing else gives {"bookid":
    // 7, "images": []}.
    extra["images"] = list;
    return extra;
}

Json AssetAPI::buildDiffParams(qint64 cateId, int billFlag, const QString& remark) {
    Json p = {{"cateid", cateId}, {"billflag", billFlag}};
    if (!remark.isEmpty()) p["remark"] = remark.toStdString();
    return p;
}

QCoro::Task<APIResult> AssetAPI::list(const QString& uid, int status) {
    CommonRequest r("asset", "list");
    r.userId(uid).param("status", status);
    return r.withParser(std::make_shared<AssetParser>()).post();
}

QCoro::Task<APIResult> AssetAPI::listLoan(const QString& uid, int subType, int status) {
    CommonRequest r("asset", "listloan");
    r.userId(uid).type(subType).param("status", status);
    return r.withParser(std::make_shared<AssetListParser>()).post();
}

QCoro::Task<APIResult> AssetAPI::submit(const QString& uid, const Asset& asset, const Json& extra,
                                        const std::optional<Json>& diffParams) {
    CommonRequest r("asset", "submit");
    r.userId(uid).value(asset.toJson());
    // A null or empty extra is left out altogether, while diffParams is sent whenever it is set,
    // even if empty.
    if (extra.is_object() && !extra.empty()) r.param("extra", extra);
    if (diffParams) r.param("diffparams", *diffParams);
    return r.withParser(std::make_shared<SubmitAssetParser>()).post();
}

QCoro::Task<APIResult> AssetAPI::deleteCheck(const QString& uid, qint64 assetId) {
    CommonRequest r("asset", "deletecheck");
    r.userId(uid).dataId(assetId);
    return r.withParser(std::make_shared<AssetDeleteCheckParser>()).post();
}

QCoro::Task<APIResult> AssetAPI::deleteAsset(const QString& uid, qint64 assetId) {
    // The temporary request lives until the end of this statement, which is enough because post
    // works on its own copy.
    return CommonRequest("asset", "delete").userId(uid).dataId(assetId).post();
}

// Sends only the asset id; no on or off value goes with it.
QCoro::Task<APIResult> AssetAPI::visible(const QString& uid, qint64 assetId) {
    return CommonRequest("asset", "visible").userId(uid).dataId(assetId).post();
}

// The ids go out in the order given, so the list must already be in the wanted order.
QCoro::Task<APIResult> AssetAPI::reorder(const QString& uid, const QList<qint64>& assetIds) {
    return CommonRequest("asset", "reorder").userId(uid).value(assetIds).post();
}

QCoro::Task<APIResult> AssetAPI::finish(const QString& uid, qint64 assetId, const std::optional<QDate>& date) {
    CommonRequest r("asset", "finish");
    r.userId(uid).dataId(assetId);
    // A missing or invalid date leaves "v" out instead of sending an empty text.
    if (date && date->isValid()) r.value(date->toString(QStringLiteral("yyyy-MM-dd")));
    return r.post();
}

// Sets no fields of its own; post still adds "fr" when a user is signed in, and the same holds for
// typeList.
QCoro::Task<APIResult> AssetAPI::bankList() {
    CommonRequest r("asset", "banklist");
    return r.withParser(std::make_shared<BankListParser>()).post();
}

QCoro::Task<APIResult> AssetAPI::typeList() {
    CommonRequest r("asset", "typelist");
    return r.withParser(std::make_shared<AssetTypeWrapperListParser>()).post();
}
