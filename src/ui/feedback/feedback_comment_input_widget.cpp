/*
 * Builds the comment input: a reply row, a strip of picked images, and the field with its send
 * button. FeedbackCommentState holds the reply target, the sending flag and the image picker; the
 * widgets only pass input to it, and rebuild() reads everything back on its changed signal. Return
 * and the send button both hand the field's text to _onSubmit. The project config supplies the
 * field's hint and goes to the state, which decides with the picker where the add tile stands.
 */
#include "ui/feedback/feedback_comment_input_widget.h"

#include "generated/s.h"
#include "ui/base/snack_bar.h"
#include "ui/feedback/feedback_add_attachment_widget.h"
#include "ui/feedback/feedback_paint.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/button/pressable_widget.h"
#include "utils/crash/detach.h"
#include "utils/ui_hooks.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

// A square button that shows its label or, while sending, the spinner in the same place.
class FeedbackSendButton : public PressableWidget {
public:
    explicit FeedbackSendButton(int size) {
        setObjectName(QStringLiteral("feedbackSendComment"));
        setFixedSize(size, size);
        setAccessibleName(S::of().feedback_send_comment());
        setText(S::of().feedback_send_comment()); // painted by paintContent
        setRing({.radius = double(metrics::radius::m), .style = {.on = AppTheme::current().scheme.secondary}});
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        _spinner = new ActivityIndicator(metrics::size::spinner, AppTheme::current().scheme.onSecondary);
        l->addWidget(_spinner, 0, Qt::AlignCenter);
        _spinner->hide();
    }
    void setSending(bool on) {
        _sending = on;
        // The colour is taken again because the theme may have changed since the spinner was made.
        _spinner->setColor(AppTheme::current().scheme.onSecondary);
        _spinner->setVisible(on);
        update();
    }

protected:
    void paintContent(QPainter& p) override {
        const ThemeData& t = AppTheme::current();
        p.setRenderHint(QPainter::Antialiasing);
        // A one-pixel pen is centred on its path: inset by half, a box 48 wide is outlined from
        // 0.5 to 47.5 and the line fills whole pixels.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(t.dividerColor, 1));
        p.setBrush(t.scheme.secondary);
        p.drawRoundedRect(r, metrics::radius::m, metrics::radius::m);
        if (QColor o = stateOverlay(); o.alpha() > 0) {
            p.setBrush(o);
            p.drawRoundedRect(r, metrics::radius::m, metrics::radius::m);
        }
        if (_sending) return;
        p.setFont(fontOf(textformat::body));
        p.setPen(t.scheme.onSecondary);
        p.drawText(rect(), Qt::AlignCenter, S::of().feedback_send_comment());
    }

private:
    ActivityIndicator* _spinner = nullptr;
    bool _sending = false;
};

namespace feedback_comment_input_widget_impl {

// "Cancel" of the reply row, a text button in the secondary colour.
class ReplyCancel : public PressableWidget {
public:
    ReplyCancel() {
        setObjectName(QStringLiteral("feedbackReplyCancel"));
        setAccessibleName(S::of().common_cancel());
        setText(S::of().common_cancel()); // painted by paintContent
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // The label is painted by hand, so its size is worked out here: the text width plus a margin
    // on both sides, and 1.6 times the font size cut to a whole number, which for 16 is 25.
    QSize sizeHint() const override {
        return {textWidth(textformat::body, S::of().common_cancel()) + 2 * metrics::space::xs,
                int(metrics::font::body * 1.6)};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintContent(QPainter& p) override {
        p.setFont(fontOf(textformat::body));
        p.setPen(AppTheme::current().scheme.secondary);
        p.drawText(rect(), Qt::AlignCenter, S::of().common_cancel());
    }
};

// The field on the card background, outlined in the divider colour (secondary with focus).
class FieldBox : public QWidget {
public:
    explicit FieldBox(QLineEdit* field) : _field(field) {
        auto* l = new QHBoxLayout(this);
        l->setContentsMargins(metrics::space::s, 0, metrics::space::s, 0);
        l->addWidget(field);
        // Focus goes to the field, not to this box; the filter is how the box learns that its
        // outline must be repainted.
        field->installEventFilter(this);
        setFixedHeight(FeedbackCommentInputWidget::kTile);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) update();
        return QWidget::eventFilter(o, e);
    }
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(_field->hasFocus() ? t.scheme.secondary : t.dividerColor, 1));
        p.setBrush(t.cardColor);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), metrics::radius::m, metrics::radius::m);
    }

private:
    QLineEdit* _field;
};

} // namespace feedback_comment_input_widget_impl

using namespace feedback_comment_input_widget_impl;

FeedbackCommentInputWidget::FeedbackCommentInputWidget(FeedbackCommentState::Send send,
                                                       FeedbackAttachmentPicker::Upload upload, QWidget* parent)
    : QWidget(parent), _state(std::make_unique<FeedbackCommentState>(
                           std::move(send), FeedbackAttachmentPicker::Options{.upload = std::move(upload)})) {
    setObjectName(QStringLiteral("feedbackCommentInput"));
    _state->showToast = [](const QString& t) { functions::toast(t); };
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::m, metrics::space::m, metrics::space::m, metrics::space::m);
    col->setSpacing(0);

    _replyRow = new QWidget;
    auto* reply = new QHBoxLayout(_replyRow);
    reply->setContentsMargins(0, 0, 0, metrics::space::m);
    _replyLabel = new QLabel;
    // Plain text, so that markup characters in the banner show as typed.
    _replyLabel->setTextFormat(Qt::PlainText);
    _replyLabel->setObjectName(QStringLiteral("feedbackReplyTo"));
    bindText(_replyLabel, textformat::bodySmall);
    reply->addWidget(_replyLabel, 1);
    _cancel = new ReplyCancel;
    connect(_cancel, &QAbstractButton::clicked, this, [this] {
        _state->cancelReply();
        _field->clearFocus();
    });
    reply->addWidget(_cancel);
    col->addWidget(_replyRow);

    _strip = new QWidget;
    _strip->setObjectName(QStringLiteral("feedbackCommentStrip"));
    _stripRow = new QHBoxLayout(_strip);
    _stripRow->setContentsMargins(0, 0, 0, metrics::space::s);
    _stripRow->setSpacing(metrics::space::s);
    col->addWidget(_strip);

    auto* row = new QWidget;
    _fieldRow = new QHBoxLayout(row);
    _fieldRow->setContentsMargins(0, 0, 0, 0);
    _fieldRow->setSpacing(metrics::space::s);
    _field = new QLineEdit;
    _field->setObjectName(QStringLiteral("feedbackCommentField"));
    _field->setAccessibleName(S::of().feedback_comment_hint());
    _field->setFrame(false);
    _field->setAutoFillBackground(false);
    connect(_field, &QLineEdit::returnPressed, this, [this] { _state->_onSubmit(_field->text()); });
    _fieldRow->addWidget(new FieldBox(_field), 1);
    _send = new FeedbackSendButton(kTile);
    connect(_send, &QAbstractButton::clicked, this, [this] { _state->_onSubmit(_field->text()); });
    _fieldRow->addWidget(_send);
    col->addWidget(row);

    // Connected once the rows exist, since rebuild touches the label, the strip, the field and the
    // send button.
    connect(_state.get(), &FeedbackCommentState::changed, this, [this] { rebuild(); });
    connect(&_state->picker(), &FeedbackAttachmentPicker::failed, this,
            [this](const QString& text) { SnackBar::show(this, text); });
    // applyConfig reads _config, so it must be assigned first; the direct call below sets the hint
    // and the state without waiting for a change.
    _config = projectConfigProvider().watch(this, [this] { applyConfig(); });
    applyConfig();
}

FeedbackCommentInputWidget::~FeedbackCommentInputWidget() = default;

// Defined here because FeedbackSendButton is complete in this unit, which the conversion to its
// base needs.
PressableWidget* FeedbackCommentInputWidget::sendButton() const { return _send; }

void FeedbackCommentInputWidget::applyConfig() {
    const pellora::ProjectConfig c = project_config::configOrDefault(_config->value());
    // A missing and an empty prompt both fall back to the app's own hint.
    _field->setPlaceholderText(c.commentPrompt && !c.commentPrompt->isEmpty() ? *c.commentPrompt
                                                                              : S::of().feedback_comment_hint());
    _state->setConfig(c);
}

void FeedbackCommentInputWidget::updateReplyToComment(const pellora::Comment& c) {
    _state->updateReplyToComment(c);
    _field->setFocus();
}

void FeedbackCommentInputWidget::updateIsSubmitCommentLoading(bool sending) {
    _state->updateIsSubmitCommentLoading(sending);
}

void FeedbackCommentInputWidget::clear() {
    _field->clear();
    _state->clear();
    _field->clearFocus();
}

void FeedbackCommentInputWidget::_showUploadTips() {
    // The task can go on after this call returns; both arguments become guarded pointers, so it
    // can tell when the widget or the picker is gone.
    detach(feedback_images::showTipsThenPick(this, &_state->picker()), QStringLiteral("comment images"));
}

// Runs on each changed signal of the state. Texts, visibility and the spinner are set every time,
// but tiles are replaced only when the images or the add tile's place differ from what was last
// built, so other changes leave the tiles and their focus alone.
void FeedbackCommentInputWidget::rebuild() {
    const QString banner = _state->replyBanner();
    _replyLabel->setText(banner);
    _replyRow->setVisible(!banner.isEmpty());
    _send->setSending(_state->sending());

    FeedbackAttachmentPicker& picker = _state->picker();
    // Read before the old tile is dropped, so that focus can move to its replacement.
    const bool hadAddFocus = _add && _add->hasFocus();
    const bool inRow =
        picker.shown().isEmpty() && _state->config().commentAttachmentEnabled && _state->config().maxAttachments > 0;
    // The two places exclude each other, as inRow needs an empty list and inStrip a filled one.
    // The last test below holds when the add tile is wanted but absent, or present but unwanted.
    const bool inStrip = !picker.shown().isEmpty() && _state->canAddImages();
    // The strip and the add tile, built again when the images or their place changed.
    if (picker.shown() != _shownStrip || inRow != _shownAddInRow || !_add == (inRow || inStrip)) {
        // A press on a tile's mark can lead through onRemove and the changed signals back to this
        // method while the tile is still in its handler; deleteLater keeps it alive until control
        // returns to the event loop.
        for (FeedbackImageTile* t : _tiles) {
            t->hide();
            t->deleteLater();
        }
        _tiles.clear();
        if (_add) {
            _add->hide();
            _add->deleteLater();
            _add = nullptr;
        }
        // Deletes the layout items only, the stretch among them; the widgets do not belong to the
        // items and go by deleteLater above.
        while (QLayoutItem* item = _stripRow->takeAt(0))
            delete item;
        const QStringList shown = picker.shown();
        for (int i = 0; i < shown.size(); ++i) {
            // The captured index stays valid because a change of the list builds the tiles anew:
            // with the first of three removed, the new tiles hold 0 and 1.
            auto* tile = new FeedbackImageTile(shown[i], kTile, 1, _strip);
            tile->onOpen = [this, i] { feedback_paint::openGallery(this, _state->picker().shown(), i); };
            tile->onRemove = [this, i] { _state->picker()._removeImage(i); };
            _stripRow->addWidget(tile);
            _tiles << tile;
        }
        if (inRow || inStrip) {
            _add = new FeedbackAddTile(kTile);
            connect(_add, &QAbstractButton::clicked, this, [this] { _showUploadTips(); });
            // In the field row the tile goes to position 1, between the field box at 0 and the
            // send button.
            if (inStrip)
                _stripRow->addWidget(_add);
            else
                _fieldRow->insertWidget(1, _add);
            if (hadAddFocus) _add->setFocus();
        }
        _stripRow->addStretch(1);
        _shownStrip = shown;
        _shownAddInRow = inRow;
        // The add tile is made after the send button and would otherwise follow it in the focus
        // chain; this sets the order field, add, send.
        setTabOrder(_field, _add ? static_cast<QWidget*>(_add) : _send);
        if (_add) setTabOrder(_add, _send);
    }
    // Progress is left empty, so this tile gets no n/N text while a batch runs.
    if (_add) _add->setUploading(picker.uploading(), {});
    _strip->setVisible(!picker.shown().isEmpty());
}
