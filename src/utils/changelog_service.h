#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <optional>

struct ChangelogItem {
    QString content;
    std::optional<QStringList> platforms;
};

struct ArticleInfo {
    QString title;
    QString url;
    std::optional<QStringList> platforms;

    // Throws std::runtime_error when "title" or "url" is not a string.
    static ArticleInfo fromJson(const nlohmann::ordered_json& json);
};

// The change log of this version in one locale, for one platform.
struct VersionLog {
    std::optional<QString> description;
    QList<ChangelogItem> newFeatures;
    QList<ChangelogItem> bugFixes;
    QList<ChangelogItem> improvements;
    QList<ArticleInfo> articles;

    // Throws std::runtime_error for a value of the wrong type.
    static VersionLog fromJson(const nlohmann::ordered_json& json, const QString& locale, const QString& platform);

    // The locale "description" has: the asked one, else "en", else its first; decided on
    // "description" alone.
    static QString _getAvailableLocale(const nlohmann::ordered_json& json, const QString& locale);
    static std::optional<QString> _parseDescription(const nlohmann::ordered_json& entries, const QString& platform);
    static QList<ChangelogItem> _parseChangelogItems(const nlohmann::ordered_json& entries, const QString& platform);
    static QList<ArticleInfo> _parseArticles(const nlohmann::ordered_json& entries, const QString& platform);
    // Kept when the list is absent or empty or holds the platform name (lower-cased).
    static bool isForPlatform(const std::optional<QStringList>& platforms, const QString& platform);
};

// Reads the change-log asset of the program.
class ChangelogService {
public:
    static constexpr const char* kAssetPath = ":/assets/version_logs.json";
    static constexpr const char* kPlatform = "windows";

    // The log of a locale name ("en", "zh_CN", ...) for this platform; none, with a log line, when
    // the asset cannot be read or is malformed.
    static QCoro::Task<std::optional<VersionLog>> getVersionLog(QString locale);
    static std::optional<VersionLog> readVersionLog(const QString& locale, const QString& assetPath = kAssetPath);
};
