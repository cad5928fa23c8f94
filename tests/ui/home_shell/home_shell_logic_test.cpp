#include "bean/billlist/home_page_data_list.h"
#include "bean/book.h"
#include "core/book_manager.h"
#include "generated/s.h"
#include "logic/doors/home_routes.h"
#include "logic/state/home_period_logic.h"
#include "logic/state/home_state_provider.h"
#include "network/network_fixture.h"
#include "support/test_env.h"
#include "ui/home_page/client_configs_logic.h"
#include "ui/home_page/leftside/left_side_logic.h"
#include "utils/clock.h"
#include "utils/date_utils.h"
#include "utils/kv.h"
#include "utils/state/state.h"
#include "utils/time_gates.h"
#include "utils/tz_fixture.h"

#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

namespace home_shell_logic_test_impl {

using left_side_logic::MenuForm;
using Json = nlohmann::ordered_json;

// Keeps the order of the entries, so comparing the result checks the menu's order as well as its
// content.
QStringList keys(const QList<left_side_logic::MenuEntry>& entries) {
    QStringList out;
    for (const auto& e : entries)
        out << e.key;
    return out;
}

// Returns a list and not one key, so a menu that marks two entries at once fails the comparison
// too.
QStringList selectedKeys(const QList<left_side_logic::MenuEntry>& entries) {
    QStringList out;
    for (const auto& e : entries)
        if (e.selected) out << e.key;
    return out;
}

// The year is the fallback, so this suits all, month and year filters, while a day range would
// wrongly read as a year. The month is not padded: March 2026 gives "2026-3".
QString periodText(const DateFilter& f) {
    if (f.isAll()) return QStringLiteral("all");
    if (f.isMonthFilter()) return QStringLiteral("%1-%2").arg(f.year).arg(f.month);
    return QString::number(f.year);
}

} // namespace home_shell_logic_test_impl

using namespace home_shell_logic_test_impl;

// The zone is set before the table is built, because the QDateTime values in it are local times.
TEST(HomePeriod, TheDefaultPeriodFollowsTheBookRuleAcrossAClockChange) {
    // New York moves its clocks on 8 March 2026: the custom month start of 10 March is a local
    // midnight after the change.
    ScopedTimeZone zone("America/New_York");
    struct Case {
        std::optional<QString> rule;
        QDateTime now;
        QString expected;
    };
    // With a month starting on the 10th, 9 March 23:59:59 still belongs to the period begun on 10
    // February, hence "2026-2", and one second later it is "2026-3". On 5 January 2025 the step
    // back crosses the year end and gives "2024-12". The rule "q" gives the single month of the
    // date, here May, and no rule at all does the same.
    const QList<Case> cases = {
        {"m10", QDateTime(QDate(2026, 3, 5), QTime(12, 0)), "2026-2"},
        {"m10", QDateTime(QDate(2026, 3, 9), QTime(23, 59, 59)), "2026-2"},
        {"m10", QDateTime(QDate(2026, 3, 10), QTime(0, 0)), "2026-3"},
        {"m10", QDateTime(QDate(2026, 3, 10), QTime(9, 0)), "2026-3"},
        {"m10", QDateTime(QDate(2025, 1, 5), QTime(8, 0)), "2024-12"},
        {"m31", QDateTime(QDate(2026, 2, 27), QTime(8, 0)), "2026-1"}, // 31 February rolls into March
        {"q", QDateTime(QDate(2026, 5, 20), QTime(8, 0)), "2026-5"},
        {"y", QDateTime(QDate(2026, 5, 20), QTime(8, 0)), "2026"},
        {"all", QDateTime(QDate(2026, 5, 20), QTime(8, 0)), "all"},
        {std::nullopt, QDateTime(QDate(2026, 5, 20), QTime(8, 0)), "2026-5"},
    };
    for (const Case& c : cases) {
        const BookConfig config(c.rule);
        EXPECT_EQ(periodText(home_period::defaultPeriod(&config, c.now)), c.expected)
            << c.rule.value_or("none").toStdString() << " at " << c.now.toString(Qt::ISODate).toStdString();
    }
    // Without a config the calendar month counts: 5 March gives "2026-3", where the rule "m10"
    // gave "2026-2".
    EXPECT_EQ(periodText(home_period::defaultPeriod(nullptr, QDateTime(QDate(2026, 3, 5), QTime(1, 0)))), "2026-3");
}

TEST(HomePeriod, ChooserTitlesByPeriodShape) {
    // The order of month and year in a title depends on this locale, so it is pinned for "3/2026"
    // and replaced at the end, or later tests would inherit it.
    date_utils::setFormatLocale("en_US");
    EXPECT_EQ(home_period::chooserTitle(DateFilter::newAllFilter()), S::of().all());
    EXPECT_EQ(home_period::chooserTitle(DateFilter::newMonthFilter({.month = 3, .year = 2026})), "3/2026");
    EXPECT_EQ(home_period::chooserTitle(DateFilter::newYearFilter(2026)), "2026");
    DateFilter range;
    // QDateTime takes an invalid QTime with a valid date as midnight. The range of days is neither
    // all, a month nor a year, so its title is the two dashes.
    range.setTimeRangeFilter(QDateTime(QDate(2026, 1, 1), QTime()), QDateTime(QDate(2026, 1, 9), QTime()));
    EXPECT_EQ(home_period::chooserTitle(range), "--");
    date_utils::setFormatLocale({});
}

TEST(HomePeriod, ResetTellsTheWatchersEvenWhenThePeriodIsUnchanged) {
    home_providers::resetForTest();
    // The clock is fixed before the provider is first read, as its starting period follows from
    // the current time.
    Clock::setFixed(QDateTime(QDate(2026, 5, 20), QTime(10, 0)));
    auto& period = home_providers::homeTimeProvider();
    EXPECT_EQ(periodText(period.value()), "2026-5");
    int heard = 0;
    // Declared after the counter and so destroyed before it, which ends the connection while the
    // captured reference is still valid.
    QObject owner;
    QObject::connect(&period, &StateNode::changed, &owner, [&] { ++heard; });
    period.set(DateFilter::newMonthFilter({.month = 6, .year = 2026}));
    home_period::resetMonth();
    EXPECT_EQ(periodText(period.value()), "2026-5");
    home_period::resetMonth();
    // The three calls are the move to June, the reset back to May, and the second reset, which
    // finds May already set and must still notify.
    EXPECT_EQ(heard, 3);
    Clock::reset();
    home_providers::resetForTest();
}

TEST(HomeProviders, AmountVisibilityIsStoredAsOneOrZeroAndReadBack) {
    testenv::ScopedDataDir dir;
    // An already open store would keep using an earlier folder; closing it makes the next access
    // open one in the new folder.
    KV::closeForTest();
    home_providers::resetForTest();
    EXPECT_TRUE(home_providers::assetAmountVisibleProvider().value()); // missing: shown
    home_providers::assetAmountVisibleProvider().set(false);
    EXPECT_EQ(KV::getSysInt("asset_amount_visible"), 0);
    // Drops the value held in memory, so the next check can pass only if the stored 0 is read back
    // as false.
    home_providers::resetForTest();
    EXPECT_FALSE(home_providers::assetAmountVisibleProvider().value());
    home_providers::assetAmountVisibleProvider().set(true);
    EXPECT_EQ(KV::getSysInt("asset_amount_visible"), 1);
    home_providers::resetForTest();
    KV::closeForTest();
}

TEST(HomeProviders, SwitchesAreMadeWhenWatchedAndDroppedAfterTheLastWatcher) {
    auto& sw = home_providers::baoxiaoSwitchProvider();
    {
        // The owner is the only watcher and ends with this block, which is what lets the state be
        // dropped.
        QObject owner;
        auto p = sw.watch(&owner);
        EXPECT_FALSE(p->value());
        p->set(true);
        EXPECT_TRUE(sw.isAlive());
    }
    EXPECT_FALSE(sw.isAlive());
    // The true set inside the block is gone: it changed the watched state but not the stored
    // switch.
    EXPECT_FALSE(sw.get()->value()); // a fresh one from the stored switch
    QObject owner;
    EXPECT_TRUE(home_providers::homeDataProvider().watch(&owner)->value()->isEmpty());
}

TEST(HomeMenu, EntriesBySignInFormAndRegisteredScreens) {
    const QStringList everything = {"assets",         "budgets",     "baoxiao",  "search",  "cards",
                                    "install_repeat", "saving_plan", "feedback", "settings"};
    // "bills" is in neither registered list and is still expected on desktop and tablet, so that
    // entry does not depend on a registered screen.
    auto registeredAll = [&](const QString& k) { return everything.contains(k); };
    auto registeredBatch = [](const QString& k) { return QStringList{"budgets", "baoxiao", "search"}.contains(k); };
    struct Case {
        MenuForm form;
        bool signedIn;
        bool all;
        QStringList expected;
    };
    // Signing out removes baoxiao, install_repeat and saving_plan from both desktop and drawer,
    // but cards from the desktop only. With everything registered, the tablet differs from the
    // desktop by having no search, and the drawer by having neither bills nor assets.
    const QList<Case> cases = {
        {MenuForm::Desktop, false, true, {"bills", "assets", "budgets", "search", "feedback", "settings"}},
        {MenuForm::Desktop,
         true,
         true,
         {"bills", "assets", "budgets", "baoxiao", "search", "cards", "install_repeat", "saving_plan", "feedback",
          "settings"}},
        {MenuForm::Tablet,
         true,
         true,
         {"bills", "assets", "budgets", "baoxiao", "cards", "install_repeat", "saving_plan", "feedback", "settings"}},
        {MenuForm::Drawer, false, true, {"budgets", "search", "cards", "feedback", "settings"}},
        {MenuForm::Drawer,
         true,
         true,
         {"budgets", "baoxiao", "search", "cards", "install_repeat", "saving_plan", "feedback", "settings"}},
        {MenuForm::Desktop, false, false, {"bills", "budgets", "search"}},
        {MenuForm::Desktop, true, false, {"bills", "budgets", "baoxiao", "search"}},
        {MenuForm::Tablet, true, false, {"bills", "budgets", "baoxiao"}},
        {MenuForm::Drawer, true, false, {"budgets", "baoxiao", "search"}},
    };
    for (const Case& c : cases) {
        // Two lambdas have unrelated types, so both arms of the conditional are turned into the
        // same std::function type first.
        left_side_logic::MenuInputs in{.signedIn = c.signedIn,
                                       .assetSwitch = true,
                                       .baoxiaoSwitch = true,
                                       .paneKey = "bills",
                                       .registered = c.all ? std::function<bool(const QString&)>(registeredAll)
                                                           : std::function<bool(const QString&)>(registeredBatch)};
        EXPECT_EQ(keys(left_side_logic::entries(c.form, in)), c.expected)
            << int(c.form) << " signed in " << c.signedIn << " all " << c.all;
    }
    // The switches.
    left_side_logic::MenuInputs off{.signedIn = true,
                                    .assetSwitch = false,
                                    .baoxiaoSwitch = false,
                                    .paneKey = "bills",
                                    .registered = registeredAll};
    // The user is signed in and the screens are registered, so only the switches can hide these
    // entries. The drawer has no assets entry in the table above either, so only baoxiao is
    // checked there.
    EXPECT_FALSE(keys(left_side_logic::entries(MenuForm::Desktop, off)).contains("assets"));
    EXPECT_FALSE(keys(left_side_logic::entries(MenuForm::Desktop, off)).contains("baoxiao"));
    EXPECT_FALSE(keys(left_side_logic::entries(MenuForm::Drawer, off)).contains("baoxiao"));
}

TEST(HomeMenu, SelectionFollowsThePaneKeyButNeverFeedback) {
    auto all = [](const QString&) { return true; };
    left_side_logic::MenuInputs in{.signedIn = true, .assetSwitch = true, .baoxiaoSwitch = true, .registered = all};
    // An empty list means that nothing is marked. That holds for feedback, which has an entry of
    // its own, and equally for a key such as "nowhere".
    const QList<std::pair<QString, QStringList>> desktop = {
        {"bills", {"bills"}}, {"settings", {"settings"}}, {"feedback", {}}, {"stats", {}}, {"nowhere", {}}};
    for (const auto& [key, expected] : desktop) {
        in.paneKey = key;
        EXPECT_EQ(selectedKeys(left_side_logic::entries(MenuForm::Desktop, in)), expected) << key.toStdString();
    }
    // The drawer marks only the reimbursements, left selected from the desktop form.
    in.paneKey = "baoxiao";
    EXPECT_EQ(selectedKeys(left_side_logic::entries(MenuForm::Drawer, in)), QStringList{"baoxiao"});
    in.paneKey = "settings";
    // The drawer does have a settings entry, but unlike the desktop it does not mark it.
    EXPECT_TRUE(selectedKeys(left_side_logic::entries(MenuForm::Drawer, in)).isEmpty());
}

TEST(HomeRoutes, UnregisteredScreensAreAbsentAndPagesAreMadeAnew) {
    home_routes::resetForTest();
    EXPECT_FALSE(home_routes::hasPage("budgets"));
    // A missing screen gives null and not an empty widget, so callers have to check before they
    // use the page.
    EXPECT_EQ(home_routes::buildPage("budgets"), nullptr);
    EXPECT_FALSE(home_routes::hasCalendar());
    EXPECT_FALSE(home_routes::open(nullptr, "book_list"));
    int made = 0;
    std::optional<DateFilter> seen;
    home_routes::registerPage("budgets", [&](const home_routes::PageArgs& a) {
        ++made;
        seen = a.period;
        return new QWidget;
    });
    // The caller owns the built page. Both pages are kept alive together, because after deleting
    // the first its address could be reused and the comparison below would prove nothing.
    std::unique_ptr<QWidget> a(home_routes::buildPage("budgets"));
    std::unique_ptr<QWidget> b(home_routes::buildPage("budgets", {.period = DateFilter::newYearFilter(2026)}));
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(made, 2);
    // Holds the period of the latest build, the one with 2026. The assertion stops the test before
    // an empty optional is dereferenced.
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->isYearFilter());
    QStringList opened;
    home_routes::registerOpener("book_list", [&](QWidget*) { opened << "books"; });
    EXPECT_TRUE(home_routes::open(nullptr, "book_list"));
    EXPECT_EQ(opened, QStringList{"books"});
    // The registered closures hold references to this test's local variables, so they must be
    // dropped before it returns.
    home_routes::resetForTest();
}

// The client initialisation call against the stand-in.
class ClientConfigsTest : public NetworkTest {
protected:
    // The folder comes before the store is closed, so the next access opens a store inside it.
    // TearDown closes the store again before removing the folder.
    void SetUp() override {
        NetworkTest::SetUp();
        data = std::make_unique<testenv::ScopedDataDir>();
        KV::closeForTest();
        Clock::setFixed(QDateTime(QDate(2026, 5, 20), QTime(10, 0)));
    }
    void TearDown() override {
        Clock::reset();
        KV::closeForTest();
        data.reset();
        NetworkTest::TearDown();
    }
    // Returns copies of the matching requests, so a list taken earlier does not grow and must be
    // fetched again after another refresh.
    QList<standin::RecordedRequest> initCalls() const {
        QList<standin::RecordedRequest> out;
        for (const auto& r : server->requests())
            if (r.path == "client/init") out << r;
        return out;
    }
    // Waits for the coroutine to finish, so the checks after it see the final state of the store.
    static void refresh() { QCoro::waitFor(home_page_initer::refresh_client_configs(true)); }
    std::unique_ptr<testenv::ScopedDataDir> data;
};

TEST_F(ClientConfigsTest, AFreshFolderAsksAsANewInstallAndStoresTheConfiguration) {
    refresh();
    auto calls = initCalls();
    ASSERT_EQ(calls.size(), 1);
    ASSERT_TRUE(calls[0].has("v"));
    // With no version stored the call sends -1, and with no install mark it adds newinstall.
    EXPECT_EQ(*calls[0].field("v"), "-1");
    ASSERT_TRUE(calls[0].has("newinstall"));
    EXPECT_EQ(*calls[0].field("newinstall"), "1");
    EXPECT_EQ(KV::getSysInt("client_config_version"), 3);
    EXPECT_TRUE(KV::containsKey("apiconfa_crashkit"));
    // Configuration entries are stored under the prefix "apiconfa_", so the version is kept twice:
    // under that prefix and as client_config_version.
    EXPECT_TRUE(KV::containsKey("apiconfa_version"));
    EXPECT_TRUE(KV::getSysBool("app_has_installed"));
    EXPECT_FALSE(gateOpen(gates::clientConfigs));

    // Within four hours nothing is asked.
    Clock::advanceMs(3 * 3600 * 1000);
    // Three hours after the first call the gate is still closed, so the number of requests stays
    // at one.
    refresh();
    EXPECT_EQ(initCalls().size(), 1);

    // Later: the stand-in has nothing newer; the version stays and the gate is recorded again.
    Clock::advanceMs(2 * 3600 * 1000);
    // Now five hours have passed since the first call, more than the four the gate holds, so a
    // second request goes out.
    refresh();
    calls = initCalls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(*calls[1].field("v"), "3");
    // The mark stored by the first refresh keeps this from being reported as a new install again.
    EXPECT_FALSE(calls[1].has("newinstall"));
    // Shows that the answer carried no configuration, so the 3 checked next is the one kept from
    // the first call.
    EXPECT_EQ(calls[1].response.find("configs"), std::string::npos);
    EXPECT_EQ(KV::getSysInt("client_config_version"), 3);
    EXPECT_FALSE(gateOpen(gates::clientConfigs));
}

TEST_F(ClientConfigsTest, AVersionThatIsNoNumberStoresNothingMore) {
    // The crashkit entry is well formed, yet it is not stored either: a bad version discards the
    // whole answer. The gate stays open, so the next refresh may ask again.
    server->setClientConfigs(Json{{"version", "x"}, {"crashkit", 0}});
    refresh();
    EXPECT_EQ(initCalls().size(), 1);
    EXPECT_FALSE(KV::containsKey("client_config_version"));
    EXPECT_FALSE(KV::containsKey("apiconfa_crashkit"));
    EXPECT_FALSE(KV::getSysBool("app_has_installed"));
    EXPECT_TRUE(gateOpen(gates::clientConfigs));
}

TEST_F(ClientConfigsTest, NoAnswerLeavesTheInstallMarkUnset) {
    // Ending the server first means that no answer comes at all, unlike the next test, where an
    // error is answered.
    server.reset();
    refresh();
    EXPECT_FALSE(KV::getSysBool("app_has_installed"));
    EXPECT_TRUE(gateOpen(gates::clientConfigs));
}

TEST_F(ClientConfigsTest, AnErrorAnswerStillMarksTheInstall) {
    server->failNext({.path = "client/init", .ec = 500});
    refresh();
    // The mark is set here and after a good answer, but not after a version that is no number or
    // when nothing answers.
    EXPECT_TRUE(KV::getSysBool("app_has_installed"));
    EXPECT_FALSE(KV::containsKey("client_config_version"));
}
