/*
 * Exercises the DAOs behind installments, repeating tasks, saving plans with their deposits, and
 * the two logs. Small builders make records with fixed ids, and each test stores them in the
 * fixture's database, then checks them through the DAO's own reads or through plain SQL counts.
 * The counts go past the DAO, so they also show rows its filters would hide, such as another
 * user's deposits.
 */
#include "db_fixture.h"

#include "database/auto_bill_log_dao.h"
#include "database/bill_dao.h"
#include "database/installment_dao.h"
#include "database/repeat_task_dao.h"
#include "database/saving_plan_dao.h"
#include "database/tag_dao.h"
#include "database/user_log_dao.h"
#include "utils/core_ports.h"

#include <QtCore/QDateTime>

namespace plan_dao_test_impl {

Installment planInstallment(qint64 id, qint64 asset, qint64 start, const QString& user = "u1") {
    Installment i;
    i.id = id;
    i.userid = user;
    i.assetid = asset;
    i.starttime = start;
    i.data = InstallmentData{};
    return i;
}

// The creation time equals the id, so a read ordered by createtime has a known order. Passing
// nullopt leaves the task without a tag list, which is not the same as an empty one.
RepeatTask planTask(qint64 id, std::optional<QStringList> tags) {
    RepeatTask t;
    t.id = id;
    t.userid = "u1";
    t.createtime = id;
    RepeatTaskData d;
    d.repeat.type = "month";
    d.repeat.value = {"1"};
    d.tags = std::move(tags);
    t.data = d;
    return t;
}

// The plan is named by its id alone, so a deposit can be stored without a plan row, as the
// deletion test does.
SavingTransaction planDeposit(const QString& id, const QString& savingPlan, double amount, qint64 time,
                              std::optional<qint64> billId = std::nullopt, const QString& user = "u1") {
    SavingTransaction t;
    t.transid = id;
    t.planid = savingPlan;
    t.userid = user;
    t.amount = amount;
    t.time = time;
    t.billid = billId;
    return t;
}

// The plan itself is always u1's, while a deposit inside it keeps the user it was built with.
SavingPlan savingPlan(const QString& id, int sort, qint64 createtime, QList<SavingTransaction> deposits = {}) {
    SavingPlan p;
    p.planid = id;
    p.userid = "u1";
    p.name = id;
    p.rule = Json{{"amount", 10}, {"start", 0}, {"period", 3}, {"frequency", "month"}};
    p.sort = sort;
    p.createtime = createtime;
    p.transactions = std::move(deposits);
    return p;
}

// Keeps the order of the list, so comparing the result checks the sorting as well as the content.
template <class T, class F>
QStringList planKeys(const QList<T>& list, F key) {
    QStringList out;
    for (const T& t : list)
        out << key(t);
    return out;
}

Bill planBill(qint64 id) {
    Bill b;
    b.id = id;
    b.userid = "u1";
    b.money = 1;
    return b;
}

} // namespace plan_dao_test_impl

using namespace plan_dao_test_impl;

// The year takes in its first second and leaves out the next year's: 1 starts exactly at 2024 and
// 3 one second before 2025, so both count, while 2 starts at 2025 and 5 one second before 2024.
// Installment 4 matches the account and the year but belongs to u2.
TEST_F(DbTest, InstallmentsByAccountAndByStartYear) {
    const qint64 jan2024 = QDate(2024, 1, 1).startOfDay().toSecsSinceEpoch();
    const qint64 jan2025 = QDate(2025, 1, 1).startOfDay().toSecsSinceEpoch();
    InstallmentDao dao;
    dao.saveAll({planInstallment(1, 5, jan2024), planInstallment(2, 5, jan2025), planInstallment(3, 6, jan2025 - 1),
                 planInstallment(4, 5, jan2024, "u2"), planInstallment(5, 5, jan2024 - 1)});
    const auto id = [](const Installment& i) { return QString::number(*i.id); };
    EXPECT_EQ(planKeys(dao.listByAsset("u1", 5), id), (QStringList{"1", "2", "5"}));
    EXPECT_EQ(planKeys(dao.listByYear("u1", 2024), id), (QStringList{"1", "3"}));
}

TEST_F(DbTest, RepeatTasksCarryTheirTagsLookingEachUpOnce) {
    Tag tag;
    tag.id = "t1";
    tag.name = "trip";
    tag.userid = "u1";
    TagDao().saveAll({tag});
    RepeatTaskDao dao;
    dao.saveAll({planTask(1, QStringList{"t1", "gone"}), planTask(2, QStringList{"t1"}), planTask(3, std::nullopt)});

    int lookups = 0;
    // A matching statement adds 1, any other adds 0.
    db().setTrace([&](const QString& sql) { lookups += sql.contains("FROM \"bill_tags8\""); });
    const QList<RepeatTask> tasks = dao.listAll({"userid"}, {"u1"}, {.orderCols = {{"createtime", false}}});
    // The trace holds a reference to the local counter, so it is taken off before the counter goes
    // out of scope.
    db().setTrace({});

    ASSERT_EQ(tasks.size(), 3);
    // The false in the order column means descending: task 3 comes first, then 2, then 1.
    EXPECT_EQ(*tasks[0].id, 3);
    EXPECT_FALSE(tasks[0].data->tagList);
    for (int i : {1, 2}) {
        ASSERT_TRUE(tasks[i].data->tagList) << i;
        // Task 1 names two tags, but "gone" has no row and is dropped, so both tasks end up with
        // one.
        ASSERT_EQ(tasks[i].data->tagList->size(), 1);
        EXPECT_EQ(tasks[i].data->tagList->first().name, "trip");
    }
    EXPECT_EQ(lookups, 2); // "t1" and "gone", once each
}

TEST_F(DbTest, SavingPlansWithTheirSavedAmounts) {
    SavingPlanDao plans;
    ASSERT_TRUE(
        plans.savePlans({savingPlan("a", 1, 100, {planDeposit("d1", "a", 100, 5), planDeposit("d2", "a", 50.5, 3)}),
                         savingPlan("b", 1, 200), savingPlan("c", 0, 50, {planDeposit("d3", "c", 7, 1, {}, "u2")})}));
    const QList<SavingPlan> list = plans.listAllPlans("u1");
    // Lower sort values come first, and equal ones go by newest creation: c has 0, then b (200)
    // precedes a (100).
    EXPECT_EQ(planKeys(list, [](const SavingPlan& p) { return p.planid; }), (QStringList{"c", "b", "a"}));
    EXPECT_EQ(list[0].savedAmount, 0.0); // its deposit belongs to another user
    EXPECT_EQ(list[1].savedAmount, 0.0);
    EXPECT_EQ(list[2].savedAmount, 150.5);
    // Deposits are listed by time, not in the order they were saved: d2 at 3, d1 at 5.
    EXPECT_EQ(planKeys(SavingTransactionDao().listByPlan("a"), [](const SavingTransaction& t) { return *t.transid; }),
              (QStringList{"d2", "d1"}));

    // The server's list replaces everything; an empty one empties both tables.
    ASSERT_TRUE(plans.savePlans({savingPlan("z", 0, 1)}));
    EXPECT_EQ(count("SELECT count(*) FROM saving_plan"), 1);
    // Even d3, which belongs to u2, is gone.
    EXPECT_EQ(count("SELECT count(*) FROM saving_transaction"), 0);
    ASSERT_TRUE(plans.savePlans({}));
    EXPECT_EQ(count("SELECT count(*) FROM saving_plan"), 0);
}

TEST_F(DbTest, AFailingDepositKeepsTheStoredPlans) {
    SavingPlanDao plans;
    plans.savePlans({savingPlan("a", 1, 100, {planDeposit("d1", "a", 1, 1)})});
    // ABORT undoes only the refused insert. The removal of plan a and the inserts of x and d8 come
    // back only if the whole save is rolled back.
    db().exec("CREATE TRIGGER no_d9 BEFORE INSERT ON saving_transaction WHEN NEW.transid='d9' "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(plans.savePlans({savingPlan("x", 1, 1, {planDeposit("d8", "x", 1, 1), planDeposit("d9", "x", 1, 1)})}),
                 zdb::SqlError);
    EXPECT_EQ(count("SELECT count(*) FROM saving_plan WHERE planid='a'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM saving_plan WHERE planid='x'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM saving_transaction WHERE transid='d1'"), 1);
    // With d1 present, a total of one proves that d8, accepted before the failure, did not stay.
    EXPECT_EQ(count("SELECT count(*) FROM saving_transaction"), 1);
}

TEST_F(DbTest, DeletingADepositPlanCanTakeItsBillsAlong) {
    BillDao().saveAll({planBill(1), planBill(2), planBill(3)});
    SavingTransactionDao deposits;
    deposits.saveAll({planDeposit("d1", "a", 1, 1, 1), planDeposit("d2", "a", 1, 2, 0), planDeposit("d3", "a", 1, 3),
                      planDeposit("d4", "a", 1, 4, -2), planDeposit("d5", "b", 1, 5, 3)});
    // The result counts deposits whatever their bill id is: set, 0, missing or negative. Only d5
    // of plan b remains.
    EXPECT_EQ(deposits.deleteByPlan("a", false), 4);
    EXPECT_EQ(count("SELECT count(*) FROM user_bill"), 3);

    deposits.saveAll({planDeposit("d1", "a", 1, 1, 1), planDeposit("d2", "a", 1, 2, 2)});
    // Two is the number of deposits alone; the two bills deleted with them are not added.
    EXPECT_EQ(deposits.deleteByPlan("a", true), 2);
    EXPECT_EQ(count("SELECT count(*) FROM user_bill"), 1); // bill 3 belongs to plan b
    EXPECT_EQ(count("SELECT count(*) FROM saving_transaction"), 1);
}

TEST_F(DbTest, UserLogAndAutomaticRecordingLog) {
    UserLog a = UserLog::newLog("ClearBook", "book=x");
    a.logid = 10;
    UserLogDao::write(a);
    a.message = "book=y";
    UserLogDao::write(a); // the same id replaces the entry
    ports::install(&UserLogDao::coreWriter());
    ports::logSwitchLocation(QString(), QStringLiteral("xp"));

    // True sorts ascending, and the logid settles the order when both entries fall on the same
    // time.
    const QList<UserLog> logs = UserLogDao().listAll({}, {}, {.orderCols = {{"time", true}, {"logid", true}}});
    ASSERT_EQ(logs.size(), 2);
    EXPECT_EQ(logs[0].message, "book=y");
    EXPECT_EQ(logs[1].tag, "SwitchLocation");
    EXPECT_EQ(logs[1].message, "old=;new=xp");

    AutoBillLog l;
    l.id = "abc";
    l.userid = "u1";
    l.billid = 7;
    l.params = Json{{"money", "12"}};
    l.time = 100;
    AutoBillLogDao dao;
    ASSERT_TRUE(dao.insertOrReplace(l));
    const auto back = dao.findById("abc");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->billid, 7);
    EXPECT_EQ(back->params, l.params);
}
