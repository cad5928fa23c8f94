/*
 * Builds form-encoded POST requests and turns each outcome into an APIResult. The builder methods
 * collect fields and headers; post then copies the request, adds the signed-in user to the copy
 * and hands it to doPost. That coroutine checks the request and the host, builds the headers,
 * sends, waits, and passes the body to _parseAPIResponse. Failures on the way complete with code
 * -1, and those from the host check onward are first reported to _onRequestError. A process-wide
 * counter tracks the posts still being handled.
 */
#include "core/network/abs_request.h"

#include "core/network/api_response.h"
#include "core/network/http_client.h"
#include "core/network/parser/abs_parser.h"
#include "core/network/request_environment.h"
#include "core/network/requests_in_flight.h"
#include "core/network/security.h"
#include "utils/clock.h"
#include "utils/core_ports.h"
#include "utils/log_categories.h"
#include "utils/session.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <atomic>
#include <qcoro/qcoronetworkreply.h>

namespace abs_request_impl {

std::atomic<int> postsInFlight{0};

// Counts one post from the call until its answer is handled.
struct InFlight {
    InFlight() { ++postsInFlight; }
    ~InFlight() { --postsInFlight; }
    // A copy would decrement the counter a second time without having incremented it.
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;
};

// The largest answer read.
constexpr qint64 kMaxAnswerBytes = 64LL * 1024 * 1024;

// encodeURIComponent: everything but the unreserved characters and !*'() is escaped.
QString uriComponent(const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s, "!*'()")); }

// The comparison is case-sensitive, so "Accept" and "accept" count as two keys here, unlike in
// _buildHeader.
bool hasKey(const AbsRequest::Params& list, const QString& key) {
    for (const auto& kv : list) {
        if (kv.first == key) return true;
    }
    return false;
}

} // namespace abs_request_impl

int api_requests::inFlight() { return abs_request_impl::postsInFlight.load(); }

using namespace abs_request_impl;

// With EmptyParser as the default, a request that never calls withParser still has a parser when
// its answer is handled.
AbsRequest::AbsRequest() : parser(std::make_shared<EmptyParser>()) {}
AbsRequest::~AbsRequest() = default;
AbsRequest::AbsRequest(const AbsRequest&) = default;
AbsRequest& AbsRequest::operator=(const AbsRequest&) = default;

AbsRequest& AbsRequest::path(const QString& module, const QString& action) {
    _ctrl = module;
    _act = action;
    _path = module + "/" + action;
    return *this;
}

AbsRequest& AbsRequest::param(const QString& key, const ParamValue& value) {
    // Tested before the duplicate check, so a value that cannot be written blocks the whole
    // request even when its key is already set. Only the first refusal is kept for the log.
    if (value.isRefused()) {
        if (!_refusal) _refusal = QStringLiteral("field \"") + key + QStringLiteral("\" holds ") + value.refusal();
        return *this;
    }
    // A none value does not reserve its key: param("v", none) followed by param("v", "a") sends
    // "a", while a third call with "b" is ignored.
    if (key.isEmpty() || value.isNone() || hasKey(_params, key)) return *this;
    _params.append({key, value.text()});
    return *this;
}

AbsRequest& AbsRequest::header(const QString& key, const QString& value) {
    if (key.isEmpty() || hasKey(_headers, key)) return *this;
    _headers.append({key, value});
    return *this;
}

bool AbsRequest::hasParam(const QString& key) const { return hasKey(_params, key); }

// Runs on the copy made by post, so the caller's request never gains "fr". As the first value of a
// key wins, an "fr" set by the caller stays.
void AbsRequest::_beforeRequest() {
    const auto& env = RequestEnvironment::instance();
    const QString token = env.token ? env.token() : QString();
    const QString uid = Session::userId();
    if (!uid.isEmpty() && !token.isEmpty()) param("fr", uid);
}

std::optional<AbsRequest::Params> AbsRequest::_buildHeader(qint64 nowMs) const {
    const auto& env = RequestEnvironment::instance();
    const DeviceValues dev = env.device ? env.device() : DeviceValues{};
    const std::optional<QString> reqId = security::buildRequestId(dev.buildNumber, dev.packageName, _ctrl, _act, nowMs);
    if (!reqId) return std::nullopt;

    const auto* locale = ports::find<ports::ChosenLocale>();
    const QString language = locale ? locale->languageCode() : QString();
    const QString country = locale ? locale->countryCode() : QString();
    const QString token = env.token ? env.token() : QString();
    // Seconds east of UTC at that very instant, so daylight saving is included: two hours ahead
    // gives 7200. UTC itself gives the text "0", which is not empty and so is still sent.
    const int offset = QDateTime::fromMSecsSinceEpoch(nowMs).offsetFromUtc();

    Params h;
    h.append(qMakePair(QStringLiteral("Accept"), QString("application/json")));
    h.append(qMakePair(QStringLiteral("VS"), QString(dev.buildNumber)));
    // Percent-encoding keeps free text within ASCII for the header: "1.0 b" becomes "1.0%20b".
    h.append(qMakePair(QStringLiteral("VSN"), QString(uriComponent(dev.versionName))));
    h.append(qMakePair(QStringLiteral("devid"), QString(dev.deviceId)));
    h.append(qMakePair(QStringLiteral("os"), QString("7")));
    h.append(qMakePair(QStringLiteral("osvs"), QString(uriComponent(dev.osVersion))));
    h.append(qMakePair(QStringLiteral("Pkg"), QString(dev.packageName)));
    h.append(qMakePair(QStringLiteral("Devbrand"), QString(uriComponent(dev.brand))));
    h.append(qMakePair(QStringLiteral("Devname"), QString(uriComponent(dev.model))));
    h.append(qMakePair(QStringLiteral("Mk"), QString("vedave")));
    h.append(qMakePair(QStringLiteral("Ctrl"), QString(_ctrl)));
    h.append(qMakePair(QStringLiteral("Act"), QString(_act)));
    h.append(qMakePair(QStringLiteral("Reqidv2"), QString(*reqId)));
    // Derived from the same request id as Reqidv2 and from the same _ctrl and _act as the headers
    // above; change them together.
    h.append(qMakePair(QStringLiteral("Tok"), QString(security::buildRequestToken(*reqId, _ctrl, _act))));
    h.append(qMakePair(QStringLiteral("Clang"), QString(language)));
    if (!country.isEmpty()) h.append(qMakePair(QStringLiteral("CRegion"), QString(country)));
    if (!token.isEmpty()) h.append(qMakePair(QStringLiteral("utoken"), QString(token)));
    h.append(qMakePair(QStringLiteral("timezoneoffset"), QString(QString::number(offset))));

    // Header names match without regard to case, so an extra "accept" replaces the value of
    // "Accept" and keeps its place and spelling. Two extras that differ only in case both pass
    // header(); the later one wins here.
    for (const auto& extra : _headers) {
        bool replaced = false;
        for (auto& d : h) {
            if (d.first.compare(extra.first, Qt::CaseInsensitive) == 0) {
                d.second = extra.second;
                replaced = true;
            }
        }
        if (!replaced) h.append(extra);
    }
    // Empty values are dropped after the overlay, so an extra header with an empty value removes
    // the default of that name.
    Params sent;
    for (const auto& kv : h) {
        if (!kv.second.isEmpty()) sent.append(kv);
    }
    return sent;
}

// Spaces become %20 and any "&" or "=" inside a value is escaped, so the separators stay
// unambiguous: ("v", "a b") and ("t", "1") give "v=a%20b&t=1".
QByteArray AbsRequest::encodedBody() const {
    QByteArray body;
    for (const auto& kv : _params) {
        if (!body.isEmpty()) body += '&';
        body += QUrl::toPercentEncoding(kv.first);
        body += '=';
        body += QUrl::toPercentEncoding(kv.second);
    }
    return body;
}

namespace abs_request_impl {

// Takes the request by value so that the coroutine frame owns it across the wait. Each early
// return also destroys the frame's locals, which lowers the in-flight count.
QCoro::Task<APIResult> doPost(std::shared_ptr<AbsRequest> req, PostOptions options) {
    const InFlight counted;
    // A request without a path is a programming error; it still completes, with code -1.
    Q_ASSERT_X(!req->_pathText().isEmpty(), "AbsRequest::post", "a request needs a path before it is posted");
    if (req->_pathText().isEmpty()) {
        qCWarning(lcNet) << "request without a path not sent";
        co_return APIResult({}, -1);
    }
    // Like the missing path above, this only logs: onRequestError is not consulted, and the caller
    // sees just code -1.
    if (req->refusal()) {
        qCWarning(lcNet).noquote() << "request" << req->_pathText() << "not sent:" << *req->refusal();
        co_return APIResult({}, -1);
    }

    std::shared_ptr<HttpClient> client =
        options.timeOutInSec > 0 ? HttpClient::build(options.timeOutInSec) : SharedHttpClient::get();
    if (!client->hostAllowed) {
        qCWarning(lcNet) << "request" << req->_pathText() << "not sent:" << client->refusal;
        api_response::_onRequestError(RequestFailure{RequestFailure::Other, {}, 0, client->refusal}, *req);
        co_return APIResult({}, -1);
    }

    const std::optional<AbsRequest::Params> headers = req->_buildHeader(Clock::nowMs());
    if (!headers) {
        api_response::_onRequestError(
            RequestFailure{RequestFailure::Format, {}, 0, QStringLiteral("the build number is not an integer")}, *req);
        co_return APIResult({}, -1);
    }

    QNetworkRequest nr(QUrl(client->baseUrl + req->_pathText()));
    nr.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    for (const auto& kv : *headers)
        nr.setRawHeader(kv.first.toUtf8(), kv.second.toUtf8());
    // Qt takes milliseconds: a timeoutSec of 10 becomes 10000.
    nr.setTransferTimeout(client->timeoutSec * 1000);

    // Held for the whole wait, because the manager owns the reply and destroying it would destroy
    // the reply too. The guard is declared later and so is released first.
    std::shared_ptr<QNetworkAccessManager> nam = client->nam;
    QNetworkReply* reply = nam->post(nr, req->encodedBody());
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> guard(reply, [](QNetworkReply* r) { r->deleteLater(); });
    // An answer past the bound is cut off where it is, never read whole.
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge](qint64 received, qint64 total) {
        // total is -1 when the length is unknown, which passes the test and leaves the decision to
        // received. An announced length over the bound stops the transfer at the first progress
        // signal. The flag keeps abort from being called twice.
        if (*tooLarge || (received <= kMaxAnswerBytes && total <= kMaxAnswerBytes)) return;
        *tooLarge = true;
        reply->abort();
    });
    co_await qCoro(reply).waitForFinished();
    // Must come before the error checks: abort leaves OperationCanceledError, which would
    // otherwise be reported as a time-out.
    if (*tooLarge) {
        qCWarning(lcNet) << "answer of" << req->_pathText() << "refused: more than" << kMaxAnswerBytes << "bytes";
        api_response::_onRequestError(
            RequestFailure{RequestFailure::Format, {}, 0, QStringLiteral("the answer is too large")}, *req);
        co_return APIResult({}, -1);
    }

    // 0 when no HTTP status arrived. Qt also sets an error for statuses such as 404, so the status
    // is tested first to report those as BadResponse with their number.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError err = reply->error();
    if (status != 0 && (status < 200 || status > 299)) {
        api_response::_onRequestError(RequestFailure{RequestFailure::BadResponse,
                                                     {},
                                                     status,
                                                     err == QNetworkReply::NoError ? QString() : reply->errorString()},
                                      *req);
        co_return APIResult({}, -1);
    }
    // The transfer time-out aborts the reply, which is why a cancelled operation counts as a
    // time-out. Without a status it is a connectTimeout; with one, say 200 and a stalled body, a
    // receiveTimeout.
    if (err == QNetworkReply::OperationCanceledError || err == QNetworkReply::TimeoutError) {
        api_response::_onRequestError(
            RequestFailure{RequestFailure::Timeout,
                           status == 0 ? QStringLiteral("connectTimeout") : QStringLiteral("receiveTimeout"), status,
                           reply->errorString()},
            *req);
        co_return APIResult({}, -1);
    }
    if (err != QNetworkReply::NoError) {
        api_response::_onRequestError(RequestFailure{RequestFailure::Other, {}, status, reply->errorString()}, *req);
        co_return APIResult({}, -1);
    }
    const QByteArray body = reply->readAll();
    co_return api_response::_parseAPIResponse(body, *req);
}

} // namespace abs_request_impl

using namespace abs_request_impl;

// Not a coroutine itself: the copy is made during the call, so the caller may destroy or change
// its request as soon as this returns. The parser is shared with the copy, not cloned.
QCoro::Task<APIResult> AbsRequest::post(PostOptions options) const {
    auto copy = std::make_shared<AbsRequest>(*this);
    copy->_beforeRequest();
    return doPost(std::move(copy), options);
}

CommonRequest::CommonRequest(const QString& module, const QString& action) { path(module, action); }
