/*
 * Checks how a change log asset becomes the version log for one locale and one platform. The first
 * two tests call the static parsing steps with small JSON snippets, so a failure points at one
 * rule: the choice of locale, the platform filter or the choice of description. The later tests go
 * through ChangelogService, first with broken files written to a temporary folder, then with the
 * program's own asset. Broken content has to end in an empty result plus a log line, not in an
 * exception.
 */
#include "utils/changelog_service.h"

#include "support/test_env.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace changelog_test_impl {

using Json = nlohmann::ordered_json;

// Reduces items to their texts, so one comparison checks a whole section including its order.
QStringList contents(const QList<ChangelogItem>& items) {
    QStringList out;
    for (const ChangelogItem& i : items)
        out << i.content;
    return out;
}

} // namespace changelog_test_impl

using namespace changelog_test_impl;

TEST(Changelog, ALocaleTheDescriptionLacksFallsBackToEnglishThenTheFirst) {
    // Only newFeatures has zh_HK here. The locale is chosen from the keys of the description, so a
    // request for zh_HK becomes en and must give "new", although a text for zh_HK exists in that
    // section.
    const Json asset = Json::parse(R"({
        "description": {"zh_CN": ["中文"], "en": ["English"]},
        "newFeatures": {"zh_CN": ["新"], "en": ["new"], "zh_HK": ["香港"]}
    })");
    const VersionLog hk = VersionLog::fromJson(asset, "zh_HK", "windows");
    EXPECT_EQ(hk.description, "English");
    EXPECT_EQ(contents(hk.newFeatures), QStringList({"new"})) << "the other sections follow the chosen locale";
    EXPECT_EQ(VersionLog::fromJson(asset, "zh_CN", "windows").description, "中文");

    // With neither fr nor en present the first key is taken. That is zh_TW only because
    // ordered_json keeps the order of the text; a sorted map would put ja first.
    EXPECT_EQ(VersionLog::_getAvailableLocale(Json::parse(R"({"description": {"zh_TW": [], "ja": []}})"), "fr"),
              "zh_TW");
    // With no keys to choose from, the requested locale comes back unchanged.
    EXPECT_EQ(VersionLog::_getAvailableLocale(Json::parse(R"({"description": {}})"), "fr"), "fr");
    EXPECT_EQ(VersionLog::_getAvailableLocale(Json::object(), "fr"), "fr");
    const VersionLog missing = VersionLog::fromJson(Json::parse(R"({"description": {"en": ["x"]}})"), "en", "windows");
    EXPECT_TRUE(missing.newFeatures.isEmpty());
    EXPECT_TRUE(missing.articles.isEmpty());
}

TEST(Changelog, EntriesForOtherPlatformsAreLeftOut) {
    const Json items = Json::parse(R"([
        "plain",
        {"content": "ios only", "platforms": ["ios"]},
        {"content": "capital", "platforms": ["Windows"]},
        {"content": "empty list", "platforms": []},
        {"content": "no list"},
        {"content": "ours", "platforms": ["android", "windows"]},
        42
    ])");
    // The argument "Windows" matches the listed "windows" but not the listed "Windows", so the
    // argument is lowered and the list is compared as written. An empty list counts like no list,
    // and the number 42 is skipped without spoiling its neighbours.
    EXPECT_EQ(contents(VersionLog::_parseChangelogItems(items, "Windows")),
              QStringList({"plain", "empty list", "no list", "ours"}));

    // An object for this platform wins over a plain text before it; objects without a list never
    // qualify.
    EXPECT_EQ(
        VersionLog::_parseDescription(
            Json::parse(R"(["text", {"content": "all"}, {"platforms": ["windows"], "content": "ours"}])"), "windows"),
        "ours");
    // The object without a list comes first and still loses to the plain text after it.
    EXPECT_EQ(VersionLog::_parseDescription(Json::parse(R"([{"content": "all"}, "text"])"), "windows"), "text");
    EXPECT_EQ(VersionLog::_parseDescription(Json::array(), "windows"), std::nullopt);

    const QList<ArticleInfo> articles = VersionLog::_parseArticles(
        Json::parse(
            R"([{"title": "a", "url": "https://a"}, {"title": "b", "url": "https://b", "platforms": ["ios"]}])"),
        "windows");
    ASSERT_EQ(articles.size(), 1);
    EXPECT_EQ(articles[0].url, "https://a");
}

TEST(Changelog, AMalformedAssetGivesNothing) {
    QTemporaryDir dir;
    struct Case {
        const char* what;
        const char* text;
    } cases[] = {
        {"untitled article", R"({"description": {"en": ["x"]}, "articles": {"en": [{"url": "https://a"}]}})"},
        {"item without text", R"({"description": {"en": ["x"]}, "bugFixes": {"en": [{"content": 3}]}})"},
        {"section not a map", R"({"description": {"en": ["x"]}, "improvements": ["x"]})"},
        {"not JSON", "{"},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath("log.json");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        // Closing flushes the buffered bytes; the reader opens the same path on its own and would
        // otherwise find an incomplete file.
        f.close();
        testenv::LogCapture log;
        EXPECT_FALSE(ChangelogService::readVersionLog("en", path)) << c.what;
        EXPECT_TRUE(log.contains("change log")) << c.what;
    }
    EXPECT_FALSE(ChangelogService::readVersionLog("en", dir.filePath("absent.json")));
}

TEST(Changelog, TheProgramsAssetReadsInEachLocale) {
    for (const char* locale : {"en", "zh_CN", "zh_TW", "zh_HK"}) {
        const std::optional<VersionLog> log = QCoro::waitFor(ChangelogService::getVersionLog(locale));
        ASSERT_TRUE(log) << locale;
        ASSERT_TRUE(log->description) << locale;
        EXPECT_FALSE(log->newFeatures.isEmpty()) << locale;
        EXPECT_FALSE(log->improvements.isEmpty()) << locale;
        EXPECT_FALSE(log->bugFixes.isEmpty()) << locale;
        EXPECT_EQ(log->articles.size(), 1) << locale;
        for (const ChangelogItem& item : log->newFeatures)
            EXPECT_TRUE(VersionLog::isForPlatform(item.platforms, "windows"));
    }
    // Each locale has its own texts.
    const auto en = ChangelogService::readVersionLog("en");
    const auto cn = ChangelogService::readVersionLog("zh_CN");
    const auto tw = ChangelogService::readVersionLog("zh_TW");
    // All three must hold a value before the arrows below dereference them.
    ASSERT_TRUE(en && cn && tw);
    EXPECT_NE(en->description, cn->description);
    EXPECT_NE(cn->description, tw->description);
}
