/*
 * Checks the smaller records by reading them from JSON, looking at the defaults and conversions
 * applied, and writing them back. Several have two written forms, one for the database with nested
 * parts as text and one with real objects, and reading accepts either. Required fields that are
 * missing or of the wrong type refuse the record, while many optional ones fall back to a default.
 * Cases that depend on the current time fix the shared clock around the call and release it
 * afterwards.
 */
#include "bean/asset.h"
#include "bean/asset_snapshot.h"
#include "bean/asset_type.h"
#include "bean/auto_bill_log.h"
#include "bean/home_records.h"
#include "bean/import_pack.h"
#include "bean/repeat_task.h"
#include "bean/saving_plan.h"
#include "utils/clock.h"

#include "json_fixture.h"

#include <gtest/gtest.h>

namespace small_records_test_impl {

TEST(RepeatTask, RuleEndAndRoundTrip) {
    // Money and category come as text and the repeat days as numbers; reading turns them into a
    // double, a category and strings. The missing fee becomes 0, and an end with an empty date is
    // not an end by date.
    auto task = RepeatTask::fromJson(J(R"({"id":9,"type":0,"data":{"repeat":{"type":"month","value":[1,15]},
        "end":{"date":""},"money":"12.5","images":["i"],"category":"{\"id\":3,\"type\":0}"}})"));
    ASSERT_TRUE(task && task->data);
    EXPECT_EQ(task->data->repeat.value, (QStringList{"1", "15"}));
    ASSERT_TRUE(task->data->end);
    EXPECT_EQ(task->data->end->count, 0);
    EXPECT_FALSE(task->data->end->byDate());
    EXPECT_DOUBLE_EQ(*task->data->money, 12.5);
    EXPECT_DOUBLE_EQ(*task->data->fee, 0.0);
    ASSERT_TRUE(task->data->category);
    EXPECT_FALSE(task->status);

    // The database row holds data as a single text, and inside it the category is an object even
    // though it arrived as text. Reading the row and writing it again must give the same row.
    Json row = task->toDbJson();
    ASSERT_TRUE(row["data"].is_string());
    EXPECT_TRUE(J(row["data"].get<std::string>().c_str())["category"].is_object());
    auto back = RepeatTask::fromJson(row);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toDbJson(), row);
    EXPECT_EQ(back->toJson()["data"], task->toJson()["data"]);

    // Data without a repeat rule, or with a rule type that is not text, refuses the task. Data
    // that is null or missing is accepted and stored as the text null.
    EXPECT_FALSE(RepeatTask::fromJson(J(R"({"type":0,"data":{"money":1}})")));
    EXPECT_FALSE(RepeatTask::fromJson(J(R"({"type":0,"data":{"repeat":{"type":3}}})")));
    EXPECT_TRUE(RepeatTask::fromJson(J(R"({"type":0,"data":"null"})")));
    EXPECT_EQ(RepeatTask::fromJson(J(R"({"type":0})"))->toDbJson()["data"], Json("null"));
}

TEST(ImportPack, ListsBillsAndTags) {
    // Tag ids are made from the clock while the pack is read: 1700000000000 gives 1700000000001.
    // The clock is released before tagList is called, so ids made there would not match.
    Clock::setFixedMs(1'700'000'000'000);
    auto pack = ImportPack::fromJson(J(R"({"id":"5","new_accounts":["A",null,3],"billlist":[
        {"id":1,"type":0,"time":10,"userid":"u","money":2,"remark":12,"tagstr":"food#trip"},
        {"id":2,"type":0,"time":10,"userid":"u","money":null,"tagstr":"#"}]})"));
    Clock::reset();
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->id, 5);
    EXPECT_EQ(pack->count, 0);
    EXPECT_EQ(pack->new_accounts, (QStringList{"A", "3"}));
    ASSERT_EQ(pack->billlist.size(), 2);
    const ImportBill& b = pack->billlist[0];
    EXPECT_EQ(b.remark, "12");
    EXPECT_EQ(b.status, 1);
    EXPECT_EQ(b.cateid, -1);
    EXPECT_EQ(b.bookId, -1);
    ASSERT_TRUE(b.tagList());
    ASSERT_EQ(b.tagList()->size(), 2);
    // Tags read from one bill share an id, so code that uses these tags can't tell them apart by
    // id.
    EXPECT_EQ(b.tagList()->at(0).id, b.tagList()->at(1).id);
    EXPECT_EQ(b.tagList()->at(0).id, "1700000000001");
    EXPECT_EQ(b.tagList()->at(1).name, "trip");
    EXPECT_EQ(b.tagList()->at(0).color, "3792fa");
    // A lone # separates two empty names, so it still gives two tags.
    EXPECT_EQ(pack->billlist[1].tagList()->size(), 2);
    EXPECT_TRUE(pack->billlist[1].tagList()->at(0).name.isEmpty());

    EXPECT_TRUE(ImportPack::fromJson(J("{}"))->billlist.isEmpty());
    EXPECT_EQ(ImportPack::fromJson(J(R"({"id":"x"})"))->id, -1);
    // One bad entry refuses the whole pack, for example a bill without an id or with money that is
    // not a number; a null money, as above, is accepted.
    for (const char* bad :
         {R"({"billlist":[1]})", R"({"new_accounts":"a"})", R"({"billlist":[{"type":0,"time":1,"userid":"u"}]})",
          R"({"billlist":[{"id":1,"type":0,"time":1,"userid":"u","money":"x"}]})"}) {
        EXPECT_FALSE(ImportPack::fromJson(J(bad))) << bad;
    }
}

TEST(ImportPack, RowsLeftOutAndRemarksCutToWhatABillKeeps) {
    // U+1F600 takes two UTF-16 units: a cut never splits it.
    const std::string emoji = "\xF0\x9F\x98\x80";
    // This makes 501 UTF-16 units, with the emoji at units 500 and 501. A cut at 500 would keep
    // half of it, so 499 remain.
    const std::string long499 = std::string(499, 'a') + emoji;
    const Json map =
        Json{{"count", 1},
             {"rejected_count", 2},
             {"rejected", Json::array({Json{{"row", 3}, {"reason", "bad date"}}, Json{{"row", 0}},
                                       Json{{"row", 5}, {"reason", 7}}, Json("x")})},
             {"billlist",
              Json::array(
                  {Json{{"id", 1}, {"type", 0}, {"time", 1}, {"userid", "u"}, {"remark", std::string(5'000'000, 'r')}},
                   Json{{"id", 2}, {"type", 0}, {"time", 1}, {"userid", "u"}, {"remark", long499}},
                   Json{{"id", 3}, {"type", 0}, {"time", 1}, {"userid", "u"}, {"remark", std::string(500, 'b')}}})}};
    const auto pack = ImportPack::fromJson(map);
    ASSERT_TRUE(pack);
    ASSERT_EQ(pack->rejected.size(), 1) << "entries without a row number or a text reason are skipped";
    EXPECT_EQ(pack->rejected[0].row, 3);
    EXPECT_EQ(pack->rejected[0].reason, "bad date");
    EXPECT_EQ(pack->rejected_count, 2);
    ASSERT_EQ(pack->billlist.size(), 3);
    EXPECT_EQ(pack->billlist[0].remark->size(), 500);
    EXPECT_TRUE(pack->billlist[0].remarkCut);
    EXPECT_EQ(*pack->billlist[1].remark, QString(499, QLatin1Char('a'))) << "the pair goes whole";
    EXPECT_TRUE(pack->billlist[1].remarkCut);
    // Exactly 500 units is within the limit, so nothing is cut and the flag stays off.
    EXPECT_EQ(pack->billlist[2].remark->size(), 500);
    EXPECT_FALSE(pack->billlist[2].remarkCut);
    // The map gives no count here, so it comes from the one row listed.
    EXPECT_EQ(
        ImportPack::fromJson(Json{{"rejected", Json::array({Json{{"row", 2}, {"reason", "r"}}})}})->rejected_count, 1)
        << "the count is never below the rows named";
}

TEST(AssetTypes, GroupsBanksAndCards) {
    QList<AssetTypeWrapper> list;
    for (const char* m :
         {R"({"name":"early","type":{"name":"w"}})", R"({"name":"A"})", R"({"type":"{\"name\":\"x\"}"})",
          R"({"type":{"name":"y"}})", R"({"name":"B","type":[]})", R"({"type":{"name":"z"}})"}) {
        auto w = AssetTypeWrapper::fromJson(J(m));
        ASSERT_TRUE(w) << m;
        list.append(*w);
    }
    // An entry with a name and no type opens a group, and the typed entries after it join that
    // group: A gets x and y, the next one gets z. The entry early comes before any group and
    // appears in none.
    auto groups = AssetTypeWrapper::buildGroups(list);
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].name, "A");
    EXPECT_EQ(groups[0].types.size(), 2);
    EXPECT_EQ(groups[1].types.at(0).name, "z");
    // The type is written as text in both cases: null when there is none, otherwise an object with
    // its unset fields as null.
    EXPECT_EQ(list[1].toJson()["type"], Json("null"));
    EXPECT_EQ(list[2].toJson()["type"], Json(R"({"icon":null,"name":"x","type":null,"stype":null,"c":null})"));
    EXPECT_EQ(AssetType::getTypeName(6), "--");
    EXPECT_EQ(AssetType::getTypeName(2), "Credit Card");

    auto bank = Bank::fromJson(J(R"({"name":"B"})"));
    ASSERT_TRUE(bank);
    EXPECT_EQ(bank->toJson()["type2"], Json(""));
    EXPECT_FALSE(bank->toJson().contains("type"));
    EXPECT_EQ(Bank::fromJson(J(R"({"name":"C","type":"coin"})"))->type, "coin");

    EXPECT_EQ(Card::fromJson(J(R"({"id":"1024","userid":"u","type":1})"))->id, 1024);
    // An unreadable id leaves the card without one, but a type given as text refuses the card,
    // although 1.0 is accepted below.
    EXPECT_FALSE(Card::fromJson(J(R"({"id":"abc","userid":"u","type":1})"))->id);
    EXPECT_FALSE(Card::fromJson(J(R"({"userid":"u","type":"1"})")));
    auto card = Card::fromJson(J(R"({"userid":"u","type":1.0,"images":"[\"a\",null,\"b\"]"})"));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->images, (QStringList{"a", "b"}));
    EXPECT_EQ(card->toJson()["images"], Json(R"(["a","b"])"));
    EXPECT_TRUE(Card::fromJson(J(R"({"userid":"u","type":1,"images":"null"})"))->images->isEmpty());
    // An empty list is written as null, not as the text of an empty list.
    card->images = QStringList{};
    EXPECT_TRUE(card->toJson()["images"].is_null());
    EXPECT_EQ(Card::getCardName(4), "Others");
}

TEST(HomeRecords, ActivityKeyValueAndGroups) {
    auto a = HomeActivity::fromJson(J(R"({"id":"1","title":"T","goto":"","start":10,"end":20})"));
    // With an empty goto the activity is invalid and is written as null; setting gotoUrl is enough
    // to make it writable.
    EXPECT_FALSE(a.validate());
    EXPECT_TRUE(a.toJson().is_null());
    a.gotoUrl = "https://x";
    EXPECT_EQ(a.toJson().begin().key(), "id");
    // The end is in seconds and the clock in milliseconds: 15,000 ms is second 15, before the end
    // at 20, and 25,000 ms is past it.
    Clock::setFixedMs(15'000);
    EXPECT_TRUE(a.notExpired());
    Clock::setFixedMs(25'000);
    EXPECT_FALSE(a.notExpired());
    Clock::reset();
    EXPECT_FALSE(HomeActivity::fromJson(Json()).notExpired());
    EXPECT_EQ(HomeActivity::getRemoveKey("9"), "home_activity_rm_9");

    EXPECT_FALSE(KeyValue::fromJson(J(R"({"value":"v"})")));
    // The id is read from groupid here but written as id, which is the key fromDB reads. The
    // missing sort becomes 500.
    auto g = AssetGroup::fromJson(J(R"({"groupid":"g1","name":"N","userid":"u"})"));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->toJson().dump(), R"({"id":"g1","name":"N","sort":500,"userid":"u"})");
    EXPECT_EQ(AssetGroup::fromDB(g->toJson())->id, "g1");
    EXPECT_EQ(AssetDeleteCheck::fromJson(J(R"({"installcount":2})")).repeatcount, 0);
    EXPECT_EQ(AssetDeleteCheck::fromJson(J(R"({"installcount":2})")).installcount, 2);
}

TEST(AssetSnapshot, IdsTimesAndDisplay) {
    Asset a("u");
    a.id = 7;
    // The id is the asset id followed by the local date, 7 and 20230305; the hour plays no part.
    EXPECT_EQ(AssetSnapshot::newDataId(a, QDateTime(QDate(2023, 3, 5), QTime(13, 0)).toSecsSinceEpoch()), "720230305");
    EXPECT_EQ(AssetSnapshot::getDataTimeInSec(2023, 12),
              QDateTime(QDate(2023, 12, 31), QTime(0, 0)).toSecsSinceEpoch());
    EXPECT_EQ(AssetSnapshot::getDataTimeInSec(2023, 2), QDateTime(QDate(2023, 2, 28), QTime(0, 0)).toSecsSinceEpoch());
    EXPECT_EQ(AssetSnapshot::getDataTimeInSec(2024, 2), QDateTime(QDate(2024, 2, 29), QTime(0, 0)).toSecsSinceEpoch());

    Clock::setFixed(QDateTime(QDate(2024, 8, 17), QTime(10, 0)));
    auto live = AssetSnapshot::newRealtimeSnap(std::make_shared<const Asset>(a));
    Clock::reset();
    // A live snapshot is dated to the first day of the current month, while getDataTimeInSec gives
    // the last day.
    EXPECT_EQ(live.time, QDateTime(QDate(2024, 8, 1), QTime(0, 0)).toSecsSinceEpoch());
    EXPECT_TRUE(live.dataid.endsWith("20240801"));
    EXPECT_TRUE(live.isRealtimeValue && live.isComputed);

    struct Case {
        // Type 51 shows as negative whichever sign is stored, 52 turns -300 into 300, and 12 is
        // shown as stored.
        int stype;
        double value, shown;
    } cases[] = {{51, 500, -500}, {51, -500, -500}, {52, -300, 300}, {12, -20, -20}};
    for (const auto& c : cases) {
        Asset owner("u");
        owner.stype = c.stype;
        AssetSnapshot s;
        s.value = c.value;
        s.asset = std::make_shared<const Asset>(owner);
        EXPECT_DOUBLE_EQ(s.getDisplayValue(), c.shown) << c.stype;
        // An adjusted value of 0 still replaces the stored one: being set is what counts, not
        // being nonzero.
        s.adjustedValue = 0;
        EXPECT_DOUBLE_EQ(s.getDisplayValue(), 0);
    }

    auto read = AssetSnapshot::fromJson(J(R"({"dataid":"720230305","userid":"u","assetid":7,"time":5,"value":12})"));
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->asset);
    EXPECT_FALSE(read->isComputed);
    EXPECT_EQ(read->toJson().dump(), R"({"dataid":"720230305","userid":"u","assetid":7,"time":5,"value":12})");
    // These two fields are held in memory only, so the written snapshot keeps its five members.
    live.diff = 3;
    live.valueInBase = 1;
    EXPECT_EQ(live.toJson().size(), 5u);
    EXPECT_FALSE(AssetSnapshot::fromJson(J(R"({"dataid":"x","userid":"u","time":5,"value":1})")));
    EXPECT_THROW(AssetSnapshot::fromJsonOrThrow(J(R"({"dataid":"x","userid":"u","assetid":7,"time":5})")), BeanError);
}

TEST(SavingPlan, FormsColoursAndDeposits) {
    // The rule arrives as text, the amount as text, and the null transaction is skipped. The
    // colour has six digits, so full opacity is put in front: 3792FA becomes FF3792FA.
    auto plan = SavingPlan::fromJson(J(R"({"name":"Trip","mode":"weekly52","createtime":5,"color":"3792FA",
        "rule":"{\"initialAmount\":10,\"increment\":10,\"start\":0}","transactions":[null,{"planid":"p","userid":"u","time":1,"amount":"2.5"}]})"));
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->planid, "");
    EXPECT_EQ(plan->mode, SavingsMode::weekly52);
    ASSERT_EQ(plan->transactions.size(), 1);
    EXPECT_DOUBLE_EQ(plan->transactions[0].amount, 2.5);
    EXPECT_FALSE(plan->transactions[0].hasRecord());
    EXPECT_EQ(plan->getPlanColor()->rgba(), 0xFF3792FAu);
    EXPECT_EQ(plan->toDbJson()["color"], Json("FF3792FA"));
    // The database form keeps the rule as text, and the other form below writes it as an object.
    EXPECT_EQ(plan->toDbJson()["rule"], Json(R"({"initialAmount":10,"increment":10,"start":0})"));
    EXPECT_EQ(plan->toJson()["rule"], J(R"({"initialAmount":10,"increment":10,"start":0})"));
    EXPECT_EQ(plan->toJson().size(), 13u);
    EXPECT_EQ(SavingPlan::fromJson(plan->toDbJson())->toDbJson(), plan->toDbJson());
    EXPECT_EQ(savingsModeText(SavingsMode::random), "SavingsMode.random");

    SavingPlan empty = *plan;
    empty.color = "";
    EXPECT_FALSE(SavingPlan().getPlanColor());
    EXPECT_FALSE(SavingPlan::fromJson(J(R"({"name":"x","mode":"nope","createtime":1,"rule":{}})")));
    EXPECT_FALSE(SavingPlan::fromJson(J(R"({"name":"x","mode":"random","createtime":1,"rule":[]})")));
    EXPECT_FALSE(SavingPlan::fromJson(J(R"({"mode":"random","createtime":1,"rule":{"a":1}})")));

    // A deposit needs its transaction but not a bill, and a transaction without an amount is still
    // read.
    auto deposit = SavingPlanDepositResult::parseFromJson(
        J(R"({"transaction":{"transid":"t","planid":"p","userid":"u","time":3}})"));
    ASSERT_TRUE(deposit);
    EXPECT_FALSE(deposit->bill);
    EXPECT_TRUE(deposit->transaction.hasRecord());
    EXPECT_FALSE(SavingPlanDepositResult::parseFromJson(J("{}")));
}

// The params object is stored as text inside the row and parsed again on reading, so broken text
// refuses the log. The 19-digit billid must stay an integer throughout, as a double would round
// it.
TEST(AutoBillLog, ParamsTravelAsText) {
    AutoBillLog l;
    l.id = "abc";
    l.billid = 1765432109876543210LL;
    l.time = 5;
    l.params = J(R"({"amount":3,"billType":0})");
    Json row = l.toJson();
    EXPECT_EQ(
        row.dump(),
        R"({"id":"abc","userid":"","billid":1765432109876543210,"params":"{\"amount\":3,\"billType\":0}","time":5})");
    auto back = AutoBillLog::fromJson(row);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->params, l.params);
    EXPECT_FALSE(AutoBillLog::fromJson(J("{}")));
    EXPECT_FALSE(AutoBillLog::fromJson(J(R"({"id":"a","time":1,"params":"{"})")));
}

} // namespace small_records_test_impl
