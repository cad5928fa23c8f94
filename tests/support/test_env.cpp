/*
 * Helps tests with their surroundings: a data folder of their own, a record of logged warnings,
 * waiting with a running event loop, and work done in a child process. Child tasks and child tests
 * are registered by name beforehand; the command line picks a task, an environment variable picks
 * a test.
 */
#include "support/test_env.h"

#include "utils/app_paths.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace testenv {

namespace test_env_impl {
QString g_processDir;
} // namespace test_env_impl

using namespace test_env_impl;

QString processDataDir() { return g_processDir; }
void setProcessDataDir(const QString& dir) { g_processDir = dir; }

ScopedDataDir::ScopedDataDir() { AppPaths::overrideDataDir(_dir.path()); }
// Passes an empty path, not the folder set before, so an outer scope's folder does not come back.
ScopedDataDir::~ScopedDataDir() { AppPaths::overrideDataDir(QString()); }

namespace test_env_impl {
LogCapture*& current() {
    static LogCapture* c = nullptr;
    return c;
}
QtMessageHandler& previous() {
    static QtMessageHandler h = nullptr;
    return h;
}
void handler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
    // Debug and info messages are not recorded. Every message still goes on to the earlier
    // handler, so the usual output stays.
    if (type != QtDebugMsg && type != QtInfoMsg && current()) current()->record(msg);
    if (previous()) previous()(type, ctx, msg);
}
} // namespace test_env_impl

using namespace test_env_impl;

// There is one slot for the capture and one for the earlier handler, so only one capture may live
// at a time.
LogCapture::LogCapture() {
    test_env_impl::current() = this;
    test_env_impl::previous() = qInstallMessageHandler(test_env_impl::handler);
}
LogCapture::~LogCapture() {
    qInstallMessageHandler(test_env_impl::previous());
    test_env_impl::current() = nullptr;
}
bool LogCapture::contains(const QString& part) const {
    return std::any_of(_lines.begin(), _lines.end(), [&](const QString& l) { return l.contains(part); });
}

bool waitUntil(const std::function<bool()>& pred, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        // Asks once more, since the last round of events may have made it true.
        if (deadline.hasExpired()) return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Keeps the loop from spinning when there are no events.
        QThread::msleep(1);
    }
    return true;
}

} // namespace testenv

namespace testenv {

namespace test_env_impl {

const char kChildFlag[] = "--zelvo-child-task=";

// A static inside a function is built on first use, so tasks can be registered while other static
// objects are still being set up.
std::map<std::string, ChildTask>& childTasks() {
    static std::map<std::string, ChildTask> tasks;
    return tasks;
}

} // namespace test_env_impl

using namespace test_env_impl;

// A second task of the same name replaces the first. The returned value allows a call from a
// static variable's initializer.
bool registerChildTask(const char* name, ChildTask task) {
    childTasks()[name] = std::move(task);
    return true;
}

namespace test_env_impl {

class ChildTest : public ::testing::Test {
public:
    explicit ChildTest(void (*body)()) : _body(body) {}
    void TestBody() override { _body(); }

private:
    void (*_body)();
};

} // namespace test_env_impl

using namespace test_env_impl;

bool registerChildTest(const char* suite, const char* name, const char* file, int line, void (*body)()) {
    const QByteArray wanted = qgetenv(kChildTestVariable);
    // The test is registered only when the variable names it as suite.name, so an ordinary run
    // does not contain it.
    if (wanted != QByteArray(suite) + '.' + name) return false;
    ::testing::RegisterTest(suite, name, nullptr, nullptr, file, line,
                            [body]() -> ::testing::Test* { return new test_env_impl::ChildTest(body); });
    return true;
}

QStringList childTestArguments(const QString& suiteDotName) {
    return {QStringLiteral("--gtest_filter=") + suiteDotName};
}

QStringList childArguments(const QString& name) { return {QString::fromLatin1(kChildFlag) + name}; }

// Returns 0 after running the task, 2 for an unknown name and -1 when no argument has the flag, so
// the caller can tell an ordinary run from a child's.
int runChildTaskFromArguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind(kChildFlag, 0) != 0) continue;
        // sizeof counts the closing zero, hence the minus 1: what follows the "=" is the name.
        const auto it = childTasks().find(arg.substr(sizeof kChildFlag - 1));
        if (it == childTasks().end()) {
            fprintf(stderr, "no child task %s\n", arg.c_str());
            return 2;
        }
        it->second();
        return 0;
    }
    return -1;
}

} // namespace testenv
