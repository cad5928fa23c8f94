#pragma once

#include "core/network/api_result.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <optional>

class Asset;
class AssetSnapshot;
class Card;

// Server calls about assets: the list, debts and loans, saving with an opening or
// balance-difference bill, deletion, hiding, order, settling, and the bank and type catalogues.
class AssetAPI {
public:
    using Json = nlohmann::ordered_json;

    // "extra" of a debt or loan: the book; for a new one also the remark (when not empty), the
    // account the money goes through (when chosen) and the uploaded image keys.
    static Json buildDebtExtra(qint64 bookId, bool isNew, const QString& remark, std::optional<qint64> accountId,
                               const QStringList& images);
    // "diffparams": the category and bill flags of the balance-difference bill, and the remark
    // when not empty.
    static Json buildDiffParams(qint64 cateId, int billFlag, const QString& remark);

    QCoro::Task<APIResult> list(const QString& uid, int status);                  // QVariantList{assets, groups}
    QCoro::Task<APIResult> listLoan(const QString& uid, int subType, int status); // QList<Asset>
    // extra is sent only when it has entries, diffParams only when given.
    QCoro::Task<APIResult> submit(const QString& uid, const Asset& asset, const Json& extra = Json::object(),
                                  const std::optional<Json>& diffParams = std::nullopt); // SubmitAssetWrapper
    QCoro::Task<APIResult> deleteCheck(const QString& uid, qint64 assetId);              // AssetDeleteCheck
    QCoro::Task<APIResult> deleteAsset(const QString& uid, qint64 assetId);
    QCoro::Task<APIResult> visible(const QString& uid, qint64 assetId);
    QCoro::Task<APIResult> reorder(const QString& uid, const QList<qint64>& assetIds);
    // Without a date the debt or loan is opened again.
    QCoro::Task<APIResult> finish(const QString& uid, qint64 assetId, const std::optional<QDate>& date);
    QCoro::Task<APIResult> bankList(); // QList<Bank>
    QCoro::Task<APIResult> typeList(); // QList<AssetTypeWrapper>
};
