#pragma once

#include "standin_server.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

class QImage;

namespace standin {

class Store;

// A page of the documentation host: the title as its heading over one paragraph of text.
RawReply helpPage(const std::string& title, const std::string& text);
struct HelpPage {
    const char* path;
    const char* title;
    const char* text;
};
// Serves each page at its path (GET).
void addHelpPages(StandinServer& server, std::initializer_list<HelpPage> pages);
// A drawn picture's file bytes in the format (PNG, or JPG at the quality).
std::string imageBytes(const QImage& image, const char* format = "PNG", int quality = -1);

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
// The tags of each user, one store for the tag routes and the tag pull. putTag keeps the tag's
// "sort" (a new tag without one goes last); deleteTag leaves a tombstone for the pull.
void ensureTagSchema(Store& store);
void putTag(Store& store, const std::string& userId, const Json& tag);
void deleteTag(Store& store, const std::string& userId, const std::string& tagId);
std::optional<Json> findTag(Store& store, const std::string& userId, const std::string& tagId); // live tags only
std::vector<Json> listTags(Store& store, const std::string& userId); // live tags in their order
void setPullPageSize(Store& store, int size);
int pullPageSize(Store& store);
// client/log, App Center's /logs, the change-log page.
void registerLogRoutes(StandinServer& server);
// The cross-platform page's pictures on the resource host, drawn here.
void registerCrossPlatformPictures(StandinServer& server);

// Books, members, invitation codes, book types and covers, book-wide data calls.
void registerBookRoutes(StandinServer& server);
// A book of the owner shared with the members (the demo's family book); its id.
long long putSharedBook(Store& s, const std::string& owner, const std::string& name,
                        const std::vector<std::string>& members);

// Category trees, tags and currencies.
void registerCategoryRoutes(StandinServer& server);
// The currency list's changes kept in the store: a code's base price, or the code left out.
void setCurrencyRate(Store& store, const std::string& code, double basePrice);
void dropCurrency(Store& store, const std::string& code);
// Time (ms) of the user's last change of a tag or tag group; 0 when none.
long long lastTagChangeMs(Store& store, const std::string& userId);
void markTagGroupChange(Store& store, const std::string& userId);
// The tree of a book as the user sees it, made from the seed when the book has none yet; none
// when the user may not use the book. Book -1 of a signed-out caller is the fixed tree of
// "u10001".
std::optional<std::string> categoryTreeFor(Store& store, const std::string& userId, long long bookId, bool chinese);
// A new book's tree as a copy of another's, with fresh ids.
void copyCategoryTree(Store& store, const std::string& fromUser, long long fromBook, long long toBook,
                      const std::string& toOwner);
// The category of the receiving book with the same name (and parent) as the given one, made
// when missing.
std::optional<long long> sameNamedCategory(Store& store, long long categoryId, const std::string& userId,
                                           long long toBook);
Json categoryList(Store& store, const std::string& tree, int type);

// Assets, asset groups, cards and asset lines.
void registerAssetRoutes(StandinServer& server);
// Budgets, installments, repeat tasks and saving plans.
// A deposit into one of uid's saving plans, with a transfer bill (accounts moved) when info
// names one, as the deposit call makes it: ec 200 and {"transaction", "bill"?}, else why not.
struct SavingDepositOutcome {
    int ec = 200;
    std::string message;
    Json reply;
};
SavingDepositOutcome recordSavingDeposit(Store& store, const std::string& uid, const std::string& planId, double amount,
                                         long long time, const Json& remark, const Json& info);
void registerPlanRoutes(StandinServer& server);
// Refunds, batch changes and reimbursements.
void registerBillRoutes(StandinServer& server);
// Import, upload tokens.
void registerImportRoutes(StandinServer& server);
// Object storage: puts checked against the upload tokens, public pictures, drawn random avatars.
void registerObjectRoutes(StandinServer& server);
// Client start-up, activity, logs, user settings, automatic recording.
void registerClientRoutes(StandinServer& server);
// The home activity for everybody, or for one signed-in user ahead of it (null: none).
void setHomeActivity(Store& store, const Json& activity, const std::string& userId = {});

// A new bill id for bills the server makes.
long long newServerBillId(Store& store);
// The first of `count` consecutive new bill ids of the same sequence (for seeded bills, which
// would otherwise overwrite each other across users and seeds).
long long newServerBillIds(Store& store, long long count);

} // namespace standin
