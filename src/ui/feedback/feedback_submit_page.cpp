/*
 * Builds the form for sending feedback: type chips, a text field, attachments and a send button.
 * The presenter holds the chosen type, the attachments and the saving state; the controls report
 * to it, and redraw copies the type and saving state back into the widgets. The text stays in the
 * field and is handed over only when the button is pressed. The project configuration decides the
 * placeholder, whether attachments are offered and their limits, and is applied again when it
 * changes.
 */
#include "ui/feedback/feedback_submit_page.h"

#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/base/snack_bar.h"
#include "ui/feedback/feedback_add_attachment_widget.h"
#include "ui/feedback/feedback_card_logic.h"
#include "ui/feedback/feedback_paint.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/page_parts.h"
#include "ui/widget/wrap_layout.h"
#include "ui/widget/zv_process_button.h"
#include "utils/crash/detach.h"
#include "utils/ui_hooks.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextBlockFormat>
#include <QtGui/QTextCursor>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace feedback_submit_page_impl {

// The field's height limits in lines of text; beyond the upper one the field scrolls.
constexpr int kMinLines = 12;
constexpr int kMaxLines = 20;
constexpr int kFieldRadius = 12;
constexpr int kChipHeight = 32;

// The outline of the content field: the divider colour, the secondary colour with focus, the
// error colour while a message shows.
class FieldFrame : public QWidget {
public:
    // The error flag is read through the pointer at each paint. It must stay valid while the frame
    // is shown, and whoever changes it has to call update().
    FieldFrame(QWidget* field, const bool* error) : _field(field), _error(error) {
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(metrics::space::m, metrics::space::s, metrics::space::m, metrics::space::s);
        l->addWidget(field);
        // Focus events go to the field, not to this widget, so the frame has to watch them to
        // repaint its outline.
        field->installEventFilter(this);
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
        // An error outranks focus, so the outline stays in the error colour while the user is
        // typing a correction.
        const QColor c = *_error ? t.scheme.error : (_field->hasFocus() ? t.scheme.secondary : t.dividerColor);
        p.setPen(QPen(c, _field->hasFocus() || *_error ? 2 : 1));
        p.setBrush(t.cardColor);
        // The 2 pixel pen runs half outside its path, so an inset of 1 keeps the stroke within the
        // widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kFieldRadius, kFieldRadius);
    }

private:
    QWidget* _field;
    const bool* _error;
};

} // namespace feedback_submit_page_impl

using namespace feedback_submit_page_impl;

FeedbackTypeChip::FeedbackTypeChip(pellora::FeedbackType type, QWidget* parent) : PressableWidget(parent), _type(type) {
    setObjectName(QStringLiteral("feedbackType_") + pellora::wireText(type));
    setAccessibleName(feedback_card::getTypeString(type));
    setText(feedback_card::getTypeString(type)); // painted by paintContent
    setRing({.radius = double(kChipHeight) / 2, .style = {.dotted = true}});
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont FeedbackTypeChip::labelFont() const {
    QFont f = fontOf(textformat::body);
    f.setWeight(_chosen ? QFont::Bold : QFont::Normal);
    return f;
}

QSize FeedbackTypeChip::sizeHint() const {
    QFont f = labelFont();
    // Measured in bold whether chosen or not. Choosing a chip thus leaves its width alone, and the
    // chips do not move to other rows.
    f.setWeight(QFont::Bold);
    return {QFontMetrics(f).horizontalAdvance(feedback_card::getTypeString(_type)) + 2 * metrics::space::m + 2,
            kChipHeight};
}

void FeedbackTypeChip::setChosen(bool chosen) {
    _chosen = chosen;
    // A repaint is enough, as sizeHint does not depend on the choice.
    update();
}

void FeedbackTypeChip::paintContent(QPainter& p) {
    const ThemeData& t = AppTheme::current();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor type = feedback_paint::badgeColor(feedback_card::getFeedbackTypeColor(_type));
    QColor fill = t.cardColor;
    if (_chosen) {
        fill = type;
        fill.setAlphaF(0.2);
    }
    const QRectF r = QRectF(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    // The hover or press tint lies over the fill but under the label, so the text keeps its full
    // colour.
    if (QColor o = stateOverlay(); o.alpha() > 0) {
        p.setBrush(o);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }
    p.setFont(labelFont());
    p.setPen(_chosen ? type : colorOf(textformat::body));
    p.drawText(rect(), Qt::AlignCenter, feedback_card::getTypeString(_type));
}

FeedbackSubmitPage::FeedbackSubmitPage(const QString& initialText, QWidget* parent) : BasePage(parent) {
    setObjectName(QStringLiteral("feedbackSubmitPage"));
    setFocusPolicy(Qt::StrongFocus);
    const S& s = S::of();
    // Created before the controls, since their callbacks and the redraw at the end use it.
    _p = std::make_unique<FeedbackSubmitPresenter>(this);

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new ZVAppBar({.title = s.guide_submit2()}));
    QVBoxLayout* v = page_parts::primaryScrollColumn(
        col, QMargins(metrics::space::m, metrics::space::m, metrics::space::m, metrics::space::m));
    v->setSpacing(metrics::space::m);

    auto* chipsBox = new QWidget;
    auto* flow = new ZVWrapLayout(metrics::space::m, metrics::space::m, chipsBox);
    flow->setContentsMargins(0, 0, 0, 0);
    for (pellora::FeedbackType type : FeedbackSubmitPresenter::offeredTypes()) {
        auto* chip = new FeedbackTypeChip(type);
        connect(chip, &QAbstractButton::clicked, this, [this, type] { _p->setType(type); });
        flow->addWidget(chip);
        _chips << chip;
    }
    v->addWidget(chipsBox);

    _field = new QPlainTextEdit;
    _field->setObjectName(QStringLiteral("feedbackContent"));
    _field->setAccessibleName(s.guide_submit2());
    _field->setFrameShape(QFrame::NoFrame);
    // Tab moves on to the next control, so keyboard users are not caught in the field.
    _field->setTabChangesFocus(true);
    // The field paints no background of its own, which lets the card colour and outline of
    // FieldFrame show through.
    _field->viewport()->setAutoFillBackground(false);
    _field->setAutoFillBackground(false);
    _field->setFont(fontOf(textformat::body));
    // With a body size of 15 a line is 23, and the field can be 276 to 460 pixels high.
    const int line = int(std::ceil(metrics::font::body * 1.5));
    _field->setMinimumHeight(line * kMinLines);
    _field->setMaximumHeight(line * kMaxLines);
    // Cut here because textChanged is not connected yet and would not shorten this text.
    if (!initialText.isEmpty()) _field->setPlainText(initialText.left(FeedbackSubmitPresenter::kMaxContent));
    connect(_field, &QPlainTextEdit::textChanged, this, [this] {
        // At most 1000 characters can be typed.
        const QString t = _field->toPlainText();
        if (t.size() <= FeedbackSubmitPresenter::kMaxContent) return;
        QTextCursor c = _field->textCursor();
        const int pos = c.position();
        // Emits textChanged again, so this handler runs nested; the text then fits and that run
        // returns at the size check. Setting the text also moves the cursor to the start, hence
        // the saved position.
        _field->setPlainText(t.left(FeedbackSubmitPresenter::kMaxContent));
        c = _field->textCursor();
        // Limited to the shortened text: after a paste that ends at 1005 the cursor goes to 1000.
        c.setPosition(std::min(pos, int(FeedbackSubmitPresenter::kMaxContent)));
        _field->setTextCursor(c);
    });
    _fieldFrame = new FieldFrame(_field, &_hasError);
    v->addWidget(_fieldFrame);
    _error = new QLabel;
    // Keeps markup characters in a message from being read as rich text.
    _error->setTextFormat(Qt::PlainText);
    _error->setObjectName(QStringLiteral("feedbackContentError"));
    _error->setWordWrap(true);
    bindText(_error, textformat::caption.in(TextColor::Error));
    _error->hide();
    v->addWidget(_error);

    _attach = new FeedbackAddAttachmentWidget(
        {.onAttachments = [this](const QList<pellora::Attachment>& list) { _p->setAttachments(list); },
         .onUploading = [this](bool on) { _p->setUploading(on); }});
    v->addWidget(_attach);

    _submit = new ProcessButton(
        s.feedback_submit(), [this] { detach(_p->_onSave(_field->toPlainText()), QStringLiteral("feedback submit")); });
    _submit->setObjectName(QStringLiteral("feedbackSubmitSend"));
    v->addWidget(_submit);
    v->addStretch(1);

    // applyConfig reads _config, _field and _attach, so its first call must come after all three
    // are set.
    _config = projectConfigProvider().watch(this, [this] { applyConfig(); });
    applyConfig();
    redraw();
}

FeedbackSubmitPage::~FeedbackSubmitPage() = default;

FeedbackSubmitPage* FeedbackSubmitPage::open(const QWidget* context, const QString& initialText) {
    auto* page = new FeedbackSubmitPage(initialText);
    gotoPage(context, page, QStringLiteral("feedback_submit"));
    return page;
}

// Gives focus to the page itself, so the text field is not active until the user goes to it.
void FeedbackSubmitPage::onStart() { setFocus(); }

// Works without a loaded configuration, as configOrDefault supplies one. A missing or empty prompt
// falls back to the translated hint, and the limits are set even while the attachment area is
// hidden.
void FeedbackSubmitPage::applyConfig() {
    const pellora::ProjectConfig c = project_config::configOrDefault(_config->value()).sane();
    _field->setPlaceholderText(c.feedbackPrompt && !c.feedbackPrompt->isEmpty() ? *c.feedbackPrompt
                                                                                : S::of().feedback_submit_hint());
    _attach->setVisible(c.feedbackAttachmentEnabled);
    _attach->setLimits(c.maxAttachments, c.maxUploadFileSize);
}

void FeedbackSubmitPage::redraw() {
    // The presenter's type alone decides which chip is marked. A click does not mark a chip
    // directly, so the previous choice is cleared in the same pass.
    for (FeedbackTypeChip* chip : _chips)
        chip->setChosen(chip->type() == _p->type());
    _submit->setLoading(_p->saving());
}

// No value clears the error. An empty string still counts as one: the outline turns to the error
// colour with a blank message.
void FeedbackSubmitPage::showFieldError(const std::optional<QString>& message) {
    _hasError = message.has_value();
    _error->setText(message.value_or(QString()));
    _error->setVisible(_hasError);
    // The frame reads _hasError only when painting and cannot notice the change itself.
    _fieldFrame->update();
    if (_hasError) _field->setFocus();
}

void FeedbackSubmitPage::showToast(const QString& text) { functions::toast(text); }
void FeedbackSubmitPage::showSnack(const QString& text) { SnackBar::show(this, text); }

void FeedbackSubmitPage::closePage() {
    // A page that is not inside a navigator has no route to close, and the call then does nothing.
    if (Navigator* nav = Navigator::of(this)) nav->closeRouteOf(this);
}
