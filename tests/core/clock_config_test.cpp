/*
 * Checks Clock and AppConfig, which both keep their state for the whole process, so each test puts
 * it back at the end. The config tests write zelvo_config.json into a scoped data directory and
 * call reload to have it read.
 */
#include "support/test_env.h"
#include "utils/app_config.h"
#include "utils/app_paths.h"
#include "utils/clock.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>

TEST(Clock, FixedAndAdvanced) {
    Clock::setFixedMs(1'700'000'000'123);
    EXPECT_EQ(Clock::nowMs(), 1'700'000'000'123);
    // Seconds are rounded down: the 123 ms are dropped.
    EXPECT_EQ(Clock::nowSeconds(), 1'700'000'000);
    Clock::advanceMs(877);
    // 123 + 877 = 1000 ms, so the clock reaches exactly the next second.
    EXPECT_EQ(Clock::nowMs(), 1'700'000'001'000);
    Clock::reset();
    EXPECT_FALSE(Clock::isFixed());
}

TEST(AppConfig, DefaultsPointNowhereAndFileOverridesKeyByKey) {
    testenv::ScopedDataDir dir;
    AppConfig::reload();
    EXPECT_TRUE(AppConfig::string("api.host_cn").endsWith(".invalid"));
    EXPECT_TRUE(AppConfig::string("api.host_global").endsWith(".invalid"));

    QFile f(AppPaths::dataFile("zelvo_config.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"api":{"host_cn":"http://127.0.0.1:9"}})");
    // Closing flushes the text to disk before reload reads it.
    f.close();
    AppConfig::reload();
    EXPECT_EQ(AppConfig::string("api.host_cn"), "http://127.0.0.1:9");
    // The file names only host_cn, so the other host in the same "api" object keeps its built-in
    // value.
    EXPECT_TRUE(AppConfig::string("api.host_global").endsWith(".invalid"));
    EXPECT_EQ(AppConfig::string("api.nothing", "dflt"), "dflt");
    f.remove();
    AppConfig::reload();
}

TEST(AppConfig, MalformedFileIsIgnored) {
    testenv::ScopedDataDir dir;
    QFile f(AppPaths::dataFile("zelvo_config.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{not json");
    f.close();
    AppConfig::reload();
    EXPECT_TRUE(AppConfig::string("api.host_cn").endsWith(".invalid"));
    f.remove();
    AppConfig::reload();
}
