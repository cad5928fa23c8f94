/*
 * Switches a stacked widget's page at once and lets a picture of the change slide over it.
 * slideStackTo grabs the old page, changes the index, grabs the new page and puts a SlideCover
 * with both pictures on top. The cover owns its animation and removes itself when that finishes,
 * so the real pages are never moved.
 */
#include "ui/widget/pageview/stack_slide.h"

#include "ui/theme/animation_switch.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QStackedWidget>

namespace stack_slide_impl {

// The two pages' pictures side by side, shifted by the animation's progress.
class SlideCover : public QWidget {
public:
    SlideCover(QPixmap from, QPixmap to, bool forward, QWidget* parent)
        : QWidget(parent), _from(std::move(from)), _to(std::move(to)), _forward(forward) {
        // The live page already lies underneath, so clicks during the slide must pass through to
        // it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(parent->rect());
    }
    void setProgress(double p) {
        _progress = p;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const int w = width();
        const int shift = static_cast<int>(w * _progress);
        // The pictures stay exactly one width apart. At width 400 and progress 0.25 the shift is
        // 100: forward puts the old page at -100 and the new one at 300, backward puts them at 100
        // and -300.
        const int from = _forward ? -shift : shift;
        const int to = _forward ? w - shift : shift - w;
        p.drawPixmap(from, 0, _from);
        p.drawPixmap(to, 0, _to);
    }

private:
    QPixmap _from;
    QPixmap _to;
    bool _forward;
    double _progress = 0;
};

QEasingCurve ease() {
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
    return c;
}

} // namespace stack_slide_impl

using namespace stack_slide_impl;

namespace kit {

void slideStackTo(QStackedWidget* stack, int index, int durationMs) {
    if (!stack || index < 0 || index >= stack->count()) return;
    const int from = stack->currentIndex();
    if (index == from) return;
    const bool moving = animationsOn() && stack->isVisible() && stack->currentWidget() && durationMs > 0;
    // The old page has to be grabbed before the index changes, while it is still the one on show.
    const QPixmap before = moving ? stack->currentWidget()->grab() : QPixmap();
    stack->setCurrentIndex(index);
    if (!moving) return;
    QWidget* next = stack->currentWidget();
    // SlideCover has no meta-object of its own: findChildren<SlideCover*> would take every page.
    for (QWidget* child : stack->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (auto* old = dynamic_cast<SlideCover*>(child)) {
            // A cover from a slide still running goes first, before the new one exists, so that
            // the loop cannot find the new one. Hiding takes effect now; deleteLater waits for the
            // event loop.
            old->hide();
            old->deleteLater();
        }
    }
    auto* cover = new SlideCover(before, next->grab(), index > from, stack);
    cover->show();
    cover->raise();
    // As a child of the cover, the animation is destroyed with it, also when a later slide cuts
    // this one short.
    auto* slide = new QVariantAnimation(cover);
    slide->setStartValue(0.0);
    slide->setEndValue(1.0);
    slide->setDuration(durationMs);
    slide->setEasingCurve(ease());
    QObject::connect(slide, &QVariantAnimation::valueChanged, cover,
                     [cover](const QVariant& v) { cover->setProgress(v.toDouble()); });
    QObject::connect(slide, &QAbstractAnimation::finished, cover, [cover] {
        cover->hide();
        cover->deleteLater();
    });
    startAnimation(slide);
}

} // namespace kit
