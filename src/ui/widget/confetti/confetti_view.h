#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtCore/QTimer>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

// A burst of coloured paper strips over its parent, thrown in all directions from the middle of
// its top third. start() plays for a while and stops by itself; stop() ends it at once. It takes
// no input, so everything under it stays usable. With the kit's animations off nothing is drawn,
// but running() still tells whether the burst plays.
class ConfettiView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int durationMs = 3000;
        double emissionChance = 0.02; // per frame
        int particlesPerEmission = 10;
        double minForce = 5;
        double maxForce = 20;
        double gravity = 0.2;
        double drag = 0.05;
        QSizeF minSize{20, 10};
        QSizeF maxSize{30, 15};
    };
    explicit ConfettiView(QWidget* parent = nullptr);
    ConfettiView(Options o, QWidget* parent);

    void start();
    void stop();
    bool running() const { return _running; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct Particle {
        QPointF pos;
        QPointF velocity;
        QSizeF size;
        QColor color;
        double angle = 0;
        double spin = 0;
    };
    void frame();
    void emitBurst();
    Options _o;
    QList<Particle> _particles;
    QTimer _frames;
    QElapsedTimer _clock;
    QElapsedTimer _lastFrame;
    bool _running = false;
};
