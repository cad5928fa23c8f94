/*
 * Checks how a bill and its nested extra and currency records are read from JSON, written back and
 * copied. The reader tests start from literal JSON, for bills mostly a minimal one overlaid with a
 * small patch, and compare the fields that come out of fromJson. The round trips go through dumped
 * text, so number formatting and key order count too. A bill has two written forms, toJson with
 * nested objects and toDbJson as a flat row with extra and images as text, and the same fromJson
 * reads both. The closing part pins the record's size and shows that copies share their extra and
 * side values until one writes.
 */
#include "bean/bill.h"
#include "utils/clock.h"

#include "json_fixture.h"
#include <QtCore/QVariant>

#include <gtest/gtest.h>

namespace bill_record_test_impl {

// Collects the keys in iteration order and does not sort them, so comparing the result with a
// vector checks the order of writing as well as which keys exist.
std::vector<std::string> keysOf(const Json& m) {
    std::vector<std::string> keys;
    for (auto it = m.begin(); it != m.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// Holds exactly the six keys the reader insists on. MalformedMapsAreRefusedWithoutCrashing erases
// them one at a time and expects a refusal each time, so an optional key added here would break
// that pairing.
const char* kMinimal = R"({"id":1,"userid":"u1","type":0,"status":1,"time":100,"money":5})";

// Overlays a patch on the minimal bill. A JSON merge patch removes a key whose patch value is
// null, so {"type":null} yields a bill without a type rather than one with a null type. A case
// that needs a stored null has to assign it directly, as RowRoundTripKeepsEveryStoredField does
// for images.
Json minimalWith(const char* patch) {
    Json m = J(kMinimal);
    m.merge_patch(J(patch));
    return m;
}

TEST(BillExtra, OldAndNewRefunds) {
    // The older form stores a single refund as the pair refundid and refundv; the newer one is the
    // rfds map from bill id to amount. The same getters serve both, so callers need not know which
    // form a record uses.
    BillExtra old = BillExtra::fromJson(J(R"({"refundid":5,"refundv":12.5})"));
    EXPECT_EQ(old.getRefundBillIds(), QList<qint64>{5});
    EXPECT_EQ(old.getRefundCount(), 1);
    EXPECT_DOUBLE_EQ(old.getTotalRefundMoney(), 12.5);
    EXPECT_TRUE(old.hasRefunded());

    // The old id 5 has no amount beside it and is therefore left out: the ids are just 9, and the
    // total is 1.5.
    BillExtra noValue = BillExtra::fromJson(J(R"({"refundid":5,"rfds":{"9":1.5}})"));
    EXPECT_FALSE(noValue.refundv);
    EXPECT_EQ(noValue.getRefundBillIds(), QList<qint64>{9});
    EXPECT_DOUBLE_EQ(noValue.getTotalRefundMoney(), 1.5);

    // An id without an amount does not count as a refund, even when there is no map to take its
    // place.
    BillExtra none = BillExtra::fromJson(J(R"({"refundid":5})"));
    EXPECT_FALSE(none.hasRefunded());
    EXPECT_TRUE(none.getRefundBillIds().isEmpty());
    EXPECT_EQ(none.getRefundCount(), 0);
}

TEST(BillExtra, RefundMapKeepsOrderAndSumsThroughWriteAndRead) {
    BillExtra e = BillExtra::fromJson(J(R"({"rfds":{"102":4.5,"101":3,"x":1,"0":2}})"));
    ASSERT_TRUE(e.rfds);
    // "x" reads as id 0; the later "0" is the same id and is ignored.
    EXPECT_EQ(*e.rfds, (IdAmountMap{{102, 4.5}, {101, 3.0}, {0, 1.0}}));

    BillExtra marks = BillExtra::fromJson(J(R"({"rfds":{"101":3,"102":4.5}})"));
    EXPECT_DOUBLE_EQ(marks.getTotalRefundMoney(), 7.5);
    // JSON object keys are text, so the numeric ids become strings on writing and are parsed back
    // on reading. The total of 3 + 4.5 = 7.5 has to survive that trip.
    Json written = marks.toJson();
    EXPECT_EQ(keysOf(written["rfds"]), (std::vector<std::string>{"101", "102"}));
    BillExtra back = BillExtra::fromJson(Json::parse(written.dump()));
    EXPECT_EQ(back.rfds, marks.rfds);
    EXPECT_DOUBLE_EQ(back.getTotalRefundMoney(), 7.5);

    // An empty array is accepted as a map without entries, while a filled one such as [1] is
    // refused in MalformedPartsAreRefused. Empty maps are dropped on reading, so the key does not
    // come back on writing.
    BillExtra emptyList = BillExtra::fromJson(J(R"({"rfds":[],"bxs":{}})"));
    EXPECT_FALSE(emptyList.rfds);
    EXPECT_FALSE(emptyList.bxs);
    EXPECT_FALSE(emptyList.toJson().contains("rfds"));
}

TEST(BillExtra, DefaultWritesFiveKeysAndFullRoundTrip) {
    EXPECT_EQ(BillExtra().toJson(), J(R"({"baoxiaoed":0,"baoxiaotime":0,"baoxiaov":-1.0,"transfee":0.0,"tags":null})"));
    // The text comparison adds what the value comparison cannot see: -1 and -1.0 are equal as Json
    // numbers but are dumped differently.
    EXPECT_EQ(BillExtra().toJson().dump(),
              R"({"baoxiaoed":0,"baoxiaotime":0,"baoxiaov":-1.0,"transfee":0.0,"tags":null})");

    BillExtra full;
    full.baoxiaoed = 1;
    full.baoxiaotime = 77;
    full.baoxiaov = 30;
    full.transfee = -5;
    full.refundid = 8;
    full.refundv = 2.5;
    full.rfds = IdAmountMap{{3, 1.0}};
    full.refundsid = 4;
    full.flag = 3;
    full.bxs = IdAmountMap{{6, 2.0}, {5, 1.0}};
    full.bxsid = 9;
    full.curr = CurrencyExtra{"USD", 10, "CNY", 70, "CNY", 70};
    full.tagIDs = QStringList{"t1", "t2"};
    Json j = full.toJson();
    // Thirteen keys appear here against five for a default object, so the other eight are written
    // only once they hold something. The expected order is that of the writer, not alphabetical.
    EXPECT_EQ(keysOf(j),
              (std::vector<std::string>{"baoxiaoed", "baoxiaotime", "baoxiaov", "transfee", "curr", "rfds", "refundid",
                                        "refundv", "refundsid", "flag", "bxs", "bxsid", "tags"}));
    EXPECT_EQ(BillExtra::fromJson(Json::parse(j.dump())), full);
}

TEST(BillExtra, FlagsAndMissingSourceLink) {
    BillExtra e;
    e.flag = 3;
    // The flag is a bit mask, 3 being 1 | 2. Asking for 3 needs both bits, which is why a flag of
    // 1 fails that test below.
    EXPECT_TRUE(e.isHasFlag(1) && e.isHasFlag(2) && e.isHasFlag(3));
    e.flag = 1;
    EXPECT_FALSE(e.isHasFlag(3));
    EXPECT_EQ(BillExtra::fromJson(J(R"({"flag":"2"})")).flag, 2);
    // The two links to a source bill have different defaults when missing, 0 for bxsid and -1 for
    // refundsid, so one check for "no source" cannot serve both.
    EXPECT_EQ(BillExtra::fromJson(J(R"({})")).bxsid, 0);
    EXPECT_EQ(BillExtra::fromJson(J(R"({})")).refundsid, -1);
}

// The extra's own reader throws BeanError on a wrong shape. Bill::fromJson reports the same kind
// of damage as an empty result instead, so direct callers of this reader have to catch.
TEST(BillExtra, MalformedPartsAreRefused) {
    for (const char* bad :
         {R"({"curr":"x"})", R"({"curr":[1]})", R"({"rfds":[1]})", R"({"bxs":"x"})", R"({"baoxiaov":true})"}) {
        EXPECT_THROW(BillExtra::fromJson(J(bad)), BeanError) << bad;
    }
}

TEST(CurrencyExtra, SixKeysAlwaysAndReadBack) {
    CurrencyExtra c{"USD", 10, std::nullopt, 0, "CNY", 70.5};
    // Unset symbols are written as null and zero amounts as 0.0, so the six keys are present
    // whatever the record holds.
    EXPECT_EQ(c.toJson().dump(), R"({"ss":"USD","sv":10.0,"ts":null,"tv":0.0,"bs":"CNY","bv":70.5})");
    EXPECT_EQ(*CurrencyExtra::fromJson(c.toJson()), c);
    // Amounts may come as text, but a symbol has to be text or absent: the number 3 as ss throws
    // below.
    EXPECT_EQ(CurrencyExtra::fromJson(J(R"({"ss":"USD","sv":"10.5"})"))->srcValue, 10.5);
    EXPECT_FALSE(CurrencyExtra::fromJson(Json(nullptr)));
    EXPECT_THROW(CurrencyExtra::fromJson(J(R"({"ss":3})")), BeanError);
}

TEST(Bill, ReaderDefaultsAndLenientNumbers) {
    // Each case pairs a patch for the minimal bill with a check of the bill read from it, so a new
    // reader rule needs just one more entry.
    struct Case {
        const char* patch;
        std::function<void(const Bill&)> check;
    } cases[] = {
        {R"({"bookid":"12"})", [](const Bill& b) { EXPECT_EQ(b.bookId, 12); }},
        {R"({})",
         [](const Bill& b) {
             EXPECT_EQ(b.bookId, -1);
             EXPECT_EQ(b.assetid, -1);
             EXPECT_EQ(b.packId, -1);
             EXPECT_EQ(b.platform, 0);
             EXPECT_FALSE(b.images);
             EXPECT_FALSE(b.extra);
             EXPECT_FALSE(b.cateid);
             EXPECT_DOUBLE_EQ(b.money, 5.0);
         }},
        {R"({"platform":null,"assetid":null,"packid":7})",
         [](const Bill& b) {
             EXPECT_EQ(b.platform, 0);
             EXPECT_EQ(b.assetid, -1);
             EXPECT_EQ(b.packId, 7);
         }},
        {R"({"createtime":"123","updatetime":"x"})",
         [](const Bill& b) {
             EXPECT_EQ(b.createtime, 123);
             // An unreadable update time falls back to 0, whereas an unreadable id, type or time
             // makes the whole bill unreadable.
             EXPECT_EQ(b.updatetime, 0);
         }},
        // SQLite NUMERIC affinity hands integers back as doubles; numbers may come as texts.
        {R"({"id":5.0,"time":"200","type":2.0,"money":"7.25","cateid":3.0})",
         [](const Bill& b) {
             // 5.0 passes because it is a whole number; 1.5 as an id is refused in the next test.
             EXPECT_EQ(b.id, 5);
             EXPECT_EQ(b.time, 200);
             EXPECT_EQ(b.type, 2);
             EXPECT_DOUBLE_EQ(b.money, 7.25);
             EXPECT_EQ(b.cateid, 3);
         }},
        {R"({"extra":"null"})", [](const Bill& b) { EXPECT_FALSE(b.extra); }},
        {R"({"extra":[]})", [](const Bill& b) { EXPECT_FALSE(b.extra); }},
        {R"({"extra":"{\"transfee\":2}"})", [](const Bill& b) { EXPECT_DOUBLE_EQ(b.extra->transfee, 2.0); }},
        {R"({"extra":{"flag":1}})", [](const Bill& b) { EXPECT_TRUE(b.isNotCount()); }},
        {R"({"category":{"id":9,"name":"Food","type":0}})",
         [](const Bill& b) {
             // ASSERT_TRUE returns from this lambda only. That is enough to guard the dereference
             // below, and the remaining cases still run.
             ASSERT_TRUE(b.category);
             EXPECT_EQ(b.category->name, "Food");
         }},
        {R"({"category":{}})", [](const Bill& b) { EXPECT_FALSE(b.category); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.patch);
        auto b = Bill::fromJson(minimalWith(c.patch));
        // Here ASSERT_TRUE leaves the test itself, so one failed read skips the cases after it.
        // The trace above names the patch that failed.
        ASSERT_TRUE(b);
        c.check(*b);
    }
}

TEST(Bill, MalformedMapsAreRefusedWithoutCrashing) {
    const char* bad[] = {
        R"({"id":"abc"})",
        R"({"id":1.5})",
        R"({"type":null})",
        R"({"status":"x"})",
        R"({"time":[]})",
        R"({"money":"x"})",
        R"({"money":true})",
        R"({"userid":7})",
        R"({"bookid":"b"})",
        R"({"extra":"{"})",
        R"({"extra":[1]})",
        R"({"images":[3]})",
        R"({"remark":{}})",
        // times no user entered: before 1970, after 9999, a year of five digits
        R"({"time":-1})",
        R"({"time":253402300800})",
        R"({"time":3093527980800})",
    };
    // The reader answers bad input with an empty result and lets no exception out, including for
    // an extra whose text is not valid JSON, such as a lone brace.
    for (const char* patch : bad) {
        EXPECT_FALSE(Bill::fromJson(minimalWith(patch))) << patch;
    }
    for (const char* key : {"id", "userid", "type", "status", "time", "money"}) {
        Json m = J(kMinimal);
        m.erase(key);
        EXPECT_FALSE(Bill::fromJson(m)) << key;
    }
    EXPECT_FALSE(Bill::fromJson(Json(nullptr)));
    EXPECT_FALSE(Bill::fromJson(J("[1,2]")));
    // Both ends of the time range are allowed. 253402300799 is the last second of the year 9999 in
    // UTC, and one second more is refused above.
    for (const char* edge : {R"({"time":0})", R"({"time":253402300799})"})
        EXPECT_TRUE(Bill::fromJson(minimalWith(edge))) << edge;
}

TEST(Bill, WriterKeyOrdersAndRowForm) {
    Bill b;
    b.id = 3;
    b.userid = "u";
    Json server = b.toJson();
    EXPECT_EQ(keysOf(server),
              (std::vector<std::string>{"id",        "userid",   "bookid",   "type",       "remark",     "money",
                                        "status",    "cateid",   "time",     "createtime", "updatetime", "assetid",
                                        "fromid",    "targetid", "descinfo", "category",   "extra",      "fromact",
                                        "targetact", "packid",   "platform", "username",   "bookname",   "images"}));
    // Unset parts are written as null in this form rather than left out, so a reader finds the
    // same 24 keys for any bill.
    EXPECT_TRUE(server["extra"].is_null());
    EXPECT_TRUE(server["category"].is_null());
    EXPECT_TRUE(server["images"].is_null());

    Json row = b.toDbJson();
    EXPECT_FALSE(row.contains("category"));
    // In a row, a missing extra is the four-letter text null, not a JSON null. The reader takes
    // that text as no extra, as ReaderDefaultsAndLenientNumbers shows.
    EXPECT_EQ(row["extra"], Json("null"));
    EXPECT_EQ(row.size(), server.size() - 1);

    b.images = QStringList{"k1", "k2"};
    b.extra = BillExtra();
    b.extra->transfee = 2;
    // A row stores the list as one string of JSON text, while the server form keeps a real array.
    EXPECT_EQ(b.toDbJson()["images"], Json(R"(["k1","k2"])"));
    EXPECT_EQ(b.toJson()["images"], J(R"(["k1","k2"])"));
    EXPECT_TRUE(b.toJson()["extra"].is_object());
    EXPECT_TRUE(b.toDbJson()["extra"].is_string());

    // A set but empty list is written as null, so a row does not tell it apart from a list that
    // was never set.
    b.images = QStringList{};
    EXPECT_TRUE(b.toDbJson()["images"].is_null());
}

TEST(Bill, RowRoundTripKeepsEveryStoredField) {
    Bill b;
    b.id = 1765432109876543210LL; // 19 digits: beyond a double's exact range
    b.userid = "u7";
    b.bookId = 42;
    b.type = 5;
    b.remark = "lunch";
    b.money = 12.34;
    b.status = 1;
    b.cateid = 11;
    b.time = 1700000000;
    b.createtime = 1700000001;
    b.updatetime = 1700000002;
    b.assetid = 4;
    b.fromid = 5;
    b.targetid = 6;
    b.descinfo = "Cash";
    b.extra = BillExtra();
    b.extra->bxs = IdAmountMap{{1765432109876543211LL, 3.0}};
    b.fromact = "A";
    b.targetact = "B";
    b.packId = 9;
    b.images = QStringList{"img"};
    b.platform = 121;
    b.setUserName(QString("Ann"));
    b.setBookName(QString("Home"));

    for (bool db : {false, true}) {
        SCOPED_TRACE(db);
        const std::string text = (db ? b.toDbJson() : b.toJson()).dump();
        auto back = Bill::fromJson(Json::parse(text));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->id, 1765432109876543210LL);
        // Bills compare equal by id alone, so the rows are compared instead to catch a field that
        // was lost on the way.
        EXPECT_EQ(back->toDbJson(), b.toDbJson());
    }

    // A row whose images column is NULL reads an empty list and writes null again.
    Json row = b.toDbJson();
    row["images"] = nullptr;
    auto noImages = Bill::fromJson(row);
    ASSERT_TRUE(noImages && noImages->images);
    // A null under the key is not the same as a missing key: the first gives an empty list, the
    // second leaves images unset.
    EXPECT_TRUE(noImages->images->isEmpty());
    EXPECT_TRUE(noImages->toDbJson()["images"].is_null());
}

TEST(Bill, IdentityIsTheId) {
    Bill a;
    a.id = 7;
    a.money = 1;
    Bill b;
    b.id = 7;
    b.money = 2;
    // The amounts differ, yet the bills are equal and hash alike. Hash sets and lookups therefore
    // treat two versions of one bill as the same entry.
    EXPECT_TRUE(a == b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.id = 8;
    EXPECT_FALSE(a == b);

    QVariant v = QVariant::fromValue(a);
    EXPECT_EQ(v.value<Bill>().money, 1.0);
}

TEST(Bill, NewInstance) {
    // A fixed clock makes the generated id and times predictable. It is reset right after the call
    // so that later tests see the real time again.
    Clock::setFixedMs(1'700'000'000'999);
    Bill b = Bill::newInstance("u1", 6, std::nullopt, 1234, 50.0);
    Clock::reset();
    // Milliseconds are cut down to whole seconds, not rounded: 1'700'000'000'999 gives
    // 1'700'000'000.
    EXPECT_EQ(b.createtime, 1'700'000'000);
    EXPECT_EQ(b.updatetime, b.createtime);
    EXPECT_EQ(b.status, 2);
    EXPECT_EQ(QString::number(b.id).size(), 19);
    // The id is the 13-digit creation time in milliseconds followed by six more digits, 19 in all.
    // Dividing by a million strips those six and gives the time back.
    EXPECT_EQ(b.id / 1'000'000, 1'700'000'000'999);
    EXPECT_EQ(b.bookId, -1);
    EXPECT_EQ(b.packId, -1);
    EXPECT_EQ(b.type, 6);
}

} // namespace bill_record_test_impl

// Lists of many bills hold each one in full: keep the record small.
static_assert(sizeof(Bill) < 400, "a bill keeps its rarely used parts out of line");

// Copies share the extra and the side values until one of them writes; then each has its own.
TEST(Bill, CopiesStayIndependentAfterAWrite) {
    Bill a;
    a.id = 1;
    a.setFlag(BillExtra::NotBudget);
    a.editSide().refundBills = QList<Bill>{Bill()};
    a.setUserName(QString("Ann"));

    Bill b = a;
    // Checked before anything is written through b, because the first write ends the sharing.
    EXPECT_TRUE(b.extra.sharesWith(a.extra));
    b.extra->flag = BillExtra::NotCount;
    // Appending through b's side gives b its own list first, so b ends with two refund bills and a
    // keeps one.
    b.editSide().refundBills->append(Bill());
    b.setUserName(QString("Bob"));
    EXPECT_EQ(a.extra->flag, int(BillExtra::NotBudget));
    EXPECT_EQ(b.extra->flag, int(BillExtra::NotCount));
    EXPECT_EQ(a.refundBills()->size(), 1);
    EXPECT_EQ(b.refundBills()->size(), 2);
    EXPECT_EQ(a.userName(), QString("Ann"));
    EXPECT_EQ(b.userName(), QString("Bob"));

    // Clearing one copy leaves the other as it was.
    Bill c = a;
    c.extra.reset();
    c.clearSide();
    EXPECT_FALSE(c.extra);
    EXPECT_FALSE(c.refundBills());
    EXPECT_TRUE(a.isNotBudget());
    EXPECT_EQ(a.refundBills()->size(), 1);

    // A bill without side values gets none from setting none.
    Bill d;
    d.setUserName(std::nullopt);
    EXPECT_FALSE(d.hasSide());
}
