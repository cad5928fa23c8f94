/*
 * Paints a two-state switch whose value belongs to the caller. A click arrives in
 * nextCheckState(), which reports the wanted value through the callback; the picture changes when
 * the caller answers with setValue(). Whether a callback was given decides focus, mouse handling
 * and opacity.
 */
#include "ui/widget/zv_switch_widget.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/list/row_painter.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace zv_switch_widget_impl {
// The platform switch is 51 × 31; ours is drawn at 80 % of it.
constexpr double kNaturalWidth = 51, kNaturalHeight = 31, kScale = 0.8;
constexpr double kKnobInset = 2; // between the track's edge and the knob, natural size
constexpr double kInertOpacity = 0.5;
} // namespace zv_switch_widget_impl

using namespace zv_switch_widget_impl;

ZVSwitchWidget::ZVSwitchWidget(Options o, QWidget* parent)
    : PressableWidget(parent), _onChanged(std::move(o.onChanged)) {
    setCheckable(true);
    setChecked(o.value);
    setCursor(Qt::PointingHandCursor);
    applyInert();
    AppTheme::watch(this, [this] { update(); });
}

// Does not call onChanged, so a page may call this from inside the callback without a loop.
void ZVSwitchWidget::setValue(bool v) {
    if (v == isChecked()) return;
    setChecked(v);
    update();
}

void ZVSwitchWidget::applyInert() {
    setFocusPolicy(_onChanged ? Qt::StrongFocus : Qt::NoFocus);
    // An inert switch lets mouse events pass to the widget beneath it, so a click there can still
    // reach the row.
    setAttribute(Qt::WA_TransparentForMouseEvents, !_onChanged);
}

// 51 × 31 at 0.8 is 40.8 × 24.8, rounded to 41 × 25.
QSize ZVSwitchWidget::sizeHint() const { return {qRound(kNaturalWidth * kScale), qRound(kNaturalHeight * kScale)}; }

// Replaces the default of QAbstractButton, which would flip the checked state by itself. If the
// page refuses the change and sets nothing, the switch stays as it was.
void ZVSwitchWidget::nextCheckState() {
    // The shown value changes only when the page sets it.
    if (_onChanged) _onChanged(!isChecked());
}

void ZVSwitchWidget::focusInEvent(QFocusEvent* e) {
    PressableWidget::focusInEvent(e);
    update();
}

void ZVSwitchWidget::focusOutEvent(QFocusEvent* e) {
    PressableWidget::focusOutEvent(e);
    update();
}

void ZVSwitchWidget::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isInert()) p.setOpacity(kInertOpacity);
    const QSizeF s(kNaturalWidth * kScale, kNaturalHeight * kScale);
    // Aligned with the right edge, centred vertically.
    const QRectF track(QPointF(width() - s.width(), (height() - s.height()) / 2), s);
    const double r = track.height() / 2;
    const QColor off = t.isDark() ? t.dividerColor.lighter(160) : t.dividerColor;
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? t.scheme.secondary : off);
    p.drawRoundedRect(track, r, r);
    // With a track 24.8 high the inset is 1.6 and the knob 21.6 across. The knob starts 1.6 from
    // the left edge when off and ends 1.6 from the right edge when on.
    const double inset = kKnobInset * kScale, d = track.height() - 2 * inset;
    const double x = isChecked() ? track.right() - inset - d : track.left() + inset;
    p.setBrush(QColor(Qt::white));
    p.drawEllipse(QRectF(x, track.top() + inset, d, d));
    if (hasFocus()) rowpaint::focusRing(p, track, r - 1);
}

ExcludeSemanticsSwitch::ExcludeSemanticsSwitch(Options o, QWidget* parent) : ZVSwitchWidget(std::move(o), parent) {
    // Must follow the base constructor, which gives strong focus when a callback is present.
    // Clicks still work.
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QString());
}
