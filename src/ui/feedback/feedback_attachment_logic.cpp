/*
 * Turns picked picture files into uploaded attachments. _pickImage takes the files one by one
 * through shrinking and JPEG encoding, a temporary file, the size check and the upload, then
 * appends to two lists that share their indexes: paths for display, attachments for sending. Views
 * follow changed, while attachmentsHanded delivers the list to send. One batch runs at a time, and
 * a step that throws ends it.
 */
#include "ui/feedback/feedback_attachment_logic.h"

#include "core/upload/image_compress_handler.h"
#include "generated/s.h"
#include "pellora_client/pellora_client.h"
#include "pellora_client/pellora_exception.h"
#include "utils/storage_service.h"
#include "utils/time_gates.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace feedback_attachment_logic_impl {

Q_LOGGING_CATEGORY(lcFeedbackUpload, "zelvo.net")

// A failure of a step of its own ("文件压缩失败"), read as "Exception: <message>".
struct UploadStepError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

QString failureText(const std::exception& e) {
    if (dynamic_cast<const UploadStepError*>(&e)) return QStringLiteral("Exception: ") + QString::fromUtf8(e.what());
    return pelloraErrorText(e);
}

} // namespace feedback_attachment_logic_impl

using namespace feedback_attachment_logic_impl;

namespace feedback_upload {

std::optional<QByteArray> encodeForUpload(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QImage img = ImageCompressHandler::decode(f.readAll());
    if (img.isNull()) return std::nullopt;
    // Only shrinks, with the aspect ratio kept: 4000 x 3000 becomes 1920 x 1440, while 800 x 600
    // passes unchanged.
    const QImage fitted = img.width() > kPickSide || img.height() > kPickSide
                              ? img.scaled(kPickSide, kPickSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              : img;
    const QByteArray picked = ImageCompressHandler::encodeJpeg(fitted, kPickQuality);
    if (picked.isEmpty()) return std::nullopt;
    QByteArray out = ImageCompressHandler::compressBytes(picked);
    if (out.isEmpty()) return std::nullopt;
    return out;
}

QString attachmentName(const QString& path) {
    // Both separators count, whichever comes last: a/b\c.png has them at 1 and 3, so the name is
    // c.png. With neither, both searches give -1 and the path is returned whole.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return cut >= 0 ? path.mid(cut + 1) : path;
}

bool tipDue() { return gateOpen(gates::feedbackUploadTips); }
void tipStamp() { gateStamp(gates::feedbackUploadTips); }

} // namespace feedback_upload

FeedbackAttachmentPicker::FeedbackAttachmentPicker(Options o, QObject* parent) : QObject(parent), _o(std::move(o)) {
    if (!_o.upload) _o.upload = [](QString path) { return PelloraClient::instance().uploadPublicFile(path); };
}

void FeedbackAttachmentPicker::setLimits(int places, qint64 byteLimit) {
    if (places == _o.places && byteLimit == _o.byteLimit) return;
    // Images already shown stay when the limit drops below their number; freePlaces then gives 0.
    _o.places = std::max(0, places);
    _o.byteLimit = byteLimit;
    emit changed();
}

QString FeedbackAttachmentPicker::progressText() const {
    if (!_uploading || _total <= 1) return {};
    return QString::number(_done) + QLatin1Char('/') + QString::number(_total);
}

QCoro::Task<void> FeedbackAttachmentPicker::_pickImage(QStringList picked) {
    if (_uploading) co_return;
    const int free = freePlaces();
    if (free <= 0 || picked.isEmpty()) co_return;
    if (picked.size() > free) picked = picked.mid(0, free);
    // The picker may be destroyed while the coroutine waits for an upload, so after the wait its
    // members are touched only once self is checked.
    QPointer<FeedbackAttachmentPicker> self(this);
    _uploading = true;
    _done = 0;
    _total = int(picked.size());
    emit changed();
    emit uploadingChanged(true);
    try {
        for (const QString& path : picked) {
            const std::optional<QByteArray> bytes = feedback_upload::encodeForUpload(path);
            if (!bytes) throw UploadStepError("文件压缩失败");
            const QString temp = StorageService::createTempFile();
            {
                // The inner block closes the file, and so flushes it, before its size is read and
                // it is uploaded. A short write counts as a failure.
                QFile out(temp);
                if (!out.open(QIODevice::WriteOnly) || out.write(*bytes) != bytes->size()) {
                    QFile::remove(temp);
                    throw UploadStepError("文件压缩失败");
                }
            }
            if (QFileInfo(temp).size() > _o.byteLimit) {
                QFile::remove(temp);
                throw UploadStepError("文件大小超过限制");
            }
            // Counted before the upload, so the text names the image in work: the first of three
            // reads 1/3.
            ++_done;
            emit changed();
            QString url;
            try {
                url = co_await _o.upload(temp);
            } catch (const std::exception& e) {
                // The rethrow reaches the outer catch, which ends the batch; the temporary file is
                // removed on this path and on the successful one.
                QFile::remove(temp);
                qCWarning(lcFeedbackUpload).noquote() << "feedback image not uploaded:" << failureText(e);
                throw;
            }
            QFile::remove(temp);
            if (!self) co_return;
            // Appended together with no wait between, which keeps both lists equal in length and
            // order.
            _shown << path;
            _attachments << pellora::Attachment{feedback_upload::attachmentName(path), url, pellora::FileType::img};
            emit changed();
        }
    } catch (const std::exception& e) {
        if (self) emit failed(S::of().feedback_upload_failed() + QStringLiteral(": ") + failureText(e));
    }
    if (!self) co_return;
    // What is shown is what is sent, a failed batch included.
    emit attachmentsHanded(_attachments);
    // Reset after the list is handed over, so a directly connected listener of attachmentsHanded
    // still finds uploading() true.
    _uploading = false;
    emit changed();
    emit uploadingChanged(false);
}

void FeedbackAttachmentPicker::_removeImage(int index) {
    if (index < 0 || index >= _shown.size()) return;
    _shown.removeAt(index);
    _attachments.removeAt(index);
    emit changed();
    emit attachmentsHanded(_attachments);
}

void FeedbackAttachmentPicker::clear() {
    _shown.clear();
    _attachments.clear();
    emit changed();
    emit attachmentsHanded(_attachments);
}
