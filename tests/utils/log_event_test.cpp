/*
 * Checks how event parameters are put together and that logging an event leaves the data directory
 * unchanged. _buildParams merges the caller's values into a list of defaults, whose order is part
 * of the result.
 */
#include "apphopsa/log_event_handler.h"
#include "support/test_env.h"
#include "utils/app_paths.h"
#include "utils/kv.h"

#include <QtCore/QDir>
#include <QtNetwork/QNetworkAccessManager>
#include <gtest/gtest.h>

using log_event_handler::Params;

TEST(LogEvent, EmptyNameBuildsNothingAndCallerValuesJoinTheDefaults) {
    EXPECT_FALSE(log_event_handler::_buildParams("", Params{{"a", "b"}}));

    // Covers three cases at once: type is new and goes to the end, theme is empty and is dropped,
    // and osType replaces the default value in its old position.
    const auto built =
        log_event_handler::_buildParams("ShareYearCard", Params{{"type", "save"}, {"theme", ""}, {"osType", "linux"}});
    ASSERT_TRUE(built);
    QStringList keys;
    QString osType;
    for (const auto& [k, v] : *built) {
        keys << k;
        if (k == "osType") osType = v;
    }
    EXPECT_EQ(keys, (QStringList{"appVersionName", "appVersionCode", "osVersion", "deviceBrand", "osType", "locale",
                                 "timeZoneOffset", "timeZone", "screenSize", "type"}));
    EXPECT_EQ(osType, "linux");
    EXPECT_FALSE(keys.contains("theme"));
}

TEST(LogEvent, WritesNothing) {
    testenv::ScopedDataDir dir;
    KV::closeForTest();
    // Listed before the events, so that only entries they add or remove make a difference.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    log_event_handler::logEvent("open_guide_install");
    log_event_handler::logEvent("ShareYearCard", {}, {.params = Params{{"type", "share"}}});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    KV::closeForTest();
}
