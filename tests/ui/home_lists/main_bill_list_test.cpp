/*
 * Checks how the home's bill list follows storage and events, driving MainBillListNotifier
 * directly without a window. CountingSink takes the view's place and tells full reloads (resets)
 * from in-place patches (changes), while rowsOf flattens the grouped data into strings, so order
 * and grouping are compared in one go. The fixture stores five bills over two months and two books
 * and chooses June 2024; loaded() then returns a started notifier with the counters at zero. The
 * event tests look at the result right after send, so they also hold the handling to finish within
 * that call.
 */
#include "bean/bill.h"
#include "bean/billlist/home_page_data_list.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "database/db_provider.h"
#include "logic/billlist/main_bill_list_logic.h"
#include "logic/billlist/main_bill_list_notifier.h"
#include "logic/category/manage_presenter.h"
#include "logic/state/home_refresh_provider.h"
#include "support/test_env.h"
#include "ui/home_shell/home_shell_fixture.h"
#include "utils/database/sqlite_db.h"
#include "utils/events.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace main_bill_list_test_impl {

using namespace main_bill_list_logic;

struct CountingSink : IMainBillListView {
    int resets = 0;
    int changes = 0;
    void onListReset() override { ++resets; }
    void onListChanged() override { ++changes; }
};

// Counted from the local start of the day. The default of noon keeps a bill well away from both
// midnights, so its day is never in doubt.
qint64 at(int year, int month, int day, int hour = 12) {
    return QDate(year, month, day).startOfDay().addSecs(hour * 3600).toSecsSinceEpoch();
}

// The ids of the bill rows and the day keys of the group rows, in list order.
QStringList rowsOf(const HomePageDataList& data) {
    QStringList out;
    for (int i = 0; i < data.size(); ++i) {
        const BillListRow& row = data.item(i);
        if (row.isGroup()) {
            // A group row holds a base pointer, and the cast tells which grouping is in use: 10
            // June becomes "d0610" under days, and June becomes "m06" under months. A group of
            // another kind would add no string.
            if (auto* day = dynamic_cast<const BillGroupDay*>(row.group))
                out << QDateTime::fromSecsSinceEpoch(day->time).date().toString("'d'MMdd");
            else if (auto* month = dynamic_cast<const BillGroupMonth*>(row.group))
                out << QDateTime::fromSecsSinceEpoch(month->time).date().toString("'m'MM");
        } else {
            out << QString::number(row.bill->id);
        }
    }
    return out;
}

} // namespace main_bill_list_test_impl

using namespace main_bill_list_test_impl;

TEST(MainBillListLogic, HeaderCodesByAccountBillsAndReimbursements) {
    struct Case {
        bool signedOut;
        int rows;
        double reimbursable;
        QList<int> codes;
    };
    // Signed out with no rows, the welcome card stands alone even with 12 to reimburse. With rows,
    // the login hint takes the place of the activity and sync entries. The pair 0.01 and -3 pins
    // the reimbursement card to amounts above zero.
    const QList<Case> cases = {
        {true, 0, 0, {kWelcome}},
        {true, 0, 12, {kWelcome}},
        {false, 0, 0, {kTopHeader, kActivity, kSyncEntry, kBudget, kEmpty}},
        {true, 3, 0, {kTopHeader, kLoginHint, kBudget, kWeekly}},
        {true, 3, 5.5, {kTopHeader, kLoginHint, kBudget, kWeekly, kBaoxiao}},
        {false, 4, 0.01, {kTopHeader, kActivity, kSyncEntry, kBudget, kWeekly, kBaoxiao}},
        {false, 4, -3, {kTopHeader, kActivity, kSyncEntry, kBudget, kWeekly}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(headerCodes(c.signedOut, c.rows, c.reimbursable), c.codes)
            << c.signedOut << " " << c.rows << " " << c.reimbursable;
}

TEST(MainBillListLogic, DatesShowOnlyInYearPeriods) {
    EXPECT_TRUE(showDate(DateFilter::newYearFilter(2024)));
    EXPECT_FALSE(showDate(DateFilter::newMonthFilter({.month = 6, .year = 2024})));
    EXPECT_FALSE(showDate(DateFilter::newAllFilter()));
}

class MainBillListTest : public HomeShellTest {
protected:
    // Base setup and sign-in go first, since the current book is read next and the bills carry
    // uid.
    void SetUp() override {
        HomeShellTest::SetUp();
        signIn();
        book = BookManager::instance().getCurrentBookId();
        // Bills 1 and 2 share 3 June at 12:00 and 09:00, which exercises the order inside a day.
        // Bill 4 lies in July and bill 5 in another book, so a June load must leave both out.
        BillDao().saveAll({bill(1, at(2024, 6, 3)), bill(2, at(2024, 6, 3, 9)), bill(3, at(2024, 6, 10)),
                           bill(4, at(2024, 7, 2)), otherBook(5, at(2024, 6, 4))});
        setPeriod(june);
    }
    Bill bill(qint64 id, qint64 time, int type = Bill::Spend) const {
        Bill b;
        b.id = id;
        b.userid = QString::fromStdString(uid);
        b.bookId = book;
        b.type = type;
        b.money = 10;
        b.time = time;
        b.status = Bill::Synced;
        return b;
    }
    Bill otherBook(qint64 id, qint64 time) const {
        Bill b = bill(id, time);
        b.bookId = book + 1000;
        return b;
    }
    static void setPeriod(const DateFilter& f) { home_providers::homeTimeProvider().set(f); }
    static qint64 budgetCount() { return homeBudgetRefreshProvider().value(); }
    // A notifier that has loaded the present period.
    std::unique_ptr<MainBillListNotifier> loaded() {
        // The notifier keeps reporting to the fixture's own sink, so a test clears its counters by
        // assigning to that object, not by replacing it.
        auto n = std::make_unique<MainBillListNotifier>(&sink);
        n->start();
        // waitFor spins an event loop until the coroutine has finished, so the rows are in place
        // on return. The reset counted by this load is wiped on the next line.
        QCoro::waitFor(n->refreshData());
        sink = {};
        return n;
    }

    qint64 book = -1;
    CountingSink sink;
    const DateFilter june = DateFilter::newMonthFilter({.month = 6, .year = 2024});
    const DateFilter july = DateFilter::newMonthFilter({.month = 7, .year = 2024});
};

TEST_F(MainBillListTest, ALoadGroupsThePeriodsBillsOfTheCurrentBookNewestFirst) {
    MainBillListNotifier n(&sink);
    // A notifier that has read nothing is empty too, so isEmpty alone cannot tell "not loaded yet"
    // from "no bills".
    EXPECT_FALSE(n.loaded());
    EXPECT_TRUE(n.isEmpty());
    n.start();
    QCoro::waitFor(n.refreshData());
    EXPECT_TRUE(n.loaded());
    EXPECT_EQ(sink.resets, 1);
    // Both levels run newest first: 10 June before 3 June, and bill 1 at noon before bill 2 at
    // nine.
    EXPECT_EQ(rowsOf(*n.monthData()), (QStringList{"d0610", "3", "d0603", "1", "2"}));
    EXPECT_EQ(n.headerCodes(), (QList<int>{kTopHeader, kActivity, kSyncEntry, kBudget, kWeekly}));
}

TEST_F(MainBillListTest, SingleBillEventsPatchTheListWithoutARead) {
    auto n = loaded();
    // A running expectation: each ++budget below moves it on by one, so an event that refreshed
    // the budget cards twice or not at all would fail at its own line.
    qint64 budget = budgetCount();
    // Nothing reads a bill while the events are applied.
    QStringList reads;
    // The callback sees the SQL run on the shared database and keeps the SELECT statements that
    // name user_bill.
    DBProvider::db().database().setTrace([&reads](const QString& sql) {
        if (sql.startsWith(QLatin1String("SELECT")) && sql.contains(QLatin1String("user_bill"))) reads << sql;
    });

    // Another book or another period: the list stays, the budget cards still reload.
    send(events::billAdd, otherBook(20, at(2024, 6, 5)));
    EXPECT_EQ(budgetCount(), ++budget);
    send(events::billAdd, bill(21, at(2024, 7, 5)));
    EXPECT_EQ(budgetCount(), ++budget);
    EXPECT_EQ(sink.changes, 0);
    EXPECT_EQ(rowsOf(*n->monthData()), (QStringList{"d0610", "3", "d0603", "1", "2"}));

    // Inside: added in place, regrouped, no read.
    send(events::billAdd, bill(22, at(2024, 6, 5)));
    EXPECT_EQ(budgetCount(), ++budget);
    EXPECT_EQ(sink.changes, 1);
    EXPECT_EQ(sink.resets, 0);
    // Bill 22 falls on a day without bills so far, so a new group opens between the two existing
    // ones.
    EXPECT_EQ(rowsOf(*n->monthData()), (QStringList{"d0610", "3", "d0605", "22", "d0603", "1", "2"}));

    // An edit out of the period stays, regrouped by its new time; a bill edited in from outside
    // is not added.
    send(events::billEdit, bill(3, at(2024, 7, 20)));
    EXPECT_EQ(rowsOf(*n->monthData()), (QStringList{"d0720", "3", "d0605", "22", "d0603", "1", "2"}));
    send(events::billEdit, bill(4, at(2024, 6, 20)));
    EXPECT_EQ(rowsOf(*n->monthData()), (QStringList{"d0720", "3", "d0605", "22", "d0603", "1", "2"}));
    // One refresh for each of the two edits, including the one that left the rows as they were.
    EXPECT_EQ(budgetCount(), budget += 2);

    // A delete without a bill does nothing; a delete in the period removes it.
    const int changes = sink.changes;
    // A default Bill is ignored altogether, unlike the empty optional in the next test, which
    // makes the list read its period again.
    send(events::billDelete, Bill());
    EXPECT_EQ(budgetCount(), budget);
    EXPECT_EQ(sink.changes, changes);
    send(events::billDelete, bill(22, at(2024, 6, 5)));
    EXPECT_EQ(rowsOf(*n->monthData()), (QStringList{"d0720", "3", "d0603", "1", "2"}));
    EXPECT_EQ(budgetCount(), ++budget);
    EXPECT_EQ(sink.resets, 0);
    // Taken off before reads goes out of scope, since the callback holds a reference to it.
    DBProvider::db().database().setTrace({});
    EXPECT_TRUE(reads.isEmpty()) << reads.join('\n').toStdString();
}

TEST_F(MainBillListTest, SyncBookAndPeriodEventsReloadOnce) {
    auto n = loaded();
    // The payload decides: {0} and an empty list leave the rows alone, while {3} reads the period
    // again. {1, 0, 1} further down reads nothing either.
    send(events::billOnSyncSuccess, QList<int>{0});
    send(events::billOnSyncSuccess, QList<int>{});
    EXPECT_EQ(sink.resets, 0);
    send(events::billOnSyncSuccess, QList<int>{3});
    EXPECT_EQ(sink.resets, 1);

    // A run that only marked pushed bills synced clears their marks and reads nothing.
    Bill waiting = bill(30, at(2024, 6, 7));
    waiting.status = Bill::Changed;
    send(events::billAdd, waiting);
    // Adding the waiting bill counted as a change, so the counters start over before the two
    // events under test.
    sink = {};
    // No row has the id 999, and it is passed over. The two events together give a single change.
    send(events::billSyncMarked, QList<qint64>{30, 999});
    send(events::billOnSyncSuccess, QList<int>{1, 0, 1});
    EXPECT_EQ(sink.resets, 0);
    EXPECT_EQ(sink.changes, 1);
    int status = -1;
    // Bill 30 was sent as an event but never saved to the database, so a fresh read would have
    // lost it. Finding it here as Synced shows that the row in memory was patched.
    n->monthData()->billList->forEachBill([&](const Bill& b) {
        if (b.id == 30) status = b.status;
    });
    EXPECT_EQ(status, Bill::Synced);

    // The book switch goes back to the book's default period (the present month), read once.
    sink = {};
    send(events::bookSwitch);
    // A period change reloads the list by itself, so a count of one shows that the book switch
    // adds no second read to it.
    EXPECT_EQ(sink.resets, 1);
    EXPECT_TRUE(n->monthData()->dateFilter.isThisMonth());

    for (const auto* key : {&events::moneyColorSwitch, &events::billMainRefreshLocal}) {
        sink = {};
        send(*key);
        EXPECT_EQ(sink.resets, 1) << key->name;
    }
    // A batch operation names no bill: the period is read again.
    for (const auto* key : {&events::billEdit, &events::billDelete}) {
        sink = {};
        send(*key, std::optional<Bill>());
        EXPECT_EQ(sink.resets, 1) << key->name;
    }
    sink = {};
    // This event asks for a redraw of the rows at hand: one change and no reset.
    send(events::billMainRefreshUi);
    EXPECT_EQ(sink.resets, 0);
    EXPECT_EQ(sink.changes, 1);
}

TEST_F(MainBillListTest, AYearPeriodGroupsByMonth) {
    auto n = loaded();
    sink = {};
    setPeriod(DateFilter::newYearFilter(2024));
    // The notifier follows the period provider, so the reload comes without a call to refreshData
    // and is over when set returns.
    EXPECT_EQ(sink.resets, 1);
    // The year takes in July's bill 4 as well. Inside a month the order runs across days: 10 June,
    // then 3 June at noon, then at nine.
    EXPECT_EQ(rowsOf(*n->monthData()), (QStringList{"m07", "4", "m06", "3", "1", "2"}));
}

TEST_F(MainBillListTest, AResultForAPeriodNoLongerChosenIsDropped) {
    auto n = loaded();
    // Read for June, then handed over once July is chosen, as when a slow load ends after the user
    // has moved on. The notifier has to compare the data's period with the chosen one, or June's
    // rows would replace July's.
    const std::shared_ptr<HomePageDataList> juneData = RangeBillListPresenterImpl::readFromDB(june);
    setPeriod(july);
    ASSERT_EQ(rowsOf(*n->monthData()), (QStringList{"d0702", "4"}));
    sink = {};
    n->onGetData(juneData);
    EXPECT_EQ(sink.resets, 0);
    EXPECT_EQ(rowsOf(*n->monthData()), (QStringList{"d0702", "4"}));
}

TEST_F(MainBillListTest, AfterStopNoEventOrResultReachesTheList) {
    auto n = loaded();
    // Cuts off both sources, the bill events and the period provider, but the rows of the last
    // load stay readable.
    n->stop();
    send(events::billAdd, bill(30, at(2024, 6, 5)));
    setPeriod(july);
    EXPECT_EQ(sink.resets + sink.changes, 0);
    EXPECT_EQ(rowsOf(*n->monthData()), (QStringList{"d0610", "3", "d0603", "1", "2"}));
}

TEST_F(MainBillListTest, SignedOutWithNoBillsShowsOnlyTheWelcomeCard) {
    // Undoes the fixture's sign-in. The period has to be empty as well, because a signed-out
    // account with rows gets the login hint and cards instead of the welcome card.
    AccountManager::instance().resetForTest();
    setPeriod(DateFilter::newMonthFilter({.month = 1, .year = 2020}));
    auto n = loaded();
    EXPECT_TRUE(n->isEmpty());
    EXPECT_EQ(n->headerCodes(), QList<int>{kWelcome});
}

TEST_F(MainBillListTest, BillsOfABookWhoseCategoriesAreNotStoredShowThemOnceTheyArrive) {
    // The book's tree as the server holds it; this device has not stored it (a new or imported book).
    const QList<QList<Category>> trees = QCoro::waitFor(ManagePresenter().refresh(book, -1));
    // Guards trees[0] on the next line; value(0) gives an empty list when there are no trees at
    // all.
    ASSERT_FALSE(trees.value(0).isEmpty());
    const Category food = trees[0].first();
    // Empties the device's categories, including anything the refresh above stored, while the
    // server keeps its tree.
    CategoryDao().deleteAll();
    Bill b = bill(9, at(2024, 6, 12));
    b.cateid = food.id;
    BillDao().saveAll({b});

    int updates = 0;
    // The listener counts into a local variable, so its token is needed to remove it before the
    // test ends.
    const auto token = listen(events::categoryUpdate, [&](int) { ++updates; });
    MainBillListNotifier n(&sink);
    n.start();
    QCoro::waitFor(n.refreshData());
    // Fetches the data anew at each poll, because a reload may have replaced it, and the shared
    // pointer keeps it alive during the scan. An empty string means that bill 9 is absent or has
    // no category yet.
    const auto categoryOf9 = [&]() -> QString {
        const std::shared_ptr<const HomePageDataList> data = n.monthData();
        for (int i = 0; data && i < data->size(); ++i) {
            const BillListRow& row = data->item(i);
            if (!row.isGroup() && row.bill->id == 9 && row.bill->category) return row.bill->category->name.value_or("");
        }
        return {};
    };
    // The fallbacks differ, "" on one side and "?" on the other, so a category without a name
    // cannot pass as a match.
    EXPECT_TRUE(testenv::waitUntil([&] { return categoryOf9() == food.name.value_or("?"); }))
        << "the list read again once the tree was stored";
    unlisten(events::categoryUpdate, token);
    EXPECT_GE(updates, 1);
}
