/*
 * Tests the account line and the trend without any widgets: the presenters work on a real database
 * and a test server, and fake views record what they are told to show. In the line, a typed value
 * sits beside the computed one until a save sends it to the server and then stores it in the
 * table. In the trend, a date filter is turned into a span of months, which are loaded from the
 * table and, when asked for, refreshed from the server first. Loads and saves are coroutines, so
 * each is passed to run() before its result is checked.
 */
#include "asset_record_standin_fixture.h"
#include "assetrecord/assetline/list/asset_line_page_presenter.h"
#include "assetrecord/assettrend/asset_trend_presenter.h"
#include "database/asset_snapshot_dao.h"
#include "database/db_provider.h"
#include "utils/events.h"
#include "utils/kv.h"

namespace asset_record_presenters_test {

// The presenter gets a plain pointer to the view, so the tests declare the view first and it is
// destroyed last.
struct FakeLineView : IAssetLineView {
    int redraws = 0;
    void rebuild() override { ++redraws; }
};

struct FakeTrendView : IAssetTrendView {
    int redraws = 0;
    // Keeps each refresh state in order, so a test can check that the last one is false and no
    // spinner is left running.
    QList<bool> busy;
    void rebuild() override { ++redraws; }
    void setRefreshing(bool b) override { busy << b; }
};

// What each redraw shows: whether it is loading and the newest month on top (0 for none).
struct TrendShots : IAssetTrendView {
    // Set after construction, because the presenter needs the view to be built. It must be set
    // before the first load, since rebuild() uses it without a check.
    AssetTrendPresenter* p = nullptr;
    QList<std::pair<bool, qint64>> shots;
    QList<bool> busy;
    void rebuild() override {
        // Copies the state at the moment of the redraw. Looking at the presenter after the load
        // would show just the final state and hide a wrong one in between.
        shots.append({p->loading(), p->sheets().isEmpty() ? 0 : p->sheets().first()->timeInSec});
    }
    void setRefreshing(bool b) override { busy << b; }
};

// Reads what the user sees, so typed values and the months they carry into are included.
QList<double> shown(const QList<SnapshotPtr>& line) {
    QList<double> out;
    for (const SnapshotPtr& s : line)
        out << s->getDisplayValue();
    return out;
}

} // namespace asset_record_presenters_test

using namespace asset_record_presenters_test;

// Seeds a line whose months can be worked out by hand and finds single months in it by number.
class AssetLineAdjustTest : public AssetRecordStandinTest {
protected:
    // March to June 2024 with flows 20, -50 and 0 after March; then the live July.
    Asset seedLine() {
        // Opening at 900, the line runs 900, 920, 870, 870, while the live balance is 970. As the
        // bills don't add up to 970, a live month that wrongly followed the computed ones would
        // show.
        const Asset a = putAsset(Asset::Cash, 970, at(2024, 3, 2), 900);
        putBill(a, 1, 20, at(2024, 4, 5));
        putBill(a, 0, 50, at(2024, 5, 5));
        return a;
    }
    // Returns the line's own entry, not a copy, so its fields show later edits. The live month is
    // skipped, and a month the line doesn't have gives null.
    SnapshotPtr month(AssetLinePagePresenter& p, int m) {
        for (const SnapshotPtr& s : p.line()) {
            const QDate d = QDateTime::fromSecsSinceEpoch(s->time).date();
            if (d.year() == 2024 && d.month() == m && !s->isRealtimeValue) return s;
        }
        return nullptr;
    }
};

// The difference typed into March travels on: 1000 + 20 = 1020 for April, 1020 - 50 = 970 for May,
// and June stays at 970. Those later months change on screen but are not sent, as they can be
// computed again from March.
TEST_F(AssetLineAdjustTest, ATypedMonthCarriesForwardUntilAStoredMonthAndSaveSendsOnlyIt) {
    const Asset a = seedLine();
    FakeLineView view;
    auto p = std::make_shared<AssetLinePagePresenter>(a, &view);
    p->load();
    ASSERT_EQ(shown(p->line()), (QList<double>{900, 920, 870, 870, 970}));
    EXPECT_TRUE(p->line().last()->isRealtimeValue);
    // Typing is refused outside adjust mode.
    EXPECT_FALSE(p->inputMoney(month(*p, 3), "1000"));
    p->startAdjust();
    // Typing the value already shown must not mark the line as changed, or a save would store a
    // month that was never corrected.
    EXPECT_FALSE(p->inputMoney(month(*p, 3), "900")) << "the shown value changes nothing";
    EXPECT_FALSE(p->changed());
    EXPECT_TRUE(p->inputMoney(month(*p, 3), "1000"));
    EXPECT_TRUE(p->changed());
    EXPECT_EQ(shown(p->line()), (QList<double>{1000, 1020, 970, 970, 970}));
    // The carried value happens to equal the live balance of 970, so the list above can't tell
    // whether the live month was touched; this check can.
    EXPECT_EQ(p->line().last()->adjustedValue, std::nullopt) << "the live month keeps the live balance";

    std::optional<qint64> event;
    const auto token = listen(events::assetTrendRefresh, [&event](qint64 id) { event = id; });
    EXPECT_TRUE(run(p->doSave()));
    // The listener refers to a local variable, so it has to be removed before the test ends.
    unlisten(events::assetTrendRefresh, token);
    nlohmann::json sent;
    const auto request = server().lastRequest("assetline/submit");
    ASSERT_TRUE(request);
    // The changed months travel as a JSON array in the form field "v", next to other fields.
    for (const auto& [key, value] : request->form) {
        if (key == "v") sent = nlohmann::json::parse(value);
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["dataid"], QString::number(a.id).toStdString() + "20240331");
    EXPECT_EQ(sent[0]["value"], 1000);
    EXPECT_EQ(event, a.id);
    EXPECT_FALSE(p->adjusting());
    // The saved month is a stored value now, in place and in the table.
    EXPECT_FALSE(month(*p, 3)->isComputed);
    EXPECT_EQ(month(*p, 3)->value, 1000);
    EXPECT_EQ(AssetSnapshotDao().loadByAsset(uid, a, Clock::nowSeconds()).size(), 1);
    // A later Cancel keeps what was saved.
    p->startAdjust();
    // After a save the typed value is the stored one, so cancelling has nothing to go back to.
    p->clearAdjust();
    EXPECT_EQ(shown(p->line()), (QList<double>{1000, 1020, 970, 970, 970}));
    // Recomputed, the line starts from the stored March too.
    p->load();
    EXPECT_EQ(shown(p->line()), (QList<double>{1000, 1020, 970, 970, 970}));
}

// A stored May of 500 is a new starting point: June follows from 500, and a change in March
// reaches April and no further.
TEST_F(AssetLineAdjustTest, AStoredMonthStopsTheCarryAndCancelDropsTypedValues) {
    const Asset a = seedLine();
    AssetSnapshot may;
    may.time = AssetSnapshot::getDataTimeInSec(2024, 5);
    may.dataid = AssetSnapshot::newDataId(a, may.time);
    may.assetid = a.id;
    may.userid = uid;
    may.value = 500;
    AssetSnapshotDao().saveAll({may});
    FakeLineView view;
    auto p = std::make_shared<AssetLinePagePresenter>(a, &view);
    p->load();
    ASSERT_EQ(shown(p->line()), (QList<double>{900, 920, 500, 500, 970}));
    p->startAdjust();
    p->inputMoney(month(*p, 3), "1000");
    EXPECT_EQ(shown(p->line()), (QList<double>{1000, 1020, 500, 500, 970}));
    // Cancel puts April back to 920 as well, so the carried values go together with the typed one,
    // and adjust mode ends.
    p->clearAdjust();
    EXPECT_EQ(shown(p->line()), (QList<double>{900, 920, 500, 500, 970}));
    EXPECT_FALSE(p->changed());
    EXPECT_FALSE(p->adjusting());
}

// In the cash line, typing the shown 900 was refused as no change. For a debt, typing the shown
// -500 is accepted, so the comparison doesn't go by the displayed number.
TEST_F(AssetLineAdjustTest, ADebtTypedAsItsShownNegativeValueIsAChange) {
    const Asset debt = putAsset(Asset::DebtLoan, -500, at(2024, 5, 2), 500, Asset::Debt);
    FakeLineView view;
    auto p = std::make_shared<AssetLinePagePresenter>(debt, &view);
    p->load();
    ASSERT_FALSE(p->line().isEmpty());
    EXPECT_EQ(p->line().first()->getDisplayValue(), -500);
    p->startAdjust();
    EXPECT_TRUE(p->inputMoney(p->line().first(), "-500"));
    EXPECT_TRUE(p->changed());
}

// A failed save must lose nothing: the typed month stays on the line, nothing reaches the table,
// and the saving flag is cleared so that another try is possible.
TEST_F(AssetLineAdjustTest, ARefusedSaveStaysInAdjustModeWithTheTypedValues) {
    const Asset a = seedLine();
    FakeLineView view;
    auto p = std::make_shared<AssetLinePagePresenter>(a, &view);
    p->load();
    p->startAdjust();
    p->inputMoney(month(*p, 3), "1000");
    // Applies to the next matching request alone, so the second save below succeeds without
    // further setup.
    server().failNext({.path = "assetline/submit", .ec = 500, .em = "busy"});
    EXPECT_FALSE(run(p->doSave()));
    EXPECT_TRUE(p->adjusting());
    EXPECT_TRUE(p->changed());
    EXPECT_FALSE(p->saving());
    EXPECT_EQ(month(*p, 3)->adjustedValue, 1000.0);
    EXPECT_TRUE(AssetSnapshotDao().loadByAsset(uid, a, Clock::nowSeconds()).isEmpty());
    // Saved again, it goes through.
    EXPECT_TRUE(run(p->doSave()));
    EXPECT_EQ(storedSnapshots(), 1);
}

// Reset works on stored months. Without any, it returns false and sends no request, although
// adjust mode is on.
TEST_F(AssetLineAdjustTest, ResetSendsTheStoredMonthsAndNothingWithoutAny) {
    const Asset a = seedLine();
    FakeLineView view;
    auto p = std::make_shared<AssetLinePagePresenter>(a, &view);
    p->load();
    p->startAdjust();
    EXPECT_FALSE(run(p->doReset()));
    EXPECT_EQ(server().arrivedCount("assetline/reset"), 0);
    p->inputMoney(month(*p, 4), "2000");
    ASSERT_TRUE(run(p->doSave()));
    ASSERT_EQ(storedSnapshots(), 1);
    p->startAdjust();
    EXPECT_TRUE(run(p->doReset()));
    EXPECT_EQ(storedSnapshots(), 0);
    EXPECT_TRUE(AssetSnapshotDao().loadByAsset(uid, a, Clock::nowSeconds()).isEmpty());
    // With the stored April gone, the line is back to the figures computed from the opening amount
    // and the bills, without a call to load().
    EXPECT_EQ(shown(p->line()), (QList<double>{900, 920, 870, 870, 970}));
    EXPECT_FALSE(p->adjusting());
}

// Adds nothing to the base; it gives the trend tests a group of their own.
class AssetTrendPresenterTest : public AssetRecordStandinTest {};

TEST_F(AssetTrendPresenterTest, AprilShowsTheLiveMonthOnTopOfTheStoredMonthsAndLastYearNoLiveCard) {
    // Replaces the fixture's time. In mid-April the current year has three finished months, so
    // with the live one there are four sheets.
    Clock::setFixed(QDateTime(QDate(2024, 4, 16), QTime(10, 0)));
    const Asset a = putAsset(Asset::Cash, 1000, at(2023, 10, 2), 1000);
    // Built here and handed over, so the test can check that the very same object is shown on top
    // and not a recomputed copy.
    auto live =
        std::make_shared<BalanceSheet>(BalanceSheet::newSheetFromAssets({a}, nullptr, DateFilter::newMonthFilter()));
    FakeTrendView view;
    auto p = std::make_shared<AssetTrendPresenter>(live, &view);
    run(p->refreshFromDB(false));
    ASSERT_EQ(p->sheets().size(), 4);
    EXPECT_EQ(p->sheets()[0], live);
    EXPECT_EQ(p->sheets()[0]->previousSheet, p->sheets()[1]);
    EXPECT_EQ(p->sheets()[3]->timeInSec, AssetSnapshot::getDataTimeInSec(2024, 1));
    // January is the last card of the year, yet it is linked to December 2023, which isn't in the
    // list; without that link it would have no change to show.
    EXPECT_EQ(p->sheets()[3]->previousSheet->timeInSec, AssetSnapshot::getDataTimeInSec(2023, 12));
    EXPECT_FALSE(p->loading());

    p->setDateFilter(DateFilter::newYearFilter(2023));
    run(p->refreshFromDB(false));
    // The account was created in October 2023, so that year has sheets for October, November and
    // December and none before.
    ASSERT_EQ(p->sheets().size(), 3);
    EXPECT_EQ(p->sheets()[0]->timeInSec, AssetSnapshot::getDataTimeInSec(2023, 12));
    EXPECT_EQ(p->sheets()[2]->timeInSec, AssetSnapshot::getDataTimeInSec(2023, 10));
    // A range of months keeps its own ends.
    DateFilter range;
    range.setTimeRangeFilter(QDateTime(QDate(2023, 3, 1), QTime(0, 0)), QDateTime(QDate(2024, 2, 10), QTime(0, 0)));
    p->setDateFilter(range);
    // The days are dropped: 1 March 2023 to 10 February 2024 covers the months 2023/3 to 2024/2.
    const auto [from, to] = p->ensureDateRange();
    EXPECT_EQ(std::make_pair(from.year, from.month), std::make_pair(2023, 3));
    EXPECT_EQ(std::make_pair(to.year, to.month), std::make_pair(2024, 2));
    run(p->refreshFromDB(false));
    // April lies outside the range, so the live sheet must not be put on top.
    EXPECT_NE(p->sheets().first(), live);
}

// The months a trend covers: all time and a range without an end stop at this month, though
// their filters reach far ahead for bills dated in the future; a year ends at its December.
TEST_F(AssetTrendPresenterTest, OpenPeriodsEndAtThisMonthAndAYearAtItsDecember) {
    Clock::setFixed(QDateTime(QDate(2024, 4, 16), QTime(10, 0)));
    FakeTrendView view;
    auto p = std::make_shared<AssetTrendPresenter>(nullptr, &view);
    DateFilter startOnly;
    startOnly.setTimeRangeFilter(QDateTime(QDate(2022, 7, 5), QTime(0, 0)), std::nullopt);
    DateFilter range;
    range.setTimeRangeFilter(QDateTime(QDate(2023, 3, 1), QTime(0, 0)), QDateTime(QDate(2025, 2, 10), QTime(0, 0)));
    // Periods with an end of their own are not cut at the current month: with the time in April
    // 2024, the year 2025 still runs to 2025/12.
    const struct {
        const char* name;
        DateFilter filter;
        std::pair<int, int> to;
    } cases[] = {
        {"all time", DateFilter::newAllFilter(), {2024, 4}},
        {"from a day on", startOnly, {2024, 4}},
        {"a year", DateFilter::newYearFilter(2025), {2025, 12}},
        {"a range", range, {2025, 2}},
    };
    for (const auto& c : cases) {
        p->setDateFilter(c.filter);
        const auto [from, to] = p->ensureDateRange();
        EXPECT_EQ(std::make_pair(to.year, to.month), c.to) << c.name;
        // Pairs compare by year first and then by month, so this reads as "not later than".
        EXPECT_LE(std::make_pair(from.year, from.month), c.to) << c.name;
    }
    p->setDateFilter(startOnly);
    EXPECT_EQ(std::make_pair(p->ensureDateRange().first.year, p->ensureDateRange().first.month),
              std::make_pair(2022, 7));
    Clock::reset();
}

TEST_F(AssetTrendPresenterTest, OfTwoLoadsStartedBackToBackOnlyTheNewerIsShown) {
    putAsset(Asset::Cash, 1000, at(2023, 10, 2), 1000);
    TrendShots view;
    auto p = std::make_shared<AssetTrendPresenter>(nullptr, &view);
    view.p = p.get();
    QCoro::Task<void> older, newer;
    {
        // Holds the background work back, so both loads have started before either can finish.
        // Without it the first might be done before the second begins, and nothing would be
        // tested.
        HeldWorkers held;
        p->setDateFilter(DateFilter::newYearFilter(2023));
        older = p->refreshFromDB(false);
        p->setDateFilter(DateFilter::newYearFilter(2024));
        newer = p->refreshFromDB(false);
        EXPECT_TRUE(p->loading());
        // Must come before run(), which would otherwise wait for work that is still held.
        held.release();
        run(std::move(older));
        run(std::move(newer));
    }
    const qint64 june = AssetSnapshot::getDataTimeInSec(2024, 6);
    // No live sheet was given, so 2024 consists of the finished months January to June. The older
    // load would have had December 2023 on top.
    ASSERT_EQ(p->sheets().size(), 6);
    EXPECT_EQ(p->sheets().first()->timeInSec, june);
    EXPECT_FALSE(p->loading());
    EXPECT_EQ(view.busy.last(), false);
    // Checks each redraw and not just the last, since an older result shown for a moment would
    // otherwise go unnoticed. A redraw that still says loading may show nothing yet.
    for (const auto& [loading, top] : view.shots) {
        EXPECT_NE(top, AssetSnapshot::getDataTimeInSec(2023, 12)) << "the older load is never shown";
        if (!loading) {
            EXPECT_EQ(top, june) << "loading lasts until the newer load is shown";
        }
    }
}

TEST_F(AssetTrendPresenterTest, AFailedReadOfTheAccountsEndsTheLoadingStateAndShowsNothingNew) {
    putAsset(Asset::Cash, 1000, at(2023, 10, 2), 1000);
    TrendShots view;
    auto p = std::make_shared<AssetTrendPresenter>(nullptr, &view);
    view.p = p.get();
    p->setDateFilter(DateFilter::newYearFilter(2023));
    // Dropping the table makes the read of the accounts fail for real, inside the load. The load
    // must still end: no loading state, no spinner and no sheets.
    DBProvider::db().database().exec(QStringLiteral("DROP TABLE user_asset"));
    run(p->refreshFromDB(false));
    EXPECT_FALSE(p->loading());
    ASSERT_FALSE(view.busy.isEmpty());
    EXPECT_FALSE(view.busy.last());
    EXPECT_TRUE(p->sheets().isEmpty());
}

// The list is fetched on the first load, skipped by a second load an hour later, and fetched again
// on an explicit refresh.
TEST_F(AssetTrendPresenterTest, TheServerListIsAskedOncePerGateAndAlwaysOnRefresh) {
    const Asset a = putAsset(Asset::Cash, 100, at(2024, 1, 2), 100);
    {
        std::lock_guard lock(store().mutex());
        const qint64 t = AssetSnapshot::getDataTimeInSec(2024, 3);
        // Written out by hand in the form the app uses, account id and last day of the month, so
        // that the server's row matches March of this account.
        const std::string id = std::to_string(a.id) + "20240331";
        standin::putRecord(
            store(), "snapshot",
            standin::Record{
                id, uid.toStdString(), -1, t,
                standin::Json{
                    {"dataid", id}, {"userid", uid.toStdString()}, {"assetid", a.id}, {"time", t}, {"value", 700}}});
    }
    FakeTrendView view;
    auto first = std::make_shared<AssetTrendPresenter>(nullptr, &view);
    run(first->refreshFromDB(true));
    EXPECT_EQ(server().arrivedCount("assetline/list"), 1);
    ASSERT_EQ(first->sheets().size(), 6);
    // The sheets run from June at index 0 back to January at index 5, so March is index 3.
    EXPECT_EQ(first->sheets()[3]->totalAsset, 700) << "March from the server's stored value";
    Clock::setFixed(Clock::now().addSecs(3600));
    // A new presenter is held back too, so the time of the last fetch is not kept in the
    // presenter.
    auto second = std::make_shared<AssetTrendPresenter>(nullptr, &view);
    run(second->refreshFromDB(true));
    EXPECT_EQ(server().arrivedCount("assetline/list"), 1) << "within two hours: the table only";
    EXPECT_TRUE(run(second->refreshFromAPI()));
    EXPECT_EQ(server().arrivedCount("assetline/list"), 2);
    // A refused list keeps the table and the gate.
    server().failNext({.path = "assetline/list", .ec = 500, .em = "busy"});
    // After a refusal the row from the earlier list is still in the table and March still shows
    // 700, so old rows must not be deleted before a new list has arrived.
    EXPECT_FALSE(run(second->refreshFromAPI()));
    EXPECT_EQ(AssetSnapshotDao().loadByAsset(uid, a, Clock::nowSeconds()).size(), 1);
    EXPECT_EQ(second->sheets()[3]->totalAsset, 700);
    EXPECT_EQ(view.busy.last(), false);
}

// The server has no snapshots for this user, so an accepted but empty list has to clear this
// user's rows. Rows of other users in the same table must stay, as they may exist nowhere else on
// this device.
TEST_F(AssetTrendPresenterTest, TheServerListReplacesOnlyTheSignedInUsersSnapshots) {
    const Asset a = putAsset(Asset::Cash, 100, at(2024, 1, 2), 100);
    // Another user of this device corrected a month by hand; this user has a stale row.
    AssetSnapshot theirs;
    theirs.dataid = QStringLiteral("b-20240331");
    theirs.userid = QStringLiteral("user-b");
    theirs.assetid = 9001;
    theirs.time = AssetSnapshot::getDataTimeInSec(2024, 3);
    theirs.value = 1234.56;
    // A copy with the same month and value; the user, the account and the id are what set the two
    // rows apart.
    AssetSnapshot stale = theirs;
    stale.dataid = QStringLiteral("mine-old");
    stale.userid = uid;
    stale.assetid = a.id;
    AssetSnapshotDao().saveAll({theirs, stale});

    FakeTrendView view;
    auto p = std::make_shared<AssetTrendPresenter>(nullptr, &view);
    EXPECT_TRUE(run(p->refreshFromAPI()));
    // Looked up by id alone, because a read for the signed-in user wouldn't return another user's
    // row.
    const std::optional<zdb::Row> kept = AssetSnapshotDao().findItemById(theirs.dataid);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->value("value", 0.0), 1234.56);
    EXPECT_FALSE(AssetSnapshotDao().findItemById(stale.dataid)) << "the server has no such row of this user";
}

TEST_F(AssetTrendPresenterTest, AClosedDebtWithoutEndShowsTheTipUntilGotIt) {
    Asset debt = putAsset(Asset::DebtLoan, -300, at(2024, 2, 2), -300, Asset::Debt);
    debt.status = Asset::Finished;
    // Writes the account a second time under the same id, which replaces the open debt with the
    // finished one.
    AssetDao().insertOrReplace(debt);
    FakeTrendView view;
    auto p = std::make_shared<AssetTrendPresenter>(nullptr, &view);
    // The tip depends on the accounts read here, so the load has to come before the checks.
    run(p->refreshFromDB(false));
    EXPECT_TRUE(p->openDebt());
    EXPECT_EQ(p->tipsCode(), 3);
    p->dismissTips();
    // Dismissing takes effect at once, without a reload, and is also kept in the user's stored
    // settings, so it outlasts this presenter.
    EXPECT_EQ(p->tipsCode(), std::nullopt);
    EXPECT_TRUE(KV::getUserBool(QStringLiteral("asset_trend_tipsv4_3")));
}
