#pragma once

#include "standin_server.h"

#include <string>

namespace standin {

class Store;

// What a fresh install reads from the catalogues, and the category trees every book starts with.
Json seedCurrencies(); // 143 currencies, CNY at base price 1
Json seedAssetTypes(bool chinese);
Json seedBanks();
Json seedCategoryIcons(bool chinese);
Json seedImportPlatforms();

// A trial user's accounts (cash, a bank card, a credit card with a 20,000 limit, a debt) with
// four months of bills naming them; the balances are what those bills did to the openings.
struct TrialAccounts {
    long long cash = -1, bank = -1, card = -1, debt = -1;
};
TrialAccounts seedTrialAccounts(Store& store, const std::string& uid, long long now);
// Asset records switched on ("assetrecord" 1) with one month-end value the user stored for the
// trial's bank account: the end of the month two months back. Once per file, as a named step.
void seedTrialAssetRecords(Store& store, const std::string& uid, long long now);

// The owner of the signed-out built-in book's categories.
inline constexpr const char* kSignedOutOwner = "u10001";

} // namespace standin
