#pragma once

#include "standin_server.h"

#include <climits>
#include <optional>
#include <string>
#include <vector>

namespace standin {

class Store;

// The server's bills, shared by every route that makes, changes or syncs bills. Each write
// stamps the bill with a version from one server-wide sequence; a deletion keeps the row as a
// tombstone with a version of its own, so a pull can hand out deletions too.
//
// Book -1 is each user's own default book: a bill of book -1 belongs to its owner's default
// book, so queries of book -1 always name the owner.
struct StoredBill {
    std::string id;
    std::string ownerId;
    long long bookId = -1;
    long long time = 0;       // bill time, seconds
    long long updateTime = 0; // "updatetime" as the client sent it
    long long version = 0;
    bool deleted = false;
    Json bill; // the bill as last written ({} for a tombstone written without one)
    // The bill's stored JSON text instead, when read with BillQuery::parseBodies off (bill is
    // then null).
    std::string body;
};

void ensureBillSchema(Store& store);

// The bill's id as text, whether it came as a number or a text; "" when absent.
std::string billIdOf(const Json& bill);

// Writes (or replaces) a bill owned by ownerId; its "id", "bookid", "time" and "updatetime" are
// read from the JSON. Returns the new version: `version` when given (one the caller took with
// Store::nextIds(kBillVersions, n) for several bills), otherwise the next one.
inline constexpr const char* kBillVersions = "bill_version";
long long putBill(Store& store, const std::string& ownerId, const Json& bill, long long version = 0);

// Turns a bill into a tombstone; deleting a tombstone again changes nothing. Returns the
// tombstone's version, or 0 when the id is unknown.
long long deleteBill(Store& store, const std::string& id);

std::optional<StoredBill> findBill(Store& store, const std::string& id);

// Bills of one book with a version in (afterVersion, upToVersion], oldest version first.
struct BillQuery {
    long long bookId = -1;
    std::string defaultBookOwner; // whose book -1 is meant
    long long afterVersion = 0;
    long long upToVersion = LLONG_MAX;
    bool withDeleted = false;
    int limit = -1; // -1: all
    bool parseBodies = true;
};
std::vector<StoredBill> listBills(Store& store, const BillQuery& query);

// Live bills of one owner in every book, oldest version first.
std::vector<StoredBill> listBillsOfOwner(Store& store, const std::string& ownerId);

// Live bills of one book, whoever owns them (book -1: only defaultBookOwner's).
std::vector<StoredBill> listBillsOfBook(Store& store, long long bookId, const std::string& defaultBookOwner);

// Newest version handed out so far (0 before any bill).
long long currentBillVersion(Store& store);

// Books whose bills the user may read and write: -1 (their own default book) first, then the
// books they own or are a member of, in id order.
std::vector<long long> readableBooks(Store& store, const std::string& userId);
bool canUseBook(Store& store, const std::string& userId, long long bookId);

// Tombstones every live bill of the book with a time in [start, end] (both inclusive);
// returns how many.
int deleteBillsInRange(Store& store, long long bookId, const std::string& defaultBookOwner, long long start,
                       long long end);

// Gives a live bill a new version without changing it, so that every device pulls it again.
// Returns the new version, or 0 for an unknown id or a tombstone.
long long touchBill(Store& store, const std::string& id);

// Tombstones every live bill of the book (book -1: the owner's default book); returns how many.
int deleteBillsOfBook(Store& store, long long bookId, const std::string& defaultBookOwner);

// Whether the user may read and write this stored bill (its book is one of theirs; book -1 only
// for its owner).
bool canUseBill(Store& store, const std::string& userId, const StoredBill& bill);

} // namespace standin
