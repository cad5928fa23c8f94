#pragma once

#include "standin_server.h"

#include <string>

namespace standin {

class Store;

// A trial user's accounts with the bills that moved them, the reimbursement and tag switches,
// and with demoData about three months of bills, budgets, an installment plan, a repeat task, a
// saving plan, tags, a shared book, an earlier import and cards. Every balance is its opening
// amount plus what the user's bills did, and no two seeded bills share an id.
void seedTrialUser(StandinServer& server, const std::string& uid, long long now, bool demoData);

// Whether the user's trial accounts were seeded in this file, and marking them so.
bool trialAccountsSeeded(Store& store, const std::string& uid);
void markTrialAccounts(Store& store, const std::string& uid);

} // namespace standin
