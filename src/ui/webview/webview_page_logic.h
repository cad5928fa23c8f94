#pragma once

#include "utils/state/state.h"

#include <QtCore/QString>
#include <functional>
#include <optional>

// The document title shared by every open web page; empty again once no page watches it.
using WebTitleState = StateProvider<std::optional<QString>>;
AutoDisposeProvider<WebTitleState>& refreshTitleProvider();

struct WebViewPageArgs {
    QString siteUrl; // the maker's web site
    std::optional<QString> title;
    QString url; // the address to show
    bool flag = true;
};

// What a web page does without an embedded web view: on its first showing it hands the
// decorated address once to the system browser, and offers to do so again. Only http and https
// addresses with a host are handed on; anything else is refused.
class WebViewPageLogic {
public:
    enum class Body { waiting, openedInBrowser, browserFailed, refused };

    explicit WebViewPageLogic(WebViewPageArgs args);

    // The desktop build has no embedded web view: creating one fails.
    static bool initWebView();
    static bool isShowable(const QString& url);

    Body body() const { return _body; }
    // The address the browser gets: the client parameters appended.
    QString target() const;

    // The page was shown; only the first call opens the browser.
    void onFirstShow();
    // "Open in Browser".
    bool openInBrowser();
    // The shared document title when it is not empty, else the page's title, else empty.
    QString title(const std::optional<QString>& shared) const;
    // Back: no web view takes it, so the page closes.
    void onBack(const std::function<void()>& closePage) const;

private:
    WebViewPageArgs _args;
    Body _body = Body::waiting;
    bool _shown = false;
};
