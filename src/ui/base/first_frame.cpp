#include "ui/base/first_frame.h"

#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cstdio>
#include <ctime>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace first_frame {

namespace first_frame_impl {

// One per window: runs the callbacks asked for before the window's next paint, in the order
// they were asked for. A window fully covered by opaque children gets no paint event of its own,
// so every widget's paint is watched.
class Watcher : public QObject {
public:
    static Watcher* of(QWidget* window) {
        auto* found = window->findChild<QObject*>(QLatin1String(kName), Qt::FindDirectChildrenOnly);
        return found ? static_cast<Watcher*>(found) : new Watcher(window);
    }

    void add(std::function<void()> fn) {
        _fns.push_back(std::move(fn));
        if (!_scheduled) listen();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
        if (static_cast<QWidget*>(watched)->window() != _window) return false;
        _listening = false;
        _scheduled = true;
        qApp->removeEventFilter(this);
        // After the paint has reached the screen. A callback may delete the window and this
        // watcher with it, so the call is not made through the watcher itself.
        QTimer::singleShot(0, qApp, [self = QPointer<Watcher>(this)] {
            if (self) self->run();
        });
        return false;
    }

private:
    static constexpr const char* kName = "zelvoFirstFrameWatcher";

    explicit Watcher(QWidget* window) : QObject(window), _window(window) { setObjectName(QLatin1String(kName)); }

    void run() {
        _scheduled = false;
        QPointer<Watcher> self(this);
        for (auto& fn : std::exchange(_fns, {})) {
            fn();
            if (!self) return;
        }
        // Those asked for while the others ran wait for the next paint.
        if (!_fns.empty()) return listen();
        // One asked for from now on gets a watcher of its own.
        setObjectName(QString());
        deleteLater();
    }

    void listen() {
        if (_listening) return;
        _listening = true;
        qApp->installEventFilter(this);
    }

    QWidget* _window;
    std::vector<std::function<void()>> _fns;
    bool _listening = false;
    bool _scheduled = false;
};

} // namespace first_frame_impl

void onFirstFrame(QWidget* window, std::function<void()> fn) {
    if (!window || !fn) return;
    first_frame_impl::Watcher::of(window)->add(std::move(fn));
}

void afterFirstFrameWork(QWidget* window, std::function<void()> fn, int latestMs) {
    if (!window || !fn) return;
    auto once = [pending = std::make_shared<std::function<void()>>(std::move(fn))] {
        if (*pending) std::exchange(*pending, {})();
    };
    QPointer<QWidget> w(window);
    onFirstFrame(window, [w, once, latestMs] {
        if (!w) return;
        // Asked for while the first frame's callbacks run, so it waits for the next paint.
        onFirstFrame(w, once);
        QTimer::singleShot(latestMs, w, once);
    });
}

long long processAgeMs() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0) return -1;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    if (fields.size() < 20) return -1;
    const double startTicks = fields[19].toDouble();
    const long hz = sysconf(_SC_CLK_TCK);
    timespec up{};
    clock_gettime(CLOCK_BOOTTIME, &up);
    const double nowMs = double(up.tv_sec) * 1000.0 + double(up.tv_nsec) / 1e6;
    return static_cast<long long>(nowMs - startTicks * 1000.0 / double(hz));
}

void printAgeAndQuit(QWidget* window) {
    onFirstFrame(window, [window] {
        std::printf("first frame after %lld ms\n", processAgeMs());
        // The process's figures up to this frame; what runs after it until the exit is not theirs.
        rusage use{};
        if (getrusage(RUSAGE_SELF, &use) == 0)
            std::printf("at the first frame: peak %ld kB resident, %ld page faults\n", use.ru_maxrss,
                        use.ru_minflt + use.ru_majflt);
        // The main thread's own share: its time on a CPU and its time waiting for one.
        QFile sched(QStringLiteral("/proc/thread-self/schedstat"));
        if (sched.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> f = sched.readAll().trimmed().split(' ');
            if (f.size() >= 2)
                std::printf("main thread %.1f ms on a CPU, %.1f ms runnable\n", f[0].toDouble() / 1e6,
                            f[1].toDouble() / 1e6);
        }
        std::fflush(stdout);
        // ZELVO_STARTUP_SMAPS=<file>: the memory map at the frame, to see what is resident.
        if (const QString smaps = qEnvironmentVariable("ZELVO_STARTUP_SMAPS"); !smaps.isEmpty()) {
            QFile in(QStringLiteral("/proc/self/smaps"));
            QFile out(smaps);
            if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                out.write(in.readAll());
        }
        // ZELVO_STARTUP_SHOT=<png>: the window as the display shows it at the frame.
        if (const QString shot = qEnvironmentVariable("ZELVO_STARTUP_SHOT"); !shot.isEmpty()) {
            if (QScreen* screen = window->screen()) screen->grabWindow(window->winId()).save(shot);
        }
        QCoreApplication::quit();
    });
}

} // namespace first_frame
