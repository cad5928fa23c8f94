#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/Qt>

#include <functional>
#include <optional>

// What the shared functions need from the window and the platform: toasts, the clipboard,
// opening links and the crash reporter. The UI kit and the crash reporter plug in here at
// start-up; until then toasts go to the log, the clipboard and links use Qt's defaults.
struct ToastRequest {
    QString message;
    int durationMs = 2000;
    std::optional<Qt::Alignment> gravity{}; // the window centre when none
    bool error = false;                     // the red error style
};

class IUiHost {
public:
    virtual ~IUiHost() = default;
    virtual void showToast(const ToastRequest& request) = 0;
    virtual void setClipboardText(const QString& text) = 0;
    virtual bool canOpenUrl(const QUrl& url) = 0;
    virtual bool openUrl(const QUrl& url) = 0;
};

class UiHooks {
public:
    // Not owned; nullptr puts the defaults back.
    static void setHost(IUiHost* host);
    static IUiHost& host();

    // Receives error texts for the crash reporter.
    static void setCrashReporter(std::function<void(const QString&)> reporter);
    static void reportError(const QString& text);
};
