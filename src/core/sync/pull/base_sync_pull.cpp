#include "core/sync/pull/base_sync_pull.h"

#include "core/network/request_environment.h"

void BaseSyncPull::toast(const QString& text) {
    const auto& t = RequestEnvironment::instance().toast;
    if (t) t(text, true);
}

void BaseSyncPull::toastSyncError(const QString& text) { toast(QStringLiteral("同步错误:") + text); }
