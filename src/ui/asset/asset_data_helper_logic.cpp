/*
 * Splits a transfer's fee between its two accounts by sign: with 100 and a fee of 5 the source
 * pays 105 and the target gets 100; with -5 the source pays 100 and the target gets 105.
 */
#include "ui/asset/asset_data_helper_logic.h"

#include "bean/currency_extra.h"
#include "utils/decimal.h"

#include <cmath>

double AssetDataHelper::getTransferFromAssetMoney(double money, double fee) {
    return fee > 0 ? Decimal::add(money, fee) : money;
}

double AssetDataHelper::get_transfer_target_asset_money(const CurrencyExtra* curr, double money, double fee) {
    if (curr) return curr->targetValue;
    return fee < 0 ? Decimal::add(money, std::fabs(fee)) : money;
}

// Unlike the function above, a converted value of 0 or one without a target symbol falls back to
// the fee rule.
double AssetDataHelper::getTransferTargetAssetMoney(const CurrencyExtra* curr, double money, double fee) {
    if (curr && curr->targetSymbol && curr->targetValue > 0) return curr->targetValue;
    return fee < 0 ? Decimal::add(money, std::fabs(fee)) : money;
}
