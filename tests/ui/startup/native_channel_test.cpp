/*
 * Drives the path of a call from another process into the running instance: a line of JSON arrives
 * at the socket host, goes through the method channel to the calls logic, and ends in a hook that
 * the fixture records. Some tests start the real program as the second instance, some write raw
 * bytes to the socket, and others call the channel, the argument parser or the logic directly.
 * Host and test share one thread, so waits have to keep the event loop turning. The hooks are
 * process-wide and are set and cleared around each fixture test.
 */
#include "core/account_manager.h"
#include "core/global/root_hooks.h"
#include "core/goto_handler.h"
#include "core/native/desktop_host.h"
#include "core/native/launch_request.h"
#include "core/native/native_method_channel.h"
#include "generated/s.h"
#include "support/test_env.h"
#include "ui/startup/native_calls_logic.h"
#include "ui/startup/root_state_logic.h"
#include "utils/app_paths.h"
#include "utils/session.h"
#include "utils/ui_hooks.h"

#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QLocalSocket>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <memory>

#include <sys/resource.h>
#include <sys/stat.h>

namespace native_channel_test_impl {

using Json = nlohmann::ordered_json;

// Keeps the text of each toast for comparison and refuses every URL, so a test never opens a
// browser.
class ToastHost : public IUiHost {
public:
    void showToast(const ToastRequest& r) override { toasts << r.message; }
    void setClipboardText(const QString&) override {}
    bool canOpenUrl(const QUrl&) override { return false; }
    bool openUrl(const QUrl&) override { return false; }
    QStringList toasts;
};

// What a client sees of one connection: the answer line, or that the instance closed it.
struct Exchange {
    // Unset when no full line came. A line that is not JSON still sets it, to the library's
    // discarded value, since parsing runs without exceptions.
    std::optional<Json> answer;
    bool closed = false;
};

// Sends the bytes exactly as given, then collects until a newline, a disconnect or the time limit.
// The host answers from this same thread, so a blocking wait on the socket would stop the answer
// it waits for. Without a connection inside two seconds both fields keep their defaults; a
// connection that yields no full line counts as closed.
Exchange exchange(const QString& server, const QByteArray& bytes, int timeoutMs = 5000) {
    QLocalSocket socket;
    socket.connectToServer(server);
    Exchange out;
    if (!testenv::waitUntil([&] { return socket.state() == QLocalSocket::ConnectedState; }, 2000)) return out;
    socket.write(bytes);
    QByteArray got;
    testenv::waitUntil(
        [&] {
            got += socket.readAll();
            return got.contains('\n') || socket.state() == QLocalSocket::UnconnectedState;
        },
        timeoutMs);
    // Bytes that came in with the disconnect or at the time limit are still taken.
    got += socket.readAll();
    if (got.contains('\n')) {
        const QByteArray line = got.left(got.indexOf('\n'));
        out.answer = Json::parse(line.constBegin(), line.constEnd(), nullptr, false);
    }
    out.closed = socket.state() == QLocalSocket::UnconnectedState || !got.contains('\n');
    return out;
}

// CPU seconds this process has used so far.
double cpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    // User and system time together, with microseconds as the fraction: 1 s 200000 µs of user and
    // 300000 µs of system time give 1.5.
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A newline ends a call. dump() without indentation writes one line and escapes newlines inside
// strings, so the one added here is the only one. "foo" with a null argument becomes
// {"method":"foo","argument":null} and the newline.
QByteArray callLine(const std::string& method, const Json& argument) {
    return QByteArray::fromStdString(Json{{"method", method}, {"argument", argument}}.dump()) + '\n';
}

class NativeChannelTest : public ::testing::Test {
protected:
    // The hooks and the channel's handler are in place before the host is attached, so the first
    // call already finds them. Entries and statistics go into one list, which lets a test check
    // what opened and in which order.
    void SetUp() override {
        UiHooks::setHost(&host);
        AccountManager::instance().resetForTest();
        Session::setUserIdForTest({});
        RootHooks::resetForTest();
        RootHooks::setOpenBillEntry([this](QObject*, int type) { opened << QStringLiteral("entry:%1").arg(type); });
        RootHooks::setOpenBillStat([this](QObject*) { opened << "stat"; });
        RootHooks::setXCallback([this](QObject*, const Json& map) -> QCoro::Task<void> {
            urls.push_back(map);
            co_return;
        });
        logic.setUrlFlag = [this] { ++urlFlags; };
        NativeMethodChannel::instance().resetForTest();
        NativeMethodChannel::instance().init([this](const QString& m, const Json& a) { return logic.handle(m, a); });
        ASSERT_TRUE(host_.listen(dir.path()));
        NativeMethodChannel::instance().setHost(&host_);
    }
    // The singletons outlive the fixture while their callbacks hold `this`, so they are cleared
    // here, before the members are destroyed.
    void TearDown() override {
        NativeMethodChannel::instance().resetForTest();
        RootHooks::resetForTest();
        UiHooks::setHost(nullptr);
        AccountManager::instance().resetForTest();
    }

    testenv::ScopedDataDir dir;
    ToastHost host;
    NativeCallsLogic logic;
    // The socket side, not to be confused with `host`, which receives the toasts. Declared after
    // `dir`, so it goes away before the data folder does.
    DesktopHost host_;
    QStringList opened;
    std::vector<Json> urls;
    int urlFlags = 0;
};

} // namespace native_channel_test_impl

using namespace native_channel_test_impl;

TEST_F(NativeChannelTest, ALaterLaunchHandsItsLinkToTheInstanceAndEnds) {
    QProcess zelvo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The socket's name follows from the data folder, so the same folder leads the new process to
    // this instance.
    env.insert("ZELVO_DATA_DIR", dir.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    zelvo.setProcessEnvironment(env);
    const QString link = "zelvo://x-callback-url/auto/addbill?amount=1";
    zelvo.start(ZELVO_APP_PATH, {link});
    // QProcess::waitForFinished would not run the event loop, and the host in this thread could
    // not answer the program it waits for.
    ASSERT_TRUE(testenv::waitUntil([&] { return zelvo.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(zelvo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(zelvo.exitCode(), 0) << zelvo.readAllStandardError().constData();
    // Checked without a further wait: the link must have reached the hook by the time the program
    // has ended.
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], (Json{{"url", link.toStdString()}, {"fromApp", ""}}));
    EXPECT_EQ(urlFlags, 1);
}

TEST_F(NativeChannelTest, ADesktopActionOpensTheEntryInTheWindowBroughtToTheFront) {
    int raised = 0;
    QObject::connect(&host_, &DesktopHost::raiseRequested, [&] { ++raised; });
    QProcess zelvo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZELVO_DATA_DIR", dir.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    zelvo.setProcessEnvironment(env);
    zelvo.start(ZELVO_APP_PATH, {"--shortcut", NativeCallsLogic::kAddSpend});
    ASSERT_TRUE(testenv::waitUntil([&] { return zelvo.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(zelvo.exitCode(), 0) << zelvo.readAllStandardError().constData();
    // Unlike the link above, the entry may open a little after the program has ended, so this
    // waits. Type 0 is the spending entry; the income shortcut gives type 1.
    ASSERT_TRUE(testenv::waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QStringList{"entry:0"});
    EXPECT_EQ(raised, 1);
}

TEST_F(NativeChannelTest, TheSocketIsTheUsersOwnAndOnePerDataFolder) {
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(host_.fullServerName()).constData(), &st), 0);
    // The mask keeps the bits of group and others: 0700 gives 0, while 0755 would leave 0055 and
    // fail.
    EXPECT_EQ(st.st_mode & 0077, 0) << std::oct << st.st_mode;
    DesktopHost second;
    // A second host must be refused, not take the name from the one that is serving. After the
    // refusal the same object can still listen for another folder, as the last line shows.
    EXPECT_FALSE(second.listen(dir.path())) << "the data folder is served already";
    testenv::ScopedDataDir other;
    EXPECT_NE(DesktopHost::serverName(dir.path()), DesktopHost::serverName(other.path()));
    EXPECT_TRUE(second.listen(other.path()));
}

TEST_F(NativeChannelTest, CallsGetTheirRepliesAndMalformedOnesAreClosed) {
    const QString name = host_.fullServerName();
    const auto foo = exchange(name, callLine("foo", nullptr));
    ASSERT_TRUE(foo.answer);
    EXPECT_EQ(*foo.answer, (Json{{"error", "Not implemented"}}));

    // SetUp leaves no user signed in, so the call is answered with a null reply, shows one toast
    // and opens nothing. A refusal by the logic is still a reply on the channel.
    const auto stat = exchange(name, callLine("clickShortcut", NativeCallsLogic::kStatics));
    ASSERT_TRUE(stat.answer);
    EXPECT_EQ(*stat.answer, (Json{{"reply", nullptr}}));
    EXPECT_EQ(host.toasts, QStringList{S::of().login_check_not()});
    EXPECT_TRUE(opened.isEmpty());

    // Of these three calls one opens an entry: the unknown name and the number must add nothing to
    // the list.
    exchange(name, callLine("clickShortcut", NativeCallsLogic::kAddIncome));
    exchange(name, callLine("clickShortcut", "com.ravodudiza.zelvo.fltand.unknown"));
    exchange(name, callLine("clickShortcut", 7));
    EXPECT_EQ(opened, QStringList{"entry:1"});

    // Two MiB with no newline: the host must give up on the line instead of collecting it without
    // end.
    const auto big = exchange(name, QByteArray(2 * 1024 * 1024, 'a'));
    EXPECT_TRUE(big.closed);
    EXPECT_FALSE(big.answer);
    // Each ends in a newline, so it is judged as a whole line: text that is not JSON, JSON that is
    // no object, and an object without a method.
    for (const QByteArray& bad : {QByteArray("not json\n"), QByteArray("[1,2]\n"), QByteArray("{\"argument\":1}\n")}) {
        const auto r = exchange(name, bad);
        EXPECT_TRUE(r.closed) << bad.constData();
        EXPECT_FALSE(r.answer) << bad.constData();
    }
    // Still serving.
    EXPECT_TRUE(exchange(name, callLine("foo", nullptr)).answer);

    const auto notLink =
        exchange(name, callLine("handleZelvoURL", Json{{"url", "file:///etc/passwd"}, {"fromApp", ""}}));
    // The line is well formed and gets its answer; the link in it is what gets refused, before the
    // hook or the flag is touched.
    EXPECT_TRUE(notLink.answer);
    EXPECT_TRUE(urls.empty());
    EXPECT_EQ(urlFlags, 0);
}

TEST_F(NativeChannelTest, BrokenAndHostileClientsLeaveTheInstanceAnswering) {
    // Shortened so that the trickle below meets the deadline after a few bytes.
    host_.setLineDeadlineMs(800);
    const QString name = host_.fullServerName();
    auto answersAtOnce = [&](const char* after) {
        const auto r = exchange(name, callLine("foo", nullptr), 1000);
        EXPECT_TRUE(r.answer) << "no answer within 1 s after " << after;
    };
    auto connected = [&](QLocalSocket& s) {
        s.connectToServer(name);
        return testenv::waitUntil([&] { return s.state() == QLocalSocket::ConnectedState; }, 2000);
    };

    {
        QLocalSocket s;
        ASSERT_TRUE(connected(s));
        // Drops the connection without a byte sent, so the host sees a client that comes and goes.
        s.abort();
    }
    answersAtOnce("connect and close");
    {
        QLocalSocket s;
        ASSERT_TRUE(connected(s));
        s.write("{\"method\":\"fo");
        s.flush();
        s.disconnectFromServer();
    }
    answersAtOnce("half a line and close");

    {
        std::vector<std::unique_ptr<QLocalSocket>> many;
        for (int i = 0; i < 50; ++i) {
            many.push_back(std::make_unique<QLocalSocket>());
            many.back()->connectToServer(name);
        }
        // The result is not checked, as some of the 50 may be turned away; it is enough that none
        // is still connecting.
        testenv::waitUntil(
            [&] {
                return std::ranges::none_of(many, [](auto& s) { return s->state() == QLocalSocket::ConnectingState; });
            },
            2000);
        // A sleep on purpose: the count must stay within the limit while the host takes them in.
        QTest::qWait(100);
        EXPECT_LE(host_.openConnections(), DesktopHost::kMaxConnections);
        // `many` still holds its sockets here, so the new call has to get through beside them.
        answersAtOnce("50 connections at once");
    }

    {
        // One byte at a time keeps the connection only until the whole-line deadline.
        QLocalSocket s;
        ASSERT_TRUE(connected(s));
        const QByteArray line = callLine("foo", nullptr);
        int sent = 0;
        // The line has 33 bytes and the loop stops before the newline, so it never becomes a call.
        // Bytes go out at about 0, 300 and 600 ms, and the 800 ms deadline falls into the third
        // pause, which ends the loop with `sent` near 3. If each byte restarted the deadline, the
        // 300 ms gaps would never reach it and all 32 would go out. The bound of 8 leaves room for
        // a slow machine.
        for (; sent < line.size() - 1 && s.state() == QLocalSocket::ConnectedState; ++sent) {
            s.write(line.mid(sent, 1));
            s.flush();
            QTest::qWait(300); // the trickle's pace, not a wait for something
        }
        EXPECT_EQ(s.state(), QLocalSocket::UnconnectedState) << "a trickle reset the deadline";
        EXPECT_LT(sent, 8);
    }
    answersAtOnce("a trickle");

    // The lines are 60,029 and 400,029 bytes long with their newline. The brackets balance, so the
    // shorter one is valid JSON within the length limit and must be refused for its depth, without
    // the parser running out of stack.
    for (const int depth : {30'000, 200'000}) { // under and over the line limit
        const QByteArray deep =
            "{\"method\":\"foo\",\"argument\":" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}\n";
        const auto r = exchange(name, deep);
        EXPECT_TRUE(r.closed) << depth;
        EXPECT_FALSE(r.answer) << depth;
        answersAtOnce("a deeply nested line");
    }

    // Connections left from the steps above would blur the measurement, so it begins once the host
    // has none.
    ASSERT_TRUE(testenv::waitUntil([&] { return host_.openConnections() == 0; }, 3000));
    const double before = cpuSeconds();
    QTest::qWait(500); // on purpose: an idle half second must cost next to no CPU
    // A loop that spins would use close to the full 0.5 s; 0.2 s leaves room for the test's own
    // event loop.
    EXPECT_LT(cpuSeconds() - before, 0.2) << "the instance keeps working with nobody connected";
}

TEST_F(NativeChannelTest, AutomaticRecordsAnswerWithTheirResult) {
    // Goes straight to the channel, without a socket, and runs the coroutine to its end.
    auto reply = [&] {
        return QCoro::waitFor(NativeMethodChannel::instance().dispatch("receiveZelvoAutoToShortcuts", "{}"));
    };
    // An empty hook stands for an instance without automatic records; the caller still gets a
    // result with a message.
    RootHooks::setAutoRecord({});
    EXPECT_EQ(reply().reply, (Json{{"result", false}, {"message", S::of().not_support().toStdString()}}));

    RootHooks::setAutoRecord([](const QString&) -> QCoro::Task<AutoResult> {
        throw std::runtime_error("no book");
        // Never reached, but it makes the lambda a coroutine. Without it the exception would leave
        // the call itself instead of being kept in the task until it is awaited.
        co_return AutoResult{};
    });
    EXPECT_EQ(reply().reply, (Json{{"result", false}, {"message", "no book"}}));

    RootHooks::setAutoRecord([](const QString& payload) -> QCoro::Task<AutoResult> {
        co_return AutoResult{true, payload};
    });
    EXPECT_EQ(reply().reply, (Json{{"result", true}, {"message", "{}"}}));
    // A result without a message must arrive as JSON null, not as an empty string.
    RootHooks::setAutoRecord([](const QString&) -> QCoro::Task<AutoResult> { co_return AutoResult{true}; });
    EXPECT_EQ(reply().reply, (Json{{"result", true}, {"message", nullptr}}));
    // The hook set above would answer true, so a false result shows that an argument which is not
    // text is refused before the hook.
    EXPECT_EQ(QCoro::waitFor(NativeMethodChannel::instance().dispatch("receiveZelvoAutoToShortcuts", 5)).reply,
              (Json{{"result", false}, {"message", "参数错误"}}));
}

TEST(LaunchRequest, ArgumentsBecomeOneCall) {
    using Json = nlohmann::ordered_json;
    // The first entry is the program's name, as in argv; nothing after it makes a bare launch,
    // which is a valid request without a call.
    auto bare = LaunchRequest::parse({"zelvo"});
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->isBare());

    auto link = LaunchRequest::parse({"zelvo", "zelvo://h/auto/addbill?amount=1"});
    ASSERT_TRUE(link);
    EXPECT_EQ(link->method, "handleZelvoURL");
    EXPECT_EQ(link->argument, (Json{{"url", "zelvo://h/auto/addbill?amount=1"}, {"fromApp", ""}}));

    // Both schemes become the same call with the link unchanged; telling them apart is left to the
    // logic in the instance.
    auto gotoLink = LaunchRequest::parse({"zelvo", "zvgoto://h/feedback?id=7"});
    ASSERT_TRUE(gotoLink);
    EXPECT_EQ(gotoLink->method, "handleZelvoURL");
    EXPECT_EQ(gotoLink->argument, (Json{{"url", "zvgoto://h/feedback?id=7"}, {"fromApp", ""}}));

    auto shortcut = LaunchRequest::parse({"zelvo", "--shortcut", "com.ravodudiza.zelvo.fltand.statics"});
    ASSERT_TRUE(shortcut);
    EXPECT_EQ(shortcut->method, "clickShortcut");

    // A lone "-" takes the payload from the reader passed in, which plays standard input here. The
    // payload stays text and is not parsed into an object.
    auto fromStdin = LaunchRequest::parse({"zelvo", "--auto-record", "-"}, [] { return QString("{\"a\":1}"); });
    ASSERT_TRUE(fromStdin);
    EXPECT_EQ(fromStdin->argument, "{\"a\":1}");
    EXPECT_TRUE(fromStdin->printReply);
    // Text that is not JSON still reaches the instance, which answers with its refusal.
    auto notJson = LaunchRequest::parse({"zelvo", "--auto-record", "not json"});
    ASSERT_TRUE(notJson);
    EXPECT_EQ(notJson->argument, "not json");

    // A web link, two options without their value and two loose arguments: each gives an empty
    // optional, not a bare launch.
    for (const QStringList& bad : {QStringList{"zelvo", "https://example.org"}, QStringList{"zelvo", "--shortcut"},
                                   QStringList{"zelvo", "--auto-record"}, QStringList{"zelvo", "a", "b"}})
        EXPECT_FALSE(LaunchRequest::parse(bad)) << bad.join(' ').toStdString();
}

// A zelvo: link of another host than the x-callback one opens the page its path names, as the
// same zvgoto: link does; x-callback links still go to their handler.
TEST(NativeCallsLogic, ZelvoLinksOutsideTheCallbackHostOpenThePageTheirPathNames) {
    using Json = nlohmann::ordered_json;
    QStringList opened;
    GotoHandler::instance().registerTarget(QStringLiteral("feedback"), [&](QObject*, const QUrlQuery& q) {
        opened << q.queryItemValue(QStringLiteral("id"));
        return true;
    });
    QStringList callbacks;
    RootHooks::setXCallback([&](QObject*, const Json& map) -> QCoro::Task<void> {
        callbacks << QString::fromStdString(map["url"].get<std::string>());
        co_return;
    });
    NativeCallsLogic logic;
    int flags = 0;
    logic.setUrlFlag = [&] { ++flags; };
    for (const char* url : {"zelvo://x/feedback?id=7", "zvgoto://any.host/feedback?id=8",
                            "zelvo://x-callback-url/auto/addbill?amount=1", "https://example.org/feedback?id=9"})
        QCoro::waitFor(logic.handle(QStringLiteral("handleZelvoURL"), Json{{"url", url}, {"fromApp", ""}}));
    // Ids 7 and 8 come from the first two links, the third goes to the callback alone, and the
    // fourth reaches neither, which leaves three flags for four links.
    EXPECT_EQ(opened, (QStringList{"7", "8"}));
    EXPECT_EQ(callbacks, (QStringList{"zelvo://x-callback-url/auto/addbill?amount=1"}));
    EXPECT_EQ(flags, 3) << "a web link is refused before the flag";
    // Target and hook hold references to this test's locals and live in process-wide objects, so
    // both are removed before the locals end.
    GotoHandler::instance().unregisterTarget(QStringLiteral("feedback"));
    RootHooks::setXCallback({});
}

TEST(RootStateLogic, ALinkKeepsOneQuickOpenFromOpening) {
    int opened = 0;
    // No lock is set and quick open is on, so the link's flag is the one thing that can hold the
    // entry back.
    RootStateLogic state({.lockNotSet = [] { return true; },
                          .needAuth = [](qint64) { return false; },
                          .isQuickOpen = [] { return true; },
                          .openBillEntry = [&] { ++opened; }});
    state.start();
    // Set after start(), while the quick open is already waiting, so the flag has to be looked at
    // when the delay ends.
    state.setUrlFlag();
    // A sleep on purpose: nothing may open within the quick open's delay.
    QTest::qWait(RootStateLogic::kQuickOpenDelayMs + 150);
    EXPECT_EQ(opened, 0);
    // The held-back quick open has used up the flag, so the next one goes through.
    EXPECT_FALSE(state.urlFlag());
    state.loadQuickOpen();
    EXPECT_TRUE(testenv::waitUntil([&] { return opened == 1; }, 2000));
}

TEST_F(NativeChannelTest, HandOversOfThisProgramAreServedThroughAFloodOfIdleConnections) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) GTEST_SKIP() << "no python3 to play the other program";
    // Another program opens connections as fast as it can and never sends a byte.
    const char* flood = R"(
import socket, sys, time
socks = []
print("ready", flush=True)
end = time.time() + float(sys.argv[2])
while time.time() < end:
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.setblocking(False)
    s.connect_ex(sys.argv[1])
    socks.append(s)
    if len(socks) > 300:
        socks.pop(0).close()
    time.sleep(0.0005)
)";
    // With -c the script's arguments begin at argv[1]: the socket's path, then the length of the
    // flood, 6 seconds. It keeps about 300 sockets and closes the oldest for each new one, so the
    // host meets idle connections and steady new arrivals together.
    QProcess other;
    other.start(python, {QStringLiteral("-c"), QString::fromUtf8(flood), host_.fullServerName(), QStringLiteral("6")});
    // A slow interpreter start (a version shim, a busy machine) is no failure of the channel.
    ASSERT_TRUE(other.waitForReadyRead(30000));
    // "ready" is printed before the first connection, so its arrival does not yet mean that the
    // host is busy.
    QTest::qWait(200); // the flood under way
    int answered = 0;
    const int handOvers = 20;
    for (int i = 0; i < handOvers; ++i)
        if (exchange(host_.fullServerName(), callLine("foo", nullptr), 3000).answer) ++answered;
    EXPECT_EQ(answered, handOvers) << "no hand-over gives way to an idle connection";
    // The answers are counted, so the rest of the six seconds need not pass; the wait collects the
    // ended process.
    other.kill();
    other.waitForFinished(3000);
}
