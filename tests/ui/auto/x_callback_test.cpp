/*
 * Feeds callback links to XCallbackHandler and checks which bill, page or refusal comes out. The
 * handler's openers are replaced by recorders, so an accepted link leaves its bill and its
 * after-save callback in opened instead of showing a page. A test can then run that callback by
 * hand to imitate a save and look at the log rows in the real database. The openers are shared by
 * the whole program, so the fixture puts the previous ones back at the end.
 */
#include "ui/bill/entry_fixture.h"

#include "bean/auto_bill_log.h"
#include "database/auto_bill_log_dao.h"
#include "database/book_dao.h"
#include "database/category_dao.h"
#include "generated/s.h"
#include "ui/auto/xcallback/x_callback_handler_logic.h"
#include "utils/app_locale.h"

#include <nlohmann/json.hpp>

namespace x_callback_test_impl {

using Json = nlohmann::ordered_json;

// What the recorders caught since the last reset. Entry n of afterSaves belongs to bill n, as both
// lists grow together.
struct Opened {
    QList<Bill> bills;
    QList<std::function<void(const Bill&)>> afterSaves;
    int pages = 0;
};

} // namespace x_callback_test_impl

using namespace x_callback_test_impl;

// Links of the program's host against a real database, with the openers recorded.
class XCallbackTest : public EntryTest {
protected:
    void SetUp() override {
        EntryTest::SetUp();
        // Copied before the recorders go in, because openers returns the shared object itself and
        // TearDown needs the old value.
        _saved = XCallbackHandler::openers();
        // Nothing is shown or saved here; the callback is kept so that a test decides when, and
        // how often, a save happens.
        XCallbackHandler::openers().addBill = [this](QObject*, const Bill& b, std::function<void(const Bill&)> after) {
            opened.bills << b;
            opened.afterSaves << std::move(after);
        };
        XCallbackHandler::openers().autoRecordPage = [this](QObject*) { ++opened.pages; };
        // Categories 3 and 8 have to exist for u1, because a link naming a category the user does
        // not have is refused.
        for (qint64 id : {3, 8}) {
            Category c = category(id, 0);
            c.userid = "u1";
            CategoryDao().insertOrReplace(c);
        }
    }
    void TearDown() override {
        // The recorders capture this fixture and would dangle if they stayed installed after it is
        // gone.
        XCallbackHandler::openers() = _saved;
        EntryTest::TearDown();
    }
    // Wraps the link the way the host's event carries it, as an object with a url key.
    bool go(const QString& url) { return XCallbackHandler::process(nullptr, Json{{"url", url.toStdString()}}); }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. With nothing
    // recorded, value(0) gives a default Bill instead of reading past the end.
    Bill only() {
        EXPECT_EQ(opened.bills.size(), 1);
        return opened.bills.value(0);
    }
    Opened opened;

private:
    XCallbackHandler::Openers _saved;
};

TEST_F(XCallbackTest, OnlyAnAmountOpensASpendOfTheCurrentBookNow) {
    ASSERT_TRUE(go("zelvo://x-callback-url/auto/addbill?amount=12.5"));
    const Bill b = only();
    EXPECT_EQ(b.type, 0);
    EXPECT_DOUBLE_EQ(b.money, 12.5);
    EXPECT_EQ(b.bookId, BookManager::instance().getCurrentBookId());
    EXPECT_EQ(b.time, Clock::nowSeconds());
    // Category and account read -1 when the link names none.
    EXPECT_EQ(b.cateid, -1);
    EXPECT_EQ(b.assetid, -1);
    EXPECT_EQ(b.platform, 122);
    EXPECT_EQ(b.status, 2);
    EXPECT_FALSE(b.remark);
}

TEST_F(XCallbackTest, ParametersFollowTheirRules) {
    const qint64 now = Clock::nowSeconds();
    struct Case {
        const char* query;
        bool opens;
        int type;
        qint64 time;
        qint64 cateId;
    };
    // An unreadable time, or one as small as 100, falls back to now, while 10086 is taken as
    // given. A second-level category wins over the first unless it is 0, and "3abc" counts as no
    // category instead of being read as 3. Type 4, a transfer between the same account and a
    // missing amount open nothing.
    const QList<Case> cases = {
        {"amount=1&time=abc", true, 0, now, -1},
        {"amount=1&time=100", true, 0, now, -1},
        {"amount=1&time=10086", true, 0, 10086, -1},
        {"amount=1&cateLevel1Id=3&cateLevel2Id=0", true, 0, now, 3},
        {"amount=1&cateLevel1Id=3&cateLevel2Id=8", true, 0, now, 8},
        {"amount=1&cateLevel1Id=3abc", true, 0, now, -1},
        {"amount=1&type=1&cateLevel2Id=8", true, 1, now, 8},
        {"amount=1&type=4", false, 0, 0, 0},
        {"amount=1&type=2&fromAssetId=3&toAssetId=3", false, 0, 0, 0},
        {"type=0&cateLevel1Id=3", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Cleared for each link, so the size check below speaks of this link alone.
        opened = {};
        const bool r = go(QStringLiteral("zelvo://x-callback-url/auto/addbill?") + QString::fromLatin1(c.query));
        EXPECT_EQ(r, c.opens) << c.query;
        // Has to be an ASSERT, since the lines below index the first bill.
        ASSERT_EQ(opened.bills.size(), c.opens ? 1 : 0) << c.query;
        if (!c.opens) continue;
        EXPECT_EQ(opened.bills[0].type, c.type) << c.query;
        EXPECT_EQ(opened.bills[0].time, c.time) << c.query;
        EXPECT_EQ(opened.bills[0].cateid, c.cateId) << c.query;
    }
    opened = {};
    // A type 2 link may leave out the target account; the bill then carries -1 there instead of
    // being refused.
    ASSERT_TRUE(go("zelvo://x-callback-url/auto/addbill?amount=1&type=2&fromAssetId=3"));
    EXPECT_EQ(only().fromid, 3);
    EXPECT_EQ(only().targetid, -1);
    opened = {};
    ASSERT_TRUE(go("zelvo://x-callback-url/auto/addbill?amount=1&assetId=2&cateLevel1Id=3"));
    EXPECT_EQ(only().assetid, 2);
}

TEST_F(XCallbackTest, RemarksAreTrimmedAndDecodedOnceMore) {
    struct Case {
        const char* remark;
        std::optional<QString> shown;
    };
    // The URL query is decoded once and the remark once more: "%25E9%25A5%25AD" becomes
    // "%E9%A5%AD" and then one character. "%25E4%25B" becomes "%E4%B", which is no valid escape
    // sequence, so that text stays. A plus sign stays a plus, and a remark of nothing but spaces
    // becomes no remark.
    const QList<Case> cases = {
        {"%20%20", std::nullopt},
        {"%20Tea%20", QString("Tea")},
        {"a%2Bb", QString("a+b")},
        {"a+b", QString("a+b")},
        {"%25E9%25A5%25AD", QString::fromUtf8("饭")},
        {"%25E4%25B", QString("%E4%B")},
    };
    for (const Case& c : cases) {
        opened = {};
        ASSERT_TRUE(
            go(QStringLiteral("zelvo://x-callback-url/auto/addbill?amount=1&remark=") + QString::fromLatin1(c.remark)))
            << c.remark;
        EXPECT_EQ(only().remark, c.shown) << c.remark;
    }
}

TEST_F(XCallbackTest, OtherHostsPathsAndEventsOpenNothing) {
    EXPECT_FALSE(go("zelvo://elsewhere/auto/addbill?amount=1"));
    EXPECT_FALSE(go("zelvo://x-callback-url/auto/other?amount=1"));
    // The link itself would open the entry; it fails here because the event holds it under another
    // key, and below because the event is a bare string.
    EXPECT_FALSE(XCallbackHandler::process(nullptr, Json{{"link", "zelvo://x-callback-url/auto/addbill?amount=1"}}));
    EXPECT_FALSE(XCallbackHandler::process(nullptr, Json("zelvo://x-callback-url/auto/addbill?amount=1")));
    EXPECT_TRUE(opened.bills.isEmpty());

    // Both calls return false, so the page counter is what tells the accepted id from the refused
    // one.
    EXPECT_FALSE(go("zelvo://x-callback-url/appstore/iae?id=other"));
    EXPECT_EQ(opened.pages, 0);
    EXPECT_FALSE(go("zelvo://x-callback-url/appstore/iae?id=auto_record"));
    EXPECT_EQ(opened.pages, 1);
}

TEST_F(XCallbackTest, EverySaveOfTheOpenedEntryWritesALogRowWithTheSameMap) {
    ASSERT_TRUE(go("zelvo://x-callback-url/auto/addbill?amount=3&remark=%20Tea&sourceText=Shop%2520A&foo=bar"));
    ASSERT_EQ(opened.afterSaves.size(), 1);
    Bill first = opened.bills[0];
    // Stands for a second save from the same opened entry: another bill id, the same callback.
    Bill second = first;
    second.id = first.id + 1;
    opened.afterSaves[0](first);
    opened.afterSaves[0](second);
    const QList<AutoBillLog> rows = AutoBillLogDao().listAll();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].params, rows[1].params);
    // The logged map holds decoded text, so "Shop%2520A" ends as "Shop A". The amount stays the
    // string "3", and foo is kept although nothing else uses it.
    const Json& p = rows[0].params;
    EXPECT_EQ(p["remark"], "Tea");
    EXPECT_EQ(p["sourceText"], "Shop A");
    EXPECT_EQ(p["foo"], "bar");
    EXPECT_EQ(p["amount"], "3");
    // Compared as a set, because the order in which listAll returns the rows is not part of the
    // rule.
    QList<qint64> ids{rows[0].billid, rows[1].billid};
    EXPECT_TRUE(ids.contains(first.id) && ids.contains(second.id));
}

// Ids of rows the user does not have, amounts the money reader refuses and times beyond the year
// 9999 open nothing; a refusal names the value as it came.
TEST_F(XCallbackTest, OnlyTheUsersRowsAndSaneAmountsAndTimesOpenTheEntry) {
    // The account and the category below do exist, but for u2, so the refusals must come from
    // ownership and not from a missing row.
    Asset other("u2");
    other.id = 9;
    other.name = "Theirs";
    other.money = 777;
    other.icon = QStringLiteral("asset_cash.png");
    AssetDao().insertOrReplace(other);
    Category theirs = category(40, 0);
    theirs.userid = "u2";
    CategoryDao().insertOrReplace(theirs);
    struct Case {
        const char* query;
        const char* message;
    };
    // Amounts refused while still text are echoed as typed, such as "12,5", while those refused as
    // numbers appear in floating-point form: -50 becomes "-50.0". The type 4294967296 is 2 to the
    // power 32 and would turn into 0, a valid type, if it were narrowed to 32 bits before the
    // check.
    const QList<Case> cases = {
        {"amount=1&assetId=9&cateLevel1Id=3", "Wrong asset:9"},
        {"amount=1&type=2&fromAssetId=9&toAssetId=1", "Wrong from asset:9"},
        {"amount=1&type=3&fromAssetId=1&toAssetId=9", "Wrong to asset:9"},
        {"amount=1&cateLevel1Id=999999", "Wrong category Id."},
        {"amount=1&cateLevel1Id=40", "Wrong category Id."},
        {"amount=nan", "Wrong bill amount:nan"},
        {"amount=inf", "Wrong bill amount:inf"},
        {"amount=1e308", "Wrong bill amount:1e308"},
        {"amount=12,5", "Wrong bill amount:12,5"},
        {"amount=99999999999999999999999", "Wrong bill amount:1e+23"},
        {"amount=1000000000000000", "Wrong bill amount:1000000000000000.0"},
        {"amount=-50", "Wrong bill amount:-50.0"},
        {"amount=1&time=9223372036854775807", "Wrong bill time:9223372036854775807"},
        {"amount=1&type=-5", "Wrong bill type:-5"},
        {"amount=1&type=4294967296", "Wrong bill type:4294967296"},
    };
    for (const Case& c : cases) {
        const QUrl url(QStringLiteral("zelvo://x-callback-url/auto/addbill?") + QString::fromLatin1(c.query));
        // Called directly because process gives back just a bool, and the message is wanted here.
        const AutoResult r = XCallbackHandler::gotoAddPage(nullptr, url);
        EXPECT_FALSE(r.result) << c.query;
        EXPECT_EQ(r.message, QString::fromLatin1(c.message)) << c.query;
    }
    EXPECT_TRUE(opened.bills.isEmpty());
    EXPECT_EQ(billCount(), 0);

    // Values on the accepted side: 9e13 passes where 1e15 was refused, and 253402300799 is the
    // last second of the year 9999 in UTC.
    ASSERT_TRUE(go("zelvo://x-callback-url/auto/addbill?amount=90000000000000&time=253402300799"));
    EXPECT_DOUBLE_EQ(only().money, 9e13);
    EXPECT_EQ(only().time, 253402300799LL);
}

// A category of another of the user's books: the entry opens without one and its save asks for
// one in the screen's language.
TEST_F(XCallbackTest, ACategoryOfAnotherBookOpensTheEntryWithoutOneAndItsSaveAsksInEnglish) {
    // Loaded before the entry opens, because the toast is compared with its English text.
    S::load(l10n::AppLocale::fromName(QStringLiteral("en_US")));
    Book trips(72, "u1");
    trips.name = "Trips";
    BookDao().insertOrReplace(trips);
    // Belongs to u1 but to book 72, not the current book. That makes it a dropped category, unlike
    // category 40 above, which belongs to another user and refuses the link.
    Category c = category(42, 0, 72);
    c.userid = "u1";
    CategoryDao().insertOrReplace(c);

    ASSERT_TRUE(go("zelvo://x-callback-url/auto/addbill?amount=4&cateLevel1Id=42"));
    const Bill b = only();
    EXPECT_EQ(b.cateid, -1);
    // Opens the entry on the recorded bill, as the replaced opener would not have done so. With no
    // category the save has to stop at the toast and write nothing.
    open({.editBill = b, .fromAuto = true});
    EXPECT_FALSE(p().onSave(false));
    ASSERT_FALSE(toasts().isEmpty());
    EXPECT_EQ(toasts().last(), "Please select a category");
    EXPECT_EQ(billCount(), 0);
}
