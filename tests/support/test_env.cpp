#include "support/test_env.h"

#include "core/app_paths.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>
#include <algorithm>

namespace testenv {

namespace {
QString g_processDir;
}

QString processDataDir() { return g_processDir; }
void setProcessDataDir(const QString& dir) { g_processDir = dir; }

ScopedDataDir::ScopedDataDir() { AppPaths::overrideDataDir(_dir.path()); }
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
    if (type != QtDebugMsg && type != QtInfoMsg && current()) current()->record(msg);
    if (previous()) previous()(type, ctx, msg);
}
} // namespace test_env_impl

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
        if (deadline.hasExpired()) return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

} // namespace testenv
