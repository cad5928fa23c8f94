/*
 * Draws a spinner from one angle: a timer that runs only between the show and hide events advances
 * it, and painting turns the whole fan of spokes by it. The colour is looked up at paint, so a new
 * colour or theme needs only a repaint.
 */
#include "ui/widget/activity_indicator.h"

#include "ui/theme/app_theme.h"

#include <QtGui/QPainter>

ActivityIndicator::ActivityIndicator(int radius, QWidget* parent) : ActivityIndicator(radius, std::nullopt, parent) {}

ActivityIndicator::ActivityIndicator(int radius, std::optional<QColor> color, QWidget* parent)
    : QWidget(parent), _radius(radius), _color(std::move(color)) {
    // The extra 4 px leave room for the round caps: radius 10 gives a 24 px square.
    setFixedSize(radius * 2 + 4, radius * 2 + 4);
    setObjectName(QStringLiteral("activityIndicator"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    AppTheme::watch(this, [this] { update(); });
}

void ActivityIndicator::setColor(std::optional<QColor> color) {
    _color = std::move(color);
    update();
}

QColor ActivityIndicator::shownColor() const { return _color.value_or(AppTheme::current().hintColor); }

void ActivityIndicator::showEvent(QShowEvent*) {
    // Zero means no timer runs, so a repeated show starts no second one. Twelve steps of 80 ms
    // make a turn in 960 ms.
    if (!_timer) _timer = startTimer(80);
}

void ActivityIndicator::hideEvent(QHideEvent*) {
    if (_timer) killTimer(_timer);
    _timer = 0;
}

void ActivityIndicator::timerEvent(QTimerEvent*) {
    _angle = (_angle + 30) % 360;
    update();
}

void ActivityIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(_angle);
    const QColor base = shownColor();
    for (int i = 0; i < 12; ++i) {
        QColor c = base;
        // Opacity climbs from 15% of the base colour's at spoke 0 to about 93% at spoke 11.
        c.setAlphaF(base.alphaF() * (0.15f + 0.85f * float(i) / 12.0f));
        p.setPen(QPen(c, std::max(1.5, _radius / 5.0), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -_radius * 0.5), QPointF(0, -_radius));
        p.rotate(30);
    }
}
