/*
 * Downloads a JSON configuration document and spreads its values over the host settings and the
 * key-value store. pull() is the entry point: it asks the time gate, lets _doHttpRequest() walk
 * from the start address through the stored backups, and applies the parsed result. What one pull
 * stores, namely the address that answered, the backup list and the interval, steers the next one.
 * Exceptions thrown below pull() after the gate check end in its catch block and become an empty
 * result.
 */
#include "configkit/config_kit.h"

#include "core/global/host_rules.h"
#include "core/network/http_client.h"
#include "core/server_host_config.h"
#include "utils/app_config.h"
#include "utils/device_info_compat.h"
#include "utils/json_input.h"
#include "utils/kv.h"
#include "utils/log_categories.h"
#include "utils/time_gates.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <qcoro/qcoronetworkreply.h>

#include <algorithm>

namespace config_kit_impl {

using Json = nlohmann::ordered_json;

// Asked before a request, before an address is stored and again when the stored list is loaded, so
// a list saved earlier is still held to the present rules.
bool mayFetch(const QString& url) {
    if (host_rules::isAllowedHost(url)) return true;
    qCWarning(lcNet).noquote() << "remote configuration: address refused (https only, http for loopback):" << url;
    return false;
}

} // namespace config_kit_impl

using namespace config_kit_impl;

ConfigKit::ConfigKit() = default;
ConfigKit::~ConfigKit() = default;

QString ConfigKit::builtInUrl() {
    const QStringList urls = AppConfig::stringList("hopsa.urls");
    return urls.isEmpty() ? QString() : urls.first();
}

QString ConfigKit::_getRequestUrl() {
    const QString def = builtInUrl();
    return KV::getSysString(QString::fromLatin1(configkit_keys::kCurUrl), {.def = def}).value_or(def);
}

QString ConfigKit::userAgent() {
    const PackageInfo& p = DeviceInfoCompat::instance().packageInfo;
    return QStringLiteral("Qt/") + QString::fromLatin1(qVersion()) + QStringLiteral(";Zelvo/") + p.version +
           QStringLiteral("(") + p.buildNumber + QStringLiteral(");Platform/windows;");
}

int ConfigKit::installedVersionCode() {
    bool ok = false;
    const int code = DeviceInfoCompat::instance().packageInfo.buildNumber.toInt(&ok);
    // Thrown rather than returning the 0 that toInt() gives on failure, because 0 would be
    // compared with version windows as if it were a real build. pull() catches it.
    if (!ok) throw ConfigKitFormatError("the installed version code is not a number");
    return code;
}

QStringList ConfigKit::loadBackupUrls() {
    QStringList out;
    const QString text = KV::getSysString(QString::fromLatin1(configkit_keys::kAllUrls)).value_or(QString());
    if (text.isEmpty()) return out;
    const Json list = json_input::parse(text.toUtf8(), "remote configuration backup addresses");
    if (list.is_discarded() || !list.is_array()) {
        qCWarning(lcNet) << "remote configuration: the stored backup addresses are not a JSON array, ignored";
        return out;
    }
    for (const Json& e : list) {
        // The cap counts accepted addresses, so refused or non-text entries do not use up a place.
        if (out.size() >= ConfigKitData::kMaxBackupUrls) break;
        if (!e.is_string()) continue;
        const QString url = QString::fromStdString(e.get<std::string>());
        if (mayFetch(url)) out << url;
    }
    return out;
}

QCoro::Task<std::optional<ConfigKitData>> ConfigKit::pull() {
    using namespace configkit_keys;
    // With no stored interval, or a stored -1 from a document that gave none, the gate is not
    // asked and the pull goes ahead.
    const qint64 interval = KV::getSysInt(QString::fromLatin1(kRequestInterval)).value_or(-1);
    if (interval > 0 && !gateOpenWithin(gates::remoteConfig, interval)) co_return std::nullopt;
    try {
        std::optional<ConfigKitData> doc = co_await _doHttpRequest();
        if (!doc) co_return std::nullopt;
        // Parsing is finished by now, so a malformed document has changed no host. Only the first
        // entry of a list is used, and an absent or empty list leaves the current host alone.
        if (doc->apiHost && !doc->apiHost->isEmpty()) ServerHostConfig::updateConfigHost(doc->apiHost->first());
        if (doc->overseasHost && !doc->overseasHost->isEmpty())
            ServerHostConfig::updateOverSeasConfigHost(doc->overseasHost->first());
        if (doc->resHost && !doc->resHost->isEmpty()) ServerHostConfig::updateResHost(*doc->resHost);

        const int code = installedVersionCode();
        // The caller sees a version only if it applies to this build. With build 120 installed, an
        // offer of 125 whose minVersionCode is 121 is dropped here.
        if (!doc->canUpgrade(code)) doc->version.reset();
        // The check has to come before markShow(), which raises the stored count: with
        // maxShowCount 1, asking hasNotice() again afterwards gives false. A notice left in the
        // result is therefore already counted as shown.
        if (doc->hasNotice(code))
            doc->notice->markShow();
        else
            doc->notice.reset();

        if (doc->hopsaUrls && !doc->hopsaUrls->isEmpty()) {
            Json kept = Json::array();
            // Only the first few are looked at, so a long list costs neither time nor log lines.
            const qsizetype looked = std::min<qsizetype>(doc->hopsaUrls->size(), 4 * ConfigKitData::kMaxBackupUrls);
            // With a cap of 16, at most 64 entries are looked at. If a document lists 70 and 10 of
            // the first 64 are accepted, the log says 10 of 70.
            for (qsizetype i = 0; i < looked && kept.size() < size_t(ConfigKitData::kMaxBackupUrls); ++i) {
                if (mayFetch(doc->hopsaUrls->at(i))) kept.push_back(doc->hopsaUrls->at(i).toStdString());
            }
            if (doc->hopsaUrls->size() > qsizetype(kept.size()))
                qCWarning(lcNet) << "remote configuration: kept" << kept.size() << "of" << doc->hopsaUrls->size()
                                 << "backup addresses";
            // When no address is accepted, the list stored earlier stays in place.
            if (!kept.empty()) KV::saveSysString(QString::fromLatin1(kAllUrls), QString::fromStdString(kept.dump()));
        }
        // Interval and stamp are written last, so a pull that failed before this point does not
        // start a new waiting period.
        KV::saveSysInt(QString::fromLatin1(kRequestInterval), doc->hopsaInterval);
        gateStamp(gates::remoteConfig);
        co_return doc;
    } catch (const std::exception& e) {
        qCWarning(lcNet).noquote() << "remote configuration: refused:" << e.what();
    }
    co_return std::nullopt;
}

// Tries addresses in turn until one yields a document. A failed transfer, a status other than 200
// or an empty JSON object moves on to the next address, while a malformed body throws and ends the
// walk.
QCoro::Task<std::optional<ConfigKitData>> ConfigKit::_doHttpRequest() {
    const QString start = _getRequestUrl();
    QString url = start;
    // Loaded only once the first address has failed or been refused, so a normal pull never reads
    // the list.
    std::optional<QStringList> backups;
    int attempt = 0;
    while (attempt < kMaxAttempts) {
        // A refused start address is passed over without a request; the loaded list holds only
        // addresses that may be fetched.
        if (mayFetch(url)) {
            // Only real requests count towards kMaxAttempts; passing over a refused start address
            // costs no attempt.
            ++attempt;
            std::optional<ConfigKitData> doc = co_await _doHttpRequestOnce(url, attempt);
            if (doc) {
                // A backup that answered becomes the start address of the next pull.
                if (url != start) KV::saveSysString(QString::fromLatin1(configkit_keys::kCurUrl), url);
                co_return doc;
            }
        }
        if (!backups) backups = loadBackupUrls();
        if (backups->isEmpty()) co_return std::nullopt;
        // An address outside the list leads to its first entry, and the last entry wraps round.
        // With backups A and B, starting at S asks S, A, B; starting at B asks B, A, B and then
        // stops at three attempts.
        const qsizetype at = backups->indexOf(url);
        const QString next = at < 0 ? backups->first() : backups->at((at + 1) % backups->size());
        // Happens when the list holds just the address that has failed, so there is nowhere else
        // to go.
        if (next == url) co_return std::nullopt;
        url = next;
    }
    co_return std::nullopt;
}

// The address is taken by value because a coroutine keeps its own copy in its frame; a reference
// could dangle once the task is suspended.
QCoro::Task<std::optional<ConfigKitData>> ConfigKit::_doHttpRequestOnce(QString url, int retryCount) {
    Q_UNUSED(retryCount);
    if (url.isEmpty()) co_return std::nullopt;
    // Created at the first request and reused by the later attempts of the same object.
    if (!_nam) _nam = ProxyHttpOverrides::createHttpClient();
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(kTimeoutMs);
    const QByteArray agent = userAgent().toUtf8();
    request.setRawHeader("user-agent", agent);
    // QPointer turns null if the reply is destroyed while the coroutine is suspended, which the
    // check after the await relies on.
    QPointer<QNetworkReply> reply = _nam->get(request);
    co_await reply.data();
    if (!reply) co_return std::nullopt;
    // Without an HTTP status the attribute converts to 0, which the test for 200 below also
    // rejects. Status, error and body are all taken before the reply is scheduled for deletion.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool failed = reply->error() != QNetworkReply::NoError;
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    if (failed || status != 200) co_return std::nullopt;
    const Json json = json_input::parse(body, "remote configuration");
    if (json.is_discarded() || !json.is_object()) throw ConfigKitFormatError("the document is not a JSON object");
    co_return ConfigKitData::fromJson(json);
}
