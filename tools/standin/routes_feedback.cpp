// The feedback service's "/api/v2": signed with a project key and secret, answered in the
// envelope {code, message, data}. Public lists show only reviewed feedback; a user's own list
// and new records follow the "X-User-Id" the client sends, as the service does.
#include "standin_feedback.h"
#include "standin_records.h"
#include "standin_routes.h"
#include "standin_store.h"
#include "utils/json_input.h"

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QMessageAuthenticationCode>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>
#include <cstdio>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace routes_feedback_impl {

using standin::Json;
using standin::RawReply;
using standin::RecordedRequest;
using standin::Store;

// Five minutes, applied in both directions: a time stamp may lie behind or ahead of this machine's
// clock by up to exactly this much.
constexpr long long kSkewMs = 300'000;
// 10 * 1024 * 1024 bytes, the limit upload enforces. The default configuration reports the same
// number to clients as maxUploadFileSize, so a change here belongs there too.
constexpr size_t kMaxFileBytes = 10'485'760;

// Safe to repeat, since each table is created only if absent. The keys and config tables can hold
// a single row because of CHECK (id = 1), so their setters replace that row. Feedback and comments
// keep the full record as JSON in body; the other columns exist for filtering and sorting.
void ensureSchema(Store& s) {
    s.exec("CREATE TABLE IF NOT EXISTS pellora_keys (id INTEGER PRIMARY KEY CHECK (id = 1), api_key TEXT, "
           "api_secret TEXT)");
    s.exec("CREATE TABLE IF NOT EXISTS pellora_feedback (id TEXT PRIMARY KEY, author_id TEXT, status TEXT, "
           "pinned INTEGER, created_ms INTEGER, content TEXT, body TEXT)");
    s.exec("CREATE TABLE IF NOT EXISTS pellora_comment (id TEXT PRIMARY KEY, feedback_id TEXT, parent_id TEXT, "
           "created_ms INTEGER, body TEXT)");
    s.exec("CREATE TABLE IF NOT EXISTS pellora_config (id INTEGER PRIMARY KEY CHECK (id = 1), body TEXT)");
}

RawReply json(int status, const Json& body) { return RawReply{status, "application/json", body.dump()}; }
RawReply envelope(const Json& data) { return json(200, Json{{"code", 200}, {"message", "success"}, {"data", data}}); }
// Reports a failure inside the envelope: the HTTP status stays 200 and the numeric code in the
// body carries the error. The handlers use it for feedback that doesn't exist or isn't visible to
// the caller.
RawReply envelopeError(int code, const std::string& message) {
    return json(200, Json{{"code", code}, {"message", message}, {"data", nullptr}});
}
// Unlike envelopeError, this sets the real HTTP status, uses a text code and has no data key.
// Signature, permission and validation failures go this way.
RawReply refuse(int status, const std::string& code, const std::string& message) {
    return json(status, Json{{"code", code}, {"message", message}});
}

// Gives UTC with milliseconds and a trailing Z, so 0 becomes "1970-01-01T00:00:00.000Z", the same
// form as the dates in defaultConfig.
std::string isoOf(long long ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs).toStdString();
}

std::string percentDecoded(std::string_view s, bool plusIsSpace) {
    QByteArray raw(s.data(), qsizetype(s.size()));
    // Plus signs must be turned into spaces before decoding; afterwards a literal plus sent as
    // "%2B" would be changed as well. Paths and headers pass false and keep their plus signs.
    if (plusIsSpace) raw.replace('+', ' ');
    return QByteArray::fromPercentEncoding(raw).toStdString();
}

// The path as sent, split at "/" with each segment decoded on its own: "..%2F" stays in its segment.
std::vector<std::string> segmentsOf(const std::string& path) {
    std::vector<std::string> out;
    // Starts after the leading slash. The loop runs while start equals the size too, so a trailing
    // slash yields a last empty segment: "/api/v2/feedbacks/" gives four segments, not three.
    size_t start = 1;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const size_t end = slash == std::string::npos ? path.size() : slash;
        out.push_back(percentDecoded(std::string_view(path).substr(start, end - start), false));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return out;
}

// The query's pairs decoded; none when a key comes twice.
std::optional<std::vector<std::pair<std::string, std::string>>> queryPairs(const std::string& query) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t start = 0;
    while (start < query.size()) {
        size_t amp = query.find('&', start);
        if (amp == std::string::npos) amp = query.size();
        const std::string_view part = std::string_view(query).substr(start, amp - start);
        // Empty parts are skipped, so "a=1&&b" gives a with "1" and b with an empty value.
        if (!part.empty()) {
            const size_t eq = part.find('=');
            std::string key = percentDecoded(part.substr(0, eq), true);
            std::string value =
                eq == std::string_view::npos ? std::string() : percentDecoded(part.substr(eq + 1), true);
            // Keys are compared after decoding, so "a" and "%61" count as the same key. A repeat
            // is refused because the signature is computed over an object, which could hold just
            // one of the two values.
            for (const auto& kv : out)
                if (kv.first == key) return std::nullopt;
            out.emplace_back(std::move(key), std::move(value));
        }
        start = amp + 1;
    }
    return out;
}

// Top-level keys in UTF-16 order, compact.
std::string canonical(const Json& params) {
    if (!params.is_object() || params.empty()) return "{}";
    // Holds pointers into params instead of copies of the values, so params must stay unchanged
    // until the text is built.
    std::vector<std::pair<QString, const Json*>> entries;
    for (auto it = params.begin(); it != params.end(); ++it)
        entries.emplace_back(QString::fromStdString(it.key()), &it.value());
    // UTF-16 order differs from UTF-8 byte order beyond U+FFFF: U+1F600 starts with the unit D83D
    // and sorts before U+FF01, while its UTF-8 bytes sort after. Sorting by bytes would break
    // signatures for such keys.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return QString::compare(a.first, b.first) < 0; });
    std::string out = "{";
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i) out += ',';
        // Keys are dumped as JSON strings so they get proper quoting and escaping. Values are
        // dumped as they are, with no reordering of nested objects here: {"b":1,"a":[2]} becomes
        // {"a":[2],"b":1}.
        out += Json(entries[i].first.toStdString()).dump() + ':' + entries[i].second->dump();
    }
    return out + "}";
}

// A missing header and an empty one both give an empty string. Code that has to tell them apart,
// such as the avatar in authorOf, looks at r.headers directly.
std::string headerOf(const RecordedRequest& r, const char* name) {
    const auto it = r.headers.find(name);
    return it == r.headers.end() ? std::string() : it->second;
}

bool isMultipart(const RecordedRequest& r) { return headerOf(r, "content-type").rfind("multipart/form-data", 0) == 0; }

// One request as the handlers see it. answer fills path and query first, checkSignature then sets
// body, and segments come last. The body stays an empty object for GET, multipart and empty
// requests, so handlers can look up keys in it without a type check.
struct Parsed {
    std::string path; // as sent
    std::vector<std::string> segments;
    std::vector<std::pair<std::string, std::string>> query;
    Json body = Json::object();
};

// The key, time stamp and signature of the request; the refusal when one is wrong.
std::optional<RawReply> checkSignature(const RecordedRequest& r, Store& s, Parsed& p) {
    // Without a stored key row each signed call is refused with 401, so setPelloraKeys has to run
    // before the API is usable.
    const auto keys = s.queryOne("SELECT api_key, api_secret FROM pellora_keys WHERE id = 1");
    if (!keys || (*keys)["api_key"].get<std::string>().empty() || (*keys)["api_secret"].get<std::string>().empty() ||
        headerOf(r, "x-api-key") != (*keys)["api_key"].get<std::string>())
        return refuse(401, "INVALID_API_KEY", "API Key 无效");
    const std::string ts = headerOf(r, "x-timestamp");
    long long when = 0;
    try {
        size_t used = 0;
        when = std::stoll(ts, &used);
        // stoll stops at the first character that isn't a digit, so "123x" would pass as 123.
        // Comparing the used length rejects it, and the throw shares the handler for text that is
        // no number or is out of range.
        if (used != ts.size()) throw std::invalid_argument("ts");
    } catch (const std::exception&) {
        return refuse(401, "TIMESTAMP_EXPIRED", "时间戳无效");
    }
    if (std::llabs(standin::nowMs() - when) > kSkewMs) return refuse(401, "TIMESTAMP_EXPIRED", "请求已过期");
    Json params = Json::object();
    if (r.method == "GET") {
        // Query values enter the signed object as strings: page=0 is signed as {"page":"0"}, not
        // as a number.
        for (const auto& [k, v] : p.query)
            params[k] = v;
    } else if (!isMultipart(r) && !r.body.empty()) {
        // The parsed body is used twice: it is signed in canonical form, so the sender's key order
        // and spacing at the top level don't matter, and it is kept in p.body for the handlers.
        // Multipart requests skip this and sign "{}".
        params = json_input::parse(r.body, "feedback request body");
        if (!params.is_object()) return refuse(400, "BAD_REQUEST", "请求体不是 JSON 对象");
        p.body = params;
    }
    // Four parts joined by line feeds: method, path, time stamp, canonical parameters. The path is
    // the undecoded one without the query, and the time stamp is the header text itself, because a
    // re-encoded form could differ from what the client signed.
    const std::string text = r.method + "\n" + p.path + "\n" + ts + "\n" + canonical(params);
    const QByteArray secret = QByteArray::fromStdString((*keys)["api_secret"].get<std::string>());
    const QByteArray mac =
        QMessageAuthenticationCode::hash(QByteArray::fromStdString(text), secret, QCryptographicHash::Sha256);
    // The signature is HMAC-SHA256 in Base64 with padding, compared as exact text; a hexadecimal
    // digest of the same value doesn't match.
    if (headerOf(r, "x-signature") != mac.toBase64().toStdString()) return refuse(401, "INVALID_SIGNATURE", "签名无效");
    return std::nullopt;
}

Json defaultConfig() {
    return Json{{"feedbackPrompt", "请描述您的问题或建议..."},
                {"commentPrompt", "请输入评论..."},
                {"feedbackEnabled", true},
                {"commentEnabled", true},
                {"feedbackAttachmentEnabled", true},
                {"commentAttachmentEnabled", true},
                {"guestFeedbackEnabled", false},
                {"guestCommentEnabled", false},
                {"maxContentLength", 1000},
                {"maxAttachments", 8},
                {"maxUploadFileSize", 10'485'760},
                {"createdAt", "2026-01-01T00:00:00.000Z"},
                {"updatedAt", "2026-01-01T00:00:00.000Z"}};
}

// A stored configuration is returned whole and is not merged with the defaults. Callers therefore
// pass a fallback for each key they read, which keeps a partial configuration working. Defaults
// apply when no row exists or the stored JSON is no object.
Json configOf(Store& s) {
    const auto row = s.queryOne("SELECT body FROM pellora_config WHERE id = 1");
    if (!row) return defaultConfig();
    Json j = json_input::parse((*row)["body"].get<std::string>(), "stand-in feedback configuration");
    return j.is_object() ? j : defaultConfig();
}

std::optional<Json> feedbackRow(Store& s, const std::string& id) {
    const auto row = s.queryOne("SELECT body FROM pellora_feedback WHERE id = ?", {id});
    if (!row) return std::nullopt;
    return json_input::parse((*row)["body"].get<std::string>(), "stand-in feedback");
}

// Writes the full JSON and copies from it the columns the list queries use, so a status or pin
// change must go through here to take effect in lists. The record needs an id and an author
// object. An existing id is replaced.
void storeFeedback(Store& s, const Json& f) {
    s.run("INSERT OR REPLACE INTO pellora_feedback (id, author_id, status, pinned, created_ms, content, body) "
          "VALUES (?, ?, ?, ?, ?, ?, ?)",
          {f["id"], f["author"].value("id", std::string()), f.value("status", std::string("PENDING")),
           f.value("pinned", false) ? 1 : 0, f.value("createdMs", 0LL), f.value("content", std::string()), f.dump()});
}

// What the client reads: the stored record without the stand-in's own keys.
Json shown(Json f) {
    // The parameter is a copy, so the caller's record keeps createdMs. Storing the stripped form
    // instead would set created_ms to 0 and move the record to the end of the lists.
    f.erase("createdMs");
    return f;
}

bool visibleTo(const Json& f, const std::string& user) {
    const std::string status = f.value("status", std::string());
    if (status == "DELETED") return false;
    // Records awaiting review and hidden ones are visible to their author alone. A caller without
    // a user id doesn't match any author here, so guests can't read such records back. Deleted
    // ones are already excluded, even for the author.
    if (status == "PENDING" || status == "HIDDEN") return !user.empty() && f["author"].value("id", "") == user;
    return true;
}

// Absent, non-numeric, overflowing and partly numeric values all give nullopt: "20x" uses two of
// three characters and fails the length test. The first matching key decides, which is enough
// since queryPairs refuses repeats.
std::optional<int> intParam(const Parsed& p, const char* key) {
    for (const auto& [k, v] : p.query) {
        if (k != key) continue;
        try {
            size_t used = 0;
            const int n = std::stoi(v, &used);
            if (used == v.size()) return n;
        } catch (const std::exception&) {}
        return std::nullopt;
    }
    return std::nullopt;
}

// Tells an absent key from an empty value: without "sort" the comments handler takes its default,
// while "sort=" yields empty text and is refused there.
std::optional<std::string> textParam(const Parsed& p, const char* key) {
    for (const auto& [k, v] : p.query)
        if (k == key) return v;
    return std::nullopt;
}

struct Paging {
    int page = 0;
    int size = 20;
};
std::optional<Paging> pagingOf(const Parsed& p) {
    Paging g;
    g.page = intParam(p, "page").value_or(0);
    g.size = intParam(p, "size").value_or(20);
    // Unreadable numbers have already become the defaults, page 0 and size 20, so only real
    // numbers out of range fail: page=abc is accepted as 0, while page=-1, size=0 and size=101 are
    // refused.
    if (g.page < 0 || g.size < 1 || g.size > 100) return std::nullopt;
    return g;
}

// The query must select a body column holding feedback JSON. Row order is kept, and shown removes
// the internal key from each record.
Json listOf(Store& s, const std::string& sql, std::vector<Json> params) {
    Json out = Json::array();
    for (const Json& row : s.query(sql, params))
        out.push_back(shown(json_input::parse(row["body"].get<std::string>(), "stand-in feedback")));
    return out;
}

// Builds the author from the request headers, not from the body. Name and avatar arrive
// percent-encoded and are decoded here. An absent avatar becomes null, while an empty name also
// becomes null, and a missing user id is recorded as "guest".
Json authorOf(const RecordedRequest& r) {
    const std::string id = headerOf(r, "x-user-id");
    const std::string name = percentDecoded(headerOf(r, "x-user-name"), false);
    Json a{{"id", id.empty() ? "guest" : id}, {"username", name.empty() ? Json(nullptr) : Json(name)}};
    if (r.headers.count("x-user-avatar"))
        a["avatar"] = percentDecoded(headerOf(r, "x-user-avatar"), false);
    else
        a["avatar"] = nullptr;
    return a;
}

bool clientInfoUsable(const Json& c) {
    if (!c.is_object()) return false;
    // Each contains test has to come before the lookup beside it, because indexing a const JSON
    // object with a missing key is undefined in this library.
    return c.contains("appVersionCode") && c["appVersionCode"].is_number() && c.contains("appVersionName") &&
           c["appVersionName"].is_string() && c.contains("appPackage") && c["appPackage"].is_string() &&
           c.contains("appType") && c["appType"].is_string();
}

// The attachments of a new record: this stand-in's own uploads only.
std::optional<Json> attachmentsOf(Store& s, const Json& body, int max, const std::string& base) {
    // Three outcomes: a null value when the key is absent, an array when all entries pass, and
    // nullopt when something is invalid, which the callers turn into a 400. An explicit null
    // counts as invalid because it is not an array.
    if (!body.contains("attachments")) return Json();
    const Json& list = body["attachments"];
    if (!list.is_array() || int(list.size()) > max) return std::nullopt;
    Json out = Json::array();
    for (const Json& a : list) {
        if (!a.is_object() || !a.contains("fileUrl") || !a["fileUrl"].is_string() || !a.contains("fileName") ||
            !a["fileName"].is_string() || a.value("fileType", std::string()) != "IMG")
            return std::nullopt;
        const std::string url = a["fileUrl"].get<std::string>();
        const std::string prefix = base + "pellora/files/";
        // The address must start with this request's own base and name an object already in the
        // store. A client therefore uploads first and then creates the record under the same Host
        // value, since upload builds its address from that header.
        if (url.rfind(prefix, 0) != 0 || !standin::getObject(s, "pellora/" + url.substr(prefix.size())))
            return std::nullopt;
        // Stored in the form seeded records use, so the address follows the stand-in's port.
        Json kept{{"fileName", a["fileName"]},
                  {"fileUrl", "@BASE@pellora/files/" + url.substr(prefix.size())},
                  {"fileType", "IMG"}};
        out.push_back(std::move(kept));
    }
    return out;
}

// The Host header carries the port as well, so addresses in replies lead back to wherever this
// request was sent.
std::string baseOf(const RecordedRequest& r) { return "http://" + headerOf(r, "host") + "/"; }

// A value that is missing or not a string gives an empty result, so callers need just one
// emptiness check to refuse both that and text made of blanks.
QString trimmed(const Json& v) {
    return v.is_string() ? QString::fromStdString(v.get<std::string>()).trimmed() : QString();
}

RawReply listFeedbacks(Store& s, const Parsed& p) {
    const auto g = pagingOf(p);
    if (!g) return refuse(400, "BAD_REQUEST", "分页参数无效");
    const std::string keyword = textParam(p, "keyword").value_or(std::string());
    // The keyword is bound twice, once to switch the filter off when empty and once to search.
    // instr matches literally, so "%" is no wildcard. Pages count from 0: page 2 with size 20
    // skips 40 rows. The cast to long long keeps large page numbers from overflowing, and id
    // settles ties so pages don't overlap.
    return envelope(listOf(s,
                           "SELECT body FROM pellora_feedback WHERE status NOT IN ('PENDING','HIDDEN','DELETED') "
                           "AND (? = '' OR instr(lower(content), lower(?)) > 0) "
                           "ORDER BY pinned DESC, created_ms DESC, id DESC LIMIT ? OFFSET ?",
                           {keyword, keyword, g->size, (long long)g->page * g->size}));
}

RawReply myFeedbacks(Store& s, const RecordedRequest& r, const Parsed& p) {
    const auto g = pagingOf(p);
    if (!g) return refuse(400, "BAD_REQUEST", "分页参数无效");
    const std::string user = headerOf(r, "x-user-id");
    // A caller without an id gets an empty list as a success, not an error. For known users the
    // query below also returns their pending and hidden records, which the public list leaves out.
    if (user.empty()) return envelope(Json::array());
    return envelope(listOf(s,
                           "SELECT body FROM pellora_feedback WHERE author_id = ? AND status != 'DELETED' "
                           "ORDER BY created_ms DESC, id DESC LIMIT ? OFFSET ?",
                           {user, g->size, (long long)g->page * g->size}));
}

RawReply oneFeedback(Store& s, const RecordedRequest& r, const std::string& id) {
    std::optional<Json> f = feedbackRow(s, id);
    if (!f || !visibleTo(*f, headerOf(r, "x-user-id"))) return envelopeError(404, "反馈不存在");
    (*f)["readCount"] = f->value("readCount", 0) + 1;
    // A read is also a write: the raised readCount is saved before replying. The unstripped record
    // is stored, so createdMs stays in it.
    storeFeedback(s, *f);
    return envelope(shown(*f));
}

RawReply comments(Store& s, const RecordedRequest& r, const Parsed& p, const std::string& id) {
    std::optional<Json> f = feedbackRow(s, id);
    if (!f || !visibleTo(*f, headerOf(r, "x-user-id"))) return envelopeError(404, "反馈不存在");
    const auto g = pagingOf(p);
    if (!g) return refuse(400, "BAD_REQUEST", "分页参数无效");
    const std::string sort = textParam(p, "sort").value_or("created_asc");
    // This check is what limits the SQL text below: the direction is concatenated, not bound, and
    // can only be ASC or DESC. The id follows the same direction, so the two sort orders are exact
    // mirrors.
    if (sort != "created_asc" && sort != "created_desc") return refuse(400, "BAD_REQUEST", "排序无效");
    const std::string order = sort == "created_asc" ? "ASC" : "DESC";
    Json out = Json::array();
    for (const Json& row : s.query("SELECT body FROM pellora_comment WHERE feedback_id = ? ORDER BY created_ms " +
                                       order + ", id " + order + " LIMIT ? OFFSET ?",
                                   {id, g->size, (long long)g->page * g->size}))
        out.push_back(json_input::parse(row["body"].get<std::string>(), "stand-in comment"));
    return envelope(out);
}

RawReply createFeedback(Store& s, const RecordedRequest& r, const Parsed& p) {
    const Json config = configOf(s);
    const std::string user = headerOf(r, "x-user-id");
    // The login check comes before the disabled check, so a guest who isn't allowed gets
    // GUEST_NOT_ALLOWED even while feedback is switched off.
    if (user.empty() && !config.value("guestFeedbackEnabled", false))
        return refuse(403, "GUEST_NOT_ALLOWED", "请先登录");
    if (!config.value("feedbackEnabled", true)) return refuse(403, "FEEDBACK_DISABLED", "反馈已关闭");
    const QString content = trimmed(p.body.value("content", Json()));
    // Length is counted after trimming and in UTF-16 units, so an emoji beyond U+FFFF counts as 2
    // towards the limit.
    if (content.isEmpty() || content.size() > config.value("maxContentLength", 1000))
        return refuse(400, "BAD_REQUEST", "内容长度无效");
    static const char* kTypes[] = {"ADVICE", "ERROR", "ASK", "HELP", "NOTICE", "OTHER"};
    const std::string type = p.body.value("type", std::string());
    if (std::none_of(std::begin(kTypes), std::end(kTypes), [&](const char* t) { return type == t; }))
        return refuse(400, "BAD_REQUEST", "类型无效");
    if (!clientInfoUsable(p.body.value("clientInfo", Json()))) return refuse(400, "BAD_REQUEST", "客户端信息无效");
    const std::optional<Json> attachments = attachmentsOf(s, p.body, config.value("maxAttachments", 8), baseOf(r));
    if (!attachments) return refuse(400, "BAD_REQUEST", "附件无效");
    const long long now = standin::nowMs();
    // New feedback starts as PENDING, which keeps it out of the public list while its signed-in
    // author can still open it. Both dates and createdMs come from one clock reading, so they
    // agree.
    Json f{{"id", "fb" + Store::randomHex(10)},
           {"content", content.toStdString()},
           {"status", "PENDING"},
           {"type", type},
           {"author", authorOf(r)},
           {"pinned", false},
           {"readCount", 0},
           {"commentCount", 0},
           {"likeCount", 0},
           {"liked", false},
           {"allowComment", true},
           {"createdAt", isoOf(now)},
           {"updatedAt", isoOf(now)},
           {"clientInfo", p.body["clientInfo"]},
           {"customInfo", p.body.value("customInfo", Json(nullptr))},
           {"mark", nullptr},
           {"attachments", attachments->is_null() ? Json(nullptr) : *attachments},
           {"createdMs", now}};
    storeFeedback(s, f);
    return envelope(shown(f));
}

// Stores a comment and updates the records around it: the parent's reply count and the feedback's
// comment count. It validates nothing itself. createComment checks its input first, while
// commentOn passes its arguments straight on.
Json newComment(Store& s, const std::string& feedbackId, const Json& author, const std::string& content,
                const Json& clientInfo, const Json& attachments, const std::optional<std::string>& parentId,
                const Json& mark) {
    const long long now = standin::nowMs();
    // Ids follow one sequence, so comments made in one millisecond keep the order they were made in.
    const auto last = s.queryOne("SELECT COALESCE(MAX(rowid), 0) AS n FROM pellora_comment");
    char id[32];
    // Zero padding makes text order equal number order: after rowid 9 comes "cm000000000010",
    // which sorts behind "cm000000000009". Unpadded, "cm10" would sort before "cm9" and break the
    // tie-break in the comment list.
    std::snprintf(id, sizeof id, "cm%012lld", (last ? (*last)["n"].get<long long>() : 0) + 1);
    Json c{{"id", std::string(id)},     {"content", content},
           {"author", author},          {"parentId", parentId ? Json(*parentId) : Json(nullptr)},
           {"parentUserName", nullptr}, {"pinned", false},
           {"replyCount", 0},           {"createdAt", isoOf(now)},
           {"clientInfo", clientInfo},  {"mark", mark},
           {"attachments", attachments}};
    if (parentId) {
        // An unknown parent is tolerated: the comment keeps its parentId but has a null
        // parentUserName. This step has to run before the insert below, because c is serialised
        // there with the parent's name in it.
        if (const auto row = s.queryOne("SELECT body FROM pellora_comment WHERE id = ?", {*parentId})) {
            Json parent = json_input::parse((*row)["body"].get<std::string>(), "stand-in comment");
            c["parentUserName"] = parent["author"].value("username", Json(nullptr));
            parent["replyCount"] = parent.value("replyCount", 0) + 1;
            s.run("UPDATE pellora_comment SET body = ? WHERE id = ?", {parent.dump(), *parentId});
        }
    }
    s.run("INSERT INTO pellora_comment (id, feedback_id, parent_id, created_ms, body) VALUES (?, ?, ?, ?, ?)",
          {c["id"], feedbackId, parentId ? Json(*parentId) : Json(nullptr), now, c.dump()});
    // The comment is kept even if no such feedback exists; only the count is skipped then. The
    // feedback row is read afresh here, so a copy loaded earlier by the caller is out of date
    // after this call.
    if (std::optional<Json> f = feedbackRow(s, feedbackId)) {
        (*f)["commentCount"] = f->value("commentCount", 0) + 1;
        // A comment marked as coming from an admin flags the whole feedback as answered by staff.
        // Later ordinary comments leave that flag in place.
        if (mark.is_object() && mark.value("isAdmin", 0) == 1) (*f)["mark"] = Json{{"isAdminReply", 1}};
        storeFeedback(s, *f);
    }
    return c;
}

RawReply createComment(Store& s, const RecordedRequest& r, const Parsed& p, const std::string& id) {
    const std::string user = headerOf(r, "x-user-id");
    std::optional<Json> f = feedbackRow(s, id);
    // Hidden and missing feedback give the same reply, so the answer doesn't reveal which of the
    // two it is.
    if (!f || !visibleTo(*f, user)) return envelopeError(404, "反馈不存在");
    const Json config = configOf(s);
    if (user.empty() && !config.value("guestCommentEnabled", false))
        return refuse(403, "GUEST_NOT_ALLOWED", "请先登录");
    // Two switches must both be on: the project-wide one in the configuration and the one on the
    // feedback record. Each counts as on when its key is absent.
    if (!config.value("commentEnabled", true) || !f->value("allowComment", true))
        return refuse(403, "COMMENT_NOT_ALLOWED", "该反馈不允许评论");
    const QString content = trimmed(p.body.value("content", Json()));
    if (content.isEmpty() || content.size() > config.value("maxContentLength", 1000))
        return refuse(400, "BAD_REQUEST", "内容长度无效");
    if (!clientInfoUsable(p.body.value("clientInfo", Json()))) return refuse(400, "BAD_REQUEST", "客户端信息无效");
    const std::optional<Json> attachments = attachmentsOf(s, p.body, config.value("maxAttachments", 8), baseOf(r));
    if (!attachments) return refuse(400, "BAD_REQUEST", "附件无效");
    std::optional<std::string> parent;
    if (p.body.contains("parentId")) {
        if (!p.body["parentId"].is_string()) return refuse(400, "BAD_REQUEST", "回复对象无效");
        parent = p.body["parentId"].get<std::string>();
        // The parent must belong to the same feedback. Otherwise a reply would raise the count on
        // a comment in another thread.
        const auto row = s.queryOne("SELECT feedback_id FROM pellora_comment WHERE id = ?", {*parent});
        if (!row || (*row)["feedback_id"].get<std::string>() != id) return refuse(400, "BAD_REQUEST", "回复对象无效");
    }
    // The null mark makes this an ordinary user's comment; the admin mark comes only from
    // commentOn. Attachments may be null here, which is stored as such.
    return envelope(
        newComment(s, id, authorOf(r), content.toStdString(), p.body["clientInfo"], *attachments, parent, nullptr));
}

// The one part named "file" of a multipart body: its file name and bytes.
std::optional<std::pair<std::string, std::string>> filePart(const RecordedRequest& r) {
    const std::string type = headerOf(r, "content-type");
    const size_t b = type.find("boundary=");
    if (b == std::string::npos) return std::nullopt;
    std::string boundary = type.substr(b + 9);
    // A quoted boundary is cut at its closing quote: from "abc" in quotes, the three characters
    // between the quotes remain.
    if (!boundary.empty() && boundary.front() == '"') boundary = boundary.substr(1, boundary.find('"', 1) - 1);
    const std::string delimiter = "--" + boundary;
    size_t at = r.body.find(delimiter);
    while (at != std::string::npos) {
        // The two extra characters are the line break after the delimiter. On the closing
        // delimiter they are its two dashes; normally no header block follows, so the search below
        // fails and the function returns nullopt.
        const size_t headStart = at + delimiter.size() + 2;
        const size_t headEnd = r.body.find("\r\n\r\n", headStart);
        if (headEnd == std::string::npos) return std::nullopt;
        // The line break before the next delimiter belongs to the delimiter, not to the data.
        // Searching for both together keeps those two bytes out of the file's content.
        const size_t next = r.body.find("\r\n" + delimiter, headEnd + 4);
        if (next == std::string::npos) return std::nullopt;
        const std::string head = r.body.substr(headStart, headEnd - headStart);
        if (head.find("name=\"file\"") != std::string::npos) {
            std::string name;
            if (const size_t fn = head.find("filename=\""); fn != std::string::npos)
                name = head.substr(fn + 10, head.find('"', fn + 10) - fn - 10);
            return std::pair{name, r.body.substr(headEnd + 4, next - headEnd - 4)};
        }
        // Skips just that line break, so at again points to the dashes of the delimiter, as it did
        // on the first pass.
        at = next + 2;
    }
    return std::nullopt;
}

RawReply upload(Store& s, const RecordedRequest& r) {
    const auto part = filePart(r);
    if (!part) return refuse(400, "BAD_REQUEST", "缺少文件");
    if (part->second.size() > kMaxFileBytes) return refuse(400, "FILE_TOO_LARGE", "文件大小超过限制");
    // The reader works on the buffer and the buffer on these bytes, so the three must be declared
    // in this order to be destroyed in reverse.
    QByteArray bytes = QByteArray::fromStdString(part->second);
    QBuffer buf(&bytes);
    QImageReader reader(&buf);
    const QByteArray format = reader.format();
    // Recognising the format isn't enough, because a truncated file may still have a valid header.
    // The picture is decoded fully before it is accepted.
    if (format.isEmpty() || reader.read().isNull()) return refuse(400, "NOT_AN_IMAGE", "不是图片");
    // The client's file name is ignored. The stored name is random, with an ending taken from the
    // detected format, so a PNG sent as "a.jpg" is stored with ".png".
    const std::string name = Store::randomHex(16) + "." + format.toLower().toStdString();
    standin::putObject(s, "pellora/" + name, part->second);
    return envelope(Json{{"url", baseOf(r) + "pellora/files/" + name}});
}

RawReply fileReply(Store& s, const std::string& path) {
    std::string name = path;
    // Selects the variant: 0 sends the stored bytes unchanged, 240 scales down to that width, and
    // -1 re-encodes at full size. The suffixes are 14 characters each and are cut off to find the
    // stored object: "ab.png-small240.webp" loads "ab.png".
    int width = 0;
    if (name.size() > 14 && name.compare(name.size() - 14, 14, "-small240.webp") == 0) {
        name.resize(name.size() - 14);
        width = 240;
    } else if (name.size() > 14 && name.compare(name.size() - 14, 14, "-original.webp") == 0) {
        name.resize(name.size() - 14);
        width = -1;
    }
    const std::optional<std::string> bytes = standin::getObject(s, "pellora/" + name);
    if (!bytes) return RawReply{404, "text/plain", "no such file"};
    if (width == 0) {
        const QByteArray b = QByteArray::fromStdString(*bytes);
        QBuffer buf(const_cast<QByteArray*>(&b));
        const QByteArray format = QImageReader(&buf).format();
        return RawReply{200, "image/" + (format.isEmpty() ? std::string("png") : format.toStdString()), *bytes};
    }
    QImage img = QImage::fromData(QByteArray::fromStdString(*bytes));
    if (img.isNull()) return RawReply{404, "text/plain", "not a picture"};
    // Smaller pictures are not enlarged. The height follows the width, so 480 x 300 becomes 240 x
    // 150.
    if (width > 0 && img.width() > width) img = img.scaledToWidth(width, Qt::SmoothTransformation);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    // WebP support is an optional Qt plugin. Without it the picture is sent as PNG, and the
    // content type follows the real format even though the requested name ends in ".webp".
    const bool webp = QImageWriter::supportedImageFormats().contains(QByteArrayLiteral("webp"));
    img.save(&buf, webp ? "WEBP" : "PNG", webp ? 80 : -1);
    return RawReply{200, webp ? "image/webp" : "image/png", out.toStdString()};
}

RawReply answer(const RecordedRequest& r, Store& s);

// Seeded records name their files under "@BASE@": the address this request came to.
RawReply route(const RecordedRequest& r, Store& s) {
    RawReply reply = answer(r, s);
    const std::string mark = "@BASE@";
    const std::string base = baseOf(r);
    // The search goes on after the inserted text, so the loop ends even if the base itself
    // contained the mark. The replacement works on the finished reply body, which covers
    // attachments at any depth.
    for (size_t at = reply.body.find(mark); at != std::string::npos; at = reply.body.find(mark, at + base.size()))
        reply.body.replace(at, mark.size(), base);
    return reply;
}

RawReply answer(const RecordedRequest& r, Store& s) {
    ensureSchema(s);
    Parsed p;
    const size_t q = r.target.find('?');
    p.path = r.target.substr(0, q);
    // No question mark means an empty parameter list, which differs from nullopt, the sign of a
    // repeated key.
    const auto pairs = q == std::string::npos ? std::optional(std::vector<std::pair<std::string, std::string>>{})
                                              : queryPairs(r.target.substr(q + 1));
    if (!pairs) return refuse(400, "BAD_REQUEST", "参数重复");
    p.query = *pairs;
    // This comes before any routing, so unknown paths also need a valid signature to get their
    // 404. It also fills p.body, which the create handlers rely on.
    if (auto refused = checkSignature(r, s, p)) return *refused;
    p.segments = segmentsOf(p.path);
    const auto& g = p.segments; // "api", "v2", ...
    if (g.size() < 3 || g[0] != "api" || g[1] != "v2") return refuse(404, "NOT_FOUND", "无此接口");
    const bool get = r.method == "GET";
    if (g[2] == "feedbacks") {
        if (g.size() == 3) return get ? listFeedbacks(s, p) : createFeedback(s, r, p);
        // "my" has to be tested before the general id case below, or it would be looked up as a
        // feedback id. Since this handler is registered for GET and POST alone, "not get" means
        // POST throughout.
        if (g.size() == 4 && g[3] == "my" && get) return myFeedbacks(s, r, p);
        if (g.size() == 4 && get) return oneFeedback(s, r, g[3]);
        if (g.size() == 5 && g[4] == "comments") return get ? comments(s, r, p, g[3]) : createComment(s, r, p, g[3]);
    }
    if (g.size() == 4 && g[2] == "projects" && g[3] == "config" && get) return envelope(configOf(s));
    if (g.size() == 4 && g[2] == "upload" && g[3] == "public" && !get) return upload(s, r);
    return refuse(404, "NOT_FOUND", "无此接口");
}

} // namespace routes_feedback_impl

namespace standin {

void registerFeedbackRoutes(StandinServer& server) {
    // The help sheet's pictures: simple drawings of our own.
    const std::pair<const char*, const char*> icons[] = {
        {"res/app/ic_feedback_new.svg",
         R"(<circle cx="24" cy="24" r="18" fill="#2E98FF"/><path d="M16 24h16M24 16v16" stroke="#fff" stroke-width="4"/>)"},
        {"res/app/ic_feedback_warning.svg",
         R"(<path d="M24 6L44 42H4z" fill="#FF9138"/><path d="M24 18v12M24 34v3" stroke="#fff" stroke-width="4"/>)"},
        {"res/app/ic_feedback_review.svg",
         R"(<circle cx="24" cy="24" r="18" fill="#25B87A"/><path d="M15 24l6 6 12-12" stroke="#fff" stroke-width="4" fill="none"/>)"},
    };
    for (const auto& [path, shape] : icons) {
        const std::string svg =
            std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">)") +
            shape + "</svg>";
        // The drawing is captured by value, since the loop's string doesn't outlive registration.
        server.addRawRoute("GET", path, [svg](const RecordedRequest&, Store&) {
            return RawReply{200, "image/svg+xml", svg};
        });
    }
    // Both methods share one handler, and route decides by method and path segments. The file
    // route below is separate and asks for no signature, so plain image requests can load the
    // pictures.
    server.addRawPrefixRoute("GET", "api/v2/", routes_feedback_impl::route);
    server.addRawPrefixRoute("POST", "api/v2/", routes_feedback_impl::route);
    server.addRawPrefixRoute("GET", "pellora/files/", [](const RecordedRequest& r, Store& s) {
        routes_feedback_impl::ensureSchema(s);
        return routes_feedback_impl::fileReply(s, r.path.substr(std::string("pellora/files/").size()));
    });
}

void ensureFeedbackSchema(Store& s) { routes_feedback_impl::ensureSchema(s); }

void setPelloraKeys(Store& s, const std::string& key, const std::string& secret) {
    routes_feedback_impl::ensureSchema(s);
    // The fixed id 1 means a second call replaces the earlier key pair, and requests signed with
    // the old one are refused from then on.
    s.run("INSERT OR REPLACE INTO pellora_keys (id, api_key, api_secret) VALUES (1, ?, ?)", {key, secret});
}

std::string putFeedback(Store& s, Json f) {
    routes_feedback_impl::ensureSchema(s);
    const long long now = nowMs();
    if (!f.contains("id")) f["id"] = "fb" + Store::randomHex(10);
    // The defaults build on each other, so their order matters: createdMs first, createdAt from
    // it, updatedAt from createdAt. Lists sort by createdMs, so giving only a createdAt leaves the
    // record sorted by the current time.
    if (!f.contains("createdMs")) f["createdMs"] = now;
    const long long created = f["createdMs"].get<long long>();
    if (!f.contains("createdAt")) f["createdAt"] = routes_feedback_impl::isoOf(created);
    if (!f.contains("updatedAt")) f["updatedAt"] = f["createdAt"];
    // RESOLVED is a status the public list shows, so seeded feedback appears there unless the
    // caller sets PENDING, HIDDEN or DELETED.
    if (!f.contains("status")) f["status"] = "RESOLVED";
    if (!f.contains("author")) f["author"] = Json{{"id", "u-someone"}, {"username", "someone"}};
    routes_feedback_impl::storeFeedback(s, f);
    return f["id"].get<std::string>();
}

std::string commentOn(Store& s, const std::string& feedbackId, const Json& author, const std::string& content,
                      const std::optional<std::string>& parentId, bool staff, const Json& attachments) {
    routes_feedback_impl::ensureSchema(s);
    const Json client{{"appVersionCode", 100},
                      {"appVersionName", "1.0.0"},
                      {"appPackage", "com.ravodudiza.zelvo"},
                      {"appType", staff ? "WEB" : "ANDROID"}};
    // For staff the mark makes newComment flag the feedback as answered by an admin. Review, login
    // and length rules in createComment don't apply on this path.
    const Json c = routes_feedback_impl::newComment(s, feedbackId, author, content, client, attachments, parentId,
                                                    staff ? Json{{"isAdmin", 1}} : Json(nullptr));
    return c["id"].get<std::string>();
}

void setPelloraConfig(Store& s, const Json& config) {
    routes_feedback_impl::ensureSchema(s);
    // Replaces the whole configuration; earlier keys are not carried over. A value that isn't an
    // object is stored, but configOf then answers with the defaults.
    s.run("INSERT OR REPLACE INTO pellora_config (id, body) VALUES (1, ?)", {config.dump()});
}

std::string putPelloraFile(Store& s, const std::string& name, const std::string& bytes) {
    routes_feedback_impl::ensureSchema(s);
    // Uses the same "pellora/" key prefix as upload, which is where fileReply looks. The returned
    // address is relative; a seeded record puts "@BASE@" in front of it so that route can fill in
    // the host.
    putObject(s, "pellora/" + name, bytes);
    return "pellora/files/" + name;
}

} // namespace standin
