/*
 * Splits, checks, stores and tries out the proxy value. The value travels as one "host:port"
 * string: splitStored() takes it apart for the fields, hostError() and portError() check the
 * parts, and save() joins them again for ServerHostConfig. test() puts the typed pair into a
 * shared test slot just long enough to create a client, then sends one request with it. Nothing is
 * stored by a test.
 */
#include "ui/settings/proxy_settings_logic.h"

#include "core/network/http_client.h"
#include "core/network/request_environment.h"
#include "core/server_host_config.h"
#include "generated/s.h"
#include "utils/log_categories.h"

#include <QCoroTask>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotimer.h>

#include <chrono>
#include <memory>

namespace proxy_settings_logic_impl {

// Matches the whole text, so a scheme, port or path fails. A name needs a dot and an ending of two
// or more letters: "proxy.example.com" passes, "localhost" does not.
bool looksLikeHost(const QString& text) {
    static const QRegularExpression domain(QStringLiteral("^([a-zA-Z0-9-]+\\.)+[a-zA-Z]{2,}$"));
    static const QRegularExpression ipv4(QStringLiteral("^(\\d{1,3}\\.){3}\\d{1,3}$"));
    return domain.match(text).hasMatch() || ipv4.match(text).hasMatch();
}

// Clears the test slot however the test ends.
struct TestSlotGuard {
    ~TestSlotGuard() { ProxyHttpOverrides::setTestProxy(std::nullopt); }
};

} // namespace proxy_settings_logic_impl

namespace proxy_settings {

using namespace proxy_settings_logic_impl;

Fields splitStored(const QString& stored) {
    if (stored.isEmpty()) return {};
    const QStringList parts = stored.split(QLatin1Char(':'));
    if (parts.size() != 2) return {};
    return {parts[0], parts[1]};
}

std::optional<QString> hostError(const QString& host) {
    if (host.trimmed().isEmpty()) return S::of().proxy_domain_empty();
    if (!looksLikeHost(host)) return S::of().proxy_domain_wrong();
    return std::nullopt;
}

std::optional<QString> portError(const QString& port) {
    const QString p = port.trimmed();
    if (p.isEmpty()) return S::of().proxy_port_empty();
    bool ok = false;
    // toInt() clears ok for text that is no number or does not fit an int, so the range check does
    // not rest on n alone.
    const int n = p.toInt(&ok);
    if (!ok || n < 1 || n > 65535) return S::of().proxy_port_wrong();
    return std::nullopt;
}

std::optional<QString> save(bool on, const QString& host, const QString& port, const QString& storedAtOpen) {
    std::optional<QString> value;
    if (on) value = host.trimmed() + QLatin1Char(':') + port.trimmed();
    ServerHostConfig::setServerProxy(value);
    if (!value || value->isEmpty()) {
        // Turning the proxy off is worth a toast when one was stored at opening; off before and
        // off now gives none.
        if (!storedAtOpen.isEmpty()) return S::of().proxy_cancel_success();
        return std::nullopt;
    }
    return S::of().proxy_save_success();
}

// The strings come by value because the coroutine outlives the caller's expression: references
// could dangle after the first co_await.
QCoro::Task<bool> test(QString host, QString port) {
    TestSlotGuard guard;
    ProxyHttpOverrides::setTestProxy(host.trimmed() + QLatin1Char(':') + port.trimmed());
    std::shared_ptr<QNetworkAccessManager> nam = ProxyHttpOverrides::createHttpClient();
    // Emptied before the first co_await, so other code that runs during the wait does not find the
    // test proxy. The guard covers an exception before this line.
    ProxyHttpOverrides::setTestProxy(std::nullopt);
    const auto& apiHost = RequestEnvironment::instance().apiHost;
    QString base = apiHost ? apiHost() : ServerHostConfig::getCurrentHost();
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    co_await QCoro::sleepFor(std::chrono::milliseconds(kTestPauseMs));
    QNetworkRequest request(QUrl(base + QStringLiteral("clientweb/currencylist")));
    request.setTransferTimeout(kTestTimeoutMs);
    // Declared after nam, so the reply is destroyed first, while its manager still exists.
    std::unique_ptr<QNetworkReply> reply(co_await nam->get(request));
    if (!reply) co_return false;
    // Without an HTTP answer the attribute is missing and toInt() gives 0, which counts as a
    // failure.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    co_return reply->error() == QNetworkReply::NoError&& status >= 200 && status <= 299;
}

} // namespace proxy_settings
