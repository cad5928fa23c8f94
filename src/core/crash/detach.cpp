/*
 * Awaits a task to its end and, if it throws, logs the error and reports it to CrashCatcher, so
 * the exception stops here.
 */
#include "core/crash/detach.h"

#include "core/crash/crash_catcher.h"
#include "utils/log_categories.h"

namespace detach_impl {

QCoro::Task<void> guarded(QCoro::Task<void> task, QString what) {
    QString error;
    try {
        co_await std::move(task);
        co_return;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("unknown error");
    }
    qCWarning(lcCore).noquote() << "task" << what << "failed:" << error;
    // The trace is taken after the stack has unwound, so it shows this coroutine's resumption, not
    // the throwing place.
    CrashCatcher::instance().report(what + QStringLiteral(": ") + error, CrashCatcher::currentStackTrace());
}

} // namespace detach_impl
