/*
 * Builds the small widgets that the account pages are put together from: a text field with an
 * error line, a button with a busy state, and helper functions for a text button, a title bar, a
 * card and a page background. Colours come from the current AppTheme. Each part styles itself once
 * when it is made and registers the same restyle step with AppTheme::watch, so a theme change runs
 * it again. State that affects the look, such as a shown error or a running task, goes through the
 * same restyle step.
 */
#include "ui/account/account_widgets.h"

#include "ui/assets/icon_view.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/sheet/sheet_parts.h"

#include <QtGui/QIntValidator>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace account_widgets {

namespace account_widgets_impl {
// The alpha comes first, as Qt style sheets read eight-digit colours: red 255 with alpha 128 gives
// "#80ff0000", and a transparent colour gives "#00000000".
QString rgba(const QColor& c) { return c.name(QColor::HexArgb); }
} // namespace account_widgets_impl

AccountField::AccountField(Options o, QWidget* parent) : QWidget(parent) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(metrics::space::xs);
    _label = new QLabel(o.label);
    _edit = new QLineEdit;
    _edit->setPlaceholderText(o.hint);
    if (o.obscured) _edit->setEchoMode(QLineEdit::Password);
    // With 0 the line edit keeps Qt's own default limit.
    if (o.maxLength > 0) _edit->setMaxLength(o.maxLength);
    // This only advises the input method which keys to offer; text() can still hold other
    // characters.
    if (o.digits) _edit->setInputMethodHints(Qt::ImhDigitsOnly);
    _error = new QLabel;
    _error->setWordWrap(true);
    _error->hide();
    col->addWidget(_label);
    col->addWidget(_edit);
    col->addWidget(_error);
    if (o.warnAbove > 0) {
        // With a limit of 20, the 21st character shows the message and deleting back to 20 hides
        // it. The message is hidden only if it is the one on show, so an error the page set for
        // another reason survives further typing. The size counts UTF-16 units, so an emoji
        // outside the basic plane counts as two.
        connect(_edit, &QLineEdit::textChanged, this,
                [this, limit = o.warnAbove, msg = o.warnMessage](const QString& t) {
                    if (t.size() > limit)
                        setError(msg);
                    else if (error() == msg)
                        setError(std::nullopt);
                });
    }
    restyle();
    AppTheme::watch(this, [this] { restyle(); });
}

// Runs at construction, on a theme change and after each setError, because the underline colour
// depends on whether the error line is visible.
void AccountField::restyle() {
    using namespace account_widgets_impl;
    const ThemeData& t = AppTheme::current();
    _label->setStyleSheet(
        QStringLiteral("color:%1;font-size:%2pt;").arg(rgba(t.hintColor)).arg(metrics::font::caption));
    _error->setStyleSheet(
        QStringLiteral("color:%1;font-size:%2pt;").arg(rgba(t.scheme.error)).arg(metrics::font::caption));
    // The two-string arg fills %1 and %2 in one pass, and each later arg takes the lowest marker
    // left, so the padding must come before the font size.
    _edit->setStyleSheet(
        QStringLiteral("QLineEdit{background:transparent;color:%1;border:none;border-bottom:1px solid "
                       "%2;padding:%3px 0;font-size:%4pt;}")
            .arg(rgba(t.bodyLarge.color), rgba(_error->isVisible() ? t.inputErrorUnderline : t.inputUnderline))
            .arg(metrics::space::xsPlus)
            .arg(metrics::font::body));
}

QString AccountField::text() const { return _edit->text(); }
// QLineEdit emits textChanged for this too, so a text set by code passes the same length check as
// a typed one.
void AccountField::setText(const QString& t) { _edit->setText(t); }
QString AccountField::error() const { return _error->isVisible() ? _error->text() : QString(); }

// The label's visibility has to be set before restyle, which reads it to choose the underline. An
// empty string still counts as a message and shows a blank line; only nullopt hides the label.
// Clearing never moves the focus.
void AccountField::setError(const std::optional<QString>& message, bool focus) {
    _error->setText(message.value_or(QString()));
    _error->setVisible(message.has_value());
    restyle();
    if (message && focus) _edit->setFocus(Qt::OtherFocusReason);
}

BusyButton::BusyButton(const QString& text, std::function<void()> onTap, bool danger, QWidget* parent)
    : QWidget(parent), _danger(danger), _onTap(std::move(onTap)) {
    auto* stack = new QStackedLayout(this);
    // StackAll keeps both layers visible at once, where the default mode would show only the
    // button or only the spinner's holder.
    stack->setStackingMode(QStackedLayout::StackAll);
    _button = new QPushButton(text);
    _button->setCursor(Qt::PointingHandCursor);
    _button->setMinimumHeight(metrics::size::pillButton + metrics::space::s);
    setMinimumHeight(_button->minimumHeight());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The button stays enabled while busy, so this check is what drops the clicks. An empty
    // callback is allowed and does nothing.
    connect(_button, &QPushButton::clicked, this, [this] {
        if (!_busy && _onTap) _onTap();
    });
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    _spinner = new ActivityIndicator(metrics::size::spinner);
    _spinner->setProperty("layoutCheckOverlay", true);
    row->addStretch(1);
    row->addWidget(_spinner);
    row->addStretch(1);
    // The holder covers the whole button, so without this it would take the clicks meant for the
    // button below.
    holder->setAttribute(Qt::WA_TransparentForMouseEvents);
    holder->setProperty("layoutCheckOverlay", true);
    stack->addWidget(_button);
    stack->addWidget(holder);
    // The stack puts its current widget, here the button, on top; raising the holder keeps the
    // spinner above it.
    holder->raise();
    _spinner->hide();
    restyle();
    AppTheme::watch(this, [this] { restyle(); });
}

// The size follows the button alone, and expandedTo keeps the height from falling below the
// minimum set in the constructor.
QSize BusyButton::sizeHint() const { return _button->sizeHint().expandedTo(_button->minimumSize()); }
QSize BusyButton::minimumSizeHint() const { return _button->minimumSizeHint().expandedTo(_button->minimumSize()); }

void BusyButton::restyle() {
    using namespace account_widgets_impl;
    const ThemeData& t = AppTheme::current();
    const QColor bg = _danger ? t.scheme.error : t.scheme.secondary;
    const QColor fg = _danger ? t.scheme.onError : t.scheme.onSecondary;
    // While busy the caption is painted transparent instead of being removed, so the button keeps
    // its width and only the spinner shows on the coloured background.
    _button->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:%3px;"
                                          "font-size:%4pt;padding:0 %5px;}QPushButton:disabled{background:%6;}")
                               .arg(rgba(bg), rgba(_busy ? QColor(Qt::transparent) : fg))
                               .arg(metrics::radius::m)
                               .arg(metrics::font::title)
                               .arg(metrics::space::l)
                               .arg(rgba(t.disabledColor)));
}

// A repeated call with the same value returns early and costs no new style sheet.
void BusyButton::setBusy(bool busy) {
    if (_busy == busy) return;
    _busy = busy;
    _spinner->setVisible(busy);
    restyle();
}

// Independent of the busy state: it disables only the inner button, which then takes the disabled
// background from the style sheet.
void BusyButton::setEnabledState(bool enabled) { _button->setEnabled(enabled); }

// The button is returned without a parent, so the caller takes ownership, normally by adding it to
// a layout.
QPushButton* textButton(const QString& text, std::function<void()> onTap) {
    auto* b = new QPushButton(text);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    auto restyle = [b] {
        b->setStyleSheet(QStringLiteral("QPushButton{color:%1;border:none;background:transparent;font-size:%2pt;"
                                        "padding:%3px;}")
                             .arg(account_widgets_impl::rgba(AppTheme::current().scheme.secondary))
                             .arg(metrics::font::body)
                             .arg(metrics::space::xs));
    };
    restyle();
    AppTheme::watch(b, restyle);
    QObject::connect(b, &QPushButton::clicked, b, [f = std::move(onTap)] {
        if (f) f();
    });
    return b;
}

// The bar becomes a child of the page but is not placed in the page's layout; the caller does
// that. An action passed in is reparented to the bar.
QWidget* pageBar(QWidget* page, const QString& title, std::function<void()> onClose, QWidget* action) {
    auto* bar = new QWidget(page);
    bar->setObjectName(QStringLiteral("accountPageBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(metrics::space::s, metrics::space::s, metrics::space::l, metrics::space::s);
    auto* close = new QPushButton;
    close->setObjectName(QStringLiteral("accountPageClose"));
    close->setFlat(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setFixedSize(metrics::size::row - metrics::space::s, metrics::size::row - metrics::space::s);
    auto* icon =
        new IconView({.glyph = QStringLiteral("close"), .size = metrics::size::iconLarge, .role = "text"}, close);
    auto* il = new QHBoxLayout(close);
    il->setContentsMargins(0, 0, 0, 0);
    il->addWidget(icon, 0, Qt::AlignCenter);
    close->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;}"));
    QObject::connect(close, &QPushButton::clicked, bar, [f = std::move(onClose)] {
        if (f) f();
    });
    auto* label = new QLabel(title);
    label->setObjectName(QStringLiteral("accountPageTitle"));
    auto restyle = [label] {
        label->setStyleSheet(QStringLiteral("color:%1;font-size:%2pt;font-weight:600;")
                                 .arg(account_widgets_impl::rgba(AppTheme::current().bodyLarge.color))
                                 .arg(metrics::font::titleLarge));
    };
    restyle();
    AppTheme::watch(label, restyle);
    row->addWidget(close);
    // The stretch gives the title all spare width, which pushes the action, if there is one, to
    // the right edge.
    row->addWidget(label, 1);
    if (action) row->addWidget(action);
    return bar;
}

QWidget* card(QWidget* content) {
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("accountCard"));
    frame->setAttribute(Qt::WA_StyledBackground);
    auto* l = new QVBoxLayout(frame);
    l->setContentsMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::l);
    l->addWidget(content);
    auto restyle = [frame] {
        // The selector by object name keeps the background and the rounding off the widgets inside
        // the card.
        frame->setStyleSheet(QStringLiteral("#accountCard{background:%1;border-radius:%2px;}")
                                 .arg(account_widgets_impl::rgba(AppTheme::current().cardColor))
                                 .arg(metrics::radius::l));
    };
    restyle();
    AppTheme::watch(frame, restyle);
    return frame;
}

void paintCanvas(QWidget* w, bool useCard) {
    // A child widget does not fill itself with its palette's Window colour unless this is on, so
    // the colour set below would not show.
    w->setAutoFillBackground(true);
    auto restyle = [w, useCard] {
        // Starts from the widget's present palette and changes one role, so the other colours stay
        // as they are.
        QPalette p = w->palette();
        p.setColor(QPalette::Window, useCard ? AppTheme::current().cardColor : AppTheme::current().canvasColor);
        w->setPalette(p);
    };
    restyle();
    AppTheme::watch(w, restyle);
}

} // namespace account_widgets
