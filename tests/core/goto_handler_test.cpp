/*
 * Drives GotoHandler with link texts and checks where each one ends: in a registered target, in
 * the system opener, in a toast, or nowhere. The fixture installs a BrowserHost as the UI host,
 * overlays the link settings and registers two targets that append to `opened`. The tests then
 * compare the returned bool with `opened`, `host.toasts` and `host.opened`, because a refusal must
 * also leave those lists alone. The handler is a singleton, so it is reset before and after the
 * tests that share it.
 */
#include "core/goto_handler.h"
#include "generated/s.h"
#include "support/browser_host.h"
#include "utils/app_config.h"
#include "utils/ui_hooks.h"

#include <QtCore/QUrlQuery>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace goto_handler_test_impl {

class GotoTest : public ::testing::Test {
protected:
    void SetUp() override {
        UiHooks::setHost(&host);
        // web_domain becomes the host of built links, and docs_host the start of the address that
        // open_appstore opens.
        AppConfig::overlayForTest(
            {{"links", {{"web_domain", "web.example.test"}, {"docs_host", "https://docs.example.test/"}}}});
        GotoHandler::instance().resetForTest();
        GotoHandler::instance().registerTarget("open_budget", [this](QObject*, const QUrlQuery&) {
            opened << "budget";
            return true;
        });
        GotoHandler::instance().registerTarget("feedback", [this](QObject*, const QUrlQuery& q) {
            opened << "feedback:" + q.queryItemValue("id");
            return true;
        });
    }
    void TearDown() override {
        // The registered lambdas hold `this`, so the singleton must let go of them before the
        // fixture is destroyed.
        GotoHandler::instance().resetForTest();
        UiHooks::setHost(nullptr);
        AppConfig::reload();
    }
    // Runs the coroutine to its end, so the lists can be checked as soon as this returns.
    bool open(const std::optional<QString>& link) {
        return QCoro::waitFor(GotoHandler::instance().openGoto(nullptr, link));
    }
    testsupport::BrowserHost host;
    QStringList opened;
};

} // namespace goto_handler_test_impl

using goto_handler_test_impl::GotoTest;

TEST_F(GotoTest, ProgramLinksRouteByTheirPath) {
    EXPECT_TRUE(open("zvgoto://any.host/open_budget"));
    EXPECT_TRUE(open("zvgoto://any.host/open_budget/"));
    EXPECT_TRUE(open("zvgoto://h/feedback?id=12"));
    EXPECT_EQ(opened, (QStringList{"budget", "budget", "feedback:12"}));
    EXPECT_TRUE(host.toasts.isEmpty());

    // A missing or empty id is refused before the target runs, so `opened` stays at 3. An empty
    // webview address counts as handled although nothing opens.
    EXPECT_FALSE(open("zvgoto://h/feedback"));
    EXPECT_FALSE(open("zvgoto://h/feedback?id="));
    EXPECT_TRUE(open("zvgoto://h/webview?url="));
    EXPECT_EQ(opened.size(), 3);
    EXPECT_TRUE(host.toasts.isEmpty()) << "nothing is shown";
    EXPECT_TRUE(host.opened.isEmpty());
}

TEST_F(GotoTest, UnknownAndUnregisteredTargetsAskForAnUpgrade) {
    EXPECT_FALSE(open("zvgoto://h/nothing"));
    // Once unregistered, a name gets the same toast as one that was never known, with the whole
    // link after the colon.
    GotoHandler::instance().unregisterTarget("open_budget");
    EXPECT_FALSE(open("zvgoto://h/open_budget"));
    ASSERT_EQ(host.toasts.size(), 2);
    EXPECT_EQ(host.toasts[0], S::of().goto_not_supported() + ":zvgoto://h/nothing");
    EXPECT_EQ(host.toasts[1], S::of().goto_not_supported() + ":zvgoto://h/open_budget");

    EXPECT_FALSE(open(std::nullopt));
    EXPECT_EQ(host.toasts.last(), S::of().not_support() + ", goto=null");
}

TEST_F(GotoTest, OnlyWebAddressesReachTheSystemOpener) {
    EXPECT_TRUE(open("https://example.org/a"));
    EXPECT_TRUE(open("zvgoto://h/webview?url=https%3A%2F%2Fexample.org%2Fb&title=B"));
    EXPECT_TRUE(open("zvgoto://h/syswebview?url=http%3A%2F%2Fexample.org%2Fc"));
    EXPECT_TRUE(open("zvgoto://h/open_appstore"));
    EXPECT_EQ(host.opened, (QStringList{"https://example.org/a", "https://example.org/b", "http://example.org/c",
                                        "https://docs.example.test/change-log/change_log_pc.html"}));

    // The bare word open_appstore has no scheme and is refused, although the same name works as a
    // target above.
    for (const char* bad : {"mailto:ann@example.org", "open_appstore", "file:///etc/passwd", "javascript:alert(1)"})
        EXPECT_FALSE(open(QString(bad))) << bad;
    EXPECT_FALSE(open("zvgoto://h/syswebview?url=file%3A%2F%2F%2Fetc%2Fpasswd"));
    EXPECT_EQ(host.opened.size(), 4);
    EXPECT_FALSE(open("zvgoto://h/appstore_score"));
}

TEST_F(GotoTest, BuiltLinksPointAtTheFeedbackThread) {
    EXPECT_EQ(GotoHandler::buildGoto(), "zvgoto://web.example.test/feedback");
    EXPECT_EQ(GotoHandler::buildGoto({{"id", "7"}}), "zvgoto://web.example.test/feedback?id=7");
    // Values are percent-encoded: the space becomes %20 and the ampersand %26, which otherwise
    // would start another parameter.
    EXPECT_EQ(GotoHandler::buildGoto({{"id", "7"}, {"t", "a b&c"}}),
              "zvgoto://web.example.test/feedback?id=7&t=a%20b%26c");
}

TEST_F(GotoTest, OneLinkOfOurOwnOpensFromAWebAddressAndADeeperOneIsRefused) {
    // Wraps a link as the url value of another. Each wrap encodes the whole inner link again, so
    // every level needs its own decoding.
    auto in = [](const char* target, const QString& link) {
        return QStringLiteral("zvgoto://h/%1?url=").arg(QLatin1String(target)) +
               QString::fromUtf8(QUrl::toPercentEncoding(link));
    };
    EXPECT_TRUE(open(in("syswebview", "zvgoto://h/open_budget")));
    EXPECT_EQ(opened, QStringList{"budget"});

    EXPECT_FALSE(open(in("syswebview", in("syswebview", "zvgoto://h/open_budget"))));
    EXPECT_FALSE(open(in("syswebview", in("webview", "zvgoto://h/open_budget"))));
    EXPECT_EQ(opened.size(), 1) << "a link two levels down never opens";

    // Ten thousand levels written plainly in the query.
    for (const char* target : {"webview", "syswebview"}) {
        QString deep;
        for (int i = 0; i < 10'000; ++i)
            deep += QStringLiteral("zvgoto://h/%1?url=").arg(QLatin1String(target));
        deep += QStringLiteral("zvgoto://h/open_budget");
        // The result is ignored: what counts is that the call returns and opens nothing, even for
        // a link of over 200,000 characters.
        open(deep);
        EXPECT_EQ(opened.size(), 1) << target;
    }
    EXPECT_TRUE(host.opened.isEmpty());

    // The guard is released: a plain web link still opens afterwards.
    EXPECT_TRUE(open(in("syswebview", "https://example.org/d")));
    EXPECT_EQ(host.opened, QStringList{"https://example.org/d"});
}
