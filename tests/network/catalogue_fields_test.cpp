/*
 * Pins the exact path and form fields that many API classes send, so that a changed name, order or
 * default shows up as a text difference. Tables of cases go through check, which runs a call,
 * takes the request recorded by the server and compares it as one string. The answers play no part
 * in those tables, so the ids in them need not exist. The last tests leave the tables and look at
 * toasts, at numbers that cannot be sent, and at the time zone header.
 */
#include "network_fixture.h"

#include "bean/asset.h"
#include "bean/asset_snapshot.h"
#include "bean/asset_type.h"
#include "bean/category.h"
#include "bean/filter/date_filter.h"
#include "bean/filter/value_filters.h"
#include "bean/installment.h"
#include "bean/repeat_task.h"
#include "bean/saving_plan.h"
#include "bean/user_budget.h"
#include "core/network/api/asset_api.h"
#include "core/network/api/asset_group_api.h"
#include "core/network/api/asset_line_api.h"
#include "core/network/api/auto_record_api.h"
#include "core/network/api/baoxiao_api.h"
#include "core/network/api/bill_api.h"
#include "core/network/api/bill_batch_api.h"
#include "core/network/api/budget_api.h"
#include "core/network/api/card_api.h"
#include "core/network/api/category_api.h"
#include "core/network/api/client_api.h"
#include "core/network/api/common_api.h"
#include "core/network/api/currency_api.h"
#include "core/network/api/import_api.h"
#include "core/network/api/installment_api.h"
#include "core/network/api/repeat_task_api.h"
#include "core/network/api/saving_plan_api.h"
#include "core/network/api/tag_api.h"
#include "core/network/api/user_api.h"
#include "core/network/param_value.h"
#include "utils/tz_fixture.h"

namespace catalogue_fields_test {

// The form fields of a recorded request, in the order sent, as "key=value"; "fr" left out.
std::string fieldsOf(const standin::RecordedRequest& r) {
    // An omitted field is missing from the result, while one sent blank shows as "did=". The cases
    // rely on that difference, because the API uses both forms.
    std::string out;
    for (const auto& [k, v] : r.form) {
        if (k == "fr") continue;
        if (!out.empty()) out += "&";
        out += k + "=" + v;
    }
    return out;
}

// The closures capture the test's locals by reference, which works because check runs them before
// the test returns.
struct Case {
    std::function<QCoro::Task<APIResult>()> call;
    std::string path;
    std::string fields;
};

// Gives the expected text of a whole record by way of ParamValue. Cases built with it check that
// the record lands in the right field; they do not pin the record's own JSON layout, since both
// sides come from toJson.
std::string text(const nlohmann::ordered_json& j) { return ParamValue(j).text().toStdString(); }

} // namespace catalogue_fields_test

namespace cft = catalogue_fields_test;

// Adds the table runner to the network fixture, so the table tests share one way of sending and
// comparing.
class CatalogueFieldsTest : public NetworkTest {
protected:
    // ASSERT_TRUE returns from this method only. After a call that sent nothing, the rest of the
    // table is skipped, but the test that called check goes on.
    void check(const std::vector<cft::Case>& cases) {
        for (const cft::Case& c : cases) {
            // Without this, a call that sends nothing would be compared with the request of the
            // case before it.
            server->clearRequests();
            // The result is dropped on purpose: a refusal by the server does not matter here, only
            // what was sent.
            run(c.call());
            auto req = server->lastRequest();
            ASSERT_TRUE(req) << c.path;
            EXPECT_EQ(req->path, c.path);
            EXPECT_EQ(cft::fieldsOf(*req), c.fields) << c.path;
        }
    }
};

TEST_F(CatalogueFieldsTest, AssetGroupCardAndLineCalls) {
    const QString uid = signIn();
    const std::string u = "uid=" + uid.toStdString();
    // Only a few members are set; the others keep their defaults, and both the request and the
    // expected text are taken from this same object.
    Asset asset(uid);
    asset.id = 7;
    asset.name = "Wallet";
    Card card;
    card.userid = uid;
    card.type = 1;
    AssetSnapshot snap;
    // reset below names a snapshot by this dataid, while submit sends the whole record.
    snap.dataid = "7_2024";
    snap.userid = uid;
    snap.assetid = 7;
    snap.time = 1704038400;
    snap.value = 12.5;
    AssetAPI assets;
    AssetGroupAPI groups;
    CardAPI cards;
    AssetLineAPI lines;
    // A value that is not given usually leaves its field out: finish sends v=2024-05-01 for a date
    // and no v without one, and a group gets a groupid only when it is renamed.
    check({
        {[&] { return assets.list(uid, 0); }, "asset/list", u + "&status=0"},
        {[&] { return assets.listLoan(uid, 51, 1); }, "asset/listloan", u + "&t=51&status=1"},
        {[&] { return assets.submit(uid, asset); }, "asset/submit", u + "&v=" + cft::text(asset.toJson())},
        {[&] { return assets.submit(uid, asset, AssetAPI::buildDebtExtra(-1, false, "note", 3, {"k"})); },
         "asset/submit", u + "&v=" + cft::text(asset.toJson()) + "&extra={\"bookid\":-1}"},
        {[&] {
             // The second argument of buildDebtExtra decides how much is sent. With false, as in
             // the case above, the note, account 3 and image "k" are dropped and only bookid
             // remains. With true, the empty note and missing account are still left out, but
             // images goes as [] even when empty. The empty last argument of buildDiffParams is
             // left out too.
             return assets.submit(uid, asset, AssetAPI::buildDebtExtra(4, true, "", std::nullopt, {}),
                                  AssetAPI::buildDiffParams(5, 1, ""));
         },
         "asset/submit",
         u + "&v=" + cft::text(asset.toJson()) +
             "&extra={\"bookid\":4,\"images\":[]}&diffparams={\"cateid\":5,\"billflag\":1}"},
        {[&] { return assets.deleteCheck(uid, 7); }, "asset/deletecheck", u + "&did=7"},
        {[&] { return assets.visible(uid, 7); }, "asset/visible", u + "&did=7"},
        {[&] {
             // The ids are out of numeric order so that a sorted list would fail; the order is the
             // message here.
             return assets.reorder(uid, {3, 1});
         },
         "asset/reorder", u + "&v=[3,1]"},
        {[&] { return assets.finish(uid, 7, QDate(2024, 5, 1)); }, "asset/finish", u + "&did=7&v=2024-05-01"},
        {[&] { return assets.finish(uid, 7, std::nullopt); }, "asset/finish", u + "&did=7"},
        {[&] { return assets.deleteAsset(uid, 7); }, "asset/delete", u + "&did=7"},
        {[&] { return assets.bankList(); }, "asset/banklist", ""},
        {[&] { return assets.typeList(); }, "asset/typelist", ""},
        {[&] { return groups.list(uid); }, "asset_group/list", u},
        {[&] { return groups.submit(uid, "Daily", std::nullopt); }, "asset_group/submit", u + "&name=Daily"},
        {[&] { return groups.submit(uid, "Daily", QString("g1")); }, "asset_group/submit",
         u + "&name=Daily&groupid=g1"},
        {[&] {
             // Asset ids go as bare numbers, whereas group ids, as in the reorder below, are
             // quoted strings.
             return groups.add2Group(uid, "g1", {1, 2});
         },
         "asset_group/addasset", u + "&groupid=g1&assetids=[1,2]"},
        {[&] { return groups.removeFromGroup(uid, 2); }, "asset_group/removeasset", u + "&assetid=2"},
        {[&] {
             return groups.reorder(uid, {"a", "b"});
         },
         "asset_group/reorder", u + "&v=[\"a\",\"b\"]"},
        {[&] { return groups.deleteGroup(uid, "g1"); }, "asset_group/delete", u + "&groupid=g1"},
        {[&] { return cards.list(uid); }, "usercard/mycards", u},
        {[&] { return cards.submit(uid, card); }, "usercard/submit", u + "&v=" + cft::text(card.toJson())},
        {[&] { return cards.reorder(uid, {4}); }, "usercard/reorder", u + "&v=[4]"},
        {[&] { return cards.deleteCard(uid, 4); }, "usercard/delete", u + "&did=4"},
        {[&] { return lines.list(uid); }, "assetline/list", u},
        {[&] { return lines.submit(uid, {snap}); }, "assetline/submit", u + "&v=[" + cft::text(snap.toJson()) + "]"},
        {[&] { return lines.reset(uid, {"7_2024"}); }, "assetline/reset", u + "&v=[\"7_2024\"]"},
        {[&] { return lines.init(uid); }, "assetline/init", u},
    });
}

TEST_F(CatalogueFieldsTest, CategoryTagAndCurrencyCalls) {
    const QString uid = signIn();
    const std::string u = "uid=" + uid.toStdString();
    // This entry has a group name but no name or icon. submitMultiple must skip it, so of the two
    // entries passed only "Tea" is expected in the request.
    CategoryIcon header;
    header.groupname = "Food";
    CategoryIcon icon;
    icon.name = "Tea";
    icon.icon = "tea.png";
    CategoryAPI cates;
    TagAPI tags;
    CurrencyAPI currencies;
    // For categories -1 mostly means "not given" and the field is left out, but list still sends
    // bookid=-1 and drops only t. In submit the parent comes before the category's own id: the
    // arguments 5, 3, 9 become bookid=5, parentid=3 and did=9, and the form puts did first.
    check({
        {[&] { return cates.list(uid, -1, -1); }, "category/listv2", u + "&bookid=-1"},
        {[&] { return cates.list(uid, 5, 0); }, "category/listv2", u + "&bookid=5&t=0"},
        {[&] { return cates.submit(uid, std::nullopt, -1, -1, "Food", "f.png", 0); }, "category/submitv2",
         u + "&v=Food&t=0&icon=f.png"},
        {[&] { return cates.submit(uid, 5, 3, 9, "Lunch", "l.png", 0); }, "category/submitv2",
         u + "&v=Lunch&t=0&icon=l.png&bookid=5&did=9&parentid=3"},
        {[&] {
             // The parent is -1 here, so no parentid is sent; the final 1 is the type and goes
             // before bookid.
             return cates.submitMultiple(uid, 5, -1, {header, icon}, 1);
         },
         "category/submitmultiple", u + "&v=[{\"icon\":\"tea.png\",\"name\":\"Tea\"}]&t=1&bookid=5"},
        {[&] { return cates.moveSubCategory(uid, 9, 3); }, "category/movesubcate", u + "&did=9&parentid=3"},
        {[&] { return cates.changeLevel(uid, 9, -1); }, "category/changelevel", u + "&did=9"},
        {[&] { return cates.changeLevel(uid, 9, 3); }, "category/changelevel", u + "&did=9&parentid=3"},
        {[&] { return cates.deleteCheck(uid, 9); }, "category/deletecheckv2", u + "&did=9"},
        {[&] { return cates.deleteCategory(uid, 9, -1); }, "category/deletev2", u + "&did=9"},
        {[&] { return cates.deleteCategory(uid, 9, 4); }, "category/deletev2", u + "&did=9&newcateid=4"},
        {[&] {
             return cates.reorder(uid, {3, 1});
         },
         "category/reorder2", u + "&v=[3,1]"},
        {[&] { return cates.iconList(); }, "category/iconlist", ""},
        {[&] { return tags.listAll(uid); }, "tag/list", u + "&status=-1&lasttime=0"},
        {[&] { return tags.listAll(uid, 1700000000123LL, true); }, "tag/list", u + "&status=-1&lasttime=1700000000123"},
        {[&] { return tags.submitGroup(uid, std::nullopt, "  Work "); }, "tag/submitgroup", u + "&v=Work"},
        {[&] { return tags.submitGroup(uid, QString("g1"), "Work"); }, "tag/submitgroup", u + "&did=g1&v=Work"},
        {[&] { return tags.submitTag(uid, std::nullopt, std::nullopt, "Lunch", std::nullopt); }, "tag/submittag",
         u + "&v={\"groupid\":null,\"name\":\"Lunch\",\"color\":null}"},
        {[&] { return tags.submitTag(uid, QString("g1"), QString("t1"), "Tea", QString("3792FA")); }, "tag/submittag",
         u + "&did=t1&v={\"groupid\":\"g1\",\"name\":\"Tea\",\"color\":\"3792FA\"}"},
        {[&] { return tags.archiveTag(uid, "t1"); }, "tag/archivetag", u + "&did=t1"},
        {[&] {
             // Tag calls treat a missing value in two ways. A missing did is left out of the form,
             // but a missing group or color inside the JSON of submitTag is written as null. Group
             // names are trimmed, so "  Work " goes out as "Work".
             return tags.reOrderGroups(uid, {"g2", "g1"});
         },
         "tag/reordergroup", u + "&v=[\"g2\",\"g1\"]"},
        {[&] { return tags.reOrderTags(uid, {"t1"}); }, "tag/reordertag", u + "&v=[\"t1\"]"},
        {[&] { return tags.deleteTag(uid, "t1"); }, "tag/deletetag", u + "&did=t1"},
        {[&] { return tags.deleteGroup(uid, "g1"); }, "tag/deletegroup", u + "&did=g1"},
        {[&] { return currencies.list(uid); }, "currency/listv2", u},
    });
}

TEST_F(CatalogueFieldsTest, PlanCalls) {
    const QString uid = signIn();
    const std::string u = "uid=" + uid.toStdString();
    // The filter is written as year and month without a leading zero, here "2024,7".
    const DateFilter july = DateFilter::create(2024, {.month = 7});
    // Appears in the requests as "2,1": the number, then the flag as 1.
    const SortFilter sort(2, true);
    Installment plan = Installment::newInstance();
    plan.userid = uid;
    RepeatTask task;
    task.userid = uid;
    // No plan id and no mode are set. The request then has a blank "did=" and the default mode
    // fixedAmount.
    SavingPlan saving;
    saving.name = "Trip";
    saving.currency = "CNY";
    saving.rule = Json{{"amount", 100}};
    BudgetAPI budgets;
    InstallmentAPI installs;
    RepeatTaskAPI tasks;
    SavingPlanAPI savings;
    // No fee is given, yet the request carries "fee":0.0. Money is a floating number and so 100
    // becomes 100.0, while time and the ids stay whole.
    InstallmentAPI::PrepayValues prepay{.dataid = 5, .bookid = -1, .time = 1700000000, .money = 100, .fromid = 3};
    // A budget range is sent only if it has text: a missing one and "" give the same request, and
    // "m5" adds range=m5. An empty change list is still sent, as []. Flags travel as 1 and 0. For
    // savings, deposit takes the amount last but sends it right after did, and cancelDeposit
    // without an id sends a blank did instead of leaving it out.
    check({
        {[&] { return budgets.list(uid, -1, july, std::nullopt); }, "budget/list",
         u + "&bookid=-1&flts={\"month\":\"2024,7\"}"},
        {[&] { return budgets.list(uid, -1, july, QString("")); }, "budget/list",
         u + "&bookid=-1&flts={\"month\":\"2024,7\"}"},
        {[&] { return budgets.list(uid, 4, july, QString("m5")); }, "budget/list",
         u + "&bookid=4&flts={\"month\":\"2024,7\"}&range=m5"},
        {[&] { return budgets.submit(uid, -1, july, QString(""), {}); }, "budget/submitv2",
         u + "&bookid=-1&flts={\"month\":\"2024,7\"}&changelist=[]"},
        {[&] { return installs.list(uid, sort); }, "installment/list", u + "&flts={\"sort\":\"2,1\"}"},
        {[&] { return installs.submit(uid, plan); }, "installment/submit", u + "&v=" + cft::text(plan.toJson())},
        {[&] { return installs.config(uid, 5, InstallmentAPI::buildConfigValues(true, false)); }, "installment/config",
         u + "&did=5&v={\"incount\":1,\"feeincount\":0}"},
        {[&] { return installs.prepayment(uid, InstallmentAPI::buildPrepayValues(prepay)); }, "installment/prepay",
         u + "&v={\"dataid\":5,\"bookid\":-1,\"time\":1700000000,\"fee\":0.0,\"money\":100.0,\"fromid\":3}"},
        {[&] { return installs.deletePlan(uid, 5); }, "installment/delete", u + "&did=5"},
        {[&] { return tasks.list(uid, sort); }, "repeat_task/list", u + "&page=0&flts={\"sort\":\"2,1\"}"},
        {[&] { return tasks.submit(uid, task); }, "repeat_task/submit", u + "&v=" + cft::text(task.toJson())},
        {[&] { return tasks.toggle(uid, 5); }, "repeat_task/toggle", u + "&did=5"},
        {[&] { return tasks.deleteTask(uid, 5); }, "repeat_task/delete", u + "&did=5"},
        {[&] { return savings.list(uid); }, "saving/list", u},
        {[&] { return savings.submit(uid, saving); }, "saving/submit",
         u + "&did=&mode=fixedAmount&name=Trip&currency=CNY&rule={\"amount\":100}"},
        {[&] { return savings.deletePlan(uid, "sp1", true); }, "saving/delete", u + "&did=sp1&deleteBills=1"},
        {[&] { return savings.reorder(uid, {"sp1"}); }, "saving/reorder", u + "&v=[\"sp1\"]"},
        {[&] { return savings.deposit(uid, "sp1", "", 1700000000, SavingPlanAPI::buildBillInfo(std::nullopt), 100); },
         "saving/deposit", u + "&did=sp1&amount=100.0&billInfo={}&time=1700000000"},
        {[&] { return savings.cancelDeposit(uid, std::nullopt); }, "saving/canceldeposit", u + "&did="},
    });
}

TEST_F(CatalogueFieldsTest, BillImportAndClientCalls) {
    const QString uid = signIn();
    const std::string u = "uid=" + uid.toStdString();
    BillAPI bills;
    BillBatchAPI batch;
    BaoxiaoAPI baoxiao;
    ImportAPI imports;
    CommonAPI common;
    ClientAPI client;
    UserAPI user;
    AutoRecordAPI autoRecord;
    const QString key = "importfile/0123456789abcdef0123456789abcdef";
    // Some ids count as absent at 0: an import with asset 0 has no assetid, one with 9 has it. The
    // upload token call differs again and sends a blank location.
    check({
        {[&] { return bills.refund(uid, 5, BillAPI::buildRefundValues({.money = 100, .time = 1700000000})); },
         "bill/refund2", u + "&did=5&v={\"money\":100.0,\"time\":1700000000,\"images\":null}"},
        {[&] {
             // Tags have three states. Not given, as in the case above, leaves the key out; an
             // empty list, as here, is sent as null; a filled list is sent as an array. Images
             // have two: with none given the key is null, not missing. A billid is added only when
             // it is set.
             return bills.refund(uid, 5,
                                 BillAPI::buildRefundValues(
                                     {.money = 1, .time = 2, .images = {"k1"}, .billid = 9, .tags = QStringList()}));
         },
         "bill/refund2", u + "&did=5&v={\"money\":1.0,\"time\":2,\"images\":[\"k1\"],\"billid\":9,\"tags\":null}"},
        {[&] {
             return bills.refund(uid, 5,
                                 BillAPI::buildRefundValues({.money = 1, .time = 2, .tags = QStringList{"t1", "t2"}}));
         },
         "bill/refund2", u + "&did=5&v={\"money\":1.0,\"time\":2,\"images\":null,\"tags\":[\"t1\",\"t2\"]}"},
        {[&] {
             // With a category in the changes the book is dropped, so book 4 does not reach the
             // request; the next case has no category and sends it. Empty tags are written as []
             // here, unlike the null that a refund uses.
             return batch.modify(uid, {1, 2},
                                 BillBatchAPI::buildChanges({.category = 3, .book = 4, .tags = QStringList()}));
         },
         "billbatch/modify", u + "&billIds=[1,2]&values={\"category\":3,\"tags\":[]}"},
        {[&] { return batch.modify(uid, {1}, BillBatchAPI::buildChanges({.book = 4, .flag = 2})); }, "billbatch/modify",
         u + "&billIds=[1]&values={\"book\":4,\"flag\":2}"},
        {[&] {
             return batch.deleteBills(uid, {1, 2});
         },
         "billbatch/delete", u + "&billIds=[1,2]"},
        {[&] {
             // Amounts are keyed by bill id, so bill 5 with 12.5 becomes {"5":{"money":12.5}}.
             // Account 0 leaves out did and an empty remark is left out as well, but empty tags
             // and images are sent as null.
             return baoxiao.baoxiao(uid, 0, 1700000000, {}, BaoxiaoAPI::buildAmounts({{.billId = 5, .money = 12.5}}),
                                    "", {});
         },
         "baoxiao/baoxiao", u + "&v={\"5\":{\"money\":12.5}}&tags=null&images=null&bxtime=1700000000"},
        {[&] {
             // The full form: did, remark, tags and images are all present, and the whole amount 1
             // is written as 1.0.
             return baoxiao.baoxiao(uid, 8, 1700000000, QStringList{"img"},
                                    BaoxiaoAPI::buildAmounts({{.billId = 5, .money = 1}}), "lunch", QStringList{"t1"});
         },
         "baoxiao/baoxiao",
         u + "&v={\"5\":{\"money\":1.0}}&remark=lunch&tags=[\"t1\"]&images=[\"img\"]&did=8&bxtime=1700000000"},
        {[&] {
             return baoxiao.cancelBaoXiao(uid, {5, 6});
         },
         "baoxiao/cancelbaoxiao", u + "&v=[5,6]"},
        {[&] { return baoxiao.upgradeV2(uid); }, "baoxiao/upgradev2", u},
        {[&] { return imports.platforms(uid); }, "import/platforms", u},
        {[&] { return imports.submit(uid, -1, key, "a.csv", 1, 0); }, "import/submitfile",
         u + "&bookid=-1&v=" + key.toStdString() + "&pt=1&filename=a.csv"},
        {[&] { return imports.submit(uid, 4, key, "b.csv", 66, 9); }, "import/submitfile",
         u + "&bookid=4&v=" + key.toStdString() + "&pt=66&filename=b.csv&assetid=9"},
        {[&] { return imports.confirmResult(uid, 5, true); }, "import/confirmresult", u + "&v=1&did=5"},
        {[&] { return imports.packs(uid); }, "import/packs", u},
        {[&] { return imports.deletePack(uid, 5); }, "import/deletepack", u + "&did=5"},
        {[&] { return common.getUploadToken(uid, 3, QString("")); }, "common/uploadtoken", u + "&dt=3&location="},
        {[&] { return client.init(uid, 3, false); }, "client/init", u + "&v=3"},
        {[&] { return client.homeActivity(uid); }, "active/home", u},
        {[&] {
             // No uid is passed, yet the signed-in user's uid appears at the end of the form. The
             // call adds it from the session.
             return client.uploadLog("AppErrorLog", "boom", Json{{"k", 1}});
         },
         "client/log", "did=AppErrorLog&v=boom&json={\"k\":1}&" + u},
        {[&] {
             return user.updateConfig(uid, Json{{"moneycolor", 1}});
         },
         "user/updateconfig", u + "&v={\"moneycolor\":1}"},
        {[&] { return autoRecord.getShortcutsUrl(uid); }, "autorecord/shortcuts", u},
    });
}

// No user is signed in here. init still sends a blank uid and writes a missing version as -1,
// while uploadLog leaves out both the uid and the empty text. The newinstall field appears for
// true; the signed-in case with false has none.
TEST_F(CatalogueFieldsTest, SignedOutCallsSendWhatTheyMust) {
    ClientAPI client;
    check({
        {[&] { return client.init("", std::nullopt, true); }, "client/init", "uid=&v=-1&newinstall=1"},
        {[&] { return client.uploadLog("AppErrorLog", ""); }, "client/log", "did=AppErrorLog"},
    });
}

// A failed tag list shows the server's message by default, and the third argument of listAll turns
// that off. The error code reaches the caller in both cases.
TEST_F(CatalogueFieldsTest, TagListIsSilentOnlyWhenAsked) {
    const QString uid = signIn();
    TagAPI tags;
    server->failNext({.path = "tag/list", .ec = 500, .em = "busy"});
    EXPECT_EQ(run(tags.listAll(uid)).ec, 500);
    EXPECT_EQ(toasts, QStringList{"busy"});
    // The first call's message must go, or the empty check at the end would fail whatever the
    // second call did.
    toasts.clear();
    server->failNext({.path = "tag/list", .ec = 500, .em = "busy"});
    EXPECT_EQ(run(tags.listAll(uid, 0, true)).ec, 500);
    EXPECT_TRUE(toasts.isEmpty());
}

// JSON has no form for NaN or infinity, and nlohmann would write null in their place. The request
// must therefore stop on the client, before a null amount can reach the server.
TEST_F(CatalogueFieldsTest, NumbersThatAreNotFiniteStopTheRequest) {
    const QString uid = signIn();
    BillAPI bills;
    SavingPlanAPI savings;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The bad number sits in a different place in each call: inside a JSON object, in a plain form
    // field, and in the amounts keyed by bill id.
    const std::vector<std::function<QCoro::Task<APIResult>()>> calls = {
        [&] { return bills.refund(uid, 5, BillAPI::buildRefundValues({.money = nan, .time = 1})); },
        [&] { return savings.deposit(uid, "sp1", "", 1, Json::object(), inf); },
        [&] {
            return BaoxiaoAPI().baoxiao(uid, 0, 1, {}, BaoxiaoAPI::buildAmounts({{.billId = 5, .money = -inf}}), "",
                                        {});
        },
    };
    for (const auto& call : calls) {
        // Makes the empty check below speak about this call alone.
        server->clearRequests();
        // The -1 comes from the client, as the next check shows that the server received no
        // request.
        EXPECT_EQ(run(call()).ec, -1);
        EXPECT_TRUE(server->requests().empty());
    }
    // A whole amount is sent with its ".0".
    run(savings.deposit(uid, "sp1", "", 1, Json::object(), 100));
    EXPECT_EQ(*server->lastRequest()->field("amount"), "100.0");
}

// The offset sent with a budget list must belong to the start of the period asked for, not to
// today. Berlin is two hours ahead of UTC in July (7200 seconds) and one hour ahead in January
// (3600).
TEST_F(CatalogueFieldsTest, BudgetListSendsTheOffsetAtThePeriodStart) {
    ScopedTimeZone zone("Europe/Berlin");
    // Today is fixed in winter, when the offset is 3600, so the 7200 expected for July cannot come
    // from the current date.
    Clock::setFixed(QDateTime(QDate(2024, 1, 15), QTime(12, 0)));
    const QString uid = signIn();
    BudgetAPI budgets;
    run(budgets.list(uid, -1, DateFilter::create(2024, {.month = 7}), std::nullopt));
    EXPECT_EQ(server->lastRequest()->header("timezoneoffset"), "7200");
    // A year starts on 1 January, so winter time applies although the same year also contains
    // July.
    run(budgets.list(uid, -1, DateFilter::newYearFilter(2024), std::nullopt));
    EXPECT_EQ(server->lastRequest()->header("timezoneoffset"), "3600");
}
