/*
 * Keeps what the user is composing and turns a submit into one call of the page's callback. The
 * setters, clear() and the picker's own signal all end in changed(), so a listener can redraw from
 * that one signal. Submitting leaves the text, target and images alone; they go when clear() is
 * called.
 */
#include "ui/feedback/feedback_comment_logic.h"

#include "generated/composed_texts.h"
#include "generated/s.h"

FeedbackCommentState::FeedbackCommentState(Send send, FeedbackAttachmentPicker::Options picker, QObject* parent)
    : QObject(parent), _send(std::move(send)), _picker(std::move(picker)) {
    _picker.setLimits(_config.maxAttachments, _config.maxUploadFileSize);
    connect(&_picker, &FeedbackAttachmentPicker::changed, this, &FeedbackCommentState::changed);
}

void FeedbackCommentState::setConfig(const pellora::ProjectConfig& c) {
    // The picker's limits are taken from the sane() copy, so this assignment has to come first.
    _config = c.sane();
    _picker.setLimits(_config.maxAttachments, _config.maxUploadFileSize);
    emit changed();
}

void FeedbackCommentState::updateReplyToComment(const pellora::Comment& c) {
    _replyTo = c;
    emit changed();
}

void FeedbackCommentState::cancelReply() {
    _replyTo.reset();
    emit changed();
}

QString FeedbackCommentState::replyBanner() const {
    if (!_replyTo) return {};
    const auto& name = _replyTo->author.username;
    return ComposedTexts::replyBanner(name && !name->isEmpty() ? *name : S::of().feedback_anonymous());
}

void FeedbackCommentState::updateIsSubmitCommentLoading(bool sending) {
    _sending = sending;
    emit changed();
}

void FeedbackCommentState::_onSubmit(const QString& text) {
    if (_picker.uploading()) {
        if (showToast) showToast(S::of().feedback_uploading());
        return;
    }
    const QString content = text.trimmed();
    // Images alone are enough: a field of two spaces with one image sends "" and that image, while
    // without images nothing is sent.
    if (content.isEmpty() && _picker.attachments().isEmpty()) return;
    std::optional<QString> parent;
    if (_replyTo) parent = _replyTo->id;
    if (_send) _send(content, parent, _picker.attachments());
}

void FeedbackCommentState::clear() {
    _replyTo.reset();
    _picker.clear();
    emit changed();
}
