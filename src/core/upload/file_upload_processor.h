#pragma once

#include "core/upload/file_item.h"

#include <QtCore/QHash>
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

// Prepares a queued copy for upload: the compressed picture in a new temporary file.
class ImageFileProcess {
public:
    enum class Result {
        Ready,   // the temporary file is in `temp`
        Missing, // no copy by that name
        Refused, // not a regular file of the queue folder (a link, a folder, too large)
        Unreadable,
        NoTemp, // the temporary file cannot be written; the copy is fine
    };
    struct Prepared {
        Result result = Result::Unreadable;
        QString temp;
    };
    // Reads the copy `name` of the queue folder `dir` without following links and writes its
    // compressed bytes into a new file of mode 0600 in the data folder's temporary folder.
    static QCoro::Task<Prepared> preProcessFile(QString dir, QString name, std::shared_ptr<FileUploadLog> log);
    // Temporary files of earlier runs that the queue and the picture crop left behind.
    static void clearLeftovers();
    // Tests point the temporary folder elsewhere; an empty text restores the data folder's own.
    static void setTempFolderForTest(const QString& dir);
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
// restart: a task runs whenever its owner is signed in (a picture queued while nobody is signed in
// goes to the next user who signs in), at most 4 at a time, and a failed one is
// tried again after a pause and on every addUploadFiles. A task whose copy is gone or is not a
// regular file of the queue folder is dropped; every other failure keeps the copy for the next
// try. The copy goes once its upload succeeded; the picked file is never touched. The queue folder
// is never followed when it is a link, and only files of the queue's own names are deleted. A
// damaged queue file is set aside and the queue rebuilt from the copies.
class FileUploadProcessor : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxUploading = 4;
    static constexpr qint64 kTokenSeconds = 3600;
    static constexpr qint64 kRetryFirstMs = 5000;
    static constexpr qint64 kRetryMaxMs = 300000;
    static constexpr int kMaxTasks = 50000;
    static constexpr int kMaxAttempts = 1000;
    static constexpr qint64 kMaxCopyBytes = 100LL * 1024 * 1024;
    static constexpr qint64 kMaxQueueFileBytes = 64LL * 1024 * 1024;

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
    // Takes back a task that has not started, with its copy, as if it was never queued; false
    // when there is none or it runs.
    bool withdraw(const QString& key);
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
    void persistSoon();
    void appendTask(const TaskPtr& task);
    QCoro::Task<void> runSingleTask(QString token, TaskPtr task);
    void _onTaskFinished(const TaskPtr& task, bool ok, const QString& tempFile);
    void _callbackStatus(const FileItemPtr& item);
    void removeTask(const TaskPtr& task);
    void dropTask(const TaskPtr& task, const QString& why);
    void keepForRetry(const TaskPtr& task, const QString& why);
    void armRetry(int attempts);
    void rescan() { _scanFrom = 0; }

    // In queue order; removed tasks stay marked until the list is compacted.
    QList<TaskPtr> _tasks;
    QHash<QString, TaskPtr> _byKey;
    // Tasks before this index cannot be claimed until a retry or another user signs in.
    qsizetype _scanFrom = 0;
    QString _scanUser;
    int _running = 0;
    int _removed = 0;
    QList<Callback> _callbacks;
    int _loadedGeneration = -1;
    bool _retryArmed = false;
    bool _persistArmed = false;
    bool _listening = false;
    int _epoch = 0;
};

FileUploadProcessor& imageUploadProcessor();
