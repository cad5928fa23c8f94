/*
 * Turns the configuration JSON into typed records and decides whether a notice or new version
 * applies to an installed build. The small readers at the top set the policy: a value of the wrong
 * type throws with its key, which rejects the whole document, though change-log lines and market
 * addresses are read leniently. The document's fromJson() calls those of the notice and the
 * version, which give none when a required key is missing. Whether a notice may show also depends
 * on the clock and on a count kept in the key-value store.
 */
#include "configkit/config_kit_data.h"

#include "utils/clock.h"
#include "utils/kv.h"
#include "utils/log_categories.h"

#include <algorithm>

#include <limits>

namespace config_kit_data_impl {

using Json = nlohmann::ordered_json;

// Marked noreturn so that the readers can carry on after a failed check without a return of their
// own.
[[noreturn]] void wrongType(const char* key, const char* want) {
    throw ConfigKitFormatError(std::string("configuration document: \"") + key + "\" is not " + want);
}

// Null means the key is absent, which differs from a key holding JSON null. The pointer refers
// into the map and is valid only while the map lives unchanged.
const Json* field(const Json& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}

qint64 integerOf(const Json& v, const char* key) {
    if (!v.is_number_integer()) wrongType(key, "an integer");
    // The JSON library keeps non-negative parsed integers as unsigned, so a value above
    // 9223372036854775807 has to be caught before the conversion would make it negative.
    if (v.is_number_unsigned() && v.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
        wrongType(key, "an integer in range");
    return v.get<qint64>();
}

int intOf(const Json& v, const char* key) {
    const qint64 n = integerOf(v, key);
    // Without this check 2147483648 would wrap to -2147483648, and a negative bound means no bound
    // in inWindow().
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) wrongType(key, "a 32-bit integer");
    return int(n);
}

QString stringOf(const Json& v, const char* key) {
    if (!v.is_string()) wrongType(key, "a string");
    return QString::fromStdString(v.get<std::string>());
}

// An integer or null; absent or null give the default.
int optionalInt(const Json& map, const char* key, int def) {
    const Json* v = field(map, key);
    if (!v || v->is_null()) return def;
    return intOf(*v, key);
}

std::optional<QString> optionalString(const Json& map, const char* key) {
    const Json* v = field(map, key);
    if (!v || v->is_null()) return std::nullopt;
    return stringOf(*v, key);
}

// Absent gives none and an empty array gives an empty list. Unlike in the readers above, JSON null
// is a type error here.
std::optional<QStringList> optionalStringList(const Json& map, const char* key) {
    const Json* v = field(map, key);
    if (!v) return std::nullopt;
    if (!v->is_array()) wrongType(key, "an array");
    QStringList out;
    for (const Json& e : *v)
        out << stringOf(e, key);
    return out;
}

// A line of text; anything else gives no text.
QString textForm(const Json& v) {
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    return {};
}

void readWindow(const Json& map, BaseConfigKitSubConfig& w) {
    w.minVersionCode = optionalInt(map, "minVersionCode", -1);
    w.maxVersionCode = optionalInt(map, "maxVersionCode", -1);
}

} // namespace config_kit_data_impl

using namespace config_kit_data_impl;

QString configkit_keys::ignoreVersionKey(int versionCode) {
    return QStringLiteral("configkit_ignore_version_") + QString::number(versionCode);
}

// Both bounds are inclusive: with 100 and 120, builds 100 and 120 are in and 121 is out. With 100
// and 0 every build from 100 up is in.
bool BaseConfigKitSubConfig::inWindow(int versionCode) const {
    return (minVersionCode < 0 || versionCode >= minVersionCode) &&
           (maxVersionCode < 1 || versionCode <= maxVersionCode);
}

std::optional<ConfigKitNotice> ConfigKitNotice::fromJson(const Json& map) {
    if (!map.is_object()) wrongType("notice", "an object");
    // Only presence is tested. A missing title drops just the notice, while a title of null passes
    // this loop and then throws in stringOf().
    for (const char* key : {"noticeId", "title", "content", "startTime", "endTime"}) {
        if (!field(map, key)) return std::nullopt;
    }
    ConfigKitNotice n;
    n.noticeId = stringOf(map.at("noticeId"), "noticeId");
    n.title = stringOf(map.at("title"), "title");
    n.content = stringOf(map.at("content"), "content");
    n.startTime = integerOf(map.at("startTime"), "startTime");
    n.endTime = integerOf(map.at("endTime"), "endTime");
    readWindow(map, n);
    n.maxShowCount = optionalInt(map, "maxShowCount", 1);
    n.gotoTitle = optionalString(map, "gotoTitle");
    n.gotoUrl = optionalString(map, "gotoUrl");
    return n;
}

bool ConfigKitNotice::isEnable(int versionCode) const {
    // The clock is read in seconds because startTime and endTime are in seconds. A maxShowCount of
    // 0 means the notice is not shown at all.
    const qint64 now = Clock::nowSeconds();
    return inWindow(versionCode) && now >= startTime && now <= endTime && showCount() < maxShowCount;
}

// The count belongs to the id, so changed text under the same id keeps its count, and a new id
// starts from 0.
QString ConfigKitNotice::getShowCountKey() const {
    return QString::fromLatin1(configkit_keys::kNoticeCountPrefix) + noticeId;
}

int ConfigKitNotice::showCount() const { return int(KV::getSysInt(getShowCountKey()).value_or(0)); }

void ConfigKitNotice::markShow() const { KV::saveSysInt(getShowCountKey(), showCount() + 1); }

std::optional<UpgradeVersionInfo> UpgradeVersionInfo::fromJson(const Json& map) {
    if (!map.is_object()) wrongType("version", "an object");
    for (const char* key : {"versionName", "versionCode", "changeLogs"}) {
        if (!field(map, key)) return std::nullopt;
    }
    // One of the two download sources is enough for a usable record.
    if (!field(map, "downloadUrl") && !field(map, "marketUrls")) return std::nullopt;
    UpgradeVersionInfo v;
    // The keys are present by now but may hold null. A null versionCode becomes -1, which
    // canUpgrade() never finds newer than a build numbered 0 or above.
    v.versionName = optionalString(map, "versionName").value_or(QString());
    v.versionCode = optionalInt(map, "versionCode", -1);
    // Anything but an array leaves the log empty. An entry that is not text becomes an empty line,
    // so the other lines keep their positions.
    if (const Json& logs = map.at("changeLogs"); logs.is_array()) {
        for (const Json& line : logs)
            v.changeLogs << textForm(line);
    }
    v.downloadUrl = optionalString(map, "downloadUrl");
    if (const Json* market = field(map, "marketUrls")) {
        if (!market->is_object()) wrongType("marketUrls", "an object");
        QMap<QString, QString> urls;
        for (const auto& [mark, url] : market->items()) {
            // An entry that is not text is skipped, so getDownloadUrl() falls back to downloadUrl
            // if it was the one wanted.
            if (url.is_string())
                urls.insert(QString::fromStdString(mark), QString::fromStdString(url.get<std::string>()));
        }
        v.marketUrls = urls;
    }
    v.title = optionalString(map, "title");
    readWindow(map, v);
    return v;
}

std::optional<QString> UpgradeVersionInfo::getDownloadUrl() const {
    const QString mark = QString::fromLatin1(kMarketMark);
    if (marketUrls && marketUrls->contains(mark)) return marketUrls->value(mark);
    return downloadUrl;
}

std::optional<ConfigKitData> ConfigKitData::fromJson(const Json& map) {
    if (!map.is_object()) wrongType("document", "an object");
    // To the request loop an empty object counts as no answer, so the next backup address is
    // tried.
    if (map.empty()) return std::nullopt;
    ConfigKitData d;
    if (const Json* v = field(map, "hopsaInterval"); v && !v->is_null()) {
        if (!v->is_number_integer()) wrongType("hopsaInterval", "an integer");
        // A huge value would mean never again, a negative one every start.
        const qint64 given = v->is_number_unsigned() && v->get<quint64>() > quint64(std::numeric_limits<qint64>::max())
                                 ? std::numeric_limits<qint64>::max()
                                 : v->get<qint64>();
        // An interval out of bounds is pulled in, not refused: 1000 and -5 both become 600000, and
        // a number too large for qint64 is first cut to its maximum and then to 604800000.
        d.hopsaInterval = std::clamp(given, kMinIntervalMs, kMaxIntervalMs);
        if (d.hopsaInterval != given)
            qCWarning(lcNet) << "remote configuration: poll interval" << given << "ms taken as" << d.hopsaInterval;
    }
    d.apiHost = optionalStringList(map, "apiHost");
    d.overseasHost = optionalStringList(map, "overseasHost");
    d.resHost = optionalString(map, "resHost");
    d.hopsaUrls = optionalStringList(map, "hopsaUrls");
    // Notice and version are read only from the "windows" section, while hosts, interval and
    // backup addresses come from the top level.
    if (const Json* platform = field(map, "windows")) {
        if (!platform->is_object()) wrongType("windows", "an object");
        // JSON null is treated like an absent notice here, because ConfigKitNotice::fromJson()
        // would throw for it.
        if (const Json* n = field(*platform, "notice"); n && !n->is_null()) d.notice = ConfigKitNotice::fromJson(*n);
        if (const Json* v = field(*platform, "version"); v && !v->is_null())
            d.version = UpgradeVersionInfo::fromJson(*v);
    }
    return d;
}

// The offer must be strictly newer, and the installed build must lie in its window. The leading
// test also keeps an absent version from being dereferenced.
bool ConfigKitData::canUpgrade(int versionCode) const {
    return version && versionCode < version->versionCode && version->inWindow(versionCode);
}

bool ConfigKitData::hasNotice(int versionCode) const { return notice && notice->isEnable(versionCode); }
