/*
 * Queues picked pictures for upload: each is copied into the queue folder, listed in a queue file,
 * compressed to a temporary file, sent to object storage and removed on success. addUploadFile
 * makes a task; scheduleTask claims waiting tasks up to a limit, gets a token and starts
 * runSingleTask for each, which leads to the next pass. Failed tasks wait for a timer that calls
 * retryFailed. Tasks live in _tasks, with _byKey as their index. A raised _epoch tells suspended
 * coroutines and pending timers that the state they knew is gone.
 */
#include "core/upload/file_upload_processor.h"

#include "bean/user_log.h"
#include "core/network/api/common_api.h"
#include "core/network/object_storage/object_storage_client.h"
#include "core/network/request_environment.h"
#include "core/upload/file_upload_log.h"
#include "core/upload/image_compress_handler.h"
#include "database/user_log_dao.h"
#include "utils/app_paths.h"
#include "utils/clock.h"
#include "utils/crash/detach.h"
#include "utils/events.h"
#include "utils/image_host_config.h"
#include "utils/json_input.h"
#include "utils/kv.h"
#include "utils/log_categories.h"
#include "utils/record_ids.h"
#include "utils/session.h"
#include "utils/storage_service.h"
#include "utils/ui_hooks.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSaveFile>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace file_upload_processor_impl {

// Empty unless a test sets it; startUpload then calls it in place of the storage client.
QiniuFileUploader::Put& putHook() {
    static QiniuFileUploader::Put put;
    return put;
}

// One storage client per token text, made on first use.
ObjectStorageClient& storageFor(const QString& token) {
    // The clients are held by pointer, so a reference handed out earlier stays valid when the
    // table grows and moves its entries.
    static QHash<QString, std::shared_ptr<ObjectStorageClient>> cacheStorages;
    auto& c = cacheStorages[token];
    if (!c) c = std::make_shared<ObjectStorageClient>();
    return *c;
}

constexpr auto kQueueFolder = "upload_queue";
constexpr auto kQueueFile = "queue.json";

void toast(const QString& text) {
    auto& env = RequestEnvironment::instance();
    if (env.toast) env.toast(text, true);
}

} // namespace file_upload_processor_impl

// ---- pre-processing and upload ----

namespace file_upload_processor_impl {

constexpr auto kTempPrefix = "upload_";

// A name the queue gives its copies: the 32 hex digits of the key, maybe a short suffix.
bool isOwnCopyName(QStringView name) {
    // A name is 32 characters for the bare key, or 34 to 38 with a dot and one to five more: a key
    // with ".jpg" has 36 and passes, while ".JPG" or a slash in the suffix is refused.
    // addUploadFile builds its names within the same limits.
    if (name.size() < 32) return false;
    for (int i = 0; i < 32; ++i) {
        const QChar c = name[i];
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    if (name.size() == 32) return true;
    if (name[32] != QLatin1Char('.') || name.size() > 38 || name.size() < 34) return false;
    for (qsizetype i = 33; i < name.size(); ++i) {
        const QChar c = name[i];
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))))
            return false;
    }
    return true;
}

// The queue folder opened as a folder, never through a link; -1 when it is none.
int openQueueFolder(const QString& dir) {
    // O_NOFOLLOW concerns the last part of the path only. Callers go on from the descriptor with
    // the *at calls, so they stay in the folder that was opened even if the path is renamed
    // meanwhile.
    return ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Removes the queue's own file `name` from the real queue folder; links are removed, never followed.
void removeOwnFile(const QString& dir, const QString& name) {
    // This check also keeps the queue file itself from being removed here, as its name does not
    // begin with 32 hex digits.
    if (!isOwnCopyName(name)) return;
    const int fd = openQueueFolder(dir);
    if (fd < 0) return;
    ::unlinkat(fd, QFile::encodeName(name).constData(), 0);
    ::close(fd);
}

// The result starts as Unreadable, so a return that sets nothing reports a failure worth another
// attempt. The bytes are filled only together with Ready.
struct CopyRead {
    ImageFileProcess::Result result = ImageFileProcess::Result::Unreadable;
    QByteArray bytes;
};

// The bytes of a regular file `name` directly inside the real folder `dir`.
CopyRead readOwnCopy(const QString& dir, const QString& name) {
    using R = ImageFileProcess::Result;
    CopyRead out;
    if (!isOwnCopyName(name)) {
        out.result = R::Refused;
        return out;
    }
    const int dfd = openQueueFolder(dir);
    if (dfd < 0) {
        out.result = errno == ENOENT ? R::Missing : R::Refused;
        return out;
    }
    // O_NONBLOCK keeps the open from hanging on a named pipe, which the check for a regular file
    // then refuses.
    const int fd = ::openat(dfd, QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // Saved at once, since the close that follows may overwrite errno.
    const int openError = errno;
    ::close(dfd);
    if (fd < 0) {
        // A link gives ELOOP and is refused. Other errors, such as too many open files, count as
        // Unreadable, which runSingleTask keeps for a retry, while Missing and Refused make it
        // drop the task.
        out.result = openError == ENOENT ? R::Missing : openError == ELOOP ? R::Refused : R::Unreadable;
        return out;
    }
    struct stat st {};
    // fstat looks at the file that is open, not at the path, so type and size cannot belong to
    // another file that has taken the name since.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > FileUploadProcessor::kMaxCopyBytes) {
        ::close(fd);
        out.result = R::Refused;
        return out;
    }
    out.bytes.resize(qsizetype(st.st_size));
    qsizetype got = 0;
    while (got < out.bytes.size()) {
        const ssize_t n = ::read(fd, out.bytes.data() + got, size_t(out.bytes.size() - got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += n;
    }
    ::close(fd);
    // A file that became shorter after fstat ends the loop early; it is reported as Unreadable
    // rather than passed on cut.
    if (got != out.bytes.size()) {
        out.bytes.clear();
        return out;
    }
    out.result = R::Ready;
    return out;
}

QString& tempFolderOverride() {
    static QString dir;
    return dir;
}

// Empty when the folder set for tests cannot be prepared; there is no falling back to the normal
// one.
QString tempFolder() {
    if (!tempFolderOverride().isEmpty())
        return AppPaths::ensureOwnFolder(tempFolderOverride()) ? tempFolderOverride() : QString();
    return AppPaths::privateTempDir();
}

// A new file of mode 0600 holding `bytes` in the private temporary folder; empty on failure.
QString writePrivateTemp(const QByteArray& bytes) {
    const QString dir = tempFolder();
    if (dir.isEmpty()) return {};
    // O_EXCL makes the open fail when the name exists, so a new random name is drawn, up to 20
    // times. Other errors end the attempt at once.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QString path = dir + QLatin1Char('/') + QLatin1String(kTempPrefix) +
                             QString::number(QRandomGenerator::global()->generate64(), 16) + QStringLiteral(".jpg");
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return {};
        }
        qsizetype put = 0;
        while (put < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + put, size_t(bytes.size() - put));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            put += n;
        }
        // A short write skips the close here and is closed below, so the descriptor is closed
        // exactly once either way. A failing close counts as a failed write, and the file is
        // deleted.
        const bool ok = put == bytes.size() && ::close(fd) == 0;
        if (ok) return path;
        if (put != bytes.size()) ::close(fd);
        ::unlink(QFile::encodeName(path).constData());
        return {};
    }
    return {};
}

} // namespace file_upload_processor_impl

// Reads the queued copy, has it compressed on a worker and writes the result to a private
// temporary file, which the caller has to delete. The copy itself is not changed, so a later
// attempt starts from the same bytes. The parameters are taken by value because the coroutine may
// still need them after the caller's arguments are gone.
QCoro::Task<ImageFileProcess::Prepared> ImageFileProcess::preProcessFile(QString dir, QString name,
                                                                         std::shared_ptr<FileUploadLog> log) {
    using namespace file_upload_processor_impl;
    Prepared out;
    CopyRead read = readOwnCopy(dir, name);
    const QString source = dir + QLatin1Char('/') + name;
    if (read.result != Result::Ready) {
        out.result = read.result;
        log->addStep(QStringLiteral("图片读取失败 ") + source);
        co_return out;
    }
    log->addStep(QStringLiteral("预处理图片 source-size: %1 %2").arg(read.bytes.size()).arg(source));
    const qint64 start = Clock::nowMs();
    const QByteArray bytes = co_await ImageCompressHandler::compressBytesOnWorker(std::move(read.bytes));
    log->addStep(QStringLiteral("压缩图片完成，耗时 %1, 压缩参数 minWidth=1080 minHeight=1920 quality=70")
                     .arg(Clock::nowMs() - start));
    out.temp = writePrivateTemp(bytes);
    if (out.temp.isEmpty()) {
        out.result = Result::NoTemp;
        log->addStep(QStringLiteral("图片压缩失败 ") + source + QStringLiteral(" no temporary file"));
        co_return out;
    }
    out.result = Result::Ready;
    log->addStep(QStringLiteral("预处理图片完成 = %1 %2").arg(bytes.size()).arg(out.temp));
    co_return out;
}

void ImageFileProcess::setTempFolderForTest(const QString& dir) {
    file_upload_processor_impl::tempFolderOverride() = dir;
}

// Deletes temporary files an earlier run left behind, told by their name prefixes alone. A file in
// use looks the same, so this must not run while an upload is reading its temporary file.
void ImageFileProcess::clearLeftovers() {
    const QString dir = AppPaths::privateTempDir();
    if (dir.isEmpty()) return;
    const QByteArray d = QFile::encodeName(dir);
    const int fd = ::open(d.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    const QStringList names = QDir(dir).entryList({QLatin1String(file_upload_processor_impl::kTempPrefix) + "*",
                                                   QLatin1String(StorageService::kTempFilePrefix) + "*"},
                                                  QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names)
        ::unlinkat(fd, QFile::encodeName(name).constData(), 0);
    ::close(fd);
}

void QiniuFileUploader::setPutForTest(Put put) { file_upload_processor_impl::putHook() = std::move(put); }

QCoro::Task<QiniuFileUploader::Outcome>
QiniuFileUploader::startUpload(QString token, std::function<void(const FileItemPtr&, double)> onProgress) {
    using namespace file_upload_processor_impl;
    // The coroutine and its callbacks hold their own shared pointers, so the item and the log live
    // until the upload ends, whatever the queue does with the task.
    FileItemPtr item = _item;
    std::shared_ptr<FileUploadLog> log = _log;
    auto progress = [item, onProgress](double f) {
        if (onProgress) onProgress(item, f);
    };
    Outcome out;
    if (putHook()) {
        out = co_await putHook()(item, token, progress);
    } else {
        ObjectStorageClient::PutOptions o;
        o.key = item->fileKey;
        o.forceSingleRequest = false;
        o.partSizeMiB = 4;
        o.retryLimit = 1; // the queue itself tries again later
        o.onProgress = progress;
        o.onStatus = [log](const QString& s) { log->addStep(QStringLiteral("上传状态变更：status=") + s); };
        const ObjectStorageClient::PutResult r = co_await storageFor(token).put(item->path, token, o);
        // Success is judged by the key in the answer alone. The HTTP status goes along because
        // runSingleTask forgets the cached token on 401.
        out.ok = r.key.has_value();
        out.httpStatus = r.httpStatus;
        if (!out.ok) {
            out.message = r.httpStatus ? QStringLiteral("上传错误，StorageError:type=http;code=%1;message=%2")
                                             .arg(r.httpStatus)
                                             .arg(QString::fromUtf8(r.raw.left(200)))
                                       : QStringLiteral("上传错误，other error: ") + r.error;
        }
        if (!out.message.isEmpty()) log->addStep(out.message);
        log->addStep(QStringLiteral("文件上传完毕，原始响应数据 ") + QString::fromUtf8(r.raw.left(1000)));
    }
    if (!out.ok) {
        // Only the test hook can get here without a message, as the branch above sets one for each
        // failure.
        if (out.message.isEmpty()) out.message = QStringLiteral("上传错误，other error: refused");
        UserLogDao::write(UserLog::newImageUploadError(out.message));
    }
    co_return out;
}

// ---- the queue ----

struct FileUploadProcessor::Task {
    FileItemPtr item;
    // 32 characters long: the storage key, and also the beginning of the copy's file name.
    QString key;
    QString owner; // empty for a task rebuilt from its copy: the next user signed in takes it
    QString copy;  // file name inside the queue folder
    // The file as the user picked it, kept in the queue file so that the item's imagePath can be
    // filled again after a restart.
    QString picked;
    // Failed attempts so far, at most kMaxAttempts; the wait before the next retry grows with it.
    int attempts = 0;
    // Set when scheduleTask claims the task. Whoever clears it must also lower the _running count
    // of the processor, or the slot stays taken.
    bool running = false;
    // A removed task may stay in _tasks until removeTask compacts the list, so walks over the list
    // have to skip it.
    bool removed = false;
};

FileUploadProcessor& FileUploadProcessor::instance() {
    static FileUploadProcessor* p = new FileUploadProcessor;
    return *p;
}

FileUploadProcessor& imageUploadProcessor() { return FileUploadProcessor::instance(); }

// The pointer is the identity of a callback: std::function cannot be compared, so the caller keeps
// this pointer to remove the callback again.
FileUploadProcessor::Callback FileUploadProcessor::makeCallback(std::function<void(const FileItemPtr&)> fn) {
    return std::make_shared<const std::function<void(const FileItemPtr&)>>(std::move(fn));
}

void FileUploadProcessor::addCallback(const Callback& c) {
    if (!c || _callbacks.contains(c)) return;
    _callbacks.append(c);
}

void FileUploadProcessor::removeCallback(const Callback& c) { _callbacks.removeAll(c); }

void FileUploadProcessor::_callbackStatus(const FileItemPtr& item) {
    // A callback may add or remove callbacks, so a copy is walked; one added during the walk is
    // not told of this change.
    const QList<Callback> snapshot = _callbacks;
    for (const Callback& c : snapshot) {
        // One that left during this walk is not called any more.
        if (!_callbacks.contains(c)) continue;
        (*c)(item);
    }
}

QString FileUploadProcessor::queueDir() const {
    return AppPaths::dataDir() + QLatin1Char('/') + QLatin1String(file_upload_processor_impl::kQueueFolder);
}

// Loads the queue when the generation of AppPaths is not the one last loaded, dropping the tasks
// and counts in memory first. The generation is noted before load() runs, so a call that came back
// here from within it would return at once. resetForTest sets it to -1 to force a new load.
void FileUploadProcessor::ensureLoaded() {
    if (_loadedGeneration == AppPaths::generation()) return;
    _loadedGeneration = AppPaths::generation();
    _tasks.clear();
    _byKey.clear();
    _scanFrom = 0;
    _running = 0;
    _removed = 0;
    load();
}

void FileUploadProcessor::appendTask(const TaskPtr& task) {
    _tasks.append(task);
    _byKey.insert(task->key, task);
}

namespace file_upload_processor_impl {

// Absent and Damaged both let load() rebuild the tasks from the copies it finds, but only a
// damaged file is moved aside first.
enum class QueueFile { Absent, Good, Damaged };

// The queue file opened without following links when it is a regular file of a sane size: its
// descriptor, or -1 with the state (absent or damaged).
int openQueueFile(const QString& dir, QueueFile* state) {
    const int dfd = openQueueFolder(dir);
    if (dfd < 0) {
        *state = QueueFile::Absent;
        return -1;
    }
    const int fd = ::openat(dfd, kQueueFile, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const int openError = errno;
    ::close(dfd);
    if (fd < 0) {
        *state = openError == ENOENT ? QueueFile::Absent : QueueFile::Damaged;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > FileUploadProcessor::kMaxQueueFileBytes) {
        ::close(fd);
        *state = QueueFile::Damaged;
        return -1;
    }
    *state = QueueFile::Good;
    return fd;
}

// The queue file's bytes when it is a regular file of a sane size; read without following links.
QueueFile readQueueFile(const QString& dir, QByteArray* bytes) {
    // The file is opened anew, because the plain scan has already moved through the descriptor it
    // was given.
    QueueFile state = QueueFile::Absent;
    const int fd = openQueueFile(dir, &state);
    if (fd < 0) return state;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return QueueFile::Damaged;
    }
    bytes->resize(qsizetype(st.st_size));
    qsizetype got = 0;
    while (got < bytes->size()) {
        const ssize_t n = ::read(fd, bytes->data() + got, size_t(bytes->size() - got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += n;
    }
    ::close(fd);
    // A file that ended before the size fstat gave counts as damaged.
    return got == bytes->size() ? QueueFile::Good : QueueFile::Damaged;
}

// One task of the queue file as written, before any check.
struct RawTask {
    // A field the file lacks keeps its default, so a task without a key or a copy reaches the
    // check in load() with an empty text and is counted as bad.
    std::string key, owner, copy, picked;
    qint64 attempts = 0;
};

// Reads {"tasks": [{...}, ...]} event by event, handing each task object over as it ends: a
// queue of many tasks is never held as a document. Entries that are no object, or whose values
// nest, count as bad.
class QueueReader : public nlohmann::json_sax<nlohmann::ordered_json> {
public:
    explicit QueueReader(std::function<void(RawTask&)> onTask) : _onTask(std::move(onTask)) {}
    // True when the top level is an object whose last "tasks" value was an array, be it an empty
    // one.
    bool wellShaped() const { return _topObject && _tasksArray; }
    // Entries the reader drops itself; load() adds them to those its own check refuses.
    int bad = 0;

    bool null() override { return scalar(); }
    bool boolean(bool) override { return scalar(); }
    bool number_integer(number_integer_t v) override { return number(qint64(v)); }
    bool number_unsigned(number_unsigned_t v) override {
        // A number too large for qint64 becomes the largest one, which load() then clamps to
        // kMaxAttempts.
        return number(v > number_unsigned_t(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                                : qint64(v));
    }
    bool number_float(number_float_t, const string_t&) override { return scalar(); }
    bool binary(binary_t&) override { return scalar(); }
    bool string(string_t& v) override {
        if (inTaskValue()) {
            if (_field == "key")
                _task.key = std::move(v);
            else if (_field == "owner")
                _task.owner = std::move(v);
            else if (_field == "copy")
                _task.copy = std::move(v);
            else if (_field == "picked")
                _task.picked = std::move(v);
            return true;
        }
        return scalar();
    }
    bool key(string_t& k) override {
        if (_depth == 1)
            _topKey = std::move(k);
        else if (_inTask && _depth == 3)
            _field = std::move(k);
        return true;
    }
    // The depth still has its value from before this object opened: 0 is the top object, 2 within
    // "tasks" is a new task, and 3 or more within a task is a nested value, which spoils that
    // whole task.
    bool start_object(std::size_t) override {
        if (_depth == 0)
            _topObject = true;
        else if (_depth == 1 && _topKey == "tasks")
            _tasksArray = false;
        else if (_inTasks && _depth == 2) {
            _inTask = true;
            _taskBad = false;
            _task = RawTask{};
            _field.clear();
        } else if (_inTask && _depth >= 3) {
            _taskBad = true;
        }
        ++_depth;
        return true;
    }
    bool end_object() override {
        // Lowered first, so the end of a task object is seen at depth 2, while an object nested in
        // a task ends at 3 or more and hands nothing over.
        --_depth;
        if (_inTask && _depth == 2) {
            _inTask = false;
            if (_taskBad)
                ++bad;
            else
                _onTask(_task);
        }
        return true;
    }
    bool start_array(std::size_t) override {
        if (_depth == 1 && _topKey == "tasks") {
            _tasksArray = true;
            _inTasks = true;
        } else if (_inTasks && _depth == 2) {
            ++bad;
        } else if (_inTask && _depth >= 3) {
            _taskBad = true;
        }
        ++_depth;
        return true;
    }
    bool end_array() override {
        --_depth;
        if (_inTasks && _depth == 1) _inTasks = false;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool inTaskValue() const { return _inTask && _depth == 3; }
    bool number(qint64 v) {
        if (inTaskValue()) {
            if (_field == "attempts") _task.attempts = v;
            return true;
        }
        return scalar();
    }
    // A scalar matters in two places only: as the value of "tasks", which makes the file badly
    // shaped, and directly in the array, where it is a bad entry. Inside a task, a null, a boolean
    // or a fraction leaves the field at its default.
    bool scalar() {
        if (_depth == 1 && _topKey == "tasks")
            _tasksArray = false;
        else if (_inTasks && _depth == 2)
            ++bad;
        return true;
    }

    std::function<void(RawTask&)> _onTask;
    // Counts the open objects and arrays: in {"tasks":[{"key":"a"}]} the name "tasks" arrives at
    // depth 1, the task object opens at depth 2, and "key" and its value arrive at depth 3.
    int _depth = 0;
    bool _topObject = false;
    bool _tasksArray = false;
    bool _inTasks = false;
    bool _inTask = false;
    bool _taskBad = false;
    std::string _topKey;
    std::string _field;
    RawTask _task;
};

// The length of the UTF-8 sequence at `p` (1 to 4), 0 when it is not well formed (an overlong
// form, a surrogate, beyond U+10FFFF, cut short).
int utf8Length(const unsigned char* p, const unsigned char* end) {
    const unsigned char c = p[0];
    if (c < 0x80) return 1;
    // Some lead bytes narrow the range of the second byte: E0 80 80 fails as overlong, as A0 is
    // the least allowed there, and ED A0 80 fails as a surrogate, as 9F is the most. A byte at or
    // past the end fails too, which covers sequences cut short.
    auto cont = [&](int i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return end - p > i && p[i] >= lo && p[i] <= hi;
    };
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return cont(1) && cont(2) ? 3 : 0;
    if (c == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
    if (c == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
    if (c == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    return 0;
}

// Reads the queue file in the very form persist() writes it (no white space, the fields in their
// order, strings without escapes, a small whole number of attempts), a window of the file at a
// time, handing each task over as the general reader would. Anything else returns false, maybe
// after some tasks were handed over; the caller then forgets them and reads the file with the
// general reader.
class PlainQueueScan {
public:
    explicit PlainQueueScan(int fd) : _fd(fd), _buf(kBuffer, Qt::Uninitialized) {}

    // The literals must match byte for byte what persist() writes, including the order of the
    // fields. When the two differ, the scan gives up and load() turns to the slower general
    // reader.
    bool run(const std::function<void(RawTask&)>& onTask) {
        if (!fill() || !literal(R"({"version":1,"tasks":[)")) return false;
        // One object serves the whole scan: each round overwrites the five fields, so nothing
        // carries over from the task before.
        RawTask task;
        if (!literal("]}")) {
            for (;;) {
                // A task longer than the window is not one this program wrote.
                if (!fill()) return false;
                if (!literal(R"({"key":")") || !string(task.key) || !literal(R"(,"owner":")") || !string(task.owner) ||
                    !literal(R"(,"copy":")") || !string(task.copy) || !literal(R"(,"picked":")") ||
                    !string(task.picked) || !literal(R"(,"attempts":)") || !integer(task.attempts) || !literal("}"))
                    return false;
                onTask(task);
                if (literal(",")) continue;
                if (literal("]}")) break;
                return false;
            }
        }
        // Bytes after the closing bracket make the scan fail. The extra fill is needed because
        // _eof is set only by a read that returns nothing, which may not have happened yet when
        // the file just filled the buffer.
        return fill() && _p == _end && _eof;
    }

private:
    static constexpr qsizetype kBuffer = 1 << 20;
    // After a fill, a task of up to this size lies wholly in the buffer; literal, string and
    // integer do not read on by themselves.
    static constexpr qsizetype kWindow = 64 * 1024;

    // Keeps at least a window of the file ahead, unless the file ends sooner.
    bool fill() {
        if (_eof || _end - _p >= kWindow) return true;
        auto* data = reinterpret_cast<unsigned char*>(_buf.data());
        const qsizetype kept = _end - _p;
        // The unread rest moves to the front of the buffer before more is read, so pointers into
        // it from before a fill no longer hold.
        if (kept > 0) std::memmove(data, _p, size_t(kept));
        qsizetype have = kept;
        while (have < _buf.size() && !_eof) {
            const ssize_t n = ::read(_fd, data + have, size_t(_buf.size() - have));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            if (n == 0) _eof = true;
            have += n;
        }
        _p = data;
        _end = data + have;
        return true;
    }
    bool literal(std::string_view s) {
        if (size_t(_end - _p) < s.size() || std::memcmp(_p, s.data(), s.size()) != 0) return false;
        _p += s.size();
        return true;
    }
    // The rest of a string whose opening quote is read, up to and past its closing one.
    bool string(std::string& out) {
        // The bytes are copied as they stand, so a backslash or a control character ends the scan
        // with false and leaves the decoding to the JSON reader.
        const unsigned char* from = _p;
        while (_p < _end) {
            const unsigned char c = *_p;
            if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
                ++_p;
                continue;
            }
            if (c == '"') {
                out.assign(reinterpret_cast<const char*>(from), size_t(_p - from));
                ++_p;
                return true;
            }
            const int n = c < 0x80 ? 0 : utf8Length(_p, _end);
            if (n == 0) return false;
            _p += n;
        }
        return false;
    }
    bool integer(qint64& out) {
        const bool negative = _p < _end && *_p == '-';
        const unsigned char* from = _p + (negative ? 1 : 0);
        const unsigned char* q = from;
        qint64 v = 0;
        // At most 18 digits are taken, and 18 nines still fit in qint64, so the sum cannot
        // overflow; a 19th digit is refused below.
        while (q < _end && *q >= '0' && *q <= '9' && q - from < 18)
            v = v * 10 + (*q++ - '0');
        // No digit, a leading zero, more digits than kept, a fraction or an exponent: not ours.
        if (q == from || (*from == '0' && q - from > 1)) return false;
        if (q < _end && ((*q >= '0' && *q <= '9') || *q == '.' || *q == 'e' || *q == 'E')) return false;
        out = negative ? -v : v;
        _p = q;
        return true;
    }

    int _fd;
    QByteArray _buf;
    const unsigned char* _p = nullptr;
    const unsigned char* _end = nullptr;
    bool _eof = false;
};

} // namespace file_upload_processor_impl

// Makes the tasks, the queue file and the copies in the folder agree. A good file gives its tasks,
// and copies that no task names are deleted. A damaged file is moved aside and the tasks are
// rebuilt from the copies; the same is done when there are copies but no file. If tasks were
// dropped or rebuilt, the result is written back at the end.
void FileUploadProcessor::load() {
    using namespace file_upload_processor_impl;
    ImageFileProcess::clearLeftovers();
    const QString dir = queueDir();
    if (!AppPaths::ensureOwnFolder(dir)) return;
    // The copies there, by name: one listing, no look-up per task.
    QSet<QString> present;
    QStringList ownCopies;
    {
        const QFileInfoList infos = QDir(dir).entryInfoList(
            QDir::Files | QDir::NoSymLinks | QDir::Hidden | QDir::System, QDir::Time | QDir::Reversed);
        // The list keeps the order of the listing, oldest first, which the rebuild below relies
        // on; the set is there for the check of each task.
        for (const QFileInfo& fi : infos) {
            const QString name = fi.fileName();
            if (!isOwnCopyName(name)) continue;
            present.insert(name);
            ownCopies.append(name);
        }
    }
    QByteArray bytes;
    QueueFile state = QueueFile::Absent;
    const int fd = openQueueFile(dir, &state);
    bool changed = false;
    int bad = 0, missing = 0, beyond = 0;
    QList<TaskPtr> read;
    if (state == QueueFile::Good) {
        // Only tasks whose copy is there become tasks: a missing one costs no more than its check.
        const std::function<void(RawTask&)> onTask = [&](RawTask& t) {
            const QString key = QString::fromStdString(t.key);
            const QString copy = QString::fromStdString(t.copy);
            // Only names of our own making inside the queue folder.
            if (key.size() != 32 || !isOwnCopyName(key) || !isOwnCopyName(copy) || !copy.startsWith(key)) {
                ++bad;
                return;
            }
            if (!present.contains(copy)) {
                ++missing;
                return;
            }
            if (read.size() >= kMaxTasks) {
                ++beyond;
                return;
            }
            auto task = std::make_shared<Task>();
            task->key = key;
            task->owner = QString::fromStdString(t.owner);
            task->copy = copy;
            task->picked = QString::fromStdString(t.picked).left(4096);
            // A negative or huge count in the file is brought into the range from 0 to
            // kMaxAttempts before the cast to int.
            task->attempts = int(std::clamp<qint64>(t.attempts, 0, kMaxAttempts));
            read.append(std::move(task));
        };
        // The form this program writes is read directly; any other goes through the JSON reader.
        const bool plain = PlainQueueScan(fd).run(onTask);
        ::close(fd);
        if (!plain) {
            // The scan may have handed over some tasks before it gave up. They and their counts
            // are forgotten, or the general reader would add them a second time.
            read.clear();
            bad = missing = beyond = 0;
            state = readQueueFile(dir, &bytes);
            QueueReader reader(onTask);
            const std::string_view text(bytes.constData(), size_t(bytes.size()));
            if (state != QueueFile::Good || !json_input::saxParse(text, &reader, "upload queue") ||
                !reader.wellShaped())
                state = QueueFile::Damaged;
            bad += reader.bad;
        }
    }
    bytes.clear();
    bytes.squeeze();
    if (state == QueueFile::Good) {
        for (const TaskPtr& task : std::as_const(read)) {
            // The first task with a key wins; a later one with the same key is counted as bad.
            if (_byKey.contains(task->key)) {
                ++bad;
                continue;
            }
            task->item = FileItem::fromFileKey(task->key);
            task->item->path = dir + QLatin1Char('/') + task->copy;
            task->item->imagePath = task->picked;
            appendTask(task);
        }
        read.clear();
        if (bad) qCWarning(lcCore) << "upload queue:" << bad << "tasks with bad fields are dropped";
        if (missing) qCWarning(lcCore) << "upload queue:" << missing << "tasks whose copy is gone are dropped";
        if (beyond) qCWarning(lcCore) << "upload queue:" << beyond << "tasks beyond" << kMaxTasks << "are dropped";
        changed = bad || missing || beyond;
        // Copies no task names (made just before the program stopped, never handed out) are left-overs.
        for (const QString& name : std::as_const(ownCopies)) {
            // A copy stays only if a task has both its key and its exact name: when the task names
            // the ".png" file of a key, a ".jpg" file of that key goes.
            const QString key = name.left(32);
            const auto it = _byKey.constFind(key);
            if (it == _byKey.constEnd() || (*it)->copy != name) removeOwnFile(dir, name);
        }
    } else if (state == QueueFile::Damaged || !ownCopies.isEmpty()) {
        if (state == QueueFile::Damaged) {
            const QString aside = dir + QLatin1Char('/') + QLatin1String(kQueueFile) + QStringLiteral(".bad-") +
                                  QString::number(Clock::nowMs());
            const int dfd = openQueueFolder(dir);
            // The damaged text is kept under another name, since the persist() at the end writes a
            // new file under the old one.
            const bool moved = dfd >= 0 && ::renameat(dfd, kQueueFile, dfd,
                                                      QFile::encodeName(QFileInfo(aside).fileName()).constData()) == 0;
            if (dfd >= 0) ::close(dfd);
            qCCritical(lcCore) << "upload queue: the queue file is damaged" << (moved ? "- moved to" : "") << aside;
        }
        // Every copy there becomes a task again, oldest first, for whoever signs in next.
        const QString uid = Session::userId();
        for (const QString& name : std::as_const(ownCopies)) {
            const QString key = name.left(32);
            // Of two copies with the same key but different suffixes, the older one becomes the
            // task.
            if (_byKey.contains(key) || _tasks.size() >= kMaxTasks) continue;
            auto task = std::make_shared<Task>();
            task->key = key;
            task->owner = uid;
            task->copy = name;
            task->item = FileItem::fromFileKey(key);
            task->item->path = dir + QLatin1Char('/') + name;
            appendTask(task);
        }
        qCWarning(lcCore) << "upload queue: rebuilt from" << _tasks.size() << "copies";
        changed = true;
    }
    if (changed) persist();
    if (!_tasks.isEmpty()) qCInfo(lcCore) << "upload queue:" << _tasks.size() << "tasks carried over";
}

// Writes the whole queue at once, without the removed tasks. The flag is cleared first, so a timer
// pending from persistSoon finds nothing left to do unless it was armed again. On false the tasks
// in memory are as before, and the caller decides whether to undo its change.
bool FileUploadProcessor::persist() {
    using namespace file_upload_processor_impl;
    _persistArmed = false;
    const QString dir = queueDir();
    if (!AppPaths::ensureOwnFolder(dir)) return false;
    std::string out;
    out.reserve(size_t(_tasks.size() - _removed) * 160 + 32);
    out += R"({"version":1,"tasks":[)";
    bool first = true;
    for (const TaskPtr& t : std::as_const(_tasks)) {
        if (t->removed) continue;
        // The ordered type keeps the fields in the order PlainQueueScan expects. A path with a
        // quote or a backslash is escaped by dump, and such a file is later read by the general
        // reader.
        const nlohmann::ordered_json one = {{"key", t->key.toStdString()},
                                            {"owner", t->owner.toStdString()},
                                            {"copy", t->copy.toStdString()},
                                            {"picked", t->picked.toStdString()},
                                            {"attempts", t->attempts}};
        if (!first) out += ',';
        first = false;
        out += one.dump();
    }
    out += "]}";
    // QSaveFile replaces the old file only on commit, so a stop halfway leaves the former queue
    // whole. A failed write also shows up there, which is why the result of write is not looked
    // at.
    QSaveFile f(dir + QLatin1Char('/') + QLatin1String(kQueueFile));
    if (!f.open(QIODevice::WriteOnly)) {
        qCWarning(lcCore) << "upload queue: cannot write the queue file:" << f.errorString();
        return false;
    }
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(out.data(), qint64(out.size()));
    if (!f.commit()) {
        qCWarning(lcCore) << "upload queue: cannot write the queue file:" << f.errorString();
        return false;
    }
    return true;
}

// Writes of tasks that ended are gathered into one every half second: a drain rewrites the file
// a bounded number of times, not once per task. A task written out after its copy went is
// dropped at the next load.
void FileUploadProcessor::persistSoon() {
    if (_persistArmed) return;
    _persistArmed = true;
    // resetForTest raises _epoch, so a timer armed before it does not write out the state made
    // since.
    const int epoch = _epoch;
    QTimer::singleShot(500, this, [this, epoch] {
        if (epoch != _epoch || !_persistArmed) return;
        persist();
    });
}

// Called at program start. The flag makes the sign-in listener register once however often this
// runs; the listener starts the scan again, as tasks may now belong to the user who signed in.
void FileUploadProcessor::restore() {
    ensureLoaded();
    if (!_listening) {
        _listening = true;
        listen(events::accountChange, [this](bool signedIn) {
            if (!signedIn) return;
            rescan();
            detach(scheduleTask(), QStringLiteral("upload queue after sign-in"));
        });
    }
    detach(scheduleTask(), QStringLiteral("upload queue at start"));
}

// Raising _epoch makes suspended uploads and pending timers give up without touching the new
// counts. _listening stays as it is, because the listener is still registered.
void FileUploadProcessor::resetForTest() {
    ++_epoch;
    _tasks.clear();
    _byKey.clear();
    _scanFrom = 0;
    _running = 0;
    _removed = 0;
    _callbacks.clear();
    _loadedGeneration = -1;
    _retryArmed = false;
    _persistArmed = false;
    QiniuFileUploader::setPutForTest({});
}

// Copies the picture into the queue folder and writes the task to the queue file before the item
// is changed, so on false the item is as it was and no task is left. It starts no upload;
// addUploadFiles does that afterwards through retryFailed.
bool FileUploadProcessor::addUploadFile(const FileItemPtr& item) {
    using namespace file_upload_processor_impl;
    ensureLoaded();
    if (!item || item->path.isEmpty()) return false;
    // Empty while nobody is signed in: the next user who signs in takes the task, as the push takes
    // the bills recorded meanwhile.
    const QString owner = Session::userId();
    // Removed tasks still lying in the list do not count towards the limit.
    if (_tasks.size() - _removed >= kMaxTasks) {
        qCWarning(lcCore) << "upload queue: full at" << kMaxTasks << "tasks; the picture is not queued";
        return false;
    }
    const QString dir = queueDir();
    if (!AppPaths::ensureOwnFolder(dir)) {
        qCWarning(lcCore) << "upload queue: no queue folder";
        return false;
    }
    const QFileInfo picked(item->path);
    // readOwnCopy has the same size limit; without this check a larger picture would be queued and
    // then dropped at its upload.
    if (!picked.isFile() || picked.size() > kMaxCopyBytes) {
        qCWarning(lcCore) << "upload queue: the picked file is no picture file or larger than" << kMaxCopyBytes
                          << "bytes";
        return false;
    }
    const QString key = functions::_generateUploadFileKey();
    QString suffix = picked.suffix().toLower();
    const bool plain = std::all_of(suffix.begin(), suffix.end(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
    });
    // An unusual suffix is left off instead of refusing the picture, since isOwnCopyName has to
    // accept the name: "photo.JPEG" gives ".jpeg", "photo.jpeg2000" gives none.
    if (!plain || suffix.size() > 5) suffix.clear();
    const QString name = key + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    const QString copy = dir + QLatin1Char('/') + name;
    QFile src(item->path);
    if (!src.open(QIODevice::ReadOnly) || !QFile::copy(item->path, copy)) {
        qCWarning(lcCore) << "upload queue: the picked file cannot be read:" << item->path;
        removeOwnFile(dir, name);
        return false;
    }
    // The copy takes over the permissions of the picked file, so they are set anew for the owner
    // alone.
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    auto task = std::make_shared<Task>();
    task->item = item;
    task->key = key;
    task->owner = owner;
    task->copy = name;
    // Noted before the item's path is pointed at the copy below.
    task->picked = item->imagePath.isEmpty() ? item->path : item->imagePath;
    appendTask(task);
    if (!persist()) {
        // The task is still the last one, since nothing else has run since it was appended.
        _tasks.removeLast();
        _byKey.remove(key);
        removeOwnFile(dir, name);
        return false;
    }
    item->fileKey = key;
    item->path = copy;
    item->status = FileItem::STATUS_NONE;
    item->percent = 0;
    FileUploadLogManager::logOf(key);
    return true;
}

// Takes a task out of the queue together with its copy. It returns false for an unknown key and
// for a task already claimed, whose upload goes on.
bool FileUploadProcessor::withdraw(const QString& key) {
    const auto it = _byKey.constFind(key);
    if (it == _byKey.constEnd() || (*it)->running) return false;
    // A pointer of its own, because removeTask erases the index entry that the iterator points to.
    const TaskPtr task = *it;
    removeTask(task);
    file_upload_processor_impl::removeOwnFile(queueDir(), task->copy);
    persist();
    return true;
}

// True says that the list was not empty, not that each picture was queued; a refused one is only
// logged. Earlier failures get another attempt here too.
bool FileUploadProcessor::addUploadFiles(const QList<FileItemPtr>& items) {
    if (items.isEmpty()) return false;
    for (const FileItemPtr& item : items)
        addUploadFile(item);
    retryFailed();
    return true;
}

void FileUploadProcessor::retryFailed() {
    ensureLoaded();
    // Listeners are told after the walk: one may add or remove tasks.
    QList<FileItemPtr> waiting;
    for (const TaskPtr& t : std::as_const(_tasks)) {
        if (t->removed || t->running || t->item->status != FileItem::STATUS_FAILED) continue;
        t->item->status = FileItem::STATUS_NONE;
        waiting.append(t->item);
    }
    for (const FileItemPtr& item : std::as_const(waiting))
        _callbackStatus(item);
    // The scan has already gone past the failed tasks, so scheduleTask would not meet them again
    // without this.
    rescan();
    detach(scheduleTask(), QStringLiteral("upload pass"));
}

// One timer serves the whole queue: while it is armed, further failures do not move it. The wait
// doubles with the attempts: kRetryFirstMs after the first, four times that after the third (a
// shift of 2), and no more than kRetryMaxMs. The clamp keeps the shift between 0 and 10.
void FileUploadProcessor::armRetry(int attempts) {
    if (_retryArmed) return;
    _retryArmed = true;
    const int shift = std::clamp(attempts, 1, 11) - 1;
    const qint64 wait = std::min(kRetryMaxMs, kRetryFirstMs << shift);
    const int epoch = _epoch;
    QTimer::singleShot(int(wait), this, [this, epoch] {
        if (epoch != _epoch) return;
        _retryArmed = false;
        retryFailed();
    });
}

// Looks only at the tasks already loaded and gives an empty text for a key that is not queued.
QString FileUploadProcessor::pendingCopy(const QString& key) const {
    const auto it = _byKey.constFind(key);
    if (it == _byKey.constEnd()) return {};
    return queueDir() + QLatin1Char('/') + (*it)->copy;
}

QList<FileItemPtr> FileUploadProcessor::pendingItems() const {
    QList<FileItemPtr> out;
    for (const TaskPtr& t : _tasks)
        if (!t->removed) out.append(t->item);
    return out;
}

int FileUploadProcessor::uploadingCount() const { return _running; }

// One pass over the queue, started after additions, ended uploads, retries and sign-in. It ends
// without asking for a token when nobody is signed in, no slot is free or no task is waiting. One
// token serves the tasks claimed in the same pass.
QCoro::Task<void> FileUploadProcessor::scheduleTask() {
    ensureLoaded();
    const QString uid = Session::userId();
    if (uid.isEmpty()) co_return;
    // The scan has passed over tasks of other owners, so a change of user has to start it again
    // from the beginning.
    if (uid != _scanUser) {
        _scanUser = uid;
        rescan();
    }
    // Claimed now, so an overlapping pass never starts the same task. The scan goes on from where
    // the last one stopped: a drain walks the queue once.
    QList<TaskPtr> collected;
    bool adopted = false;
    while (_running + collected.size() < kMaxUploading && _scanFrom < _tasks.size()) {
        const TaskPtr t = _tasks[_scanFrom++];
        if (t->removed || t->running || t->item->status != FileItem::STATUS_NONE) continue;
        if (t->owner.isEmpty()) {
            t->owner = uid;
            adopted = true;
        }
        // A task of another user is passed by and keeps waiting until a scan runs for its owner.
        if (t->owner != uid) continue;
        t->running = true;
        collected.append(t);
    }
    if (adopted) persistSoon();
    if (collected.isEmpty()) co_return;
    // Counted before the await, so a pass that runs during the token request sees these slots as
    // taken.
    _running += int(collected.size());
    const int epoch = _epoch;
    const std::optional<QString> token = co_await getUploadToken();
    // The reset has already set the count to zero, so the claimed slots must not be given back
    // here.
    if (epoch != _epoch) co_return;
    if (!token) {
        file_upload_processor_impl::toast(QStringLiteral("Zelvo: upload token error."));
        // The retry wait follows the task that has failed most often.
        int attempts = 0;
        for (const TaskPtr& t : std::as_const(collected)) {
            t->running = false;
            --_running;
            t->item->status = FileItem::STATUS_FAILED;
            t->attempts = std::min(t->attempts + 1, kMaxAttempts);
            attempts = std::max(attempts, t->attempts);
            FileUploadLogManager::logOf(t->key)->addStep(QStringLiteral("获取上传凭证失败"));
            _callbackStatus(t->item);
        }
        persistSoon();
        armRetry(attempts);
        co_return;
    }
    for (const TaskPtr& t : std::as_const(collected))
        detach(runSingleTask(*token, t), QStringLiteral("image upload"));
}

// Compresses and sends one claimed task, then settles it. Apart from the exits for a changed
// epoch, each way out gives the slot back through _onTaskFinished, dropTask or keepForRetry and
// starts another pass; an exit without that would block the slot for good.
QCoro::Task<void> FileUploadProcessor::runSingleTask(QString token, TaskPtr task) {
    using R = ImageFileProcess::Result;
    const int epoch = _epoch;
    FileItemPtr item = task->item;
    std::shared_ptr<FileUploadLog> log = FileUploadLogManager::logOf(task->key);
    item->fileKey = task->key;
    const QString dir = queueDir();
    const QString copy = dir + QLatin1Char('/') + task->copy;
    item->path = copy;
    const ImageFileProcess::Prepared prepared = co_await ImageFileProcess::preProcessFile(dir, task->copy, log);
    // The temporary file belongs to this coroutine, so it is deleted even though the task it came
    // from no longer counts.
    if (epoch != _epoch) {
        if (!prepared.temp.isEmpty()) QFile::remove(prepared.temp);
        co_return;
    }
    switch (prepared.result) {
    case R::Ready: break;
    case R::Missing: dropTask(task, QStringLiteral("the queued copy is gone: ") + task->copy); co_return;
    case R::Refused:
        // Not a file the queue wrote: left where it is, never read.
        dropTask(task, QStringLiteral("the queued copy is no regular file of the queue: ") + task->copy);
        co_return;
    case R::Unreadable:
    case R::NoTemp:
        keepForRetry(task, prepared.result == R::NoTemp
                               ? QStringLiteral("no temporary file for ") + task->copy
                               : QStringLiteral("the queued copy cannot be read now: ") + task->copy);
        co_return;
    }
    const QString temp = prepared.temp;
    // The item points at the temporary file only during the upload, because startUpload sends
    // item->path; _onTaskFinished sets it back to the copy or clears it.
    item->path = temp;
    item->status = FileItem::STATUS_UPLOADING;
    log->addStep(QStringLiteral("开始上传图片:uploadPath=") + temp);
    _callbackStatus(item);
    const qint64 start = Clock::nowMs();
    QiniuFileUploader uploader(item, log);
    // The pointer turns null if the processor is destroyed, and the epoch check below keeps
    // progress from before a reset away from the listeners.
    QPointer<FileUploadProcessor> self(this);
    // Named before the await: a temporary in a co_await expression is destroyed twice by GCC 12.
    std::function<void(const FileItemPtr&, double)> onProgress = [self, log, epoch](const FileItemPtr& it,
                                                                                    double fraction) {
        it->percent = fraction;
        log->addStep(QStringLiteral("上传进度: ") + QString::number(fraction));
        if (self && epoch == self->_epoch) self->_callbackStatus(it);
    };
    const QiniuFileUploader::Outcome out = co_await uploader.startUpload(token, onProgress);
    if (epoch != _epoch) {
        QFile::remove(temp);
        co_return;
    }
    item->status = out.ok ? FileItem::STATUS_DONE : FileItem::STATUS_FAILED;
    // Logged before _onTaskFinished, which changes the path that toString prints.
    log->addStep(QStringLiteral("上传完成！result=%1,耗时=%2 file=%3")
                     .arg(out.ok ? QStringLiteral("true") : QStringLiteral("false"))
                     .arg(Clock::nowMs() - start)
                     .arg(item->toString()));
    // Otherwise getUploadToken would hand out the same token until its time ran out, and each
    // retry would be refused again.
    if (!out.ok && out.httpStatus == 401) forgetToken();
    _onTaskFinished(task, out.ok, temp);
    // Told last, so listeners see the final status and path, and a slot that is free again.
    _callbackStatus(item);
    detach(scheduleTask(), QStringLiteral("upload pass"));
}

// Gives the slot back and deletes the temporary file in both cases. After a success the task and
// its copy go too; after a failure the copy stays as the source for the next attempt.
void FileUploadProcessor::_onTaskFinished(const TaskPtr& task, bool ok, const QString& tempFile) {
    FileItemPtr item = task->item;
    if (task->running) --_running;
    task->running = false;
    QFile::remove(tempFile);
    if (ok) {
        ImagePickerHelper::deletePickedTempFile(item->imagePath);
        removeTask(task);
        file_upload_processor_impl::removeOwnFile(queueDir(), task->copy);
        // The files this path could name are gone; the item is known by its fileKey from here on.
        item->path.clear();
        return;
    }
    // Still waiting: the cell keeps showing the local copy.
    item->path = queueDir() + QLatin1Char('/') + task->copy;
    task->attempts = std::min(task->attempts + 1, kMaxAttempts);
    persistSoon();
    armRetry(task->attempts);
}

// Marks the task instead of erasing it, so the position in _scanFrom stays right. It may replace
// _tasks, so it must not be called while walking that list. With 200 entries, the 101st removal
// triggers the compaction.
void FileUploadProcessor::removeTask(const TaskPtr& task) {
    if (task->removed) return;
    task->removed = true;
    _byKey.remove(task->key);
    ++_removed;
    // Compacted once the removed outnumber the rest: each task is moved a bounded number of times.
    if (_removed > 64 && _removed > _tasks.size() / 2) {
        QList<TaskPtr> live;
        live.reserve(_tasks.size() - _removed);
        qsizetype scan = 0;
        for (qsizetype i = 0; i < _tasks.size(); ++i) {
            // The new position is the number of live tasks before the old one: with _scanFrom at
            // 120 and 80 removed tasks before it, the scan goes on at 40.
            if (i == _scanFrom) scan = live.size();
            if (!_tasks[i]->removed) live.append(_tasks[i]);
        }
        // A scan that had reached the end stands at an index the loop does not visit, so it is
        // moved to the new end here.
        if (_scanFrom >= _tasks.size()) scan = live.size();
        _tasks = std::move(live);
        _scanFrom = scan;
        _removed = 0;
    }
    persistSoon();
}

// Gives a task up for good, for cases where another attempt would not help. The failure goes to
// the user log, and the file under the copy's name is not touched here.
void FileUploadProcessor::dropTask(const TaskPtr& task, const QString& why) {
    qCWarning(lcCore).noquote() << "upload queue:" << why;
    UserLogDao::write(UserLog::newImageUploadError(why));
    if (task->running) --_running;
    task->running = false;
    task->item->status = FileItem::STATUS_FAILED;
    removeTask(task);
    _callbackStatus(task->item);
    detach(scheduleTask(), QStringLiteral("upload pass"));
}

// Keeps a task whose cause may pass, such as a full disk, with its copy and one more attempt
// counted. The failed status stops the pass started below from taking it again at once; only
// retryFailed makes it waiting again. Unlike in _onTaskFinished, there is no temporary file to
// delete.
void FileUploadProcessor::keepForRetry(const TaskPtr& task, const QString& why) {
    qCWarning(lcCore).noquote() << "upload queue:" << why;
    if (task->running) --_running;
    task->running = false;
    task->item->status = FileItem::STATUS_FAILED;
    task->item->path = queueDir() + QLatin1Char('/') + task->copy;
    task->attempts = std::min(task->attempts + 1, kMaxAttempts);
    persistSoon();
    armRetry(task->attempts);
    _callbackStatus(task->item);
    detach(scheduleTask(), QStringLiteral("upload pass"));
}

// The location is part of both key names, so after a change of location the token cached for the
// former one is not found.
QString FileUploadProcessor::tokenKey() {
    return QStringLiteral("qiniu_upload_token_1") + ImageHostConfig::getLocationConfig();
}
QString FileUploadProcessor::tokenTimeKey() {
    return QStringLiteral("qiniu_upload_tokentime_1") + ImageHostConfig::getLocationConfig();
}

void FileUploadProcessor::forgetToken() {
    KV::removeSys(tokenKey());
    KV::removeSys(tokenTimeKey());
}

// Gives the cached token while it is young enough, otherwise asks the server, twice at most.
// Nothing is returned when both requests fail; scheduleTask then marks its claimed tasks as failed
// and arms the retry.
QCoro::Task<std::optional<QString>> FileUploadProcessor::getUploadToken() {
    const qint64 time = KV::getSysInt(tokenTimeKey()).value_or(0);
    // Without a stored time the sum is only kTokenSeconds after the epoch, which counts as
    // expired.
    if (time + kTokenSeconds >= Clock::nowSeconds()) {
        std::optional<QString> cached;
        try {
            // An exception while the token is read or decrypted counts as no cache and leads to a
            // new request.
            cached = KV::getSysString(tokenKey(), {.decrypt = true});
        } catch (const std::exception&) {
            cached.reset();
        }
        // A time without a token is no cache.
        if (cached && !cached->isEmpty()) co_return cached;
    }
    std::optional<QString> token = co_await requestUploadToken();
    if (!token) token = co_await requestUploadToken();
    co_return token;
}

// Asks for a token for the signed-in user and the configured location. With nobody signed in, a
// refused request or an empty token, nothing is stored and the result is empty.
QCoro::Task<std::optional<QString>> FileUploadProcessor::requestUploadToken() {
    const QString uid = Session::userId();
    if (uid.isEmpty()) co_return std::nullopt;
    CommonAPI api;
    const std::optional<QString> location = ImageHostConfig::getLocationConfig();
    const APIResult r = co_await api.getUploadToken(uid, CommonAPI::BillImages, location);
    if (!r.isSuccess()) co_return std::nullopt;
    const std::optional<QString> token = r.dataAs<QString>();
    if (!token || token->isEmpty()) co_return std::nullopt;
    KV::saveSysInt(tokenTimeKey(), Clock::nowSeconds());
    KV::saveSysString(tokenKey(), *token, {.encrypt = true});
    co_return token;
}
