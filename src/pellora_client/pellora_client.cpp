/*
 * Signs and sends the feedback service's HTTP calls and turns the answers into model objects. The
 * public coroutines assemble a path with a query or a body and hand it to _request, which adds
 * headers and signature, sends, checks size and status, and returns the unwrapped JSON for the
 * caller to convert. init has to run before any request, because headers, signature and address
 * come from the configuration and user it stores. The network manager is kept between requests and
 * replaced when the shared client's drop count moves.
 */
#include "pellora_client/pellora_client.h"

#include "core/network/http_client.h"
#include "pellora_client/pellora_exception.h"
#include "utils/clock.h"
#include "utils/device_info_compat.h"
#include "utils/json_input.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMessageAuthenticationCode>
#include <QtCore/QSysInfo>
#include <QtCore/QUrl>
#include <QtNetwork/QHttpMultiPart>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <vector>

namespace pellora_client_impl {

Q_LOGGING_CATEGORY(lcPellora, "zelvo.net")

using Json = nlohmann::ordered_json;

// 67,108,864 bytes, compared with both the received and the announced size while the answer is
// still downloading.
constexpr qint64 kMaxAnswerBytes = 64LL * 1024 * 1024;

const QString kConfigMessage = QStringLiteral("请先调用 init 方法设置配置信息");

// The excluded characters stay as they are beside the letters, digits and "-._~" that Qt leaves
// alone, so "Li (A)" becomes "Li%20(A)". Other text turns into percent-encoded UTF-8, which keeps
// the header value plain ASCII.
QByteArray uriComponent(const QString& s) { return QUrl::toPercentEncoding(s, "!*'()"); }

// An empty value is still sent: a null one would drop the header.
QPair<QByteArray, QByteArray> header(const char* name, const QByteArray& value) {
    return qMakePair(QByteArray(name), value.isNull() ? QByteArray("") : value);
}

// The text form of a signed GET value, as the service reads it back from the query.
std::string valueText(const Json& v) {
    // dump() would put quotes around a string, so strings are returned bare; a number 20 still
    // gives 20 and true gives true.
    if (v.is_string()) return v.get<std::string>();
    return v.dump();
}

// The error of an exchange that got an HTTP status outside 200-299.
[[noreturn]] void throwHttpFailure(int status, const QByteArray& body) {
    QString message = QStringLiteral("请求失败");
    std::optional<QString> code;
    const QByteArray trimmed = body.trimmed();
    // Only a body that starts like an object or array goes to the parser; otherwise parsed stays
    // null and the is_object test below skips it.
    const bool looksJson = trimmed.startsWith('{') || trimmed.startsWith('[');
    const Json parsed = looksJson ? json_input::parse(trimmed, "feedback service error") : Json();
    if (parsed.is_object()) {
        if (const auto it = parsed.find("message"); it != parsed.end() && it->is_string())
            message = QString::fromStdString(it->get<std::string>());
        if (const auto it = parsed.find("code"); it != parsed.end() && it->is_string())
            code = QString::fromStdString(it->get<std::string>());
    } else if (!looksJson && !trimmed.isEmpty()) {
        // Plain text or an HTML page from a server in between is replaced by fixed wording. An
        // empty body, or JSON without a string message, keeps the default text.
        message = status == 500 ? QStringLiteral("服务器内部错误") : QStringLiteral("请求失败");
    }
    // 401 and 403 get their own type, so a caller can tell a refused key or user from other
    // failures by the catch clause.
    if (status == 401 || status == 403) throw PelloraAuthException(message, code);
    throw PelloraApiException(message, code, status);
}

// The envelope's data, or the body itself when it is no envelope.
Json unwrap(const QByteArray& body) {
    const QByteArray trimmed = body.trimmed();
    if (trimmed.isEmpty()) return Json();
    // Text that cannot start an object, array or string is handed on as a JSON string: a bare 42
    // arrives as "42", not as a number.
    if (!(trimmed.startsWith('{') || trimmed.startsWith('[') || trimmed.startsWith('"')))
        return Json(trimmed.toStdString());
    Json j = json_input::parse(trimmed, "feedback service answer");
    // A body that only looked like JSON falls back to its raw text instead of failing the request.
    if (j.is_discarded()) return Json(trimmed.toStdString());
    // Both keys and an integer code are required, so a record that merely has a "code" field of
    // its own is returned whole.
    if (j.is_object() && j.contains("code") && j.contains("data") && j["code"].is_number_integer()) {
        const qint64 code = j["code"].get<qint64>();
        // The envelope's code counts separately from the HTTP status: HTTP 200 with
        // {"code":404,"data":null} still throws, with "404" as code and 404 as status.
        if (code == 200) return std::move(j["data"]);
        QString message = QStringLiteral("未知错误");
        if (const auto it = j.find("message"); it != j.end() && it->is_string())
            message = QString::fromStdString(it->get<std::string>());
        throw PelloraApiException(message, QString::number(code), int(code));
    }
    return j;
}

// Gives the query the same shape as a JSON body so that canonicalJson can sign either. The values
// stay strings: page 1 becomes {"page":"1"}.
Json pageQueryJson(const PelloraClient::Query& q) {
    Json j = Json::object();
    for (const auto& [k, v] : q)
        j[k.toStdString()] = v.toStdString();
    return j;
}

} // namespace pellora_client_impl

using namespace pellora_client_impl;

PelloraClient& PelloraClient::instance() {
    // Allocated once and never deleted, so the network manager it holds is not torn down among the
    // static objects at exit, after the application object is gone.
    static PelloraClient* c = new PelloraClient();
    return *c;
}

// A later call replaces both values for the requests that follow. One already waiting for its
// reply is unaffected, since _request reads them before it suspends.
void PelloraClient::init(const PelloraConfig& config, const PelloraUser& user) {
    _config = config;
    _user = user;
}

// Back to the state before init: the next request throws until init is called again.
void PelloraClient::resetForTest() {
    _config.reset();
    _user.reset();
    _nam.reset();
    _namDrops = -1;
}

std::shared_ptr<QNetworkAccessManager> PelloraClient::getHttpClient() {
    // Rebuilt whenever the shared client was dropped (a new proxy, host or region).
    if (!_nam || _namDrops != SharedHttpClient::dropCount()) {
        _nam = ProxyHttpOverrides::createHttpClient();
        _namDrops = SharedHttpClient::dropCount();
    }
    return _nam;
}

PelloraClient::Headers PelloraClient::_headers() const {
    // Callers may dereference _config and _user once this has returned; _request relies on that.
    if (!_config || !_user) throw PelloraConfigException(kConfigMessage, QStringLiteral("CONFIG_NOT_SET"));
    Headers h;
    h.append(header("X-API-Key", _config->apiKey.toUtf8()));
    h.append(header("X-User-Id", _user->userId.toUtf8()));
    h.append(header("X-User-Name", uriComponent(_user->userName)));
    // Without an avatar the header is left out altogether, not sent empty.
    if (_user->userAvatar) h.append(header("X-User-Avatar", uriComponent(*_user->userAvatar)));
    h.append(header("Content-Type", "application/json"));
    return h;
}

// Sorting makes the signed text independent of the order in which parameters were added: size "20"
// then page "1" gives {"page":"1","size":"20"}. Only the top level is sorted; nested objects keep
// their insertion order. With valuesAsText a number 5 is written as "5", because a query carries
// text only.
std::string PelloraClient::canonicalJson(const Json& params, bool valuesAsText) {
    // Requests without parameters, and multipart uploads, are signed over this literal.
    if (!params.is_object() || params.empty()) return "{}";
    std::vector<std::pair<QString, const Json*>> entries;
    entries.reserve(params.size());
    // The entries point into params instead of copying the values, so params must outlive the loop
    // below.
    for (auto it = params.begin(); it != params.end(); ++it)
        entries.emplace_back(QString::fromStdString(it.key()), &it.value());
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return QString::compare(a.first, b.first) < 0; });
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : entries) {
        if (!first) out += ',';
        first = false;
        // Going through Json escapes quotes and control characters in the key.
        out += Json(key.toStdString()).dump();
        out += ':';
        out += valuesAsText ? Json(valueText(*value)).dump() : value->dump();
    }
    return out + "}";
}

// The signed text is four parts joined by line feeds, for example GET, /api/v2/feedbacks,
// 1700000000000 and {"page":"1","size":"20"}. The 32-byte digest becomes 44 Base64 characters.
// Changing the order, a separator or the number format changes the signature.
QString PelloraClient::_generateSignature(qint64 timestamp, const QString& method, const QString& path,
                                          const Json& params, const QString& secret) {
    const QString signedPath = path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
    const bool get = method == QLatin1String("GET");
    const std::string text = method.toStdString() + "\n" + signedPath.toStdString() + "\n" + std::to_string(timestamp) +
                             "\n" + canonicalJson(params, get);
    const QByteArray mac =
        QMessageAuthenticationCode::hash(QByteArray::fromStdString(text), secret.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(mac.toBase64());
}

QString PelloraClient::segment(const QString& id) {
    // "." and ".." would be read as steps of the path however they are encoded.
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        throw PelloraApiException(QStringLiteral("请求失败"), QStringLiteral("INVALID_ID"));
    // A slash is encoded too, so "a/b" becomes "a%2Fb" and cannot add a level to the path.
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// The arguments are taken by value because the coroutine suspends while the reply is under way,
// and references to a caller's temporaries could dangle by then.
QCoro::Task<PelloraClient::Json> PelloraClient::_request(QString method, QString path, Body body, Query query) {
    // Comes first because it throws when init has not run, which makes the uses of _config below
    // valid.
    Headers headers = _headers();
    QString whyNot;
    if (!_config->usable(&whyNot)) {
        qCWarning(lcPellora).noquote() << "feedback service not configured:" << whyNot;
        throw PelloraConfigException(kConfigMessage, QStringLiteral("CONFIG_NOT_SET"));
    }
    // Read once: the same number is signed and sent as X-Timestamp, and two readings could differ
    // and break the match.
    const qint64 ts = Clock::nowMs();
    // A GET signs its query, a JSON object body signs itself, and anything else leaves this empty
    // object.
    Json params = Json::object();
    if (method == QLatin1String("GET")) {
        params = pageQueryJson(query);
    } else if (const Json* j = std::get_if<Json>(&body); j && j->is_object()) {
        params = *j;
    }
    const QString signature = _generateSignature(ts, method, path, params, _config->apiSecret);
    headers.append(header("X-Timestamp", QByteArray::number(ts)));
    headers.append(header("X-Signature", signature.toLatin1()));

    QByteArray target = _config->baseUrl.toUtf8() + path.toUtf8();
    if (!query.isEmpty()) {
        QByteArray q;
        for (const auto& [k, v] : query) {
            if (!q.isEmpty()) q += '&';
            // Key and value are encoded separately, so a keyword "a&b" travels as a%26b and does
            // not split the query. The signature covers the unencoded text.
            q += QUrl::toPercentEncoding(k) + '=' + QUrl::toPercentEncoding(v);
        }
        target += '?' + q;
    }
    // The target is already percent-encoded; parsing it as encoded keeps "%2F" from being escaped
    // again or decoded.
    QNetworkRequest nr(QUrl::fromEncoded(target, QUrl::StrictMode));
    const bool multipart = std::holds_alternative<Multipart>(body);
    for (const auto& [k, v] : headers) {
        // Qt supplies the multipart type with its boundary only when the request has no content
        // type, so the JSON one must not be set here.
        if (multipart && k == "Content-Type") continue;
        nr.setRawHeader(k, v);
    }
    // Milliseconds, so 30 seconds becomes 30000. The limit applies to a stretch without any bytes
    // moving, not to the whole transfer.
    nr.setTransferTimeout(_config->timeoutSec * 1000);
    // A redirect is not followed, so the signed headers are not repeated to another address; a 302
    // ends as an HTTP failure below.
    nr.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    // This copy keeps the manager alive while the coroutine is suspended, even if another request
    // replaces _nam meanwhile.
    std::shared_ptr<QNetworkAccessManager> nam = getHttpClient();
    QNetworkReply* reply = nullptr;
    if (method == QLatin1String("GET")) {
        reply = nam->get(nr);
    } else if (const Multipart* m = std::get_if<Multipart>(&body)) {
        auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart part;
        QString name = m->fileName;
        // A quote would end the filename="..." value early.
        name.replace(QLatin1Char('"'), QString());
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArray("form-data; name=\"file\"; filename=\"") + name.toUtf8() + '"');
        part.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
        part.setBody(m->bytes);
        form->append(part);
        reply = nam->post(nr, form);
        // The form must last as long as the upload reads from it; as the reply's child it is
        // deleted together with it.
        form->setParent(reply);
    } else {
        const Json* j = std::get_if<Json>(&body);
        // The body is sent in its own key order; only the signed text is sorted.
        reply = nam->sendCustomRequest(nr, method.toLatin1(), j ? QByteArray::fromStdString(j->dump()) : QByteArray());
    }
    // Covers every way out, including the throws below. deleteLater is used because the coroutine
    // may resume from within the reply's own signal, where a direct delete is not allowed.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> guard(reply, [](QNetworkReply* r) { r->deleteLater(); });
    // Shared with the lambda, which can still be called after this frame ends, until the reply is
    // really deleted.
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge](qint64 received, qint64 total) {
        // The total is -1 when the server announces no length; then the received count alone
        // decides.
        if (*tooLarge || (received <= kMaxAnswerBytes && total <= kMaxAnswerBytes)) return;
        *tooLarge = true;
        reply->abort();
    });
    co_await qCoro(reply).waitForFinished();
    if (*tooLarge) qCWarning(lcPellora) << "feedback answer refused: more than" << kMaxAnswerBytes << "bytes";

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means no HTTP answer came at all, as with a failed connection or a time-out. The
    // flag is tested as well because an aborted answer may already carry status 200.
    if (status == 0 || *tooLarge)
        throw PelloraApiException(QStringLiteral("网络请求失败"), QStringLiteral("NETWORK_ERROR"));
    const QByteArray answer = reply->readAll();
    if (status < 200 || status > 299) throwHttpFailure(status, answer);
    co_return unwrap(answer);
}

QCoro::Task<QList<pellora::Feedback>> PelloraClient::getFeedbacks(int page, std::optional<QString> keyword) {
    Query q{{QStringLiteral("page"), QString::number(page)}, {QStringLiteral("size"), QString::number(kPageSize)}};
    // An empty keyword is treated like none, so the plain list is requested.
    if (keyword && !keyword->isEmpty()) q.append(qMakePair(QStringLiteral("keyword"), *keyword));
    const Json j = co_await _request(QStringLiteral("GET"), QStringLiteral("/api/v2/feedbacks"), {}, q);
    co_return pellora::Feedback::listFromJson(j);
}

QCoro::Task<QList<pellora::Feedback>> PelloraClient::getMyFeedbacks(int page) {
    const Query q{{QStringLiteral("page"), QString::number(page)},
                  {QStringLiteral("size"), QString::number(kPageSize)}};
    const Json j = co_await _request(QStringLiteral("GET"), QStringLiteral("/api/v2/feedbacks/my"), {}, q);
    co_return pellora::Feedback::listFromJson(j);
}

QCoro::Task<pellora::Feedback> PelloraClient::getFeedback(QString id) {
    // segment runs before anything is sent, so an unusable id costs no request.
    const QString path = QStringLiteral("/api/v2/feedbacks/") + segment(id);
    const Json j = co_await _request(QStringLiteral("GET"), path);
    co_return pellora::Feedback::fromJson(j);
}

QCoro::Task<QList<pellora::Comment>> PelloraClient::getComments(QString id, int page, QString sort) {
    const QString path = QStringLiteral("/api/v2/feedbacks/") + segment(id) + QStringLiteral("/comments");
    const Query q{{QStringLiteral("page"), QString::number(page)},
                  {QStringLiteral("size"), QString::number(kPageSize)},
                  {QStringLiteral("sort"), sort}};
    const Json j = co_await _request(QStringLiteral("GET"), path, {}, q);
    co_return pellora::Comment::listFromJson(j);
}

QCoro::Task<pellora::Comment> PelloraClient::createComment(QString id, QString content,
                                                           QList<pellora::Attachment> attachments,
                                                           std::optional<QString> parentId) {
    const QString path = QStringLiteral("/api/v2/feedbacks/") + segment(id) + QStringLiteral("/comments");
    Json body{{"content", content.toStdString()}, {"clientInfo", _getClientInfo().toJson()}};
    // The key is left out when there are no attachments, rather than sent as an empty array.
    if (!attachments.isEmpty()) {
        Json list = Json::array();
        for (const pellora::Attachment& a : attachments)
            list.push_back(a.toJson());
        body["attachments"] = list;
    }
    // Without a parent id the field is absent; an empty one counts as none.
    if (parentId && !parentId->isEmpty()) body["parentId"] = parentId->toStdString();
    const Json j = co_await _request(QStringLiteral("POST"), path, body);
    co_return pellora::Comment::fromJson(j);
}

QCoro::Task<pellora::Feedback> PelloraClient::createFeedback(QString content, pellora::FeedbackType type,
                                                             Json customInfo, QList<pellora::Attachment> attachments) {
    Json body{{"content", content.toStdString()},
              {"type", pellora::wireText(type).toStdString()},
              {"clientInfo", _getClientInfo().toJson()},
              {"customInfo", customInfo}};
    if (!attachments.isEmpty()) {
        Json list = Json::array();
        for (const pellora::Attachment& a : attachments)
            list.push_back(a.toJson());
        body["attachments"] = list;
    }
    const Json j = co_await _request(QStringLiteral("POST"), QStringLiteral("/api/v2/feedbacks"), body);
    co_return pellora::Feedback::fromJson(j);
}

QCoro::Task<pellora::ProjectConfig> PelloraClient::getProjectConfig() {
    const Json j = co_await _request(QStringLiteral("GET"), QStringLiteral("/api/v2/projects/config"));
    co_return pellora::ProjectConfig::fromJson(j);
}

void PelloraClient::_validateFile(const QString& path) {
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile())
        throw PelloraApiException(QStringLiteral("文件不存在"), QStringLiteral("FILE_NOT_FOUND"));
    // Exactly 10,485,760 bytes passes; one byte more is refused.
    if (fi.size() > kMaxUploadBytes)
        throw PelloraApiException(QStringLiteral("文件大小超过限制"), QStringLiteral("FILE_TOO_LARGE"));
}

// Keeps ASCII letters, digits, "_", "-", "." and spaces and drops the rest, so "C:\docs\été 1.pdf"
// becomes "t 1.pdf". A name with nothing left turns into "file_" plus the time, which keeps the
// upload's file name from being empty.
QString PelloraClient::_getSafeFileName(const QString& path, qint64 nowMs) {
    // Only the file's own name leaves the device: the folders before it name the user.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    // Both kinds of separator count, and the later one wins; with neither, cut is -1 and the whole
    // text is the name.
    const QString name = cut >= 0 ? path.mid(cut + 1) : path;
    QString out;
    for (QChar c : name) {
        const bool keep = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                          (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                          (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') ||
                          c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char(' ');
        if (keep) out += c;
    }
    if (out.isEmpty()) out = QStringLiteral("file_") + QString::number(nowMs);
    return out;
}

QCoro::Task<QString> PelloraClient::uploadPublicFile(QString path) {
    _validateFile(path);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw PelloraApiException(QStringLiteral("文件不存在"), QStringLiteral("FILE_NOT_FOUND"));
    // Asking for one byte above the limit reveals a file that grew after _validateFile measured
    // it, without reading all of it.
    QByteArray bytes = f.read(kMaxUploadBytes + 1);
    if (bytes.size() > kMaxUploadBytes)
        throw PelloraApiException(QStringLiteral("文件大小超过限制"), QStringLiteral("FILE_TOO_LARGE"));
    Multipart m{_getSafeFileName(path, Clock::nowMs()), std::move(bytes)};
    const Json j = co_await _request(QStringLiteral("POST"), QStringLiteral("/api/v2/upload/public"), m);
    // unwrap can also return null or a plain string, so the shape is checked before the field is
    // read.
    if (!j.is_object() || !j.contains("url") || !j["url"].is_string())
        throw PelloraReadError(QStringLiteral("the upload answer holds no url"));
    co_return QString::fromStdString(j["url"].get<std::string>());
}

QString PelloraClient::getImageThumbnailUrl(const QString& url) { return url + QStringLiteral("-small240.webp"); }

pellora::ClientInfo PelloraClient::_getClientInfo() {
    const PackageInfo& p = DeviceInfoCompat::instance().packageInfo;
    pellora::ClientInfo c;
    bool ok = false;
    const int code = p.buildNumber.toInt(&ok);
    // A build number that is not a whole number, such as "1.2", is reported as 0.
    c.appVersionCode = ok ? code : 0;
    c.appVersionName = p.version;
    c.appPackage = p.packageName;
    c.appType = _getAppType();
    return c;
}

QString PelloraClient::_getAppType() {
    const QString kernel = QSysInfo::kernelType();
    if (kernel == QLatin1String("winnt")) return QStringLiteral("WINDOWS");
    if (kernel == QLatin1String("darwin")) return QStringLiteral("MAC");
    // Other kernels go out under their upper-case name, so "linux" becomes "LINUX".
    const QString name = kernel.toUpper();
    return name == QLatin1String("OHOS") ? QStringLiteral("HARMONY") : name;
}
