/*
 * Tests the web page screen through real windows: a link goes to the goto handler, which opens the
 * registered page, and the page passes its address to a recording host. Each test reads the
 * outcome from that record, from the page's widgets and from the navigator's depth. The goto
 * handler, the UI host, the theme and the shared title live outside the fixture, so SetUp() and
 * TearDown() bring the first three back to a known state. Events have to be processed after an
 * action before its result is checked.
 */
#include "core/goto_handler.h"
#include "generated/s.h"
#include "support/browser_host.h"
#include "support/screenshot_forms.h"
#include "ui/base/navigator.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"
#include "ui/theme/app_theme.h"
#include "ui/webview/webview_page.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/zv_button_common.h"
#include "utils/ui_hooks.h"

#include <QtCore/QDir>
#include <QtCore/QUrl>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

namespace webview_page_test {

class WebViewPageWidget : public ::testing::Test {
protected:
    void SetUp() override {
        GotoHandler::instance().resetForTest();
        ::WebViewPage::registerGotoTarget();
    }
    void TearDown() override {
        // The window goes first, while the handler and the recording host are still in place. The
        // host is a member of the fixture, so another one is installed before it is destroyed.
        win.reset();
        GotoHandler::instance().resetForTest();
        UiHooks::setHost(&kitUiHost());
        themeProvider().set("white");
    }
    // Calling this again in one test replaces the window but keeps the host's record. A failed
    // assertion in here returns from this helper only, so the tests go on to check page()
    // themselves.
    void open(int w, int h, const QString& link) {
        win = std::make_unique<KitWindow>(w, h);
        UiHooks::setHost(&host);
        ASSERT_TRUE(GotoHandler::instance().open(win->root, link));
        settle();
    }
    static void settle() {
        // Handling one event may post another, so a single pass may not be enough.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    ::WebViewPage* page() const { return qobject_cast<::WebViewPage*>(win->nav->topContent()); }
    static QString link(const QString& url, const char* title = nullptr) {
        // The address is encoded so that its own "?", "=" and "&" are not taken for parts of the
        // link: "p?a=1" becomes "p%3Fa%3D1".
        QString l = "zvgoto://www.zelvo.invalid/webview?url=" + QString::fromUtf8(QUrl::toPercentEncoding(url));
        if (title) l += "&title=" + QString::fromUtf8(QUrl::toPercentEncoding(title));
        return l;
    }

    // Declared before win and therefore destroyed after it, as members go in reverse order.
    testsupport::BrowserHost host;
    std::unique_ptr<KitWindow> win;
};

} // namespace webview_page_test
using namespace webview_page_test;

TEST_F(WebViewPageWidget, ALinkOpensThePageWhichHandsTheAddressOnceToTheBrowser) {
    open(1200, 700, link("https://h.example/p?a=1", "Help"));
    ASSERT_TRUE(page());
    ASSERT_EQ(host.opened.size(), 1);
    EXPECT_TRUE(host.opened[0].startsWith("https://h.example/p?a=1&zvclient=")) << host.opened[0].toStdString();
    EXPECT_EQ(page()->shownTitle(), "Help");
    EXPECT_EQ(page()->message()->text(), S::of().webview_opened_in_browser());
    EXPECT_TRUE(page()->openButton()->isVisible());
    // Showing it again (a page pushed over it and popped) opens nothing more.
    page()->hide();
    page()->show();
    settle();
    EXPECT_EQ(host.opened.size(), 1);
    // The button opens the address again on purpose, so the count goes from 1 to 2.
    QTest::mouseClick(page()->openButton(), Qt::LeftButton);
    EXPECT_EQ(host.opened.size(), 2);
}

TEST_F(WebViewPageWidget, RefusedAddressesOpenNothingAndSaySo) {
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "zvgoto://x/webview?url=a"}) {
        SCOPED_TRACE(url);
        open(1200, 700, link(url));
        ASSERT_TRUE(page());
        EXPECT_EQ(page()->message()->text(), S::of().webview_address_refused());
        EXPECT_FALSE(page()->openButton()->isVisible());
        EXPECT_EQ(page()->shownTitle(), "");
    }
    // The record is kept across the three windows, so one check at the end covers all the
    // addresses.
    EXPECT_TRUE(host.opened.isEmpty());
}

TEST_F(WebViewPageWidget, BackAndCloseBothCloseThePage) {
    for (const char* button : {"webViewBack", "webViewClose"}) {
        SCOPED_TRACE(button);
        // A new window for each button, since the click closes the page.
        open(1200, 700, link("https://h.example/"));
        // The depth does not count the root: 1 with the page open, 0 once it is closed.
        ASSERT_EQ(win->nav->depth(), 1);
        auto* b = page()->appBar()->findChild<QAbstractButton*>(button);
        ASSERT_TRUE(b);
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
        EXPECT_EQ(win->nav->depth(), 0);
    }
}

TEST_F(WebViewPageWidget, TheSharedTitleWinsWhileAPageWatchesIt) {
    open(1200, 700, link("https://h.example/", "Help"));
    // The second page has no title of its own and lies on top, so page() now means this one and
    // "Help" cannot show through.
    ASSERT_TRUE(GotoHandler::instance().open(win->root, link("https://h.example/q")));
    settle();
    ASSERT_EQ(win->nav->depth(), 2);
    refreshTitleProvider().get()->set(QString("Document"));
    EXPECT_EQ(page()->shownTitle(), "Document");
    refreshTitleProvider().get()->set(QString());
    EXPECT_EQ(page()->shownTitle(), "");
    // Set once more so that the last check can tell a title that was dropped from one that was
    // never there.
    refreshTitleProvider().get()->set(QString("Document"));
    win->nav->popToRoot();
    settle();
    // Processing events outside a running event loop may leave deferred deletions waiting. They
    // are run here because the shared title is forgotten only when the pages watching it are gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(refreshTitleProvider().get()->value().has_value());
}

TEST_F(WebViewPageWidget, WithoutTheRegisteredPageTheLinkStillOpensTheBrowser) {
    // Undoes the registration made in SetUp().
    GotoHandler::instance().resetForTest();
    win = std::make_unique<KitWindow>();
    UiHooks::setHost(&host);
    EXPECT_TRUE(GotoHandler::instance().open(win->root, link("https://h.example/")));
    // On this path the address goes out as it was given, without the parameter the page would add,
    // and no page is pushed.
    EXPECT_EQ(host.opened, QStringList{"https://h.example/"});
    EXPECT_EQ(win->nav->depth(), 0);
}

TEST_F(WebViewPageWidget, Screenshots) {
    const struct {
        const char* name;
        const char* url;
    } shots[] = {{"webview_page", "https://h.example/p"}, {"webview_page_refused", "file:///etc/passwd"}};
    screenshots::forEachForm([&](const char* theme, const screenshots::Size& s) {
        for (const auto& shot : shots) {
            open(s.w, s.h, link(shot.url, "Help centre"));
            // Leaves the window some time to paint before it is checked and saved.
            QTest::qWait(30);
            const QString dir = screenshots::dir();
            // The first arg() fills name and theme in one step, the next two fill width and
            // height, so a 1200 by 700 form ends in "_1200x700.png".
            const QString path = dir + QString("/%1_%2_%3x%4.png").arg(shot.name, theme).arg(s.w).arg(s.h);
            // The description is empty when the layout check finds nothing; comparing the text
            // makes a failure print the findings.
            EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win->window.get(), path)), "")
                << path.toStdString();
        }
    });
}
