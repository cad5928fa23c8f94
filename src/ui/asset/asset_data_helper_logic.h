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
    // What the source account of a transfer pays: money plus a fee (fee above 0), else money.
    static double getTransferFromAssetMoney(double money, double fee);
    // What the target account of an entered transfer receives: the converted value when the bill
    // has a currency part, else money plus a coupon (fee below 0), else money.
    static double get_transfer_target_asset_money(const CurrencyExtra* curr, double money, double fee);
    // What the target account gives back when a transfer is deleted: the converted value only
    // when it names a target currency and is above 0; otherwise as above.
    static double getTransferTargetAssetMoney(const CurrencyExtra* curr, double money, double fee);

    // Undoes a deleted bill's effect on its accounts and on its linked source or sub-bills, then
    // sends "asset.refresh_local". Nothing while nobody is signed in. Throws zdb::SqlError when a
    // write fails.
    static QCoro::Task<void> deleteSingleBill(Bill bill);
    // The same work, done at once.
    static void deleteSingleBillNow(const Bill& bill);

    // False when the sub-bill does not exist. Lowers its account (cached) and deletes its row.
    static bool handleDeleteSingleSubBillByDeleteSource(QHash<qint64, Asset>& cache, qint64 subBillId, double amount);
    static double getAssetMoneyFromSubBill(const QString& assetCurrency, const CurrencyExtra* curr, double amount);
    static qint64 getSourceBillIdFromSubBill(const Bill& bill);
};
