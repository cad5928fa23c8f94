#include "support/test_env.h"

#include "core/app_paths.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>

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
