#pragma once

#include <QtCore/QString>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// The HTTP proxy of every request: the stored "host:port", its check on Save and a one-off test.
namespace proxy_settings {

struct Fields {
    QString host;
    QString port;
};
// The stored value split at ":" into exactly two parts; empty fields otherwise.
Fields splitStored(const QString& stored);

// The message under the field, none when it passes. The host is checked as typed (not trimmed).
std::optional<QString> hostError(const QString& host);
// Empty, or a number outside 1-65535 (which the request layer would drop and connect directly).
std::optional<QString> portError(const QString& port);

// Stores the proxy (none while off) and gives the toast to show, if any.
std::optional<QString> save(bool on, const QString& host, const QString& port, const QString& storedAtOpen);

inline constexpr int kTestTimeoutMs = 5000;
inline constexpr int kTestPauseMs = 300;
// A bare GET "clientweb/currencylist" of the current host through the typed proxy on a client of
// its own; true for a 2xx answer. The shared client is left alone.
QCoro::Task<bool> test(QString host, QString port);

} // namespace proxy_settings
