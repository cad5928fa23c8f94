#include "core/upload/file_upload_processor.h"

#include "bean/user_log.h"
#include "core/crash/detach.h"
#include "core/network/api/common_api.h"
#include "core/network/object_storage/object_storage_client.h"
#include "core/network/request_environment.h"
#include "core/upload/file_upload_log.h"
#include "core/upload/image_compress_handler.h"
#include "database/user_log_dao.h"
#include "utils/app_paths.h"
#include "utils/clock.h"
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
#include <QtCore/QSaveFile>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <qcoro/qcorotask.h>

namespace file_upload_processor_impl {

QiniuFileUploader::Put& putHook() {
    static QiniuFileUploader::Put put;
    return put;
}

// One storage client per token text, made on first use.
ObjectStorageClient& storageFor(const QString& token) {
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

QCoro::Task<std::optional<QString>> ImageFileProcess::preProcessFile(FileItemPtr item,
                                                                     std::shared_ptr<FileUploadLog> log) {
    const QString source = item->path;
    log->addStep(QStringLiteral("预处理图片 source-size: %1 %2").arg(QFileInfo(source).size()).arg(source));
    const qint64 start = Clock::nowMs();
    std::optional<QByteArray> bytes = co_await ImageCompressHandler::compressImageOnWorker(source);
    if (!bytes) {
        log->addStep(QStringLiteral("图片压缩失败 ") + source);
        co_return std::nullopt;
    }
    log->addStep(QStringLiteral("压缩图片完成，耗时 %1, 压缩参数 minWidth=1080 minHeight=1920 quality=70")
                     .arg(Clock::nowMs() - start));
    QString temp;
    try {
        temp = StorageService::createTempFile();
    } catch (const std::exception& e) {
        log->addStep(QStringLiteral("图片压缩失败 ") + source + QStringLiteral(" ") + QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
    QFile f(temp);
    if (!f.open(QIODevice::WriteOnly) || f.write(*bytes) != bytes->size()) {
        f.close();
        QFile::remove(temp);
        log->addStep(QStringLiteral("图片压缩失败 ") + source);
        co_return std::nullopt;
    }
    f.close();
    log->addStep(QStringLiteral("预处理图片完成 = %1 %2").arg(bytes->size()).arg(temp));
    co_return temp;
}

void QiniuFileUploader::setPutForTest(Put put) { file_upload_processor_impl::putHook() = std::move(put); }

QCoro::Task<QiniuFileUploader::Outcome>
QiniuFileUploader::startUpload(QString token, std::function<void(const FileItemPtr&, double)> onProgress) {
    using namespace file_upload_processor_impl;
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
        if (out.message.isEmpty()) out.message = QStringLiteral("上传错误，other error: refused");
        UserLogDao::write(UserLog::newImageUploadError(out.message));
    }
    co_return out;
}

// ---- the queue ----

struct FileUploadProcessor::Task {
    FileItemPtr item;
    QString key;
    QString owner;
    QString copy; // file name inside the queue folder
    QString picked;
    int attempts = 0;
    bool running = false;
};

FileUploadProcessor& FileUploadProcessor::instance() {
    static FileUploadProcessor* p = new FileUploadProcessor;
    return *p;
}

FileUploadProcessor& imageUploadProcessor() { return FileUploadProcessor::instance(); }

FileUploadProcessor::Callback FileUploadProcessor::makeCallback(std::function<void(const FileItemPtr&)> fn) {
    return std::make_shared<const std::function<void(const FileItemPtr&)>>(std::move(fn));
}

void FileUploadProcessor::addCallback(const Callback& c) {
    if (!c || _callbacks.contains(c)) return;
    _callbacks.append(c);
}

void FileUploadProcessor::removeCallback(const Callback& c) { _callbacks.removeAll(c); }

void FileUploadProcessor::_callbackStatus(const FileItemPtr& item) {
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

void FileUploadProcessor::ensureLoaded() {
    if (_loadedGeneration == AppPaths::generation()) return;
    _loadedGeneration = AppPaths::generation();
    _tasks.clear();
    load();
}

void FileUploadProcessor::load() {
    using namespace file_upload_processor_impl;
    const QString dir = queueDir();
    QFile f(dir + QLatin1Char('/') + QLatin1String(kQueueFile));
    QSet<QString> kept;
    if (f.open(QIODevice::ReadOnly)) {
        const auto doc = json_input::parse(f.readAll(), "upload queue");
        if (doc.is_object() && doc.contains("tasks") && doc["tasks"].is_array()) {
            for (const auto& t : doc["tasks"]) {
                if (!t.is_object()) continue;
                auto text = [&](const char* k) {
                    return t.contains(k) && t[k].is_string() ? QString::fromStdString(t[k].get<std::string>())
                                                             : QString();
                };
                auto task = std::make_shared<Task>();
                task->key = text("key");
                task->owner = text("owner");
                task->copy = text("copy");
                task->picked = text("picked");
                task->attempts =
                    t.contains("attempts") && t["attempts"].is_number_integer() ? t["attempts"].get<int>() : 0;
                // Only names of our own making inside the queue folder.
                if (!ObjectStorageClient::isValidKey(task->key) || task->key.contains(QLatin1Char('/')) ||
                    task->owner.isEmpty() || task->copy.isEmpty() || task->copy.contains(QLatin1Char('/')) ||
                    task->copy.startsWith(QLatin1Char('.'))) {
                    qCWarning(lcCore) << "upload queue: a task with bad fields is dropped";
                    continue;
                }
                task->item = FileItem::fromFileKey(task->key);
                task->item->path = dir + QLatin1Char('/') + task->copy;
                task->item->imagePath = task->picked;
                kept.insert(task->copy);
                _tasks.append(task);
            }
        }
    }
    // Copies no task names (a copy made just before the program stopped) are left-overs.
    const QStringList files = QDir(dir).entryList(QDir::Files);
    for (const QString& name : files) {
        if (name == QLatin1String(kQueueFile) || kept.contains(name)) continue;
        QFile::remove(dir + QLatin1Char('/') + name);
    }
    if (!_tasks.isEmpty()) qCInfo(lcCore) << "upload queue:" << _tasks.size() << "tasks carried over";
}

bool FileUploadProcessor::persist() {
    using namespace file_upload_processor_impl;
    const QString dir = queueDir();
    if (!QDir().mkpath(dir)) return false;
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    nlohmann::ordered_json tasks = nlohmann::ordered_json::array();
    for (const TaskPtr& t : _tasks) {
        tasks.push_back({{"key", t->key.toStdString()},
                         {"owner", t->owner.toStdString()},
                         {"copy", t->copy.toStdString()},
                         {"picked", t->picked.toStdString()},
                         {"attempts", t->attempts}});
    }
    const nlohmann::ordered_json doc = {{"version", 1}, {"tasks", tasks}};
    QSaveFile f(dir + QLatin1Char('/') + QLatin1String(kQueueFile));
    if (!f.open(QIODevice::WriteOnly)) {
        qCWarning(lcCore) << "upload queue: cannot write the queue file:" << f.errorString();
        return false;
    }
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = QByteArray::fromStdString(doc.dump());
    f.write(bytes);
    if (!f.commit()) {
        qCWarning(lcCore) << "upload queue: cannot write the queue file:" << f.errorString();
        return false;
    }
    return true;
}

void FileUploadProcessor::restore() {
    ensureLoaded();
    if (!_listening) {
        _listening = true;
        listen(events::accountChange, [this](bool signedIn) {
            if (signedIn) detach(scheduleTask(), QStringLiteral("upload queue after sign-in"));
        });
    }
    detach(scheduleTask(), QStringLiteral("upload queue at start"));
}

void FileUploadProcessor::resetForTest() {
    ++_epoch;
    _tasks.clear();
    _callbacks.clear();
    _loadedGeneration = -1;
    _retryArmed = false;
    QiniuFileUploader::setPutForTest({});
}

bool FileUploadProcessor::addUploadFile(const FileItemPtr& item) {
    ensureLoaded();
    if (!item || item->path.isEmpty()) return false;
    const QString owner = Session::userId();
    if (owner.isEmpty()) {
        qCWarning(lcCore) << "upload queue: nobody is signed in; the picture is not queued";
        return false;
    }
    const QString dir = queueDir();
    if (!QDir().mkpath(dir)) {
        qCWarning(lcCore) << "upload queue: no queue folder";
        return false;
    }
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString key = functions::_generateUploadFileKey();
    const QString suffix = QFileInfo(item->path).suffix().toLower();
    const QString name = key + (suffix.isEmpty() || suffix.size() > 5 ? QString() : QLatin1Char('.') + suffix);
    const QString copy = dir + QLatin1Char('/') + name;
    QFile src(item->path);
    if (!src.open(QIODevice::ReadOnly) || !QFile::copy(item->path, copy)) {
        qCWarning(lcCore) << "upload queue: the picked file cannot be read:" << item->path;
        QFile::remove(copy);
        return false;
    }
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    auto task = std::make_shared<Task>();
    task->item = item;
    task->key = key;
    task->owner = owner;
    task->copy = name;
    task->picked = item->imagePath.isEmpty() ? item->path : item->imagePath;
    _tasks.append(task);
    if (!persist()) {
        _tasks.removeAll(task);
        QFile::remove(copy);
        return false;
    }
    item->fileKey = key;
    item->path = copy;
    item->status = FileItem::STATUS_NONE;
    item->percent = 0;
    FileUploadLogManager::logOf(key);
    return true;
}

bool FileUploadProcessor::addUploadFiles(const QList<FileItemPtr>& items) {
    if (items.isEmpty()) return false;
    for (const FileItemPtr& item : items)
        addUploadFile(item);
    retryFailed();
    return true;
}

void FileUploadProcessor::retryFailed() {
    ensureLoaded();
    for (const TaskPtr& t : std::as_const(_tasks)) {
        if (t->running || t->item->status != FileItem::STATUS_FAILED) continue;
        t->item->status = FileItem::STATUS_NONE;
        _callbackStatus(t->item);
    }
    detach(scheduleTask(), QStringLiteral("upload pass"));
}

void FileUploadProcessor::armRetry(int attempts) {
    if (_retryArmed) return;
    _retryArmed = true;
    const qint64 wait = std::min(kRetryMaxMs, kRetryFirstMs << std::clamp(attempts - 1, 0, 10));
    const int epoch = _epoch;
    QTimer::singleShot(int(wait), this, [this, epoch] {
        if (epoch != _epoch) return;
        _retryArmed = false;
        retryFailed();
    });
}

QString FileUploadProcessor::pendingCopy(const QString& key) const {
    for (const TaskPtr& t : _tasks)
        if (t->key == key) return queueDir() + QLatin1Char('/') + t->copy;
    return {};
}

QList<FileItemPtr> FileUploadProcessor::pendingItems() const {
    QList<FileItemPtr> out;
    for (const TaskPtr& t : _tasks)
        out.append(t->item);
    return out;
}

int FileUploadProcessor::uploadingCount() const {
    int n = 0;
    for (const TaskPtr& t : _tasks)
        if (t->running) ++n;
    return n;
}

QCoro::Task<void> FileUploadProcessor::scheduleTask() {
    ensureLoaded();
    const QString uid = Session::userId();
    if (uid.isEmpty()) co_return;
    int running = 0;
    QList<TaskPtr> collected;
    for (const TaskPtr& t : std::as_const(_tasks)) {
        if (t->running) {
            if (++running >= kMaxUploading) break;
            continue;
        }
        if (t->item->status == FileItem::STATUS_NONE && t->owner == uid) collected.append(t);
    }
    if (collected.isEmpty()) co_return;
    // Claimed now, so an overlapping pass never starts the same task.
    collected = collected.mid(0, std::max(0, kMaxUploading - running));
    for (const TaskPtr& t : std::as_const(collected))
        t->running = true;
    const int epoch = _epoch;
    const std::optional<QString> token = co_await getUploadToken();
    if (epoch != _epoch) co_return;
    if (!token) {
        file_upload_processor_impl::toast(QStringLiteral("Zelvo: upload token error."));
        int attempts = 0;
        for (const TaskPtr& t : std::as_const(collected)) {
            t->running = false;
            t->item->status = FileItem::STATUS_FAILED;
            attempts = std::max(attempts, ++t->attempts);
            FileUploadLogManager::logOf(t->key)->addStep(QStringLiteral("获取上传凭证失败"));
            _callbackStatus(t->item);
        }
        persist();
        armRetry(attempts);
        co_return;
    }
    for (const TaskPtr& t : std::as_const(collected))
        detach(runSingleTask(*token, t), QStringLiteral("image upload"));
}

QCoro::Task<void> FileUploadProcessor::runSingleTask(QString token, TaskPtr task) {
    const int epoch = _epoch;
    FileItemPtr item = task->item;
    std::shared_ptr<FileUploadLog> log = FileUploadLogManager::logOf(task->key);
    item->fileKey = task->key;
    const QString copy = queueDir() + QLatin1Char('/') + task->copy;
    item->path = copy;
    if (!QFile::exists(copy)) {
        failForGood(task, QStringLiteral("the queued copy is gone: ") + copy);
        co_return;
    }
    const std::optional<QString> temp = co_await ImageFileProcess::preProcessFile(item, log);
    if (epoch != _epoch) co_return;
    if (!temp) {
        failForGood(task, QStringLiteral("the queued copy cannot be read: ") + copy);
        co_return;
    }
    item->path = *temp;
    item->status = FileItem::STATUS_UPLOADING;
    log->addStep(QStringLiteral("开始上传图片:uploadPath=") + *temp);
    _callbackStatus(item);
    const qint64 start = Clock::nowMs();
    QiniuFileUploader uploader(item, log);
    QPointer<FileUploadProcessor> self(this);
    // Named before the await: a temporary in a co_await expression is destroyed twice by GCC 12.
    std::function<void(const FileItemPtr&, double)> onProgress = [self, log, epoch](const FileItemPtr& it,
                                                                                    double fraction) {
        it->percent = fraction;
        log->addStep(QStringLiteral("上传进度: ") + QString::number(fraction));
        if (self && epoch == self->_epoch) self->_callbackStatus(it);
    };
    const QiniuFileUploader::Outcome out = co_await uploader.startUpload(token, onProgress);
    if (epoch != _epoch) co_return;
    item->status = out.ok ? FileItem::STATUS_DONE : FileItem::STATUS_FAILED;
    log->addStep(QStringLiteral("上传完成！result=%1,耗时=%2 file=%3")
                     .arg(out.ok ? QStringLiteral("true") : QStringLiteral("false"))
                     .arg(Clock::nowMs() - start)
                     .arg(item->toString()));
    if (!out.ok && out.httpStatus == 401) forgetToken();
    _onTaskFinished(task, out.ok, *temp);
    _callbackStatus(item);
    detach(scheduleTask(), QStringLiteral("upload pass"));
}

void FileUploadProcessor::_onTaskFinished(const TaskPtr& task, bool ok, const QString& tempFile) {
    FileItemPtr item = task->item;
    task->running = false;
    QFile::remove(tempFile);
    if (ok) {
        ImagePickerHelper::deletePickedTempFile(item->imagePath);
        removeTask(task);
        QFile::remove(queueDir() + QLatin1Char('/') + task->copy);
        item->path.clear();
        return;
    }
    // Still waiting: the cell keeps showing the local copy.
    item->path = queueDir() + QLatin1Char('/') + task->copy;
    ++task->attempts;
    persist();
    armRetry(task->attempts);
}

void FileUploadProcessor::removeTask(const TaskPtr& task) {
    _tasks.removeAll(task);
    persist();
}

void FileUploadProcessor::failForGood(const TaskPtr& task, const QString& why) {
    qCWarning(lcCore).noquote() << "upload queue:" << why;
    UserLogDao::write(UserLog::newImageUploadError(why));
    task->running = false;
    task->item->status = FileItem::STATUS_FAILED;
    removeTask(task);
    QFile::remove(queueDir() + QLatin1Char('/') + task->copy);
    _callbackStatus(task->item);
    detach(scheduleTask(), QStringLiteral("upload pass"));
}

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

QCoro::Task<std::optional<QString>> FileUploadProcessor::getUploadToken() {
    const qint64 time = KV::getSysInt(tokenTimeKey()).value_or(0);
    if (time + kTokenSeconds >= Clock::nowSeconds()) {
        std::optional<QString> cached;
        try {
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
