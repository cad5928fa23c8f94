#include "bean/api_results.h"
#include "bean/bill.h"
#include "bean/category.h"
#include "bean/import_pack.h"
#include "bean/tag.h"
#include "bean/user.h"
#include "bill_store.h"
#include "core/account_manager.h"
#include "core/network/api/baoxiao_api.h"
#include "core/network/api/import_api.h"
#include "core/sync/data_syncer_v2.h"
#include "database/bill_dao.h"
#include "database/db_provider.h"
#include "plan_schedule.h"
#include "repeat_schedule.h"
#include "routes_import_csv.h"
#include "standin_records.h"
#include "standin_server.h"
#include "standin_store.h"
#include "support/screen_shots.h"
#include "support/standin_session.h"
#include "support/test_env.h"
#include "support/test_services.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/export/csv_exporter.h"
#include "ui/import/import_list_page.h"
#include "ui/import/import_page.h"
#include "ui/import/import_presenter.h"
#include "ui/import/import_preview_page.h"
#include "ui/import/import_preview_presenter.h"
#include "ui/kit_fixture.h"
#include "utils/database/sqlite_db.h"
#include "utils/events.h"
#include "utils/session.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <algorithm>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <set>

// The stand-in reads this program's CSV export as the server reads imports.
class ImportStandinTest : public ::testing::Test {
protected:
    // The user has to exist on the server before a token can be issued, and the token is needed
    // for the account manager's login. The same id then goes to Session, so the app side and the
    // server side speak of one user.
    void SetUp() override {
        DBProvider::db().close();
        session = std::make_unique<testsupport::StandinSession>();
        uidText = session->server().addUser("imp@example.com", "secret12");
        uid = QString::fromStdString(uidText);
        const std::string token = session->signInOnThisDevice(uidText);
        auto user = std::make_shared<User>();
        user->id = uid;
        AccountManager::instance().onPreLogin(user, QString::fromStdString(token));
        Session::setUserIdForTest(uid);
        standin::Store& s = session->server().store();
        std::lock_guard lock(s.mutex());
        // Bank is the one account that exists beforehand. The exported file names Card, Bank and
        // Cash, which is why the first test expects only Card and Cash as new accounts.
        standin::putAsset(s, uidText, standin::Json{{"name", "Bank"}, {"type", 1}, {"stype", 12}, {"money", 0}});
    }
    void TearDown() override {
        AccountManager::instance().resetForTest();
        Session::setUserIdForTest({});
        DBProvider::db().close();
        session.reset();
    }
    // Stores the bytes as an upload of owner; gives the key.
    QString upload(const QByteArray& bytes, const std::string& owner = {}) {
        // The key is 32 random hex digits, so two uploads of the same bytes get different keys. A
        // refusal as a duplicate therefore cannot come from the key.
        QString key = QStringLiteral("importfile/");
        for (int i = 0; i < 32; ++i)
            key += QLatin1Char("0123456789abcdef"[QRandomGenerator::global()->bounded(16)]);
        standin::Store& s = session->server().store();
        std::lock_guard lock(s.mutex());
        standin::putObject(s, key.toStdString(), bytes.toStdString());
        // The owner is kept beside the object, because a submission of somebody else's upload must
        // be refused. The table is created here if it is not there yet, so the insert does not
        // depend on an earlier request.
        s.exec("CREATE TABLE IF NOT EXISTS object_owners (key TEXT PRIMARY KEY, owner TEXT NOT NULL)");
        s.run("INSERT INTO object_owners (key, owner) VALUES (?, ?)",
              {key.toStdString(), owner.empty() ? uidText : owner});
        return key;
    }
    APIResult submit(const QString& key, const QString& name = QStringLiteral("bills.csv")) {
        // waitFor runs the event loop until the coroutine is done, so a test can treat the request
        // as a plain call.
        return QCoro::waitFor(ImportAPI().submit(uid, -1, key, name, 1, -1));
    }
    // Builds a file with two good bills and two bad rows. It is the same on each call, which the
    // tests for repeated imports rely on.
    static QByteArray exported() {
        Bill spend;
        spend.id = 1;
        spend.type = 0;
        spend.money = 12.5;
        spend.time = 1'700'000'000;
        spend.category = std::make_shared<Category>(QStringLiteral("Lunch"), 0);
        spend.editSide().parentCategory = std::make_shared<Category>(QStringLiteral("Meals"), 0);
        // One remark holds a leading equals sign, a comma, quotes and a line break, so it
        // exercises both the quoting and the apostrophe put before text that a spreadsheet would
        // take for a formula. The tag "-work" below starts with such a character too.
        spend.remark = QStringLiteral("=a,\"b\"\nc");
        spend.fromact = QStringLiteral("Card");
        auto& ex = spend.extra.emplace();
        ex.transfee = 2;
        ex.flag = 3;
        Tag t1, t2;
        t1.name = QStringLiteral("trip");
        t2.name = QStringLiteral("-work");
        spend.editSide().tagList = QList<Tag>{t1, t2};
        Bill transfer;
        transfer.id = 2;
        transfer.type = 2;
        transfer.money = 100;
        transfer.time = 1'700'003'600;
        transfer.fromact = QStringLiteral("Bank");
        transfer.targetact = QStringLiteral("Cash");
        CsvContext ctx;
        // The appended rows bring their own leading line break. The first has an unreadable time
        // and the second the amount "abc", so a reader that skips bad rows ends with 2 bills out
        // of 4 rows.
        return CsvExporter(QString(), ctx).buildFile({spend, transfer}) +
               QByteArray("\r\nzv3,not a time,X,,Expense,1.0,CNY,,,,,,,,,,,\r\nzv4,2024-01-01 "
                          "00:00:00,X,,Expense,abc,CNY,,,,,,,,,,,");
    }
    // Owned through a pointer so that each test gets a new server and TearDown decides when it
    // goes.
    std::unique_ptr<testsupport::StandinSession> session;
    std::string uidText;
    QString uid;
};

// Follows one file through its whole life: submitted, refused as a repeat while the first import
// is still unconfirmed, confirmed, checked in the server's bills, deleted, and accepted once more.
TEST_F(ImportStandinTest, ExportedFileIsParsedConfirmedAndCanBeImportedAgainAfterItsDeletion) {
    const QString key = upload(exported());
    const APIResult r = submit(key);
    ASSERT_TRUE(r.isSuccess()) << r.ec;
    const std::optional<ImportPack> pack = r.dataAs<ImportPack>();
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->count, 2) << "rows with an unreadable time or amount are skipped";
    EXPECT_EQ(pack->spend_count.value_or(-1), 1);
    EXPECT_EQ(pack->transfer_count.value_or(-1), 1);
    EXPECT_EQ(pack->new_accounts, (QStringList{QStringLiteral("Card"), QStringLiteral("Cash")}));
    ASSERT_EQ(pack->billlist.size(), 2);
    // The exporter's protecting apostrophe must not end up in the remark, so the text has to equal
    // the one set in exported(), line break included.
    EXPECT_EQ(pack->billlist[0].remark.value_or(QString()), QStringLiteral("=a,\"b\"\nc")) << "the apostrophe goes";
    ASSERT_TRUE(pack->billlist[0].extra);
    EXPECT_EQ(pack->billlist[0].extra->transfee, 2);
    EXPECT_EQ(pack->billlist[0].extra->flag, 3);

    EXPECT_EQ(submit(upload(exported())).ec, 8888) << "the same file again";
    ASSERT_TRUE(QCoro::waitFor(ImportAPI().confirmResult(uid, pack->id, true)).isSuccess());
    standin::Store& s = session->server().store();
    std::vector<standin::StoredBill> bills;
    {
        // The bills are copied out under the lock, so the checks below run without holding it.
        std::lock_guard lock(s.mutex());
        bills = standin::listBillsOfOwner(s, uidText);
    }
    int found = 0;
    for (const standin::StoredBill& b : bills) {
        // A bill without a pack id reads as -1 and so never matches. Deleted bills are passed
        // over, which leaves exactly the ones this confirmation created.
        if (b.deleted || standin::jsonInt(b.bill.value("packid", standin::Json(-1))) != pack->id) continue;
        ++found;
        if (b.bill.value("type", 0) == 2) {
            // Ids above 0 show that the account names were resolved: Bank to the account made in
            // SetUp, Cash to one that did not exist before the import. The names stay on the bill
            // beside the ids.
            EXPECT_GT(standin::jsonInt(b.bill["fromid"]), 0);
            EXPECT_GT(standin::jsonInt(b.bill["targetid"]), 0);
            EXPECT_EQ(b.bill.value("fromact", std::string()), "Bank");
            EXPECT_EQ(b.bill.value("targetact", std::string()), "Cash");
        } else {
            EXPECT_GT(standin::jsonInt(b.bill["assetid"]), 0);
            EXPECT_EQ(b.bill["extra"]["tags"].size(), 2u);
            EXPECT_EQ(b.bill["extra"].value("transfee", 0.0), 2.0);
        }
    }
    EXPECT_EQ(found, 2);
    ASSERT_TRUE(QCoro::waitFor(ImportAPI().deletePack(uid, pack->id)).isSuccess());
    // The check for repeats must forget a deleted pack, otherwise a user could not undo an import
    // and then redo it.
    EXPECT_TRUE(submit(upload(exported())).isSuccess()) << "a deleted import may be imported again";
}

// Covers files refused as a whole, as opposed to files with single bad rows, which are imported
// without those rows.
TEST_F(ImportStandinTest, FilesThatAreNoExportAreRefused) {
    // The length is given because the bytes contain zeros: without it the array would end after
    // the first 8 bytes instead of holding all 16.
    const QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    // Real column titles, but cut off after the 17th, so the file looks like an export and fails
    // only on its column count.
    QByteArray header17 = CsvExporter::getCsvTitle().mid(0, 17).join(QLatin1Char(',')).toUtf8();
    struct Case {
        const char* name;
        QByteArray bytes;
        QString fileName;
    };
    const QList<Case> cases = {
        {"empty file", QByteArray(), QStringLiteral("a.csv")},
        {"a PNG renamed", png, QStringLiteral("a.csv")},
        {"17 columns", header17, QStringLiteral("a.csv")},
        {"an xlsx", QByteArray("PK\3\4"), QStringLiteral("a.xlsx")},
    };
    for (const Case& c : cases)
        EXPECT_NE(submit(upload(c.bytes), c.fileName).ec, 200) << c.name;
    // The bytes are a valid export here, so the refusal can only come from the owner stored with
    // the key.
    EXPECT_EQ(submit(upload(exported(), "someone-else")).ec, 30404) << "an object another user uploaded";
}

// Sets up two packs on the server and four local bills, then deletes the packs one after the other
// through the page and checks which local bills go and how the cards and the empty hint follow.
TEST_F(ImportStandinTest, HistoryShowsCardsAndADeletionTakesThePacksLocalBillsOnly) {
    // Two imports: one with the file's name (three lines), one without (two).
    const APIResult first = submit(upload(exported()), QStringLiteral("first.csv"));
    ASSERT_TRUE(first.isSuccess());
    const qint64 packId = first.dataAs<ImportPack>()->id;
    ASSERT_TRUE(QCoro::waitFor(ImportAPI().confirmResult(uid, packId, true)).isSuccess());
    {
        standin::Store& s = session->server().store();
        std::lock_guard lock(s.mutex());
        auto other = standin::getRecord(s, "importpack", std::to_string(packId));
        ASSERT_TRUE(other);
        // The second pack is a copy of the first under another number. The id stands both in the
        // record and in its body, so both are changed; without "info" the card has no file name
        // and shows one line less.
        standin::Record copy = *other;
        copy.id = "999";
        copy.body["id"] = 999;
        copy.body.erase("info");
        standin::putRecord(s, "importpack", copy);
    }
    // Bills 1 and 2 belong to the confirmed pack and bill 3 to the copy. The cast of 999 is needed
    // because the list's pairs must have one type, and a plain 999 would make it a pair of two
    // ints.
    for (const auto& [id, pack] : {std::pair{1, packId}, std::pair{2, packId}, std::pair{3, qint64(999)}}) {
        Bill b;
        b.id = id;
        b.userid = uid;
        b.packId = pack;
        b.time = 1'700'000'000;
        b.status = 1;
        BillDao().insertOrReplace(b);
    }
    // A plan's period of the same pack number, as older servers numbered them.
    Bill planned;
    planned.id = 4;
    planned.userid = uid;
    planned.packId = packId;
    // Bill 4 has the same pack number as bills 1 and 2 and differs from them by its platform, so a
    // deletion that went by the number alone would take it too.
    planned.platform = 121;
    planned.time = 1'700'000'000;
    planned.status = 1;
    BillDao().insertOrReplace(planned);
    int reloads = 0;
    // Listening starts before the page opens, so a reload sent too early would also be counted and
    // the later wait for exactly 1 would fail.
    const EventBus::Token token = listen(events::billMainRefreshLocal, [&] { ++reloads; });
    KitWindow win;
    ImportList::open(win.root);
    ImportList* page = nullptr;
    // The page and its cards appear only after the history request is answered, so the lookup is
    // repeated until both cards are there.
    ASSERT_TRUE(testenv::waitUntil([&] {
        page = win.window->findChild<ImportList*>();
        return page && page->cards().size() == 2;
    }));
    QList<int> lines;
    for (ImportPackItemWidget* c : page->cards())
        lines << c->lineCount();
    // Sorted because the test makes no claim about the order of the cards.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (QList<int>{2, 3}));
    EXPECT_FALSE(page->emptyHint()->isVisible());
    screenshots::waitForQuiet();

    ImportPack target;
    target.id = packId;
    // The deletion is called directly with a pack that carries nothing but its id. waitFor returns
    // when the page's coroutine ends, so the card count can be checked at once.
    QCoro::waitFor(page->_onDelete(target));
    EXPECT_EQ(page->cards().size(), 1);
    ASSERT_TRUE(testenv::waitUntil([&] { return reloads == 1; }));
    EXPECT_FALSE(BillDao().findById(1));
    EXPECT_FALSE(BillDao().findById(2));
    EXPECT_TRUE(BillDao().findById(3)) << "another pack's bill stays";
    EXPECT_TRUE(BillDao().findById(4)) << "the plan's bill of the same number stays";
    ImportPack last;
    last.id = 999;
    QCoro::waitFor(page->_onDelete(last));
    EXPECT_TRUE(page->cards().isEmpty());
    EXPECT_TRUE(page->emptyHint()->isVisible());
    // The listener refers to a local counter, so it has to be removed before the function returns.
    unlisten(events::billMainRefreshLocal, token);
}

// Makes the database refuse one of two deletions and checks the three possible results: the number
// of bills deleted, 0 when there is nothing to delete, and -1 on failure.
TEST_F(ImportStandinTest, ALocalDeletionThatFailsKeepsThePackAndTellsNoList) {
    for (qint64 id : {1, 2}) {
        Bill b;
        b.id = id;
        b.userid = uid;
        b.packId = 42;
        b.time = 1'700'000'000;
        b.status = 1;
        BillDao().insertOrReplace(b);
    }
    int reloads = 0;
    const EventBus::Token token = listen(events::billMainRefreshLocal, [&] { ++reloads; });
    // A pack without local bills is a success, not a failure: it returns 0 and still announces a
    // reload.
    EXPECT_EQ(import_presenter::deletePackBills(uid, 0), 0);
    EXPECT_EQ(reloads, 1);
    // The trigger refuses bill 2 only. ABORT undoes just the failing statement and leaves a
    // transaction open, so if bill 1 was deleted by a statement of its own, it comes back only
    // through a rollback of the whole write.
    DBProvider::db().database().execute("CREATE TRIGGER refuse BEFORE DELETE ON user_bill WHEN OLD.id=2 BEGIN SELECT "
                                        "RAISE(ABORT, 'disk is full'); END");
    EXPECT_EQ(import_presenter::deletePackBills(uid, 42), -1);
    EXPECT_TRUE(BillDao().findById(1)) << "the write is undone as a whole";
    EXPECT_EQ(reloads, 1);
    DBProvider::db().database().execute("DROP TRIGGER refuse");
    // With the trigger gone, the same call works: the failed attempt left both bills in place, so
    // the count is 2. The reload is counted right after the return, without waiting.
    EXPECT_EQ(import_presenter::deletePackBills(uid, 42), 2);
    EXPECT_FALSE(BillDao().findById(1));
    EXPECT_EQ(reloads, 2);
    unlisten(events::billMainRefreshLocal, token);
}

// A bill has one pack id field for plans, repeat tasks, imports and reimbursements: the server
// numbers them from one sequence, so no two of them share a number.
TEST_F(ImportStandinTest, PlansTasksImportsAndReimbursementsTakeTheirPackIdsFromOneSequence) {
    using standin::Json;
    standin::Store& s = session->server().store();
    // -1 stands for "no pack id found". An id that is never filled in stays below 1 and is caught
    // by the last check of the test.
    long long planPack = -1, taskPack = -1;
    {
        std::lock_guard lock(s.mutex());
        const long long card =
            standin::putAsset(s, uidText, Json{{"name", "Card"}, {"type", 2}, {"stype", 21}, {"money", 0}});
        Json made = Json::array();
        const Json plan = standin::createInstallment(s, uidText,
                                                     Json{{"name", "Phone"},
                                                          {"assetid", card},
                                                          {"type", 1},
                                                          {"starttime", 1'700'000'000},
                                                          {"totalcount", 3},
                                                          {"totalmoney", 300},
                                                          {"totalfee", 0},
                                                          {"incount", 1},
                                                          {"data", {{"feetype", "ave"}, {"lefttype", "first"}}}},
                                                     made);
        planPack = standin::jsonInt(plan.value("packid", Json(-1)), -1);
        const Json task = standin::saveRepeatTask(s, uidText,
                                                  Json{{"type", 0},
                                                       {"data",
                                                        {{"start", "2023-11-01"},
                                                         {"end", nullptr},
                                                         {"repeat", {{"type", "month"}, {"value", {"1"}}}},
                                                         {"fromid", card},
                                                         {"targetid", -1},
                                                         {"remark", "Rent"},
                                                         {"bookid", -1},
                                                         {"money", 900},
                                                         {"fee", 0},
                                                         {"time", "9:0"}}}},
                                                  std::nullopt, "77", made);
        taskPack = standin::jsonInt(task.value("packid", Json(-1)), -1);
        // An expense bill of 50 on the card, put straight into the store so that the reimbursement
        // below has something to settle. Its id 501 is the one passed to buildAmounts.
        standin::putBill(s, uidText,
                         Json{{"id", 501},
                              {"bookid", -1},
                              {"type", 5},
                              {"money", 50},
                              {"time", 1'700'000'000},
                              {"updatetime", 1},
                              {"status", 1},
                              {"assetid", card}});
    }
    // The lock ended with the block above, because from here on the server itself works on the
    // store while it answers.
    const APIResult imported = submit(upload(exported()));
    ASSERT_TRUE(imported.isSuccess()) << imported.ec;
    const qint64 importPack = imported.dataAs<ImportPack>()->id;
    const APIResult reimbursed = QCoro::waitFor(BaoxiaoAPI().baoxiao(
        uid, -1, 1'700'000'100, std::nullopt, BaoxiaoAPI::buildAmounts({{.billId = 501, .money = 50}}), {}, {}));
    ASSERT_TRUE(reimbursed.isSuccess()) << reimbursed.ec;
    qint64 reimbursementPack = -1;
    const std::optional<BaoxiaoResult> reimbursement = reimbursed.dataAs<BaoxiaoResult>();
    ASSERT_TRUE(reimbursement);
    // The answer can hold several bills; the pack id is taken from the reimbursement record among
    // them.
    for (const Bill& b : reimbursement->bills)
        if (b.type == Bill::BaoxiaoRecord) reimbursementPack = b.packId;

    // A set drops equal values, so a size of 4 proves that the four ids differ. It is also sorted,
    // so checking its first element against 0 checks the smallest and with it the others.
    const std::set<qint64> packs{planPack, taskPack, importPack, reimbursementPack};
    EXPECT_EQ(packs.size(), 4u) << planPack << " " << taskPack << " " << importPack << " " << reimbursementPack;
    EXPECT_GT(*packs.begin(), 0);
}

namespace import_standin_test {

// One row of an export with the given time, amount and remark; the others as a spend of Food.
QByteArray row(const QByteArray& time, const QByteArray& amount = "1.0", const QByteArray& remark = {}) {
    return "\r\nzv9," + time + ",Food,,Expense," + amount + ",CNY,,," + remark + ",,,,,,,,";
}

QStringList shownToasts() {
    QStringList out;
    // The test services record calls as text. The prefix "toast:" has 6 characters, and what
    // follows is the message the user would see.
    for (const QString& c : testsupport::services().calls)
        if (c.startsWith(QStringLiteral("toast:"))) out << c.mid(6);
    return out;
}

} // namespace import_standin_test

// Each case is either refused as a whole with one readable message, or imported with its bad rows
// listed by number. Imported cases are then followed through the preview, the confirmation and the
// history.
TEST_F(ImportStandinTest, BrokenFilesAreRefusedWithTheirMessageOrImportedWithTheirBadRowsNamed) {
    using import_standin_test::row;
    Bill good;
    good.id = 1;
    good.type = 0;
    good.money = 3;
    good.time = 1'700'000'000;
    good.category = std::make_shared<Category>(QStringLiteral("Food"), 0);
    CsvContext ctx;
    const QByteArray base = CsvExporter(QString(), ctx).buildFile({good}); // the header is row 1, the bill row 2
    // 5 * 1024 * 1024 is 5,242,880 bytes in a single field, so the file is long through one value
    // and not through many rows.
    const QByteArray longRemark(5 * 1024 * 1024, 'r');
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* refusal; // part of the message of a refused file; null: imported
        QList<qint64> rejectedRows;
        int bills;
    };
    // Appended rows count from 3. In the second case eight rows become 3 to 10; the last is a real
    // leap day, so 3 to 9 are rejected and 2 bills remain, the base bill and row 10. The seconds
    // value 4294967296 is 2 to the power of 32 and would wrap to 0 in a 32-bit number. In the
    // amounts case "1,5" is quoted so that it stays one field.
    const QList<Case> cases = {
        {"dates of other forms",
         base + row("03/11/2026 8:15") + row("yesterday") + row("2026-01-05 8:15"),
         nullptr,
         {3, 4, 5},
         1},
        {"dates that do not exist or lie outside 1970 to 9999",
         base + row("2026-13-45 25:61:61") + row("2026-02-30") + row("2023-02-29 00:00:00") +
             row("99999-01-01 00:00:00") + row("-001-01-01 00:00:00") + row("1969-12-31 12:00:00") +
             row("2026-01-01 00:00:4294967296") + row("2024-02-29 23:59:59"),
         nullptr,
         {3, 4, 5, 6, 7, 8, 9},
         2},
        {"amounts that are no plain decimal",
         base + row("2024-01-01 00:00:00", "nan") + row("2024-01-01 00:00:00", "inf") +
             row("2024-01-01 00:00:00", "\"1,5\"") + row("2024-01-01 00:00:00", "5 ") +
             row("2024-01-01 00:00:00", "0x10") + row("2024-01-01 00:00:00", "\xEF\xBC\x91\xEF\xBC\x92") +
             row("2024-01-01 00:00:00", "1e3") + row("2024-01-01 00:00:00", "1e+21") + row("2024-01-01 00:00:00", "") +
             row("2024-01-01 00:00:00", "-12.50"),
         nullptr,
         {3, 4, 5, 6, 7, 8, 9, 10, 11},
         2},
        {"no row to import",
         CsvExporter::getCsvTitle().join(QLatin1Char(',')).toUtf8() + row("yesterday"),
         nullptr,
         {2},
         0},
        {"an unterminated quote",
         base + row("2024-01-01 00:00:00", "1.0", "\"never closed") + row("2024-01-02"),
         "never closed",
         {},
         0},
        {"invalid UTF-8", base + row("2024-01-01 00:00:00", "1.0", "caf\xE9"), "UTF-8", {}, 0},
        {"a 5 MB remark", base + row("2024-01-01 00:00:00", "1.0", longRemark), nullptr, {}, 2},
    };
    for (const Case& c : cases) {
        // Cleared for each case so that the toast counted below belongs to this submission.
        testsupport::services().calls.clear();
        const APIResult r = submit(upload(c.bytes));
        if (c.refusal) {
            EXPECT_NE(r.ec, 200) << c.name;
            const QStringList toasts = import_standin_test::shownToasts();
            ASSERT_EQ(toasts.size(), 1) << c.name;
            EXPECT_TRUE(toasts[0].contains(QLatin1String(c.refusal))) << c.name << ": " << toasts[0].toStdString();
            // The user must be told what is wrong with the file, not that an answer could not be
            // parsed.
            EXPECT_FALSE(toasts[0].contains(QLatin1String("json"), Qt::CaseInsensitive)) << c.name;
            continue;
        }
        ASSERT_TRUE(r.isSuccess()) << c.name << " " << r.ec;
        const std::optional<ImportPack> pack = r.dataAs<ImportPack>();
        ASSERT_TRUE(pack) << c.name;
        EXPECT_EQ(pack->count, c.bills) << c.name;
        QList<qint64> rows;
        for (const ImportRejectedRow& left : pack->rejected) {
            rows << left.row;
            EXPECT_FALSE(left.reason.isEmpty()) << c.name;
        }
        // Compares the order as well as the numbers: rejected rows are reported in the order of
        // the file.
        EXPECT_EQ(rows, c.rejectedRows) << c.name;
        EXPECT_EQ(pack->rejected_count, c.rejectedRows.size()) << c.name;
        // What the preview shows: rows left out are named, a file of nothing to import has Confirm off.
        ImportPreviewPresenter preview(nullptr, pack);
        // The presenter is given no view, since only the data it prepares from the pack is looked
        // at.
        const QList<ImportHeaderItem> items = preview.headerItems();
        const bool named = std::any_of(items.begin(), items.end(), [](const ImportHeaderItem& i) {
            return i.group && i.title == QStringLiteral("Rows Left Out");
        });
        EXPECT_EQ(named, !c.rejectedRows.isEmpty()) << c.name;
        EXPECT_EQ(bool(preview.confirmBlocked()), c.bills == 0) << c.name;
        // The server refuses to keep an import of no bill, whoever asks.
        const APIResult confirmed = QCoro::waitFor(ImportAPI().confirmResult(uid, pack->id, true));
        EXPECT_EQ(confirmed.isSuccess(), c.bills > 0) << c.name;
        if (c.bills == 0) {
            // An import that could not be confirmed must not count as the first copy of the file,
            // or the second submission would be refused as a repeat.
            EXPECT_TRUE(submit(upload(c.bytes)).isSuccess()) << c.name << ": may come again once mended";
        }
    }
    // The 5 MB remark: cut in the preview and on the server as the bill entry cuts it.
    const APIResult r = submit(upload(base + row("2024-03-01 00:00:00", "2.0", longRemark)));
    ASSERT_TRUE(r.isSuccess());
    const ImportPack pack = *r.dataAs<ImportPack>();
    ASSERT_EQ(pack.billlist.size(), 2);
    EXPECT_TRUE(pack.billlist[1].remarkCut);
    EXPECT_EQ(pack.billlist[1].remark->size(), 500);
    ASSERT_TRUE(QCoro::waitFor(ImportAPI().confirmResult(uid, pack.id, true)).isSuccess());
    standin::Store& s = session->server().store();
    {
        std::lock_guard lock(s.mutex());
        for (const standin::StoredBill& b : standin::listBillsOfOwner(s, uidText))
            if (standin::jsonInt(b.bill.value("packid", standin::Json(-1))) == pack.id)
                EXPECT_LE(b.bill.value("remark", std::string()).size(), 500u);
    }
    const APIResult history = QCoro::waitFor(ImportAPI().packs(uid));
    ASSERT_TRUE(history.isSuccess());
    // The import of no bill was submitted twice above and never confirmed, so it must not show up
    // among these.
    const QList<ImportPack> packs = history.dataAs<QList<ImportPack>>().value_or(QList<ImportPack>{});
    EXPECT_EQ(packs.size(), 5) << "the four imports with bills of the table and the last";
    for (const ImportPack& p : packs)
        EXPECT_GT(p.count, 0) << "no import of no bill is kept";
}

TEST(ImportCsvReaders, AmountsTimesRecordsAndRemarksAreReadStrictly) {
    namespace csv = standin::import_csv;
    // The amount 90000000000000 is still accepted, while 0.01 more is refused in the list below. A
    // digit is required on both sides of the point, and a minus is the only sign allowed.
    for (const char* good : {"0", "12.5", "-3.25", "90000000000000", "0.1"})
        EXPECT_TRUE(csv::plainAmount(good)) << good;
    for (const char* bad : {"", "-", ".5", "5.", "5 ", " 5", "1,5", "nan", "NaN", "inf", "-Infinity", "0x10", "1e3",
                            "+5", "90000000000000.01", "\xEF\xBC\x91"})
        EXPECT_FALSE(csv::plainAmount(bad)) << bad;

    // Three forms are accepted: a date alone, with hours and minutes, and with seconds as well.
    // Each part has a fixed width, so "2026-1-01" fails below, as do a T in the middle and a space
    // at the end.
    for (const char* good :
         {"1970-01-02 00:00:00", "2024-02-29 23:59:59", "2024-02-29", "2024-02-29 08:15", "9999-12-30 00:00:00"})
        EXPECT_TRUE(csv::strictTime(good)) << good;
    for (const char* bad : {"2023-02-29", "2026-02-30", "2026-13-01", "2026-00-10", "2026-01-01 24:00:00",
                            "2026-01-01 23:60:00", "2026-01-01 23:59:60", "1969-12-31 00:00:00", "10000-01-01",
                            "2026-1-01", "2026-01-01T00:00:00", "2026-01-01 00:00:00 ", "yesterday", ""})
        EXPECT_FALSE(csv::strictTime(bad)) << bad;

    // The literal is split after the byte order mark because a hex escape takes in as many hex
    // digits as follow, and the "a" would become part of it. The text also mixes line ends: CRLF
    // between the first two records, a lone CR before the last.
    const csv::CsvResult ok = csv::readCsv("\xEF\xBB\xBF"
                                           "a,\"b,\"\"c\"\"\r\nd\",\r\n\"\",x\ry",
                                           false);
    ASSERT_FALSE(ok.refusal);
    ASSERT_EQ(ok.rows.size(), 3u);
    // The mark at the start is dropped, doubled quotes become one, and the comma and line break
    // inside the quotes stay in the field. The comma before the line end yields a third, empty
    // field.
    EXPECT_EQ(ok.rows[0], (std::vector<std::string>{"a", "b,\"c\"\r\nd", ""}));
    EXPECT_EQ(ok.rows[1], (std::vector<std::string>{"", "x"}));
    EXPECT_EQ(ok.rows[2], (std::vector<std::string>{"y"}));
    struct Refused {
        const char* text;
        const char* message;
    };
    // Row numbers count records from 1 and name the one where the quote stands, whereas an
    // encoding error names the line. The last two texts are an encoded surrogate and an overlong
    // form, which a decoder that looks only at the bit patterns would let through.
    for (const Refused& r : {Refused{"a\r\nb,\"open\r\nc", "Row 2: a quote is opened and never closed"},
                             Refused{"a,b\"c", "Row 1: a quote inside a field without quotes"},
                             Refused{"\"a\"b", "Row 1: text follows a closing quote"},
                             Refused{"a\nb\xC3(", "The file is not UTF-8 text: line 2"},
                             Refused{"\xED\xA0\x80", "not UTF-8"}, Refused{"\xC0\xAF", "not UTF-8"}}) {
        const csv::CsvResult res = csv::readCsv(r.text, false);
        ASSERT_TRUE(res.refusal) << r.text;
        EXPECT_NE(res.refusal->find(r.message), std::string::npos) << *res.refusal;
        // A refused text gives no rows at all, not even the good ones before the error.
        EXPECT_TRUE(res.rows.empty());
    }

    bool cut = false;
    // Exactly 500 characters fit, so the text comes back whole and the flag stays false.
    EXPECT_EQ(csv::cutRemark(std::string(500, 'a'), &cut).size(), 500u);
    EXPECT_FALSE(cut);
    // The limit counts UTF-16 units, as QString does. 499 letters and an emoji of two units make
    // 501; cutting at 500 would leave half a pair, so the whole emoji goes and 499 letters remain.
    EXPECT_EQ(csv::cutRemark(std::string(499, 'a') + "\xF0\x9F\x98\x80", &cut), std::string(499, 'a'));
    EXPECT_TRUE(cut) << "a character of two units does not fit in the last one";
    std::string chinese;
    for (int i = 0; i < 600; ++i)
        chinese += "\xE4\xB8\xAD";
    // 600 characters of 3 bytes are 1800 bytes. Cut to 500 characters they are 1500, so the limit
    // does not count bytes. The flag may be left out.
    EXPECT_EQ(csv::cutRemark(chinese).size(), 1500u) << "500 characters of three bytes";
}

namespace import_standin_test {

// Imports of the caller in the stand-in's store, of any state.
int packsIn(testsupport::StandinSession& session, const std::string& owner) {
    standin::Store& s = session.server().store();
    std::lock_guard lock(s.mutex());
    return int(standin::listRecords(s, "importpack", owner).size());
}

// Closes the page as the back control does and waits until it is gone.
bool closeAndWait(QWidget* page) {
    // Becomes null when the widget is destroyed, so the wait can ask about the page without
    // touching freed memory.
    QPointer<QWidget> alive(page);
    if (Navigator* nav = Navigator::of(page)) nav->closeRouteOf(page);
    return testenv::waitUntil([&] {
        // Deferred deletions are not carried out by ordinary event processing at this loop level,
        // so they are sent explicitly; otherwise the closed page could stay alive until the wait
        // ran out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return alive.isNull();
    });
}

} // namespace import_standin_test

// Each part goes the same way: the server delays one answer, a click sends the request, the page
// is destroyed while the answer is pending, and then the effects on the server and in the app are
// checked.
TEST_F(ImportStandinTest, PagesClosedWhileTheServerHoldsTheirRequestTouchNothingWhenItAnswers) {
    using namespace import_standin_test;
    KitWindow win;
    // The preview, during Cancel and then during Confirm: the server holds the answer.
    for (const bool confirm : {false, true}) {
        const APIResult r = submit(upload(exported()));
        ASSERT_TRUE(r.isSuccess()) << "a cancelled import's file may come again";
        const std::optional<ImportPack> pack = r.dataAs<ImportPack>();
        ASSERT_TRUE(pack);
        // The count before the click is the baseline: once it has grown, the request is known to
        // be at the server, and the page can be closed within the 600 ms that the answer is held
        // back.
        const int asked = session->server().arrivedCount("import/confirmresult");
        session->server().failNext(standin::Failure{.path = "import/confirmresult", .delayMs = 600});
        int refreshed = 0;
        const EventBus::Token token = listen(events::assetRefreshForce, [&] { ++refreshed; });
        auto* page = new ImportPreviewPage(pack);
        gotoPage(win.root, page);
        KitWindow::settle();
        QTest::mouseClick(confirm ? page->confirmButton() : page->cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(testenv::waitUntil([&] { return session->server().arrivedCount("import/confirmresult") > asked; }));
        // The page is deleted from here on, so its pointer must not be used any more in this
        // round.
        ASSERT_TRUE(closeAndWait(page));
        if (confirm) {
            // The answer is taken after the page went: the bills are kept and the accounts told.
            EXPECT_TRUE(testenv::waitUntil([&] { return refreshed == 1; }));
        } else {
            EXPECT_TRUE(testenv::waitUntil([&] { return packsIn(*session, uidText) == 0; }));
            QTest::qWait(200); // the answer reaches the closed page's task
        }
        unlisten(events::assetRefreshForce, token);
    }
    // Waits up to 10 seconds so that this sync does not run into the import page's part below.
    testenv::waitUntil([] { return !dataSyncerV2().syncing(); }, 10000); // the sync the confirmation started

    // The import page during the submission.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("other.csv"));
    {
        // The block closes the file and so writes it out before the page reads it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One more valid row makes this a different file from the one confirmed above, which would
        // be refused if it were sent again.
        f.write(exported() + "\r\nzv5,2024-05-01 00:00:00,X,,Expense,7.0,CNY,,,,,,,,,,,");
    }
    // Puts a fixed path in place of the file dialog, so the click on the file row picks the file
    // without anyone having to answer.
    ImportPage::setFileDialogForTest([file](QWidget*) { return file; });
    auto* page = new ImportPage;
    gotoPage(win.root, page);
    KitWindow::settle();
    page->row(QStringLiteral("importFileRow"))->click();
    ImportPlatform platform;
    platform.id = 1;
    platform.name = QStringLiteral("Zelvo");
    // The platform is set on the presenter directly, which spares the test a walk through the page
    // that chooses it.
    page->presenter().setPlatform(platform);
    const int before = packsIn(*session, uidText);
    const int submitted = session->server().arrivedCount("import/submitfile");
    session->server().failNext(standin::Failure{.path = "import/submitfile", .delayMs = 600});
    ASSERT_TRUE(page->startButton());
    QTest::mouseClick(page->startButton(), Qt::LeftButton);
    ASSERT_TRUE(
        testenv::waitUntil([&] { return session->server().arrivedCount("import/submitfile") > submitted; }, 10000));
    ASSERT_TRUE(closeAndWait(page));
    // The server finishes the submission although nobody waits for it any more, so exactly one
    // import is added.
    EXPECT_TRUE(testenv::waitUntil([&] { return packsIn(*session, uidText) == before + 1; }));
    QTest::qWait(200); // the answer reaches the closed page's task
    EXPECT_TRUE(win.window->findChildren<ImportPreviewPage*>().isEmpty()) << "no preview opens for a closed page";
    // The replacement is set on the class and not on one page, so it would otherwise stay in force
    // for later tests.
    ImportPage::setFileDialogForTest({});
}
