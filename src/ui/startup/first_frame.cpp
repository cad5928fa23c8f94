#include "ui/startup/first_frame.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

namespace first_frame {

namespace first_frame_impl {

class Watcher : public QObject {
public:
    Watcher(QWidget* window, std::function<void()> fn) : QObject(window), _fn(std::move(fn)) {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !_fired) {
            _fired = true;
            watched->removeEventFilter(this);
            // After the paint has reached the screen.
            QTimer::singleShot(0, this, [this] {
                auto fn = std::move(_fn);
                deleteLater();
                if (fn) fn();
            });
        }
        return false;
    }

private:
    std::function<void()> _fn;
    bool _fired = false;
};

} // namespace first_frame_impl

void onFirstFrame(QWidget* window, std::function<void()> fn) {
    if (!window) return;
    new first_frame_impl::Watcher(window, std::move(fn));
}

} // namespace first_frame
