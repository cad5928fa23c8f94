/*
 * Carries out the IUiHost requests with the kit's own toast and with Qt's clipboard and desktop
 * services. A toast request is translated into a ToastStyle, while the other calls go almost
 * straight to Qt.
 */
#include "ui/base/kit_ui_host.h"

#include "ui/base/toast.h"
#include "utils/ui_hooks.h"

#include <QtGui/QClipboard>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>

namespace kit_ui_host_impl {

class KitUiHost : public IUiHost {
public:
    void showToast(const ToastRequest& r) override {
        ToastStyle s;
        s.kind = r.error ? ToastStyle::Kind::Error : ToastStyle::Kind::Normal;
        s.durationMs = r.durationMs;
        if (r.gravity) {
            // Top is tested first and wins if both flags are set; any other gravity leaves the
            // style's default edge and offset.
            if (*r.gravity & Qt::AlignTop) {
                s.edge = ToastStyle::Edge::Top;
                s.offset = 48;
            } else if (*r.gravity & Qt::AlignBottom) {
                s.edge = ToastStyle::Edge::Bottom;
                s.offset = 48;
            }
        }
        Toast::show(nullptr, r.message, s);
    }
    void setClipboardText(const QString& text) override {
        if (auto* c = QGuiApplication::clipboard()) c->setText(text);
    }
    bool canOpenUrl(const QUrl& url) override {
        // The shared openUrl has already refused anything but http, https and zvgoto.
        return url.isValid() && !url.scheme().isEmpty();
    }
    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

} // namespace kit_ui_host_impl

IUiHost& kitUiHost() {
    // Built at the first call and kept until exit, so callers may hold the reference.
    static kit_ui_host_impl::KitUiHost host;
    return host;
}
