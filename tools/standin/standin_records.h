#pragma once

#include "standin_server.h"

#include <optional>
#include <string>
#include <vector>

namespace standin {

class Store;

// Records of the plain areas (assets, cards, tags, plans, imports, ...) kept as JSON in one
// table, keyed by kind and id, with their owner, book and position.
struct Record {
    std::string id;
    std::string owner;
    long long bookId = -1;
    long long sort = 0;
    Json body;
};

void ensureRecordSchema(Store& store);
void putRecord(Store& store, const std::string& kind, const Record& record);
std::optional<Record> getRecord(Store& store, const std::string& kind, const std::string& id);
// Only when it belongs to owner.
std::optional<Record> ownRecord(Store& store, const std::string& kind, const std::string& id, const std::string& owner);
std::vector<Record> listRecords(Store& store, const std::string& kind, const std::string& owner);
bool deleteRecord(Store& store, const std::string& kind, const std::string& id);
// An account of the user as the asset routes keep it, every key of the account form present
// (missing ones take their defaults); returns its id.
long long putAsset(Store& store, const std::string& owner, const Json& asset);
// The account with every key of its form, missing ones set to their defaults.
Json wholeAsset(const Json& asset, long long sort);
// Per-user switches as user/updateconfig stores them.
void putUserConfigs(Store& store, const std::string& owner, const Json& configs);

// A JSON value read as an integer (numbers and decimal texts); def otherwise.
long long jsonInt(const Json& v, long long def = 0);
double jsonNum(const Json& v, double def = 0.0);
std::string jsonText(const Json& v); // texts as they are, integers in decimal, "" otherwise
std::string textOf(long long v);

// Month start (local time) of a moment in seconds.
long long monthStart(long long seconds);

// Whether the request asks for Chinese texts ("Clang" starting with "zh").
bool wantsChinese(const Call& call);

// Objects of the object storage that the import reads; tests put them here.
void putObject(Store& store, const std::string& key, const std::string& bytes);
std::optional<std::string> getObject(Store& store, const std::string& key);

} // namespace standin
