#pragma once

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
};
