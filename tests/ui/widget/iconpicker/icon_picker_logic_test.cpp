#include "bean/category.h"
#include "core/network/http_client.h"
#include "core/network/request_environment.h"
#include "database/category_dao.h"
#include "database/db_provider.h"
#include "standin_server.h"
#include "support/standin_session.h"
#include "support/test_env.h"
#include "support/test_services.h"
#include "ui/widget/category/category_icon_presenter.h"
#include "ui/widget/iconpicker/icon_list_page_logic.h"
#include "ui/widget/iconpicker/icon_picker_logic.h"
#include "utils/clock.h"
#include "utils/kv.h"
#include "utils/time_gates.h"
#include "utils/time_stamps.h"

#include <QtCore/QStringList>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <memory>

namespace icon_picker_logic_test {

CategoryIcon iconHeader(const QString& group) {
    CategoryIcon c;
    c.groupname = group;
    c.icon = QString();
    return c;
}

// The empty group name is what marks the row as an icon; its group follows from its position after
// a header.
CategoryIcon iconRow(const QString& name, const QString& picture = QStringLiteral("cateic_other.png")) {
    CategoryIcon c;
    c.groupname = QString();
    c.name = name;
    c.icon = picture;
    return c;
}

QStringList iconNames(const QList<CategoryIcon>& list) {
    QStringList out;
    for (const CategoryIcon& c : list)
        out << c.name.value_or(QStringLiteral("<none>"));
    return out;
}

QStringList groupTitles(const QList<CategoryIconGroup>& groups) {
    QStringList out;
    for (const CategoryIconGroup& g : groups)
        out << g.title();
    return out;
}

// Tests flip shown to act as a closed page and compare rebuilds before and after a step, as
// loading rebuilds the view too.
struct FakeView : IconListPageView {
    bool shown = true;
    int rebuilds = 0;
    bool isShown() const override { return shown; }
    void rebuild() override { ++rebuilds; }
};

constexpr const char* kPath = "category/iconlist";

// A stand-in server for the library call, a signed-in user with an empty data folder and a
// fixed clock.
class IconLibrary : public ::testing::Test {
protected:
    // The clock is fixed first because gate ages are measured against it. The shared HTTP client
    // is dropped last, after the host and device hooks are in place, so the next request starts
    // with a new one.
    void SetUp() override {
        Clock::setFixedMs(kStart);
        DBProvider::db().close();
        server = std::make_unique<standin::StandinServer>();
        ASSERT_GT(server->start(), 0);
        testsupport::services().user = "u1";
        const QString base = QString::fromStdString(server->baseUrl());
        // The address is copied into the hook, so the hook does not depend on the server object
        // staying alive.
        testsupport::services().requests.apiHost = [base] { return base; };
        testsupport::services().requests.device = [] { return testsupport::standinDevice(); };
        SharedHttpClient::drop();
    }
    // Runs before the fixture's members are destroyed, so the database is closed while its data
    // folder still exists. The client goes before the server it talks to.
    void TearDown() override {
        DBProvider::db().close();
        SharedHttpClient::drop();
        server.reset();
        Clock::reset();
    }

    // Blocks on an event loop until the task has finished, so timers and network replies are still
    // served meanwhile.
    static void run(QCoro::Task<void> t) { QCoro::waitFor(std::move(t)); }
    int calls() const { return server->arrivedCount(kPath); }
    // Replaces the whole table. An empty list therefore leaves the table empty, which the gate
    // test relies on.
    static void storeLocal(const QList<CategoryIcon>& rows) {
        CategoryIconDao().saveAll(rows, {.clearAllAtFirst = true});
    }
    // The group names differ from the server's, so a test can tell local rows from fetched ones.
    // Two icons start with "Sub" and sit in different groups, which the search tests need.
    static QList<CategoryIcon> oldLibrary() {
        return {iconHeader("Old"), iconRow("Submarine"), iconRow("Sofa"), iconHeader("Older"), iconRow("Subscription")};
    }
    // The page keeps pointers to this fixture's view and pick list. Pages made in one test share
    // both, but each has its own groups, search and picked icon.
    std::unique_ptr<IconListPageLogic> page(std::optional<QString> initial = std::nullopt) {
        return std::make_unique<IconListPageLogic>(
            &view, IconListPageLogic::Options{.initialIcon = std::move(initial),
                                              .onPick = [this](const QString& p) { picks << p; }});
    }

    static constexpr qint64 kStart = 1'765'000'000'000;
    static constexpr const char* kGate = gates::categoryIcons.key;
    testenv::ScopedDataDir dir;
    std::unique_ptr<standin::StandinServer> server;
    FakeView view;
    QStringList picks;
};

} // namespace icon_picker_logic_test
using namespace icon_picker_logic_test;

TEST(IconLibraryGroups, RowsAreCutIntoGroupsAtEachHeader) {
    const struct {
        const char* what;
        QList<CategoryIcon> rows;
        QStringList titles;
        QList<QStringList> icons;
    } cases[] = {
        {"rows before the first header are dropped",
         {iconRow("Loose"), iconHeader("A"), iconRow("a1"), iconRow("a2"), iconHeader("B"), iconRow("b1")},
         {"A", "B"},
         {{"a1", "a2"}, {"b1"}}},
        {"a header without icons is still a group",
         {iconHeader("A"), iconHeader("B"), iconRow("b1")},
         {"A", "B"},
         {{}, {"b1"}}},
        {"no header: no group", {iconRow("x"), iconRow("y")}, {}, {}},
        {"a header row is not one of its icons", {iconHeader("A")}, {"A"}, {{}}},
    };
    for (const auto& c : cases) {
        // Grouping needs no page, table or server, so it is called directly on plain rows.
        const QList<CategoryIconGroup> groups = IconListPageLogic::groupIcons(c.rows);
        EXPECT_EQ(groupTitles(groups), c.titles) << c.what;
        QList<QStringList> icons;
        for (const CategoryIconGroup& g : groups)
            icons << iconNames(g.icons);
        // Compared as lists of lists: a header without icons must yield an empty inner list and
        // not vanish, or titles and icons would fall out of step.
        EXPECT_EQ(icons, c.icons) << c.what;
    }
}

TEST(IconLibraryGrid, ColumnsRatioAndIconSizeFollowTheLayoutClass) {
    // Landscape matters on a tablet only, where it raises the ratio from 1.0 to 1.5; the last two
    // rows show a phone getting the same layout either way.
    const struct {
        bool smallPhone, tablet, landscape;
        IconGridLayout want;
    } cases[] = {
        {true, false, false, {3, 1.3, 34}}, {false, true, true, {5, 1.5, 42}},   {false, true, false, {5, 1.0, 42}},
        {false, false, true, {4, 1.2, 34}}, {false, false, false, {4, 1.2, 34}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IconListPageLogic::gridLayout(c.smallPhone, c.tablet, c.landscape), c.want)
            << c.smallPhone << c.tablet << c.landscape;
}

TEST(IconLibraryGrid, TheCategoryFormHasItsOwnTableAndShares) {
    // Only the small-phone row keeps the columns, ratio and icon size of the page's own grid; the
    // other classes differ from it in at least one of them.
    const struct {
        bool smallPhone, landscapeNotMobile, portraitTablet;
        IconGridLayout want;
    } cases[] = {
        {true, true, true, {3, 1.3, 34, 4}},     // a small phone comes first
        {false, true, false, {6, 2.0, 42, 16}},  // landscape and not mobile
        {false, false, true, {4, 1.5, 42, 4}},   // portrait tablet
        {false, false, false, {4, 0.85, 34, 4}}, // any other
    };
    for (const auto& c : cases)
        EXPECT_EQ(IconListPageLogic::formGridLayout(c.smallPhone, c.landscapeNotMobile, c.portraitTablet), c.want)
            << c.smallPhone << c.landscapeNotMobile << c.portraitTablet;
}

TEST_F(IconLibrary, AnEmptyTableIsFetchedStoredAndShownInGroupsFromTheFirst) {
    auto logic = page();
    run(logic->load());
    EXPECT_EQ(calls(), 1);
    EXPECT_EQ(groupTitles(logic->groups()), QStringList({"Food", "Traffic", "Life", "Money"}));
    EXPECT_EQ(logic->shownGroupIndex(), 0);
    EXPECT_EQ(iconNames(logic->shownIcons()), QStringList({"Meals", "Breakfast", "Lunch", "Dinner"}));
    // Stored in the server's order, headers included.
    const QList<CategoryIcon> stored = CategoryIconDao().getAll(std::nullopt);
    // Four headers and fifteen icons: headers are stored as rows, since the grouping on the next
    // load depends on them.
    ASSERT_EQ(stored.size(), 4 + 15);
    EXPECT_EQ(stored.first().groupname, "Food");
    // Row 0 is the "Food" header, so the four rows after it are that group's icons.
    EXPECT_EQ(iconNames(stored.mid(1, 4)), iconNames(logic->shownIcons()));
    EXPECT_EQ(stored.last().name, "Investment");
    // The fetch also recorded the gate, so another load at this time would not ask the server
    // again.
    EXPECT_FALSE(functions::isExpired(kGate, gates::categoryIcons.intervalMs));
}

TEST_F(IconLibrary, RowsBeforeTheFirstHeaderOfTheServersListAreNotShown) {
    // failNext() serves here to replace the body of the next answer; the response itself is a
    // success. The first row has no group before it and is dropped, while the header arrives with
    // a null name and an empty icon.
    server->failNext({.path = kPath,
                      .rawBody = R"({"ec":200,"em":"","data":{"list":[)"
                                 R"({"group":"","name":"Stray","icon":"a.png"},)"
                                 R"({"group":"Food","name":null,"icon":""},)"
                                 R"({"group":"","name":"Meals","icon":"cateic_yinshi.png"}]}})"});
    auto logic = page();
    run(logic->load());
    EXPECT_EQ(groupTitles(logic->groups()), QStringList({"Food"}));
    EXPECT_EQ(iconNames(logic->shownIcons()), QStringList({"Meals"}));
}

TEST_F(IconLibrary, TheGateDecidesWhetherLocalRowsAreRefreshed) {
    const struct {
        const char* what;
        bool localRows;
        std::optional<qint64> gateAgeMs; // none: never recorded
        int wantCalls;
    } cases[] = {
        {"fresh gate, rows kept", true, 0, 0},
        {"gate just inside two hours", true, gates::categoryIcons.intervalMs - 1, 0},
        {"gate past two hours", true, gates::categoryIcons.intervalMs + 1, 1},
        {"gate never written", true, std::nullopt, 1},
        {"empty table whatever the gate", false, 0, 1},
    };
    for (const auto& c : cases) {
        // Resets the arrival count, so calls() covers the current case only.
        server->clearRequests();
        storeLocal(c.localRows ? oldLibrary() : QList<CategoryIcon>());
        // The gate and clock are put back because the previous case may have recorded one and
        // advanced the other.
        KV::removeUser(kGate);
        Clock::setFixedMs(kStart);
        if (c.gateAgeMs) {
            functions::recordExpire(kGate);
            // The gate was recorded at kStart, so moving the clock forward gives it this age: one
            // millisecond less than the interval is still fresh, one more is expired.
            Clock::advanceMs(*c.gateAgeMs);
        }
        auto logic = page();
        run(logic->load());
        EXPECT_EQ(calls(), c.wantCalls) << c.what;
        // value(0) yields an empty string if there are no groups, so such a case fails the
        // comparison and does not crash.
        EXPECT_EQ(groupTitles(logic->groups()).value(0), c.wantCalls ? "Food" : "Old") << c.what;
    }
}

TEST_F(IconLibrary, AFailedRefreshKeepsTheLocalRowsAndStillWritesTheGate) {
    // Stored once for all the failures: each pass also relies on the one before having left the
    // table intact.
    storeLocal(oldLibrary());
    // Three kinds of failure: an error code inside an HTTP success, an HTTP error status, and a
    // body that can't be parsed.
    for (const standin::Failure& f :
         {standin::Failure{.path = kPath, .ec = 500, .em = "busy"}, standin::Failure{.path = kPath, .status = 503},
          standin::Failure{.path = kPath, .rawBody = "not json"}}) {
        // Without this the gate written by the previous failure would still be fresh and load()
        // would send nothing.
        KV::removeUser(kGate);
        server->failNext(f);
        auto logic = page();
        run(logic->load());
        EXPECT_EQ(groupTitles(logic->groups()), QStringList({"Old", "Older"})) << f.status;
        EXPECT_EQ(iconNames(CategoryIconDao().getAll(std::nullopt)), iconNames(oldLibrary())) << f.status;
        // Writing the gate on failure too means a failing server is not asked again on every
        // opening of the page while local rows exist.
        EXPECT_FALSE(functions::isExpired(kGate, gates::categoryIcons.intervalMs)) << f.status;
    }
    // One request per failure, so load() does not retry by itself.
    EXPECT_EQ(calls(), 3);
}

TEST_F(IconLibrary, ThePresenterGivesTheAnswerOrAnEmptyListAndReplacesTheTableOnlyOnSuccess) {
    storeLocal(oldLibrary());
    CategoryIconPresenter presenter;
    // The failure applies to one request only; the second refresh() below gets the normal answer.
    server->failNext({.path = kPath, .ec = 500, .em = "busy"});
    EXPECT_TRUE(QCoro::waitFor(presenter.refresh()).isEmpty());
    EXPECT_EQ(iconNames(presenter.getAll()), iconNames(oldLibrary()));
    const QList<CategoryIcon> answer = QCoro::waitFor(presenter.refresh());
    // The answer includes the headers: 4 + 15 = 19 rows.
    EXPECT_EQ(answer.size(), 19);
    EXPECT_EQ(iconNames(presenter.getAll()), iconNames(answer));
}

TEST_F(IconLibrary, SearchMatchesPartsOfNamesLiterallyInEitherCase) {
    storeLocal({iconHeader("G"), iconRow("Subway"), iconRow("SUBMARINE"), iconRow("Bus"), iconRow("50% off"),
                iconRow("a_b"), iconRow("axb")});
    CategoryIconPresenter presenter;
    // % and _ are wildcards in SQL LIKE. Unescaped, either would match every named row here, not
    // just "50% off" or "a_b". The expected lists also show that the header "G" is left out of
    // results.
    const struct {
        QString keyword;
        QStringList want;
    } cases[] = {
        {"sub", {"Subway", "SUBMARINE"}},
        {"SUB", {"Subway", "SUBMARINE"}},
        {"bus", {"Bus"}},
        {"%", {"50% off"}},
        {"_", {"a_b"}},
        {"zzz", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(iconNames(presenter.getAll({.keyword = c.keyword})), c.want) << c.keyword.toStdString();
}

TEST_F(IconLibrary, SearchShowsResultsWithoutGroupsAndClearingBringsBackTheSameGroup) {
    storeLocal(oldLibrary());
    // A fresh gate over a filled table keeps load() local, which is why no call is counted at the
    // end.
    functions::recordExpire(kGate);
    auto logic = page();
    run(logic->load());
    logic->selectGroup(1);
    EXPECT_EQ(iconNames(logic->shownIcons()), QStringList({"Subscription"}));
    // "su" finds icons in both groups, regardless of the selected one, and leaves out "Sofa".
    logic->search(QStringLiteral("su"));
    EXPECT_TRUE(logic->groups().isEmpty());
    EXPECT_EQ(logic->shownGroupIndex(), -1);
    EXPECT_EQ(iconNames(logic->shownIcons()), QStringList({"Submarine", "Subscription"}));
    logic->search(QStringLiteral("nothing"));
    EXPECT_TRUE(logic->shownIcons().isEmpty());
    logic->search(std::nullopt);
    // The selected group survives the search, so clearing returns to "Older" and not to the first
    // group.
    EXPECT_EQ(logic->groupIndex(), 1);
    EXPECT_EQ(iconNames(logic->shownIcons()), QStringList({"Subscription"}));
    // An empty keyword works like none: the groups stay.
    logic->search(QString());
    EXPECT_EQ(groupTitles(logic->groups()), QStringList({"Old", "Older"}));
    EXPECT_EQ(calls(), 0);
}

TEST_F(IconLibrary, ARefreshEndingDuringASearchShowsThatSearchOverTheFreshRows) {
    storeLocal(oldLibrary());
    functions::recordExpire(kGate);
    auto logic = page();
    run(logic->load());
    logic->search(QStringLiteral("Sub"));
    EXPECT_EQ(iconNames(logic->shownIcons()), QStringList({"Submarine", "Subscription"}));
    // The refresh replaces the table while "Sub" is still active. The search is run again over the
    // server's rows, where "Subway" is the one match; showing the groups would discard what the
    // user typed.
    run(logic->refresh());
    EXPECT_TRUE(logic->groups().isEmpty());
    EXPECT_EQ(iconNames(logic->shownIcons()), QStringList({"Subway"}));
}

TEST_F(IconLibrary, AShownGroupIndexPastTheNewGroupsShowsTheLastGroup) {
    functions::recordExpire(kGate);
    storeLocal({iconHeader("A"), iconRow("a"), iconHeader("B"), iconRow("b"), iconHeader("C"), iconRow("c")});
    auto logic = page();
    run(logic->load());
    logic->selectGroup(2);
    // Shrinks the table from three groups to one behind the page's back. The search(nullopt) call
    // that follows makes the page read it again.
    storeLocal({iconHeader("A"), iconRow("a")});
    logic->search(std::nullopt);
    // The stored index is left at 2 and is limited only when icons are shown: with one group left,
    // the last group is the first.
    EXPECT_EQ(logic->groupIndex(), 2);
    EXPECT_EQ(iconNames(logic->shownIcons()), QStringList({"a"}));
}

TEST_F(IconLibrary, LateResultsAreDropped) {
    storeLocal(oldLibrary());
    functions::recordExpire(kGate);
    {
        // The view closes while the answer is on its way.
        auto logic = page();
        run(logic->load());
        // With only a delay set, the answer is a normal one that arrives 200 ms late, leaving time
        // to change the view's state.
        server->failNext({.path = kPath, .delayMs = 200});
        const int before = view.rebuilds;
        // The task runs up to its first wait at once, so the request is started while the view
        // still counts as shown.
        QCoro::Task<void> t = logic->refresh();
        view.shown = false;
        run(std::move(t));
        EXPECT_EQ(view.rebuilds, before);
        // The page keeps its old groups because the view was closed when the answer came.
        EXPECT_EQ(groupTitles(logic->groups()), QStringList({"Old", "Older"}));
        // The view belongs to the fixture, so the blocks below need it shown again.
        view.shown = true;
    }
    {
        // The page is gone before the answer arrives.
        auto logic = page();
        run(logic->load());
        server->failNext({.path = kPath, .delayMs = 200});
        QCoro::Task<void> t = logic->refresh();
        // Destroys the page while its refresh is suspended. The coroutine must notice this on
        // resuming and finish without touching the page.
        logic.reset();
        run(std::move(t));
        // Two requests in total: one from the block above and one from here. The loads added none
        // because the gate is fresh.
        EXPECT_TRUE(testenv::waitUntil([&] { return calls() == 2; }));
    }
    {
        // Of two overlapping refreshes only the later one is shown.
        auto logic = page();
        run(logic->load());
        const int before = view.rebuilds;
        // The delay hits the first request only, so the second answer overtakes it.
        server->failNext({.path = kPath, .delayMs = 200});
        QCoro::Task<void> first = logic->refresh();
        QCoro::Task<void> second = logic->refresh();
        run(std::move(second));
        run(std::move(first));
        // Exactly one rebuild: the second refresh caused it, and the slower first one was dropped
        // when it arrived.
        EXPECT_EQ(view.rebuilds, before + 1);
        EXPECT_EQ(groupTitles(logic->groups()).first(), "Food");
        // The dropped refresh must not leave the page marked as busy.
        EXPECT_FALSE(logic->refreshing());
    }
}

TEST_F(IconLibrary, TappingThePickedIconChangesNothingAndAnotherOnePicksIt) {
    auto logic = page(QStringLiteral("ic_cate2_zaocan.png")); // Breakfast
    run(logic->load());
    // Index 1 in "Food" is Breakfast, which is already the initial icon, so the tap is refused.
    EXPECT_FALSE(logic->pick(1));
    // The initial icon gives no picked index, even though it is among the shown icons; an index
    // comes from a tap.
    EXPECT_EQ(logic->pickedIndex(), -1);
    EXPECT_TRUE(logic->pick(0));
    // This time index 1 is accepted, because the tap before moved the choice to "Meals".
    EXPECT_TRUE(logic->pick(1));
    EXPECT_FALSE(logic->pick(1));
    logic->selectGroup(1);
    // Indexes count within what is shown: here the third icon of the second group, and after the
    // search below the first of the results.
    EXPECT_TRUE(logic->pick(2));
    logic->search(QStringLiteral("inv"));
    EXPECT_TRUE(logic->pick(0));
    // An index past the shown icons is refused and leaves the picked icon as it was.
    EXPECT_FALSE(logic->pick(5));
    // Four entries for the four accepted taps; refused taps did not reach onPick.
    EXPECT_EQ(picks,
              QStringList({"cateic_yinshi.png", "ic_cate2_zaocan.png", "ic_cate2_dache.png", "cateic_licai.png"}));
    EXPECT_EQ(logic->pickedIcon(), "cateic_licai.png");
    EXPECT_EQ(logic->pickedIndex(), 0);
}

TEST(IconPickerChoice, AnUntouchedConfirmReturnsTheInitialPair) {
    const struct {
        std::optional<QString> icon;
        std::optional<QColor> color;
    } cases[] = {
        {QStringLiteral("cateic_gouwu.png"), QColor::fromRgba(0xFF326BEB)},
        {std::nullopt, std::nullopt},
        {QStringLiteral("🍎"), QColor::fromRgba(0xFF123456)},
    };
    for (const auto& c : cases) {
        // The starting values occur in none of the cases, so an argument of nullopt can be told
        // from a callback that never assigned anything.
        std::optional<QString> gotIcon = QStringLiteral("<unset>");
        std::optional<QColor> gotColor = QColor(Qt::green);
        int confirms = 0;
        IconPickerLogic logic({.icon = c.icon,
                               .color = c.color,
                               .onConfirm = [&](const std::optional<QString>& i, const std::optional<QColor>& col) {
                                   gotIcon = i;
                                   gotColor = col;
                                   ++confirms;
                               }});
        // Nothing was chosen before confirming, so the pair must come back as given: absent values
        // stay absent, and an emoji is passed through like a picture name.
        logic.confirm();
        EXPECT_EQ(confirms, 1);
        EXPECT_EQ(gotIcon, c.icon);
        EXPECT_EQ(gotColor, c.color);
    }
}

TEST(IconPickerChoice, APaletteEntryIsChosenOnlyByEqualArgb) {
    // The full ARGB value counts: 0x80326BEB has the colour of entry 9 but another alpha, and
    // 0xFF326BEC is one step off in blue, so neither matches. An invalid QColor is treated like no
    // colour.
    const struct {
        std::optional<QColor> color;
        int want;
    } cases[] = {
        {QColor::fromRgba(0xFFF0A8D0), 0},
        {QColor::fromRgba(0xFF326BEB), 9},
        {QColor::fromRgba(0xFF494A41), 15},
        {QColor::fromRgba(0x80326BEB), -1},
        {QColor::fromRgba(0xFF326BEC), -1},
        {std::nullopt, -1},
        {QColor(), -1},
    };
    // Sixteen entries make 15 the last valid index, which the third case reaches.
    EXPECT_EQ(iconPickerPalette().size(), 16);
    for (const auto& c : cases)
        EXPECT_EQ(iconPickerPaletteIndex(c.color), c.want)
            << (c.color ? c.color->name(QColor::HexArgb).toStdString() : "none");
}

TEST(IconPickerChoice, TheSearchTextIsTrimmedAndBlankMeansNone) {
    EXPECT_EQ(IconPickerLogic::searchKeyword("  sub "), "sub");
    // Tabs are trimmed like spaces. A blank text becomes nullopt and not an empty keyword, the
    // same value the page's search takes for no search.
    EXPECT_EQ(IconPickerLogic::searchKeyword(" \t "), std::nullopt);
    EXPECT_EQ(IconPickerLogic::searchKeyword(""), std::nullopt);
}
