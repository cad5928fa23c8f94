/*
 * Animates paper strips on an overlay that keeps the size of its parent. start() throws a first
 * burst and starts the frame timer; each frame() moves the strips, drops those that have left the
 * view and may throw another burst while the duration lasts. Once that time is over and the last
 * strip is gone, the timer stops itself.
 */
#include "ui/widget/confetti/confetti_view.h"

#include "ui/theme/animation_switch.h"

#include <QtCore/QEvent>
#include <QtCore/QRandomGenerator>
#include <QtGui/QPainter>
#include <cmath>
#include <numbers>

namespace confetti_view_impl {

constexpr int kConfettiFrameMs = 16;
// A frame that took this much longer than planned skips its emission.
constexpr int kConfettiSlowFrameMs = 40;
constexpr QRgb kConfettiOrange = 0xFFF4673C;

double confettiBetween(double a, double b) { return a + (b - a) * QRandomGenerator::global()->generateDouble(); }

const QList<QColor>& confettiColours() {
    static const QList<QColor> colours{QColor(Qt::red), QColor(Qt::blue), QColor(Qt::green), QColor(Qt::yellow),
                                       QColor::fromRgba(kConfettiOrange)};
    return colours;
}

} // namespace confetti_view_impl

using namespace confetti_view_impl;

ConfettiView::ConfettiView(QWidget* parent) : ConfettiView(Options{}, parent) {}

ConfettiView::ConfettiView(Options o, QWidget* parent) : QWidget(parent), _o(o) {
    setObjectName(QStringLiteral("confettiView"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    _frames.setInterval(kConfettiFrameMs);
    connect(&_frames, &QTimer::timeout, this, &ConfettiView::frame);
    if (parent) {
        // Watching the parent's resize events is what keeps the overlay covering it; without a
        // parent the widget keeps its own geometry.
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
}

bool ConfettiView::eventFilter(QObject* o, QEvent* e) {
    if (o == parentWidget() && e->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(o, e);
}

void ConfettiView::start() {
    _running = true;
    _clock.start();
    raise();
    // With animations off no strip is made and the frame timer stays idle, so a single timer ends
    // the running state instead.
    if (!kit::animationsOn()) {
        QTimer::singleShot(_o.durationMs, this, [this] { _running = false; });
        return;
    }
    // frame() calls restart() on this clock, so it has to be started before the first tick.
    _lastFrame.start();
    emitBurst();
    _frames.start();
}

void ConfettiView::stop() {
    _running = false;
    _frames.stop();
    _particles.clear();
    update();
}

// Velocity is in pixels per frame: a random direction on the full circle, scaled by a random
// force. Spin is in degrees per frame.
void ConfettiView::emitBurst() {
    const QPointF origin(width() / 2.0, height() / 3.0);
    for (int i = 0; i < _o.particlesPerEmission; ++i) {
        const double direction = confettiBetween(0, 2 * std::numbers::pi);
        const double force = confettiBetween(_o.minForce, _o.maxForce);
        _particles.append(
            {origin, QPointF(std::cos(direction) * force, std::sin(direction) * force),
             QSizeF(confettiBetween(_o.minSize.width(), _o.maxSize.width()),
                    confettiBetween(_o.minSize.height(), _o.maxSize.height())),
             confettiColours().at(int(QRandomGenerator::global()->bounded(qint64(confettiColours().size())))),
             confettiBetween(0, 360), confettiBetween(-12, 12)});
    }
}

void ConfettiView::frame() {
    // restart() both reads and resets the clock, so it must run in each frame, emitting or not.
    const bool slow = _lastFrame.restart() > kConfettiSlowFrameMs;
    const bool emitting = _running && _clock.elapsed() < _o.durationMs;
    // At 16 ms a frame, 3000 ms hold about 187 frames, and a chance of 0.02 gives roughly four
    // bursts after the first.
    if (emitting && !slow && QRandomGenerator::global()->generateDouble() < _o.emissionChance) emitBurst();
    // The margin lets a strip leave the view whole before it is dropped: the largest default one,
    // 30 by 15, reaches about 17 px from its centre.
    const QRectF bounds = QRectF(rect()).adjusted(-50, -50, 50, 50);
    // Walking backwards keeps the indices still to be visited valid after removeAt().
    for (qsizetype i = _particles.size() - 1; i >= 0; --i) {
        Particle& p = _particles[i];
        // Drag and gravity balance in a steady fall: with the defaults, 0.95 v + 1 = v at 20 px
        // per frame.
        p.velocity = p.velocity * (1.0 - _o.drag) + QPointF(0, _o.gravity * 5);
        p.pos += p.velocity;
        p.angle += p.spin;
        if (!bounds.contains(p.pos)) _particles.removeAt(i);
    }
    // running() stays true after the last burst until the strips have left the view.
    if (!emitting && _particles.isEmpty()) {
        _frames.stop();
        _running = false;
    }
    update();
}

void ConfettiView::paintEvent(QPaintEvent*) {
    if (_particles.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (const Particle& c : _particles) {
        p.save();
        // Moving to the strip's centre before rotating makes it spin about itself.
        p.translate(c.pos);
        p.rotate(c.angle);
        p.setBrush(c.color);
        p.drawRect(QRectF(-c.size.width() / 2, -c.size.height() / 2, c.size.width(), c.size.height()));
        p.restore();
    }
}
