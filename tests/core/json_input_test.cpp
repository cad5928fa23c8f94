/*
 * Checks that JSON nested deeper than 128 levels is refused before it can do harm, first in
 * json_input itself and then in two users of it. The settings store moves such a file aside and
 * starts empty, while the configuration falls back to its defaults. Each test captures the log,
 * since the refusal must also be reported there.
 */
#include "support/test_env.h"
#include "utils/app_config.h"
#include "utils/json_input.h"
#include "utils/kv.h"
#include "utils/prefs_store.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

namespace json_input_test {

// nested(3) gives "[[[]]]". Longer opening texts also work; the reserved size is only a first
// guess.
std::string nested(int depth, const char* open = "[", const char* close = "]") {
    std::string s;
    s.reserve(size_t(depth) * 2);
    for (int i = 0; i < depth; ++i)
        s += open;
    for (int i = 0; i < depth; ++i)
        s += close;
    return s;
}

// A failed ASSERT returns from this helper only, and the calling test goes on.
void writeFile(const QString& path, const std::string& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.data(), qint64(text.size()));
}

} // namespace json_input_test

using namespace json_input_test;

// 128 levels pass and 129 do not. An object around 128 arrays is the 129th level, so it is too
// deep.
TEST(JsonInput, NestingIsCountedOutsideTextsOnly) {
    struct Case {
        std::string text;
        bool tooDeep;
    } cases[] = {
        {nested(128), false},
        {nested(129), true},
        {nested(100'000), true},
        {"{\"a\":" + nested(128) + "}", true},
        {"\"" + std::string(1000, '[') + "\"", false},       // brackets inside a text
        {"[\"\\\"" + std::string(1000, '{') + "\"]", false}, // after an escaped quote
        {std::string(5000, ']') + nested(10), false},        // stray closers never go below zero
        {"[1,[2,[3]],{\"k\":[{}]}]", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(json_input::nestsDeeperThan(c.text), c.tooDeep);
    }
    testenv::LogCapture log;
    EXPECT_TRUE(json_input::parse(nested(100'000), "test input").is_discarded());
    EXPECT_TRUE(log.contains("test input refused: JSON nested deeper than 128"));
    EXPECT_TRUE(json_input::parse(std::string("{not json"), "test input").is_discarded());
    // 128 opening and 128 closing brackets make 256 characters, so nothing was cut from the
    // deepest accepted input.
    EXPECT_EQ(json_input::parse(nested(128), "test input").dump().size(), 256u);
}

TEST(JsonInput, DeepSettingsFileIsMovedAsideAndTheStoreStarts) {
    testenv::ScopedDataDir dir;
    // Closed first, so that init below reads the file written here.
    KV::closeForTest();
    writeFile(KV::filePath(), "{\"k\":" + nested(100'000) + "}");
    testenv::LogCapture log;
    EXPECT_TRUE(KV::init());
    EXPECT_FALSE(KV::containsKey("k"));
    EXPECT_TRUE(log.contains("nested deeper"));
    EXPECT_FALSE(QFile::exists(KV::filePath()));
    EXPECT_EQ(QDir(dir.path()).entryList({"settings.json.bad-*"}).size(), 1);
    EXPECT_TRUE(KV::saveSysInt("n", 1)); // and works on
    // The second close forces a read from disk, which proves that the new file was really written.
    KV::closeForTest();
    EXPECT_EQ(KV::getSysInt("n"), 1);
    KV::closeForTest();
}

TEST(JsonInput, DeepConfigurationIsIgnoredForTheDefaults) {
    testenv::ScopedDataDir dir;
    const QString path = dir.path() + "/deep_config.json";
    writeFile(path, "{\"hosts\":" + nested(100'000, "{\"a\":", "}") + "}");
    qputenv("ZELVO_CONFIG", path.toUtf8());
    testenv::LogCapture log;
    AppConfig::reload();
    EXPECT_EQ(AppConfig::doc(), AppConfig::builtInDefaults());
    EXPECT_TRUE(log.contains("configuration file refused"));
    // The variable must go before the last reload, or the deep file would be read again.
    qunsetenv("ZELVO_CONFIG");
    AppConfig::reload();
}
