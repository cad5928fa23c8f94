#pragma once

#include <QCoroTask>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <optional>

class Asset;
class Bill;
struct CurrencyExtra;

// Keeps the local asset balances in step with bills the client deletes itself. No state: each
// call reads the rows it needs, changes them and writes them back by id, announcing each changed
// asset.
class AssetDataHelper {
public:
    // Undoes a deleted bill's effect on its accounts and on its linked source or sub-bills, then
    // sends "asset.refresh_local". Nothing while nobody is signed in. Throws zdb::SqlError when a
    // write fails.
    static QCoro::Task<void> deleteSingleBill(Bill bill);
    // The same work, done at once.
    static void deleteSingleBillNow(const Bill& bill);

    // False when the sub-bill does not exist. Lowers its account (cached) and deletes its row.
    static bool handleDeleteSingleSubBillByDeleteSource(QHash<qint64, Asset>& cache, qint64 subBillId, double amount);
    static double getAssetMoneyFromSubBill(const QString& assetCurrency, const CurrencyExtra* curr, double amount);
    static double getTransferFromAssetMoney(double money, double fee);
    static double getTransferTargetAssetMoney(const CurrencyExtra* curr, double money, double fee);
    static qint64 getSourceBillIdFromSubBill(const Bill& bill);
};
