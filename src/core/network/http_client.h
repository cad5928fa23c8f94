#pragma once

#include <QtCore/QString>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// One HTTP client: the network access manager with its base address and time-out.
struct HttpClient {
    std::shared_ptr<QNetworkAccessManager> nam;
    QString baseUrl; // ends with "/"
    int timeoutSec = 25;
    QString proxy;            // "host:port" or empty for a direct connection
    bool hostAllowed = false; // https, or http to a loopback address
    QString refusal;          // why the host was refused

    static std::shared_ptr<HttpClient> build(int timeoutSec);
};

// Every HTTP client of the program is created here, so one proxy rule covers all of them.
class ProxyHttpOverrides {
public:
    static std::shared_ptr<QNetworkAccessManager> createHttpClient(QString* usedProxy = nullptr);

    // The proxy settings page tries a proxy on one connection: the next client takes it and
    // empties the slot.
    static void setTestProxy(const std::optional<QString>& hostPort);
    static std::optional<QString> testProxy();
};

// The shared client of all ordinary calls: built on first use, dropped when the region, the
// host or the proxy change so that the next call builds a new one.
class SharedHttpClient {
public:
    static constexpr int kDefaultTimeoutSec = 25;
    static std::shared_ptr<HttpClient> get();
    static void drop();
    static int buildCount(); // how many shared clients were built so far (tests)
    // How many times the shared client was dropped: clients of their own rebuild when it moved.
    static int dropCount();
};

// Only https hosts are used, and http only for loopback addresses.
bool isAllowedApiHost(const QString& url, QString* why = nullptr);
