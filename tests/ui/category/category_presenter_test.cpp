/*
 * Runs ManagePresenter and CategoryDao against a test server whose store the tests can edit
 * directly, and compares what a call returned with what the local tables hold and what the last
 * request carried. Most tests sign in, refresh a book so that the server's tree is also stored
 * locally, change one side, and call the presenter again. Where the age of a refresh stamp
 * matters, the clock is set to a fixed time first. Events are checked through a recorder that
 * starts listening after the setup calls, so that only the step under test is counted.
 */
#include "bean/bill.h"
#include "bean/book.h"
#include "bill_store.h"
#include "category_fixture.h"
#include "core/global/configs.h"
#include "core/network/api/book_api.h"
#include "database/bill_dao.h"
#include "database/book_dao.h"
#include "generated/s.h"
#include "logic/category/manage_presenter.h"
#include "standin_store.h"
#include "support/test_env.h"
#include "ui/category/category_manage_logic.h"
#include "utils/events.h"
#include "utils/kv.h"
#include "utils/time_gates.h"
#include "utils/time_stamps.h"

#include <mutex>

namespace category_presenter_test {

using Json = nlohmann::ordered_json;

// Runs SQL on the stand-in's own store.
void serverExec(testsupport::StandinSession& st, const std::string& sql) {
    // The guard lasts to the end of the function, so the statement runs while this thread holds
    // the store's mutex, and whatever else takes that mutex has to wait for it.
    std::lock_guard lock(st.server().store().mutex());
    st.server().store().exec(sql);
}

// Reads the top level only; sub-categories need a second call on subList. A row without a name
// appears as "?", so it still counts when order or length is compared.
QStringList treeNames(const QList<Category>& list) {
    QStringList out;
    for (const Category& c : list)
        out << c.name.value_or("?");
    return out;
}

// The local rows of a book and type, whoever owns them.
int localRows(qint64 bookId, int type) { return int(CategoryDao().listAll({"bookid", "type"}, {bookId, type}).size()); }

// Gives a bill in the server's JSON form. putLocalBill parses the same object, so a bill placed on
// both sides with the same arguments agrees in all its fields. The id is a string here while
// BillDao looks it up as a number: "2" on the server and 2 in the local table are one bill.
Json serverBill(const std::string& id, const QString& uid, qint64 bookId, qint64 cateId, int status = 1) {
    return Json{{"id", id},
                {"userid", uid.toStdString()},
                {"bookid", bookId},
                {"type", 0},
                {"money", 5},
                {"status", status},
                {"cateid", cateId},
                {"time", 1'700'000'000},
                {"createtime", 1'700'000'000},
                {"updatetime", 1'700'000'000},
                {"assetid", -1}};
}

// A failed ASSERT_TRUE returns from this helper alone. The calling test then runs on without the
// row, with the failure already recorded.
void putLocalBill(qint64 id, const QString& uid, qint64 bookId, qint64 cateId, int status) {
    std::optional<Bill> b = Bill::fromJson(serverBill(std::to_string(id), uid, bookId, cateId, status));
    ASSERT_TRUE(b);
    BillDao().insertOrReplace(*b);
}

// Records events for as long as it lives, so it has to be built after any setup whose events
// should not count. The lambdas capture `this`, which ties the object to the place where it was
// made: a copy would not be the one that hears.
struct Heard {
    QList<int> updates, reorders;
    QList<QList<qint64>> deletes;
    int billRefresh = 0;
    EventBus::Token t1, t2, t3, t4;
    Heard() {
        t1 = listen(events::categoryUpdate, [this](int t) { updates << t; });
        t2 = listen(events::categoryReorder, [this](int t) { reorders << t; });
        t3 = listen(events::categoryDelete, [this](const QList<qint64>& v) { deletes << v; });
        t4 = listen(events::billMainRefreshLocal, [this] { ++billRefresh; });
    }
    // The listeners are taken off in the destructor's body, which runs before the lists are
    // destroyed, so a later event cannot write into dead fields.
    ~Heard() {
        unlisten(events::categoryUpdate, t1);
        unlisten(events::categoryReorder, t2);
        unlisten(events::categoryDelete, t3);
        unlisten(events::billMainRefreshLocal, t4);
    }
};

// Refreshes the spend tree while the local rows `removed` are deleted here, one while each of
// the first removed.size() trees is on its way (each held 200 ms).
QList<QList<Category>> refreshCrossingRemovals(testsupport::StandinSession& st, ManagePresenter& p,
                                               const QList<qint64>& removed) {
    // Starts the arrival count from zero, so that the loop below can wait for exactly i + 1
    // requests.
    st.server().clearRequests();
    // Delays only as many answers as there are removals. A tree asked for after those comes back
    // without the delay and has no removal to cross.
    st.server().failNext({.path = "category/listv2", .delayMs = 200, .times = int(removed.size())});
    QList<QList<Category>> shown;
    // The lambda is kept in a named variable because the coroutine reaches its captures through
    // the lambda object. A temporary would be gone by the time the coroutine resumes.
    auto refresh = [&]() -> QCoro::Task<void> { shown = co_await p.refresh(-1, 0); };
    // A QCoro task starts running at the call, so the first request is already being sent when the
    // loop begins to wait.
    QCoro::Task<void> running = refresh();
    for (int i = 0; i < removed.size(); ++i) {
        // Waits for the request to arrive, not for its answer. The removal then falls into the 200
        // ms during which that tree is held back, which makes the tree older than the write.
        EXPECT_TRUE(testenv::waitUntil([&] { return st.server().arrivedCount("category/listv2") == i + 1; }));
        p.removeLocally(removed[i], -1, std::nullopt);
    }
    // Runs the event loop until the refresh has finished, repeats included. `shown` holds nothing
    // before that.
    QCoro::waitFor(std::move(running));
    return shown;
}

} // namespace category_presenter_test

using namespace category_presenter_test;

// With nobody signed in, the request carries an empty uid while the rows are stored under u10001,
// the id that ownerId() gives. Both must hold, or loadList could not find what the refresh has
// just stored.
TEST_F(CategoryTest, SignedOutTheBuiltInBookBelongsToTheDeviceOwner) {
    ManagePresenter p;
    EXPECT_EQ(BasePresenter::ownerId(), "u10001");
    const auto result = run(p.refresh(-1, -1));
    ASSERT_EQ(result.size(), 2);
    EXPECT_FALSE(result[0].isEmpty());
    EXPECT_FALSE(result[1].isEmpty());
    const auto sent = standin.server().lastRequest("category/listv2");
    ASSERT_TRUE(sent);
    ASSERT_TRUE(sent->field("uid"));
    EXPECT_EQ(*sent->field("uid"), "");
    // Type -1 means both types in one request, which is expressed by leaving the field out. The
    // answer is still split by type: index 0 is spend, index 1 income.
    EXPECT_FALSE(sent->field("t"));

    const QList<Category> spend = p.loadList(-1, 0);
    EXPECT_EQ(treeNames(spend), treeNames(result[0]));
    for (const Category& c : spend)
        EXPECT_EQ(c.userid, QString("u10001"));
    // A signed-in user has a book -1 of its own: the device owner's rows are not theirs.
    Session::setUserIdForTest("u5");
    EXPECT_TRUE(p.loadList(-1, 0).isEmpty());
}

TEST_F(CategoryTest, RefreshReplacesOnlyTheTypesThatCameBack) {
    signIn();
    ManagePresenter p;
    Clock::setFixedMs(1'765'000'000'000);
    // Local rows of both types, of which the server knows nothing.
    p.saveList({cate(900, "Stale spend", 0, -1, uid)}, 0, true);
    p.saveList({cate(901, "Kept income", 1, -1, uid)}, 1, true);
    serverExec(standin, "DELETE FROM categories WHERE type=1");
    // The tree is seeded at the first call, so ask once before emptying income.
    run(p.refresh(-1, 0));
    p.saveList({cate(901, "Kept income", 1, -1, uid)}, 1, true);
    serverExec(standin, "DELETE FROM categories WHERE type=1");
    // Only spend has been refreshed up to here, so only spend has a stamp, and the fixed clock
    // makes its age zero.
    EXPECT_FALSE(ManagePresenter::needRefresh(-1, 0));
    EXPECT_TRUE(ManagePresenter::needRefresh(-1, 1));

    // Spend comes back filled and replaces its rows, so "Stale spend" goes. Income comes back
    // empty, which must not be taken as an order to clear it, so "Kept income" stays.
    const auto result = run(p.refresh(-1, -1));
    EXPECT_TRUE(result[1].isEmpty());
    EXPECT_EQ(treeNames(p.loadList(-1, 0)), treeNames(result[0]));
    EXPECT_FALSE(treeNames(p.loadList(-1, 0)).contains("Stale spend"));
    EXPECT_EQ(treeNames(p.loadList(-1, 1)), QStringList{"Kept income"});
    EXPECT_FALSE(ManagePresenter::needRefresh(-1, 1)) << "both stamps are written";
    EXPECT_TRUE(testsupport::services().calls.contains("shortcuts.bookChanged"));
}

// A tree asked for before a local write may undo it: it is asked for again, and never stored
// over the write.
TEST_F(CategoryTest, ATreeThatCrossesALocalWriteIsAskedForAgain) {
    signIn();
    ManagePresenter p;
    const QStringList server = treeNames(run(p.refresh(-1, 0))[0]);
    p.saveList({cate(900, "Deleted meanwhile", 0, -1, uid)}, 0, false);
    // Row 900 exists only locally, and its deletion is the write that crosses the first tree. That
    // tree is dropped and a second request goes out with no delay and no removal, hence two
    // arrivals and the server's own list as the result.
    const auto result = refreshCrossingRemovals(standin, p, {900});
    EXPECT_EQ(arrived("category/listv2"), 2);
    EXPECT_EQ(treeNames(result[0]), server);
    EXPECT_EQ(treeNames(p.loadList(-1, 0)), server);
}

// Three removals spoil three trees in turn: the first crosses the loss of 910, the second that of
// 911, the third that of 912. The refresh then gives up and returns two empty lists. Row 901 is
// unknown to the server, so storing any of those trees would have removed it.
TEST_F(CategoryTest, ATreeThatKeepsCrossingLocalWritesIsNeverStored) {
    signIn();
    ManagePresenter p;
    run(p.refresh(-1, 0));
    p.saveList({cate(901, "Only here", 0, -1, uid), cate(910, "a", 0, -1, uid), cate(911, "b", 0, -1, uid),
                cate(912, "c", 0, -1, uid)},
               0, false);
    const auto result = refreshCrossingRemovals(standin, p, {910, 911, 912});
    EXPECT_EQ(arrived("category/listv2"), 3) << "three tries, then the stored rows are kept";
    EXPECT_TRUE(result[0].isEmpty() && result[1].isEmpty());
    EXPECT_TRUE(CategoryDao().findById(901)) << "no tree older than the writes replaced the rows";
}

TEST_F(CategoryTest, AnEmptyAnswerChangesNoRowButWritesTheStamp) {
    signIn();
    ManagePresenter p;
    run(p.refresh(-1, 0)); // seeds the server's tree
    serverExec(standin, "DELETE FROM categories");
    // Drops the stamp that the seeding refresh wrote. Without this the last check would pass on
    // the old stamp and say nothing about the empty answer.
    KV::removeUser(KVKeys::getCategoryRefreshTime(-1, 0));
    const QStringList before = treeNames(p.loadList(-1, 0));
    const auto result = run(p.refresh(-1, 0));
    EXPECT_TRUE(result[0].isEmpty() && result[1].isEmpty());
    EXPECT_EQ(treeNames(p.loadList(-1, 0)), before);
    EXPECT_FALSE(ManagePresenter::needRefresh(-1, 0));
}

// A refusal and an empty answer both come back as two empty lists, and the stamp tells them apart.
// An empty answer counts as a refresh done; after a refusal the tree stays due.
TEST_F(CategoryTest, ARefusedRefreshStoresNothingAndWritesNoStamp) {
    signIn();
    ManagePresenter p;
    const auto result = run(p.refresh(4242, 0)); // a book the user cannot use
    EXPECT_TRUE(result[0].isEmpty() && result[1].isEmpty());
    EXPECT_TRUE(ManagePresenter::needRefresh(4242, 0));
}

// The rows of a real book are shared by its members, so the whole type is cleared whatever user id
// the rows carry. Under book -1 several users each keep a tree of their own on the same device,
// and clearing without the owner would wipe another account's categories.
TEST_F(CategoryTest, ARealBookRefreshClearsEveryOwnersRowsOfTheTypeBookMinusOneOnlyTheOwners) {
    signIn();
    const qint64 bookId = newBook();
    ASSERT_GT(bookId, 0);
    ManagePresenter p;
    p.saveList({cate(800, "Old income of another", 1, bookId, "someone")}, 1, false);
    p.saveList({cate(801, "Old spend", 0, bookId, "someone")}, 0, false);
    const auto result = run(p.refresh(bookId, 1));
    ASSERT_FALSE(result[1].isEmpty());
    EXPECT_TRUE(result[0].isEmpty());
    EXPECT_FALSE(CategoryDao().findById(800)) << "income rows of every owner go";
    EXPECT_TRUE(CategoryDao().findById(801)) << "spend is not touched";
    EXPECT_EQ(treeNames(p.loadList(bookId, 1)), treeNames(result[1]));

    // Book -1: another owner's income rows stay.
    p.saveList({cate(810, "Other owner's", 1, -1, "u777")}, 1, false);
    // Row 810 has the same book and type as the rows being replaced, so its owner, u777, is all
    // that keeps it.
    run(p.refresh(-1, 1));
    EXPECT_TRUE(CategoryDao().findById(810));
    EXPECT_FALSE(p.loadList(-1, 1).isEmpty());
}

TEST_F(CategoryTest, TheRefreshGateAndRule) {
    Session::setUserIdForTest("u1");
    Clock::setFixedMs(1'765'000'000'000);
    // The key joins book id and type, here book 12 and spend. Income of the same book has a key of
    // its own and gets no stamp in this test.
    gateStamp(gates::categories, "12_0");
    // The limit is a strict "more than": 86,400,000 ms (one day) after the stamp the tree is not
    // due, one millisecond later it is. With two members an age of one hour is already enough.
    // With one member the same hour is not, unless the call is forced.
    struct Case {
        qint64 later;
        int members;
        bool forced;
        bool due;
    } cases[] = {
        {86'400'000, 1, false, false}, {86'400'001, 1, false, true}, {3'600'000, 2, false, true},
        {3'600'000, 1, false, false},  {3'600'000, 1, true, true},
    };
    for (const Case& c : cases) {
        // Counts each case from the time of the stamp, so the cases do not add up and their order
        // does not matter.
        Clock::setFixedMs(1'765'000'000'000 + c.later);
        EXPECT_EQ(ManagePresenter::refreshDue(c.forced, c.members, 12, 0), c.due)
            << c.later << " members " << c.members << " forced " << c.forced;
    }
    Clock::setFixedMs(1'765'000'000'000 + 86'400'000);
    EXPECT_FALSE(ManagePresenter::needRefresh(12, 0));
    EXPECT_TRUE(ManagePresenter::needRefresh(12, 1)) << "never stamped";
    Session::setUserIdForTest("u2");
    EXPECT_TRUE(ManagePresenter::needRefresh(12, 0)) << "stamps are per user";
}

// A row without an id is stopped at each way in that is tried here. fromJson refuses it, a parent
// drops it from its sub-list and is itself kept, insertOrReplace returns false, and the two bulk
// saves skip it and still store the rows beside it.
TEST_F(CategoryTest, ANullIdCategoryIsNeverStored) {
    EXPECT_FALSE(Category::fromJson(Json::parse(R"({"id":null,"name":"x","type":0})")));
    const auto parent = Category::fromJson(Json::parse(
        R"({"id":5,"name":"p","type":0,"sublist":[{"id":null,"name":"s","type":0,"parentid":5,"level":2}]})"));
    ASSERT_TRUE(parent);
    EXPECT_EQ(parent->getSubListCount(), 0);

    CategoryDao dao;
    Category noId("ghost", 0);
    Category kept = cate(7, "kept", 0, -1, "u10001");
    EXPECT_FALSE(dao.insertOrReplace(noId));
    dao.saveAll({noId, kept});
    // The ghost names parent 8 and level 2 correctly, so only the lack of an id can keep it out.
    Category withGhost = cate(8, "parent", 0, -1, "u10001");
    Category ghostSub("ghost sub", 0);
    ghostSub.parentId = 8;
    ghostSub.level = 2;
    withGhost.subList = QList<Category>{ghostSub};
    dao.saveNewList("u10001", {withGhost}, 0, false);
    QStringList all;
    for (const Category& c : dao.listAll())
        all << c.name.value_or("?");
    // Sorted so that the comparison does not depend on the order in which listAll returns the
    // rows.
    all.sort();
    EXPECT_EQ(all, (QStringList{"kept", "parent"}));
}

// loadSubList gets nothing but a parent id, and the rule depends on that parent's book. In book 12
// the user is "member" while the rows belong to "owner", so a filter by user would return nothing.
// In book -1 "Stray" names the right parent but has another owner, and has to stay out.
TEST_F(CategoryTest, SubListsOfARealBookAreReadByParentAloneOfBookMinusOneByOwner) {
    Session::setUserIdForTest("member");
    ManagePresenter p;
    // A shared book's rows carry its owner's id.
    Category parent = cate(20, "Food", 0, 12, "owner");
    // Lunch is given first with 1 as its last argument, Tea second with 0. Tea is read back first,
    // so the order of saving is not what counts.
    parent.subList = QList<Category>{cate(22, "Lunch", 0, 12, "owner", 20, 1), cate(21, "Tea", 0, 12, "owner", 20, 0)};
    p.saveList({parent}, 0, true);
    EXPECT_EQ(treeNames(p.loadSubList(20)), (QStringList{"Tea", "Lunch"}));

    Category mine = cate(30, "Mine", 0, -1, "member");
    mine.subList = QList<Category>{cate(31, "A", 0, -1, "member", 30)};
    p.saveList({mine}, 0, true);
    CategoryDao().insertOrReplace(cate(32, "Stray", 0, -1, "someone else", 30));
    EXPECT_EQ(treeNames(p.loadSubList(30)), QStringList{"A"});
}

TEST_F(CategoryTest, ASubCategoryWhoseParentIsMissingIsNotShown) {
    ManagePresenter p;
    CategoryDao().saveAll({cate(1, "Top", 0, -1, "u10001"), cate(2, "Orphan", 0, -1, "u10001", 99),
                           cate(3, "Child", 0, -1, "u10001", 1)});
    // "Orphan" names parent 99, which has no row. It is left out instead of being raised to the
    // top level, where it would pass for a category of its own.
    const QList<Category> tree = p.loadList(-1, 0);
    ASSERT_EQ(treeNames(tree), QStringList{"Top"});
    EXPECT_EQ(treeNames(*tree.first().subList), QStringList{"Child"});
}

TEST_F(CategoryTest, TheDeletionCheckCountsUnpushedLocalBills) {
    signIn();
    ManagePresenter p;
    const auto tree = run(p.refresh(-1, 0));
    // The index relies on the order of the tree the server seeds, so the name is checked before
    // the id is used.
    const Category shopping = tree[0][1];
    ASSERT_EQ(shopping.name, QString("Shopping"));
    const qint64 id = *shopping.id;

    auto check = run(p.deleteCheck(id));
    ASSERT_TRUE(check);
    EXPECT_EQ(check->count, 0);
    EXPECT_EQ(check->other, 0);

    putLocalBill(1, uid, -1, id, Bill::Changed); // not yet pushed
    putLocalBill(2, uid, -1, id, Bill::Deleted); // marked deleted
    putLocalBill(3, "u-other", -1, id, Bill::Changed);
    putLocalBill(4, "", -1, id, Bill::Changed); // made while signed out
    check = run(p.deleteCheck(id));
    ASSERT_TRUE(check);
    // Counted are bill 1, the user's own and not yet pushed, and bill 4, which has no owner. Bill
    // 2 is marked deleted and bill 3 is another user's. The server knows none of the four, so the
    // 2 comes from the local table alone.
    EXPECT_EQ(check->count, 2);

    // The server's count wins when larger.
    for (int i = 0; i < 3; ++i)
        standin::putBill(standin.server().store(), uid.toStdString(),
                         serverBill(std::to_string(7000 + i), uid, -1, id));
    // Three bills on the server against two here give 3, not 5: the larger count is taken and the
    // two are not added, since a pushed bill is known on both sides.
    EXPECT_EQ(run(p.deleteCheck(id))->count, 3);

    EXPECT_FALSE(run(p.deleteCheck(987654))) << "a refused check gives none";
}

TEST_F(CategoryTest, DeletingMovesTheLocalBillsInOneStep) {
    signIn();
    ManagePresenter p;
    const auto tree = run(p.refresh(-1, 0));
    const qint64 shopping = *tree[0][1].id;
    const qint64 travel = *tree[0][3].id;
    // Bill 1 exists only here, while bill 2 is also put on the server. The server can move just
    // the second, so bill 1 shows that the local table is updated on its own account.
    putLocalBill(1, uid, -1, shopping, Bill::Changed);
    putLocalBill(2, uid, -1, shopping, Bill::Synced);
    standin::putBill(standin.server().store(), uid.toStdString(), serverBill("2", uid, -1, shopping));
    Heard heard;

    // Bills use it and no replacement is given: the server keeps it, the failure is said.
    EXPECT_FALSE(run(p.deleteCategory(shopping, -1)));
    EXPECT_TRUE(toasts().contains(S::of().common_error_failed()));
    EXPECT_TRUE(CategoryDao().findById(shopping));
    EXPECT_EQ(heard.billRefresh, 0);

    EXPECT_TRUE(run(p.deleteCategory(shopping, travel)));
    EXPECT_FALSE(CategoryDao().findById(shopping));
    for (qint64 id : {1, 2}) {
        const auto b = BillDao().findById(id);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->cateid, travel) << id;
    }
    // The move must leave the status as it was. Changed marks a bill that still has to be pushed,
    // and without it the server would not learn of bill 1 and its new category.
    EXPECT_EQ(BillDao().findById(1)->status, int(Bill::Changed));
    EXPECT_EQ(standin::findBill(standin.server().store(), "2")->bill["cateid"], travel);
    EXPECT_EQ(heard.billRefresh, 1);

    // Accepted while the row was already gone: the bills still move.
    const qint64 traffic = *tree[0][2].subList->first().id;
    // `traffic` holds the id of the first sub-category of the third spend category. Its row is
    // removed first, so the move of the bills cannot depend on finding the category in the local
    // table.
    CategoryDao().remove(traffic);
    putLocalBill(5, uid, -1, traffic, Bill::Changed);
    EXPECT_TRUE(run(p.deleteCategory(traffic, -1)));
    // No replacement was named, so the bill falls back to category -1. The server agrees to the
    // deletion because bill 5 was never put there and nothing uses the category on its side.
    EXPECT_EQ(BillDao().findById(5)->cateid, -1);
    EXPECT_EQ(heard.billRefresh, 2);
}

TEST_F(CategoryTest, SubmittingASubCategoryTakesItsParentsBookAndType) {
    signIn();
    const qint64 bookId = newBook();
    ASSERT_GT(bookId, 0);
    ManagePresenter p;
    const auto tree = run(p.refresh(bookId, -1));
    const Category salary = tree[1].first();
    Heard heard;
    // As the manager's "Add Subcategory" sends it: no book, type 0.
    EXPECT_TRUE(run(p.submit(std::nullopt, *salary.id, -1, "Overtime", std::nullopt, 0)));
    const auto sent = standin.server().lastRequest("category/submitv2");
    ASSERT_TRUE(sent);
    EXPECT_FALSE(sent->field("bookid"));
    EXPECT_FALSE(sent->field("icon"));
    EXPECT_EQ(*sent->field("t"), "0");
    EXPECT_EQ(*sent->field("parentid"), std::to_string(*salary.id));
    // The request carried type 0, yet the event says 1 and the row lands under Salary in the
    // income tree of bookId. Both therefore come from the parent, not from the arguments of the
    // call.
    EXPECT_EQ(heard.updates, QList<int>{1});
    const QList<Category> income = p.loadList(bookId, 1);
    ASSERT_EQ(income.first().id, salary.id);
    EXPECT_EQ(treeNames(*income.first().subList), QStringList{"Overtime"});

    // Editing keeps the row.
    const qint64 newId = *income.first().subList->first().id;
    // A real id in the third place edits that row, where -1 adds a new one. The parent is passed
    // as -1 here, and the last check of the test still finds the row under Salary: an edit does
    // not move it.
    EXPECT_TRUE(run(p.submit(bookId, -1, newId, "Extra hours", QString("cateic_gongzi.png"), 1)));
    EXPECT_EQ(CategoryDao().findById(newId)->name, QString("Extra hours"));
    EXPECT_EQ(CategoryDao().findById(newId)->icon, QString("cateic_gongzi.png"));

    // Several at once under the parent; a repeat comes back as such.
    CategoryIcon a, b;
    a.name = "Overtime";
    a.icon = "ic_a.png";
    b.name = "Tips";
    b.icon = "ic_b.png";
    CategoryIcon c = b;
    c.name = "Extra hours";
    // "Overtime" is free again because the edit above renamed that row to "Extra hours". So a and
    // b are new and only c repeats. A repeat does not spoil the call: the others are stored and it
    // is handed back.
    const auto multi = run(p.submitMultiple(std::nullopt, *salary.id, {a, b, c}, 0));
    EXPECT_TRUE(multi.stored);
    ASSERT_TRUE(multi.repeats);
    ASSERT_EQ(multi.repeats->size(), 1);
    EXPECT_EQ(multi.repeats->first().name, QString("Extra hours"));
    EXPECT_EQ(heard.reorders, QList<int>{0});
    EXPECT_EQ(treeNames(*p.loadList(bookId, 1).first().subList), (QStringList{"Extra hours", "Overtime", "Tips"}));
}

TEST_F(CategoryTest, ReorderingWritesThePositions) {
    signIn();
    ManagePresenter p;
    run(p.refresh(-1, 1));
    QList<Category> list = p.loadList(-1, 1); // Salary, Bonus, Investment, Other
    ASSERT_GE(list.size(), 3);
    // Give the first a sub-category to see it kept.
    ASSERT_TRUE(run(p.submit(std::nullopt, *list[0].id, -1, "Sub", std::nullopt, 0)));
    list = p.loadList(-1, 1);
    // Turns the order A, B, C into C, A, B; mid(3) keeps the remaining categories behind them.
    QList<Category> order{list[2], list[0], list[1]};
    order += list.mid(3);
    Heard heard;
    ASSERT_TRUE(run(p.reOrder(order, 1, true)));
    const auto sent = standin.server().lastRequest("category/reorder2");
    ASSERT_TRUE(sent);
    // `v` is a JSON array of ids in the new order. The place in that array becomes the row's sort
    // value, counted from 0.
    EXPECT_EQ(Json::parse(*sent->field("v")).at(0).get<qint64>(), *list[2].id);
    EXPECT_EQ(Json::parse(*sent->field("v")).at(1).get<qint64>(), *list[0].id);
    EXPECT_EQ(Json::parse(*sent->field("v")).at(2).get<qint64>(), *list[1].id);
    const QList<Category> back = p.loadList(-1, 1);
    EXPECT_EQ(treeNames(back).mid(0, 3), (QStringList{*list[2].name, *list[0].name, *list[1].name}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(back[i].sort, i);
    EXPECT_EQ(back[1].getSubListCount(), 1) << "sub-categories stay";
    EXPECT_EQ(heard.reorders, QList<int>{1});

    // Sorting sub-categories writes only those rows.
    ASSERT_TRUE(run(p.submit(std::nullopt, *list[0].id, -1, "Sub2", std::nullopt, 0)));
    QList<Category> subs = p.loadSubList(*list[0].id);
    ASSERT_EQ(treeNames(subs), (QStringList{"Sub", "Sub2"}));
    std::swap(subs[0], subs[1]);
    ASSERT_TRUE(run(p.reOrder(subs, 1, false)));
    EXPECT_EQ(treeNames(p.loadSubList(*list[0].id)), (QStringList{"Sub2", "Sub"}));
    // The two sub-categories have just been sorted as well. If that write reached the first level,
    // it would upset the positions 0, 1 and 2 stored above.
    const QList<Category> after = p.loadList(-1, 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(after[i].sort, i);
}

TEST_F(CategoryTest, LevelChangesAndMovesAreWrittenAndAnnounced) {
    signIn();
    ManagePresenter p;
    const auto tree = run(p.refresh(-1, 0));
    const Category food = tree[0][0];
    const Category shopping = tree[0][1];
    const Category traffic = tree[0][2];
    Heard heard;
    // Given a parent, changeLevel puts a first-level category under it; given -1, it raises the
    // category again. Shopping goes from the top level to Food, then to Traffic, then back to the
    // top.
    auto moved = run(p.changeLevel(*shopping.id, *food.id));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->parentId, food.id);
    EXPECT_EQ(CategoryDao().findById(*shopping.id)->level, 2);
    auto sub = run(p.moveSubCategory(*shopping.id, *traffic.id));
    ASSERT_TRUE(sub);
    EXPECT_EQ(CategoryDao().findById(*shopping.id)->parentId, traffic.id);
    auto up = run(p.changeLevel(*shopping.id, -1));
    ASSERT_TRUE(up);
    EXPECT_EQ(CategoryDao().findById(*shopping.id)->level, 1);
    // Raising to the first level is expressed by sending no parent at all, not by sending -1.
    EXPECT_FALSE(standin.server().lastRequest("category/changelevel")->field("parentid"));
    EXPECT_EQ(heard.updates, (QList<int>{0, 0, 0}));
    // Refused: nothing changes, nothing is sent.
    EXPECT_FALSE(run(p.changeLevel(*food.id, *traffic.id)));
    // Three accepted calls gave three events, and the refused one adds none. Food has
    // sub-categories of its own, so putting it under Traffic would make a third level.
    EXPECT_EQ(heard.updates.size(), 3);
}

TEST_F(CategoryTest, AReplacementInAnotherBookTakesTheCallersBillsThere) {
    signIn();
    const qint64 bookId = newBook();
    ASSERT_GT(bookId, 0);
    ManagePresenter p;
    // The page names the replacement's book; another caller may leave it to the stored category.
    for (const bool callerNamesTheBook : {true, false}) {
        SCOPED_TRACE(callerNamesTheBook ? "the book named" : "no book named");
        const QList<Category> tree = run(p.refresh(-1, 0))[0];
        // Taken from a fresh tree in each round, because the first round deletes a category and so
        // shifts those behind it.
        const qint64 removed = *tree[callerNamesTheBook ? 1 : 2].id;
        const qint64 tripFood = *run(p.refresh(bookId, 0))[0][0].id;
        // Gives bills 801 to 803 in the first round and 901 to 903 in the second, so the rounds
        // share no bill.
        const qint64 base = callerNamesTheBook ? 800 : 900;
        standin::putBill(standin.server().store(), uid.toStdString(),
                         serverBill(std::to_string(base + 1), uid, -1, removed));
        putLocalBill(base + 1, uid, -1, removed, Bill::Synced);
        putLocalBill(base + 2, uid, -1, removed, Bill::Changed);     // not pushed yet
        putLocalBill(base + 3, uid, bookId, removed, Bill::Changed); // already in that book
        // Both forms must end the same way. With no book named, it is read from the replacement's
        // stored row, which the refresh of bookId above has put into the table.
        EXPECT_TRUE(run(callerNamesTheBook ? p.deleteCategory(removed, tripFood, bookId)
                                           : p.deleteCategory(removed, tripFood)));
        const auto moved = standin::findBill(standin.server().store(), std::to_string(base + 1));
        ASSERT_TRUE(moved);
        EXPECT_EQ(moved->bill["cateid"], tripFood);
        EXPECT_EQ(moved->bookId, bookId);
        for (qint64 id : {base + 1, base + 2, base + 3}) {
            const auto local = BillDao().findById(id);
            ASSERT_TRUE(local);
            EXPECT_EQ(local->cateid, tripFood) << id;
            EXPECT_EQ(local->bookId, bookId) << id << ": the local bill follows its category into the other book";
        }
    }
    // A replacement of the other type is refused.
    const qint64 tripSalary = *run(p.refresh(bookId, 1))[1][0].id;
    const qint64 other = *p.loadList(-1, 0).back().id;
    // `other` is a spend category and tripSalary an income one; its bills would end up under a
    // category of the wrong type. The row must still be there afterwards.
    EXPECT_FALSE(run(p.deleteCategory(other, tripSalary)));
    EXPECT_TRUE(CategoryDao().findById(other));
}

// An id becomes a Book in three ways: -1 gives the default book although no such row is stored
// here, a stored id gives its row, and an unknown id gives a book that carries that id. The member
// count matters because refreshDue shortens the limit for a book with two members.
TEST_F(CategoryTest, TheManagerOpenedByIdShowsTheBookOfThatId) {
    signIn();
    Book trip(42, uid);
    trip.name = QStringLiteral("Trip");
    trip.membercount = 2;
    BookDao().insertOrReplace(trip);
    EXPECT_EQ(category_manage_logic::managedBook(-1).name, S::of().book_default_name());
    const Book stored = category_manage_logic::managedBook(42);
    EXPECT_EQ(stored.bookid, 42);
    EXPECT_EQ(stored.name, QStringLiteral("Trip"));
    EXPECT_EQ(stored.membercount, 2) << "the refresh rule of a shared book needs its members";
    const Book missing = category_manage_logic::managedBook(77);
    EXPECT_EQ(missing.bookid, 77) << "a book the table lacks still loads its tree by id";
}
