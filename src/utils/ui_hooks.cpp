/*
 * Routes toasts, clipboard text, links and error reports to the services installed at the time of
 * the call. When no host is found, a built-in one takes over, so callers of UiHooks::host() need
 * no null check. The free functions at the end build their requests on top of that host.
 */
#include "utils/ui_hooks.h"

#include "utils/core_ports.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>
#include <QtGui/QClipboard>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>

namespace ui_hooks_impl {

class DefaultUiHost final : public IUiHost {
public:
    void showToast(const ToastRequest& r) override { qCInfo(lcUi).noquote() << "toast:" << r.message; }
    void setClipboardText(const QString& text) override {
        // The clipboard needs a QGuiApplication; in a console program or before one exists, the
        // text is dropped.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QGuiApplication::clipboard()->setText(text);
    }
    // Judges only the form of the link, not whether a program can open it.
    bool canOpenUrl(const QUrl& url) override { return url.isValid() && !url.scheme().isEmpty(); }
    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

class FunctionReporter final : public ports::CrashReporter {
public:
    std::function<void(const QString&)> fn;
    void report(const QString& text) override {
        // Calling an empty std::function would throw std::bad_function_call.
        if (fn) fn(text);
    }
};

} // namespace ui_hooks_impl

void UiHooks::setHost(IUiHost* host) { ports::install<IUiHost>(host); }

IUiHost& UiHooks::host() {
    static ui_hooks_impl::DefaultUiHost fallback;
    IUiHost* host = ports::find<IUiHost>();
    return host ? *host : static_cast<IUiHost&>(fallback);
}

void UiHooks::setCrashReporter(std::function<void(const QString&)> reporter) {
    static ui_hooks_impl::FunctionReporter installed;
    installed.fn = std::move(reporter);
    ports::install<ports::CrashReporter>(installed.fn ? &installed : nullptr);
}

void UiHooks::reportError(const QString& text) { ports::reportError(text); }

namespace functions {

void toast(const QVariant& message, const ToastOptions& o) {
    UiHooks::host().showToast(
        {.message = message.toString(), .durationMs = o.durationInMillSec, .gravity = o.gravity, .error = false});
}

void toastError(const QString& message) {
    UiHooks::host().showToast({.message = message, .durationMs = 2000, .gravity = std::nullopt, .error = true});
}

void copyToClipboard(const std::optional<QString>& text, const CopyOptions& o) {
    // Nothing to copy leaves the clipboard as it was and shows no toast.
    if (!text || text->isEmpty()) return;
    UiHooks::host().setClipboardText(*text);
    toast(o.toastMsg.value_or(QStringLiteral("已复制")));
}

} // namespace functions
