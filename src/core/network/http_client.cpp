/*
 * Builds HTTP clients and settles which host and proxy they use. HttpClient::build checks the
 * configured address and takes its manager from ProxyHttpOverrides, which prefers the one-time
 * test proxy to the stored one. SharedHttpClient keeps one built client in a static slot until
 * drop empties it; a caller still holding the old pointer keeps that client alive. Slots and
 * counters are plain statics without a lock, so use them from one thread.
 */
#include "core/network/http_client.h"

#include "core/network/request_environment.h"
#include "utils/log_categories.h"

#include <QtCore/QUrl>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkProxy>

namespace http_client_impl {
std::optional<QString>& testSlot() {
    static std::optional<QString> slot;
    return slot;
}
std::shared_ptr<HttpClient>& sharedSlot() {
    static std::shared_ptr<HttpClient> slot;
    return slot;
}
int g_sharedBuilds = 0;
int g_sharedDrops = 0;

// Splits at the last colon: "localhost:8080" gives port 8080, while "localhost", ":8080" and
// "localhost:70000" fall back to a direct connection and return false.
bool applyProxy(QNetworkAccessManager& nam, const QString& hostPort) {
    const int colon = hostPort.lastIndexOf(':');
    bool ok = false;
    const int port = colon > 0 ? hostPort.mid(colon + 1).toInt(&ok) : 0;
    if (!ok || port <= 0 || port > 65535) {
        qCWarning(lcNet) << "proxy setting is not host:port, connecting directly";
        nam.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        return false;
    }
    nam.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, hostPort.left(colon), quint16(port)));
    return true;
}
} // namespace http_client_impl

using namespace http_client_impl;

// The reason is written on refusal only; on success *why keeps its old content.
bool isAllowedApiHost(const QString& url, QString* why) {
    const QUrl u(url);
    if (!u.isValid() || u.host().isEmpty()) {
        if (why) *why = QStringLiteral("not a valid address");
        return false;
    }
    const QString scheme = u.scheme().toLower();
    if (scheme == "https") return true;
    if (scheme == "http") {
        const QString host = u.host();
        QHostAddress addr(host);
        // No name is looked up: a host name other than localhost gives a null QHostAddress and is
        // refused over http.
        if (host.compare("localhost", Qt::CaseInsensitive) == 0 || (!addr.isNull() && addr.isLoopback())) return true;
        if (why) *why = QStringLiteral("plain http is used only for loopback addresses");
        return false;
    }
    if (why) *why = QStringLiteral("only https addresses are used");
    return false;
}

std::shared_ptr<QNetworkAccessManager> ProxyHttpOverrides::createHttpClient(QString* usedProxy) {
    auto nam = std::make_shared<QNetworkAccessManager>();
    // A redirect is handed back as the answer, so a request does not move on to a host that was
    // never checked.
    nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QString proxy;
    if (testSlot() && !testSlot()->isEmpty()) {
        proxy = *testSlot();
        // The value is copied before the slot is emptied; the client after this one uses the
        // stored proxy again.
        testSlot().reset();
    } else if (const auto& stored = RequestEnvironment::instance().storedProxy) {
        proxy = stored();
    }
    if (!proxy.isEmpty()) {
        // Cleared on failure so that usedProxy reports the direct connection really in use.
        if (!applyProxy(*nam, proxy)) proxy.clear();
    } else {
        nam->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    }
    if (usedProxy) *usedProxy = proxy;
    return nam;
}

void ProxyHttpOverrides::setTestProxy(const std::optional<QString>& hostPort) { testSlot() = hostPort; }

std::optional<QString> ProxyHttpOverrides::testProxy() { return testSlot(); }

std::shared_ptr<HttpClient> HttpClient::build(int timeoutSec) {
    auto c = std::make_shared<HttpClient>();
    c->timeoutSec = timeoutSec > 0 ? timeoutSec : SharedHttpClient::kDefaultTimeoutSec;
    const auto& host = RequestEnvironment::instance().apiHost;
    c->baseUrl = host ? host() : QString();
    if (!c->baseUrl.endsWith('/')) c->baseUrl += '/';
    // A refused host still yields a client, so callers must look at hostAllowed before sending. A
    // missing host becomes "/" and is refused as having no host.
    c->hostAllowed = isAllowedApiHost(c->baseUrl, &c->refusal);
    c->nam = ProxyHttpOverrides::createHttpClient(&c->proxy);
    return c;
}

std::shared_ptr<HttpClient> SharedHttpClient::get() {
    if (!sharedSlot()) {
        sharedSlot() = HttpClient::build(kDefaultTimeoutSec);
        ++g_sharedBuilds;
    }
    return sharedSlot();
}

void SharedHttpClient::drop() {
    // Counts calls, even when the slot was already empty.
    ++g_sharedDrops;
    sharedSlot().reset();
}

int SharedHttpClient::dropCount() { return g_sharedDrops; }

int SharedHttpClient::buildCount() { return g_sharedBuilds; }
