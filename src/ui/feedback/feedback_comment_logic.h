#pragma once

#include "pellora_client/pellora_models.h"
#include "ui/feedback/feedback_attachment_logic.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <functional>
#include <optional>

// The comment input's state: the reply target, the images (through the picker), the sending
// flag, and what a send hands to the page.
class FeedbackCommentState : public QObject {
    Q_OBJECT
public:
    using Send = std::function<void(const QString& content, const std::optional<QString>& parentId,
                                    const QList<pellora::Attachment>& attachments)>;
    FeedbackCommentState(Send send, FeedbackAttachmentPicker::Options picker = {}, QObject* parent = nullptr);

    // The project configuration of the last redraw: places, byte limit, whether images can be added.
    void setConfig(const pellora::ProjectConfig& c);
    const pellora::ProjectConfig& config() const { return _config; }
    bool canAddImages() const { return _config.commentAttachmentEnabled && _picker.showsAdd(); }

    void updateReplyToComment(const pellora::Comment& c);
    void cancelReply();
    const std::optional<pellora::Comment>& replyTo() const { return _replyTo; }
    // "Reply to: @<name> " ("Anonymous" without a name); empty without a target.
    QString replyBanner() const;

    void updateIsSubmitCommentLoading(bool sending);
    bool sending() const { return _sending; }

    // The send button and the field's send action; toasts through showToast.
    void _onSubmit(const QString& text);
    // Empties the images and the target (the widget empties its field).
    void clear();

    FeedbackAttachmentPicker& picker() { return _picker; }
    std::function<void(const QString&)> showToast;

signals:
    void changed();

private:
    Send _send;
    FeedbackAttachmentPicker _picker;
    pellora::ProjectConfig _config = pellora::ProjectConfig::builtInDefault();
    std::optional<pellora::Comment> _replyTo;
    bool _sending = false;
};
