/*
 * Turns the change-log asset into a VersionLog for one locale and one platform. readVersionLog
 * loads and parses the bytes, and VersionLog::fromJson then settles on a single locale and reads
 * each section with it, dropping entries meant for other platforms. The parsing helpers signal bad
 * input by throwing through malformed, and readVersionLog is where that ends: it logs the text and
 * returns none. One value of the wrong type therefore costs the whole log, not just its section,
 * while a missing or null section merely comes out empty.
 */
#include "utils/changelog_service.h"
#include "utils/json_input.h"

#include "utils/log_categories.h"

#include <QtCore/QFile>

#include <stdexcept>

namespace changelog_service_impl {

using Json = nlohmann::ordered_json;

[[noreturn]] void malformed(const std::string& what) { throw std::runtime_error("change log: " + what); }

// The key only names the value in the error text; the caller has already looked the value up.
QString text(const Json& v, const char* key) {
    if (!v.is_string()) malformed(std::string("\"") + key + "\" is not a string");
    return QString::fromStdString(v.get<std::string>());
}

// A missing or null list gives none and "[]" gives an empty list; isForPlatform accepts both for
// every platform. Names keep their spelling while the platform asked for is lower-cased before
// comparing, so an entry matches only when it lists "windows" in lower case.
std::optional<QStringList> platformsOf(const Json& entry) {
    auto it = entry.find("platforms");
    if (it == entry.end() || it->is_null()) return std::nullopt;
    if (!it->is_array()) malformed("\"platforms\" is not an array");
    QStringList out;
    for (const Json& p : *it)
        out << text(p, "platforms");
    return out;
}

// The entries of one section in the chosen locale; an empty array when missing.
const Json& section(const Json& json, const char* name, const std::string& locale) {
    // Static because a reference is returned. In the other case the reference points into json,
    // which must outlive its use.
    static const Json empty = Json::array();
    auto s = json.find(name);
    if (s == json.end() || s->is_null()) return empty;
    if (!s->is_object()) malformed(std::string("\"") + name + "\" is not an object");
    auto l = s->find(locale);
    if (l == s->end() || l->is_null()) return empty;
    if (!l->is_array()) malformed(std::string("\"") + name + "\" of " + locale + " is not an array");
    return *l;
}

} // namespace changelog_service_impl

using namespace changelog_service_impl;

ArticleInfo ArticleInfo::fromJson(const Json& json) {
    if (!json.is_object()) malformed("an article is not an object");
    auto title = json.find("title");
    auto url = json.find("url");
    if (title == json.end() || url == json.end()) malformed("an article lacks its title or url");
    return ArticleInfo{text(*title, "title"), text(*url, "url"), platformsOf(json)};
}

bool VersionLog::isForPlatform(const std::optional<QStringList>& platforms, const QString& platform) {
    return !platforms || platforms->isEmpty() || platforms->contains(platform.toLower());
}

QString VersionLog::_getAvailableLocale(const Json& json, const QString& locale) {
    auto d = json.find("description");
    if (d == json.end() || d->is_null()) return locale;
    if (!d->is_object()) malformed("\"description\" is not an object");
    // A key whose value is null still counts here; section() then yields an empty array for it,
    // with no move on to "en".
    if (d->contains(locale.toStdString())) return locale;
    if (d->contains("en")) return QStringLiteral("en");
    // ordered_json keeps the order of the document, so this is the locale written first, not the
    // alphabetically first.
    if (!d->empty()) return QString::fromStdString(d->begin().key());
    return locale;
}

// Two passes, so that an entry naming the platform beats a general text wherever it stands. With
// ["General", {"platforms": ["windows"], "content": "Win"}], "windows" gets "Win" and "linux" gets
// "General". An object without a platform list is never chosen.
std::optional<QString> VersionLog::_parseDescription(const Json& entries, const QString& platform) {
    if (entries.empty()) return std::nullopt;
    for (const Json& e : entries) {
        if (!e.is_object()) continue;
        const std::optional<QStringList> platforms = platformsOf(e);
        if (platforms && platforms->contains(platform.toLower())) {
            auto content = e.find("content");
            if (content == e.end()) malformed("a description lacks its content");
            return text(*content, "content");
        }
    }
    for (const Json& e : entries) {
        if (e.is_string()) return QString::fromStdString(e.get<std::string>());
    }
    return std::nullopt;
}

QList<ChangelogItem> VersionLog::_parseChangelogItems(const Json& entries, const QString& platform) {
    QList<ChangelogItem> out;
    for (const Json& e : entries) {
        if (e.is_string()) {
            out << ChangelogItem{QString::fromStdString(e.get<std::string>()), std::nullopt};
        } else if (e.is_object()) {
            auto content = e.find("content");
            // Checked before the platform filter, so a line for another platform also fails the
            // log when it lacks its content.
            if (content == e.end()) malformed("a change line lacks its content");
            ChangelogItem item{text(*content, "content"), platformsOf(e)};
            if (isForPlatform(item.platforms, platform)) out << item;
        }
    }
    return out;
}

QList<ArticleInfo> VersionLog::_parseArticles(const Json& entries, const QString& platform) {
    QList<ArticleInfo> out;
    for (const Json& e : entries) {
        // Stricter than the change lines: an entry that is not an object throws instead of being
        // passed over.
        ArticleInfo a = ArticleInfo::fromJson(e);
        if (isForPlatform(a.platforms, platform)) out << a;
    }
    return out;
}

VersionLog VersionLog::fromJson(const Json& json, const QString& locale, const QString& platform) {
    if (!json.is_object()) malformed("the asset is not a JSON object");
    // Chosen once for all sections, so a log never mixes languages. A section without this locale
    // stays empty even if it has others.
    const std::string chosen = _getAvailableLocale(json, locale).toStdString();
    VersionLog log;
    log.description = _parseDescription(section(json, "description", chosen), platform);
    log.newFeatures = _parseChangelogItems(section(json, "newFeatures", chosen), platform);
    log.improvements = _parseChangelogItems(section(json, "improvements", chosen), platform);
    log.bugFixes = _parseChangelogItems(section(json, "bugFixes", chosen), platform);
    log.articles = _parseArticles(section(json, "articles", chosen), platform);
    return log;
}

std::optional<VersionLog> ChangelogService::readVersionLog(const QString& locale, const QString& assetPath) {
    try {
        QFile f(assetPath);
        if (!f.open(QIODevice::ReadOnly)) malformed("cannot read " + assetPath.toStdString());
        const QByteArray bytes = f.readAll();
        const Json json = json_input::parse(bytes, "version log");
        if (json.is_discarded()) malformed("the asset is not JSON");
        return VersionLog::fromJson(json, locale, QString::fromLatin1(kPlatform));
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << e.what();
    }
    return std::nullopt;
}

// Nothing is awaited and a QCoro task starts at once, so the file is read on the caller's thread
// before the call returns.
QCoro::Task<std::optional<VersionLog>> ChangelogService::getVersionLog(QString locale) {
    co_return readVersionLog(locale);
}
