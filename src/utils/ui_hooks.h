#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariant>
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
    static constexpr const char* kServiceName = "UiHost";
    virtual ~IUiHost() = default;
    virtual void showToast(const ToastRequest& request) = 0;
    virtual void setClipboardText(const QString& text) = 0;
    virtual bool canOpenUrl(const QUrl& url) = 0;
    virtual bool openUrl(const QUrl& url) = 0;
};

// The installed services IUiHost and ports::CrashReporter, as the shared functions use them.
class UiHooks {
public:
    // Installs the host (not owned; nullptr removes it).
    static void setHost(IUiHost* host);
    // The installed host; without one (reported as a missing service) toasts go to the log.
    static IUiHost& host();

    // Tests: installs a crash reporter calling this function (an empty one removes it).
    static void setCrashReporter(std::function<void(const QString&)> reporter);
    // Hands an error text to the installed crash reporter.
    static void reportError(const QString& text);
};

namespace functions {

struct ToastOptions {
    int durationInMillSec = 2000;
    std::optional<Qt::Alignment> gravity{};
};
void toast(const QVariant& message, const ToastOptions& o = {});
void toastError(const QString& message);

struct CopyOptions {
    std::optional<QString> toastMsg{};
};
void copyToClipboard(const std::optional<QString>& text, const CopyOptions& o = {});

} // namespace functions
