#include "bean/bean_env.h"
#include "utils/core_ports.h"
#include "utils/money_display_config.h"
#include "utils/session.h"
#include "utils/ui_hooks.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace services_test_impl {

struct Probe {
    static constexpr const char* kServiceName = "ProbeService";
};

int g_probeLines = 0;
QtMessageHandler g_previous = nullptr;
void countProbeLines(QtMsgType type, const QMessageLogContext& ctx, const QString& text) {
    if (text.contains("ProbeService")) ++g_probeLines;
}

} // namespace services_test_impl

using namespace services_test_impl;

TEST(Services, AServiceNeverInstalledFailsTheTestNamingIt) {
    ports::uninstallAll();
    EXPECT_NONFATAL_FAILURE(Session::userId(), "SignedInUser");
    EXPECT_NONFATAL_FAILURE(BeanEnv::currentBookId(), "CurrentBook");
    EXPECT_NONFATAL_FAILURE(MoneyDisplayConfig::baseCurrency(), "MoneyDisplay");
    EXPECT_NONFATAL_FAILURE(ports::interruptSync(), "Syncer");
    EXPECT_NONFATAL_FAILURE(UiHooks::host(), "UiHost");
    EXPECT_NONFATAL_FAILURE(UiHooks::reportError("x"), "CrashReporter");
}

TEST(Services, AMissingServiceIsLoggedOnceByNameAndEveryCallStillFails) {
    ports::uninstallAll();
    g_probeLines = 0;
    g_previous = qInstallMessageHandler(countProbeLines);
    EXPECT_NONFATAL_FAILURE(ports::find<Probe>(), "ProbeService");
    EXPECT_NONFATAL_FAILURE(ports::find<Probe>(), "ProbeService");
    qInstallMessageHandler(g_previous);
    EXPECT_EQ(g_probeLines, 1);
}

TEST(Services, AnInstalledServiceAnswersUntilItIsRemoved) {
    struct User : ports::SignedInUser {
        QString userId() const override { return "u7"; }
    } user;
    ports::install<ports::SignedInUser>(&user);
    EXPECT_EQ(Session::userId(), "u7");
    EXPECT_TRUE(BeanEnv::isSignedIn());
    ports::install<ports::SignedInUser>(nullptr);
    EXPECT_FALSE(ports::installed<ports::SignedInUser>());
    EXPECT_NONFATAL_FAILURE(Session::userId(), "SignedInUser");
}

// installServices() wires the program once: nothing else in the program calls it, and no
// constructor installs a service.
TEST(Services, MainIsTheOnlyCallerOfInstallServices) {
    const QString root = QStringLiteral(ZELVO_SOURCE_DIR "/src");
    static const QRegularExpression call(R"(\binstallServices\s*\(\s*\))");
    QStringList callers;
    QDirIterator it(root, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(root).relativeFilePath(path);
        if (rel == "ui/services.h" || rel == "ui/services.cpp") continue;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Code only: comments may name it.
        for (const QString& line : QString::fromUtf8(f.readAll()).split('\n')) {
            if (call.match(line.section(QStringLiteral("//"), 0, 0)).hasMatch()) {
                callers << rel;
                break;
            }
        }
    }
    EXPECT_EQ(callers.join(", ").toStdString(), "main.cpp");
}
