#include "standin_server.h"
#include "support/test_env.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

// The built program with every host on the stand-in: it reaches its first frame and quits
// (ZELVO_STARTUP_PROBE=1) before any request goes out.
TEST(StartupProbe, NothingReachesTheNetworkBeforeTheFirstFrame) {
    standin::StandinServer server;
    ASSERT_GT(server.start(), 0);
    const std::string base = server.baseUrl();
    server.setConfigDocument("hopsa/zv.json", standin::Json{{"resHost", base}});
    QTemporaryDir data;
    const standin::Json config = {{"api", {{"host_cn", base}, {"host_cn_alt", base}, {"host_global", base}}},
                                  {"appcenter", {{"host", base}}},
                                  {"hopsa", {{"urls", {base + "hopsa/zv.json"}}}}};
    QFile f(data.filePath("config.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(config.dump()));
    f.close();

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ZELVO_STARTUP_PROBE", "1");
    env.insert("ZELVO_DATA_DIR", data.filePath("data"));
    env.insert("ZELVO_CONFIG", data.filePath("config.json"));
    p.setProcessEnvironment(env);
    p.start(ZELVO_APP_PATH, {});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(QRegularExpression(R"(first frame after \d+ ms)")
                    .match(QString::fromUtf8(p.readAllStandardOutput()))
                    .hasMatch());
    EXPECT_TRUE(server.requests().empty()) << server.requests().front().path;
}

// The probe "home" waits for the signed-in home's bills; signed out there are none to wait for, so
// the home painted is the first frame and the program quits there.
TEST(StartupProbe, TheHomeProbeSignedOutEndsAtTheFirstFrame) {
    QTemporaryDir data;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ZELVO_STARTUP_PROBE", "home");
    env.insert("ZELVO_DATA_DIR", data.filePath("data"));
    p.setProcessEnvironment(env);
    p.start(ZELVO_APP_PATH, {});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const auto frame = QRegularExpression(R"(first frame after (\d+) ms)").match(out);
    const auto home = QRegularExpression(R"(home painted after (\d+) ms)").match(out);
    ASSERT_TRUE(frame.hasMatch()) << out.toStdString();
    ASSERT_TRUE(home.hasMatch()) << out.toStdString();
    EXPECT_EQ(home.captured(1), frame.captured(1));
}
