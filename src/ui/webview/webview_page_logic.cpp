/*
 * Decides what the web page shows and hands its address to the system browser. The state starts
 * with the first showing, which either refuses the address or tries to open it; later tries go
 * through openInBrowser and replace the state with their own outcome.
 */
#include "ui/webview/webview_page_logic.h"

#include "core/goto_handler.h"
#include "utils/log_categories.h"
#include "utils/package_utils.h"

#include <QtCore/QDebug>
#include <QtCore/QUrl>

AutoDisposeProvider<WebTitleState>& refreshTitleProvider() {
    static AutoDisposeProvider<WebTitleState> p([] { return std::make_shared<WebTitleState>(std::nullopt); });
    return p;
}

WebViewPageLogic::WebViewPageLogic(WebViewPageArgs args) : _args(std::move(args)) {}

bool WebViewPageLogic::initWebView() {
    qCInfo(lcUi) << "no embedded web view in this build";
    return false;
}

// Strict parsing rejects malformed text instead of repairing it. An http or https address with a
// host passes; a file address or one with an empty host does not.
bool WebViewPageLogic::isShowable(const QString& url) {
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid()) return false;
    const QString scheme = u.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !u.host().isEmpty();
}

QString WebViewPageLogic::target() const { return PackageUtils::beautyWebUrl(_args.url); }

void WebViewPageLogic::onFirstShow() {
    if (_shown) return;
    // Set before the check, so a refused address is not examined again on a later showing.
    _shown = true;
    if (!isShowable(_args.url)) {
        qCWarning(lcUi) << "web page: refusing an address that is not http or https with a host";
        _body = Body::refused;
        return;
    }
    openInBrowser();
}

// The page says what happened: opened, or that no browser took the address.
bool WebViewPageLogic::openInBrowser() {
    // A refused address returns here without touching _body, so the refusal stays on screen.
    if (!isShowable(_args.url)) return false;
    // target() has already put the address through beautyWebUrl, so the option is off here.
    const bool opened = functions::openUrl(target(), {.beautyUrl = false});
    if (!opened) qCWarning(lcUi) << "web page: the system found no program to open the address";
    _body = opened ? Body::openedInBrowser : Body::browserFailed;
    return opened;
}

QString WebViewPageLogic::title(const std::optional<QString>& shared) const {
    // An empty shared title counts as none, so the page's own title shows until the shared one has
    // text.
    if (shared && !shared->isEmpty()) return *shared;
    if (_args.title && !_args.title->isEmpty()) return *_args.title;
    return {};
}

void WebViewPageLogic::onBack(const std::function<void()>& closePage) const {
    if (closePage) closePage();
}
