#include "ui/widget/chart/chart_view_base.h"

#include "core/events.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QAccessible>
#include <QtGui/QFontMetricsF>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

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
    out.setAlphaF(float(out.alphaF() * c.opacity));
    return out;
}

double defaultChartRatio(const QWidget* context) { return ResponsiveExt::getChartRatio(context); }

ChartViewBase::ChartViewBase(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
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
    _moneyToken = listen(events::moneyColorSwitch, [this] { update(); });
}

ChartViewBase::~ChartViewBase() { unlisten(events::moneyColorSwitch, _moneyToken); }

void ChartViewBase::setTouchedIndex(int index) {
    if (index < -1 || index >= itemCount()) index = -1;
    if (index == _touched) return;
    _previous = _touched;
    _touched = index;
    _animation->stop();
    if (_animationMs > 0) {
        _progress = 0;
        _animation->setDuration(_animationMs);
        _animation->start();
    } else {
        _progress = 1;
    }
    update();
    announce();
    if (onTouched) onTouched(_touched);
}

void ChartViewBase::finishAnimation() {
    _animation->stop();
    _progress = 1;
    update();
}

void ChartViewBase::announce() {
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
    case Qt::Key_Right: setTouchedIndex(n == 0 ? -1 : std::min(n - 1, _touched + 1)); break;
    case Qt::Key_Left: setTouchedIndex(n == 0 ? -1 : (_touched <= 0 ? 0 : _touched - 1)); break;
    case Qt::Key_Home: setTouchedIndex(n == 0 ? -1 : 0); break;
    case Qt::Key_End: setTouchedIndex(n - 1); break;
    case Qt::Key_Escape:
        if (_touched < 0) return QWidget::keyPressEvent(e);
        setTouchedIndex(-1);
        break;
    default: return QWidget::keyPressEvent(e);
    }
    e->accept();
}

void ChartViewBase::changeEvent(QEvent* e) {
    if (e->type() == QEvent::LanguageChange) {
        announce();
        update();
    }
    QWidget::changeEvent(e);
}

void ChartViewBase::focusInEvent(QFocusEvent* e) {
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
    TextStyle style{color, size, bold ? std::optional<int>(700) : std::nullopt};
    p.setFont(style.font());
    p.setPen(color);
    p.drawText(box, int(align), text);
}

void ChartViewBase::paintTooltip(QPainter& p, const QString& text, const QPointF& anchor, const TooltipStyle& style,
                                 const QRectF& bounds) const {
    if (text.isEmpty()) return;
    const QFont font = TextStyle{AppTheme::color(ColorRole::ChartTooltipText), style.fontSize}.font();
    const QFontMetricsF fm(font);
    const double wrap = style.maxWidth > 0 ? style.maxWidth - 2 * style.padH : 10000;
    const QRectF textBox = fm.boundingRect(QRectF(0, 0, wrap, 10000), Qt::AlignLeft | Qt::TextWordWrap, text);
    QRectF box(0, 0, textBox.width() + 2 * style.padH, textBox.height() + 2 * style.padV);
    box.moveCenter(QPointF(anchor.x(), 0));
    box.moveBottom(anchor.y() - style.margin);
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

void ChartViewBase::paintFocusRing(QPainter& p) const {
    if (!hasFocus()) return;
    QPen ring(AppTheme::current().scheme.secondary);
    ring.setWidthF(metrics::space::hair);
    p.setPen(ring);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), metrics::radius::s, metrics::radius::s);
}

} // namespace chart
