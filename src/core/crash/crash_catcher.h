#pragma once

#include "core/crash/crash_report.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <qcoro/qcorotask.h>

#include <functional>

class QObject;

// Catches the program's uncaught errors and hands each one, silently, to its handler (the crash
// kit by default): exceptions out of event handlers and of detached tasks as reports now;
// std::terminate, qFatal and fatal signals as a crash file written by an async-signal-safe
// handler, sent at the next start after the first frame.
class CrashCatcher {
public:
    using Handler = std::function<bool(const CrashReport&)>;

    static constexpr int kDuplicateWindowMs = 3000;
    static constexpr qint64 kMaxFileBytes = 64 * 1024;
    static constexpr int kKeptFiles = 5;

    static CrashCatcher& instance();

    // Terminate handler, qFatal, fatal signals (crash files in crashDir, "<data>/crash" when
    // empty) and the error hook of the shared functions. Call once, before any window.
    void install(const QString& crashDir = {});
    // Only the fatal-signal part, on a folder given as a C string (also in a forked child).
    static bool installSignalHandlers(const char* crashDir);

    void setHandler(Handler handler); // none: CrashKitHandler::handle
    // A caught error: same text as one handled within 3000 ms is skipped.
    void report(const QString& error, const QString& stackTrace);
    CrashReport buildReport(const QString& error, const QString& stackTrace) const;
    static QString currentStackTrace();

    QString crashDir() const;
    // Sends every crash file left by an earlier run and deletes it once the server took it;
    // with crash reports switched off they are deleted unsent. Gives how many were sent.
    QCoro::Task<int> sendPendingReports();

    // The root view's navigator.
    void setNavigator(QObject* navigator);
    QObject* navigator() const;

    void resetForTest();

private:
    Handler _handler;
    QString _crashDir;
    QString _lastText;
    qint64 _lastTimeMs = 0;
    bool _hasLast = false;
    QPointer<QObject> _navigator;
};
