#pragma once

#include <QtCore/QString>
#include <optional>
#include <utility>

class QNetworkProxy;

// The proxy text ("host:port") of the proxy settings page and the network proxy made from it.
namespace proxy_setting {

// The trimmed host and port joined by ":"; none when both are empty.
std::optional<QString> join(const QString& host, const QString& port);
// The two fields of a stored text with exactly two parts; none otherwise.
std::optional<std::pair<QString, QString>> split(const QString& text);
// An HTTP proxy for "host:port" with a port from 1 to 65535; none for an empty or malformed text
// (a malformed text is logged).
std::optional<QNetworkProxy> toNetworkProxy(const QString& text);
// The proxy of the stored setting, or QNetworkProxy::NoProxy.
QNetworkProxy currentProxy();

} // namespace proxy_setting
