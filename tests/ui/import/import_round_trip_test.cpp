#include "bean/api_results.h"
#include "bean/bill.h"
#include "bean/book.h"
#include "bean/category.h"
#include "bean/import_pack.h"
#include "bean/user.h"
#include "core/account_manager.h"
#include "core/goto_handler.h"
#include "core/network/api/import_api.h"
#include "core/server_host_config.h"
#include "core/sync/data_syncer_v2.h"
#include "database/bill_dao.h"
#include "database/book_dao.h"
#include "database/category_dao.h"
#include "standin_records.h"
#include "standin_store.h"
#include "support/python_csv.h"
#include "support/standin_fixture.h"
#include "ui/base/base.h"
#include "ui/cycle/cycle_keys_fixture.h"
#include "ui/export/csv_exporter.h"
#include "ui/export/export_page.h"
#include "ui/import/import_list_page.h"
#include "ui/import/import_page.h"
#include "ui/import/import_presenter.h"
#include "ui/import/import_preview_page.h"
#include "ui/kit_fixture.h"
#include "ui/parts/book/choose_book_sheet.h"
#include "ui/widget/image/network_image_cache.h"
#include "ui/widget/zv_option_item.h"
#include "ui/widget/zv_process_button.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace import_round_trip_test {

// The id is written both to the server's tables and to the device's database, so the two sides
// mean the same book. The default book is -1 throughout.
constexpr qint64 kSecondBook = 4242;

// The columns an import carries over: all but the id, the reimbursed mark, the pictures and the
// linked bill.
QStringList carried(const CsvExporter& e, const Bill& b) {
    QStringList out;
    const QVariantList row = e.parseData(b);
    // Columns 0, 10, 16 and 17 of the 18 are skipped. The list goes by position, so adding or
    // moving a column in the exporter means changing it too.
    for (int c : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15}) {
        const QVariant& v = row.at(c);
        // Doubles get the exporter's own number format, so the compared text is what the file
        // would hold and not QVariant's rendering.
        out << (v.typeId() == QMetaType::Double ? CsvExporter::formatNumber(v.toDouble()) : v.toString());
    }
    return out;
}

// Imported bills have ids of their own and may come in another order, so the rows are sorted
// before they are compared. Duplicates stay in, so a bill imported twice makes the lists differ.
QList<QStringList> carriedRows(const CsvExporter& e, const QList<Bill>& bills) {
    QList<QStringList> rows;
    for (const Bill& b : bills)
        rows << carried(e, b);
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace import_round_trip_test

using namespace import_round_trip_test;

class ImportRoundTripTest : public StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        signIn();
        auto user = std::make_shared<User>();
        user->id = uid;
        user->name = QStringLiteral("Ann");
        AccountManager::instance().onPreLogin(user, token);
        // The syncer outlives a single test, so what an earlier one left, such as the waiting
        // interval, must not hold back the first sync here.
        dataSyncerV2().resetForTest();
    }
    void TearDown() override {
        // A sync still running would go on using the server and account that are taken down below.
        // The result is not checked: after five seconds the teardown goes on anyway.
        testenv::waitUntil([] { return !dataSyncerV2().syncing(); }, 5000);
        // The hooks are static and the tests install lambdas that refer to their locals, so they
        // must not survive the test.
        ExportPage::setSaveDialogForTest({});
        ExportPage::setFileOpenerForTest({});
        ImportPage::setFileDialogForTest({});
        dataSyncerV2().resetForTest();
        AccountManager::instance().resetForTest();
        StandinTest::TearDown();
    }

    // The server's side: two accounts, a tag, a second book and four bills of the default book
    // that name their accounts by id only (the server names them); the categories are the
    // device's own (names the second book does not hold yet).
    void seed() {
        standin::Store& s = standin.server().store();
        const std::string u = uid.toStdString();
        long long bank = 0, cash = 0;
        {
            // The store's mutex is held for the two putAsset calls only, and the inner scope
            // releases it before the statements that follow. The returned ids are what the bills
            // below refer to.
            std::lock_guard lock(s.mutex());
            bank = standin::putAsset(s, u, standin::Json{{"name", "Bank"}, {"type", 0}, {"stype", 1}, {"money", 0}});
            cash = standin::putAsset(s, u, standin::Json{{"name", "Cash"}, {"type", 0}, {"stype", 0}, {"money", 0}});
        }
        s.run("INSERT INTO books(bookid, userid, name, visible) VALUES(?,?,?,1)", {kSecondBook, u, "Trip"});
        s.run("INSERT INTO book_members(bookid, uid) VALUES(?,?)", {kSecondBook, u});
        standin.server().putTagAs(
            u, standin::Json{{"id", "tg1"}, {"name", "trip"}, {"groupid", ""}, {"userid", u}, {"sort", 0}});
        // The device gets the same book under the same id, so the import page has a local book to
        // offer. importIntoSecondBook() looks it up by the name "Trip".
        Book second(kSecondBook, uid);
        second.name = QStringLiteral("Trip");
        second.visible = 1;
        BookDao().insertOrReplace(second);

        auto cate = [&](qint64 id, const char* name, int type, qint64 parent) {
            Category c(QString::fromUtf8(name), type);
            c.id = id;
            c.parentId = parent;
            // The level follows from the parent: 501 and 503 have parent -1 and get level 1, while
            // 502 has parent 501 and gets level 2.
            c.level = parent > 0 ? 2 : 1;
            c.bookId = -1;
            c.userid = uid;
            return c;
        };
        CategoryDao().saveAll({cate(501, "Meals", 0, -1), cate(502, "Lunch", 0, 501), cate(503, "Side gig", 1, -1)});

        // Builds a bill of the default book that already counts as synced, with all three times
        // equal. It is not saved on the device: the bills go to the server as JSON and arrive by
        // the first sync.
        auto bill = [&](qint64 id, int type, double money, qint64 time) {
            Bill b;
            b.id = id;
            b.userid = uid;
            b.bookId = -1;
            b.type = type;
            b.money = money;
            b.time = time;
            b.createtime = b.updatetime = time;
            b.status = Bill::Synced;
            return b;
        };
        QList<Bill> bills;
        Bill lunch = bill(9001, Bill::Spend, 12.5, 1'700'000'000);
        lunch.cateid = 502;
        lunch.assetid = bank;
        // An equals sign in front, a comma, quotes and a line break in one remark: the comma, the
        // quotes and the break force CSV quoting, and the first character is one that spreadsheets
        // take for the start of a formula.
        lunch.remark = QStringLiteral("=a,\"b\"\nc");
        // The extra part is optional, so emplace() creates it and hands back the reference that
        // the next lines fill.
        BillExtra& le = lunch.extra.emplace();
        le.transfee = 2;
        le.flag = 3;
        le.tagIDs = QStringList{QStringLiteral("tg1")};
        bills << lunch;
        Bill pay = bill(9002, Bill::Income, 3000, 1'700'100'000);
        pay.cateid = 503;
        pay.assetid = cash;
        // Covers non-ASCII text and a CRLF inside a quoted field, next to the bare LF in the
        // remark of 9001.
        pay.remark = QStringLiteral("六月工资, \"奖金\"\r\n另计");
        bills << pay;
        Bill move = bill(9003, Bill::Transfer, 100, 1'700'200'000);
        move.fromid = bank;
        move.targetid = cash;
        // The fee is negative here and positive on 9001, so both signs cross the file.
        move.extra.emplace().transfee = -0.5;
        bills << move;
        // Sits directly in the top-level category 501, where 9001 uses its child 502. It has no
        // remark and no extra part, so it also covers the empty fields.
        Bill snack = bill(9004, Bill::Spend, 4.2, 1'700'300'000);
        snack.cateid = 501;
        snack.assetid = cash;
        bills << snack;
        std::vector<standin::Json> json;
        for (const Bill& b : bills)
            json.push_back(b.toJson());
        standin.server().putBillsAs(u, json);
    }

    // Reads the bills of one book from the device's database. With a packId only the bills of that
    // import count; without one the whole book does.
    QList<Bill> localBillsOf(qint64 bookId, std::optional<qint64> packId = std::nullopt) {
        BillDao::TimeOptions o;
        o.loadParentCategory = true;
        QList<Bill> out;
        // The upper bound, in seconds, lies in the year 2096, well past the seeded times around
        // 1,700,000,000.
        for (const Bill& b : BillDao().listByTime(uid, {bookId}, 0, 4'000'000'000, o))
            if (!packId || b.packId == *packId) out << b;
        return out;
    }

    // The file picked on the import page, "Zelvo CSV" and the second book chosen and Start pressed,
    // all by keyboard: the upload token, the put into the object storage and the submission run as
    // the button runs them. The preview the page opens; null when none opens.
    ImportPreviewPage* importIntoSecondBook(KitWindow& win, const QString& file) {
        // A preview of an earlier import may still be a child of the window when this runs a
        // second time. Remembering those pages keeps an old one from being taken for the new one.
        const QList<ImportPreviewPage*> before = win.window->findChildren<ImportPreviewPage*>();
        ImportPage::setFileDialogForTest([file](QWidget*) { return file; });
        ImportPage::open(win.root);
        ImportPage* page = nullptr;
        if (!testenv::waitUntil([&] { return (page = cycle_keys::shown<ImportPage>(win)) != nullptr; })) return nullptr;
        KitWindow::settle();
        // Moves the focus to a control by Tab and presses Return. A missing or unreachable control
        // is recorded as a failure along with the widgets passed on the way, and the false result
        // ends the import early.
        auto press = [&](QWidget* w) {
            if (!w || !cycle_keys::tabToWidget(win, w)) {
                ADD_FAILURE() << "Tab does not reach " << (w ? w->objectName().toStdString() : "a missing control")
                              << ": " << cycle_keys::passed().join(' ').toStdString();
                return false;
            }
            cycle_keys::key(win, Qt::Key_Return);
            return true;
        };
        // The file comes first, because the source row and the Start button show only once a file
        // is picked.
        if (!press(page->row(QStringLiteral("importFileRow")))) return nullptr;
        if (!press(page->row(QStringLiteral("importSourceRow")))) return nullptr;
        QWidget* platform = nullptr;
        // The options may appear some time after the row is pressed, so the wait asks for one that
        // exists and is visible before Tab looks for it.
        if (!testenv::waitUntil([&] {
                platform = win.window->findChild<QWidget*>(QStringLiteral("platform_1"));
                return platform && platform->isVisible();
            }))
            return nullptr;
        if (!press(platform)) return nullptr;
        if (!press(page->row(QStringLiteral("importBookRow")))) return nullptr;
        QWidget* sheet = nullptr;
        if (!testenv::waitUntil([&] { return (sheet = cycle_keys::shown<ChooseBookSheet>(win)) != nullptr; }))
            return nullptr;
        KitWindow::settle();
        if (!cycle_keys::tabToNamed(win, sheet, QStringLiteral("Trip"))) return nullptr;
        cycle_keys::key(win, Qt::Key_Return);
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns a pointer. The 0 stands for nothing chosen and makes the comparison fail.
        EXPECT_EQ(page->presenter().platform() ? page->presenter().platform()->id : 0, 1);
        EXPECT_EQ(page->presenter().book() ? page->presenter().book()->bookid : 0, kSecondBook);
        // Counted right before Start is pressed, so the differences checked below belong to this
        // upload alone.
        const int tokens = arrived("common/uploadtoken");
        const int puts = arrived("upload/put");
        if (!press(page->startButton())) return nullptr;
        ImportPreviewPage* preview = nullptr;
        // The result of the wait is dropped on purpose: after a timeout the checks on the requests
        // still run, and the return statement decides whether a page was found.
        testenv::waitUntil(
            [&] {
                preview = cycle_keys::shown<ImportPreviewPage>(win);
                return preview && !before.contains(preview);
            },
            20000);
        KitWindow::settle();
        EXPECT_EQ(arrived("common/uploadtoken"), tokens + 1);
        EXPECT_EQ(arrived("upload/put"), puts + 1) << "the file went into the object storage in one request";
        // Tested again because after a timeout the pointer may be null or name a page that was
        // there before.
        return preview && !before.contains(preview) ? preview : nullptr;
    }

    // Runs a synchronisation now, past the interval the last one set.
    void syncNow() {
        // Lets a running sync finish before the state is reset under it. The ASSERT at the end
        // leaves only this function, so the calling test continues with the failure recorded.
        testenv::waitUntil([] { return !dataSyncerV2().syncing(); }, 10000);
        dataSyncerV2().resetForTest();
        ASSERT_TRUE(run(dataSyncerV2().startSync()));
    }
};

TEST_F(ImportRoundTripTest, SyncedBillsExportedByKeyboardImportIntoASecondBookAndComeBackAlike) {
    seed();
    syncNow();
    const QList<Bill> source = localBillsOf(-1);
    ASSERT_EQ(source.size(), 4) << "the stand-in's bills are on the device";
    QStringList accounts;
    // Gives each bill as "id:from>to". The transfer 9003 becomes "9003:Bank>Cash", and 9002, which
    // has no target account, becomes "9002:Cash>".
    for (const Bill& b : source)
        accounts << QString::number(b.id) + ":" + b.fromact.value_or(QString()) + ">" + b.targetact.value_or(QString());
    accounts.sort();
    EXPECT_EQ(accounts, (QStringList{"9001:Bank>", "9002:Cash>", "9003:Bank>Cash", "9004:Cash>"}))
        << "the server's bill data names every bill's accounts";

    // The directory and the file in it are deleted when this object goes out of scope, so it has
    // to last until the second import at the end has read the file.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("export.csv"));
    QList<QUrl> opened;
    ExportPage::setSaveDialogForTest([file](QWidget*, const QString&) { return file; });
    // Records the address and reports success, so no outside program is started.
    ExportPage::setFileOpenerForTest([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    ExportPage::install();
    KitWindow win;
    ASSERT_TRUE(GotoHandler::instance().open(win.root, QStringLiteral("zvgoto://x/open_export")));
    ExportPage* page = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] { return (page = cycle_keys::shown<ExportPage>(win)) != nullptr; }));
    KitWindow::settle();
    ASSERT_TRUE(cycle_keys::tabToWidget(win, page->startButton())) << cycle_keys::passed().join(' ').toStdString();
    cycle_keys::key(win, Qt::Key_Return);
    ASSERT_TRUE(testenv::waitUntil([&] { return page->presenter().exportedFile().has_value(); }, 20000));
    EXPECT_EQ(page->presenter().exportedCount(), 4);
    // Tab skips hidden widgets, so the button must be visible before it can be reached.
    ASSERT_TRUE(testenv::waitUntil([&] { return page->viewButton()->isVisible(); }));
    ASSERT_TRUE(cycle_keys::tabToWidget(win, page->viewButton())) << cycle_keys::passed().join(' ').toStdString();
    cycle_keys::key(win, Qt::Key_Return);
    ASSERT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(file)}) << "View opens the written file";

    // A real CSV reader: the header and one row of 18 fields per bill, each as the exporter wrote it.
    const CsvExporter exporter(file);
    if (std::optional<nlohmann::json> rows = testsupport::readCsvWithPython(file)) {
        ASSERT_EQ(rows->size(), size_t(source.size() + 1));
        QList<QStringList> read;
        // Starts at 1 to skip the header, which is why five rows are expected for four bills.
        for (size_t i = 1; i < rows->size(); ++i) {
            ASSERT_EQ((*rows)[i].size(), 18u);
            QStringList fields;
            for (const auto& f : (*rows)[i])
                fields << QString::fromStdString(f.get<std::string>());
            read << fields;
        }
        for (const Bill& b : source) {
            QStringList expected;
            const QVariantList row = exporter.parseData(b);
            for (const QVariant& v : row)
                expected << (v.typeId() == QMetaType::Double ? CsvExporter::formatNumber(v.toDouble()) : v.toString());
            // Looks for the row anywhere in the file, so the order of the bills does not matter.
            // All 18 fields must match here, also those that carried() leaves out.
            EXPECT_TRUE(read.contains(expected)) << expected.join('|').toStdString();
        }
    } else {
        ADD_FAILURE() << "python3 could not read the file";
    }

    // Into the second book.
    ImportPreviewPage* preview = importIntoSecondBook(win, file);
    ASSERT_TRUE(preview) << "Start uploads and submits the file and opens the preview";
    ASSERT_TRUE(preview->presenter().pack());
    // Copied, because the page is left behind while the pack's id is needed to find and delete the
    // import.
    const ImportPack pack = *preview->presenter().pack();
    EXPECT_EQ(pack.count, 4);
    // The spends are 9001 and 9004, the income is 9002 and the transfer is 9003.
    EXPECT_EQ(pack.spend_count.value_or(0), 2);
    EXPECT_EQ(pack.income_count.value_or(0), 1);
    EXPECT_EQ(pack.transfer_count.value_or(0), 1);
    EXPECT_EQ(preview->billRowCount(), 4);
    preview->confirmButton()->click();
    ASSERT_TRUE(testenv::waitUntil([&] { return win.window->findChild<ImportSuccessSheet*>() != nullptr; }, 20000));
    syncNow();
    const QList<Bill> imported = localBillsOf(kSecondBook, pack.id);
    ASSERT_EQ(imported.size(), 4) << "the pack's bills came with the sync";
    for (const Bill& b : imported) {
        // A transfer keeps its accounts in fromid and targetid, other bills keep theirs in
        // assetid. An id above 0 shows that the account name in the file was matched to a real
        // account.
        const bool transfer = b.type == Bill::Transfer;
        EXPECT_GT(transfer ? b.fromid : b.assetid, 0) << b.id;
        if (transfer) EXPECT_GT(b.targetid, 0) << b.id;
    }
    EXPECT_EQ(carriedRows(exporter, imported), carriedRows(exporter, source))
        << "time, type, amount, categories, remark, accounts, fee, flags and tags came back alike";

    // The history deletes the import, its local bills with it; the same file then imports again.
    QPushButton* ok = win.window->findChild<QPushButton*>(QStringLiteral("importSuccessOk"));
    ASSERT_TRUE(ok);
    ok->click();
    KitWindow::settle();
    ImportList::open(win.root);
    ImportList* history = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] {
        history = cycle_keys::shown<ImportList>(win);
        return history && history->cards().size() == 1;
    }));
    // Only the id is filled in, so the deletion has nothing else of the pack to go by.
    ImportPack target;
    target.id = pack.id;
    run(history->_onDelete(target));
    EXPECT_TRUE(history->cards().isEmpty());
    ASSERT_TRUE(testenv::waitUntil([&] { return localBillsOf(kSecondBook, pack.id).isEmpty(); }));
    EXPECT_EQ(localBillsOf(-1).size(), 4) << "the source bills stay";
    // The history is closed so that the next import page does not open on top of it.
    if (Navigator* nav = Navigator::of(history)) nav->closeRouteOf(history);
    KitWindow::settle();
    // This import stops at the preview and is not confirmed: the point is that the server accepts
    // the same file again.
    ImportPreviewPage* again = importIntoSecondBook(win, file);
    ASSERT_TRUE(again) << "a deleted import may come again";
    ASSERT_TRUE(again->presenter().pack());
    EXPECT_EQ(again->presenter().pack()->count, 4);
}

TEST_F(ImportRoundTripTest, TheServersPlatformIconsTipIconsAndTutorialsAreThere) {
    const APIResult r = run(ImportAPI().platforms(uid));
    ASSERT_TRUE(r.isSuccess());
    const QList<ImportPlatform> platforms = r.dataAs<QList<ImportPlatform>>().value_or(QList<ImportPlatform>{});
    ASSERT_EQ(platforms.size(), 3);
    QStringList pictures;
    for (const ImportPlatform& p : platforms) {
        EXPECT_TRUE(p.icon.startsWith(ServerHostConfig::getResUrl(QString()))) << p.icon.toStdString();
        pictures << p.icon;
    }
    // The platform list does not name these pictures, so their file names are spelled out here.
    for (const char* tip :
         {"ic_import_success.svg", "ic_import_mana.svg", "ic_import_repeat_alert2.svg", "ic_import_repeat_how2.svg"})
        pictures << ServerHostConfig::getResUrl(QString::fromLatin1(tip));
    for (const QString& url : pictures) {
        const QImage img = run(NetworkImageCache::instance().fetch(ImageRequest(url, QSize(48, 48))));
        ASSERT_FALSE(img.isNull()) << url.toStdString();
        // Counts the nearly opaque pixels, so a picture that decodes but is blank fails as well.
        // At the requested 48 by 48, which is 2304 pixels, the limit of 48 is about one in fifty.
        int opaque = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                opaque += qAlpha(img.pixel(x, y)) > 200 ? 1 : 0;
        EXPECT_GT(opaque, 48) << url.toStdString();
    }
    QNetworkAccessManager net;
    for (const char* page : {"export_guide_ios.html", "other/import_guide2.html"}) {
        // The two parts are joined without a separator, so baseUrl() has to end in a slash.
        QNetworkReply* reply =
            net.get(QNetworkRequest(QUrl(QString::fromStdString(standin.server().baseUrl()) + QLatin1String(page))));
        ASSERT_TRUE(testenv::waitUntil([reply] { return reply->isFinished(); }));
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200) << page;
        // The heading shows that a real page was sent and not just an empty answer with status
        // 200.
        EXPECT_TRUE(reply->readAll().contains("<h1>")) << page;
        reply->deleteLater();
    }
}
