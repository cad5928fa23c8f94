#include "support/test_env.h"

#include "core/app_paths.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>
#include <cstdio>
#include <map>
#include <string>

namespace testenv {

namespace {
QString g_processDir;
}

QString processDataDir() { return g_processDir; }
void setProcessDataDir(const QString& dir) { g_processDir = dir; }

ScopedDataDir::ScopedDataDir() { AppPaths::overrideDataDir(_dir.path()); }
ScopedDataDir::~ScopedDataDir() { AppPaths::overrideDataDir(QString()); }

bool waitUntil(const std::function<bool()>& pred, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired()) return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

} // namespace testenv

namespace testenv {

namespace {

const char kChildFlag[] = "--zelvo-child-task=";

std::map<std::string, ChildTask>& childTasks() {
    static std::map<std::string, ChildTask> tasks;
    return tasks;
}

} // namespace

bool registerChildTask(const char* name, ChildTask task) {
    childTasks()[name] = std::move(task);
    return true;
}

QStringList childArguments(const QString& name) { return {QString::fromLatin1(kChildFlag) + name}; }

int runChildTaskFromArguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind(kChildFlag, 0) != 0) continue;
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
