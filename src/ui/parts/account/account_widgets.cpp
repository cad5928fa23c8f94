/*
 * Builds the shared pieces of the account pages: a text field with its own underline and error
 * line, a text button, a card, a page background and a close action. Colours are taken from the
 * current theme and refreshed through AppTheme::watch. The close action ends in closePage, which
 * asks the page's Navigator to close its route.
 */
#include "ui/parts/account/account_widgets.h"

#include "generated/s.h"
#include "ui/base/decorations.h"
#include "ui/base/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace account_widgets {

namespace account_widgets_impl {

// Paints the kit's card background behind its children.
class CardFrame : public QWidget {
public:
    CardFrame() {
        setObjectName(QStringLiteral("accountCard"));
        // The card colour is read at paint time, so a repaint is all that a theme change needs.
        AppTheme::watch(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        buildCardBg(this, {.bgColor = AppTheme::current().cardColor, .cornerSize = double(metrics::radius::l)})
            .paint(p, QRectF(rect()));
    }
};
} // namespace account_widgets_impl

AccountField::AccountField(Options o, QWidget* parent) : QWidget(parent) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(metrics::space::xs);
    _label = new QLabel(o.label);
    _label->setTextFormat(Qt::PlainText);
    _edit = new QLineEdit;
    // The native frame is off because paintEvent draws the underline instead.
    _edit->setFrame(false);
    _edit->setTextMargins(0, metrics::space::xsPlus, 0, metrics::space::xsPlus);
    _edit->setPlaceholderText(o.hint);
    // A field without a label is announced by its hint, so screen readers do not meet a nameless
    // input.
    _edit->setAccessibleName(o.label.isEmpty() ? o.hint : o.label);
    if (o.obscured) _edit->setEchoMode(QLineEdit::Password);
    if (o.maxLength > 0) _edit->setMaxLength(o.maxLength);
    // Only a hint to input methods: other characters can still be typed or pasted, so text() may
    // hold more than digits.
    if (o.digits) _edit->setInputMethodHints(Qt::ImhDigitsOnly);
    _error = new QLabel;
    _error->setTextFormat(Qt::PlainText);
    _error->setWordWrap(true);
    _error->hide();
    col->addWidget(_label);
    col->addWidget(_edit);
    col->addWidget(_error);
    if (o.warnAbove > 0) {
        connect(_edit, &QLineEdit::textChanged, this,
                [this, limit = o.warnAbove, msg = o.warnMessage](const QString& t) {
                    // With a limit of 20, the 21st character shows the message and going back to
                    // 20 removes it. The comparison with msg keeps an error that was set for
                    // another reason from being cleared by typing.
                    if (t.size() > limit)
                        setError(msg);
                    else if (error() == msg)
                        setError(std::nullopt);
                });
    }
    restyle();
    AppTheme::watch(this, [this] { restyle(); });
}

void AccountField::restyle() {
    applyFormat(_label, textformat::caption);
    applyFormat(_error, textformat::caption.in(TextColor::Error));
    applyFormat(_edit, textformat::body);
    // The palette is read after applyFormat, so what the format put there is kept and only Base
    // changes. Base has to be transparent because the underline is painted by this widget, beneath
    // the line edit.
    QPalette p = _edit->palette();
    p.setColor(QPalette::Base, Qt::transparent);
    _edit->setPalette(p);
    update();
}

void AccountField::paintEvent(QPaintEvent*) {
    // The field's underline, in the error colour while a message shows.
    const ThemeData& t = AppTheme::current();
    QPainter p(this);
    const QRect e = _edit->geometry();
    // The line starts on the last pixel row of the edit, so it follows the edit when the layout
    // moves or resizes it.
    p.fillRect(QRect(e.left(), e.bottom(), e.width(), metrics::size::divider),
               _error->isVisible() ? t.inputErrorUnderline : t.inputUnderline);
}

QString AccountField::text() const { return _edit->text(); }
void AccountField::setText(const QString& t) { _edit->setText(t); }
QString AccountField::error() const { return _error->isVisible() ? _error->text() : QString(); }

// Only std::nullopt hides the line; a present but empty string still counts as an error and
// colours the underline. Restyling also schedules the repaint that the underline needs, since it
// belongs to this widget and not to the label.
void AccountField::setError(const std::optional<QString>& message, bool focus) {
    _error->setText(message.value_or(QString()));
    _error->setVisible(message.has_value());
    restyle();
    if (message && focus) _edit->setFocus(Qt::OtherFocusReason);
}

QPushButton* textButton(const QString& text, std::function<void()> onTap) {
    auto* b = new QPushButton(text);
    b->setFlat(true);
    b->setAutoDefault(true); // Enter presses it, as Space does
    b->setCursor(Qt::PointingHandCursor);
    bindText(b, textformat::body.in(TextColor::Accent));
    // The button is the connection's context, so the callback is released with it. An empty onTap
    // leaves a button that does nothing.
    QObject::connect(b, &QPushButton::clicked, b, [f = std::move(onTap)] {
        if (f) f();
    });
    return b;
}

// The frame is returned without a parent, so the caller has to place it in a layout or own it. The
// layout makes content a child of the frame, and the two are deleted together.
QWidget* card(QWidget* content) {
    auto* frame = new account_widgets_impl::CardFrame;
    auto* l = new QVBoxLayout(frame);
    l->setContentsMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::l);
    l->addWidget(content);
    return frame;
}

void paintCanvas(QWidget* w, bool useCard) {
    // Without this a plain child widget does not paint its Window colour, and the palette set
    // below would not show.
    w->setAutoFillBackground(true);
    auto restyle = [w, useCard] {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, useCard ? AppTheme::current().cardColor : AppTheme::current().canvasColor);
        w->setPalette(p);
    };
    restyle();
    AppTheme::watch(w, restyle);
}

void closePage(QWidget* page) {
    // A page that lies in no Navigator is left as it is.
    if (Navigator* nav = Navigator::of(page)) nav->closeRouteOf(page);
}

QWidget* closeAction(QWidget* page) {
    // The action may outlive the page; the QPointer turns null when the page is deleted, and a
    // later tap then does nothing.
    QPointer<QWidget> p(page);
    return ZVAppBar::buildSimpleBarAction(page,
                                          [p] {
                                              if (p) closePage(p);
                                          },
                                          {.icon = QStringLiteral("close"), .tooltips = S::of().common_close()});
}

} // namespace account_widgets
