#pragma once

#include <QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

class Asset;
class Bill;
struct CurrencyExtra;

// Account helpers shared by the screens that write bills of accounts.
class AssetDataHelper {
public:
    static double getAssetMoneyFromSubBill(const QString& assetCurrency, const CurrencyExtra* curr, double amount);
    static qint64 getSourceBillIdFromSubBill(const Bill& bill);

    // "debt->account" or "account->debt" by the bill type; the account's name for interest.
    static void handleDebtBillDesc(Bill& bill, const Asset* debt, const Asset* account);

    // Deletes the asset's row and, in the same commit of the ledger, the bills that cannot live
    // without it (its debt bills, transfers through it); its other bills keep -1 in its place. No
    // balance moves. Throws the store's error when a write fails (nothing is changed then).
    void deleteAsset(const QString& userId, qint64 assetId) const;

private:
    // The bills to delete with the asset, and the others with the asset's place set to -1.
    static void _deleteBillsWhenDeleteAsset(const QString& userId, qint64 assetId, QList<qint64>& doomed,
                                            QList<Bill>& detached);
};
