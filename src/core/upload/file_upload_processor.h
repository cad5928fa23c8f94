#pragma once

#include "core/upload/file_item.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <optional>

class FileUploadLog;
namespace QCoro {
template <typename T>
class Task;
}

// Prepares a picked file for upload: the compressed picture in a new temporary file.
class ImageFileProcess {
public:
    // The temporary file, or none when the file at item->path cannot be read.
    static QCoro::Task<std::optional<QString>> preProcessFile(FileItemPtr item, std::shared_ptr<FileUploadLog> log);
};

// Puts the item's file into the object storage under its key.
class QiniuFileUploader {
public:
    struct Outcome {
        bool ok = false;
        int httpStatus = 0;
        QString message;
    };
    using Put = std::function<QCoro::Task<Outcome>(FileItemPtr item, QString token, std::function<void(double)>)>;

    QiniuFileUploader(FileItemPtr item, std::shared_ptr<FileUploadLog> log)
        : _item(std::move(item)), _log(std::move(log)) {}
    // Parts of 4 MiB, progress to onProgress, every step in the log; a failure also in the user log.
    QCoro::Task<Outcome> startUpload(QString token, std::function<void(const FileItemPtr&, double)> onProgress);

    // Tests hold or refuse uploads; none puts through the storage client.
    static void setPutForTest(Put put);

private:
    FileItemPtr _item;
    std::shared_ptr<FileUploadLog> _log;
};

// The one upload queue of bill images (imageUploadProcessor()). A picked file is copied into the
// queue folder of the data folder and its task (key, owner, copy, attempts) written to the queue
// file before anything is sent, so its key is good at once and nothing is lost to a failure or a
// restart: a task runs whenever its owner is signed in, at most 4 at a time, and a failed one is
// tried again after a pause and on every addUploadFiles. Only a copy that cannot be read fails for
// good. The copy goes once its upload succeeded; the picked file is never touched.
class FileUploadProcessor : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxUploading = 4;
    static constexpr qint64 kTokenSeconds = 3600;
    static constexpr qint64 kRetryFirstMs = 5000;
    static constexpr qint64 kRetryMaxMs = 300000;

    using Callback = std::shared_ptr<const std::function<void(const FileItemPtr&)>>;
    static Callback makeCallback(std::function<void(const FileItemPtr&)> fn);

    static FileUploadProcessor& instance();

    // A listener of status and progress changes; null and one already registered are ignored.
    void addCallback(const Callback& c);
    void removeCallback(const Callback& c);
    int callbackCount() const { return int(_callbacks.size()); }

    // Queues the items (each with its key at once) and starts a pass; false for an empty list.
    // Failed tasks are tried again as well.
    bool addUploadFiles(const QList<FileItemPtr>& items);
    // Queues one picked file; false (logged) when it cannot be read or copied.
    bool addUploadFile(const FileItemPtr& item);
    // Tasks that failed are waiting again, and a pass starts.
    void retryFailed();

    QCoro::Task<void> scheduleTask();
    // The cached token while younger than an hour, else a new one (one repeat).
    QCoro::Task<std::optional<QString>> getUploadToken();
    QCoro::Task<std::optional<QString>> requestUploadToken();
    void forgetToken();
    static QString tokenKey();
    static QString tokenTimeKey();

    // The local copy of a key still waiting for its upload; empty when none.
    QString pendingCopy(const QString& key) const;
    QList<FileItemPtr> pendingItems() const;
    int uploadingCount() const;
    QString queueDir() const;

    // Reads the queue file of the data folder (once per data folder) and starts a pass; also
    // passes on every sign-in.
    void restore();
    // Forgets tasks, listeners and test hooks held in memory; the queue file stays.
    void resetForTest();

private:
    struct Task;
    using TaskPtr = std::shared_ptr<Task>;

    FileUploadProcessor() = default;
    void ensureLoaded();
    void load();
    bool persist();
    QCoro::Task<void> runSingleTask(QString token, TaskPtr task);
    void _onTaskFinished(const TaskPtr& task, bool ok, const QString& tempFile);
    void _callbackStatus(const FileItemPtr& item);
    void removeTask(const TaskPtr& task);
    void failForGood(const TaskPtr& task, const QString& why);
    void armRetry(int attempts);

    QList<TaskPtr> _tasks;
    QList<Callback> _callbacks;
    int _loadedGeneration = -1;
    bool _retryArmed = false;
    bool _listening = false;
    int _epoch = 0;
};

FileUploadProcessor& imageUploadProcessor();
