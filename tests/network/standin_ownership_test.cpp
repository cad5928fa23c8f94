#include "network_fixture.h"

#include "bill_store.h"
#include "core/network/api/baoxiao_api.h"
#include "core/network/api/bill_batch_api.h"
#include "standin_records.h"
#include "standin_store.h"

#include <functional>

// Two users of one stand-in: links a user writes into their own bill never reach another's.

namespace standin_ownership_test_impl {

using Json = nlohmann::ordered_json;

Json billOf(long long id, const std::string& uid, int type, double money, Json extra, long long asset = -1) {
    return Json{{"id", std::to_string(id)},
                {"userid", uid},
                {"bookid", -1},
                {"type", type},
                {"money", money},
                {"status", 1},
                {"time", 1760000000},
                {"createtime", 1760000000},
                {"updatetime", 1760000000},
                {"assetid", asset},
                {"extra", std::move(extra)}};
}

} // namespace standin_ownership_test_impl

using namespace standin_ownership_test_impl;

TEST_F(NetworkTest, LinksNamingAnotherUsersBillsAreRefusedAndChangeNothing) {
    const std::string ann = signIn("ann@example.com").toStdString();
    standin::Store& store = server->store();
    {
        std::lock_guard lock(store.mutex());
        standin::putAsset(store, ann, Json{{"id", 71}, {"name", "Cash"}, {"money", 500.0}, {"type", 0}, {"status", 0}});
    }
    // Ann's spend, reimbursed into her cash account, and refunded once.
    server->putBillAs(ann, billOf(1001, ann, 5, 30, Json{{"bxs", {{"1002", 12.5}}}, {"rfds", {{"1003", 4}}}}));
    // The only bill here tied to an asset: cancelling the reimbursement has to take its 12.5 back
    // out of asset 71.
    server->putBillAs(ann, billOf(1002, ann, 21, 12.5, Json{{"bxsid", 1001}}, 71));
    server->putBillAs(ann, billOf(1003, ann, 20, 4, Json{{"refundsid", 1001}}));

    // Bob writes links to Ann's records into bills of his own.
    const std::string bob = signIn("bob@example.com").toStdString();
    server->putBillAs(bob, billOf(2001, bob, 5, 30, Json{{"bxs", {{"1002", 12.5}}}}));
    server->putBillAs(bob, billOf(2002, bob, 0, 30, Json{{"rfds", {{"1003", 4}, {"1001", 1}}}}));
    server->putBillAs(bob, billOf(2003, bob, 0, 30, Json{{"bxs", {{"1001", 1}}}}));

    auto annState = [&] {
        // The lock is held only while the store is read, and is released before the next call goes
        // to the server.
        std::lock_guard lock(store.mutex());
        QStringList live;
        for (const char* id : {"1001", "1002", "1003"}) {
            // A bill that is absent and one that is marked deleted count alike: neither is live.
            auto b = standin::findBill(store, id);
            if (b && !b->deleted) live << id;
        }
        const double cash = standin::jsonNum(standin::getRecord(store, "asset", "71")->body.value("money", Json(0.0)));
        return std::make_pair(live, cash);
    };
    const auto before = annState();
    // Without three live bills at the start, the comparisons below could pass on a state that was
    // already broken.
    ASSERT_EQ(before.first.size(), 3);

    struct Route {
        const char* what;
        std::function<QCoro::Task<APIResult>()> call;
    };
    // The lambdas below capture uid by reference and build their task only when the loop calls
    // them, so uid must outlive the loop.
    const QString uid = QString::fromStdString(bob);
    const std::vector<Route> routes{
        {"cancel a reimbursement through a forged bxs link", [&] { return BaoxiaoAPI().cancelBaoXiao(uid, {2001}); }},
        {"delete through a forged rfds link", [&] { return BillBatchAPI().deleteBills(uid, {2002}); }},
        {"delete through a forged bxs link", [&] { return BillBatchAPI().deleteBills(uid, {2003}); }},
        {"cancel a link to a plain bill", [&] { return BaoxiaoAPI().cancelBaoXiao(uid, {2003}); }},
        {"cancel Ann's bill directly", [&] { return BaoxiaoAPI().cancelBaoXiao(uid, {1001}); }},
        {"delete Ann's bill directly", [&] { return BillBatchAPI().deleteBills(uid, {1001}); }},
    };
    for (const Route& r : routes) {
        SCOPED_TRACE(r.what);
        const APIResult res = run(r.call());
        // Either refusal code will do; the rule tested is that nothing changes.
        EXPECT_TRUE(res.ec == 30403 || res.ec == 30404) << res.ec;
        EXPECT_EQ(annState(), before) << "Ann's bills and balance are as they were";
    }
    {
        std::lock_guard lock(store.mutex());
        for (const char* id : {"2001", "2002", "2003"})
            EXPECT_FALSE(standin::findBill(store, id)->deleted)
                << "a refused call deletes nothing of the caller either";
    }

    // Ann's own links still work.
    token = QString::fromStdString(server->issueToken(ann));
    // Bob signed in last, so the fixture's token and user are set back to Ann.
    userId = QString::fromStdString(ann);
    EXPECT_EQ(run(BaoxiaoAPI().cancelBaoXiao(userId, {1001})).ec, 200);
    // Bill 1002 is gone and its money with it: 500 - 12.5 = 487.5. The refund 1003 stays until the
    // spend itself is deleted below.
    EXPECT_EQ(annState(), std::make_pair(QStringList{"1001", "1003"}, 487.5));
    EXPECT_EQ(run(BillBatchAPI().deleteBills(userId, {1001})).ec, 200);
    EXPECT_EQ(annState().first, QStringList{});
}
