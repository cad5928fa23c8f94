/*
 * Keeps upload logs in one table for the whole process, by storage key. The logs are shared, so
 * steps added by one holder show up for whoever looks the key up later.
 */
#include "core/upload/file_upload_log.h"

#include "utils/clock.h"

#include <QtCore/QHash>

namespace file_upload_log_impl {
QHash<QString, std::shared_ptr<FileUploadLog>>& cacheLogs() {
    static QHash<QString, std::shared_ptr<FileUploadLog>> logs;
    return logs;
}
} // namespace file_upload_log_impl

void FileUploadLog::addStep(const std::optional<QString>& text) {
    if (!text) return;
    _steps.append({Clock::nowMs(), *text});
}

std::shared_ptr<FileUploadLog> FileUploadLogManager::getLog(const QString& fileKey) {
    if (fileKey.isEmpty()) return nullptr;
    return file_upload_log_impl::cacheLogs().value(fileKey);
}

void FileUploadLogManager::updateLog(const QString& fileKey, std::shared_ptr<FileUploadLog> log) {
    if (fileKey.isEmpty()) return;
    file_upload_log_impl::cacheLogs().insert(fileKey, std::move(log));
}

// An empty key gets a fresh log on each call, since updateLog does not store it; the result is
// never null, so callers add steps without a check.
std::shared_ptr<FileUploadLog> FileUploadLogManager::logOf(const QString& fileKey) {
    auto log = getLog(fileKey);
    if (!log) {
        log = std::make_shared<FileUploadLog>();
        updateLog(fileKey, log);
    }
    return log;
}

void FileUploadLogManager::clearForTest() { file_upload_log_impl::cacheLogs().clear(); }
