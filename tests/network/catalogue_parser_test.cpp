/*
 * Feeds hand-written JSON answers to the API classes through a fake server and checks what comes
 * out: which records are kept, which calls still succeed and which are refused. Each test signs
 * in, queues an answer for one path with failNext, runs the matching call and reads the typed
 * payload with dataAs. Despite its name, failNext also serves well-formed success bodies through
 * rawBody. The answer must be queued before the call that requests its path. Server, toasts,
 * signOuts and token are fixture state that the tests read after the call.
 */
#include "network_fixture.h"

#include "bean/api_results.h"
#include "bean/asset.h"
#include "bean/home_records.h"
#include "bean/installment.h"
#include "bean/repeat_task.h"
#include "bean/tag.h"
#include "core/network/api/asset_api.h"
#include "core/network/api/auto_record_api.h"
#include "core/network/api/baoxiao_api.h"
#include "core/network/api/category_api.h"
#include "core/network/api/client_api.h"
#include "core/network/api/currency_api.h"
#include "core/network/api/import_api.h"
#include "core/network/api/installment_api.h"
#include "core/network/api/repeat_task_api.h"
#include "core/network/api/tag_api.h"
#include "core/network/parser/record_parsers.h"

#include <QtCore/QVariantList>

namespace catalogue_parser_test {

// Pastes data in unescaped, so it must already be JSON text: "null" gives
// {"ec":200,"em":"","data":null}. The code is always 200, so a failure seen with such a body comes
// from reading the data.
std::string answer(const std::string& data) { return R"({"ec":200,"em":"","data":)" + data + "}"; }

// The icon is null on purpose: the record still counts as readable in the tests below.
const char* kAsset = R"({"id":7,"userid":"u1","name":"Wallet","icon":null,"money":10.5,"incount":1})";
const char* kPlan = R"({"id":5,"userid":"u1","status":1})";
const char* kBill = R"({"id":9,"userid":"u1","bookid":-1,"type":0,"money":3.0,"status":1,"time":1700000000})";

} // namespace catalogue_parser_test

namespace cpt = catalogue_parser_test;

// The payload is a list with fixed places, assets at 0 and groups at 1. Both places are filled
// even when the answer lacks the key, so a caller can index them without checking.
TEST_F(NetworkTest, AssetParserGivesTwoListsForAnyData) {
    const QString uid = signIn();
    struct Case {
        std::string data;
        int assets;
        int groups;
    };
    // The second row mixes kAsset with an object whose id is text and a bare 3. One asset is
    // expected, so unreadable elements are dropped singly and don't spoil the rest of the list.
    const std::vector<Case> cases = {
        {"{}", 0, 0},
        {std::string(R"({"list":[)") + cpt::kAsset + R"(,{"id":"x"},3]})", 1, 0},
        {R"({"groups":[{"groupid":"g1","name":"Daily","userid":"u1"}]})", 0, 1},
        {std::string(R"({"list":[)") + cpt::kAsset + R"(],"groups":[{"groupid":"g1","name":"A","userid":"u1"}]})", 1,
         1},
    };
    for (const Case& c : cases) {
        server->failNext({.path = "asset/list", .rawBody = cpt::answer(c.data)});
        APIResult r = run(AssetAPI().list(uid, 0));
        ASSERT_EQ(r.ec, 200) << c.data;
        auto lists = r.dataAs<QVariantList>();
        ASSERT_TRUE(lists) << c.data;
        // Has to stop the test on failure, because at(0) and at(1) below need both places.
        ASSERT_EQ(lists->size(), 2);
        EXPECT_EQ(lists->at(0).value<QList<Asset>>().size(), c.assets) << c.data;
        EXPECT_EQ(lists->at(1).value<QList<AssetGroup>>().size(), c.groups) << c.data;
    }
}

// A missing "list" and a null one both give an empty list. Checking the optional first tells that
// apart from a call that delivered no payload.
TEST_F(NetworkTest, ListParsersReadAnAnswerWithoutListAsEmpty) {
    const QString uid = signIn();
    server->failNext({.path = "asset/listloan", .rawBody = cpt::answer("{}")});
    auto loans = run(AssetAPI().listLoan(uid, 51, 0)).dataAs<QList<Asset>>();
    ASSERT_TRUE(loans);
    EXPECT_TRUE(loans->isEmpty());
    server->failNext({.path = "category/listv2", .rawBody = cpt::answer(R"({"list":null})")});
    auto cates = run(CategoryAPI().list(uid, -1, -1)).dataAs<QList<Category>>();
    ASSERT_TRUE(cates);
    EXPECT_TRUE(cates->isEmpty());
}

// A plan call the server carried out succeeds without a readable plan: the caller asks for the
// list again instead of sending the plan a second time.
TEST_F(NetworkTest, InstallmentCallsSucceedWithoutAReadablePlan) {
    const QString uid = signIn();
    struct Case {
        std::string path;
        std::string data;
        // Held as a function so that the request starts only when the loop invokes it, after its
        // answer has been queued.
        std::function<QCoro::Task<APIResult>()> call;
    };
    // Covers two ways to have no plan: the "install" key is absent, or it is there but its id is
    // text.
    const std::vector<Case> cases = {
        {"installment/submit", R"({"bills":[]})",
         [&] { return InstallmentAPI().submit(uid, Installment::newInstance()); }},
        {"installment/prepay", R"({"install":{"id":"x"}})",
         [&] { return InstallmentAPI().prepayment(uid, nlohmann::ordered_json::object()); }},
    };
    for (const Case& c : cases) {
        server->failNext({.path = c.path, .rawBody = cpt::answer(c.data)});
        const APIResult r = run(c.call());
        EXPECT_EQ(r.ec, 200) << c.path;
        auto bean = r.dataAs<InstallmentSubmitBean>();
        ASSERT_TRUE(bean) << c.path;
        // The bean itself is present; only its plan is unset, which is how a caller notices that
        // it must reload.
        EXPECT_FALSE(bean->install) << c.path;
    }
}

// Likewise a saved task: a second Save would make a second task.
TEST_F(NetworkTest, ARepeatTaskSaveSucceedsWithoutAReadableTask) {
    const QString uid = signIn();
    for (const char* data : {"{}", R"({"task":{"id":"x"},"bills":[]})"}) {
        server->failNext({.path = "repeat_task/submit", .rawBody = cpt::answer(data)});
        const APIResult r = run(RepeatTaskAPI().submit(uid, RepeatTask()));
        EXPECT_EQ(r.ec, 200) << data;
        auto bean = r.dataAs<RepeatTaskSubmitBean>();
        ASSERT_TRUE(bean) << data;
        EXPECT_FALSE(bean->task) << data;
    }
}

// The opposite rule to the plan and task calls above: here the result is of no use without its
// record. The server says 200, yet the caller gets -1 and the user one toast.
TEST_F(NetworkTest, RecordParsersThatMustReadARecordFailWithoutOne) {
    const QString uid = signIn();
    struct Case {
        std::string path;
        std::string data;
        std::function<QCoro::Task<APIResult>()> call;
    };
    const std::vector<Case> cases = {
        {"tag/submittag", R"({"id":"t1"})", [&] { return TagAPI().submitTag(uid, {}, {}, "x", {}); }},
        {"tag/archivetag", "null", [&] { return TagAPI().archiveTag(uid, "t1"); }},
        {"tag/submitgroup", R"({"name":"no id"})", [&] { return TagAPI().submitGroup(uid, {}, "x"); }},
        {"category/submitv2", "{}", [&] { return CategoryAPI().submit(uid, {}, -1, -1, "x", "", 0); }},
        {"import/submitfile", "{}", [&] { return ImportAPI().submit(uid, -1, "k", "f.csv", 1, 0); }},
        {"import/confirmresult", "null", [&] { return ImportAPI().confirmResult(uid, 1, true); }},
        {"asset/submit", "null", [&] { return AssetAPI().submit(uid, Asset(uid)); }},
    };
    for (const Case& c : cases) {
        // The toasts pile up across the loop, so without this the second case would count 2
        // instead of 1.
        toasts.clear();
        server->failNext({.path = c.path, .rawBody = cpt::answer(c.data)});
        EXPECT_EQ(run(c.call()).ec, -1) << c.path;
        EXPECT_EQ(toasts.size(), 1) << c.path; // the format toast
    }
}

TEST_F(NetworkTest, PlanAnswersKeepWhatTheyHold) {
    const QString uid = signIn();
    // Without "bills" the plan stays, and no bills are made up.
    server->failNext(
        {.path = "installment/submit", .rawBody = cpt::answer(std::string(R"({"install":)") + cpt::kPlan + "}")});
    auto bean = run(InstallmentAPI().submit(uid, Installment::newInstance())).dataAs<InstallmentSubmitBean>();
    ASSERT_TRUE(bean);
    ASSERT_TRUE(bean->install);
    EXPECT_EQ(bean->install->id, 5);
    EXPECT_FALSE(bean->bills);

    // config and toggle only report the code: an answer without a record still succeeds.
    server->failNext({.path = "installment/config", .rawBody = cpt::answer("{}")});
    EXPECT_EQ(run(InstallmentAPI().config(uid, 5, InstallmentAPI::buildConfigValues(true, true))).ec, 200);
    server->failNext({.path = "repeat_task/toggle",
                      .rawBody = cpt::answer(std::string(R"({"bills":[)") + cpt::kBill + R"(,{"id":"bad"}]})")});
    // Of the two bills sent, the one with id "bad" is dropped, leaving 1. The absent task stays
    // unset without affecting the bills.
    auto toggled = run(RepeatTaskAPI().toggle(uid, 5)).dataAs<RepeatTaskSubmitBean>();
    ASSERT_TRUE(toggled);
    EXPECT_FALSE(toggled->task);
    ASSERT_TRUE(toggled->bills);
    EXPECT_EQ(toggled->bills->size(), 1);
}

TEST_F(NetworkTest, CompositeAnswersAreRead) {
    const QString uid = signIn();
    server->failNext(
        {.path = "asset/submit",
         .rawBody = cpt::answer(std::string(R"({"asset":)") + cpt::kAsset + R"(,"bill":)" + cpt::kBill + "}")});
    // The answer's "bill" key arrives as bindBill, next to the asset read from the same object.
    auto wrapper = run(AssetAPI().submit(uid, Asset(uid))).dataAs<SubmitAssetWrapper>();
    ASSERT_TRUE(wrapper);
    ASSERT_TRUE(wrapper->asset);
    ASSERT_TRUE(wrapper->bindBill);
    EXPECT_EQ(wrapper->bindBill->id, 9);

    server->failNext({.path = "baoxiao/baoxiao", .rawBody = cpt::answer("{}")});
    auto bx = run(BaoxiaoAPI().baoxiao(uid, 0, 1, {}, nlohmann::ordered_json{{"9", {{"money", 1.0}}}}, "", {}))
                  .dataAs<BaoxiaoResult>();
    // The two missing parts show differently: the asset is unset, while bills is a plain list that
    // is merely empty.
    ASSERT_TRUE(bx);
    EXPECT_FALSE(bx->asset);
    EXPECT_TRUE(bx->bills.isEmpty());

    server->failNext(
        {.path = "import/confirmresult",
         .rawBody = cpt::answer(R"({"cates":[{},{"name":"no id","type":0},{"id":4,"name":"Tea","type":0},5]})")});
    // Four elements are sent: an empty object, one without an id, a complete one and a bare 5.
    // Only the complete one, id 4, remains.
    auto imported = run(ImportAPI().confirmResult(uid, 1, true)).dataAs<ImportResult>();
    ASSERT_TRUE(imported);
    ASSERT_EQ(imported->cates.size(), 1);
    EXPECT_EQ(imported->cates.first().id, 4);

    // The count is sent as text and still read as the number 3; the missing "other" falls back to
    // 0.
    server->failNext({.path = "category/deletecheckv2", .rawBody = cpt::answer(R"({"count":"3"})")});
    auto check = run(CategoryAPI().deleteCheck(uid, 4)).dataAs<DeleteCategoryCheckResult>();
    ASSERT_TRUE(check);
    EXPECT_EQ(check->count, 3);
    EXPECT_EQ(check->other, 0);

    // Only "url" is needed for the shortcut.
    server->failNext({.path = "autorecord/shortcuts", .rawBody = cpt::answer(R"({"url":"https://x.test/s"})")});
    auto shortcut = run(AutoRecordAPI().getShortcutsUrl(uid)).dataAs<ShortcutsInitResult>();
    ASSERT_TRUE(shortcut);
    EXPECT_EQ(shortcut->url, QString("https://x.test/s"));
    EXPECT_FALSE(shortcut->startAt);
    server->failNext({.path = "autorecord/shortcuts", .rawBody = cpt::answer(R"({"startAt":5})")});
    // A startAt alone is not enough: without "url" the result carries no data at all.
    EXPECT_FALSE(run(AutoRecordAPI().getShortcutsUrl(uid)).data.isValid());

    server->failNext(
        {.path = "import/platforms",
         .rawBody = cpt::answer(R"({"list":[{"id":66,"name":"Alipay"},{"id":"x"},{"id":102,"icon":"w"}]})")});
    auto platforms = run(ImportAPI().platforms(uid)).dataAs<QList<ImportPlatform>>();
    ASSERT_TRUE(platforms);
    // The entry with a text id is dropped, so index 1 is the one with id 102. It lacks a name and
    // is kept with an empty one.
    ASSERT_EQ(platforms->size(), 2);
    EXPECT_EQ(platforms->at(1).icon, QString("w"));
    EXPECT_EQ(platforms->at(1).name, QString());
}

TEST_F(NetworkTest, ErrorHooksOfImportAndActivity) {
    const QString uid = signIn();
    int hooked = 0;
    server->failNext({.path = "import/submitfile", .ec = 8888, .nestedCode = 8001, .nestedMsg = "imported before"});
    // The hook receives the outer code 8888, while the nested 8001 reaches it inside the message
    // text. It returns true here, and no toast follows.
    APIResult r = run(ImportAPI().submit(uid, -1, "k", "a.csv", 1, 0, [&](int ec, const std::optional<QString>& em) {
        ++hooked;
        return ec == 8888 && em && em->contains("8001");
    }));
    EXPECT_EQ(r.ec, 8888);
    EXPECT_EQ(hooked, 1);
    EXPECT_TRUE(toasts.isEmpty());

    // No hook is passed this time, yet the nested error must stay silent: no toast, no sign-out,
    // and the token is kept.
    server->failNext({.path = "active/home", .ec = 8888, .nestedCode = 40005, .nestedMsg = "signed out"});
    EXPECT_EQ(run(ClientAPI().homeActivity(uid)).ec, 8888);
    EXPECT_EQ(signOuts, 0);
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_FALSE(token.isEmpty());

    // Without data the activity is an empty one.
    server->failNext({.path = "active/home", .rawBody = R"({"ec":200,"em":""})"});
    // The body is written out in full because cpt::answer would add a "data" key.
    auto activity = run(ClientAPI().homeActivity(uid)).dataAs<HomeActivity>();
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity->start, 0);
    EXPECT_EQ(activity->end, 0);
}

TEST_F(NetworkTest, ListsAndAnswersPastTheirBoundsAreRefusedWhole) {
    const QString uid = signIn();
    const std::string one = R"({"symbol":"USD","name":"Dollar","sign":"$","baseprice":7.2})";
    // Builds a list answer with n copies of the same currency; n = 2 gives {"list":[one,one]}.
    auto listOf = [&](size_t n) {
        std::string data = R"({"list":[)";
        // Room for each item plus a comma, and 16 more for the opening text, so the large string
        // doesn't regrow while it is filled.
        data.reserve(n * (one.size() + 1) + 16);
        for (size_t i = 0; i < n; ++i) {
            if (i) data += ',';
            data += one;
        }
        return data + "]}";
    };
    server->failNext({.path = "currency/listv2", .rawBody = cpt::answer(listOf(kMaxListItems))});
    const APIResult atBound = run(CurrencyAPI().list(uid));
    // Exactly kMaxListItems is still accepted, so the bound is inclusive. This must hold before
    // the payload is dereferenced.
    ASSERT_TRUE(atBound.isSuccess());
    EXPECT_EQ(atBound.dataAs<QList<Currency>>()->size(), qsizetype(kMaxListItems));

    // One item too many fails the whole call; the list is not shortened to fit.
    server->failNext({.path = "currency/listv2", .rawBody = cpt::answer(listOf(kMaxListItems + 1))});
    EXPECT_FALSE(run(CurrencyAPI().list(uid)).isSuccess()) << "one more is refused";

    // An answer of 65 MiB is cut off, whatever it holds.
    server->failNext({.path = "currency/listv2",
                      .rawBody = cpt::answer(R"({"list":[],"pad":")" + std::string(65u << 20, 'x') + "\"}")});
    // The padding alone is 65 * 1048576 = 68157440 characters. The list is empty, so the item
    // bound plays no part in this failure.
    EXPECT_FALSE(run(CurrencyAPI().list(uid)).isSuccess());
}
