/*
 * Detects a window's first paint and measures how long the process has been running by then.
 * onFirstFrame installs an application-wide event filter that waits for a paint inside the window,
 * removes itself and runs the callback from the event loop. printAgeAndQuit builds on it to print
 * the process age and quit.
 */
#include "ui/startup/first_frame.h"

#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace first_frame {

namespace first_frame_impl {

// Watches every widget's paint: a window fully covered by opaque children gets no paint event
// of its own.
class Watcher : public QObject {
public:
    // The window is the parent, so a window destroyed before its first paint takes the watcher
    // along and the callback never runs.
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
            // Held in a local, the callback outlives this watcher even if it destroys the window.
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

long long processAgeMs() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = stat.readAll();
    // The command name in parentheses may itself contain spaces or ')', so splitting starts after
    // the last one. The list then begins at field 3, which puts field 22, the start time in ticks
    // since boot, at index 19.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0) return -1;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    if (fields.size() < 20) return -1;
    const double startTicks = fields[19].toDouble();
    const long hz = sysconf(_SC_CLK_TCK);
    timespec up{};
    clock_gettime(CLOCK_BOOTTIME, &up);
    const double nowMs = double(up.tv_sec) * 1000.0 + double(up.tv_nsec) / 1e6;
    // With 100 ticks a second, a start at tick 4970 and an uptime of 50000 ms give 50000 - 49700 =
    // 300 ms.
    return static_cast<long long>(nowMs - startTicks * 1000.0 / double(hz));
}

void printAgeAndQuit(QWidget* window) {
    onFirstFrame(window, [] {
        std::printf("first frame after %lld ms\n", processAgeMs());
        std::fflush(stdout);
        // ZELVO_STARTUP_SMAPS=<file>: the memory map at the frame, to see what is resident.
        if (const QString smaps = qEnvironmentVariable("ZELVO_STARTUP_SMAPS"); !smaps.isEmpty()) {
            QFile in(QStringLiteral("/proc/self/smaps"));
            QFile out(smaps);
            if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                out.write(in.readAll());
        }
        QCoreApplication::quit();
    });
}

} // namespace first_frame
