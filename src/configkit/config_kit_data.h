#pragma once

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

// A value of the wrong JSON type in the remote configuration document: the whole pull fails.
class ConfigKitFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The version window shared by the notice and the new-version record.
struct BaseConfigKitSubConfig {
    int minVersionCode = -1; // below 0: no lower bound
    int maxVersionCode = -1; // 0 or less: no upper bound

    bool inWindow(int versionCode) const;
};

struct ConfigKitNotice : BaseConfigKitSubConfig {
    QString noticeId;
    qint64 startTime = 0; // seconds since the epoch, inclusive
    qint64 endTime = 0;   // inclusive
    QString title;
    QString content;
    int maxShowCount = 1;
    std::optional<QString> gotoUrl;
    std::optional<QString> gotoTitle;

    // None for an empty object or one without the five required keys; throws
    // ConfigKitFormatError for a value of the wrong type.
    static std::optional<ConfigKitNotice> fromJson(const nlohmann::ordered_json& map);

    bool isEnable(int versionCode) const;
    QString getShowCountKey() const;
    int showCount() const;
    void markShow() const;
};

struct UpgradeVersionInfo : BaseConfigKitSubConfig {
    std::optional<QString> title;
    QString versionName;
    int versionCode = -1;
    QStringList changeLogs;
    std::optional<QString> downloadUrl;
    std::optional<QMap<QString, QString>> marketUrls;

    static constexpr const char* kMarketMark = "vedave";

    static std::optional<UpgradeVersionInfo> fromJson(const nlohmann::ordered_json& map);
    // marketUrls["vedave"] when present, else downloadUrl.
    std::optional<QString> getDownloadUrl() const;
};

// The remote configuration document.
struct ConfigKitData {
    // A given poll interval (milliseconds) is kept within these bounds.
    static constexpr qint64 kMinIntervalMs = 10 * 60 * 1000LL;
    static constexpr qint64 kMaxIntervalMs = 7 * 24 * 3600 * 1000LL;
    // Backup addresses kept from one document; the rest are dropped.
    static constexpr int kMaxBackupUrls = 16;

    std::optional<QStringList> apiHost;
    std::optional<QStringList> overseasHost;
    std::optional<QString> resHost;
    qint64 hopsaInterval = -1; // -1 when the document gives none
    std::optional<QStringList> hopsaUrls;
    std::optional<UpgradeVersionInfo> version;
    std::optional<ConfigKitNotice> notice;

    // None for an empty object; throws ConfigKitFormatError for a value of the wrong type.
    static std::optional<ConfigKitData> fromJson(const nlohmann::ordered_json& map);

    bool canUpgrade(int versionCode) const;
    bool hasNotice(int versionCode) const;
};

// Settings keys of the remote configuration.
namespace configkit_keys {
inline constexpr const char* kRequestInterval = "configkit_request_interval";
inline constexpr const char* kCurUrl = "configkit_cur_url4";
inline constexpr const char* kAllUrls = "configkit_all_urls";
inline constexpr const char* kNoticeCountPrefix = "configkit_notice_count_";
// "configkit_ignore_version_<code>": 1 once the user declined that version.
QString ignoreVersionKey(int versionCode);
} // namespace configkit_keys
