/*
 * Wraps a pull's own work so that its exceptions end as a failed result, and clears both flags on
 * the way out.
 */
#include "core/sync/pull/base_sync_pull.h"

#include "core/network/request_environment.h"

#include <QtCore/QDebug>
#include <QtCore/QLoggingCategory>
#include <qcoro/qcorotask.h>

#include <exception>

namespace base_sync_pull_impl {
Q_LOGGING_CATEGORY(lcBasePull, "zelvo.sync")
} // namespace base_sync_pull_impl

using namespace base_sync_pull_impl;

void BaseSyncPull::toast(const QString& text) {
    const auto& t = RequestEnvironment::instance().toast;
    if (t) t(text, true);
}

void BaseSyncPull::toastSyncError(const QString& text) { toast(QStringLiteral("同步错误:") + text); }

QCoro::Task<PullResult> BaseSyncPull::start(SyncRun run) {
    // Both flags are needed: stop() clears the first while a request may still be out, and the
    // second keeps a new pull from overlapping it. A refused start returns 0 records and is not
    // marked failed.
    if (_running || _inFlight || run.userId.isEmpty() || !run.isCurrent()) co_return PullResult{};
    _running = true;
    _inFlight = true;
    PullResult result;
    QString error;
    try {
        result = co_await doSync(run);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        // An empty text gets words for the log and the toast; below, a null text means success.
        if (error.isEmpty()) error = QStringLiteral("unknown error");
    }
    if (!error.isNull()) {
        qCWarning(lcBasePull).noquote() << failureLogPrefix() << error;
        toastSyncError(error);
        result = PullResult::fail();
    }
    onEnd();
    _inFlight = false;
    co_return result;
}
