#include "utils/ui_hooks.h"

#include <QtCore/QDebug>
#include <QtGui/QClipboard>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>

namespace {

class DefaultUiHost final : public IUiHost {
public:
    void showToast(const ToastRequest& r) override { qInfo().noquote() << "toast:" << r.message; }
    void setClipboardText(const QString& text) override {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QGuiApplication::clipboard()->setText(text);
    }
    bool canOpenUrl(const QUrl& url) override { return url.isValid() && !url.scheme().isEmpty(); }
    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

struct HookState {
    DefaultUiHost fallback;
    IUiHost* host = nullptr;
    std::function<void(const QString&)> crashReporter;
};

HookState& hookState() {
    static HookState s;
    return s;
}

} // namespace

void UiHooks::setHost(IUiHost* host) { hookState().host = host; }

IUiHost& UiHooks::host() {
    HookState& s = hookState();
    return s.host ? *s.host : static_cast<IUiHost&>(s.fallback);
}

void UiHooks::setCrashReporter(std::function<void(const QString&)> reporter) {
    hookState().crashReporter = std::move(reporter);
}

void UiHooks::reportError(const QString& text) {
    const auto& r = hookState().crashReporter;
    if (r) r(text);
}
