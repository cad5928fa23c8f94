#pragma once

#include "standin_server.h"

#include <string>

namespace standin {

class Store;

// Wall-clock seconds for server-side timestamps.
long long nowSeconds();

// Accounts: users, password digests, tokens.
void registerAccountRoutes(StandinServer& server);
std::string createUser(Store& store, const std::string& account, const std::string& passwordMd5,
                       const std::string& name);
std::string createToken(Store& store, const std::string& userId);
std::string userForToken(Store& store, const std::string& token); // "" when unknown
Json userJson(Store& store, const std::string& userId);

// client/log, App Center's /logs, the change-log page.
void registerLogRoutes(StandinServer& server);

// Books, members, invitation codes, book types and covers, book-wide data calls.
void registerBookRoutes(StandinServer& server);

} // namespace standin
