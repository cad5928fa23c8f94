/*
 * Paints a pressable text chip whose face follows from its look, its mark and the current theme.
 * colors() and labelFont() work the face out afresh at each call and paintEvent() draws with the
 * result, so a theme change needs no more than a repaint. The setters store the new state, then
 * ask for a new layout and paint.
 */
#include "ui/widget/zv_chip.h"

#include "ui/base/accessibility.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/list/row_painter.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>

ZVChip::ZVChip(const QString& text, QWidget* parent) : ZVChip(text, Look{}, parent) {}

ZVChip::ZVChip(const QString& text, const Look& look, QWidget* parent) : PressableWidget(parent), _look(look) {
    setText(text);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // A marked chip reads as selected.
    kit::setAccessibleSelected(this, false);
    AppTheme::watch(this, [this] { update(); });
}

void ZVChip::setMarked(bool marked) {
    if (_marked == marked) return;
    _marked = marked;
    kit::setAccessibleSelected(this, marked);
    updateGeometry();
    update();
}

void ZVChip::setLook(const Look& look) {
    _look = look;
    updateGeometry();
    update();
}

QFont ZVChip::labelFont() const {
    QFont f = font();
    // Turns pixels into points at 96 dpi: a size of 14 gives 10.5 points.
    f.setPointSizeF(_look.fontSize.value_or(metrics::font::body) * 0.75);
    if (_marked) f.setBold(true);
    return f;
}

ZVChip::Colors ZVChip::colors() const {
    const ThemeData& t = AppTheme::current();
    Colors c{t.canvasColor, _look.hintWhenUnmarked ? t.hintColor : t.bodyMedium.color, std::nullopt};
    // A filled face returns early, so neither the mark nor the outline option changes its colours;
    // a marked one still gets the bold label.
    if (_look.filled) {
        c.fill = t.scheme.secondary;
        c.label = t.scheme.onSecondary;
        return c;
    }
    QColor tint = t.scheme.secondary;
    tint.setAlphaF(0.2);
    if (_marked) {
        c.fill = tint;
        c.label = t.scheme.secondary;
    }
    if (_look.outlined) c.outline = _marked ? tint : t.dividerColor;
    return c;
}

QSize ZVChip::sizeHint() const {
    // Measured in bold even while unmarked, so marking a chip does not widen it and push its
    // neighbours.
    QFont bold = labelFont();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    const int pad = _look.hPadding.value_or(metrics::space::m);
    return {fm.horizontalAdvance(text()) + 2 * pad, fm.height() + 2 * metrics::space::s};
}

QSize ZVChip::minimumSizeHint() const { return sizeHint().expandedTo(minimumSize()); }

void ZVChip::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::current();
    const Colors c = colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor bg = c.fill;
    if (isDown()) bg = bg.darker(110);
    // Half a pixel in on each side, so the 1 px outline covers whole pixels. A chip 28 high gives
    // a shape 27 high and a pill radius of 13.5.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(c.outline ? QPen(*c.outline, 1) : QPen(Qt::NoPen));
    p.setBrush(bg);
    const double radius = _look.radius ? double(*_look.radius) : r.height() / 2;
    p.drawRoundedRect(r, radius, radius);
    if (hasFocus()) rowpaint::focusRing(p, QRectF(rect()), radius, {.color = t.scheme.secondary, .width = 1});
    p.setFont(labelFont());
    p.setPen(c.label);
    p.drawText(rect(), Qt::AlignCenter, text());
}
