#pragma once

#include "pellora_client/pellora_models.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <functional>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// What the submit presenter asks of its page.
class IFeedbackSubmitView {
public:
    virtual ~IFeedbackSubmitView() = default;
    virtual void redraw() = 0;
    // The validation message under the field (none clears it); the field takes the focus.
    virtual void showFieldError(const std::optional<QString>& message) = 0;
    virtual void showToast(const QString& text) = 0;
    virtual void showSnack(const QString& text) = 0;
    virtual void closePage() = 0;
};

// The new-feedback form: the chosen type, the text's rules, the attachments the picker hands
// over, and the one create request.
class FeedbackSubmitPresenter : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxContent = 1000;
    using Create = std::function<QCoro::Task<pellora::Feedback>(
        QString content, pellora::FeedbackType type, pellora::Json customInfo, QList<pellora::Attachment> attachments)>;
    static Create clientCreate();

    explicit FeedbackSubmitPresenter(IFeedbackSubmitView* view, Create create = clientCreate(),
                                     QObject* parent = nullptr);

    // The choices offered, in order (no notice).
    static QList<pellora::FeedbackType> offeredTypes();
    pellora::FeedbackType type() const { return _type; }
    void setType(pellora::FeedbackType t);

    static std::optional<QString> validate(const QString& text);
    // Submit: validation, then the create request unless one runs or images upload.
    QCoro::Task<void> _onSave(QString text);
    bool saving() const { return _saving; }

    void setAttachments(const QList<pellora::Attachment>& list) { _attachments = list; }
    void setUploading(bool uploading) { _uploading = uploading; }

    // "package", "market", "localCode", "AppLocale", "DeviceLocale", "TimezoneOffset".
    static pellora::Json _getCustomInfo();

private:
    IFeedbackSubmitView* _view;
    Create _create;
    pellora::FeedbackType _type = pellora::FeedbackType::advice;
    bool _saving = false;
    bool _uploading = false;
    std::optional<QList<pellora::Attachment>> _attachments;
};
