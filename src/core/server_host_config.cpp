/*
 * Decides which API host, resource host and proxy the program uses. Each region has a
 * LocationHostConfig, in which the user's chosen host goes before the configured one and that
 * before the default; ServerHostConfig picks the region and forwards to it. Values are read from
 * KV on first use and then kept in memory, and the save methods update both places. Hosts from the
 * configuration document or the store have to pass host_rules::isAllowedHost, otherwise a fallback
 * takes their place.
 */
#include "core/server_host_config.h"

#include "core/global/host_rules.h"
#include "utils/app_config.h"
#include "utils/core_ports.h"
#include "utils/image_host_config.h"
#include "utils/kv.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>
#include <memory>

namespace server_host_config_impl {

const char* const kApiHostKey = "api_host";
const char* const kResHostKey = "configkit_res_host";
const char* const kProxyKey = "server_proxy";

// A host from the configuration document: normalised, or the fallback when it is not allowed.
QString configuredHost(const char* path, const QString& fallback) {
    const QString host = host_rules::withSlash(AppConfig::string(path).trimmed());
    if (host_rules::isAllowedHost(host)) return host;
    qCWarning(lcNet) << "configuration host refused (https only, http for loopback):" << path;
    return fallback;
}

// Values kept for the whole program; an unset member means "not read yet". For proxy, a set but
// empty text means that it was read and there is none.
struct Kept {
    std::unique_ptr<LocationHostConfig> mainland;
    std::unique_ptr<LocationHostConfig> overseas;
    std::optional<QString> resHost;
    std::optional<QString> proxy;
};

Kept& kept() {
    static Kept k;
    return k;
}

} // namespace server_host_config_impl

using namespace server_host_config_impl;

// ---- LocationHostConfig

LocationHostConfig::LocationHostConfig(QString name, QString defaultHost, QStringList hostOptions)
    : _name(std::move(name)), _defaultHost(std::move(defaultHost)), _hostOptions(std::move(hostOptions)) {}

// The mainland config has an empty name, so its key is "select_api_host", while overseas gives
// "overseasselect_api_host". Stored choices are found by these exact texts, so changing them loses
// what users have saved.
QString LocationHostConfig::selectKey() const { return _name + QStringLiteral("select_api_host"); }

QString LocationHostConfig::configKey() const {
    // With the empty mainland name this gives "configkit__api_host", with two underscores.
    return QStringLiteral("configkit_") + _name + QStringLiteral("_api_host");
}

QString LocationHostConfig::getCurrentHost() {
    const QString chosen = getSelectHost();
    return chosen.isEmpty() ? getConfigHost() : chosen;
}

QString LocationHostConfig::getConfigHost() {
    // An empty kept value does not count and leads to a new read from the store.
    if (_configHost && !_configHost->isEmpty()) return *_configHost;
    QString host = host_rules::withSlash(KV::getSysString(configKey(), {.def = _defaultHost}).value_or(_defaultHost));
    if (!host_rules::isAllowedHost(host)) {
        qCWarning(lcNet) << "stored configured host refused, using the default host:" << configKey();
        // The default is kept in memory only; the refused text stays in the store and is judged
        // again after a restart.
        host = _defaultHost;
    }
    _configHost = host;
    return host;
}

QString LocationHostConfig::getSelectHost() {
    // Tests only whether the value is set: an empty text is a valid kept answer, meaning that no
    // host was chosen, and spares a second read.
    if (_selectHost) return *_selectHost;
    QString host = host_rules::withSlash(KV::getSysString(selectKey(), {.def = QString()}).value_or(QString()));
    if (!host.isEmpty() && !host_rules::isAllowedHost(host)) {
        qCWarning(lcNet) << "stored chosen host refused:" << selectKey();
        // Clearing makes getCurrentHost go on to the configured host, as if no choice had been
        // made.
        host.clear();
    }
    _selectHost = host;
    return host;
}

bool LocationHostConfig::saveSelectHost(const QString& host) {
    // An empty host is let through on purpose, as it withdraws the choice and makes the configured
    // host count again.
    if (!host.isEmpty() && !host_rules::isAllowedHost(host)) {
        qCWarning(lcNet) << "chosen host refused (https only, http for loopback)";
        return false;
    }
    _selectHost = host;
    KV::saveSysString(selectKey(), host);
    return true;
}

bool LocationHostConfig::saveConfigHost(const QString& host) {
    // There is no exception for an empty text here, unlike in saveSelectHost. A refused host
    // changes neither memory nor store.
    if (!host_rules::isAllowedHost(host)) {
        qCWarning(lcNet) << "configured host refused (https only, http for loopback)";
        return false;
    }
    _configHost = host;
    KV::saveSysString(configKey(), host);
    return true;
}

// ---- ServerHostConfig

QString ServerHostConfig::builtInMainlandHost() {
    // The built-in default is read once, but configuredHost looks up the configuration document at
    // every call.
    static const QString fallback = host_rules::withSlash(
        QString::fromStdString(AppConfig::builtInDefaults()["api"]["host_cn"].get<std::string>()));
    return configuredHost("api.host_cn", fallback);
}

// If the alternative host is refused, the main mainland host takes its place, so the two can be
// equal.
QString ServerHostConfig::builtInMainlandAltHost() { return configuredHost("api.host_cn_alt", builtInMainlandHost()); }

QString ServerHostConfig::builtInOverseasHost() {
    static const QString fallback = host_rules::withSlash(
        QString::fromStdString(AppConfig::builtInDefaults()["api"]["host_global"].get<std::string>()));
    return configuredHost("api.host_global", fallback);
}

QString ServerHostConfig::builtInResHost() {
    static const QString fallback =
        host_rules::withSlash(QString::fromStdString(AppConfig::builtInDefaults()["resource_host"].get<std::string>()));
    return configuredHost("resource_host", fallback);
}

LocationHostConfig& ServerHostConfig::mainland() {
    Kept& k = kept();
    if (!k.mainland) {
        // The default comes from the configuration document unless the store holds an allowed
        // "api_host", which then replaces it. This is settled once, when the object is made; later
        // changes to either source are not seen by it.
        QString def = builtInMainlandHost();
        if (auto stored = KV::getSysString(kApiHostKey); stored && !stored->isEmpty()) {
            const QString host = host_rules::withSlash(*stored);
            if (host_rules::isAllowedHost(host)) {
                def = host;
            } else {
                qCWarning(lcNet) << "stored api_host refused (https only, http for loopback)";
            }
        }
        k.mainland = std::make_unique<LocationHostConfig>(QString(), def, QStringList{builtInMainlandAltHost(), def});
    }
    return *k.mainland;
}

LocationHostConfig& ServerHostConfig::overseas() {
    Kept& k = kept();
    if (!k.overseas) {
        const QString def = builtInOverseasHost();
        k.overseas = std::make_unique<LocationHostConfig>(QStringLiteral("overseas"), def, QStringList{def});
    }
    return *k.overseas;
}

// The region is asked for at each call, so a switch takes effect at once, and each region keeps
// its own chosen and configured host.
LocationHostConfig& ServerHostConfig::current() { return ImageHostConfig::isOverseas() ? overseas() : mainland(); }

QString ServerHostConfig::getCurrentHost() { return current().getCurrentHost(); }

QString ServerHostConfig::getSelectHost() { return current().getSelectHost(); }

QList<Host> ServerHostConfig::getSelectHostList() {
    QList<Host> out;
    for (const QString& option : current().hostOptions()) {
        QString label = option;
        // Builds a short label by cutting the scheme and all that follows the first dot: a host
        // that begins with "abc." is shown as "client-abc". A host without a dot keeps its whole
        // remainder, including a port or slash.
        const int scheme = label.indexOf(QLatin1String("://"));
        if (scheme >= 0) label = label.mid(scheme + 3);
        const int dot = label.indexOf(QLatin1Char('.'));
        if (dot >= 0) label = label.left(dot);
        out.append(Host{QStringLiteral("client-") + label, option});
    }
    return out;
}

bool ServerHostConfig::updateSelectHost(const QString& host) {
    // The shared client is dropped only after the host was accepted and saved; a refused host
    // leaves the running client alone.
    if (!current().saveSelectHost(host)) return false;
    ports::dropSharedHttpClient();
    return true;
}

// Writes to the mainland config whatever region is current; updateOverSeasConfigHost does the same
// for overseas.
bool ServerHostConfig::updateConfigHost(const QString& host) { return mainland().saveConfigHost(host); }

bool ServerHostConfig::updateOverSeasConfigHost(const QString& host) { return overseas().saveConfigHost(host); }

QString ServerHostConfig::getResHost() {
    Kept& k = kept();
    if (k.resHost) return *k.resHost;
    const QString def = builtInResHost();
    QString host = host_rules::withSlash(KV::getSysString(kResHostKey, {.def = def}).value_or(def));
    if (!host_rules::isAllowedHost(host)) {
        qCWarning(lcNet) << "stored resource host refused, using the default one";
        host = def;
    }
    k.resHost = host;
    return host;
}

// Plain joining with no separator added, so for a host that ends with "/" the path should not
// begin with one.
QString ServerHostConfig::getResUrl(const QString& path) { return getResHost() + path; }

bool ServerHostConfig::updateResHost(const QString& host) {
    if (!host_rules::isAllowedHost(host)) {
        qCWarning(lcNet) << "resource host refused (https only, http for loopback)";
        return false;
    }
    kept().resHost = host;
    KV::saveSysString(kResHostKey, host);
    return true;
}

QString ServerHostConfig::getServerProxy() {
    Kept& k = kept();
    // A missing entry is kept as an empty text, so the store is read only once.
    if (!k.proxy) k.proxy = KV::getSysString(kProxyKey).value_or(QString());
    return *k.proxy;
}

void ServerHostConfig::setServerProxy(const std::optional<QString>& text) {
    const QString value = text.value_or(QString());
    // None and an empty text both delete the entry instead of storing an empty one.
    if (value.isEmpty()) {
        KV::removeSys(kProxyKey);
    } else {
        KV::saveSysString(kProxyKey, value);
    }
    // The new value has to be in place before the drop, so that a client made afterwards reads the
    // new proxy and not the old one.
    kept().proxy = value;
    ports::dropSharedHttpClient();
}

void ServerHostConfig::resetForTest() {
    // Forgets the kept values but leaves the store as it is, so the next call reads it again. The
    // LocationHostConfig objects are destroyed, so references from mainland() or overseas() must
    // not be used past this point.
    kept() = Kept{};
    ImageHostConfig::resetForTest();
}
