/*
 * Runs a local HTTP server that records requests, fails them on demand, checks their signature and
 * answers from routes over an SQLite store. The constructor opens the store and registers the
 * routes; start() listens on a thread of its own and stop() joins it. A GET, or a POST whose body
 * fits, goes to Impl::handle, which tries a queued failure, raw routes, the signature, the named
 * route and the sign-in in that order, and answers through finish(). Separate mutexes guard
 * records, failures, routes and settings; the store's own mutex is held while a route runs.
 */
#include "standin_server.h"

#include "bill_store.h"

#include "standin_accounts.h"
#include "standin_feedback.h"
#include "standin_routes.h"
#include "standin_signing.h"
#include "standin_store.h"

#include "utils/json_input.h"

#include <httplib.h>
#include <map>
#include <string_view>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

namespace standin {

namespace standin_server_impl {

// Bytes of whole records kept at most; beyond it the oldest whole ones are trimmed.
constexpr size_t kWholeRecordBytes = 8 * 1024 * 1024;

// Counts body, answer and form, but not headers or query. keep() adds this figure when a record
// arrives and it is subtracted again on trimming or dropping, so a whole record must not change in
// between or wholeBytes drifts.
size_t recordBytes(const RecordedRequest& r) {
    size_t n = r.body.size() + r.response.size();
    for (const auto& [k, v] : r.form)
        n += k.size() + v.size();
    return n;
}

// Body and answer may each keep kKeptBytes, while the form values share one such budget in order.
// Were it 10, values of 6, 7 and 3 bytes would become 6, 4 and 0. Keys stay whole, so field()
// still finds a shortened value.
void trimRecord(RecordedRequest& r) {
    constexpr size_t keep = RecordedRequest::kKeptBytes;
    if (r.body.size() > keep) r.body.resize(keep);
    // resize() leaves the capacity as it was, so without this request the large buffer would stay
    // allocated.
    r.body.shrink_to_fit();
    if (r.response.size() > keep) r.response.resize(keep);
    r.response.shrink_to_fit();
    size_t left = keep;
    for (auto& [k, v] : r.form) {
        if (v.size() > left) v.resize(left);
        v.shrink_to_fit();
        left -= v.size();
    }
    // From here on the record no longer counts in wholeBytes; dropOldest() and keep() test this
    // flag so as not to subtract it twice.
    r.trimmed = true;
}

std::string lower(std::string s) {
    // The unsigned char parameter matters: std::tolower is undefined for the negative values a
    // plain char can hold.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Returns -1 for anything but a hex digit, which makes formDecode leave the "%" as it stands.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Form decoding: "+" is a space, %XX a byte.
std::string formDecode(std::string_view s) {
    std::string out;
    // Decoded text is never longer than its source, so one buffer is filled through a pointer and
    // cut at the end: "a%20b+c" has 7 bytes and gives the 5 of "a b c".
    out.resize(s.size());
    char* to = out.data();
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '+') {
            *to++ = ' ';
        } else if (c == '%' && i + 2 < s.size()) {
            // A "%" without two hex digits behind it is copied unchanged, so "100%" and "%zz" come
            // out as they went in.
            const int hi = hexValue(s[i + 1]);
            const int lo = hexValue(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                *to++ = char(hi * 16 + lo);
                i += 2;
            } else {
                *to++ = c;
            }
        } else {
            *to++ = c;
        }
    }
    out.resize(size_t(to - out.data()));
    return out;
}

// Splits first and decodes afterwards, so an encoded "&" or "=" stays inside its value. Order and
// repeated keys are kept and empty pieces dropped: "a=1&&b" gives a with "1" and b with an empty
// value.
std::vector<std::pair<std::string, std::string>> parseForm(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t start = 0;
    while (start <= body.size() && !body.empty()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string_view part = std::string_view(body).substr(start, end - start);
        if (!part.empty()) {
            // Only the first "=" separates: "k=a=b" gives k the value "a=b".
            const size_t eq = part.find('=');
            if (eq == std::string::npos)
                out.emplace_back(formDecode(part), std::string());
            else
                out.emplace_back(formDecode(part.substr(0, eq)), formDecode(part.substr(eq + 1)));
        }
        // Also ends a body with a trailing "&": for "a=1&" the last round starts at 4, the size,
        // finds an empty piece and stops here.
        if (end == body.size()) break;
        start = end + 1;
    }
    return out;
}

// The first of several equal keys wins. The pointer leads into the form and holds only while that
// form is neither changed nor destroyed.
const std::string* findField(const std::vector<std::pair<std::string, std::string>>& form, const std::string& key) {
    for (const auto& kv : form) {
        if (kv.first == key) return &kv.second;
    }
    return nullptr;
}

std::string envelope(Reply r) {
    Json j = Json::object();
    j["ec"] = r.ec;
    j["em"] = std::move(r.em);
    // dataText is JSON that is already written. "data" is set to null just to hold its place, and
    // dumpWithText puts the text there without parsing it again.
    if (!r.dataText.empty()) {
        j["data"] = nullptr;
        return dumpWithText(j, "data", r.dataText);
    }
    j["data"] = std::move(r.data);
    // Texts that are not UTF-8 (a path, a field) are replaced, never an exception.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// n is the number of continuation bytes the lead byte calls for. "é" is c3 a9: n is 1, a9 starts
// with the bits 10, and i moves on by 2.
bool validUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t n = 0;
        if (c < 0x80)
            n = 0;
        else if (c >= 0xc2 && c <= 0xdf)
            n = 1;
        else if (c >= 0xe0 && c <= 0xef)
            n = 2;
        else if (c >= 0xf0 && c <= 0xf4)
            n = 3;
        else
            return false;
        // Checked before the continuation bytes are read, so a sequence cut off by the end, such
        // as a lone c3, is refused without indexing past the string.
        if (i + n >= s.size() && n > 0) return false;
        for (size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return false;
        i += n + 1;
    }
    return true;
}

// 67,108,864 bytes. It serves as the library's payload limit and as the limit on the text
// collected in the POST handler, which for a multipart form includes the rebuilt part headers.
constexpr size_t kMaxBody = 64 * 1024 * 1024;

// Whether the request takes a gzip body.
bool acceptsGzip(const httplib::Request& req) {
    return lower(req.get_header_value("Accept-Encoding")).find("gzip") != std::string::npos;
}

// A gzip stream of the text at the fastest level; none when zlib fails.
std::optional<std::string> gzipFast(const std::string& text) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip wrapper instead of its own, which is
    // what the "gzip" Content-Encoding promises.
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
    std::string out;
    // Room for the worst case, so a single deflate call with Z_FINISH can complete; any result but
    // Z_STREAM_END then counts as failure.
    out.resize(deflateBound(&z, uLong(text.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = uInt(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = deflate(&z, Z_FINISH);
    const size_t used = z.total_out;
    // Comes before the result is judged, so that zlib's memory is freed on both ways out.
    deflateEnd(&z);
    if (rc != Z_STREAM_END) return std::nullopt;
    out.resize(used);
    return out;
}

// handle() copies the entry out of the map, so replacing a route does not disturb a call already
// running.
struct RouteEntry {
    bool needsSignIn = true;
    Route fn;
};

// The header naming one user action of the client; a repeated id gets the first answer again.
constexpr const char* kOperationHeader = "x-zelvo-operation";

// Runs the route once per (user, operation id): the first successful answer is kept with the
// route's changes in one transaction of the store, and a repeat gets it back without running the
// route. A refused call keeps nothing, so the same id may be tried again.
Reply runOnce(const RouteEntry& entry, Call& call, Store& s, const std::string& path) {
    // handle() stores header names in lower case, so the constant has to be lower case for this
    // direct lookup to match.
    const auto it = call.headers.find(kOperationHeader);
    const std::string op = it == call.headers.end() ? std::string() : it->second;
    // With no id or no signed-in user there is nothing to file an answer under: the route simply
    // runs, and a repeat runs it again.
    if (op.empty() || call.userId.empty()) return entry.fn(call, s);
    if (op.size() > 64) return Reply::error(400, "the operation id is too long");
    s.exec("CREATE TABLE IF NOT EXISTS operation_answers (userid TEXT NOT NULL, opid TEXT NOT NULL, "
           "path TEXT NOT NULL, em TEXT, data TEXT NOT NULL, PRIMARY KEY (userid, opid))");
    // The key is user and id, so two users may send the same id. The path is compared afterwards,
    // so an id reused on another path gets a 400 and not the first call's answer.
    if (auto row =
            s.queryOne("SELECT path, em, data FROM operation_answers WHERE userid=? AND opid=?", {call.userId, op})) {
        if ((*row)["path"].get<std::string>() != path)
            return Reply::error(400, "the operation id was used by another call");
        // No code is stored because only answers with 200 are kept. The data returns as text
        // through dataText, so envelope() can write it out unparsed.
        Reply r = Reply::ok();
        if ((*row)["em"].is_string()) r.em = (*row)["em"].get<std::string>();
        r.dataText = (*row)["data"].get<std::string>();
        return r;
    }
    // SQLite allows a savepoint inside an open transaction as well as outside one, where it starts
    // its own. The route's changes and the stored answer are thus kept or undone together.
    s.exec("SAVEPOINT operation_once");
    Reply r;
    try {
        r = entry.fn(call, s);
        if (r.ec == 200)
            s.run("INSERT INTO operation_answers (userid, opid, path, em, data) VALUES (?, ?, ?, ?, ?)",
                  {call.userId, op, path, r.em,
                   r.dataText.empty() ? r.data.dump(-1, ' ', false, Json::error_handler_t::replace) : r.dataText});
    } catch (...) {
        // ROLLBACK TO undoes the changes but leaves the savepoint open; without the RELEASE after
        // it the transaction would last into the next call. The exception goes on to handle(),
        // which turns it into a 500.
        s.exec("ROLLBACK TO operation_once");
        s.exec("RELEASE operation_once");
        throw;
    }
    s.exec("RELEASE operation_once");
    return r;
}

} // namespace standin_server_impl

using namespace standin_server_impl;

// Writes the object by hand so that a large ready-made text is not parsed and dumped again. The
// text goes in as it is, so it must be valid JSON; if the object has no such key, the text is left
// out.
std::string dumpWithText(const Json& object, const std::string& key, std::string_view text) {
    const auto compact = [](const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); };
    std::string out;
    out.reserve(text.size() + 256);
    out += '{';
    for (const auto& [name, value] : object.items()) {
        // Only the opening brace is there before the first member, so a size above 1 means a comma
        // is due.
        if (out.size() > 1) out += ',';
        out += compact(Json(name));
        out += ':';
        if (name == key)
            out += text;
        else
            out += compact(value);
    }
    out += '}';
    return out;
}

// ---- RecordedRequest / Call ----

const std::string* RecordedRequest::field(const std::string& key) const { return findField(form, key); }

// Names were stored in lower case, so any spelling finds them. A missing header and an empty one
// both give an empty string; hasHeader() tells them apart.
std::string RecordedRequest::header(const std::string& name) const {
    auto it = headers.find(lower(name));
    return it == headers.end() ? std::string() : it->second;
}

bool RecordedRequest::hasHeader(const std::string& name) const { return headers.count(lower(name)) > 0; }

const std::string* Call::field(const std::string& key) const { return findField(form, key); }

// The default applies only to an absent field: one sent empty gives an empty string, whereas
// integer() falls back for both.
std::string Call::str(const std::string& key, const std::string& def) const {
    const std::string* v = field(key);
    return v ? *v : def;
}

// The whole value must be a number: for "12x" stoll stops after 2 of 3 characters and the default
// is returned. Text that is no number or does not fit makes stoll throw, which gives the default
// too.
long long Call::integer(const std::string& key, long long def) const {
    const std::string* v = field(key);
    if (!v || v->empty()) return def;
    try {
        size_t used = 0;
        const long long n = std::stoll(*v, &used);
        return used == v->size() ? n : def;
    } catch (...) {
        return def;
    }
}

// An absent field and one that does not parse both give nullopt; a field holding the text null
// gives a Json null.
std::optional<Json> Call::json(const std::string& key) const {
    const std::string* v = field(key);
    if (!v) return std::nullopt;
    Json j = json_input::parse(*v, "stand-in field");
    if (j.is_discarded()) return std::nullopt;
    return j;
}

// ---- server ----

struct StandinServer::Impl {
    Options options;
    // Set and called under the store's mutex, so it cannot be replaced while a call is using it.
    std::function<void(Store&, const std::string&)> beforeSignedInCall;
    // Stays empty unless the constructor made a directory of its own; only then does the
    // destructor delete one.
    std::filesystem::path tempDir;
    std::unique_ptr<Store> store;
    httplib::Server http;
    std::thread thread;
    // -1 while not started. Atomic because the port may be asked for from other threads.
    std::atomic<int> port{-1};

    // Guards the four members that follow. finish() takes it while routeMutex or the store's mutex
    // may be held, so code holding this one must not go on to take either of those.
    mutable std::mutex recordMutex;
    std::deque<RecordedRequest> recorded;
    // Counted on arrival, so a request still being answered is included and dropping its record
    // later does not lower the count.
    std::map<std::string, int> arrived;
    size_t recordLimit = 1000;
    size_t wholeBytes = 0; // bytes of the records not trimmed yet
    SignatureGuard signatures;

    std::mutex failMutex;
    std::deque<Failure> failures;

    // Guards the three route maps, which may be changed while the server runs.
    std::mutex routeMutex;
    std::map<std::string, RouteEntry> routes;
    std::map<std::string, RawRoute> rawRoutes;       // "GET cfg/zv.json"
    std::map<std::string, RawRoute> rawPrefixRoutes; // "GET img/"

    mutable std::mutex logMutex;
    std::optional<int> clientLogEnable = 1;
    Json clientConfigs = Json{{"version", 3}, {"crashkit", 1}};
    std::string appCenterSecret;

    // The first entry that fits decides, and an empty path fits any request. With skip 1 and times
    // 2 the first request passes and the next two fail. A skipped request returns at once, so
    // later entries neither see it nor count it.
    std::optional<Failure> takeFailure(const std::string& path) {
        std::lock_guard lock(failMutex);
        for (auto it = failures.begin(); it != failures.end(); ++it) {
            if (it->path.empty() || it->path == path) {
                if (it->skip > 0) {
                    --it->skip;
                    return std::nullopt;
                }
                // Copied before the count goes down, since erasing the entry would leave nothing
                // to return.
                Failure f = *it;
                if (--it->times <= 0) failures.erase(it);
                return f;
            }
        }
        return std::nullopt;
    }

    void handle(const httplib::Request& req, httplib::Response& res, std::string body);

    // Under recordMutex.
    void dropOldest() {
        // Trimming has already taken a trimmed record's bytes off the total.
        if (!recorded.front().trimmed) wholeBytes -= standin_server_impl::recordBytes(recorded.front());
        recorded.pop_front();
    }
    // The caller holds recordMutex. The new record is added first, so with a limit of 0 it is
    // dropped again at once, and one larger than the byte limit ends up trimmed itself.
    void keep(RecordedRequest rec) {
        wholeBytes += standin_server_impl::recordBytes(rec);
        recorded.push_back(std::move(rec));
        while (recorded.size() > recordLimit)
            dropOldest();
        // Goes from oldest to newest and stops once the total fits. With records of 3 MiB the
        // third brings it to 9, over the limit of 8, so the first is trimmed and 6 remain.
        for (auto it = recorded.begin(); wholeBytes > standin_server_impl::kWholeRecordBytes && it != recorded.end();
             ++it) {
            if (it->trimmed) continue;
            wholeBytes -= standin_server_impl::recordBytes(*it);
            standin_server_impl::trimRecord(*it);
        }
    }
};

StandinServer::StandinServer() : StandinServer(Options{}) {}

StandinServer::StandinServer(Options options) : _impl(std::make_unique<Impl>()) {
    _impl->options = std::move(options);
    std::string dbPath = _impl->options.dbPath;
    if (dbPath.empty()) {
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X's. If no directory can be made, SQLite keeps the database in memory.
        char tmpl[] = "/tmp/zelvo-standin-XXXXXX";
        if (char* d = mkdtemp(tmpl)) {
            _impl->tempDir = d;
            dbPath = (_impl->tempDir / "standin.db").string();
        } else {
            dbPath = ":memory:";
        }
    }
    _impl->store = std::make_unique<Store>(dbPath);
    registerAccountRoutes(*this);
    registerBookRoutes(*this);
    registerLogRoutes(*this);
    // Done in the constructor, so the bill schema is in place before start() lets a request in.
    ensureBillSchema(*_impl->store);
    registerSyncRoutes(*this);
    registerCategoryRoutes(*this);
    registerAssetRoutes(*this);
    registerPlanRoutes(*this);
    registerBillRoutes(*this);
    registerImportRoutes(*this);
    registerClientRoutes(*this);
    registerObjectRoutes(*this);
    registerFeedbackRoutes(*this);

    // One request per connection, so no idle kept-alive connection holds a worker of the library.
    _impl->http.set_keep_alive_max_count(1);
    _impl->http.set_payload_max_length(kMaxBody);
    // Bodies are read here, so that a chunked one obeys the same limit as one with a length.
    _impl->http.Post(
        R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
            std::string body;
            // Read into room for the whole body at once when its length is given.
            if (const size_t length = req.get_header_value<uint64_t>("Content-Length"); length <= kMaxBody)
                body.reserve(length);
            bool tooLong = false;
            auto append = [&](const char* data, size_t len) {
                // Tested before appending, so the body never grows past the limit. Returning false
                // makes the library stop reading, and the flag tells this case from other ends of
                // the read.
                if (body.size() + len > kMaxBody) {
                    tooLong = true;
                    return false;
                }
                body.append(data, len);
                return true;
            };
            if (req.is_multipart_form_data()) {
                // The library reads a form part by part: written back as the form
                // text, so that a route reads it as it came.
                const std::string type = req.get_header_value("Content-Type");
                // The 9 added below is the length of "boundary=". A quoted value loses its quotes:
                // for "abc" the closing one is at 4, so 3 characters are taken from position 1.
                const size_t at = type.find("boundary=");
                std::string boundary = at == std::string::npos ? std::string() : type.substr(at + 9);
                if (!boundary.empty() && boundary.front() == '"')
                    boundary = boundary.substr(1, boundary.find('"', 1) - 1);
                // Tells whether a part came before: the line break in front of a delimiter belongs
                // to the part it ends, so the first one has none.
                bool open = false;
                reader(
                    [&](const httplib::MultipartFormData& part) {
                        const std::string head =
                            std::string(open ? "\r\n" : "") + "--" + boundary +
                            "\r\nContent-Disposition: form-data; name=\"" + part.name + "\"" +
                            (part.filename.empty() ? std::string() : "; filename=\"" + part.filename + "\"") +
                            "\r\nContent-Type: " + part.content_type + "\r\n\r\n";
                        open = true;
                        return append(head.data(), head.size());
                    },
                    append);
                // The closing delimiter, with two more dashes, ends the rebuilt text. It counts
                // towards the limit too, so tooLong is looked at only afterwards.
                const std::string end = std::string(open ? "\r\n" : "") + "--" + boundary + "--\r\n";
                append(end.data(), end.size());
            } else {
                reader(append);
            }
            if (tooLong) {
                res.status = 413;
                res.set_content("body too long", "text/plain");
                return;
            }
            _impl->handle(req, res, std::move(body));
        });
    // A GET is passed on with an empty body. Apart from queued failures, only raw routes serve it;
    // handle() answers 405 when none matches.
    _impl->http.Get(R"(/(.*))",
                    [this](const httplib::Request& req, httplib::Response& res) { _impl->handle(req, res, {}); });
    // Catches what escapes handle(); exceptions thrown by routes are turned into answers there
    // already.
    _impl->http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content("stand-in error", "text/plain");
    });
}

// The order matters: the listening thread ends before the store goes, and the store is closed
// before its directory is deleted. The clock is reset because it is set through a free function,
// not held by this object, and would outlast it.
StandinServer::~StandinServer() {
    stop();
    setServerClockMs(std::nullopt);
    _impl->store.reset();
    if (!_impl->tempDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(_impl->tempDir, ec);
    }
}

// Calling it again while running returns the same port. A port option of 0 or less lets the system
// choose one; a failed bind gives -1 and starts no thread.
int StandinServer::start() {
    if (_impl->port > 0) return _impl->port;
    int p = _impl->options.port > 0
                ? (_impl->http.bind_to_port(_impl->options.host, _impl->options.port) ? _impl->options.port : -1)
                : _impl->http.bind_to_any_port(_impl->options.host);
    if (p <= 0) return -1;
    _impl->port = p;
    _impl->thread = std::thread([this] { _impl->http.listen_after_bind(); });
    // stop() only reaches a server that is already listening.
    while (!_impl->http.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return p;
}

// May be called repeatedly or before start(): without a joinable thread it only sets the port to
// -1.
void StandinServer::stop() {
    if (_impl->thread.joinable()) {
        _impl->http.stop();
        _impl->thread.join();
    }
    _impl->port = -1;
}

int StandinServer::port() const { return _impl->port; }

// Useful only after start(), as the port in it is -1 until then.
std::string StandinServer::baseUrl() const {
    return "http://" + _impl->options.host + ":" + std::to_string(_impl->port.load()) + "/";
}

int StandinServer::arrivedCount(const std::string& path) const {
    std::lock_guard lock(_impl->recordMutex);
    const auto it = _impl->arrived.find(path);
    return it == _impl->arrived.end() ? 0 : it->second;
}

// Copies the records under the lock, so the caller can go through them while more requests arrive.
std::vector<RecordedRequest> StandinServer::requests() const {
    std::lock_guard lock(_impl->recordMutex);
    return {_impl->recorded.begin(), _impl->recorded.end()};
}

void StandinServer::setRecordLimit(size_t limit) {
    std::lock_guard lock(_impl->recordMutex);
    _impl->recordLimit = limit;
    while (_impl->recorded.size() > limit)
        _impl->dropOldest();
}

long long StandinServer::signatureCandidatesTried() const { return _impl->signatures.candidatesTried(); }

// Searches from the newest back; an empty path takes the latest of any. Records are added when
// answered, so the latest is the last to finish, not to arrive.
std::optional<RecordedRequest> StandinServer::lastRequest(const std::string& path) const {
    std::lock_guard lock(_impl->recordMutex);
    for (auto it = _impl->recorded.rbegin(); it != _impl->recorded.rend(); ++it) {
        if (path.empty() || it->path == path) return *it;
    }
    return std::nullopt;
}

void StandinServer::clearRequests() {
    std::lock_guard lock(_impl->recordMutex);
    _impl->recorded.clear();
    // Has to go to zero with the records, or keep() would trim new ones on account of bytes no
    // longer held.
    _impl->wholeBytes = 0;
    _impl->arrived.clear();
}

// Failures queue up in the order given, which takeFailure() follows when several fit the same
// path.
void StandinServer::failNext(Failure failure) {
    std::lock_guard lock(_impl->failMutex);
    _impl->failures.push_back(std::move(failure));
}

void StandinServer::clearFailures() {
    std::lock_guard lock(_impl->failMutex);
    _impl->failures.clear();
}

void StandinServer::setBeforeSignedInCall(std::function<void(Store&, const std::string&)> hook) {
    std::lock_guard lock(_impl->store->mutex());
    _impl->beforeSignedInCall = std::move(hook);
}

// A path already registered is replaced, so a route added after construction can override a
// built-in one.
void StandinServer::addRoute(const std::string& path, bool needsSignIn, Route route) {
    std::lock_guard lock(_impl->routeMutex);
    _impl->routes[path] = RouteEntry{needsSignIn, std::move(route)};
}

Store& StandinServer::store() { return *_impl->store; }

long long StandinServer::putBillAs(const std::string& userId, const Json& bill) {
    return putBill(*_impl->store, userId, bill);
}

void StandinServer::putBillsAs(const std::string& userId, const std::vector<Json>& bills) {
    Store& s = *_impl->store;
    std::lock_guard lock(s.mutex());
    // Takes SQLite's write lock at the start. The bills are stored all together or, if one throws,
    // not at all, and the exception reaches the caller.
    s.exec("BEGIN IMMEDIATE");
    try {
        for (const Json& b : bills)
            putBill(s, userId, b);
        s.exec("COMMIT");
    } catch (...) {
        s.exec("ROLLBACK");
        throw;
    }
}

long long StandinServer::deleteBillAs(const std::string& billId) { return deleteBill(*_impl->store, billId); }

void StandinServer::putTagAs(const std::string& userId, const Json& tag) { putTag(*_impl->store, userId, tag); }

void StandinServer::deleteTagAs(const std::string& userId, const std::string& tagId) {
    deleteTag(*_impl->store, userId, tagId);
}

void StandinServer::setPullPageSize(int size) { standin::setPullPageSize(*_impl->store, size); }

void StandinServer::setClockMs(std::optional<long long> ms) { setServerClockMs(ms); }

// Method and path form one key, such as "GET cfg/zv.json", without a leading slash, just as
// handle() builds it.
void StandinServer::addRawRoute(const std::string& method, const std::string& path, RawRoute route) {
    std::lock_guard lock(_impl->routeMutex);
    _impl->rawRoutes[method + " " + path] = std::move(route);
}

void StandinServer::addRawPrefixRoute(const std::string& method, const std::string& prefix, RawRoute route) {
    std::lock_guard lock(_impl->routeMutex);
    _impl->rawPrefixRoutes[method + " " + prefix] = std::move(route);
}

// The text is made once and kept by the route, so later changes to doc do not show; calling this
// again for the path replaces it.
void StandinServer::setConfigDocument(const std::string& path, const Json& doc) {
    const std::string body = doc.dump();
    addRawRoute("GET", path, [body](const RecordedRequest&, Store&) {
        return RawReply{200, "application/json", body};
    });
}

void StandinServer::setClientLogEnable(std::optional<int> enable) {
    std::lock_guard lock(_impl->logMutex);
    _impl->clientLogEnable = enable;
}

std::optional<int> StandinServer::clientLogEnable() const {
    std::lock_guard lock(_impl->logMutex);
    return _impl->clientLogEnable;
}

void StandinServer::setClientConfigs(const Json& configs) {
    std::lock_guard lock(_impl->logMutex);
    _impl->clientConfigs = configs;
}

Json StandinServer::clientConfigs() const {
    std::lock_guard lock(_impl->logMutex);
    return _impl->clientConfigs;
}

void StandinServer::setAppCenterSecret(const std::string& secret) {
    std::lock_guard lock(_impl->logMutex);
    _impl->appCenterSecret = secret;
}

std::string StandinServer::appCenterSecret() const {
    std::lock_guard lock(_impl->logMutex);
    return _impl->appCenterSecret;
}

std::vector<Json> StandinServer::appCenterLogs() const {
    std::lock_guard storeLock(_impl->store->mutex());
    std::vector<Json> out;
    // Creates the table if needed, so that asking before any log was stored gives an empty list
    // and not an SQL error.
    _impl->store->exec("CREATE TABLE IF NOT EXISTS appcenter_logs (id INTEGER PRIMARY KEY, body TEXT NOT NULL)");
    for (const Json& row : _impl->store->query("SELECT body FROM appcenter_logs ORDER BY id"))
        out.push_back(json_input::parse(row["body"].get_ref<const std::string&>(), "stand-in log record"));
    return out;
}

// The password is passed on as its MD5 hex text, not as given.
std::string StandinServer::addUser(const std::string& account, const std::string& password, const std::string& name) {
    return createUser(*_impl->store, account, md5Hex(password), name);
}

std::string StandinServer::issueToken(const std::string& userId) { return createToken(*_impl->store, userId); }

std::vector<std::string> StandinServer::mailbox(const std::string& account) const {
    return mailboxCodes(*_impl->store, account);
}

bool StandinServer::logsRequests() const { return _impl->options.logRequests; }

const StandinServer::Options& StandinServer::options() const { return _impl->options; }

void StandinServer::Impl::handle(const httplib::Request& req, httplib::Response& res, std::string body) {
    RecordedRequest rec;
    rec.method = req.method;
    // The leading slash goes, so "/book/list" is recorded and looked up as "book/list", and "/" as
    // an empty path.
    rec.path = req.path.size() > 1 ? req.path.substr(1) : std::string();
    rec.target = req.target;
    for (const auto& h : req.headers)
        rec.headers[lower(h.first)] = h.second;
    rec.body = std::move(body);
    for (const auto& q : req.params)
        rec.query[q.first] = q.second;
    {
        std::lock_guard lock(recordMutex);
        ++arrived[rec.path];
    }

    const auto started = std::chrono::steady_clock::now();
    // A request the stand-in refuses itself is recorded without what it carried.
    auto finish = [&](int status, const std::string& answer, const char* type, bool refused = false) {
        // The answer is parsed again only to show its "ec" in the log line; one that is not a JSON
        // object shows "-".
        if (options.logRequests) {
            const Json parsed = json_input::parse(answer, "stand-in answer");
            const long long ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
                    .count();
            const std::string ec = parsed.is_object() && parsed.contains("ec") ? parsed["ec"].dump() : "-";
            std::printf("%s %s http=%d ec=%s %lldms\n", req.method.c_str(), rec.path.c_str(), status, ec.c_str(), ms);
            std::fflush(stdout);
        }
        res.status = status;
        res.set_content(answer, type);
        // Large answers go out gzipped at the fastest level. Left to itself the HTTP library
        // would pick brotli at its slowest level, which costs about a second for a page of
        // 1,000 bills; it compresses whatever the request accepts, so the request (ours, not
        // const underneath) stops accepting once the answer is packed here.
        if (answer.size() >= 1024 && acceptsGzip(req)) {
            if (std::optional<std::string> packed = gzipFast(answer)) {
                // Replaces the body after set_content, so the content type stays. The record below
                // still gets the readable answer, not the packed bytes.
                res.body = std::move(*packed);
                res.set_header("Content-Encoding", "gzip");
            }
        }
        // Runs for small answers too, which therefore go out plain. It must come after
        // acceptsGzip() has read the header.
        const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
        rec.status = status;
        rec.response = answer;
        if (refused) {
            // Refused: what it carried is not kept.
            rec.body.clear();
            rec.body.shrink_to_fit();
            rec.form.clear();
        }
        std::lock_guard lock(recordMutex);
        // rec is moved away here, so finish() may run once per request and nothing may read rec
        // afterwards.
        keep(std::move(rec));
    };
    // Comes before the path is used to find a failure or a route, or is put into an error text.
    if (!validUtf8(rec.path)) {
        finish(404, "no such call", "text/plain", true);
        return;
    }

    std::optional<Failure> failure = takeFailure(rec.path);
    // Parsed early, since a failure may answer before the usual parsing further down and the
    // record should still show the form.
    if (failure) rec.form = parseForm(rec.body);
    if (failure && failure->delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(failure->delayMs));
    // A failure of the transport or of the body, before the route or after it has committed.
    auto failTransport = [&]() {
        // A status outside 200 to 299 replaces the answer, with rawBody as its text if given. A
        // status inside that range with a rawBody sends that text with 200. Otherwise false is
        // returned and the request goes on.
        if (failure && (failure->status < 200 || failure->status > 299)) {
            if (failure->rawBody)
                finish(failure->status, *failure->rawBody, failure->contentType.c_str());
            else
                finish(failure->status, "stand-in failure", "text/plain");
            return true;
        }
        if (failure && failure->rawBody) {
            finish(200, *failure->rawBody, failure->contentType.c_str());
            return true;
        }
        return false;
    };
    // With afterApply set the answer is held back until the route has run, so that the client sees
    // a failure although the change was made.
    if (!(failure && failure->afterApply) && failTransport()) return;

    RawRoute raw;
    {
        std::lock_guard lock(routeMutex);
        auto it = rawRoutes.find(req.method + " " + rec.path);
        if (it != rawRoutes.end()) raw = it->second;
        size_t best = 0;
        // Prefixes are tried only when no exact route matched, and the longest wins: with "GET
        // img/" and "GET img/a/", a request for img/a/x goes to the second.
        for (const auto& [prefix, route] : raw ? std::map<std::string, RawRoute>{} : rawPrefixRoutes) {
            const std::string wanted = req.method + " " + rec.path;
            if (wanted.rfind(prefix, 0) == 0 && prefix.size() > best) {
                best = prefix.size();
                raw = route;
            }
        }
    }
    if (raw) {
        RawReply r;
        try {
            // Raw routes run before the signature check, without one and without a user; they too
            // have the store to themselves while they run.
            std::lock_guard storeLock(store->mutex());
            r = raw(rec, *store);
        } catch (const std::exception& e) {
            r = RawReply{500, "text/plain", std::string("stand-in error: ") + e.what()};
        }
        finish(r.status, r.body, r.contentType.c_str());
        return;
    }

    // Splits at the last slash: "a/b/c" gives ctrl "a/b" and act "c". Without a slash the whole
    // path is ctrl and act is empty.
    const size_t slash = rec.path.rfind('/');
    Call call;
    call.ctrl = slash == std::string::npos ? rec.path : rec.path.substr(0, slash);
    call.act = slash == std::string::npos ? std::string() : rec.path.substr(slash + 1);
    call.headers = rec.headers;

    if (req.method != "POST") {
        finish(405, "only POST", "text/plain", true);
        return;
    }

    // Identity and signature: what every client request must carry.
    const HeaderCheck check = signatures.check(rec.headers, call.ctrl, call.act, req.remote_addr);
    // Refused before the form is parsed and before the store is touched. The HTTP status and the
    // envelope carry the same code.
    if (!check.ok()) {
        finish(check.status, envelope(Reply::error(check.status, "refused: " + check.problem)), "application/json",
               true);
        return;
    }
    // With a failure queued the form was parsed above already.
    if (!failure) rec.form = parseForm(rec.body);
    call.form = rec.form;

    RouteEntry entry;
    {
        std::lock_guard lock(routeMutex);
        auto it = routes.find(rec.path);
        if (it == routes.end()) {
            finish(404, envelope(Reply::error(404, "no such call: " + rec.path)), "application/json", true);
            return;
        }
        entry = it->second;
    }

    Reply reply;
    // Held to the end of the function, so named routes run one at a time and the user found for
    // the token stays valid for the call.
    std::lock_guard storeLock(store->mutex());
    // Signed-in calls: a valid token whose user is the one named by "uid" and "fr".
    const std::string token = rec.header("utoken");
    if (!token.empty()) call.userId = userForToken(*store, token);
    const std::string* fr = call.field("fr");
    const std::string* uid = call.field("uid");
    // A token that was sent but fits no user is an error even on routes that need no sign-in.
    const bool tokenBad = !token.empty() && call.userId.empty();
    // "fr" is checked on every named route when present, so sending it without a valid token fails
    // as well.
    const bool frBad = fr && (call.userId.empty() || *fr != call.userId);
    // "uid" is checked only where a sign-in is needed, and an empty one passes. For user u1, "uid"
    // u2 is refused while a missing one is fine.
    const bool uidBad = entry.needsSignIn && (call.userId.empty() || (uid && !uid->empty() && *uid != call.userId));
    if (tokenBad || frBad || uidBad) {
        // The message is itself JSON text inside "em", so a client has to parse twice. The HTTP
        // status stays 200; the refusal shows only in "ec".
        Json nested = {{"code", 40005}, {"msg", "Your sign-in has expired, please sign in again"}};
        reply = Reply::error(8888, nested.dump());
    } else {
        try {
            // Runs ahead of runOnce and outside its savepoint, so its changes stay if the route
            // throws, and it runs for a repeated operation id too.
            if (!call.userId.empty() && beforeSignedInCall) beforeSignedInCall(*store, call.userId);
            reply = runOnce(entry, call, *store, rec.path);
        } catch (const std::exception& e) {
            reply = Reply::error(500, std::string("stand-in error: ") + e.what());
        }
    }

    // The route's changes are already in the store here; only the answer is swapped.
    if (failure && failure->afterApply && failTransport()) return;
    // Replaces the code and message after the route has run, so its changes remain. A code other
    // than 200 also clears data and dataText, since envelope() would otherwise still send the
    // route's result.
    if (failure && failure->ec) {
        reply.ec = *failure->ec;
        reply.em = failure->em;
        if (failure->nestedCode) {
            reply.em = Json{{"code", *failure->nestedCode}, {"msg", failure->nestedMsg}}.dump();
        }
        if (reply.ec != 200) {
            reply.data = Json::object();
            reply.dataText.clear();
        }
    }
    finish(200, envelope(std::move(reply)), "application/json");
}

} // namespace standin
