#pragma once

#include "configkit/config_kit_data.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QNetworkAccessManager;

// Fetches the remote configuration document and applies it: hosts, poll interval, backup
// addresses, notice counts. Holds nothing between pulls: make one per pull. Only addresses that
// host_rules::isAllowedHost takes are fetched or stored.
class ConfigKit {
public:
    static constexpr int kTimeoutMs = 8000;
    static constexpr int kMaxAttempts = 3;

    ConfigKit();
    ~ConfigKit();

    // The applied document; none when the poll interval has not passed, no address answered, or
    // the document was malformed.
    QCoro::Task<std::optional<ConfigKitData>> pull();

    QCoro::Task<std::optional<ConfigKitData>> _doHttpRequest();
    QCoro::Task<std::optional<ConfigKitData>> _doHttpRequestOnce(QString url, int retryCount);
    // The stored "configkit_cur_url4", else the built-in document address.
    static QString _getRequestUrl();
    // The first of the configuration's "hopsa.urls".
    static QString builtInUrl();
    // "Qt/<version>;Zelvo/<name>(<code>);Platform/windows;"
    static QString userAgent();

private:
    // The stored backup addresses that may be fetched.
    static QStringList loadBackupUrls();
    static int installedVersionCode();

    std::shared_ptr<QNetworkAccessManager> _nam;
};
