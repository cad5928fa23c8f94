/*
 * Checks the helpers that describe the device and the running program: the device id, web
 * parameters, time zone, language, temporary files, image load records and the debug gate. Many of
 * them read shared state, such as the clock, the session user, the configuration and the current
 * locale. The tests set that state first, call the helper, and then put back much of what they
 * changed, because it outlives a single test.
 */
#include "core/l10n/language_manager.h"
#include "support/test_services.h"
#include "utils/device_info_compat.h"
#include "utils/device_utils.h"
#include "utils/image_load_log.h"
#include "utils/logger.h"
#include "utils/package_utils.h"
#include "utils/storage_service.h"

#include "generated/s.h"
#include "support/test_env.h"
#include "tz_fixture.h"
#include "utils/app_config.h"
#include "utils/app_paths.h"
#include "utils/clock.h"
#include "utils/kv.h"
#include "utils/session.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>

TEST(DeviceInfo, DeviceIdIsMadeOnceAndKept) {
    testenv::ScopedDataDir dir;
    DeviceInfoCompat first;
    first.init();
    // The shape of a version 4 UUID in lower case: the third group must start with 4.
    const QRegularExpression uuid("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}$");
    EXPECT_TRUE(uuid.match(first.deviceId).hasMatch()) << first.deviceId.toStdString();
    EXPECT_EQ(KV::getSysString("local_device_id"), first.deviceId);

    KV::closeForTest(); // as after a restart
    DeviceInfoCompat second;
    second.init();
    // The second object was given no id, so an equal one can only come from what the first init
    // stored.
    EXPECT_EQ(second.deviceId, first.deviceId);
    EXPECT_EQ(second.getDeviceIdOrNull(), first.deviceId);
    EXPECT_EQ(second.packageInfo.buildNumber, "1396");
    EXPECT_EQ(second.packageInfo.version, "4.3.6");
    EXPECT_TRUE(second.toString().startsWith("Brand=Windows;Model=Windows;deviceId=" + first.deviceId +
                                             ";OSName=windows;OSVersion="));
    EXPECT_TRUE(second.toString().contains(";OSApiVersionInt=0;PackageInfo="));

    // Without init there is no id, and the brand is the literal text "Null" rather than an empty
    // string.
    DeviceInfoCompat blank;
    EXPECT_EQ(blank.getDeviceIdOrNull(), std::nullopt);
    EXPECT_EQ(blank.deviceBrand, "Null");
}

TEST(PackageUtils, WebParameters) {
    EXPECT_EQ(PackageUtils::beautyWebUrl("https://h.example/p?a=1"),
              "https://h.example/p?a=1&zvclient=zelvo&zvvc=1396&os=7");
    // Without a query the suffix still starts with &, so the result holds "?&". The exact text is
    // pinned here.
    EXPECT_EQ(PackageUtils::beautyWebUrl("https://h.example/p"), "https://h.example/p?&zvclient=zelvo&zvvc=1396&os=7");

    Session::setUserIdForTest({});
    // With no user the uid, uenc and time fields are left out, and the text ends in two
    // semicolons.
    EXPECT_EQ(PackageUtils::getWebViewUserAgent(),
              ";zvclient=zelvo;os=7;zvmk=vedave;zvvc=1396;zvpkg=com.tarniktech.zelvo.vedave;;");

    AppConfig::overlayForTest(
        {{"webua", {{"uid_prefix", "PPPP"}, {"uid_suffix", "SS"}, {"sign_text", "TTTT"}, {"sign_number", "1234"}}}});
    Session::setUserIdForTest("77");
    // The 123 ms must vanish: both the signed text and the time field use whole seconds,
    // 1700000000.
    Clock::setFixedMs(1'700'000'000'123);
    const QString ua = PackageUtils::getWebViewUserAgent();
    const QString head = ";zvclient=zelvo;os=7;zvmk=vedave;zvvc=1396;zvpkg=com.tarniktech.zelvo.vedave;";
    // md5("TTTT" "77" "1234" "1700000000")
    EXPECT_EQ(
        ua, head + "uid=PPPP77SS;uenc=" +
                QString::fromLatin1(QCryptographicHash::hash("TTTT7712341700000000", QCryptographicHash::Md5).toHex()) +
                ";time=1700000000;");
    // User, clock and configuration are shared by the whole process, so they are put back for the
    // tests that follow.
    Session::setUserIdForTest({});
    Clock::reset();
    AppConfig::reload();
}

TEST(DeviceUtils, TimeZoneOffsets) {
    {
        ScopedTimeZone tz("Asia/Shanghai");
        EXPECT_EQ(DeviceUtils::getTimeZoneOffsetInSec(), 28800);
        // A given month and year ask for the offset at that time instead of now. Shanghai has no
        // summer time, so July gives the same 8 * 3600 = 28800.
        EXPECT_EQ(DeviceUtils::getTimeZoneOffsetInSec({.month = 7, .year = 2024}), 28800);
    }
    {
        ScopedTimeZone tz("Europe/Berlin");
        EXPECT_EQ(DeviceUtils::getTimeZoneOffsetInSec({.month = 7, .year = 2024}), 7200);
        EXPECT_EQ(DeviceUtils::getTimeZoneOffsetInSec({.month = 1, .year = 2024}), 3600);
        // A month outside 1 to 12 is accepted and still gives an offset, here Berlin's winter one.
        EXPECT_EQ(DeviceUtils::getTimeZoneOffsetInSec({.month = -1, .year = 2024}), 3600);
        // Without arguments the date comes from Clock, not from the machine: on 1 August Berlin is
        // at 7200.
        Clock::setFixed(QDateTime(QDate(2024, 8, 1), QTime(12, 0)));
        EXPECT_EQ(DeviceUtils::getTimeZoneOffsetInSec(), 7200);
    }
}

TEST(DeviceUtils, LanguageFromTheLanguageManager) {
    // The bare language, the underscore form and the hyphen form with a script must all count as
    // Chinese.
    for (const char* code : {"zh", "zh_CN", "zh-Hant"}) {
        testsupport::services().language = code;
        EXPECT_TRUE(DeviceUtils::languageIsChinese()) << code;
    }
    testsupport::services().language = "en";
    EXPECT_FALSE(DeviceUtils::languageIsChinese());
    // The program's own: the locale the user chose.
    ports::install(&LanguageManager::chosenLocale());
    LanguageManager::setCurrentLocale({"zh", "Hant", "MO"});
    EXPECT_TRUE(DeviceUtils::languageIsChinese());
    LanguageManager::setCurrentLocale({"en", std::nullopt, "US"});
    EXPECT_FALSE(DeviceUtils::languageIsChinese());
    LanguageManager::resetForTest();
}

TEST(StorageService, TempFilesAreNewAndEmpty) {
    testenv::ScopedDataDir dir;
    // With the clock standing still the time in the names cannot tell the files apart, so the 20
    // paths must differ by something else.
    Clock::setFixedMs(1'700'000'000'000);
    QSet<QString> paths;
    for (int i = 0; i < 20; ++i) {
        const QString p = StorageService::createTempFile();
        const QFileInfo fi(p);
        EXPECT_TRUE(fi.exists());
        EXPECT_EQ(fi.size(), 0);
        EXPECT_TRUE(fi.fileName().startsWith("zelvo_tmp_1700000000")) << p.toStdString();
        EXPECT_TRUE(fi.fileName().endsWith(".jpg"));
        EXPECT_FALSE(paths.contains(p));
        paths.insert(p);
    }
    Clock::reset();
}

TEST(ImageLoadLog, ProgressAndFinish) {
    Clock::setFixedMs(1000);
    ImageLoadLog log("https://img.example/a.jpg");
    EXPECT_EQ(log.startTime, 1000);
    // An unknown total gives a fraction of 0 and is shown as "--".
    log.addProgress(std::nullopt, 300);
    EXPECT_EQ(log.progress.last().fraction, 0.0);
    EXPECT_EQ(log.progress.last().toString(), "percent=0.00%; download: 300; total: --");
    // A total of 0 must neither divide by zero nor count as done, although 300 is more than 0.
    log.addProgress(0, 300);
    EXPECT_FALSE(log.finished);
    log.addProgress(1024, 512);
    EXPECT_EQ(log.progress.last().toString(), "percent=50.00%; download: 512; total: 1024");
    Clock::setFixedMs(1500);
    log.addProgress(1024, 1024);
    EXPECT_TRUE(log.finished);
    EXPECT_EQ(log.endTime, 1500);
    // Once finished, further progress is dropped: five calls leave four entries.
    log.addProgress(1024, 1024);
    EXPECT_EQ(log.progress.size(), 4);
    Clock::reset();
}

TEST(Logger, DebugGateNeedsAConfiguredUser) {
    Session::setUserIdForTest({});
    EXPECT_FALSE(logger::showDebugInfo());
    Session::setUserIdForTest("42");
    // A signed-in user is not enough; the id must also be listed under debug.user_ids.
    EXPECT_FALSE(logger::showDebugInfo());
    AppConfig::overlayForTest({{"debug", {{"user_ids", {"7", "42"}}}}});
    EXPECT_TRUE(logger::showDebugInfo());
    Session::setUserIdForTest("8");
    EXPECT_FALSE(logger::showDebugInfo());
    Session::setUserIdForTest({});
    EXPECT_FALSE(logger::showDebugInfo());
    AppConfig::reload();
}
