#pragma once

#include <QCoroTask>
#include <QtCore/QHash>
#include <QtCore/QString>

class Asset;
class Bill;
struct CurrencyExtra;

// Balance rules shared by the screens that move money between accounts in the local table.
class AssetDataHelper {
public:
    // False when the sub-bill does not exist. Lowers its account (cached) and deletes its row.
    static bool handleDeleteSingleSubBillByDeleteSource(QHash<qint64, Asset>& cache, qint64 subBillId, double amount);
    static double getAssetMoneyFromSubBill(const QString& assetCurrency, const CurrencyExtra* curr, double amount);
    static qint64 getSourceBillIdFromSubBill(const Bill& bill);

    // Debt bills entered on the debt pages. The debt (or loan) moves in memory; the caller writes
    // it. A debt without a loan part starts from its balance as the principal, nothing paid.
    // oldAmount is the previous amount of an edited borrow or lend bill, else 0.
    static void handleDebtCurrentAssetData(int billType, Asset* debt, double amount, double oldAmount);
    // The account the money goes through, and the one it went through before an edit; each
    // changed account is written by id (one write when both are the same account).
    static void handleDebtAboutAssetData(int billType, Asset* account, Asset* oldAccount, double amount,
                                         double interest, double oldAmount);
    // "debt->account" or "account->debt" by the bill type; the account's name for interest.
    static void handleDebtBillDesc(Bill& bill, const Asset* debt, const Asset* account);

    // Deletes the asset's row and, in the same transaction, the bills that cannot live without it
    // (its debt bills, transfers through it); its other bills keep -1 in its place. No other
    // balance moves. Throws zdb::SqlError when a write fails (nothing is changed then).
    void deleteAsset(const QString& userId, qint64 assetId) const;

private:
    static void _deleteBillsWhenDeleteAsset(const QString& userId, qint64 assetId);
};
