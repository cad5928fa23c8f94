#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <optional>

// One API host the labs page offers.
struct Host {
    QString label;
    QString address;
};

class AbsLocationHostConfig {
public:
    virtual ~AbsLocationHostConfig() = default;
};

// The API hosts of one region. The chosen host (picked by the user) wins over the configured
// host (delivered by the remote configuration), which wins over the region's default. Hosts are
// base addresses ending in "/". Only https hosts (plain http to loopback) are taken: others are
// refused when saved and ignored, with a log line, when read.
class LocationHostConfig : public AbsLocationHostConfig {
public:
    LocationHostConfig(QString name, QString defaultHost, QStringList hostOptions);

    const QString& name() const { return _name; }
    const QString& defaultHost() const { return _defaultHost; }
    const QStringList& hostOptions() const { return _hostOptions; }

    QString getCurrentHost();
    QString getConfigHost();
    QString getSelectHost();
    // Both return false, storing nothing, for a host that is not allowed (an empty chosen host
    // clears the choice).
    bool saveSelectHost(const QString& host);
    bool saveConfigHost(const QString& host);

    QString selectKey() const;
    QString configKey() const;

private:
    QString _name;
    std::optional<QString> _configHost;
    std::optional<QString> _selectHost;
    QString _defaultHost;
    QStringList _hostOptions;
};

// API hosts of the current region, the resource host and the proxy text. Values are read from
// the settings store once and kept for the run.
class ServerHostConfig {
public:
    static QString getCurrentHost();
    static QString getSelectHost();
    static QList<Host> getSelectHostList();
    // Stores the chosen host of the current region and drops the shared HTTP client.
    static bool updateSelectHost(const QString& host);
    // Hosts from the remote configuration; the shared client is kept.
    static bool updateConfigHost(const QString& host);
    static bool updateOverSeasConfigHost(const QString& host);

    static QString getResUrl(const QString& path);
    static QString getResHost();
    static bool updateResHost(const QString& host);

    // "host:port", empty for no proxy.
    static QString getServerProxy();
    // Stores the proxy text (an empty text removes it) and drops the shared HTTP client.
    static void setServerProxy(const std::optional<QString>& text);

    static LocationHostConfig& mainland();
    static LocationHostConfig& overseas();
    static LocationHostConfig& current();

    // The built-in hosts of the installation's configuration.
    static QString builtInMainlandHost();
    static QString builtInMainlandAltHost();
    static QString builtInOverseasHost();
    static QString builtInResHost();

    // Tests: forget every kept value, as after a restart.
    static void resetForTest();
};
