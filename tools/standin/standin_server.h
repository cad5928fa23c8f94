#pragma once

// A stand-in of the Zelvo API server on loopback. It speaks the client's protocol (form posts
// to "<module>/<action>", identifying and signing headers, the {ec, em, data} envelope), checks
// signatures and tokens, keeps its state in its own SQLite file and records every request so
// that tests can look at what the client sent.

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace standin {

using Json = nlohmann::ordered_json;

struct RecordedRequest {
    std::string path;                                      // "book/list"
    std::string method;                                    // "POST"
    std::map<std::string, std::string> headers;            // names in lower case
    std::vector<std::pair<std::string, std::string>> form; // in the order sent
    std::string body;
    std::map<std::string, std::string> query; // the query string's values
    std::string target;                       // path and query as sent, still percent-encoded
    int status = 0;                           // HTTP status answered
    std::string response;                     // body answered
    // Older records keep only the first kKeptBytes of their body, form and answer.
    static constexpr size_t kKeptBytes = 4096;
    bool trimmed = false;

    const std::string* field(const std::string& key) const;
    bool has(const std::string& key) const { return field(key) != nullptr; }
    std::string header(const std::string& name) const; // "" when absent; name in any case
    bool hasHeader(const std::string& name) const;
};

// What the next matching request gets instead of its normal answer.
struct Failure {
    std::string path;              // "" matches any path
    int status = 200;              // HTTP status; outside 200..299 the body is a short text
    std::optional<int> ec;         // envelope code; none keeps the route's answer
    std::string em;                // envelope message
    std::optional<int> nestedCode; // with ec 8888: em becomes {"code":..,"msg":..}
    std::string nestedMsg;
    std::optional<std::string> rawBody;           // answer with exactly this body (e.g. not JSON), with any status
    std::string contentType = "application/json"; // of rawBody
    int delayMs = 0;                              // wait before answering
    int times = 1;                                // how many requests it applies to
    int skip = 0;                                 // the first this many matching requests pass untouched
    bool afterApply = false;                      // run the route and commit its changes, then fail the answer
};

class Store;
struct Call;

// A route's answer: the envelope's code, message and data object.
struct Reply {
    int ec = 200;
    std::string em;
    Json data = Json::object();
    // When not empty: the data object already written out as JSON text, sent in place of data.
    std::string dataText;

    static Reply ok(Json data = Json::object()) { return Reply{200, {}, std::move(data)}; }
    static Reply error(int ec, std::string em) { return Reply{ec, std::move(em), Json::object()}; }
};

// The object written out compactly (texts that are not UTF-8 replaced), with the value of its
// member `key` taken as it stands from `text`, already JSON.
std::string dumpWithText(const Json& object, const std::string& key, std::string_view text);

using Route = std::function<Reply(Call&, Store&)>;

// Routes outside the API envelope (remote configuration, log ingestion, web pages): no signing,
// answered with exactly this status, type and body. Recorded, and failNext applies to them.
struct RawReply {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
};
using RawRoute = std::function<RawReply(const RecordedRequest&, Store&)>;

class StandinServer {
public:
    struct Options {
        std::string dbPath; // empty: a file in a fresh temporary folder
        std::string host = "127.0.0.1";
        int port = 0; // 0: any free port
        // One line per request on standard output: method, path, code and milliseconds (never a
        // body, token or password).
        bool logRequests = false;
        // Sign-in throttling: after `attempts` wrong passwords for one account within `windowMs`,
        // that account's sign-ins are refused for `lockMs`.
        struct SignInLimit {
            int attempts = 5;
            long long windowMs = 60'000;
            long long lockMs = 300'000;
        } signInLimit;
    };

    StandinServer();
    explicit StandinServer(Options options);
    ~StandinServer();
    StandinServer(const StandinServer&) = delete;
    StandinServer& operator=(const StandinServer&) = delete;

    // Binds and starts serving on a thread of its own; returns the port, or -1.
    int start();
    void stop();
    int port() const;
    std::string baseUrl() const; // "http://127.0.0.1:<port>/"

    // Requests seen so far, oldest first.
    std::vector<RecordedRequest> requests() const;
    // Requests to `path` that have arrived, answered or not (a delayed one counts at once).
    int arrivedCount(const std::string& path) const;
    std::optional<RecordedRequest> lastRequest(const std::string& path = {}) const;
    void clearRequests();
    // Only the last `limit` requests are kept (1,000 unless set). The newest are kept whole up
    // to a few megabytes in all; older ones keep a few kilobytes each (RecordedRequest::trimmed).
    void setRecordLimit(size_t limit);
    // Candidate signing moments hashed so far to check request ids.
    long long signatureCandidatesTried() const;

    void failNext(Failure failure);
    void clearFailures();

    // Work run before every signed-in call, inside the store's lock (the plan schedules).
    void setBeforeSignedInCall(std::function<void(Store&, const std::string& userId)> hook);

    // Accounts, for tests and for a local trial: returns the new user's id.
    std::string addUser(const std::string& account, const std::string& password, const std::string& name = {});
    std::string issueToken(const std::string& userId);
    // The verification codes sent to the account (its mailbox), oldest first.
    std::vector<std::string> mailbox(const std::string& account) const;
    // Whether each request (and each mailed code) is printed to standard output.
    bool logsRequests() const;

    // Bills and tags as another device of the user would leave them (the same store the routes
    // use; versions are bumped as for a request).
    long long putBillAs(const std::string& userId, const Json& bill);
    void putBillsAs(const std::string& userId, const std::vector<Json>& bills); // one transaction
    long long deleteBillAs(const std::string& billId);
    void putTagAs(const std::string& userId, const Json& tag);
    void deleteTagAs(const std::string& userId, const std::string& tagId);
    // Records per "syncv2/pull" page (default 1,000).
    void setPullPageSize(int size);
    // The stand-in's own clock: answers' server times and the signature window follow it. None
    // goes back to the program's clock.
    void setClockMs(std::optional<long long> ms);

    // Extension point: more routes as the client grows.
    void addRoute(const std::string& path, bool needsSignIn, Route route);

    // Raw routes, by method ("GET", "POST") and path without the leading "/".
    void addRawRoute(const std::string& method, const std::string& path, RawRoute route);
    // A raw route for every path that starts with prefix (an exact route wins; the longest prefix next).
    void addRawPrefixRoute(const std::string& method, const std::string& prefix, RawRoute route);
    // Serves `doc` at GET <path> (e.g. "cfg/zv.json"), as the remote configuration.
    void setConfigDocument(const std::string& path, const Json& doc);
    // The "enable" of client/log answers (1 at first); none leaves it out.
    void setClientLogEnable(std::optional<int> enable);
    std::optional<int> clientLogEnable() const;
    // The "configs" of client/init answers ({"version": 3, "crashkit": 1} at first); sent only
    // when the caller's "v" is lower than its "version" (always when that is not a number).
    void setClientConfigs(const Json& configs);
    Json clientConfigs() const;
    // App Center ingestion: the app secret /logs accepts; records received so far.
    void setAppCenterSecret(const std::string& secret);
    std::string appCenterSecret() const;
    std::vector<Json> appCenterLogs() const;

    Store& store();
    const Options& options() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

// One incoming call as a route sees it.
struct Call {
    std::string ctrl;
    std::string act;
    std::vector<std::pair<std::string, std::string>> form;
    std::map<std::string, std::string> headers; // lower-case names
    std::string userId;                         // from a valid "utoken"; "" when signed out

    const std::string* field(const std::string& key) const;
    std::string str(const std::string& key, const std::string& def = {}) const;
    long long integer(const std::string& key, long long def = 0) const;
    std::optional<Json> json(const std::string& key) const; // a field holding JSON text
};

} // namespace standin
