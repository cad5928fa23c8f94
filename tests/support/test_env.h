#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <functional>

namespace testenv {

// The data folder that this test process starts with.
QString processDataDir();
void setProcessDataDir(const QString& dir);

// Gives a test its own empty data folder for its lifetime, and puts the old one back after.
class ScopedDataDir {
public:
    ScopedDataDir();
    ~ScopedDataDir();
    QString path() const { return _dir.path(); }

private:
    QTemporaryDir _dir;
};

// Collects every warning and error logged while it lives (and passes them on).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const QStringList& lines() const { return _lines; }
    bool contains(const QString& part) const;
    void record(const QString& line) { _lines.append(line); }

private:
    QStringList _lines;
};

// Runs the event loop until pred() holds or timeoutMs passes; returns pred().
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 5000);

} // namespace testenv

namespace testenv {

// Work that a test runs in a child process of the test program (to kill it at a chosen point):
// registered by name, started with childArguments(name), never listed as a test of its own.
using ChildTask = std::function<void()>;
bool registerChildTask(const char* name, ChildTask task);
QStringList childArguments(const QString& name);
// Runs the task named by the arguments, if any; gives its exit code, or -1 when none was named.
int runChildTaskFromArguments(int argc, char** argv);

} // namespace testenv

#define ZELVO_CHILD_TASK_CAT2(a, b) a##b
#define ZELVO_CHILD_TASK_CAT(a, b) ZELVO_CHILD_TASK_CAT2(a, b)
// ZELVO_CHILD_TASK("name") { ...body... }
#define ZELVO_CHILD_TASK(name) ZELVO_CHILD_TASK_I(name, __COUNTER__)
#define ZELVO_CHILD_TASK_I(name, id)                                                                                   \
    static void ZELVO_CHILD_TASK_CAT(zelvoChildTask_, id)();                                                           \
    [[maybe_unused]] static const bool ZELVO_CHILD_TASK_CAT(zelvoChildTaskRegistered_, id) =                           \
        testenv::registerChildTask(name, &ZELVO_CHILD_TASK_CAT(zelvoChildTask_, id));                                  \
    static void ZELVO_CHILD_TASK_CAT(zelvoChildTask_, id)()

namespace testenv {

// The child half of a test that needs a process of its own (another scale factor, a tiny file
// system): a GoogleTest test that exists only in a process whose ZELVO_CHILD_TEST names it, so
// the test lists (and CTest) never show it. The parent starts the test program with
// childTestEnvironment() and childTestArguments() of the same name.
bool registerChildTest(const char* suite, const char* name, const char* file, int line, void (*body)());
// "Suite.Name" for the child's environment variable and filter.
inline constexpr const char* kChildTestVariable = "ZELVO_CHILD_TEST";
QStringList childTestArguments(const QString& suiteDotName);

} // namespace testenv

// ZELVO_CHILD_TEST(Suite, Name) { ...body with EXPECT/ASSERT... }
#define ZELVO_CHILD_TEST(suite, name)                                                                                  \
    static void zelvoChildTest_##suite##_##name();                                                                     \
    [[maybe_unused]] static const bool zelvoChildTestRegistered_##suite##_##name =                                     \
        testenv::registerChildTest(#suite, #name, __FILE__, __LINE__, &zelvoChildTest_##suite##_##name);               \
    static void zelvoChildTest_##suite##_##name()
