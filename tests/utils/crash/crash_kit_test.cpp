/*
 * Follows a crash report from its text to the server: what is ignored, how the text is laid out,
 * when it is sent and what is masked. Handled errors go in through CrashCatcher or straight into
 * CrashKitHandler, and the tests read the resulting client log requests from the server. Fatal
 * signals take a longer path: a child process dies and leaves a file, and a later call sends that
 * file and deletes it. The server's answer also sets the switch that turns reports on or off.
 */
#include "crash_fixture.h"

#include "core/crash/app_error_white_list.h"
#include "core/crash/crashkit/crash_kit_handler.h"
#include "utils/log_categories.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <qcoro/qcorotimer.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace crash_kit_test_impl {

// The version 9.9.9 and build number 1 given here differ from the 4.3.6 and 1396 expected in the
// report text, which shows that the text does not take them from the report. The 12 milliseconds
// must be padded to .012.
CrashReport sampleReport(const QString& error = QStringLiteral("boom"),
                         const QString& stack = QStringLiteral("#0 a\n#1 b\n")) {
    CrashReport r;
    r.error = error;
    r.stackTrace = stack;
    r.dateTime = QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 12));
    r.deviceParameters = {{"computerName", "box"}, {"numberOfCores", 8}, {"systemMemoryInMegabytes", 16000}};
    r.applicationParameters = {{"environment", "release"},
                               {"version", "9.9.9"},
                               {"appName", "Zelvo"},
                               {"buildNumber", "1"},
                               {"packageName", "com.ravodudiza.zelvo"}};
    return r;
}

// A Qt message handler is a plain function pointer without user data, so the messages it sees have
// to go into a global.
QStringList g_seen;
void keepMessage(QtMsgType, const QMessageLogContext&, const QString& message) { g_seen << message; }

} // namespace crash_kit_test_impl

using crash_kit_test_impl::sampleReport;

TEST(AppErrorWhiteList, DropsOnlyTheToolkitLayoutWarnings) {
    EXPECT_TRUE(AppErrorWhiteList::shouldIgnore("QLayout: Attempting to add QLayout \"\" to QWidget \"\""));
    EXPECT_TRUE(AppErrorWhiteList::shouldIgnore("QWidget::setMinimumSize: (/QWidget) Negative sizes (-1,0)"));
    // The word in the middle of a sentence, or the bare class name, is not enough to drop an
    // error.
    EXPECT_FALSE(AppErrorWhiteList::shouldIgnore("an error about QLayout: later"));
    EXPECT_FALSE(AppErrorWhiteList::shouldIgnore("QLayout"));
}

TEST(CrashKitHandler, ReportTextHasItsSectionsWithCrLfAndTheFixedVersion) {
    const QString text = CrashKitHandler::buildReportText(sampleReport());
    const QString bar30(30, '=');
    const QStringList expected = {
        bar30 + " CATCHER LOG " + bar30,
        " Crash occured on 2024-03-05 07:08:09.012",
        "------- DEVICE INFO -------",
        " computerName: box",
        " numberOfCores: 8",
        " systemMemoryInMegabytes: 16000",
        "",
        "------- APP INFO -------",
        " environment: release",
        " version: 4.3.6",
        " appName: Zelvo",
        " buildNumber: 1396",
        " packageName: com.ravodudiza.zelvo",
        "",
        "---------- ERROR ----------",
        "boom",
        "------- STACK TRACE -------",
        "#0 a",
        "#1 b",
        "", // the trailing line feed of the trace
        "",
        QString(70, '='),
        "",
    };
    // Splitting at each line end gives one element per line, so blank lines count as well. The
    // last empty element shows that the text ends with a line end after the closing bar.
    EXPECT_EQ(text.split("\r\n"), expected);
    // Finds a line feed without a carriage return before it, such as one copied unchanged from the
    // stack trace.
    EXPECT_FALSE(text.contains(QRegularExpression("[^\r]\n")));
}

TEST_F(CrashTest, HandledReportsReachTheClientLogAsAppErrorLogOnce) {
    CrashCatcher& catcher = CrashCatcher::instance();
    // With the clock held still, the time between two reports is exactly what the test sets,
    // however slowly it runs.
    Clock::setFixedMs(1'700'000'000'000);
    catcher.report("same error", "#0 frame");
    catcher.report("same error", "#0 frame"); // within 3000 ms
    ASSERT_TRUE(testenv::waitUntil([&] { return logsSent().size() == 1; }));
    // The second report came 0 ms after the first and was dropped. At a distance of exactly 3000
    // ms the same error is sent again, so the limit itself is already outside the window.
    Clock::advanceMs(3000);
    catcher.report("same error", "#0 frame");
    ASSERT_TRUE(testenv::waitUntil([&] { return logsSent().size() == 2; }));

    const auto sent = logsSent().front();
    EXPECT_EQ(*sent.field("did"), "AppErrorLog");
    EXPECT_NE(sent.field("v")->find("same error"), std::string::npos);
    EXPECT_NE(sent.field("v")->find(" version: 4.3.6\r\n"), std::string::npos);
    EXPECT_FALSE(sent.has("uid")); // signed out
}

TEST_F(CrashTest, NothingIsSentWhenSwitchedOffIgnoredOrWithoutStack) {
    // Each of the three calls meets one reason for silence. The switch goes off last, because it
    // would otherwise hide whether the first two reasons work.
    CrashKitHandler::handle(sampleReport("QLayout: overflow by 3 pixels"));
    CrashKitHandler::handle(sampleReport("no stack", ""));
    ApiConfigs::updateCrashKit(false);
    CrashKitHandler::handle(sampleReport("switched off"));
    // There is no event to wait for when nothing should happen, so a wrongly sent request gets 200
    // ms to arrive.
    QTest::qWait(200);
    EXPECT_TRUE(logsSent().empty());
}

TEST_F(CrashTest, TheServerSwitchIsStoredFromEveryAnswer) {
    struct Case {
        std::optional<int> enable;
        bool expected;
    } cases[] = {{0, false}, {std::nullopt, true}, {1, true}};
    for (const auto& c : cases) {
        // Starts from the opposite value, so the expected one can only come from the server's
        // answer. An answer without the field turns reports on: false becomes true.
        ApiConfigs::updateCrashKit(!c.expected);
        server->setClientLogEnable(c.enable);
        EXPECT_TRUE(QCoro::waitFor(CrashKitHandler::uploadLog("AppErrorLog", {.log = "x"})));
        EXPECT_EQ(ApiConfigs::enableCrashKit(), c.expected) << (c.enable ? *c.enable : -1);
        // The reset drops the value held in memory; the second read then shows that it was also
        // stored.
        ApiConfigs::resetForTest();
        EXPECT_EQ(ApiConfigs::enableCrashKit(), c.expected) << "stored";
    }
}

TEST_F(CrashTest, SecretsAreMaskedAndFailuresNeverReachTheCaller) {
    signIn();
    // Taken from the settings rather than written out, so the test masks whatever salt the program
    // is really using.
    const std::string salt = AppConfig::string("signing.reqid_salt").toStdString();
    const QString text = "token " + token + " salt " + QString::fromStdString(salt) + " const 31415926";
    ASSERT_TRUE(QCoro::waitFor(CrashKitHandler::uploadLog(
        "AppErrorLog", {.log = text, .params = nlohmann::ordered_json{{"t", token.toStdString()}}})));
    const auto sent = logsSent().back();
    EXPECT_EQ(*sent.field("v"), "token *** salt *** const ***");
    // The parameters are masked like the text, since a token can stand in either of them.
    EXPECT_EQ(*sent.field("json"), R"({"t":"***"})");
    EXPECT_EQ(*sent.field("uid"), userId.toStdString());

    server->failNext({.path = "client/log", .status = 500});
    EXPECT_FALSE(QCoro::waitFor(CrashKitHandler::uploadLog("AppErrorLog", {.log = "x"})));
    // A failed request says nothing about the switch and must leave it as it was.
    EXPECT_TRUE(ApiConfigs::enableCrashKit());
}

TEST_F(CrashTest, AFatalSignalLeavesOnePrivateCrashFileThatTheNextStartSends) {
    const QString dir = data->path() + "/crash";
    QDir().mkpath(dir);
    // Encoded before the fork, so the child only has to pass on a finished pointer.
    const QByteArray dirBytes = QFile::encodeName(dir);
    // The signal ends the process that raises it, so it has to happen in a child while the test
    // program lives on.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CrashCatcher::installSignalHandlers(dirBytes.constData());
        std::raise(SIGSEGV);
        // Reached only if the signal did not end the child. Unlike exit, _exit runs none of the
        // exit handlers inherited from the test program, and the normal end then fails the
        // WIFSIGNALED check.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The handler may write its file but must still let the process die from the signal, so that
    // the parent sees SIGSEGV and not an exit code.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    const QStringList files = QDir(dir).entryList({"*.log"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString path = dir + "/" + files.front();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask leaves only the permission bits; 0600 lets the owner alone read the file.
    EXPECT_EQ(st.st_mode & 0777, 0600);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray content = f.readAll();
    f.close();
    EXPECT_TRUE(content.startsWith("Fatal signal 11 (SIGSEGV)\n"));
    EXPECT_TRUE(content.contains("--- frames ---\n"));
    EXPECT_TRUE(content.contains("[0x")) << content.constData();
    EXPECT_LE(content.size(), CrashCatcher::kMaxFileBytes);

    CrashCatcher& catcher = CrashCatcher::instance();
    catcher.install(dir);
    // The first round fails and returns 0 with the file kept; the second returns 1 and deletes it.
    // A file may only go once its report has arrived.
    server->failNext({.path = "client/log", .status = 500});
    EXPECT_EQ(QCoro::waitFor(catcher.sendPendingReports()), 0);
    EXPECT_TRUE(QFile::exists(path)) << "a failed send keeps the file";

    EXPECT_EQ(QCoro::waitFor(catcher.sendPendingReports()), 1);
    EXPECT_FALSE(QFile::exists(path));
    const auto sent = logsSent().back();
    EXPECT_EQ(*sent.field("did"), "AppErrorLog");
    EXPECT_NE(sent.field("v")->find("Fatal signal 11 (SIGSEGV)"), std::string::npos);
    EXPECT_NE(sent.field("v")->find("------- STACK TRACE -------"), std::string::npos);
}

TEST_F(CrashTest, CrashFilesAreDeletedUnsentWhenReportsAreOff) {
    const QString dir = data->path() + "/crash";
    CrashCatcher::instance().install(dir);
    QFile f(dir + "/1700000000000.log");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Fatal signal 6 (SIGABRT)\n--- frames ---\nx\n");
    f.close();
    ApiConfigs::updateCrashKit(false);
    // Nothing is sent, yet the file is gone. This differs from a failed send, which keeps it for
    // another try.
    EXPECT_EQ(QCoro::waitFor(CrashCatcher::instance().sendPendingReports()), 0);
    EXPECT_FALSE(QFile::exists(dir + "/1700000000000.log"));
    EXPECT_TRUE(logsSent().empty());
}

TEST_F(CrashTest, InstallingTwiceHandsEachMessageOnceToTheHandlerBefore) {
    using crash_kit_test_impl::g_seen;
    const QString dir = data->path() + "/crash";
    // Set before the first install, so this is the handler the catcher finds and passes messages
    // on to.
    qInstallMessageHandler(crash_kit_test_impl::keepMessage);
    CrashCatcher::instance().install(dir);
    // The second install must not take the catcher's own handler for the one before it; messages
    // would then go round in the catcher instead of arriving once.
    CrashCatcher::instance().install(dir);
    // Leaves out whatever was logged during the two installs.
    g_seen.clear();
    qCWarning(lcCore) << "once";
    const QStringList seen = g_seen;
    // The default handler under the catcher again, as a fresh install leaves it.
    qInstallMessageHandler(nullptr);
    CrashCatcher::instance().install(dir);
    EXPECT_EQ(seen, QStringList{"once"});
}
