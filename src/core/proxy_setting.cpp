/*
 * Converts between the two fields of the proxy settings, the stored "host:port" text and a
 * QNetworkProxy. currentProxy reads the stored text on each call and falls back to a direct
 * connection.
 */
#include "core/proxy_setting.h"

#include "core/server_host_config.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>
#include <QtCore/QStringList>
#include <QtNetwork/QNetworkProxy>

namespace proxy_setting {

std::optional<QString> join(const QString& host, const QString& port) {
    const QString h = host.trimmed();
    const QString p = port.trimmed();
    if (h.isEmpty() && p.isEmpty()) return std::nullopt;
    // One empty field is kept: "abc" without a port gives "abc:", which toNetworkProxy later
    // refuses.
    return h + QLatin1Char(':') + p;
}

std::optional<std::pair<QString, QString>> split(const QString& text) {
    // An IPv6 address has colons of its own, so it gives more than two parts and none is returned.
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 2) return std::nullopt;
    return std::make_pair(parts.at(0), parts.at(1));
}

std::optional<QNetworkProxy> toNetworkProxy(const QString& text) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    const auto fields = split(text.trimmed());
    bool ok = false;
    // Without two fields ok stays false, so the test below refuses the text whatever the port
    // value.
    const int port = fields ? fields->second.trimmed().toInt(&ok) : 0;
    if (!fields || fields->first.trimmed().isEmpty() || !ok || port < 1 || port > 65535) {
        qCWarning(lcNet) << "proxy setting is not host:port, ignored";
        return std::nullopt;
    }
    return QNetworkProxy(QNetworkProxy::HttpProxy, fields->first.trimmed(), quint16(port));
}

QNetworkProxy currentProxy() {
    return toNetworkProxy(ServerHostConfig::getServerProxy()).value_or(QNetworkProxy(QNetworkProxy::NoProxy));
}

} // namespace proxy_setting
