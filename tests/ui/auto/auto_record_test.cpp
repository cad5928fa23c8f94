#include "ui/bill/entry_fixture.h"

#include "bean/auto_bill_log.h"
#include "core/native/desktop_host.h"
#include "core/native/native_method_channel.h"
#include "core/sync/data_syncer_v2.h"
#include "core/upload/file_upload_processor.h"
#include "database/auto_bill_log_dao.h"
#include "database/book_dao.h"
#include "database/category_dao.h"
#include "standin_records.h"
#include "standin_server.h"
#include "standin_store.h"
#include "support/standin_session.h"
#include "ui/auto/shortcuts/shortcuts_handler_logic.h"
#include "ui/startup/app_startup.h"
#include "ui/startup/native_calls_logic.h"
#include "utils/app_paths.h"
#include "utils/crash/detach.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <atomic>
#include <thread>

namespace auto_record_test_impl {

using Json = nlohmann::ordered_json;

// Serializes the value, because the handler takes its payload as JSON text and parses it itself.
QString text(const Json& j) { return QString::fromStdString(j.dump()); }

} // namespace auto_record_test_impl

using namespace auto_record_test_impl;

// Payloads against a real database: u1 signed in, accounts 1-3 of the fixture and 5, 6.
class AutoRecordTest : public EntryTest {
protected:
    // Runs after the base fixture has its database ready. Accounts 5 and 6 start at 500 and 50,
    // the figures the balance checks below are worked out from.
    void SetUp() override {
        EntryTest::SetUp();
        putAsset(5, "Wallet", 500, Asset::Cash);
        putAsset(6, "Savings", 50, Asset::Cash);
        Category food = category(3, 0);
        food.name = "Food";
        food.userid = "u1";
        CategoryDao().insertOrReplace(food);
        // A second-level category under 3, so tests can tell whether a bill took the first-level
        // id or the second-level one.
        Category sub = category(8, 0);
        sub.name = "Lunch";
        sub.userid = "u1";
        sub.level = 2;
        sub.parentId = 3;
        CategoryDao().insertOrReplace(sub);
        // The built-in book's category of nobody signed in.
        Category snacks = category(13, 0);
        snacks.name = "Snacks";
        snacks.userid = "";
        CategoryDao().insertOrReplace(snacks);
        // The previous hook is kept because its replacement captures this fixture: left installed,
        // it would be called on a destroyed object by a later test.
        _push = ShortcutsHandler::startPush();
        ShortcutsHandler::startPush() = [this] { ++pushes; };
        NativeMethodChannel::instance().resetForTest();
    }
    void TearDown() override {
        // The hook goes back before the base teardown, while the fixture it captures is still
        // whole.
        ShortcutsHandler::startPush() = _push;
        NativeMethodChannel::instance().resetForTest();
        EntryTest::TearDown();
    }
    // Calls the handler directly and returns its answer, without the socket or the native channel.
    static AutoResult record(const Json& payload) { return ShortcutsHandler::handleShortcuts(text(payload)); }
    QList<AutoBillLog> logs() { return AutoBillLogDao().listAll(); }
    // A small PNG in the folder, as the host's screenshot.
    static QString screenshot(const QTemporaryDir& dir) {
        // The file lives in the caller's temporary folder and vanishes with it, so a test that
        // needs the picture later depends on the app having made its own copy.
        const QString png = dir.filePath("shot.png");
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::red);
        img.save(png);
        return png;
    }

private:
    std::function<void()> _push;
};

// Runs a table of bad payloads first and checks the stored state once at the end, so a single
// refusal that wrote something would show up in the counts or balances.
TEST_F(AutoRecordTest, EveryRefusalAnswersItsMessageAndWritesNothing) {
    struct Case {
        Json payload;
        const char* message;
    };
    // The messages are compared as whole texts. An account key left out is reported as -1, and
    // amounts are printed as doubles, so the integer -5 comes back as -5.0. In the row with ids 0
    // and "x" neither value names a category, which gives the same answer as leaving both out.
    const QList<Case> cases = {
        {{{"billType", 2}, {"amount", 100}, {"fromAssetId", 5}, {"toAssetId", 5}},
         "Transfer asset can not be same, fromId=5, toId=5"},
        {{{"billType", 2}, {"amount", 100}, {"fromAssetId", 5}}, "Wrong asset, fromId=5, toId=-1"},
        {{{"billType", 3}, {"amount", 1}, {"fromAssetId", 77}, {"toAssetId", 5}}, "Wrong from asset:77"},
        {{{"billType", 3}, {"amount", 1}, {"fromAssetId", 5}, {"toAssetId", 78}}, "Wrong to asset:78"},
        {{{"billType", 4}, {"cateLevel1Id", 3}}, "Wrong bill type:4"},
        {{{"billType", -1}, {"cateLevel1Id", 3}}, "Wrong bill type:-1"},
        {{{"amount", -1}, {"cateLevel1Id", 7}}, "Wrong bill amount:-1.0"},
        {{{"amount", -5}, {"cateLevel1Id", 7}}, "Wrong bill amount:-5.0"},
        {{{"amount", 9.1e13}, {"cateLevel1Id", 7}}, "Wrong bill amount:91000000000000.0"},
        {{{"amount", 5}}, "Wrong category Id."},
        {{{"amount", 5}, {"cateLevel1Id", 0}, {"cateLevel2Id", "x"}}, "Wrong category Id."},
        {{{"amount", 5}, {"cateLevel1Id", 3}, {"assetId", 9}}, "Wrong asset:9"},
        {{{"userId", "someone"}, {"cateLevel1Id", 3}}, "Wrong userId."},
    };
    // The payload is printed with a failed check, since the loop would otherwise not tell which
    // row broke.
    for (const Case& c : cases) {
        const AutoResult r = record(c.payload);
        EXPECT_FALSE(r.result) << c.payload.dump();
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.payload.dump();
    }
    // A balance the records could not read back refuses the bill and keeps the account.
    putAsset(7, "Vault", 8.9e13, Asset::Cash);
    // The amount 2e12 is acceptable by itself, but 8.9e13 + 2e12 = 9.1e13, a figure the table
    // above already refuses as an amount. The check therefore has to look at the resulting balance
    // and not just at the payload.
    const AutoResult full = record({{"billType", 1}, {"amount", 2e12}, {"cateLevel1Id", 3}, {"assetId", 7}});
    EXPECT_FALSE(full.result);
    EXPECT_EQ(full.message, QString("Wrong bill amount: a balance would leave its range"));
    EXPECT_DOUBLE_EQ(balance(7), 8.9e13);
    EXPECT_EQ(billCount(), 0);
    EXPECT_TRUE(logs().isEmpty());
    EXPECT_DOUBLE_EQ(balance(5), 500);
    EXPECT_DOUBLE_EQ(balance(6), 50);
    // The counter from SetUp is still zero: a refusal must not start a sync push.
    EXPECT_EQ(pushes, 0);

    // Signed out, every non-empty user id is refused; an empty one is no test.
    signOut();
    // Category 13 belongs to the empty user id, so the category is valid while signed out and the
    // refusal can come from the user id alone.
    EXPECT_EQ(record({{"userId", "u1"}, {"cateLevel1Id", 13}}).message, QString("Wrong userId."));
    // Also shows that a payload without an amount is accepted.
    EXPECT_TRUE(record({{"userId", ""}, {"cateLevel1Id", 13}}).result);
}

// Another user's rows left in the file, and ids, amounts and times no user has: each refused by
// its message, nothing written. Rows of a shared book the user is a member of are taken.
TEST_F(AutoRecordTest, APayloadTakesOnlyTheSignedInUsersRowsAndSaneValues) {
    // The row exists in the database with a balance of its own, so a lookup by id alone would find
    // it. The refusals below depend on the owner being compared too.
    Asset other("u2");
    other.id = 9;
    other.name = "Theirs";
    other.money = 777;
    other.icon = QStringLiteral("asset_cash.png");
    AssetDao().insertOrReplace(other);
    // Three books for three cases: 70 belongs to u2 alone, 71 belongs to u2 with u1 as a member,
    // and 72 is u1's own.
    Book theirs(70, "u2");
    theirs.name = "Their book";
    Book shared(71, "u2");
    shared.name = "Shared";
    shared.memberId = "u1";
    Book own(72, "u1");
    own.name = "Trips";
    for (const Book& b : {theirs, shared, own})
        BookDao().insertOrReplace(b);
    // Stores a category with a chosen owner and book, so ownership and book membership can be
    // varied separately.
    auto put = [](qint64 id, const char* user, qint64 bookId) {
        Category c = category(id, 0, bookId);
        c.userid = QString::fromLatin1(user);
        CategoryDao().insertOrReplace(c);
    };
    put(40, "u2", 70);
    put(41, "u2", 71);
    put(42, "u1", 72);
    // Another user's category in book -1, the book id a payload can also name outright: sharing
    // that id must not make the row usable by u1.
    put(43, "u2", -1);

    struct Case {
        Json payload;
        const char* message;
    };
    // A second-level id that is not found refuses the payload even though first-level 3 is valid;
    // there is no fall back. Category 40 is refused with book 71 because it lives in book 70. The
    // type 4294967296 is 2^32, which would turn into 0, an ordinary spend, if it were narrowed to
    // 32 bits before the check.
    const QList<Case> cases = {
        {{{"amount", 12.5}, {"cateLevel1Id", 3}, {"assetId", 9}}, "Wrong asset:9"},
        {{{"billType", 2}, {"amount", 1}, {"fromAssetId", 9}, {"toAssetId", 5}}, "Wrong from asset:9"},
        {{{"billType", 3}, {"amount", 1}, {"fromAssetId", 5}, {"toAssetId", 9}}, "Wrong to asset:9"},
        {{{"amount", 1}, {"cateLevel1Id", 999999}}, "Wrong category Id."},
        {{{"amount", 1}, {"cateLevel1Id", 3}, {"cateLevel2Id", "424242"}}, "Wrong category Id."},
        {{{"amount", 1}, {"cateLevel1Id", 40}, {"bookId", 71}}, "Wrong category Id."},
        {{{"amount", 1}, {"cateLevel1Id", 43}}, "Wrong category Id."},
        {{{"amount", 1}, {"cateLevel1Id", 3}, {"bookId", 424242}}, "Wrong book:424242"},
        {{{"amount", 1}, {"cateLevel1Id", 3}, {"bookId", 70}}, "Wrong book:70"},
        {{{"amount", 1}, {"cateLevel1Id", 3}, {"time", 9223372036854775807LL}}, "Wrong bill time:9223372036854775807"},
        {{{"amount", 1}, {"cateLevel1Id", 3}, {"time", 253402300800LL}}, "Wrong bill time:253402300800"},
        {{{"amount", 1e23}, {"cateLevel1Id", 3}, {"assetId", 5}}, "Wrong bill amount:1e+23"},
        {{{"amount", 1e308}, {"cateLevel1Id", 3}}, "Wrong bill amount:1e+308"},
        {{{"billType", -5}, {"cateLevel1Id", 3}}, "Wrong bill type:-5"},
        {{{"billType", 4294967296LL}, {"cateLevel1Id", 3}}, "Wrong bill type:4294967296"},
    };
    for (const Case& c : cases) {
        const AutoResult r = record(c.payload);
        EXPECT_FALSE(r.result) << c.payload.dump();
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.payload.dump();
    }
    EXPECT_EQ(billCount(), 0);
    EXPECT_TRUE(logs().isEmpty());
    EXPECT_DOUBLE_EQ(balance(9), 777);
    EXPECT_DOUBLE_EQ(balance(5), 500);
    // The lookup helpers are asked directly as well, since they must apply the same ownership rule
    // as the full payload path.
    EXPECT_FALSE(ShortcutsHandler::checkAsset(9));
    EXPECT_FALSE(ShortcutsHandler::checkCategory(40, 43));

    // The shared book's category and the user's own book; the last second of 9999.
    ASSERT_TRUE(record({{"amount", 2}, {"cateLevel1Id", 41}, {"bookId", 71}}).result);
    // One second less than the refused 253402300800, so the two cases together pin the upper limit
    // of the time.
    ASSERT_TRUE(record({{"amount", 3}, {"cateLevel1Id", 42}, {"bookId", 72}, {"time", 253402300799LL}}).result);
    // Bills arrive in this list in the order they were saved: index 0 is the shared book's and
    // index 1 the user's own.
    ASSERT_EQ(added.size(), 2);
    EXPECT_EQ(added[0].cateid, 41);
    EXPECT_EQ(added[0].bookId, 71);
    EXPECT_EQ(added[1].bookId, 72);
    EXPECT_EQ(added[1].time, 253402300799LL);
    // With -1 as the second-level id, the lookup answers with the first-level category.
    EXPECT_EQ(ShortcutsHandler::checkCategory(41, -1)->id, 41);
}

// Separates three kinds of failure: text that is not a JSON object, a known key holding the wrong
// type, and nesting that is too deep. The two lenient category forms come last, so the bill count
// is still zero when it is checked.
TEST_F(AutoRecordTest, KeysAreReadByTheirStrictJsonType) {
    // Empty text, an array, an unfinished object and two bare scalars. A scalar or an array is
    // valid JSON, so parsing alone would not refuse it.
    const QList<QString> badTexts = {"", "[1]", "{", "5", "\"a\""};
    for (const QString& t : badTexts) {
        const AutoResult r = ShortcutsHandler::handleShortcuts(t);
        EXPECT_FALSE(r.result) << t.toStdString();
        EXPECT_TRUE(r.message && !r.message->isEmpty()) << t.toStdString();
    }
    EXPECT_EQ(ShortcutsHandler::handleShortcuts("").message, QString("Empty data"));
    // A text under a number, a fraction or a beyond-64-bit integer under an integer key.
    const QList<QString> typeErrors = {R"({"amount":"5","cateLevel1Id":3})",
                                       R"({"bookId":"3","cateLevel1Id":3})",
                                       R"({"billType":1.5,"cateLevel1Id":3})",
                                       R"({"assetId":1e30,"cateLevel1Id":3})",
                                       R"({"time":18446744073709551615,"cateLevel1Id":3})",
                                       R"({"remark":5,"cateLevel1Id":3})"};
    // Just the start of the message is compared, because the rest may differ from key to key.
    for (const QString& t : typeErrors) {
        const AutoResult r = ShortcutsHandler::handleShortcuts(t);
        EXPECT_FALSE(r.result) << t.toStdString();
        EXPECT_TRUE(r.message && r.message->startsWith("Type error")) << t.toStdString();
    }
    // Nesting far deeper than any payload: refused before a value is built.
    const QString deep = "{\"a\":" + QString("[").repeated(200) + QString("]").repeated(200) + "}";
    // The 200 nested arrays sit under a key that no other payload here uses, so the refusal has to
    // come from the depth and not from a type check on a known key.
    EXPECT_FALSE(ShortcutsHandler::handleShortcuts(deep).result);
    EXPECT_EQ(billCount(), 0);

    // Only the category ids are lenient: a numeric text or a fraction.
    ASSERT_TRUE(record({{"cateLevel1Id", 3}, {"cateLevel2Id", "8"}}).result);
    // The fraction 3.9 is cut to 3, not rounded up to 4.
    ASSERT_TRUE(record({{"cateLevel1Id", 3.9}}).result);
    const QList<Bill> bills = storedBills();
    ASSERT_EQ(bills.size(), 2);
    // The ids are gathered into a list and checked by membership, so the test does not depend on
    // the order in which stored bills are read.
    QList<qint64> cats;
    for (const Bill& b : bills)
        cats << b.cateid.value_or(-1);
    EXPECT_TRUE(cats.contains(8));
    EXPECT_TRUE(cats.contains(3));
}

// Follows one full payload through its effects: the stored bill, the account, the push and the log
// row.
TEST_F(AutoRecordTest, ASpendBecomesOneBillOfTheAutomaticSourceWithItsLogRow) {
    // The values are chosen so that cleaning shows: the amount has three decimals, the remark has
    // blanks around it, and both flag keys are set.
    const Json payload{{"amount", 12.345}, {"cateLevel1Id", 3},  {"remark", "  Noodles  "},
                       {"assetId", 5},     {"billFlagCount", 1}, {"billFlagBudget", 1},
                       {"bookId", -1}};
    const AutoResult r = record(payload);
    ASSERT_TRUE(r.result) << r.message.value_or("").toStdString();
    // Success carries no message at all, as opposed to an empty one; over the socket this becomes
    // null.
    EXPECT_FALSE(r.message.has_value());
    const QList<Bill> bills = storedBills();
    ASSERT_EQ(bills.size(), 1);
    const Bill& b = bills.first();
    EXPECT_EQ(b.platform, 122);
    EXPECT_EQ(b.status, 2);
    EXPECT_EQ(b.type, 0);
    // The amount is rounded to cents, 12.345 to 12.35, before it is stored. The account moves by
    // the rounded figure, 500 - 12.35 = 487.65, so bill and balance agree.
    EXPECT_DOUBLE_EQ(b.money, 12.35);
    EXPECT_EQ(b.remark, QString("Noodles"));
    EXPECT_EQ(b.cateid, 3);
    EXPECT_EQ(b.assetid, 5);
    EXPECT_EQ(b.userid, "u1");
    ASSERT_TRUE(b.extra);
    // Both flag keys set to 1 are combined into the single value 3.
    EXPECT_EQ(b.extra->flag, 3);
    EXPECT_FALSE(b.getCurrencyExtra());
    // The payload has no time, so the bill takes the current one. The exact comparison relies on
    // the clock not moving to another second between the save and this line.
    EXPECT_EQ(b.time, Clock::nowSeconds());
    EXPECT_DOUBLE_EQ(balance(5), 487.65);
    EXPECT_EQ(pushes, 1);
    ASSERT_EQ(added.size(), 1);
    const QList<AutoBillLog> rows = logs();
    ASSERT_EQ(rows.size(), 1);
    // The log row points to the bill by its id, which is how a log entry finds its bill again.
    EXPECT_EQ(rows.first().billid, b.id);
    EXPECT_EQ(rows.first().userid, "u1");
    EXPECT_EQ(rows.first().id.size(), 32);
    // The log keeps the payload as it was received: still 12.345 and the remark with its blanks,
    // not the cleaned values of the bill.
    EXPECT_EQ(rows.first().params, payload);
}

// Each row leaves out the amount, so these bills also show that a missing amount does not refuse a
// payload.
TEST_F(AutoRecordTest, TimesCategoriesAndAZeroAmount) {
    struct Case {
        Json payload;
        qint64 time;
        qint64 cateId;
    };
    const qint64 now = Clock::nowSeconds();
    // The times 10085 and 10086 mark the limit: the smaller is replaced by the current time and
    // the larger is kept. A second-level id of 0 counts as not given and leaves category 3, while
    // 8 takes precedence over 3 and also works without a first-level id.
    const QList<Case> cases = {
        {{{"time", 10085}, {"cateLevel1Id", 3}}, now, 3},
        {{{"time", 10086}, {"cateLevel1Id", 3}}, 10086, 3},
        {{{"cateLevel1Id", 3}, {"cateLevel2Id", 0}}, now, 3},
        {{{"cateLevel1Id", 3}, {"cateLevel2Id", 8}}, now, 8},
        {{{"cateLevel2Id", "8"}}, now, 8},
    };
    for (const Case& c : cases) {
        // Emptied before each payload, so the size check and first() refer to the bill of this
        // row.
        added.clear();
        ASSERT_TRUE(record(c.payload).result) << c.payload.dump();
        ASSERT_EQ(added.size(), 1);
        EXPECT_EQ(added.first().time, c.time) << c.payload.dump();
        EXPECT_EQ(added.first().cateid, c.cateId) << c.payload.dump();
    }
    // Zero saves a spend and moves no account.
    assetEvents.clear();
    // The payload names account 5, yet with an amount of 0 neither the balance nor the event list
    // may change.
    ASSERT_TRUE(record({{"amount", 0}, {"cateLevel1Id", 3}, {"assetId", 5}}).result);
    EXPECT_DOUBLE_EQ(balance(5), 500);
    EXPECT_TRUE(assetEvents.isEmpty());
    EXPECT_EQ(refreshLocal, 0);
}

// Starts from 500 and 50 and carries the balances through four payloads, so each expected figure
// builds on the one before.
TEST_F(AutoRecordTest, ATransferMovesBothAccountsInOneWriteAndPayloadsAddUp) {
    ASSERT_TRUE(record({{"billType", 2}, {"amount", 100}, {"fromAssetId", 5}, {"toAssetId", 6}}).result);
    EXPECT_DOUBLE_EQ(balance(5), 400);
    EXPECT_DOUBLE_EQ(balance(6), 150);
    // One event for each account, the source first and then the target, but a single refresh for
    // the whole transfer.
    EXPECT_EQ(assetEvents, (QList<qint64>{5, 6}));
    EXPECT_EQ(refreshLocal, 1);
    const Bill b = storedBills().first();
    EXPECT_EQ(b.fromid, 5);
    EXPECT_EQ(b.targetid, 6);
    // A transfer has no category; an absent value and one that is not positive are both accepted
    // as none.
    EXPECT_FALSE(b.cateid.has_value() && *b.cateid > 0);

    // Back to back from one account: both count, to the cent.
    ASSERT_TRUE(record({{"amount", 100.1}, {"cateLevel1Id", 3}, {"assetId", 5}}).result);
    // From the 400 left after the transfer: 400 - 100.1 - 49.9 = 250. A second payload working
    // from a stale balance would end at 350.1.
    ASSERT_TRUE(record({{"amount", 49.9}, {"cateLevel1Id", 3}, {"assetId", 5}}).result);
    EXPECT_DOUBLE_EQ(balance(5), 250);
    // Income raises the account.
    ASSERT_TRUE(record({{"billType", 1}, {"amount", 0.3}, {"cateLevel1Id", 3}, {"assetId", 6}}).result);
    // 150 after the transfer plus 0.3.
    EXPECT_DOUBLE_EQ(balance(6), 150.3);
}

// Makes the bill insert fail inside the database and checks that nothing connected with it
// survives: no account change, no log row, no announced bill and no queued picture.
TEST_F(AutoRecordTest, AFailedWriteAnswersFalseKeepsTheAccountsAndQueuesNoImage) {
    auto& queue = imageUploadProcessor();
    // The queue is reached through a global accessor, so it is emptied before the test and again
    // at its end to keep its items out of other tests.
    queue.resetForTest();
    QTemporaryDir dir;
    const QString png = screenshot(dir);
    // The trigger aborts inserts into user_bill and leaves the other tables writable, so an
    // account or log change made outside the bill's transaction would remain and be caught below.
    db().execute("CREATE TRIGGER refuse_bills BEFORE INSERT ON user_bill BEGIN SELECT RAISE(ABORT, 'full'); END");
    const AutoResult r =
        record({{"amount", 10}, {"cateLevel1Id", 3}, {"assetId", 5}, {"imagePath", png.toStdString()}});
    EXPECT_FALSE(r.result);
    EXPECT_TRUE(r.message && !r.message->isEmpty());
    EXPECT_DOUBLE_EQ(balance(5), 500);
    EXPECT_TRUE(logs().isEmpty());
    EXPECT_TRUE(added.isEmpty());
    EXPECT_TRUE(queue.pendingItems().isEmpty());
    // Nothing comes back after a restart either: no task line and no copy.
    queue.resetForTest();
    // Reading the queue back from disk after the reset plays the part of a restart.
    queue.restore();
    EXPECT_TRUE(queue.pendingItems().isEmpty());
    // The queue's own index is the one file allowed in its folder; a second name would be a
    // picture copied for a bill that was never stored.
    EXPECT_EQ(QDir(queue.queueDir()).entryList(QDir::Files), QStringList{"queue.json"});
    EXPECT_TRUE(QFile::exists(png)) << "the host's file is never touched";
    queue.resetForTest();
}

// Saves three bills that differ in their picture: a real one, a file that is not an image, and a
// missing path. A bad picture does not refuse the bill, it just leaves the bill without one.
TEST_F(AutoRecordTest, SignedOutTheScreenshotStaysWithItsBillAcrossARestart) {
    auto& queue = imageUploadProcessor();
    queue.resetForTest();
    QTemporaryDir dir;
    const QString png = screenshot(dir);
    const QString notImage = dir.filePath("note.png");
    {
        // The inner scope closes the file, so its bytes are on disk before a payload names it.
        QFile f(notImage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    signOut();
    ASSERT_TRUE(record({{"cateLevel1Id", 13}, {"amount", 2}, {"imagePath", png.toStdString()}}).result);
    ASSERT_TRUE(record({{"cateLevel1Id", 13}, {"amount", 3}, {"imagePath", notImage.toStdString()}}).result);
    ASSERT_TRUE(
        record({{"cateLevel1Id", 13}, {"amount", 4}, {"imagePath", dir.filePath("gone.png").toStdString()}}).result);
    ASSERT_EQ(added.size(), 3);
    ASSERT_TRUE(added[0].images && added[0].images->size() == 1);
    // The bill stores this key and not a path; the queue uses the same key to find the local copy.
    const QString key = added[0].images->first();
    const std::optional<Bill> stored = storedBill(added[0].id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->userid, "");
    EXPECT_EQ(stored->images, added[0].images);
    EXPECT_FALSE(added[1].images);
    EXPECT_FALSE(added[2].images);
    // One log row for each of the three bills, whatever became of the picture.
    EXPECT_EQ(logs().size(), 3);

    // The picture is the bill's own copy in the data folder, kept for the next sign-in.
    const QString copy = queue.pendingCopy(key);
    ASSERT_FALSE(copy.isEmpty());
    // The copy must lie in the data folder, since the host's file may be gone by the time somebody
    // signs in.
    EXPECT_TRUE(copy.startsWith(AppPaths::dataDir()));
    EXPECT_EQ(QImage(copy).size(), QSize(8, 8));
    queue.resetForTest();
    queue.restore();
    // The same key leads to the same file after the restart, so the stored bill needs no change.
    EXPECT_EQ(queue.pendingCopy(key), copy);
    EXPECT_EQ(queue.uploadingCount(), 0) << "nothing goes up while nobody is signed in";
    // Withdrawing a key deletes the file as well as the task, so an abandoned picture does not
    // stay on disk.
    EXPECT_TRUE(queue.withdraw(key));
    EXPECT_FALSE(QFile::exists(copy));
    queue.resetForTest();
}

// Toggles the notify option and reads the state back from the native channel after each step; the
// steps depend on each other, so their order matters.
TEST_F(AutoRecordTest, TheHostIsAskedToNotifyOnlyWhileTheOptionsAllowIt) {
    // The argument of the host method: not a text.
    EXPECT_EQ(QCoro::waitFor(ShortcutsHandler::receiveZelvoAutoShortcuts(Json(5))).message, QString("参数错误"));
    EXPECT_TRUE(NativeMethodChannel::instance().notifyEnabled());
    // Starts from the default options and turns off this one field.
    CustomConfig off;
    off.enableNotify = 0;
    QCoro::waitFor(ShortcutsHandler::sendCustomConfigs(off));
    EXPECT_FALSE(NativeMethodChannel::instance().notifyEnabled());
    // A book switch carries no options: the last ones stand.
    QCoro::waitFor(ShortcutsHandler::onBookSwitched());
    EXPECT_FALSE(NativeMethodChannel::instance().notifyEnabled());
    // Sending default options turns the notification on again.
    QCoro::waitFor(ShortcutsHandler::sendCustomConfigs(CustomConfig{}));
    EXPECT_TRUE(NativeMethodChannel::instance().notifyEnabled());
}

// The desktop's hand-over: `zelvo --auto-record` sends its payload over the instance socket.
class AutoRecordSocketTest : public AutoRecordTest {};

TEST_F(AutoRecordSocketTest, APayloadThroughTheInstanceSocketIsSavedAndPushed) {
    Clock::reset();
    testsupport::StandinSession session;
    const std::string uid = session.server().addUser("auto@example.com", "secret");
    const std::string token = session.signInOnThisDevice(uid);
    auto user = std::make_shared<User>();
    user->id = QString::fromStdString(uid);
    AccountManager::instance().onPreLogin(user, QString::fromStdString(token));
    Session::setUserIdForTest(user->id);
    Asset cash(user->id);
    cash.id = 41;
    cash.name = "Cash";
    cash.money = 100;
    cash.icon = QStringLiteral("asset_cash.png");
    AssetDao().insertOrReplace(cash);
    Category tea = category(33, 0);
    tea.userid = user->id;
    CategoryDao().insertOrReplace(tea);
    // Replaces the counter from SetUp with the real push, because this test waits for the bill to
    // reach the server. TearDown puts the earlier hook back.
    ShortcutsHandler::startPush() = [] { detach(dataSyncerV2().startPush(), QStringLiteral("test push")); };

    ShortcutsHandler::install();
    NativeCallsLogic calls;
    // The channel hands incoming calls to a local object held by reference, so it has to be reset
    // before that object goes out of scope.
    NativeMethodChannel::instance().init([&calls](const QString& m, const Json& a) { return calls.handle(m, a); });
    DesktopHost host;
    const QString dataDir = AppPaths::dataDir();
    ASSERT_TRUE(host.listen(dataDir));
    NativeMethodChannel::instance().setHost(&host);

    const Json payload{{"amount", 12.5}, {"cateLevel1Id", 33}, {"assetId", 41}, {"remark", "Tea"}};
    // DesktopHost::send waits synchronously, so it runs on a thread of its own.
    std::optional<Json> reply;
    std::thread sender(
        [&] { reply = DesktopHost::send(dataDir, "receiveZelvoAutoToShortcuts", payload.dump(), 5000); });
    // This thread serves the socket while the sender waits for its answer, so it keeps waiting
    // here first. Joining at once would block the very thread that has to reply.
    ASSERT_TRUE(testenv::waitUntil([&] { return added.size() >= 1; }, 5000));
    sender.join();
    ASSERT_TRUE(reply);
    // The handler's answer is wrapped under a reply key, and a success has an explicit null as its
    // message.
    EXPECT_EQ((*reply)["reply"], (Json{{"result", true}, {"message", nullptr}}));
    EXPECT_DOUBLE_EQ(balance(41), 87.5);
    // First the request has to arrive, then the local row has to turn to Synced, which needs the
    // server's answer to be processed as well.
    ASSERT_TRUE(testenv::waitUntil([&] { return session.server().arrivedCount("bill/syncall") >= 1; }, 5000));
    ASSERT_TRUE(testenv::waitUntil([&] { return storedBill(added.first().id)->status == Bill::Synced; }, 8000));
    // Gives a sync still running up to three seconds to finish before the session and the channel
    // are taken down; the outcome is not checked.
    testenv::waitUntil([] { return !dataSyncerV2().syncing(); }, 3000);
    NativeMethodChannel::instance().resetForTest();
    RootHooks::resetForTest();
}

// Records a bill with nobody signed in, then signs in and waits for the picture to appear on the
// server under the key that was fixed when the bill was saved.
TEST_F(AutoRecordSocketTest, AScreenshotRecordedSignedOutGoesUpWithTheNextSignIn) {
    Clock::reset();
    testsupport::StandinSession session;
    auto& queue = imageUploadProcessor();
    queue.resetForTest();
    QTemporaryDir dir;
    signOut();
    queue.restore();
    ASSERT_TRUE(record({{"cateLevel1Id", 13}, {"amount", 6}, {"imagePath", screenshot(dir).toStdString()}}).result);
    ASSERT_EQ(added.size(), 1);
    ASSERT_TRUE(added[0].images);
    const std::string key = added[0].images->first().toStdString();
    // The store is read under its mutex, because this check is polled while the server may be
    // taking the upload.
    auto uploaded = [&] {
        std::lock_guard lock(session.server().store().mutex());
        return standin::getObject(session.server().store(), key).has_value();
    };
    // The picture is queued but not on its way, which rules out an upload from before the sign-in.
    EXPECT_EQ(queue.uploadingCount(), 0);

    const std::string uid = session.server().addUser("auto@example.com", "secret");
    auto user = std::make_shared<User>();
    user->id = QString::fromStdString(uid);
    AccountManager::instance().onPreLogin(user, QString::fromStdString(session.signInOnThisDevice(uid)));
    Session::setUserIdForTest(user->id);
    // Announced after the user and the session id are in place, so whatever reacts to the event
    // already sees the new user.
    send(events::accountChange, true);
    ASSERT_TRUE(testenv::waitUntil(uploaded, 8000)) << "uploaded under the key the bill holds";
    // The local copy is dropped once its upload is done; its removal may come slightly later than
    // the object on the server, hence a wait of its own.
    ASSERT_TRUE(testenv::waitUntil([&] { return queue.pendingCopy(added[0].images->first()).isEmpty(); }, 3000));
    queue.resetForTest();
}

// `zelvo --auto-record` beside a running instance: a refused payload ends the launch with 1 and
// its message; a saved one with 0.
TEST_F(AutoRecordSocketTest, TheLaunchOfARefusedPayloadExitsNonZeroAndPrintsTheRefusal) {
    ShortcutsHandler::install();
    NativeCallsLogic calls;
    NativeMethodChannel::instance().init([&calls](const QString& m, const Json& a) { return calls.handle(m, a); });
    DesktopHost host;
    ASSERT_TRUE(host.listen(AppPaths::dataDir()));
    NativeMethodChannel::instance().setHost(&host);

    // What one launch leaves behind: its exit code and its two output streams. The code starts at
    // -1, which is neither of the expected results 0 and 1.
    struct Launch {
        int code = -1;
        std::string out;
        std::string err;
    };
    // The launch waits for its answer synchronously, so it runs on a thread of its own while this
    // one serves the socket.
    auto launch = [](const QString& payload) {
        Launch l;
        std::atomic<bool> done{false};
        // The launch runs inside the test process, so its output can be captured here. Both
        // captures end after the join, when nothing more is written by that thread.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        std::thread t([&] {
            // An empty result, meaning no exit code was given, becomes -1 and fails either
            // expectation.
            l.code = app_startup::forwardToRunningInstance({"zelvo", "--auto-record", payload}).value_or(-1);
            // Set after the code is stored, so the waiting loop ends when the result is complete.
            done = true;
        });
        testenv::waitUntil([&] { return done.load(); }, 8000);
        t.join();
        l.err = testing::internal::GetCapturedStderr();
        l.out = testing::internal::GetCapturedStdout();
        return l;
    };
    const Launch refused = launch(R"({"billType":-5,"cateLevel1Id":3})");
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("Wrong bill type:-5"), std::string::npos) << refused.err;
    // The answer as JSON goes to standard output even for a refusal, while the readable message
    // goes to standard error.
    EXPECT_NE(refused.out.find(R"("result":false)"), std::string::npos) << refused.out;
    EXPECT_EQ(billCount(), 0);

    const Launch saved = launch(R"({"amount":2,"cateLevel1Id":3})");
    EXPECT_EQ(saved.code, 0) << saved.err;
    EXPECT_NE(saved.out.find(R"("result":true)"), std::string::npos) << saved.out;
    // One bill in total: the saved launch wrote its own and the refused one left nothing.
    EXPECT_EQ(billCount(), 1);
    NativeMethodChannel::instance().resetForTest();
    RootHooks::resetForTest();
}
