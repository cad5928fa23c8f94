/*
 * Builds the push buttons in layers. The base owns the row with the label and keeps the resolved
 * look in _shown, which painting and both size hints read. restyle() fills it: it asks the
 * subclass's look(), swaps in the disabled colours when needed, then updates label, margins and
 * minimum size. Nothing is styled before startStyling(), which a concrete class calls at the end
 * of its constructor, once its options and icon are in place. A click runs the action stored in
 * the options.
 */
#include "ui/widget/button/abs_zv_button.h"

#include "ui/base/decorations.h"
#include "ui/icons/icon_view.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/button/abs_zv_colored_button.h"
#include "ui/widget/button/zv_button_alert.h"
#include "ui/widget/button/zv_button_common.h"
#include "ui/widget/button/zv_button_secondary.h"
#include "ui/widget/list/row_painter.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace abs_zv_button_impl {
constexpr double kTintAlpha = 0.15;
constexpr double kDisabledFillAlpha = 0.12, kDisabledTextAlpha = 0.38;
constexpr int kLeadingGap = 4;
constexpr int kRing = 2;

QColor withAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}
} // namespace abs_zv_button_impl

ZVPushButtonBase::ZVPushButtonBase(QWidget* parent) : PressableWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    _row = new QHBoxLayout(this);
    _row->setContentsMargins(16, 0, 16, 0);
    _row->setSpacing(abs_zv_button_impl::kLeadingGap);
    _row->addStretch(1);
    _label = new QLabel;
    // Plain text shows a title with markup characters as typed instead of interpreting it.
    _label->setTextFormat(Qt::PlainText);
    _label->setObjectName(QStringLiteral("buttonLabel"));
    // Presses on the label must reach the button beneath it, or the middle of the button would be
    // dead.
    _label->setAttribute(Qt::WA_TransparentForMouseEvents);
    _label->setAlignment(Qt::AlignCenter);
    _row->addWidget(_label);
    _row->addStretch(1);
}

QString ZVPushButtonBase::title() const { return _label->text(); }

void ZVPushButtonBase::setTitle(const QString& title) {
    _label->setText(title);
    // The button's own text is kept in step with the label but not drawn from here: this class's
    // paintEvent() does not call paintContent(), so the title appears once.
    setText(title);
    setAccessibleName(title);
    updateGeometry();
}

// Takes the place of an earlier leading view, which is deleted later from the event loop; null
// just removes it.
void ZVPushButtonBase::setLeading(QWidget* w) {
    if (_leading) {
        _row->removeWidget(_leading);
        _leading->deleteLater();
    }
    _leading = w;
    if (w) {
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The row is stretch, label, stretch, so index 1 puts the view right before the label and
        // the two stay centred together.
        _row->insertWidget(1, w, 0, Qt::AlignVCenter);
    }
    updateGeometry();
}

void ZVPushButtonBase::startStyling() {
    _styling = true;
    AppTheme::watch(this, [this] { restyle(); });
}

void ZVPushButtonBase::restyle() {
    // The constructors call setEnabled(), which can arrive here through changeEvent() while the
    // object is still being built. Calling look() then would reach a pure virtual method, so
    // restyling waits for startStyling().
    if (!_styling) return;
    Look l = look();
    if (!isEnabled()) {
        // Being disabled replaces just the two colours; font, padding, radius and minimum size
        // stay those of look(), so the button keeps its size when it is switched on or off.
        const QColor on = AppTheme::current().scheme.onSurface;
        l.fill = abs_zv_button_impl::withAlpha(on, abs_zv_button_impl::kDisabledFillAlpha);
        l.text = abs_zv_button_impl::withAlpha(on, abs_zv_button_impl::kDisabledTextAlpha);
    }
    _shown = l;
    _row->setContentsMargins(l.hPadding, 0, l.hPadding, 0);
    applyTextStyle(_label, TextStyle{l.text, l.fontSize, l.weight});
    setMinimumSize(l.minimum);
    updateGeometry();
    update();
}

QSize ZVPushButtonBase::sizeHint() const {
    // The larger of content and minimum wins in each direction: content of 100 x 20 with a minimum
    // of 64 x 36 gives 100 x 36.
    const QSize content = _row->sizeHint();
    return content.expandedTo(_shown.minimum).expandedTo(QSize(0, _shown.minimum.height()));
}

QSize ZVPushButtonBase::minimumSizeHint() const { return _row->minimumSize().expandedTo(_shown.minimum); }

void ZVPushButtonBase::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    QColor fill = _shown.fill;
    // The pressed fill is derived at paint time, so _shown stays the resting look. The factor 110
    // divides the brightness by 1.1 and keeps the alpha of a tinted fill.
    if (isEnabled() && isDown()) fill = fill.darker(110);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, _shown.radius, _shown.radius);
    if (hasFocus())
        rowpaint::focusRing(p, r, _shown.radius, {.color = _shown.text, .width = abs_zv_button_impl::kRing});
}

void ZVPushButtonBase::changeEvent(QEvent* e) {
    PressableWidget::changeEvent(e);
    // Enabling or disabling changes what restyle() computes, so the stored look must be rebuilt,
    // not just repainted.
    if (e->type() == QEvent::EnabledChange) restyle();
}

void ZVPushButtonBase::focusInEvent(QFocusEvent* e) {
    PressableWidget::focusInEvent(e);
    update();
}

void ZVPushButtonBase::focusOutEvent(QFocusEvent* e) {
    PressableWidget::focusOutEvent(e);
    update();
}

AbsZVButton::AbsZVButton(Options o, QWidget* parent) : ZVPushButtonBase(parent), _o(std::move(o)) {
    setTitle(_o.title);
    setEnabled(bool(_o.onTap));
    // The action is looked up at click time, so setOnTap() can replace it without connecting
    // again.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_o.onTap) _o.onTap();
    });
}

// An empty function disables the button and a real one enables it. The colours follow through
// changeEvent() when the enabled state really changes.
void AbsZVButton::setOnTap(std::function<void()> onTap) {
    _o.onTap = std::move(onTap);
    setEnabled(bool(_o.onTap));
}

ZVPushButtonBase::Look AbsZVColoredButton::look() const {
    const ThemeData& t = AppTheme::current();
    // One colour from the subclass serves twice: faint as the fill and at full strength as the
    // label.
    const QColor c = colorOf(t);
    Look l;
    l.fill = abs_zv_button_impl::withAlpha(c, abs_zv_button_impl::kTintAlpha);
    l.text = c;
    if (_o.small) {
        l.fontSize = t.bodySmall.size.value_or(metrics::font::caption);
        l.minimum = QSize(56, 28);
        l.hPadding = metrics::space::s;
    } else {
        // The normal form keeps the defaults of Look for the rest: at least 64 x 36 with a padding
        // of 16.
        l.fontSize = metrics::font::body;
    }
    return l;
}

ZVSecondaryButton::ZVSecondaryButton(Options o, QWidget* parent) : AbsZVColoredButton(std::move(o), parent) {
    setObjectName(QStringLiteral("secondaryButton"));
    startStyling();
}

ZVSecondaryButton::ZVSecondaryButton(const QString& title, std::function<void()> onTap, QWidget* parent)
    : ZVSecondaryButton(Options{title, false, std::move(onTap)}, parent) {}

ZVSecondaryButton* ZVSecondaryButton::small(const QString& title, std::function<void()> onTap, QWidget* parent) {
    return new ZVSecondaryButton(Options{title, true, std::move(onTap)}, parent);
}

QColor ZVSecondaryButton::colorOf(const ThemeData& t) const { return t.scheme.secondary; }

ZVAlertButton::ZVAlertButton(Options o, QWidget* parent) : AbsZVColoredButton(std::move(o), parent) {
    setObjectName(QStringLiteral("alertButton"));
    startStyling();
}

ZVAlertButton::ZVAlertButton(const QString& title, std::function<void()> onTap, QWidget* parent)
    : ZVAlertButton(Options{title, false, std::move(onTap)}, parent) {}

ZVAlertButton* ZVAlertButton::small(const QString& title, std::function<void()> onTap, QWidget* parent) {
    return new ZVAlertButton(Options{title, true, std::move(onTap)}, parent);
}

QColor ZVAlertButton::colorOf(const ThemeData& t) const { return t.scheme.error; }

ZVButtonCommon::ZVButtonCommon(Options o, QWidget* parent) : ZVPushButtonBase(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("commonButton"));
    setTitle(_o.text);
    // The icon must exist before startStyling(), because look() also gives it its colour.
    if (!_o.icon.isEmpty()) {
        _icon = new IconView({.glyph = _o.icon, .size = metrics::size::icon});
        setLeading(_icon);
    }
    setEnabled(bool(_o.onPressed));
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_o.onPressed) _o.onPressed();
    });
    startStyling();
}

ZVPushButtonBase::Look ZVButtonCommon::look() const {
    const ThemeData& t = AppTheme::current();
    Look l;
    l.fill = _o.backgroundColor.value_or(t.scheme.secondary);
    l.text = _o.textColor.value_or(t.scheme.onSecondary);
    l.radius = metrics::radius::m;
    // restyle() corrects the disabled colours only in the returned Look, which does not reach the
    // icon. The icon is therefore coloured here, with the same faded colour the disabled label
    // gets.
    if (_icon)
        _icon->setColor(
            isEnabled() ? l.text
                        : abs_zv_button_impl::withAlpha(t.scheme.onSurface, abs_zv_button_impl::kDisabledTextAlpha));
    return l;
}
