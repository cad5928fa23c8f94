/*
 * Draws a row of page dots and moves the highlight between two of them. setCurrent records the old
 * and the new page and runs an animation that feeds _progress; each step repaints the dots, and a
 * dot asks markOf for its share when it paints. A press on a dot goes the other way: it just calls
 * onTap, and the highlight moves once setCurrent is called in answer.
 */
#include "ui/widget/pageview/dot_page_indicator.h"

#include "ui/theme/animation_switch.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/button/pressable_widget.h"
#include "ui/widget/list/row_painter.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

namespace dot_page_indicator_impl {

constexpr int kSwapMs = 200;

QColor blend(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

class Dot : public PressableWidget {
public:
    // The handler is captured by value, so each dot keeps its own copy. The owner pointer stays
    // valid because the row layout makes the dot a child of that owner.
    Dot(const DotPageIndicator* owner, int index, const std::function<void(int)>& onTap)
        : _owner(owner), _index(index) {
        setObjectName(QStringLiteral("pageDot"));
        setAccessibleName(QString::number(index + 1));
        setToolTip(QString::number(index + 1));
        setFixedSize(metrics::space::l, metrics::space::l);
        setRing({.radius = metrics::space::l / 2.0, .ellipse = true});
        connect(this, &QAbstractButton::clicked, this, [onTap, index] {
            if (onTap) onTap(index);
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeData& t = AppTheme::current();
        const double mark = _owner->markOf(_index);
        p.setPen(Qt::NoPen);
        p.setBrush(blend(t.hintColor, t.scheme.secondary, mark));
        // The mark drives the size as well as the colour: the circle grows from 40% of the width
        // at mark 0 to 50% at mark 1.
        const double d = width() * (0.4 + 0.1 * mark);
        p.drawEllipse(QRectF((width() - d) / 2, (height() - d) / 2, d, d));
        if (hasFocus()) rowpaint::focusRingEllipse(p, QRectF(rect()).adjusted(1, 1, -1, -1));
    }

private:
    const DotPageIndicator* _owner;
    int _index;
};

} // namespace dot_page_indicator_impl

DotPageIndicator::DotPageIndicator(int count, std::function<void(int)> onTap, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pageDots"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(metrics::space::xs);
    for (int i = 0; i < count; ++i) {
        auto* d = new dot_page_indicator_impl::Dot(this, i, onTap);
        row->addWidget(d);
        _dots << d;
    }
}

double DotPageIndicator::markOf(int index) const {
    // Before the first change both indexes are 0, so the first dot is full without an animation.
    // During a swap the two shares add up to 1: at _progress 0.3 the new dot has 0.3 and the old
    // one 0.7.
    if (index == _current) return _previous == _current ? 1.0 : _progress;
    if (index == _previous) return 1.0 - _progress;
    return 0.0;
}

void DotPageIndicator::setCurrent(int index) {
    if (index == _current || index < 0 || index >= _dots.size()) return;
    // The running swap must stop before _progress is reset, or its next value would overwrite the
    // start of the new one.
    if (_swap) _swap->stop();
    _previous = _current;
    _current = index;
    _progress = 0;
    auto* swap = new QVariantAnimation(this);
    swap->setStartValue(0.0);
    swap->setEndValue(1.0);
    swap->setDuration(dot_page_indicator_impl::kSwapMs);
    swap->setEasingCurve(QEasingCurve::InOutCubic);
    connect(swap, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _progress = v.toDouble();
        for (QWidget* d : _dots)
            d->update();
    });
    _swap = swap;
    kit::startAnimation(swap, QAbstractAnimation::DeleteWhenStopped);
    for (QWidget* d : _dots)
        d->update();
}
