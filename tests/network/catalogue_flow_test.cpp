#include "network_fixture.h"

#include "bean/api_results.h"
#include "bean/asset.h"
#include "bean/asset_type.h"
#include "bean/bill.h"
#include "bean/category.h"
#include "bean/filter/date_filter.h"
#include "bean/home_records.h"
#include "bean/import_pack.h"
#include "bean/saving_plan.h"
#include "bean/tag.h"
#include "bean/user_budget.h"
#include "bill_store.h"
#include "core/network/api/asset_api.h"
#include "core/network/api/asset_group_api.h"
#include "core/network/api/baoxiao_api.h"
#include "core/network/api/bill_api.h"
#include "core/network/api/bill_batch_api.h"
#include "core/network/api/book_api.h"
#include "core/network/api/budget_api.h"
#include "core/network/api/card_api.h"
#include "core/network/api/category_api.h"
#include "core/network/api/client_api.h"
#include "core/network/api/currency_api.h"
#include "core/network/api/import_api.h"
#include "core/network/api/saving_plan_api.h"
#include "core/network/api/tag_api.h"
#include "core/network/api/user_api.h"
#include "database/category_dao.h"
#include "database/db_provider.h"
#include "standin_records.h"
#include "standin_routes.h"
#include "standin_store.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QVariantList>

namespace catalogue_flow_test {

using Json = nlohmann::ordered_json;

// A bill as the store keeps it, for putBill, so a test can choose the id, category and time
// itself. It is of type 0 with status 1, and the assetid of -1 ties it to no account.
Json bill(long long id, const QString& uid, long long bookId, long long cateid, double money, long long time) {
    return Json{{"id", id},           {"userid", uid.toStdString()},
                {"bookid", bookId},   {"type", 0},
                {"money", money},     {"status", 1},
                {"cateid", cateid},   {"time", time},
                {"createtime", time}, {"updatetime", time},
                {"assetid", -1},      {"images", Json::array()}};
}

// No id is set, so submitting it creates a new account. Tests change the returned record rather
// than this one, because that one has the id.
Asset cash(const QString& uid, double money) {
    Asset a(uid);
    a.name = "Wallet";
    a.money = money;
    a.type = 1;
    a.stype = 11;
    return a;
}

} // namespace catalogue_flow_test

namespace cflow = catalogue_flow_test;

TEST_F(NetworkTest, FreshStandinServesTheSeedsSignedOut) {
    // The data directory is temporary for this test. The database is closed right after, so that
    // the DAO below opens its file there instead of going on with one that is already open.
    testenv::ScopedDataDir dir;
    DBProvider::db().close();
    // An empty uid and no token still get a tree, and its categories carry the seed owner u10001.
    auto cates = run(CategoryAPI().list("", -1, -1)).dataAs<QList<Category>>();
    ASSERT_TRUE(cates);
    QList<Category> byType[2];
    for (const Category& c : *cates) {
        EXPECT_EQ(c.userid, QString("u10001"));
        EXPECT_EQ(c.level, 1);
        // The type is used as an index into byType on the next line, so another value must stop
        // the test first.
        ASSERT_TRUE(c.type == 0 || c.type == 1);
        byType[c.type].append(c);
    }
    for (int type = 0; type <= 1; ++type) {
        int defaults = 0;
        for (const Category& c : byType[type])
            defaults += c.editable == 0 ? 1 : 0;
        // Exactly one category of each type may be marked as not editable.
        EXPECT_EQ(defaults, 1) << type;
    }
    ASSERT_FALSE(byType[0].isEmpty());
    EXPECT_EQ(byType[0].first().name, QString("Food"));
    EXPECT_EQ(byType[0].first().icon, QString("cateic_yinshi.png"));
    ASSERT_TRUE(byType[0].first().subList);
    EXPECT_EQ(byType[0].first().subList->first().name, QString("Breakfast"));
    EXPECT_EQ(byType[0].first().subList->first().parentId, byType[0].first().id);

    // The local table keeps the same trees.
    CategoryDao dao;
    for (int type = 0; type <= 1; ++type) {
        // Saved and read back one type at a time, then compared by position, so the order of the
        // list must survive as well as its content.
        dao.saveNewList("u10001", byType[type], type, true);
        QList<Category> back = dao.getListByType("u10001", -1, type);
        ASSERT_EQ(back.size(), byType[type].size()) << type;
        for (qsizetype i = 0; i < back.size(); ++i) {
            EXPECT_EQ(back[i].id, byType[type][i].id);
            EXPECT_EQ(back[i].name, byType[type][i].name);
            EXPECT_EQ(back[i].getSubListCount(), byType[type][i].getSubListCount());
        }
    }
    // Closed before the temporary directory goes away at the end of the test.
    DBProvider::db().close();

    // Chinese names follow the request's language; a second tree has ids of its own.
    language = "zh";
    const QString uid = signIn();
    auto mine = run(CategoryAPI().list(uid, -1, 0)).dataAs<QList<Category>>();
    ASSERT_TRUE(mine && !mine->isEmpty());
    EXPECT_EQ(mine->first().name, QString("三餐"));
    EXPECT_NE(mine->first().id, byType[0].first().id);

    auto types = run(AssetAPI().typeList()).dataAs<QList<AssetTypeWrapper>>();
    ASSERT_TRUE(types);
    QSet<int> stypes;
    for (const AssetTypeWrapper& t : *types) {
        // Both the type and its stype are optional; entries lacking either one are passed over.
        if (t.type && t.type->stype) stypes.insert(*t.type->stype);
    }
    for (int s : {12, 21, 46, 13, 14})
        EXPECT_TRUE(stypes.contains(s)) << s;

    auto currencies = run(CurrencyAPI().list(uid)).dataAs<QList<Currency>>();
    ASSERT_TRUE(currencies);
    // The exact size of the seed list; adding or removing a currency there means changing this
    // number.
    EXPECT_EQ(currencies->size(), 143);
    int common = 0;
    for (const Currency& c : *currencies) {
        if (c.symbol == "CNY") {
            // Prices are relative to CNY, so its own must be exactly 1, and the others must be
            // above zero.
            EXPECT_EQ(c.baseprice, 1.0);
            EXPECT_EQ(c.sign, QString("¥"));
        }
        if (c.symbol == "USD") {
            EXPECT_EQ(c.name, QString("US Dollar"));
        }
        common += c.iscommon == 1 ? 1 : 0;
        EXPECT_GT(c.baseprice, 0.0) << c.symbol.toStdString();
    }
    EXPECT_EQ(common, 6);
    auto banks = run(AssetAPI().bankList()).dataAs<QList<Bank>>();
    ASSERT_TRUE(banks);
    EXPECT_FALSE(banks->isEmpty());
}

// Five calls work with an empty uid and no token, the other three answer 8888. A call that moves
// from one group to the other has to be moved here too.
TEST_F(NetworkTest, OnlyTheOpenCallsServeASignedOutCaller) {
    EXPECT_EQ(run(ClientAPI().init("", std::nullopt, true)).ec, 200);
    EXPECT_EQ(run(ClientAPI().homeActivity("")).ec, 200);
    EXPECT_EQ(run(ClientAPI().uploadLog("AppErrorLog", "x")).ec, 200);
    EXPECT_EQ(run(CurrencyAPI().list("")).ec, 200);
    EXPECT_EQ(run(CategoryAPI().iconList()).ec, 200);
    EXPECT_EQ(run(TagAPI().listAll("")).ec, 8888);
    EXPECT_EQ(run(AssetAPI().list("", 0)).ec, 8888);
    EXPECT_EQ(run(UserAPI().updateConfig("", {{"moneycolor", 1}})).ec, 8888);
}

TEST_F(NetworkTest, AssetGroupAndCardFlow) {
    const QString uid = signIn();
    AssetAPI assets;
    // Without diff parameters a balance is just stored, so no bill comes back with the account.
    auto saved = run(assets.submit(uid, cflow::cash(uid, 100))).dataAs<SubmitAssetWrapper>();
    ASSERT_TRUE(saved && saved->asset);
    EXPECT_FALSE(saved->bindBill);
    Asset wallet = *saved->asset;
    EXPECT_GT(wallet.id, 0);

    // A changed balance recorded as a bill, in a category the user has (another one is refused).
    wallet.money = 80;
    // The category 987654 does not exist for this user, so the change is refused as a whole. The
    // next submit still finds a difference of 20, which shows that the 80 was not stored here.
    EXPECT_FALSE(run(assets.submit(uid, wallet, {}, AssetAPI::buildDiffParams(987654, 0, "fix"))).isSuccess());
    qint64 category = -1;
    {
        // The store is read from the test's own thread, so its mutex is held for both lookups. The
        // inner block ends the lock before the next API call is made.
        std::lock_guard lock(server->store().mutex());
        const std::optional<std::string> tree = standin::categoryTreeFor(server->store(), uid.toStdString(), -1, false);
        ASSERT_TRUE(tree);
        category = standin::categoryList(server->store(), *tree, 0).at(0)["id"].get<qint64>();
    }
    // The balance goes from 100 to 80, which gives a bill of 20 with type 0. The amount is
    // positive and the type tells the direction.
    auto changed =
        run(assets.submit(uid, wallet, {}, AssetAPI::buildDiffParams(category, 0, "fix"))).dataAs<SubmitAssetWrapper>();
    ASSERT_TRUE(changed && changed->bindBill);
    EXPECT_EQ(changed->bindBill->cateid, category);
    EXPECT_EQ(changed->bindBill->money, 20.0);
    EXPECT_EQ(changed->bindBill->type, 0);
    EXPECT_EQ(changed->bindBill->assetid, wallet.id);
    // The bill must exist in the store and not just in the answer.
    EXPECT_TRUE(standin::findBill(server->store(), std::to_string(changed->bindBill->id)));

    // A new debt makes its opening bill.
    Asset debt(uid);
    debt.name = "From Bob";
    debt.type = 5;
    debt.stype = 51;
    debt.money = 50;
    // The flag true asks for the opening bill, and the wallet is named as the account on its other
    // side. The bill made for this debt has type 6.
    auto opened = run(assets.submit(uid, debt, AssetAPI::buildDebtExtra(-1, true, "", wallet.id, {})))
                      .dataAs<SubmitAssetWrapper>();
    ASSERT_TRUE(opened && opened->bindBill);
    EXPECT_EQ(opened->bindBill->type, 6);
    // The list answer is a pair: accounts at index 0 and groups at index 1.
    auto open = run(assets.list(uid, 0)).dataAs<QVariantList>();
    ASSERT_TRUE(open);
    EXPECT_EQ(open->at(0).value<QList<Asset>>().size(), 2); // the open debt is listed with status 0

    // Hidden and shown again.
    EXPECT_EQ(run(assets.visible(uid, wallet.id)).ec, 200);
    // Status 2 lists the hidden accounts. The call visible is a switch, so using it twice brings
    // the account back.
    EXPECT_EQ(run(assets.list(uid, 2)).dataAs<QVariantList>()->at(0).value<QList<Asset>>().size(), 1);
    EXPECT_EQ(run(assets.visible(uid, wallet.id)).ec, 200);
    EXPECT_EQ(run(assets.list(uid, 2)).dataAs<QVariantList>()->at(0).value<QList<Asset>>().size(), 0);

    // A renamed group keeps its id.
    AssetGroupAPI groups;
    auto group = run(groups.submit(uid, "Daily", std::nullopt)).dataAs<AssetGroup>();
    ASSERT_TRUE(group);
    // Passing the group's id turns the same call from creating into renaming.
    auto renamed = run(groups.submit(uid, "Everyday", group->id)).dataAs<AssetGroup>();
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->id, group->id);
    EXPECT_EQ(renamed->name, QString("Everyday"));
    EXPECT_EQ(run(groups.add2Group(uid, group->id, {wallet.id})).ec, 200);
    auto listed = run(assets.list(uid, 0)).dataAs<QVariantList>();
    const auto listedGroups = listed->at(1).value<QList<AssetGroup>>();
    ASSERT_EQ(listedGroups.size(), 1);
    EXPECT_EQ(listedGroups.first().name, QString("Everyday"));
    bool inGroup = false;
    // Membership is stored on the account as groupId; the group record itself is checked only for
    // its name.
    for (const Asset& a : listed->at(0).value<QList<Asset>>())
        inGroup = inGroup || (a.id == wallet.id && a.groupId == group->id);
    EXPECT_TRUE(inGroup);

    CardAPI cards;
    Card card;
    card.userid = uid;
    card.type = 1;
    card.bank = "ICBC";
    card.cardno = "4392268300445566";
    auto savedCard = run(cards.submit(uid, card)).dataAs<Card>();
    ASSERT_TRUE(savedCard && savedCard->id);
    EXPECT_EQ(run(cards.list(uid)).dataAs<QList<Card>>()->size(), 1);

    // Asset deletion keeps a spend or income of the account, which only loses the account.
    EXPECT_EQ(run(assets.deleteAsset(uid, wallet.id)).ec, 200);
    auto kept = standin::findBill(server->store(), std::to_string(changed->bindBill->id));
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->deleted);
    // The default of 0 is chosen to fail: if assetid were missing altogether, the comparison with
    // -1 would not pass by accident.
    EXPECT_EQ(kept->bill.value("assetid", Json(0)), Json(-1));
}

// One user creates an account, a card and a tag; a second user then tries to delete or overwrite
// them. Refusals alone would not be enough, so the owner's lists are read again at the end.
TEST_F(NetworkTest, AnotherUserCannotTouchTheRecords) {
    const QString owner = signIn("owner@example.com");
    auto asset = run(AssetAPI().submit(owner, cflow::cash(owner, 10))).dataAs<SubmitAssetWrapper>()->asset;
    ASSERT_TRUE(asset);
    Card card;
    card.userid = owner;
    card.cardno = "6222020200112233";
    auto savedCard = run(CardAPI().submit(owner, card)).dataAs<Card>();
    ASSERT_TRUE(savedCard);
    auto tag = run(TagAPI().submitTag(owner, std::nullopt, std::nullopt, "Lunch", std::nullopt)).dataAs<Tag>();
    ASSERT_TRUE(tag);

    // From here on the requests carry the second user's token.
    const QString other = signIn("other@example.com");
    EXPECT_NE(run(AssetAPI().deleteAsset(other, asset->id)).ec, 200);
    EXPECT_NE(run(CardAPI().deleteCard(other, *savedCard->id)).ec, 200);
    EXPECT_NE(run(TagAPI().deleteTag(other, tag->id)).ec, 200);
    // An empty id must be refused too, and not be taken as matching something.
    EXPECT_NE(run(TagAPI().deleteTag(other, "")).ec, 200);
    // The copy keeps the owner's asset id, so this is an attempt to overwrite and not to create.
    Asset taken = *asset;
    taken.name = "Mine now";
    EXPECT_NE(run(AssetAPI().submit(other, taken)).ec, 200);

    // Nothing changed for the owner.
    token = QString::fromStdString(server->issueToken(owner.toStdString()));
    userId = owner;
    auto assets = run(AssetAPI().list(owner, 0)).dataAs<QVariantList>()->at(0).value<QList<Asset>>();
    ASSERT_EQ(assets.size(), 1);
    EXPECT_EQ(assets.first().name, QString("Wallet"));
    EXPECT_EQ(run(CardAPI().list(owner)).dataAs<QList<Card>>()->size(), 1);
    auto groups = run(TagAPI().listAll(owner)).dataAs<QList<TagGroup>>();
    ASSERT_TRUE(groups);
    // The tag was made without a group, so tags are counted over the whole list; a group's tag
    // list is optional and counts as 0 when absent.
    int tags = 0;
    for (const TagGroup& g : *groups)
        tags += g.tags ? int(g.tags->size()) : 0;
    EXPECT_EQ(tags, 1);
}

TEST_F(NetworkTest, TagFlow) {
    const QString uid = signIn();
    TagAPI api;
    auto group = run(api.submitGroup(uid, std::nullopt, "Meals")).dataAs<TagGroup>();
    ASSERT_TRUE(group);
    auto tag = run(api.submitTag(uid, group->id, std::nullopt, "Lunch", QString("3792FA"))).dataAs<Tag>();
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->groupid, group->id);
    auto archived = run(api.archiveTag(uid, tag->id)).dataAs<Tag>();
    ASSERT_TRUE(archived);
    // archiveTag is a switch: the first call gives status 2, the second brings back 1.
    EXPECT_EQ(archived->status, 2);
    auto restored = run(api.archiveTag(uid, tag->id)).dataAs<Tag>();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->status, 1);

    // The whole list for a time before the last change; tags of no group sit in the group without id.
    ASSERT_TRUE(run(api.submitTag(uid, std::nullopt, std::nullopt, "Loose", std::nullopt)).dataAs<Tag>());
    // The time is a "changed since" limit in milliseconds. One far in the future gives an empty
    // list, while 1, used next, lies before the change and gives everything.
    EXPECT_TRUE(run(api.listAll(uid, 9999999999999LL)).dataAs<QList<TagGroup>>()->isEmpty())
        << "nothing changed since a later time";
    auto list = run(api.listAll(uid, 1)).dataAs<QList<TagGroup>>();
    ASSERT_TRUE(list);
    // Two groups are expected: "Meals" with its one tag, and the group without id that holds
    // "Loose".
    ASSERT_EQ(list->size(), 2);
    EXPECT_EQ(list->at(0).id, group->id);
    EXPECT_EQ(list->at(0).tags->size(), 1);
    EXPECT_EQ(list->at(1).id, QString());
    EXPECT_EQ(list->at(1).tags->first().name, QString("Loose"));
}

TEST_F(NetworkTest, CategoryDeletionMovesTheBills) {
    const QString uid = signIn();
    CategoryAPI api;
    auto spend = run(api.list(uid, -1, 0)).dataAs<QList<Category>>();
    ASSERT_TRUE(spend && spend->size() >= 2);
    const qint64 shopping = *spend->at(1).id;
    const qint64 food = *spend->at(0).id;
    // Put straight into the store, so that exactly one bill uses the category about to be deleted.
    standin::putBill(server->store(), uid.toStdString(), cflow::bill(1, uid, -1, shopping, 5, 1700000000));

    auto check = run(api.deleteCheck(uid, shopping)).dataAs<DeleteCategoryCheckResult>();
    ASSERT_TRUE(check);
    EXPECT_EQ(check->count, 1);
    // Without a replacement nothing is deleted while bills use it.
    EXPECT_EQ(run(api.deleteCategory(uid, shopping, -1)).dataAs<qint64>(), 0);
    EXPECT_EQ(run(api.deleteCategory(uid, shopping, food)).dataAs<qint64>(), 1);
    EXPECT_EQ(standin::findBill(server->store(), "1")->bill["cateid"], food);
    auto after = run(api.list(uid, -1, 0)).dataAs<QList<Category>>();
    // One top-level category fewer proves that only the chosen one went.
    EXPECT_EQ(after->size(), spend->size() - 1);

    // Adding several: names that exist come back under "repeats".
    CategoryIcon food2;
    food2.name = "Food";
    food2.icon = "f.png";
    CategoryIcon tea;
    tea.name = "Tea";
    tea.icon = "t.png";
    // "Food" exists already, so just "Tea" is created and returned as data. The skipped name has
    // to be read from the raw JSON of the answer.
    APIResult multi = run(api.submitMultiple(uid, std::nullopt, -1, {food2, tea}, 0));
    ASSERT_EQ(multi.ec, 200);
    EXPECT_EQ(multi.dataAs<QList<Category>>()->size(), 1);
    ASSERT_TRUE(multi.json);
    EXPECT_EQ((*multi.json)["repeats"].size(), 1u);

    // Another user's categories are out of reach.
    const QString other = signIn("other@example.com");
    EXPECT_NE(run(api.deleteCategory(other, food, -1)).ec, 200);
}

TEST_F(NetworkTest, BudgetAndSavingFlow) {
    const QString uid = signIn();
    const DateFilter july = DateFilter::create(2024, {.month = 7});
    // The month text must match the filter used for submit and list, in the form "2024,7".
    UserBudget total(-1, 1, 1, QString("2024,7"), uid, 3000);
    auto saved = run(BudgetAPI().submit(uid, -1, july, std::nullopt, {total})).dataAs<QList<UserBudget>>();
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), 1);
    auto back = run(BudgetAPI().list(uid, -1, july, std::nullopt)).dataAs<QList<UserBudget>>();
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 1);
    EXPECT_EQ(back->first().money, 3000.0);
    // A month never saved starts from the latest earlier saved one; one before it stays empty.
    auto august = run(BudgetAPI().list(uid, -1, DateFilter::create(2024, {.month = 8}), std::nullopt))
                      .dataAs<QList<UserBudget>>();
    ASSERT_TRUE(august);
    ASSERT_EQ(august->size(), 1);
    // The budget taken over from July carries the month that was asked for, so it reads as
    // August's own.
    EXPECT_EQ(august->first().typeinfo, QString("2024,8"));
    EXPECT_EQ(august->first().money, 3000.0);
    // June lies before the first saved month, so there is nothing to take over.
    EXPECT_TRUE(run(BudgetAPI().list(uid, -1, DateFilter::create(2024, {.month = 6}), std::nullopt))
                    .dataAs<QList<UserBudget>>()
                    ->isEmpty());

    SavingPlanAPI api;
    SavingPlan plan;
    plan.name = "Trip";
    plan.rule = Json{{"amount", 100}, {"start", 0}, {"period", 3}, {"frequency", "month"}};
    auto made = run(api.submit(uid, plan)).dataAs<SavingPlan>();
    ASSERT_TRUE(made);
    // Giving bill details makes the deposit record a bill too. Without them, buildBillInfo yields
    // an empty object.
    const SavingPlanAPI::DepositBill withBill{.bookId = -1};
    auto deposit = run(api.deposit(uid, made->planid, "", 1700000000, SavingPlanAPI::buildBillInfo(withBill), 100))
                       .dataAs<SavingPlanDepositResult>();
    ASSERT_TRUE(deposit && deposit->bill && deposit->transaction.transid);
    // Kept before cancelling, because the bill is looked up by this id afterwards.
    const std::string billId = std::to_string(deposit->bill->id);
    EXPECT_EQ(run(api.list(uid)).dataAs<QList<SavingPlan>>()->first().transactions.size(), 1);

    EXPECT_EQ(run(api.cancelDeposit(uid, deposit->transaction.transid)).ec, 200);
    EXPECT_TRUE(run(api.list(uid)).dataAs<QList<SavingPlan>>()->first().transactions.isEmpty());
    // Cancelling removes the transaction from the plan, but the bill stays in the store and is
    // only marked as deleted.
    EXPECT_TRUE(standin::findBill(server->store(), billId)->deleted);
    // A missing id is sent as a blank did, which the server must refuse.
    EXPECT_NE(run(api.cancelDeposit(uid, std::nullopt)).ec, 200);
}

TEST_F(NetworkTest, RefundBatchAndReimbursementFlow) {
    const QString uid = signIn();
    // The wallet starts at 0, so its later balance consists of the reimbursement alone.
    auto wallet = run(AssetAPI().submit(uid, cflow::cash(uid, 0))).dataAs<SubmitAssetWrapper>()->asset;
    ASSERT_TRUE(wallet);
    standin::putBill(server->store(), uid.toStdString(), cflow::bill(1, uid, -1, 5, 30, 1700000000));
    standin::putBill(server->store(), uid.toStdString(), cflow::bill(2, uid, -1, 5, 20, 1700000100));

    // The answer has the refunded bill first and the new refund, of type 20, second. They are
    // linked both ways: the refund names bill 1 in refundsid, and bill 1 lists the refund in rfds.
    auto refund = run(BillAPI().refund(uid, 1, BillAPI::buildRefundValues({.money = 10, .time = 1700000200})))
                      .dataAs<QList<Bill>>();
    ASSERT_TRUE(refund);
    ASSERT_EQ(refund->size(), 2);
    EXPECT_EQ(refund->at(0).id, 1);
    EXPECT_EQ(refund->at(1).type, 20);
    ASSERT_TRUE(refund->at(1).extra);
    EXPECT_EQ(refund->at(1).extra->refundsid, 1);
    ASSERT_TRUE(refund->at(0).extra && refund->at(0).extra->rfds);
    EXPECT_EQ(refund->at(0).extra->rfds->size(), 1);
    // Lists sent as null clear what an earlier edit stored.
    const qint64 refundId = refund->at(1).id;
    // Passing billid edits the existing refund instead of adding another one, so the answer still
    // has two bills.
    auto tagged = run(BillAPI().refund(uid, 1,
                                       BillAPI::buildRefundValues({.money = 10,
                                                                   .time = 1700000200,
                                                                   .images = {"0123456789abcdef0123456789abcdef"},
                                                                   .billid = refundId,
                                                                   .tags = QStringList{"t1"}})))
                      .dataAs<QList<Bill>>();
    ASSERT_TRUE(tagged && tagged->size() == 2);
    EXPECT_TRUE(tagged->at(1).hasImages());
    EXPECT_EQ(tagged->at(1).extra->tagIDs, QStringList{"t1"});
    // No images and an empty tag list both go out as null, which must remove the image and the tag
    // stored just before.
    auto cleared =
        run(BillAPI().refund(uid, 1,
                             BillAPI::buildRefundValues(
                                 {.money = 10, .time = 1700000200, .billid = refundId, .tags = QStringList()})))
            .dataAs<QList<Bill>>();
    ASSERT_TRUE(cleared && cleared->size() == 2);
    EXPECT_EQ(cleared->at(1).id, refundId);
    EXPECT_FALSE(cleared->at(1).hasImages());
    EXPECT_TRUE(cleared->at(1).extra->tagIDs.value_or(QStringList()).isEmpty());

    // Bill 1 is reimbursed in full with 30.0 and bill 2 with 5.5 of its 20, so the wallet receives
    // 35.5.
    auto bx = run(BaoxiaoAPI().baoxiao(uid, wallet->id, 1700000300, {}, BaoxiaoAPI::buildAmounts({{1, 30.0}, {2, 5.5}}),
                                       "", {}))
                  .dataAs<BaoxiaoResult>();
    ASSERT_TRUE(bx && bx->asset);
    EXPECT_EQ(bx->asset->money, 35.5);
    EXPECT_EQ(bx->bills.size(), 4);
    // The original bills are named here, not the ones made by the reimbursement. Cancelling takes
    // the money out again, back to 0.
    EXPECT_EQ(run(BaoxiaoAPI().cancelBaoXiao(uid, {1, 2})).ec, 200);
    auto assets = run(AssetAPI().list(uid, 0)).dataAs<QVariantList>()->at(0).value<QList<Asset>>();
    EXPECT_EQ(assets.first().money, 0.0);

    EXPECT_EQ(run(BillBatchAPI().modify(uid, {1, 2}, BillBatchAPI::buildChanges({.remark = QString("same")}))).ec, 200);
    EXPECT_EQ(standin::findBill(server->store(), "2")->bill["remark"], "same");

    // Someone else's bills stay as they are.
    const QString other = signIn("other@example.com");
    EXPECT_NE(run(BillBatchAPI().deleteBills(other, {1})).ec, 200);
    EXPECT_NE(run(BillBatchAPI().modify(other, {2}, BillBatchAPI::buildChanges({.remark = QString("x")}))).ec, 200);
    EXPECT_NE(run(BillAPI().refund(other, 1, BillAPI::buildRefundValues({.money = 1, .time = 1}))).ec, 200);
    EXPECT_FALSE(standin::findBill(server->store(), "1")->deleted);
    EXPECT_EQ(standin::findBill(server->store(), "2")->bill["remark"], "same");
}

TEST_F(NetworkTest, ImportFlow) {
    language = "zh"; // the book's tree then has the categories the file names
    const QString uid = signIn();
    const std::string key = "importfile/0123456789abcdef0123456789abcdef";
    // The file covers several reading cases: a byte order mark at the start, CRLF line ends, a
    // quoted remark with a comma in it, and a last line without a line end.
    const std::string csv =
        "\xEF\xBB\xBF"
        "ID,时间,分类,二级分类,类型,金额,币种,账户1,账户2,备注,已报销,手续费,优惠券,记账者,账单标记,"
        "标签,账单图片,关联账单\r\n"
        "zv1,2024-01-05 09:03:07,三餐,早餐,支出,12.5,CNY,,,\"bun, hot\",,,,,,,,\r\n"
        "zv2,2024-01-06 10:00:00,Gifts,,收入,100.0,CNY,,,,,,,,,,,";
    // The file is placed in the store directly, so no upload call is needed. The key has the form
    // that submit accepts: "importfile/" and 32 hex digits.
    standin::putObject(server->store(), key, csv);
    // Only the user who uploaded a file may have it read.
    server->store().exec("CREATE TABLE IF NOT EXISTS object_owners (key TEXT PRIMARY KEY, owner TEXT NOT NULL)");
    // This row stands in for the upload, which would otherwise have recorded the owner.
    server->store().run("INSERT INTO object_owners (key, owner) VALUES (?, ?)", {key, uid.toStdString()});
    ImportAPI api;
    auto pack = run(api.submit(uid, -1, QString::fromStdString(key), "bills.csv", 1, 0)).dataAs<ImportPack>();
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->count, 2);
    ASSERT_EQ(pack->billlist.size(), 2);
    EXPECT_EQ(pack->billlist.first().remark, QString("bun, hot"));
    // The categories of the first row exist in the Chinese tree; "Gifts" does not, so it is
    // reported as new.
    EXPECT_EQ(pack->new_income_cates, QStringList{"Gifts"});

    // The same content again: 8888 with 8001.
    int hooked = 0;
    // The callback counts its calls and returns true. It must run exactly once for the repeated
    // file, and the caller still gets 8888.
    APIResult again = run(api.submit(uid, -1, QString::fromStdString(key), "bills.csv", 1, 0,
                                     [&](int, const std::optional<QString>&) { return ++hooked > 0; }));
    EXPECT_EQ(again.ec, 8888);
    EXPECT_EQ(hooked, 1);

    auto result = run(api.confirmResult(uid, pack->id, true)).dataAs<ImportResult>();
    ASSERT_TRUE(result);
    ASSERT_EQ(result->cates.size(), 1);
    EXPECT_EQ(result->cates.first().name, QString("Gifts"));
    // After confirming, both rows exist as bills of this user, and just the one missing category
    // was created.
    EXPECT_EQ(standin::listBillsOfOwner(server->store(), uid.toStdString()).size(), 2u);
    ASSERT_EQ(run(api.packs(uid)).dataAs<QList<ImportPack>>()->size(), 1);
    EXPECT_EQ(run(api.deletePack(uid, pack->id)).ec, 200);
    // Deleting the pack takes its bills with it.
    EXPECT_TRUE(standin::listBillsOfOwner(server->store(), uid.toStdString()).empty());

    // Keys and names are data: anything else is refused, and spreadsheets are not read.
    for (const char* bad :
         {"importfile/../../etc/passwd", "importfile/0123", "other/0123456789abcdef0123456789abcdef"}) {
        // The three keys fail in different ways: one climbs out of the folder, one is too short,
        // and one has the wrong prefix.
        EXPECT_NE(run(api.submit(uid, -1, bad, "a.csv", 1, 0)).ec, 200) << bad;
    }
    // Earlier refusals may have left messages, and the next step expects exactly one.
    toasts.clear();
    // The key itself is valid and the ending is in capitals, so the refusal must come from the
    // file name and ignore case. The message should point the user to CSV.
    EXPECT_NE(run(api.submit(uid, -1, QString::fromStdString(key), "bills.XLSX", 1, 0)).ec, 200);
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_TRUE(toasts.first().contains("CSV"));
}

TEST_F(NetworkTest, ClientConfigurationFlow) {
    const QString uid = signIn();
    EXPECT_EQ(run(UserAPI().updateConfig(uid, {{"moneycolor", 1}})).ec, 200);
    // A second update with another key must add to the stored settings; init below expects both.
    EXPECT_EQ(run(UserAPI().updateConfig(uid, {{"weekstart", "mon"}})).ec, 200);
    APIResult init = run(ClientAPI().init(uid, std::nullopt, true));
    ASSERT_EQ(init.ec, 200);
    ASSERT_TRUE(init.json);
    EXPECT_TRUE((*init.json)["configs"].contains("version"));
    EXPECT_EQ((*init.json)["userinfo"]["id"], uid.toStdString());
    EXPECT_EQ((*init.json)["userconfigs"], (Json{{"moneycolor", 1}, {"weekstart", "mon"}}));

    APIResult log = run(ClientAPI().uploadLog("AppErrorLog", "boom"));
    EXPECT_EQ((*log.json)["enable"], 1);

    // With no activity set, the answer still gives a record, but one that does not validate.
    EXPECT_FALSE(run(ClientAPI().homeActivity(uid)).dataAs<HomeActivity>()->validate());
    // The period runs from second 1 to the start of the year 2100 in UTC, so the current time
    // falls inside it.
    standin::setHomeActivity(server->store(),
                             Json{{"id", "a1"}, {"title", "Hello"}, {"start", 1}, {"end", 4102444800}});
    auto activity = run(ClientAPI().homeActivity(uid)).dataAs<HomeActivity>();
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity->title, QString("Hello"));
}

TEST_F(NetworkTest, BookCallsActOnTheBillTable) {
    const QString uid = signIn();
    BookAPI books;
    auto book = run(books.submit(uid, BookAPI::buildSubmitValues("Trip", std::nullopt, std::nullopt, std::nullopt,
                                                                 std::nullopt)))
                    .dataAs<Book>();
    ASSERT_TRUE(book);
    auto mine = run(CategoryAPI().list(uid, -1, 0)).dataAs<QList<Category>>();
    // These references point into the list held by mine, which therefore has to stay alive until
    // the end of the test.
    const Category& food = mine->first();
    const Category& breakfast = food.subList->first();
    // The two times are chosen for the clearing step at the end: 1700000000 lies inside its range
    // and 1800000000 after it.
    standin::putBill(server->store(), uid.toStdString(), cflow::bill(1, uid, -1, *breakfast.id, 5, 1700000000));
    standin::putBill(server->store(), uid.toStdString(), cflow::bill(2, uid, -1, *food.id, 6, 1800000000));

    // Merged into the trip book, each bill takes the same-named category of that book.
    EXPECT_EQ(run(books.migrateBook(uid, -1, book->bookid)).ec, 200);
    auto trip = run(CategoryAPI().list(uid, book->bookid, 0)).dataAs<QList<Category>>();
    ASSERT_TRUE(trip && !trip->isEmpty());
    // The trip book has its own tree with the same names, so its breakfast has a different id. The
    // moved bill must point to that one, or its category would belong to another book.
    const qint64 tripBreakfast = *trip->first().subList->first().id;
    EXPECT_NE(tripBreakfast, *breakfast.id);
    auto moved = standin::findBill(server->store(), "1");
    EXPECT_EQ(moved->bookId, book->bookid);
    EXPECT_EQ(moved->bill["cateid"], tripBreakfast);

    // A copied book gets a tree of its own with fresh ids.
    auto copy = run(books.copy(uid, book->bookid)).dataAs<Book>();
    ASSERT_TRUE(copy);
    auto copied = run(CategoryAPI().list(uid, copy->bookid, 0)).dataAs<QList<Category>>();
    ASSERT_EQ(copied->size(), trip->size());
    EXPECT_NE(copied->first().id, trip->first().id);

    // The range from 1600000000 to 1750000000 holds bill 1 only. Bill 2 is in the same book and
    // must stay.
    EXPECT_EQ(run(books.clearBook(uid, book->bookid, 1600000000, 1750000000)).ec, 200);
    EXPECT_TRUE(standin::findBill(server->store(), "1")->deleted);
    EXPECT_FALSE(standin::findBill(server->store(), "2")->deleted);
}

// Saves an account and a group through one server, stops it, and reads them through a second
// server on the same database file.
TEST_F(NetworkTest, StandinKeepsItsStateAcrossRestarts) {
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/standin.db").toStdString();
    std::string uid;
    qint64 assetId = 0;
    QString groupId;
    {
        standin::StandinServer first({.dbPath = path});
        ASSERT_GT(first.start(), 0);
        const QString base = QString::fromStdString(first.baseUrl());
        // The address is captured by value because this function is kept after the block and its
        // local base have ended.
        RequestEnvironment::instance().apiHost = [base] { return base; };
        // Drops the shared client so that no connection made to the earlier host is used for the
        // new one.
        SharedHttpClient::drop();
        uid = first.addUser("keep@example.com", "secret");
        token = QString::fromStdString(first.issueToken(uid));
        userId = QString::fromStdString(uid);
        assetId = run(AssetAPI().submit(userId, cflow::cash(userId, 12))).dataAs<SubmitAssetWrapper>()->asset->id;
        groupId = run(AssetGroupAPI().submit(userId, "Kept", std::nullopt)).dataAs<AssetGroup>()->id;
        first.stop();
    }
    // The token is not issued again: the one from the first server must still be accepted, so
    // sign-ins have to survive the restart as well. The host is set anew, as the second server has
    // its own address.
    standin::StandinServer second({.dbPath = path});
    ASSERT_GT(second.start(), 0);
    const QString base = QString::fromStdString(second.baseUrl());
    RequestEnvironment::instance().apiHost = [base] { return base; };
    SharedHttpClient::drop();
    auto lists = run(AssetAPI().list(userId, 0)).dataAs<QVariantList>();
    ASSERT_TRUE(lists);
    const auto assets = lists->at(0).value<QList<Asset>>();
    ASSERT_EQ(assets.size(), 1);
    EXPECT_EQ(assets.first().id, assetId);
    EXPECT_EQ(lists->at(1).value<QList<AssetGroup>>().first().id, groupId);
    second.stop();
}
