#pragma once

#include "standin_server.h"

#include <string>
#include <vector>

namespace standin {

class Store;

// How a bill moves its owner's accounts, as the server keeps balances: amounts in cents, so
// that applying and undoing a bill leaves every balance where it was.
struct AccountMove {
    long long assetId = -1;
    long long money = 0;     // cents added to "money"
    long long loanMoney = 0; // cents added to loan.money (borrowed or lent principal)
    long long totalPay = 0;  // cents added to loan.totalpay (repaid or collected so far)
};

// The moves of one bill by its type. The debt types read the debt account's sub type from the
// store (a debt's repayment raises its balance, a loan's collection lowers it).
std::vector<AccountMove> movesOf(Store& store, const std::string& owner, const Json& bill);

// Applies the bill's moves to the owner's accounts (sign +1) or undoes them (sign -1). Accounts
// that are not the owner's, or ids below 1, are passed over.
void applyBill(Store& store, const std::string& owner, const Json& bill, int sign);

long long toCents(double amount);

} // namespace standin
