/*
 * Exercises the page that lists the reimbursement records of one pack, from the database read up
 * to the rendered window. Helpers build records and a bare pack; the fixture stores the records
 * with BillDao and opens the page in a KitWindow. The page reads its rows from the store, so a
 * test writes first and then opens the page or sends a bill event. Load state lives in a provider
 * under a key made from the pack, and it has to end with the page.
 */
#include "bill_fixture.h"
#include "database/bill_dao.h"
#include "database/db_provider.h"
#include "logic/doors/bill_doors.h"
#include "support/screenshot_forms.h"
#include "support/test_env.h"
#include "support/test_services.h"
#include "ui/bill/baoxiao/baoxiao_pack_detail_page.h"
#include "ui/bill/baoxiao/baoxiao_pack_detail_provider.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"
#include "ui/parts/bill/bill_item.h"
#include "ui/widget/appbar/zv_app_bar.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>

using namespace bill_fixture;

namespace baoxiao_pack_test {

constexpr qint64 kPack = 7001;
constexpr qint64 kAccount = 41;
// Source bill ids start with their creation time in milliseconds.
constexpr qint64 kSourceMs = 1765000000000LL;

// A reimbursement record of the pack for the source bill made `sourceAgeS` seconds before the
// newest, itself at `time`.
Bill record(qint64 id, qint64 time, qint64 sourceAgeS, qint64 packId = kPack, qint64 account = kAccount) {
    // The source bill's id holds its creation time, so a larger age gives a smaller bxsid. With id
    // 2 and age 100: (1765000000000 - 100000) * 100000 + 2 = 176499990000000002. The last digits
    // come from the id and keep sources of equal age apart.
    Bill b = bill(Bill::BaoxiaoRecord, 10 + id % 7, id);
    b.userid = "u1";
    b.time = time;
    b.packId = packId;
    b.assetid = account;
    b.status = Bill::Synced;
    b.category = subCategory("Travel", 31);
    b.ensureExtra().bxsid = (kSourceMs - sourceAgeS * 1000) * 100000 + id % 1000;
    return b;
}

// Carries just the type, pack id and account, with no member bills, so whatever a page shows for
// it was read from the store.
Bill packOf(qint64 packId = kPack, qint64 account = kAccount) {
    Bill p;
    p.type = Bill::BaoxiaoPack;
    p.packId = packId;
    p.assetid = account;
    return p;
}

class BaoxiaoPackTest : public SignedInBillTest {
protected:
    // GoogleTest builds a new fixture object for each test, so this directory lasts for one test
    // and outlives its body.
    testenv::ScopedDataDir _dir;
    void put(const QList<Bill>& bills) {
        for (const Bill& b : bills)
            BillDao().insertOrReplace(b);
    }
    BaoxiaoPackDetailPage* openPage(KitWindow& win, const Bill& pack = packOf()) {
        BaoxiaoPackDetailPage::open(win.root, pack);
        KitWindow::settle();
        // Null when no page was opened, which callers assert before using the pointer.
        return win.window->findChild<BaoxiaoPackDetailPage*>();
    }
};

} // namespace baoxiao_pack_test

using namespace baoxiao_pack_test;

TEST_F(BaoxiaoPackTest, RecordsFollowTheirSourceBillsNewestFirstAndStayInTheirPackAndAccount) {
    // Made together (same time), for bills created at different times.
    put({record(1, 1765100000, 300), record(2, 1765100000, 100), record(3, 1765100000, 200),
         record(4, 1765200000, 50, kPack, 42), record(5, 1765200000, 10, 7002)});
    // With a source age of 1 second this record would come first if deleted rows were read.
    Bill deleted = record(6, 1765100000, 1);
    deleted.status = Bill::Deleted;
    put({deleted});
    QList<qint64> ids;
    for (const Bill& b : baoxiao_pack::loadRecords(packOf()))
        ids << b.id;
    // Source ages are 100, 200 and 300 seconds for ids 2, 3 and 1. Record 4 drops out for its
    // account 42 and record 5 for its pack 7002, though both have younger sources.
    EXPECT_EQ(ids, (QList<qint64>{2, 3, 1}));

    testsupport::services().user.clear();
    EXPECT_TRUE(baoxiao_pack::loadRecords(packOf()).isEmpty()) << "signed out, nothing is read";
}

TEST_F(BaoxiaoPackTest, TitleCountsFromSixRecords) {
    EXPECT_EQ(baoxiao_pack::title(0), "Reimb. records");
    EXPECT_EQ(baoxiao_pack::title(5), "Reimb. records");
    EXPECT_EQ(baoxiao_pack::title(6), "Reimb. records(6)");
    EXPECT_EQ(baoxiao_pack::title(12), "Reimb. records(12)");
}

TEST_F(BaoxiaoPackTest, PageShowsRowsWithFullDatesAndReloadsOnEditAndDelete) {
    // Five records stay just under the title's threshold of six, so the one added later changes
    // both the row count and the title.
    QList<Bill> five;
    for (int i = 1; i <= 5; ++i)
        five << record(i, 1765100000 + i, 10 * i);
    put(five);
    KitWindow win(390, 800);
    BaoxiaoPackDetailPage* page = openPage(win);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->rows().size(), 5);
    EXPECT_EQ(page->title(), "Reimb. records");
    EXPECT_TRUE(page->rows().first()->options().fullDate);
    EXPECT_TRUE(page->rows().first()->options().roundTop);
    EXPECT_TRUE(page->rows().last()->options().roundBottom);
    EXPECT_FALSE(page->rows().last()->options().withDivider);
    EXPECT_TRUE(page->note()->isVisible());

    // The event carries no bill, so the new row can come only from reading the store again. Its
    // source age of 1 second beats record 1's 10 and puts it on top.
    put({record(6, 1765100000, 1)});
    send(events::billEdit, std::optional<Bill>());
    KitWindow::settle();
    ASSERT_EQ(page->rows().size(), 6);
    EXPECT_EQ(page->title(), "Reimb. records(6)");
    EXPECT_EQ(page->rows().first()->bill().id, 6);

    // The row goes before the event, because the reload that the event starts reads the table.
    BillDao().deleteByKey(6);
    send(events::billDelete, std::optional<Bill>(record(6, 1765100000, 1)));
    KitWindow::settle();
    EXPECT_EQ(page->rows().size(), 5);
}

TEST_F(BaoxiaoPackTest, APackNotStoredShowsOnlyTheNoteAndItsStateEndsWithThePage) {
    KitWindow win(390, 800);
    BaoxiaoPackDetailPage* page = openPage(win);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->rows().isEmpty());
    EXPECT_TRUE(page->note()->isVisible());
    EXPECT_TRUE(baoxiao_pack::loadProvider().isAlive(baoxiao_pack::keyOf(packOf())));
    win.nav->pop();
    KitWindow::settle();
    // Objects released with deleteLater may outlast ordinary event processing, so their deletion
    // is forced here before the provider is asked again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(baoxiao_pack::loadProvider().isAlive(baoxiao_pack::keyOf(packOf())));

    // Records stored meanwhile show on the next opening.
    put({record(1, 1765100000, 1)});
    // A state left over from the first opening would still hold the empty list.
    page = openPage(win);
    EXPECT_EQ(page->rows().size(), 1);
}

TEST_F(BaoxiaoPackTest, APackRowTapOpensThePage) {
    put({record(1, 1765100000, 1), record(2, 1765100000, 2)});
    // This test enters through bill_item rather than the page's own open(), so install() has to
    // run before the tap.
    BaoxiaoPackDetailPage::install();
    KitWindow win(390, 800);
    Bill pack = packOf();
    pack.addPackBill(record(1, 1765100000, 1));
    pack.addPackBill(record(2, 1765100000, 2));
    bill_item::openBill(win.root, pack, true);
    KitWindow::settle();
    auto* page = win.window->findChild<BaoxiaoPackDetailPage*>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->rows().size(), 2);
}

TEST_F(BaoxiaoPackTest, Screenshots) {
    QList<Bill> records;
    for (int i = 1; i <= 7; ++i) {
        // Records lie one day apart and their sources one hour apart, so record 1 is the newest by
        // either measure. Seven of them also bring the count into the title.
        Bill r = record(i, 1765100000 - i * 86'400, i * 3600);
        r.remark = QStringLiteral("Trip expense %1").arg(i);
        records << r;
    }
    put(records);
    screenshots::forEachForm([&](const char* theme, const screenshots::Size& s) {
        KitWindow win(s.w, s.h);
        openPage(win);
        QTest::qWait(50);
        KitWindow::settle();
        const QString path =
            screenshots::dir() + QStringLiteral("/baoxiao_pack_%1_%2x%3.png").arg(theme).arg(s.w).arg(s.h);
        // An empty description means that the layout check found nothing to report; otherwise the
        // failure prints the picture's path.
        EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), path)), "") << path.toStdString();
    });
}
