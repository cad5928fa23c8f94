#pragma once

#include "pellora_client/pellora_models.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// Images of new feedback and of comments: picked, made smaller, uploaded one after another to
// the feedback service, and handed over as attachments.
namespace feedback_upload {

constexpr int kPickSide = 1920;
constexpr int kPickQuality = 70;

// The picked file as the service gets it: scaled within 1920 x 1920 at quality 70 (what the
// picker is asked for), then re-encoded by the shared compressor; none for a file that is no
// picture.
std::optional<QByteArray> encodeForUpload(const QString& path);
// The picked file's own name: the part after the last "/" or "\\".
QString attachmentName(const QString& path);

// The upload policy is due (never shown, or more than 72 hours ago); stamp it when it closes.
bool tipDue();
void tipStamp();

} // namespace feedback_upload

class FeedbackAttachmentPicker : public QObject {
    Q_OBJECT
public:
    using Upload = std::function<QCoro::Task<QString>(QString path)>;
    struct Options {
        int places = 8;
        qint64 byteLimit = 10'485'760;
        Upload upload; // the feedback client's public upload when empty
    };
    explicit FeedbackAttachmentPicker(Options o, QObject* parent = nullptr);

    void setLimits(int places, qint64 byteLimit);
    int freePlaces() const { return std::max(0, _o.places - int(_shown.size())); }
    // The add control shows while places are free.
    bool showsAdd() const { return _shown.size() < _o.places; }

    // Uploads the picked files in turn (the first ones that fit the free places); a failure ends
    // the batch, and what was uploaded before it stays. Does nothing while a batch runs.
    QCoro::Task<void> _pickImage(QStringList picked);
    void _removeImage(int index);
    void clear();

    const QStringList& shown() const { return _shown; }
    const QList<pellora::Attachment>& attachments() const { return _attachments; }
    bool uploading() const { return _uploading; }
    // "n/N" under the spinner for a batch of more than one image, else empty.
    QString progressText() const;

signals:
    void changed();
    // The list to send: after every batch (failed ones too) and every removal.
    void attachmentsHanded(const QList<pellora::Attachment>& list);
    void uploadingChanged(bool uploading);
    // "Upload failed: " and the failure's text.
    void failed(const QString& text);

private:
    Options _o;
    QStringList _shown;
    QList<pellora::Attachment> _attachments;
    bool _uploading = false;
    int _done = 0;
    int _total = 0;
};
