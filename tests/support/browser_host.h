#pragma once

#include "utils/ui_hooks.h"

#include <QtCore/QStringList>
#include <QtCore/QUrl>

namespace testsupport {

// A UI host whose system browser opens everything; it writes down each address and toast.
class BrowserHost : public IUiHost {
public:
    QStringList opened, toasts;
    void showToast(const ToastRequest& r) override { toasts << r.message; }
    void setClipboardText(const QString&) override {}
    bool canOpenUrl(const QUrl&) override { return true; }
    bool openUrl(const QUrl& url) override {
        opened << url.toString();
        return true;
    }
};

} // namespace testsupport
