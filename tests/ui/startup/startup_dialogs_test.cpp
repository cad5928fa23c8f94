#include "configkit/config_kit.h"
#include "core/server_host_config.h"
#include "network/network_fixture.h"
#include "support/screenshot_forms.h"
#include "ui/base/kit_ui_host.h"
#include "ui/home_page/home_startup_logic.h"
#include "ui/home_page/home_startup_tasks.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"
#include "ui/parts/notice/config_kit_dialog_logic.h"
#include "ui/parts/notice/config_kit_notice_dialog.h"
#include "ui/parts/notice/upgrade_info_dialog.h"
#include "ui/parts/notice/upgrade_info_logic.h"
#include "ui/parts/notice/upgrade_version_dialog.h"
#include "ui/theme/app_theme.h"
#include "utils/app_config.h"
#include "utils/changelog_service.h"
#include "utils/clock.h"
#include "utils/device_info_compat.h"
#include "utils/kv.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace startup_dialogs_test_impl {

using Json = nlohmann::ordered_json;

// Records each opening as a short string, so one list comparison checks both what was opened and
// in which order. It opens no dialog, and so marks nothing as seen or declined.
struct FakeView : IHomeStartupView {
    QStringList calls;
    void openUpgradeInfo() override { calls << "whats-new"; }
    void showNotice(const ConfigKitNotice& n) override { calls << "notice:" + n.noticeId; }
    void showVersion(const UpgradeVersionInfo& v) override { calls << "version:" + QString::number(v.versionCode); }
};

// Only the id varies here. Tests that need another title or a link change the returned object
// before parsing it.
Json notice(const std::string& id) {
    return Json{{"noticeId", id},
                {"title", "Maintenance tonight"},
                {"content", "From 22:00 to 23:00."},
                {"startTime", 0},
                {"endTime", 4102444800LL}};
}

// The name follows from the code: 1400 gives 1400 - 1393 = 7, so "4.3.7". With lines = 0 the loop
// does not run and changeLogs stays an empty array, not a missing key.
Json version(int code, int lines = 3) {
    Json logs = Json::array();
    for (int i = 1; i <= lines; ++i)
        logs.push_back("Change " + std::to_string(i));
    return Json{{"versionName", "4.3." + std::to_string(code - 1393)},
                {"versionCode", code},
                {"changeLogs", logs},
                {"downloadUrl", "https://download.example.com/zelvo"}};
}

} // namespace startup_dialogs_test_impl

using namespace startup_dialogs_test_impl;

// The start-up task against the stand-in's document at "hopsa/zv.json".
class HomeStartupTest : public NetworkTest {
protected:
    // The base SetUp has to run first, because the overlay at the end builds its URL from the
    // server. KV is closed once the new data folder exists, so values from an earlier test are not
    // carried along in an open store.
    void SetUp() override {
        NetworkTest::SetUp();
        data = std::make_unique<testenv::ScopedDataDir>();
        KV::closeForTest();
        ServerHostConfig::resetForTest();
        DeviceInfoCompat::instance().init();
        AppConfig::overlayForTest({{"hopsa", {{"urls", Json::array({server->baseUrl() + "hopsa/zv.json"})}}}});
    }
    // KV is closed before data.reset() gives up the folder, so the store is not left open on a
    // folder that is gone.
    void TearDown() override {
        AppConfig::reload();
        ServerHostConfig::resetForTest();
        KV::closeForTest();
        data.reset();
        NetworkTest::TearDown();
    }
    // One start of the home page; gives what it opened.
    QStringList start(const Json& windows) {
        // KV is left alone between calls, so a second start() in one test sees what the first one
        // stored.
        server->setConfigDocument("hopsa/zv.json", Json{{"windows", windows}});
        FakeView view;
        // The logic keeps a pointer to the view. Declared after it, the logic is destroyed first
        // and the pointer stays valid throughout.
        HomeStartupLogic logic(&view);
        bool done = false;
        // Connected before the task is started, so the signal is caught even if it comes before
        // _handleUpgradeLog returns.
        QObject::connect(&logic, &HomeStartupLogic::configKitDone, [&] { done = true; });
        logic._handleUpgradeLog();
        EXPECT_TRUE(testenv::waitUntil([&] { return done; }));
        return view.calls;
    }
    std::unique_ptr<testenv::ScopedDataDir> data;
};

TEST_F(HomeStartupTest, ANewBuildShowsWhatsNewAndANoticeButNoVersion) {
    EXPECT_EQ(HomeStartupLogic::upgradeLogKey(), "show_upgrade_log_1396");
    // The key for build 1396 is not stored yet, so this counts as the build's first start: the
    // change log opens, the notice follows, and version 1400 is held back although the document
    // offers it.
    EXPECT_EQ(start({{"notice", notice("n1")}, {"version", version(1400)}}), QStringList({"whats-new", "notice:n1"}));
    EXPECT_TRUE(KV::getSysBool("show_upgrade_log_1396"));
    // The first start of a build offers no version even without a notice.
    KV::removeSys("show_upgrade_log_1396");
    EXPECT_EQ(start({{"version", version(1400)}}), QStringList({"whats-new"}));

    // Later starts: the notice wins over the version; without one the version shows.
    EXPECT_EQ(start({{"notice", notice("n2")}, {"version", version(1400)}}), QStringList({"notice:n2"}));
    // The same document as one start earlier gives another result: the logic itself remembered n2
    // as shown, so the notice no longer stands in the way of the version.
    EXPECT_EQ(start({{"notice", notice("n2")}, {"version", version(1400)}}), QStringList({"version:1400"}));
}

TEST_F(HomeStartupTest, ADeclinedVersionIsNotOfferedAgainButTheNextOneIs) {
    // With the key stored beforehand this is a later start, which is why no "whats-new" comes
    // first in the lists below.
    KV::saveSysBool("show_upgrade_log_1396", true);
    EXPECT_EQ(start({{"version", version(1400)}}), QStringList({"version:1400"}));
    // The refusal is stored as 1 under a key that ends in the version code, so declining 1400
    // leaves 1401 untouched.
    config_kit_dialog_logic::declineVersion(1400);
    EXPECT_EQ(KV::getSysInt("configkit_ignore_version_1400"), 1);
    EXPECT_EQ(start({{"version", version(1400)}}), QStringList());
    EXPECT_EQ(start({{"version", version(1401)}}), QStringList({"version:1401"}));
    // Any other stored value offers it.
    KV::saveSysInt("configkit_ignore_version_1401", 2);
    EXPECT_EQ(start({{"version", version(1401)}}), QStringList({"version:1401"}));
    // No document: nothing.
    server->failNext({.path = "hopsa/zv.json", .status = 503});
    FakeView view;
    HomeStartupLogic logic(&view);
    QCoro::waitFor(logic.startConfigKit(false));
    EXPECT_TRUE(view.calls.isEmpty());
}

TEST(StartupDialogs, TheVersionDialogShowsSixLinesAndNotNowDeclines) {
    testenv::ScopedDataDir dir;
    KV::closeForTest();
    KitWindow win(1200, 700);
    auto v = UpgradeVersionInfo::fromJson(version(1400, 10));
    ASSERT_TRUE(v);
    showUpgradeVersionDialog(win.root, *v);
    KitWindow::settle();
    auto* dialog = win.window->findChild<UpgradeVersionDialog*>();
    ASSERT_TRUE(dialog);
    // Ten lines go in and the first six are kept: the last label reads "Change 6", not "Change
    // 10".
    ASSERT_EQ(dialog->lineLabels().size(), 6);
    EXPECT_EQ(dialog->lineLabels().last()->text(), "Change 6");
    EXPECT_EQ(dialog->versionLabel()->text(), "4.3.7-1400");
    EXPECT_EQ(dialog->titleLabel()->text(), "New Version Incoming!");
    EXPECT_EQ(dialog->titleLabel()->textFormat(), Qt::PlainText);
    // Taken while the dialog is open, so depth - 1 after the click shows that declining also
    // closed the dialog's route.
    const int depth = win.nav->depth();
    QTest::mouseClick(dialog->ignoreButton(), Qt::LeftButton);
    KitWindow::settle();
    EXPECT_TRUE(config_kit_dialog_logic::isVersionDeclined(1400));
    EXPECT_FALSE(config_kit_dialog_logic::isVersionDeclined(1401));
    EXPECT_EQ(win.nav->depth(), depth - 1);

    auto none = UpgradeVersionInfo::fromJson(version(1401, 0));
    ASSERT_TRUE(none);
    // A version without change lines still parses and can be built into a dialog; it just has no
    // line labels.
    UpgradeVersionDialog bare(*none);
    EXPECT_TRUE(bare.lineLabels().isEmpty());
    KV::closeForTest();
}

TEST(StartupDialogs, ANoticeShowsServerTextAsPlainTextAndALinkOnlyWhenGiven) {
    Json n = notice("n1");
    // A QLabel left to detect the format itself would take this title for rich text and show it
    // bold without the tags. The plain text format keeps the server's characters as they came.
    n["title"] = "<b>Bold?</b>";
    auto plain = ConfigKitNotice::fromJson(n);
    ASSERT_TRUE(plain);
    ConfigKitNoticeDialog alone(*plain);
    EXPECT_FALSE(alone.linkButton());
    EXPECT_EQ(alone.titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(alone.titleLabel()->text(), "<b>Bold?</b>");
    EXPECT_EQ(alone.contentLabel()->textFormat(), Qt::PlainText);

    n["gotoUrl"] = "";
    ConfigKitNoticeDialog emptyLink(*ConfigKitNotice::fromJson(n));
    EXPECT_FALSE(emptyLink.linkButton());
    n["gotoUrl"] = "https://help.example.com/notice";
    ConfigKitNoticeDialog link(*ConfigKitNotice::fromJson(n));
    ASSERT_TRUE(link.linkButton());
    EXPECT_EQ(link.linkButton()->text(), "View details");
    n["gotoTitle"] = "Read more";
    // The earlier link had no gotoTitle and fell back to "View details"; a given title replaces
    // that text.
    EXPECT_EQ(ConfigKitNoticeDialog(*ConfigKitNotice::fromJson(n)).linkButton()->text(), "Read more");
}

TEST(StartupDialogs, WhatsNewListsTheGroupsInOrderWithTheirColours) {
    using Kind = ChangeLogRow::Kind;
    VersionLog log;
    log.description = "Intro";
    log.bugFixes = {ChangelogItem{"fix", std::nullopt}};
    log.articles = {ArticleInfo{"Read", "/a.html", std::nullopt}};
    // The six rows are the description, the articles heading and its one item, the fixes heading
    // and its one item, and the bottom spacer. Articles come first although the fixes were filled
    // in first: rows() sets the order, not the caller.
    const QList<ChangeLogRow> rows = upgrade_info_logic::rows(log);
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0].kind, Kind::desc);
    EXPECT_EQ(rows[1].text, "📝 Articles");
    EXPECT_EQ(rows[2].bullet, QColor(0xFF6D24DA));
    EXPECT_EQ(rows[3].text, "🐞 Fixed");
    EXPECT_EQ(rows[4].bullet, QColor(0xFFEB595E));
    EXPECT_EQ(rows[5].kind, Kind::bottom);
    // No log: the header alone (the spacer row only).
    EXPECT_EQ(upgrade_info_logic::rows(std::nullopt).size(), 1);
    // The country is joined with an underscore when there is one; otherwise the language stands
    // alone.
    EXPECT_EQ(upgrade_info_logic::localeName("zh", QString("HK")), "zh_HK");
    EXPECT_EQ(upgrade_info_logic::localeName("en", std::nullopt), "en");
    AppConfig::overlayForTest({{"links", {{"docs_host", "https://help.example.com/"}}}});
    // The host ends in a slash and the path begins with one, yet the address has a single slash
    // between them. A full address keeps its own host, and both get a query appended.
    EXPECT_TRUE(upgrade_info_logic::articleAddress("/a.html").startsWith("https://help.example.com/a.html?"));
    EXPECT_TRUE(upgrade_info_logic::articleAddress("https://x.example.com/b").startsWith("https://x.example.com/b?"));
    AppConfig::reload();
}

TEST(StartupDialogs, ScreenshotsInBothThemesAndForms) {
    testenv::ScopedDataDir dir;
    KV::closeForTest();
    const QString shots = screenshots::dir();
    Json n = notice("n1");
    n["content"] = "The server is being moved from 22:00 to 23:00 tonight. Bills you add meanwhile are kept on this "
                   "computer and sent afterwards.";
    n["gotoUrl"] = "https://help.example.com/notice";
    const auto theNotice = ConfigKitNotice::fromJson(n);
    const auto theVersion = UpgradeVersionInfo::fromJson(version(1400, 10));
    ASSERT_TRUE(theNotice && theVersion);
    // Each dialog gets a window of its own, so the layout check and the picture never see one
    // dialog over another. A failed ASSERT inside this lambda returns from the lambda only, so the
    // other forms still run.
    screenshots::forEachFormWithTablet([&](const char* theme, const screenshots::Size& s) {
        const QString suffix = QStringLiteral("%1_%2x%3.png").arg(theme).arg(s.w).arg(s.h);
        {
            KitWindow win(s.w, s.h);
            showConfigKitNoticeDialog(win.root, *theNotice);
            KitWindow::settle();
            const QString name = shots + "/configkit_notice_" + suffix;
            EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), name)), "")
                << name.toStdString();
        }
        {
            KitWindow win(s.w, s.h);
            showUpgradeVersionDialog(win.root, *theVersion);
            KitWindow::settle();
            const QString name = shots + "/upgrade_version_" + suffix;
            EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), name)), "")
                << name.toStdString();
        }
        {
            KitWindow win(s.w, s.h);
            openUpgradeInfoSheet(win.root);
            UpgradeInfoDialog* sheet = nullptr;
            // The sheet opens before its change log has loaded. Each poll looks it up again and
            // waits for loading to end; otherwise the label check and the picture could meet the
            // loading state.
            ASSERT_TRUE(testenv::waitUntil([&] {
                sheet = win.window->findChild<UpgradeInfoDialog*>();
                return sheet && !sheet->isLoading();
            }));
            KitWindow::settle();
            EXPECT_TRUE(sheet->list()->findChild<QLabel*>("changeLogDesc"));
            const QString name = shots + "/upgrade_info_" + suffix;
            EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), name)), "")
                << name.toStdString();
        }
    });
    themeProvider().set("white");
    KV::closeForTest();
}

// The change log and the notice asked for at start-up come one after the other, never one over
// the other; an opener that opens nothing lets the next one through.
TEST(StartupDialogs, StartUpDialogsOpenOneAtATimeInTheOrderAsked) {
    testenv::ScopedDataDir dir;
    KV::closeForTest();
    const auto theNotice = ConfigKitNotice::fromJson(notice("n1"));
    ASSERT_TRUE(theNotice);
    KitWindow win(1200, 700);
    home_startup_tasks::DialogQueue queue(win.root);
    auto shownLog = [&] {
        auto* sheet = win.window->findChild<UpgradeInfoDialog*>();
        return sheet && sheet->isVisible();
    };
    // An opener returns the id of the route it opened, or 0 for none. The middle one returns 0, so
    // the queue must move on to the notice without waiting for a route to close.
    queue.add([&] { return openUpgradeInfoSheet(win.root); });
    queue.add([] { return 0; });
    queue.add([&] { return showConfigKitNoticeDialog(win.root, *theNotice); });
    KitWindow::settle();
    // All three openers have been added by now, but a depth of 1 shows that the notice is still
    // waiting behind the change log.
    EXPECT_EQ(win.nav->depth(), 1);
    EXPECT_TRUE(shownLog());

    win.nav->pop();
    // The depth is 1 before the pop and 1 again once the notice has opened, so it cannot tell the
    // two apart alone; the change log must also be gone.
    ASSERT_TRUE(testenv::waitUntil([&] { return win.nav->depth() == 1 && !shownLog(); }));
    ASSERT_TRUE(win.nav->topRoute());
    EXPECT_EQ(win.nav->topRoute()->name, "configkit_notice");

    win.nav->pop();
    KitWindow::settle();
    EXPECT_EQ(win.nav->depth(), 0);
    // With the last route closed and no opener left, the queue is back to having no open route.
    EXPECT_EQ(queue.openRoute(), 0);
    KV::closeForTest();
}
