#pragma once

#include "bean/asset.h"
#include "database/base_dao.h"

class GracePeriod;

struct AssetSaveOptions {
    // Bills not yet pushed moved the stored balances: keep each stored account's balance, loan
    // part and last repayment time over the server's.
    bool keepLocalBalances = false;
};

struct AssetListOptions {
    int incountFlag = -1;      // with withDebtLoan: only assets whose incount equals it (when >= 0)
    std::optional<int> type;   // only this type
    bool withDebtLoan = false; // also debts and loans
};

// Asset accounts of the table user_asset. Credit cards come with their installment plans.
class AssetDao : public BaseDao<Asset> {
public:
    AssetDao() : BaseDao<Asset>(QStringLiteral("user_asset")) {}
    std::optional<Asset> parseFromDB(const zdb::Row& row) const override { return Asset::fromJson(row); }

    static QList<OrderByCol> assetSortCols();
    static QList<OrderByCol> debtLoanSortCols();

    using ListOptions = AssetListOptions;
    // The user's assets in asset order; a negative status means every status.
    QList<Asset> listAllAssets(const QString& userId, int status, const ListOptions& options = {}) const;
    QList<Asset> listDebtLoan(const QString& userId, bool debt, bool finished) const;
    QList<Asset> listBySType(const QString& userId, int stype) const;
    // None without a query for a null id or one below 1.
    std::optional<Asset> findById(std::optional<qint64> id) const;
    // The same, only when the row is the user's own account.
    std::optional<Asset> findByUserAndId(std::optional<qint64> id, const QString& userId) const;
    // Each listed asset's stored sort becomes its position; nothing else of the rows changes.
    void reOrder(QList<Asset> list) const;
    // Replaces the user's stored assets of one status by the server's list, keeping each stored
    // card's last repayment time; plans of the listed assets follow them. One transaction.
    void savePreviewList(const QString& userId, QList<Asset> list, int status,
                         const AssetSaveOptions& options = {}) const;
    // The signed-in user's shown credit cards with a statement day and a due date.
    QList<GracePeriod> loadGracePeriodList() const;
    // The cards sharing one credit limit with the given one, the card holding the limit first;
    // none when the asset has no credit part.
    std::optional<QList<Asset>> loadSharedLimitAsset(const Asset& asset) const;

private:
    void attachInstallments(Asset& asset, const QString& userId) const;
};
