#include "ui/startup/first_frame.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace first_frame {

namespace first_frame_impl {

// Watches every widget's paint: a window fully covered by opaque children gets no paint event
// of its own.
class Watcher : public QObject {
public:
    Watcher(QWidget* window, std::function<void()> fn) : QObject(window), _window(window), _fn(std::move(fn)) {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || _fired || !watched->isWidgetType()) return false;
        if (static_cast<QWidget*>(watched)->window() != _window) return false;
        _fired = true;
        qApp->removeEventFilter(this);
        // After the paint has reached the screen.
        QTimer::singleShot(0, this, [this] {
            auto fn = std::move(_fn);
            deleteLater();
            if (fn) fn();
        });
        return false;
    }

private:
    QWidget* _window;
    std::function<void()> _fn;
    bool _fired = false;
};

} // namespace first_frame_impl

void onFirstFrame(QWidget* window, std::function<void()> fn) {
    if (!window) return;
    new first_frame_impl::Watcher(window, std::move(fn));
}

} // namespace first_frame
