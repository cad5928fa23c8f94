#pragma once

#include "standin_server.h"

#include <optional>
#include <string>

namespace standin {

class Store;

// The stand-in's clock for server-side timestamps and the signature window: the program's clock
// unless a test set one of its own.
long long nowSeconds();
long long nowMs();
void setServerClockMs(std::optional<long long> ms);

// Accounts: users, password digests, tokens.
void registerAccountRoutes(StandinServer& server);
std::string createUser(Store& store, const std::string& account, const std::string& passwordMd5,
                       const std::string& name);
std::string createToken(Store& store, const std::string& userId);
std::string userForToken(Store& store, const std::string& token); // "" when unknown
Json userJson(Store& store, const std::string& userId);

// Synchronisation: the paged bill pull, the bill push and the tag pull.
void registerSyncRoutes(StandinServer& server);
void ensureTagSchema(Store& store);
void putTag(Store& store, const std::string& userId, const Json& tag);
void deleteTag(Store& store, const std::string& userId, const std::string& tagId);
void setPullPageSize(Store& store, int size);
int pullPageSize(Store& store);

// Books, members, invitation codes, book types and covers, book-wide data calls.
void registerBookRoutes(StandinServer& server);

} // namespace standin
