/*
 * Turns Qt's application states into lifecycle reports and measures how long the program was away.
 * One shared AppLifecycle emits each report, and every PageLifecycleListener keeps its own last
 * state and time of leaving.
 */
#include "ui/widget/lifecycle/page_lifecycle_listener.h"

#include "utils/clock.h"

#include <QtGui/QGuiApplication>

AppLifecycle& AppLifecycle::instance() {
    // Made on first use and never deleted, so it outlives static destruction at exit.
    static AppLifecycle* a = new AppLifecycle;
    return *a;
}

AppLifecycle::AppLifecycle() {
    // The first use must come after the QGuiApplication is created; without one no platform state
    // is connected and only direct report() calls are heard.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
            switch (s) {
            case Qt::ApplicationActive: report(AppLifecycleState::Resumed); break;
            case Qt::ApplicationInactive: report(AppLifecycleState::Inactive); break;
            case Qt::ApplicationHidden: report(AppLifecycleState::Hidden); break;
            case Qt::ApplicationSuspended: report(AppLifecycleState::Paused); break;
            }
        });
    }
}

PageLifecycleListener::PageLifecycleListener(std::function<void(qint64)> onResume, std::function<void()> onInactive,
                                             QObject* owner)
    : QObject(owner), _onResume(std::move(onResume)), _onInactive(std::move(onInactive)) {
    connect(&AppLifecycle::instance(), &AppLifecycle::stateChanged, this,
            &PageLifecycleListener::didChangeAppLifecycleState);
}

void PageLifecycleListener::didChangeAppLifecycleState(AppLifecycleState s) {
    const std::optional<AppLifecycleState> previous = _state;
    _state = s;
    if (s == AppLifecycleState::Resumed) {
        if (_onResume) _onResume(Clock::nowMs() - _lastInactiveTime);
    } else if (s == AppLifecycleState::Inactive) {
        // Only the step out of the foreground, or a first report, starts the time. With Inactive
        // at 1000, Hidden, Inactive at 5000 and Resumed at 6000, onResume gets 5000, not 1000.
        if (!previous || *previous == AppLifecycleState::Resumed) {
            _lastInactiveTime = Clock::nowMs();
            if (_onInactive) _onInactive();
        }
    }
}
