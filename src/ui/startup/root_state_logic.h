#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>

class QTimer;

// The root view's state: whether the lock page lies over everything, the last time the program
// went inactive, the quick open of the bill entry and the URL flag that skips it once.
class RootStateLogic : public QObject {
    Q_OBJECT
public:
    static constexpr int kQuickOpenDelayMs = 250;

    struct Deps {
        std::function<bool()> lockNotSet;     // LocalAuthKit::isNotSet
        std::function<bool(qint64)> needAuth; // LocalAuthKit::needAuth
        std::function<bool()> isQuickOpen;    // the per-user "isQuickOpen"
        std::function<void()> openBillEntry;  // with no preset
    };

    explicit RootStateLogic(Deps deps = {}, QObject* parent = nullptr);

    // Set-up: the quick open now when no lock is set, otherwise after the unlock.
    void start();
    bool shouldShowLock() const;
    void onAuthFinished(bool success);
    void onInactive();
    void onResumed();
    void setUrlFlag();
    bool urlFlag() const { return _urlFlag; }
    void loadQuickOpen();

    qint64 lastInactiveMs() const { return _lastInactiveMs; }

signals:
    // The view asks shouldShowLock() again.
    void rebuildRequested();

private:
    Deps _deps;
    qint64 _lastInactiveMs = -1;
    bool _urlFlag = false;
};
