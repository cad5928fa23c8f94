/*
 * Checks that record-making calls can be repeated under one operation id without doubling their
 * effect. The first test prepares accounts, bills, a plan, a task and an import file, then runs a
 * table of calls three times each, the first with its answer lost, and compares ServerState
 * snapshots from stateOf around them. The cases share one user and one store and run in table
 * order, since the edit and the undo build on what came earlier. The second test looks only at the
 * header that carries the id.
 */
#include "network_fixture.h"

#include "bean/api_results.h"
#include "bean/installment.h"
#include "bean/repeat_task.h"
#include "bean/saving_plan.h"
#include "bill_store.h"
#include "core/network/api/baoxiao_api.h"
#include "core/network/api/import_api.h"
#include "core/network/api/installment_api.h"
#include "core/network/api/repeat_task_api.h"
#include "core/network/api/saving_plan_api.h"
#include "standin_records.h"
#include "standin_routes.h"
#include "standin_store.h"

#include <functional>
#include <map>
#include <vector>

// Calls whose answers the server turns into records: the same operation id sent again, after
// the first answer was lost, gets the first result and makes nothing more.

namespace standin_operation_once_test_impl {

using Json = nlohmann::ordered_json;

// What a user has on the server: each kind's records as they stand, live bills, and each
// account's balance.
struct ServerState {
    // Keyed by kind, with id and body joined in one string, so a changed body makes two states
    // differ as surely as an added record.
    std::map<std::string, std::vector<std::string>> records;
    int bills = 0;
    std::map<std::string, double> balances;
    // The defaulted comparison takes in each member, so a new field joins the checks by itself.
    // Balances are compared as exact doubles.
    bool operator==(const ServerState&) const = default;
};

ServerState stateOf(standin::Store& s, const std::string& uid) {
    // The lock covers all three reads, so records, bills and balances describe the same moment.
    std::lock_guard lock(s.mutex());
    ServerState out;
    // The fixed order matters because the vectors are compared element by element.
    for (const Json& row : s.query("SELECT kind, id, body FROM records WHERE owner=? ORDER BY kind, id", {uid}))
        out.records[row["kind"].get<std::string>()].push_back(row["id"].get<std::string>() + " " +
                                                              row["body"].get<std::string>());
    // Bills are only counted here; the money they move shows through the balances.
    for (const standin::StoredBill& b : standin::listBillsOfOwner(s, uid))
        if (!b.deleted) ++out.bills;
    for (const standin::Record& a : standin::listRecords(s, "asset", uid))
        out.balances[a.id] = standin::jsonNum(a.body.value("money", Json(0.0)));
    return out;
}

// Builds a bill on account 71 with fixed times, so the result depends on the arguments alone.
Json spendOf(long long id, const std::string& uid, long long cateId, double money) {
    return Json{{"id", std::to_string(id)},
                {"userid", uid},
                {"bookid", -1},
                {"type", 0},
                {"cateid", cateId},
                {"money", money},
                {"status", 1},
                {"time", 1760000000},
                {"createtime", 1760000000},
                {"updatetime", 1760000000},
                {"assetid", 71}};
}

} // namespace standin_operation_once_test_impl

using namespace standin_operation_once_test_impl;

TEST_F(NetworkTest, ARepeatedOperationIdGetsTheFirstResultAndMakesNothingMore) {
    language = "zh"; // the book's tree then has the categories the import file names
    const QString uid = signIn();
    const std::string u = uid.toStdString();
    standin::Store& store = server->store();
    long long cateId = -1;
    QString cateName;
    {
        std::lock_guard lock(store.mutex());
        // The ids are fixed because later requests name them: 71 pays, and 72 carries the
        // installment plan.
        standin::putAsset(store, u, Json{{"id", 71}, {"name", "Cash"}, {"money", 482}, {"type", 1}, {"status", 0}});
        standin::putAsset(store, u, Json{{"id", 72}, {"name", "Card"}, {"money", -100}, {"type", 2}, {"status", 0}});
        auto tree = standin::categoryTreeFor(store, u, -1, true);
        // A category is taken from the user's own tree, so the requests below name one that exists
        // on the server.
        auto row =
            store.queryOne("SELECT id, name FROM categories WHERE tree=? AND type=0 ORDER BY id LIMIT 1", {*tree});
        cateId = (*row)["id"].get<long long>();
        cateName = QString::fromStdString((*row)["name"].get<std::string>());
    }
    // Bills 1001 and 1002 are reimbursed and restored by two of the cases; no case names 1003.
    for (long long id : {1001, 1002, 1003})
        server->putBillAs(u, spendOf(id, u, cateId, 30));

    SavingPlan saving;
    saving.name = "Trip";
    saving.rule = Json{{"amount", 100}, {"start", 0}, {"period", 3}, {"frequency", "month"}};
    // The deposit case needs the plan id that the server gives out, so the plan is made before the
    // table.
    const auto plan = run(SavingPlanAPI().submit(uid, saving)).dataAs<SavingPlan>();
    ASSERT_TRUE(plan);

    Installment install = Installment::newInstance();
    install.name = "Laptop";
    install.userid = uid;
    install.assetid = 72;
    // Counted back from today, so the plan has the same age whenever the test runs.
    install.starttime = QDateTime::currentDateTime().addMonths(-2).toSecsSinceEpoch();
    install.totalcount = 12;
    install.totalmoney = 1200;
    install.totalfee = 0;
    InstallmentData data;
    data.cateid = cateId;
    data.feetype = "ave";
    data.lefttype = "first";
    Category cate(cateName, 0);
    cate.id = cateId;
    data.category = std::make_shared<const Category>(cate);
    install.data = data;
    // A plan to repay early, made by a call of its own.
    const auto settled = run(InstallmentAPI().submit(uid, install)).dataAs<InstallmentSubmitBean>();
    ASSERT_TRUE(settled && settled->install);
    InstallmentAPI::PrepayValues prepay;
    // The repayment names this plan and not the one that the installment case submits, so the two
    // cases do not depend on each other.
    prepay.dataid = *settled->install->id;
    prepay.fromid = 71;
    prepay.money = 400;
    prepay.time = QDateTime::currentSecsSinceEpoch();

    // A daily task that began three days ago, again counted from today, so it has past days
    // whenever the test runs.
    const std::optional<RepeatTask> task =
        RepeatTask::fromJson(Json{{"type", 0},
                                  {"data",
                                   {{"start", QDate::currentDate().addDays(-3).toString("yyyy-MM-dd").toStdString()},
                                    {"end", nullptr},
                                    {"repeat", {{"type", "day"}, {"value", Json::array({"1"})}}},
                                    {"cateid", cateId},
                                    {"fromid", 71},
                                    {"targetid", -1},
                                    {"remark", "Rent"},
                                    {"bookid", -1},
                                    {"money", 50},
                                    {"fee", 0},
                                    {"time", "9:0"},
                                    {"billflag", 0}}}});
    ASSERT_TRUE(task);
    const auto madeTask = run(RepeatTaskAPI().submit(uid, *task)).dataAs<RepeatTaskSubmitBean>();
    ASSERT_TRUE(madeTask && madeTask->task && madeTask->task->id);
    // The copy keeps the id given by the server, which makes its submission an edit. The amount
    // goes from 50 to 60 so that the stored record changes and the state differs from before.
    RepeatTask edited = *madeTask->task;
    edited.data->money = 60;

    const std::string key = "importfile/0123456789abcdef0123456789abcdef";
    standin::putObject(store, key,
                       "\xEF\xBB\xBF"
                       "ID,时间,分类,二级分类,类型,金额,币种,账户1,账户2,备注,已报销,手续费,优惠券,记账者,账单标记,"
                       "标签,账单图片,关联账单\r\n"
                       "zv1,2024-01-05 09:03:07,三餐,早餐,支出,12.5,CNY,,,,,,,,,,,\r\n"
                       "zv2,2024-01-06 10:00:00,Gifts,,收入,100.0,CNY,,,,,,,,,,,");
    // The file was put straight into the store and not uploaded, so its owner has to be entered by
    // hand, and the table may not exist yet.
    store.exec("CREATE TABLE IF NOT EXISTS object_owners (key TEXT PRIMARY KEY, owner TEXT NOT NULL)");
    store.run("INSERT INTO object_owners (key, owner) VALUES (?, ?)", {key, u});
    const auto pack =
        run(ImportAPI().submit(uid, -1, QString::fromStdString(key), "bills.csv", 1, 0)).dataAs<ImportPack>();
    ASSERT_TRUE(pack);

    // One call under test: a label for failures, the route that failNext matches, and a function
    // that starts the call with a given id. It is a function because a new task is needed for each
    // of the three runs.
    struct Case {
        const char* what;
        std::string path;
        std::function<QCoro::Task<APIResult>(const QString& operationId)> call;
    };
    const SavingPlanAPI::DepositBill withBill{.outAssetId = 71, .bookId = -1};
    // Order matters: the undo must follow the reimbursement, and the checks after the loop use
    // entries 0 and 3 by position.
    const std::vector<Case> cases{
        {"a deposit with its bill", "saving/deposit",
         [&](const QString& op) {
             return SavingPlanAPI().deposit(uid, plan->planid, "", 1700000000, SavingPlanAPI::buildBillInfo(withBill),
                                            100, op);
         }},
        {"an installment plan", "installment/submit",
         [&](const QString& op) { return InstallmentAPI().submit(uid, install, op); }},
        {"an early repayment", "installment/prepay",
         [&](const QString& op) {
             return InstallmentAPI().prepayment(uid, InstallmentAPI::buildPrepayValues(prepay), op);
         }},
        {"a repeat task", "repeat_task/submit",
         [&](const QString& op) { return RepeatTaskAPI().submit(uid, *task, op); }},
        {"a repeat task's edit", "repeat_task/submit",
         [&](const QString& op) { return RepeatTaskAPI().submit(uid, edited, op); }},
        {"a reimbursement", "baoxiao/baoxiao",
         [&](const QString& op) {
             // The amounts equal the full 30 of each bill, 60 in total, paid to account 71.
             return BaoxiaoAPI().baoxiao(uid, 71, 1760000100, {},
                                         BaoxiaoAPI::buildAmounts({{1001, 30.0}, {1002, 30.0}}), "", {}, op);
         }},
        {"its undo", "baoxiao/cancelbaoxiao",
         [&](const QString& op) {
             return BaoxiaoAPI().cancelBaoXiao(uid, {1001, 1002}, op);
         }},
        {"an import confirmation", "import/confirmresult",
         [&](const QString& op) { return ImportAPI().confirmResult(uid, pack->id, true, op); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The ids run from op-1 for the deposit to op-8 for the import, and op-1 is used again
        // after the loop.
        const QString op = QStringLiteral("op-%1").arg(++n);
        const ServerState before = stateOf(store, u);
        // The first answer is lost on its way back: the call was made all the same.
        server->failNext({.path = c.path, .status = 502, .afterApply = true});
        EXPECT_NE(run(c.call(op)).ec, 200);
        const ServerState made = stateOf(store, u);
        // Without this check a call that did nothing would pass the comparisons below.
        EXPECT_NE(made, before) << "the first call made its records";
        const APIResult again = run(c.call(op));
        ASSERT_EQ(again.ec, 200);
        EXPECT_EQ(stateOf(store, u), made) << "the repeat made nothing more";
        const APIResult third = run(c.call(op));
        ASSERT_TRUE(again.json && third.json);
        // The first answer was lost, so the two repeats are compared with each other, as whole
        // JSON.
        EXPECT_EQ(*third.json, *again.json) << "every repeat gets the same first result";
        EXPECT_EQ(stateOf(store, u), made);
    }

    // A new id is a new action; another user's same id is theirs alone.
    const ServerState before = stateOf(store, u);
    // Seven other operations have run since op-1, so its result must be remembered for longer than
    // the latest call.
    ASSERT_EQ(run(cases[0].call("op-1")).ec, 200);
    EXPECT_EQ(stateOf(store, u), before);
    ASSERT_EQ(run(cases[0].call("op-new")).ec, 200);
    EXPECT_EQ(stateOf(store, u).bills, before.bills + 1);
    // The deposit of 100 is paid out of account 71 once, along with its single new bill.
    EXPECT_EQ(stateOf(store, u).balances.at("71"), before.balances.at("71") - 100);

    // An id used by one call is refused on another; a refused call keeps nothing, so the same id
    // works once the request is right.
    EXPECT_NE(run(cases[3].call("op-new")).ec, 200);
    EXPECT_NE(run(SavingPlanAPI().deposit(uid, "no-such-plan", "", 1700000000, SavingPlanAPI::buildBillInfo(withBill),
                                          100, "op-retry"))
                  .ec,
              200);
    const ServerState beforeRetry = stateOf(store, u);
    // This is the id that was just refused with an unknown plan; had the refusal been remembered,
    // the correct request would get it back.
    ASSERT_EQ(run(cases[0].call("op-retry")).ec, 200);
    EXPECT_EQ(stateOf(store, u).bills, beforeRetry.bills + 1);
}

TEST_F(NetworkTest, TheOperationIdTravelsInItsHeaderOnlyWhenGiven) {
    const QString uid = signIn();
    // The plan sp1 was not created here, so the results are ignored and only the recorded requests
    // count. The absence is checked before the second call because lastRequest gives the latest
    // one for the path.
    run(SavingPlanAPI().deposit(uid, "sp1", "", 1700000000, SavingPlanAPI::buildBillInfo(std::nullopt), 100));
    EXPECT_FALSE(server->lastRequest("saving/deposit")->hasHeader("x-zelvo-operation"));
    run(SavingPlanAPI().deposit(uid, "sp1", "", 1700000000, SavingPlanAPI::buildBillInfo(std::nullopt), 100, "op-7"));
    EXPECT_EQ(server->lastRequest("saving/deposit")->header("x-zelvo-operation"), "op-7");
}
