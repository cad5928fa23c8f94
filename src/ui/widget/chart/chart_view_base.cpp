/*
 * Common ground of the painted charts: one touched index, the animation between two of them, and
 * the painting helpers. Pointer, key and leave events end in setTouchedIndex, which remembers the
 * index before, restarts progress, repaints, announces the tooltip text and calls onTouched.
 * Subclasses supply itemCount, itemAt and tooltipOf, and can blend the previous state into the
 * present one by progress. Theme and money-colour changes need just a repaint, because colours are
 * resolved while painting.
 */
#include "ui/widget/chart/chart_view_base.h"

#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/theme/animation_switch.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/list/row_painter.h"
#include "utils/events.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QAccessible>
#include <QtGui/QFontMetricsF>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace chart {

QColor resolveColor(const QWidget* context, const ChartColor& c) {
    const ThemeData& t = AppTheme::current();
    QColor out;
    switch (c.kind) {
    case ChartColor::Kind::None: return Qt::transparent;
    case ChartColor::Kind::Bill: out = getBillColor(context, c.billType, {.isDark = c.dark}); break;
    case ChartColor::Kind::Hint: out = t.hintColor; break;
    case ChartColor::Kind::BodyLarge: out = t.bodyLarge.color; break;
    case ChartColor::Kind::Fixed: out = QColor::fromRgba(c.fixed); break;
    }
    // Opacity multiplies the colour's own alpha: 0.5 at opacity 0.4 becomes 0.2.
    out.setAlphaF(float(out.alphaF() * c.opacity));
    return out;
}

double defaultChartRatio(const QWidget* context) { return ResponsiveExt::getChartRatio(context); }

ChartViewBase::ChartViewBase(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events would arrive only while a button is held, and hovering would
    // touch nothing.
    setMouseTracking(true);
    _animation = new QVariantAnimation(this);
    _animation->setStartValue(0.0);
    _animation->setEndValue(1.0);
    _animation->setEasingCurve(QEasingCurve::Linear);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _progress = v.toDouble();
        update();
    });
    AppTheme::watch(this, [this] { update(); });
    // The callback holds this, so the token is kept for the destructor to remove it; otherwise a
    // later switch would call into a deleted widget.
    _moneyToken = listen(events::moneyColorSwitch, [this] { update(); });
}

ChartViewBase::~ChartViewBase() { unlisten(events::moneyColorSwitch, _moneyToken); }

void ChartViewBase::setTouchedIndex(int index) {
    // -1 means nothing touched, and an index out of range is treated the same.
    if (index < -1 || index >= itemCount()) index = -1;
    // Moving the pointer within one item ends here, so the animation is not restarted by each move
    // event.
    if (index == _touched) return;
    _previous = _touched;
    _touched = index;
    // Stopped before progress is set, so that the old run cannot write its value over the new
    // start. With no duration, progress goes straight to the end state.
    _animation->stop();
    if (_animationMs > 0) {
        _progress = 0;
        _animation->setDuration(_animationMs);
        kit::startAnimation(_animation);
    } else {
        _progress = 1;
    }
    update();
    announce();
    // Called last, when index, progress and description are already up to date for a callback that
    // reads them.
    if (onTouched) onTouched(_touched);
}

void ChartViewBase::finishAnimation() {
    _animation->stop();
    // Stopping leaves the animation at its current value, so the end value is set by hand.
    _progress = 1;
    update();
}

void ChartViewBase::announce() {
    // tooltipOf is also called with -1 and has to cope with it. The description is set in any
    // case; the event is built only while an accessibility client is active.
    setAccessibleDescription(tooltipOf(_touched));
    if (QAccessible::isActive()) {
        QAccessibleEvent e(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&e);
    }
}

void ChartViewBase::mouseMoveEvent(QMouseEvent* e) { setTouchedIndex(itemAt(e->position())); }

void ChartViewBase::mousePressEvent(QMouseEvent* e) {
    setTouchedIndex(itemAt(e->position()));
    QWidget::mousePressEvent(e);
}

void ChartViewBase::leaveEvent(QEvent* e) {
    setTouchedIndex(-1);
    QWidget::leaveEvent(e);
}

void ChartViewBase::keyPressEvent(QKeyEvent* e) {
    const int n = itemCount();
    switch (e->key()) {
    // The arrows stop at the ends instead of wrapping. From -1, both Right and Left land on the
    // first item.
    case Qt::Key_Right: setTouchedIndex(n == 0 ? -1 : std::min(n - 1, _touched + 1)); break;
    case Qt::Key_Left: setTouchedIndex(n == 0 ? -1 : (_touched <= 0 ? 0 : _touched - 1)); break;
    case Qt::Key_Home: setTouchedIndex(n == 0 ? -1 : 0); break;
    // With no items this is -1, so the empty case needs no test of its own.
    case Qt::Key_End: setTouchedIndex(n - 1); break;
    case Qt::Key_Escape:
        // With nothing touched, Escape goes on to QWidget, which ignores it and so lets a parent,
        // such as a dialog, handle it.
        if (_touched < 0) return QWidget::keyPressEvent(e);
        setTouchedIndex(-1);
        break;
    default: return QWidget::keyPressEvent(e);
    }
    e->accept();
}

void ChartViewBase::changeEvent(QEvent* e) {
    // The tooltip text is fetched again, since its callback may now answer in another language.
    if (e->type() == QEvent::LanguageChange) {
        announce();
        update();
    }
    QWidget::changeEvent(e);
}

void ChartViewBase::focusInEvent(QFocusEvent* e) {
    // The focus ring is part of the chart's own painting, so gaining or losing focus needs a
    // repaint.
    update();
    QWidget::focusInEvent(e);
}

void ChartViewBase::focusOutEvent(QFocusEvent* e) {
    update();
    QWidget::focusOutEvent(e);
}

void ChartViewBase::paintTitle(QPainter& p, const QString& text, const QRectF& box, Qt::Alignment align, double size,
                               const QColor& color, bool bold) const {
    if (text.isEmpty()) return;
    // The size merely picks one of two text roles; the text is not drawn at that exact size.
    TextFormat f{size <= metrics::font::chartLabel ? TextRole::ChartLabel : TextRole::Caption};
    if (bold) f = f.bold();
    paintTextInColor(p, box.toAlignedRect(), text, f, color, align);
}

void ChartViewBase::paintTooltip(QPainter& p, const QString& text, const QPointF& anchor, const TooltipStyle& style,
                                 const QRectF& bounds) const {
    if (text.isEmpty()) return;
    const QFont font =
        fontOf(TextFormat{style.fontSize <= metrics::font::chartLabel ? TextRole::ChartLabel : TextRole::Caption});
    const QFontMetricsF fm(font);
    // The width left for text after padding: maxWidth 120 with padH 8 gives 104. Without a
    // maximum, 10000 is wide enough that in practice only explicit line breaks split the text.
    const double wrap = style.maxWidth > 0 ? style.maxWidth - 2 * style.padH : 10000;
    const QRectF textBox = fm.boundingRect(QRectF(0, 0, wrap, 10000), Qt::AlignLeft | Qt::TextWordWrap, text);
    QRectF box(0, 0, textBox.width() + 2 * style.padH, textBox.height() + 2 * style.padV);
    // This sets x; the y it gives is replaced by moveBottom on the next line.
    box.moveCenter(QPointF(anchor.x(), 0));
    box.moveBottom(anchor.y() - style.margin);
    // The order decides which edge wins when the box is larger than the bounds: right after left
    // and bottom after top, so it then sticks out at the left or top. Near the top edge the box is
    // pushed down, even over the rod or point.
    if (box.left() < bounds.left()) box.moveLeft(bounds.left());
    if (box.right() > bounds.right()) box.moveRight(bounds.right());
    if (box.top() < bounds.top()) box.moveTop(bounds.top());
    if (box.bottom() > bounds.bottom()) box.moveBottom(bounds.bottom());
    QPainterPath path;
    path.addRoundedRect(box, style.radius, style.radius);
    p.fillPath(path, AppTheme::color(ColorRole::ChartTooltip));
    p.setFont(font);
    p.setPen(AppTheme::color(ColorRole::ChartTooltipText));
    p.drawText(box.adjusted(style.padH, style.padV, -style.padH, -style.padV), Qt::AlignLeft | Qt::TextWordWrap, text);
}

void ChartViewBase::paintGrid(QPainter& p, const QRectF& plot, double lo, double hi, const GridLines& grid) const {
    // In an empty range yOf puts every value on the bottom line, so there is no grid to draw.
    if (!grid.horizontal || hi <= lo) return;
    QPen pen(resolveColor(this, grid.color));
    pen.setWidthF(grid.width);
    p.setPen(pen);
    for (double v : axisValues(lo, hi, grid.interval, false)) {
        const double y = yOf(v, lo, hi, plot);
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
}

void ChartViewBase::paintBorders(QPainter& p, const QRectF& plot, const Borders& b) const {
    if (!b.left && !b.right && !b.top && !b.bottom) return;
    QPen pen(resolveColor(this, b.color));
    pen.setWidthF(b.width);
    p.setPen(pen);
    if (b.left) p.drawLine(plot.topLeft(), plot.bottomLeft());
    if (b.right) p.drawLine(plot.topRight(), plot.bottomRight());
    if (b.top) p.drawLine(plot.topLeft(), plot.topRight());
    if (b.bottom) p.drawLine(plot.bottomLeft(), plot.bottomRight());
}

void ChartViewBase::paintLeftTitles(QPainter& p, const QRectF& plot, double lo, double hi, const SideTitles& t) const {
    if (!t.show || !t.text) return;
    const QColor c = resolveColor(this, t.color);
    for (double v : axisValues(lo, hi, t.interval, t.includeEnds)) {
        // Half of the 16 px title height centres the text on its value. Clamping keeps the first
        // and last titles inside the widget: a value at y 0 gets a box at 0, not -8. The inner max
        // keeps the upper bound from falling below 0 in a widget lower than 16 px.
        const double y = std::clamp(yOf(v, lo, hi, plot) - 8, 0.0, std::max(0.0, height() - 16.0));
        // Axis values have no item index, so the callback gets -1. The box runs from the widget's
        // left edge to t.space before the plot.
        paintTitle(p, t.text(v, -1), QRectF(0, y, plot.left() - t.space, 16),
                   (t.alignEnd ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, t.fontSize, c);
    }
}

void ChartViewBase::paintFocusRing(QPainter& p) const {
    if (hasFocus()) rowpaint::focusRing(p, QRectF(rect()), metrics::radius::s);
}

} // namespace chart
