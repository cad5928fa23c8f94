#include "core/appstore_helper.h"
#include "standin_routes.h"
#include "ui/home_shell/home_shell_fixture.h"
#include "ui/homeactive/home_activity_banner.h"
#include "ui/homeactive/home_activity_provider.h"
#include "utils/clock.h"
#include "utils/kv.h"
#include "utils/time_gates.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace home_activity_test_impl {

using Json = nlohmann::ordered_json;

// Clock of the fixture: 1,765,200,000 s.
constexpr qint64 kNow = 1'765'200'000;

// With the defaults the record is valid from 10 s before kNow until an hour after it. Tests that
// move the clock past the gate need a later end, or the record would expire on the way.
Json activity(const std::string& id, qint64 start = kNow - 10, qint64 end = kNow + 3600,
              const std::string& go = "zelvo://x") {
    return Json{{"id", id}, {"title", "Hello"}, {"goto", go}, {"start", start}, {"end", end}};
}

} // namespace home_activity_test_impl

using namespace home_activity_test_impl;

class HomeActivityTest : public HomeShellTest {
protected:
    void SetUp() override {
        HomeShellTest::SetUp();
        // Drops what the run holds in memory, as a restart would. The cached answer, its gate and
        // the keys of closed ids survive it, which the restart tests rely on.
        home_activity::resetForTest();
        signIn();
    }
    void TearDown() override {
        home_activity::resetForTest();
        HomeShellTest::TearDown();
    }
    void serve(const Json& a) { standin::setHomeActivity(standin.server().store(), a); }
    // Runs the computation to its end without going through the provider. An empty result means
    // that nothing is to be shown.
    static std::optional<QString> shownId() {
        const std::optional<HomeActivity> a = QCoro::waitFor(home_activity::compute());
        return a ? a->id : std::nullopt;
    }
    // A new run after the gate has expired.
    static void restartLater(qint64 ms = gates::banners.intervalMs + 1) {
        home_activity::resetForTest();
        Clock::advanceMs(ms);
    }
};

TEST_F(HomeActivityTest, OnlyAValidCurrentRecordIsShown) {
    // Times relative to the clock of each case; "zero" keeps start and end at 0.
    struct Case {
        const char* what;
        qint64 start, end;
        std::string go;
        bool shown;
    };
    const QList<Case> cases = {
        {"current", -10, 3600, "zelvo://x", true},
        {"empty link", -10, 3600, "", false},
        {"expired", -7200, -3600, "zelvo://x", false},
        {"not started", 3600, 7200, "zelvo://x", false},
        {"zero", 0, 0, "zelvo://x", false},
    };
    for (const Case& c : cases) {
        // Without passing the gate, each case would get the answer cached for the case before it.
        restartLater();
        // Read after the advance: the clock moves on by more than the gate's interval per case, so
        // times built on kNow would soon be in the past.
        const qint64 now = Clock::nowSeconds();
        const bool zero = std::string(c.what) == "zero";
        serve(activity("a1", zero ? 0 : now + c.start, zero ? 0 : now + c.end, c.go));
        EXPECT_EQ(shownId().has_value(), c.shown) << c.what;
    }
    restartLater();
    serve(Json::object());
    EXPECT_FALSE(shownId());
    // "Nothing to show" is an answer too and is cached as the text null.
    EXPECT_EQ(KV::getSysString(home_activity::kCacheKey), QString("null"));
}

TEST_F(HomeActivityTest, AnAnswerIsCachedWithItsGateAcrossARestart) {
    serve(activity("a1", kNow - 10, kNow + 86'400));
    EXPECT_EQ(shownId(), QString("a1"));
    EXPECT_EQ(requestCount("active/home"), 1);
    // Within two hours, also after a restart: the cache, no call.
    serve(activity("a2", kNow - 10, kNow + 86'400));
    // Half of the two hours: 3,600,000 ms have passed, so a1 still comes from the cache. The next
    // restart adds 3,600,001 ms, which makes 7,200,001 and is one past the gate.
    restartLater(3'600'000);
    EXPECT_EQ(shownId(), QString("a1"));
    EXPECT_EQ(requestCount("active/home"), 1);
    // Past the gate: the server again.
    restartLater(3'600'001);
    EXPECT_EQ(shownId(), QString("a2"));
    EXPECT_EQ(requestCount("active/home"), 2);
}

TEST_F(HomeActivityTest, AServerRefusalChangesNeitherCacheNorGate) {
    serve(activity("a1", kNow - 10, kNow + 86'400));
    EXPECT_EQ(shownId(), QString("a1"));
    const std::optional<QString> cache = KV::getSysString(home_activity::kCacheKey);
    restartLater();
    standin.server().failNext({.path = "active/home", .ec = 500});
    // The cache still holds a1, yet a refused request shows nothing in this run.
    EXPECT_FALSE(shownId());
    EXPECT_EQ(KV::getSysString(home_activity::kCacheKey), cache);
    // The gate was not recorded: the next start asks again.
    home_activity::resetForTest();
    EXPECT_EQ(shownId(), QString("a1"));
    // The first load, the refused one and the repeat. The clock did not move before the repeat, so
    // a recorded gate would have kept the count at 2.
    EXPECT_EQ(requestCount("active/home"), 3);
}

TEST_F(HomeActivityTest, ClosingHidesForTheRunAndTheSameIdForGood) {
    serve(activity("a1", kNow - 10, kNow + 86'400));
    home_activity::ensureLoaded();
    auto& p = home_activity::homeActivityProvider();
    ASSERT_TRUE(testenv::waitUntil([&] { return p.value().hasData(); }));
    ASSERT_TRUE(p.value().data->has_value());
    home_activity::onClose(**p.value().data);
    EXPECT_GT(KV::getSysInt(HomeActivity::getRemoveKey("a1")).value_or(0), 0);
    // Loaded with an empty value differs from still loading, so the wait comes before the check
    // that nothing is shown.
    ASSERT_TRUE(testenv::waitUntil([&] { return p.value().hasData(); }));
    EXPECT_FALSE(p.value().data->has_value());
    // After a restart: the closed id stays hidden, another one shows.
    restartLater();
    // The server still offers a1 and the gate has passed, so only the stored key hides it.
    EXPECT_FALSE(shownId());
    serve(activity("a2", kNow - 10, kNow + 86'400 * 2));
    restartLater();
    EXPECT_EQ(shownId(), QString("a2"));
}

TEST_F(HomeActivityTest, AUsersOwnAnnouncementComesBeforeTheOneForEverybody) {
    serve(activity("everybody", kNow - 10, kNow + 86'400));
    standin::setHomeActivity(standin.server().store(),
                             activity("own", kNow - 10, kNow + 86'400, "zvgoto://x/feedback?id=fb_1"), uid);
    standin::setHomeActivity(standin.server().store(), activity("other", kNow - 10, kNow + 86'400), "someone_else");
    EXPECT_EQ(shownId(), QString("own"));
    // Without one of the user's own: the general one.
    standin::setHomeActivity(standin.server().store(), nullptr, uid);
    // Needed because the user's own record is still cached within the gate.
    restartLater();
    EXPECT_EQ(shownId(), QString("everybody"));
}

class HomeActivityBannerTest : public HomeActivityTest {
protected:
    // The banner of the served record, once computed.
    HomeActivityBanner* banner(KitWindow& w) {
        // The result of the wait below is dropped: on a timeout the banner is returned with null
        // content, so callers assert on the content first.
        auto* b = new HomeActivityBanner;
        w.nav->setRootPage(b);
        testenv::waitUntil([b] { return b->content() != nullptr; }, 3000);
        KitWindow::settle();
        return b;
    }
    // Joins the form values of all log requests since the test began, so a text once found stays
    // found.
    std::string clientLogs() {
        std::string all;
        for (const auto& r : standin.server().requests())
            if (r.path == "client/log")
                for (const auto& [k, v] : r.form)
                    all += v;
        return all;
    }
};

TEST_F(HomeActivityBannerTest, ServerTextsAreShownAsPlainText) {
    Json a = activity("a1");
    a["title"] = "<b>x</b>";
    serve(a);
    KitWindow w(390, 800);
    HomeActivityBanner* b = banner(w);
    auto* common = qobject_cast<HomeActiveWidgetCommon*>(b->content());
    ASSERT_TRUE(common);
    // text() returns the raw string in either format, so only this check shows that the tags are
    // not rendered.
    EXPECT_EQ(common->titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(common->titleLabel()->text(), QStringLiteral("<b>x</b>"));
}

TEST_F(HomeActivityBannerTest, ClosingStoresTheKeyAndHidesAtOnce) {
    serve(activity("a2"));
    KitWindow w(390, 800);
    HomeActivityBanner* b = banner(w);
    ASSERT_TRUE(b->content());
    EXPECT_GT(b->heightForWidth(390), 0);
    auto* close = b->content()->findChild<QAbstractButton*>(QStringLiteral("homeActivityClose"));
    ASSERT_TRUE(close);
    close->click();
    KitWindow::settle();
    EXPECT_GT(KV::getSysInt(HomeActivity::getRemoveKey(QStringLiteral("a2"))).value_or(0), 0);
    ASSERT_TRUE(testenv::waitUntil([b] { return b->content() == nullptr; }));
    KitWindow::settle();
    // With no content the banner must also give up its space in the layout.
    EXPECT_EQ(b->maximumHeight(), 0);
}

TEST_F(HomeActivityBannerTest, TheRatingLookKeepsSmallGapsOnSmallPhonesAndLogsTheAnswer) {
    // This id selects the rating widget; the plain id a1 above gets the common one.
    Json a = activity("appstore_score");
    a["desc"] = "Tell us";
    serve(a);
    KitWindow w(375, 800);
    HomeActivityBanner* b = banner(w);
    auto* score = qobject_cast<HomeActiveWidgetScore*>(b->content());
    ASSERT_TRUE(score);
    EXPECT_EQ(score->gap(), 4);
    EXPECT_EQ(score->titleLabel()->text(), QStringLiteral("🌟 Hello 🌟"));
    ASSERT_TRUE(score->descLabel());
    // The gap follows a resize of the living widget: 375 is the last width with 4, 376 the first
    // with 8.
    w.resize(376, 800);
    EXPECT_EQ(score->gap(), 8);

    score->closeEntry();
    // The quotes belong to the search, so "no" matches only as a whole value and not inside
    // another word.
    ASSERT_TRUE(testenv::waitUntil([&] { return clientLogs().find("\"no\"") != std::string::npos; }));
    EXPECT_NE(clientLogs().find("open_appstore_score"), std::string::npos);
    appstore_helper::logGotoAppStoreScore(true);
    ASSERT_TRUE(testenv::waitUntil([&] { return clientLogs().find("\"yes\"") != std::string::npos; }));
}
