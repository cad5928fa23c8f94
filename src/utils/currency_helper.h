#pragma once

#include <QtCore/QString>
#include <optional>

// Display signs of currencies. Signs are shown only while the user's multi-currency switch is
// on; nothing is cached, every answer follows the current user settings (MoneyDisplayConfig).
class CurrencyHelper {
public:
    // "" while multi-currency is off; else the table's sign of the code (the base currency for a
    // missing or empty code), "¤" for a code the table lacks.
    static QString getCurrencySign(const std::optional<QString>& code);
    static QString getCommonCurrencySign();
    static QString getBaseCurrencySign(const QString& defValue = {});

    // For an asset: pass its currency (none or empty for the base currency); "" for no asset.
    static QString getAssetSign(bool hasAsset, const std::optional<QString>& assetCurrency);
    static QString getAssetMoneyFormat(double money, const std::optional<QString>& assetCurrency);
    // For a bill: the source currency of its currency values when set, else the base currency.
    static QString getBillCurrencySymbol(const std::optional<QString>& sourceCurrency);
    static QString getBillCurrencySign(const std::optional<QString>& sourceCurrency);
    static void resetBaseCurrency() {}

    static int tableSize();
};
