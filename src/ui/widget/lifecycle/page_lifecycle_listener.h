#pragma once

#include <QtCore/QObject>
#include <functional>
#include <optional>

enum class AppLifecycleState { Resumed, Inactive, Paused, Hidden, Detached };

// The application's lifecycle reports. The platform feeds it; tests call report() directly.
class AppLifecycle : public QObject {
    Q_OBJECT
public:
    static AppLifecycle& instance();
    void report(AppLifecycleState s) { emit stateChanged(s); }

signals:
    void stateChanged(AppLifecycleState s);

private:
    AppLifecycle();
};

// Tells a page how long the program was away: onResume gets the milliseconds since the program
// last became inactive from the foreground.
class PageLifecycleListener : public QObject {
    Q_OBJECT
public:
    PageLifecycleListener(std::function<void(qint64)> onResume, std::function<void()> onInactive = {},
                          QObject* owner = nullptr);

    void didChangeAppLifecycleState(AppLifecycleState s);
    std::optional<AppLifecycleState> state() const { return _state; }
    qint64 lastInactiveTime() const { return _lastInactiveTime; }

private:
    std::function<void(qint64)> _onResume;
    std::function<void()> _onInactive;
    std::optional<AppLifecycleState> _state;
    qint64 _lastInactiveTime = -1;
};
