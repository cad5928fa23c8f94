/*
 * Drives the logic behind the web page screen without a window, with a host that records addresses
 * in place of a real browser. It follows a page from waiting to opened, refused or failed, and
 * checks how pages share a document title. The fixture empties the record and installs the host
 * before each test, so counts start at zero.
 */
#include "support/browser_host.h"
#include "ui/webview/webview_page_logic.h"
#include "utils/ui_hooks.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <gtest/gtest.h>
#include <memory>

namespace webview_page_logic_test {

testsupport::BrowserHost& host() {
    static testsupport::BrowserHost h; // outlives every test that installs it
    return h;
}

class WebViewPage : public ::testing::Test {
protected:
    void SetUp() override {
        // The host is shared by the tests, so addresses left by an earlier one would spoil the
        // counts.
        host().opened.clear();
        UiHooks::setHost(&host());
    }
};

} // namespace webview_page_logic_test
using namespace webview_page_logic_test;

TEST_F(WebViewPage, OpensTheDecoratedAddressOnceInTheBrowser) {
    EXPECT_FALSE(WebViewPageLogic::initWebView());
    WebViewPageLogic p({.url = "https://h.example/p?a=1"});
    EXPECT_EQ(p.body(), WebViewPageLogic::Body::waiting);
    // The second call stands for the page being shown again; the address must still go out once.
    p.onFirstShow();
    p.onFirstShow();
    ASSERT_EQ(host().opened.size(), 1);
    // The address already has a query, so the added parameter is joined with "&"; a second "?"
    // would corrupt it.
    EXPECT_TRUE(host().opened[0].startsWith("https://h.example/p?a=1&zvclient=")) << host().opened[0].toStdString();
    EXPECT_EQ(host().opened[0].count('?'), 1);
    EXPECT_EQ(p.body(), WebViewPageLogic::Body::openedInBrowser);
    // Asking explicitly opens the address again, unlike a repeated first show.
    EXPECT_TRUE(p.openInBrowser());
    EXPECT_EQ(host().opened.size(), 2);
}

TEST_F(WebViewPage, RefusesAddressesThatAreNotWebPages) {
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "data:text/html,hi", "zvgoto://x/y",
                            "h.example/p", "https://", ""}) {
        WebViewPageLogic p({.url = url});
        p.onFirstShow();
        EXPECT_EQ(p.body(), WebViewPageLogic::Body::refused) << url;
        // Refusal also holds for the explicit request, not just for the automatic one.
        EXPECT_FALSE(p.openInBrowser()) << url;
    }
    EXPECT_TRUE(host().opened.isEmpty());
}

TEST_F(WebViewPage, BackClosesThePage) {
    WebViewPageLogic p({.url = "https://h.example/"});
    int closed = 0;
    p.onBack([&] { ++closed; });
    EXPECT_EQ(closed, 1);
}

TEST_F(WebViewPage, TwoPagesShareTheTitleUntilBothClose) {
    WebViewPageLogic withTitle({.title = QString("Help"), .url = "https://h.example/"});
    WebViewPageLogic without({.url = "https://h.example/"});
    auto a = std::make_unique<QObject>();
    auto b = std::make_unique<QObject>();
    auto sa = refreshTitleProvider().watch(a.get());
    auto sb = refreshTitleProvider().watch(b.get());
    EXPECT_EQ(without.title(sb->value()), "");
    EXPECT_EQ(withTitle.title(sa->value()), "Help");
    // Set through one watcher and read through both: the document's title replaces the page's own
    // "Help" too.
    sa->set(QString("Document"));
    EXPECT_EQ(without.title(sb->value()), "Document");
    EXPECT_EQ(withTitle.title(sa->value()), "Document");
    // Dropping the returned handles does not end the sharing. The provider lives as long as one of
    // the watching objects does: it survives a and goes with b.
    sa.reset();
    sb.reset();
    a.reset();
    EXPECT_TRUE(refreshTitleProvider().isAlive());
    b.reset();
    EXPECT_FALSE(refreshTitleProvider().isAlive());
    auto c = std::make_unique<QObject>();
    // A watcher that comes after the provider has died starts without a title, so "Document" is
    // not carried over.
    EXPECT_FALSE(refreshTitleProvider().watch(c.get())->value().has_value());
}

// Without a program that opens web pages (no xdg-open), the page says so instead of claiming the
// browser has it; a later try that works says it opened.
TEST_F(WebViewPage, ABrowserThatDoesNotOpenIsSaid) {
    struct NoBrowser : testsupport::BrowserHost {
        bool works = false;
        // While works is false the base call is skipped, so nothing is recorded and the caller is
        // told of the failure.
        bool openUrl(const QUrl& url) override { return works && BrowserHost::openUrl(url); }
    } none;
    UiHooks::setHost(&none);
    WebViewPageLogic p({.url = "https://h.example/p"});
    p.onFirstShow();
    EXPECT_EQ(p.body(), WebViewPageLogic::Body::browserFailed);
    EXPECT_FALSE(p.openInBrowser());
    EXPECT_EQ(p.body(), WebViewPageLogic::Body::browserFailed);
    none.works = true;
    EXPECT_TRUE(p.openInBrowser());
    EXPECT_EQ(p.body(), WebViewPageLogic::Body::openedInBrowser);
    // none is a local object, so the shared host has to be back in place before it goes out of
    // scope.
    UiHooks::setHost(&host());
}
