// Links of the program's own scheme (and any other text) from the server: opened or refused,
// never a crash or an unbounded recursion.
#include "core/goto_handler.h"
#include "utils/ui_hooks.h"

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <cstddef>
#include <cstdint>

namespace goto_link_fuzz_impl {

// Opens nothing: only the way through the link handler is fuzzed.
class NoHost : public IUiHost {
public:
    void showToast(const ToastRequest&) override {}
    void setClipboardText(const QString&) override {}
    bool canOpenUrl(const QUrl&) override { return true; }
    bool openUrl(const QUrl&) override { return true; }
};

} // namespace goto_link_fuzz_impl

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static goto_link_fuzz_impl::NoHost host;
    static const bool ready = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        UiHooks::setHost(&host);
        return true;
    }();
    (void)ready;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    GotoHandler::instance().open(nullptr, text);
    GotoHandler::instance().open(nullptr, QStringLiteral("zvgoto://h/webview?url=") + text);
    return 0;
}
