/*
 * Runs detached tasks to their end and turns an escaping exception into a log line and a call to
 * the failure reporter, if one is set.
 */
#include "utils/crash/detach.h"

#include "utils/log_categories.h"

namespace detach_impl {

std::function<void(const QString&)>& failureReporter() {
    static std::function<void(const QString&)> reporter;
    return reporter;
}

// Both parameters are taken by value: the coroutine frame must own them, because the caller does
// not wait.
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
    if (const auto& report = failureReporter()) report(what + QStringLiteral(": ") + error);
}

} // namespace detach_impl

void setDetachedFailureReporter(std::function<void(const QString& text)> reporter) {
    detach_impl::failureReporter() = std::move(reporter);
}
