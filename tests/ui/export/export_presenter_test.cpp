/*
 * Runs the export presenter against the bill database in a scratch data directory, with a fake
 * view that records what the presenter tells it. The fixture logs in user u1; tests write bills
 * through the DAO, start the presenter with a book, and then read either the chosen bills or the
 * outcome of an export that is run to its end with QCoro::waitFor. The fake view also plays the
 * save dialog, so a test picks success, cancel or a failed write by setting one field before the
 * export starts. The type choice is tested on its own, without database or login.
 */
#include "bean/bill.h"
#include "bean/book.h"
#include "bean/user.h"
#include "core/account_manager.h"
#include "database/bill_dao.h"
#include "database/db_provider.h"
#include "support/scoped_tz.h"
#include "support/test_env.h"
#include "ui/export/csv_exporter.h"
#include "ui/export/export_presenter.h"
#include "utils/clock.h"
#include "utils/session.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimeZone>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <qcoro/qcorotask.h>

namespace export_presenter_test {

struct FakeView : IExportView {
    QStringList toasts, asked;
    int rebuilds = 0;
    // An empty optional plays a cancelled dialog, a path plays the file the user picked.
    std::optional<QString> answer; // the save dialog's answer
    QList<double> shares;
    void rebuild() override { ++rebuilds; }
    void toast(const QString& t) override { toasts << t; }
    QCoro::Task<std::optional<QString>> askSaveFile(const QString& name) override {
        asked << name;
        std::optional<QString> a = answer; // co_return would move a member
        co_return a;
    }
    void progress(double s) override { shares << s; }
};

Book book(qint64 id, const QString& name) {
    Book b;
    b.bookid = id;
    b.name = name;
    return b;
}

} // namespace export_presenter_test

using namespace export_presenter_test;

class ExportPresenterTest : public ::testing::Test {
protected:
    // The dataDir member is built before SetUp runs, so closing the shared connection here drops
    // one left from an earlier directory. The login and the session carry the same id that put()
    // stamps on its bills; keep the three in step.
    void SetUp() override {
        DBProvider::db().close();
        auto user = std::make_shared<User>();
        user->id = QStringLiteral("u1");
        AccountManager::instance().onPreLogin(user, QStringLiteral("tok"));
        Session::setUserIdForTest(QStringLiteral("u1"));
    }
    // Account, session, database and clock are shared by the whole process. The clock is reset
    // even for tests that never fixed it, so a test may fix it and leave early on a failed ASSERT.
    // The database is closed while its directory still exists.
    void TearDown() override {
        AccountManager::instance().resetForTest();
        Session::setUserIdForTest({});
        DBProvider::db().close();
        Clock::reset();
    }
    // The amount equals the id, so bill 3 is worth 3.0. Time is in seconds, and -1 leaves an
    // account field without an account.
    Bill put(qint64 id, qint64 bookId, int type, qint64 time, qint64 asset = -1, qint64 from = -1, qint64 target = -1) {
        Bill b;
        b.id = id;
        b.userid = QStringLiteral("u1");
        b.bookId = bookId;
        b.type = type;
        b.money = double(id);
        b.time = time;
        b.status = 1;
        b.assetid = asset;
        b.fromid = from;
        b.targetid = target;
        BillDao().insertOrReplace(b);
        return b;
    }
    static QList<qint64> ids(const QList<Bill>& bills) {
        QList<qint64> out;
        for (const Bill& b : bills)
            out << b.id;
        return out;
    }

    testenv::ScopedDataDir dataDir;
    FakeView view;
};

// Type 1 keeps bills 1, 2, 4 and 5. Card 7 then drops bill 2, whose only account is 8, and leaves
// 1, 4 and 5: the card may stand in the asset, the source or the target field. Times rise with the
// ids, so 5, 4, 1 also fixes newest first as the starting order.
TEST_F(ExportPresenterTest, IncomeAndOneCardKeepOnlyIncomeThatTouchesTheCard) {
    put(1, 1, 1, 100, 7);        // income on the card
    put(2, 1, 1, 200, 8);        // income elsewhere
    put(3, 1, 0, 300, 7);        // spend on the card
    put(4, 1, 1, 400, -1, 7, 8); // income from the card
    put(5, 1, 1, 500, -1, 8, 7); // income into the card
    put(6, 1, 2, 600, -1, 7, 8); // a transfer from the card
    ExportPresenter p(&view);
    p.start(book(1, QStringLiteral("Main")));
    p.setTypes(QList<int>{1});
    p.setAssets({{7, QStringLiteral("Card")}});
    EXPECT_EQ(ids(p.readBills()), (QList<qint64>{5, 4, 1}));
    p.setTypes(QList<int>{2});
    EXPECT_EQ(ids(p.readBills()), (QList<qint64>{6})) << "a transfer counts for its source account";
    // Type -1 stands for All and an empty asset choice lifts the card filter, so the bills on
    // account 8 return too.
    p.setTypes(QList<int>{-1});
    p.setAssets({});
    EXPECT_EQ(ids(p.readBills()).size(), 6) << "All is every type";
    EXPECT_EQ(p._getAssetsName(), QStringLiteral("All"));
}

// The times alternate between the books. Appending one sorted book to the other would give 4, 2,
// 3, 1, so only a real merge by time yields 4, 3, 2, 1.
TEST_F(ExportPresenterTest, TwoBooksInterleaveByTimeAndNameTheFileByCount) {
    put(1, 1, 0, 100);
    put(2, 2, 0, 150);
    put(3, 1, 0, 200);
    put(4, 2, 0, 250);
    ExportPresenter p(&view);
    p.start(book(1, QStringLiteral("Main")));
    p.setBooks({book(1, QStringLiteral("Main")), book(2, QStringLiteral("Trip"))});
    EXPECT_EQ(ids(p.readBills()), (QList<qint64>{4, 3, 2, 1}));
    p.flipSort();
    EXPECT_EQ(ids(p.readBills()), (QList<qint64>{1, 2, 3, 4}));
    EXPECT_TRUE(p._getSaveFileName().startsWith(QStringLiteral("Zelvo_books2_")));
    EXPECT_EQ(p._getBooksName(), QStringLiteral("Main,Trip"));
}

TEST_F(ExportPresenterTest, FileNameDropsCharactersFileSystemsRefuse) {
    testenv::ScopedTz tz("UTC");
    // The file name holds the local date and time, with 09:03:07 written as 090307. Without a
    // fixed zone and clock the expected text would change with the machine and the moment.
    Clock::setFixed(QDateTime(QDate(2024, 1, 5), QTime(9, 3, 7), QTimeZone::utc()));
    ExportPresenter p(&view);
    p.start(book(1, QStringLiteral("a/b")));
    EXPECT_EQ(p._getSaveFileName(), QStringLiteral("Zelvo_ab_2024-01-05_090307.csv"));
    // The refused characters vanish without a substitute, just as a/b became ab and not a_b.
    EXPECT_EQ(ExportPresenter::_filterFileName(QStringLiteral("/\\:*?\"<>|x")), QStringLiteral("x"));
}

TEST_F(ExportPresenterTest, ExportWritesTheFileAndAChoiceBringsTheButtonBack) {
    put(1, 1, 0, 100);
    put(2, 1, 1, 200);
    QTemporaryDir dir;
    view.answer = dir.filePath(QStringLiteral("out.csv"));
    ExportPresenter p(&view);
    p.start(book(1, QStringLiteral("Main")));
    QCoro::waitFor(p._startExport());
    EXPECT_EQ(view.toasts, QStringList{QStringLiteral("Export Completed!")});
    ASSERT_TRUE(p.exportedFile());
    EXPECT_EQ(*p.exportedFile(), *view.answer);
    EXPECT_EQ(p.exportedCount(), 2);
    EXPECT_FALSE(p.exporting());
    QFile f(*view.answer);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Two breaks for two bills fit a heading line followed by the rows, with no break after the
    // last one.
    EXPECT_EQ(f.readAll().count("\r\n"), 2);
    p.flipSort();
    EXPECT_FALSE(p.exportedFile()) << "a changed choice brings the start button back";
}

TEST_F(ExportPresenterTest, TheShareRisesToTheWholeAndAPresenterGoneMidwayIsLeftAlone) {
    for (qint64 id = 1; id <= 300; ++id)
        put(id, 1, 0, 100 + id);
    QTemporaryDir dir;
    view.answer = dir.filePath(QStringLiteral("out.csv"));
    {
        // The inner block ends the first presenter before the view is replaced, so the later
        // counts belong to the second presenter alone.
        ExportPresenter p(&view);
        p.start(book(1, QStringLiteral("Main")));
        QCoro::waitFor(p._startExport());
        ASSERT_TRUE(p.exportedFile());
        ASSERT_FALSE(view.shares.isEmpty());
        // is_sorted accepts equal neighbours: a repeated share passes, a falling one does not.
        EXPECT_TRUE(std::is_sorted(view.shares.begin(), view.shares.end()));
        EXPECT_DOUBLE_EQ(view.shares.last(), 1.0);
    }
    // Closed while the export runs: what is still under way finishes without touching the view.
    view = FakeView();
    view.answer = dir.filePath(QStringLiteral("late.csv"));
    auto p = std::make_unique<ExportPresenter>(&view);
    p->start(book(1, QStringLiteral("Main")));
    // A QCoro task starts running at once, so the export has already reached its first suspension
    // when the presenter is destroyed on the next line. The task is held apart from the presenter
    // and must still come to an end, or waitFor would not return.
    QCoro::Task<void> task = p->_startExport();
    p.reset();
    QCoro::waitFor(std::move(task));
    EXPECT_TRUE(view.toasts.isEmpty());
    EXPECT_EQ(view.rebuilds, 1) << "only the start's own rebuild";
}

TEST_F(ExportPresenterTest, RefusalsAndFailuresAreToasts) {
    // One presenter goes through all the outcomes in turn, so each must leave it ready for another
    // start. The toasts are cleared between steps to let each step see only its own.
    ExportPresenter p(&view);
    p.start(book(1, QStringLiteral("Main")));
    QCoro::waitFor(p._startExport());
    EXPECT_EQ(view.toasts.value(0), QStringLiteral("No data"));
    EXPECT_TRUE(view.asked.isEmpty()) << "no dialog without bills";

    put(1, 1, 0, 100);
    view.toasts.clear();
    view.answer.reset();
    QCoro::waitFor(p._startExport());
    EXPECT_EQ(view.toasts, QStringList{QStringLiteral("Export Failed!")}) << "a cancelled dialog";
    EXPECT_FALSE(p.exportedFile());
    EXPECT_FALSE(p.exporting());

    view.toasts.clear();
    // The folder does not exist, so the file cannot be created. The user gets the same toast as
    // after a cancelled dialog.
    view.answer = QStringLiteral("/nonexistent-folder/x.csv");
    QCoro::waitFor(p._startExport());
    EXPECT_EQ(view.toasts, QStringList{QStringLiteral("Export Failed!")}) << "a failed write";

    view.toasts.clear();
    // Bill 1 is still stored, so the message about the ledger comes from the empty book choice and
    // not from a lack of data.
    p.setBooks({});
    QCoro::waitFor(p._startExport());
    EXPECT_EQ(view.toasts, QStringList{QStringLiteral("Please select which ledger to export")});
}

// tap() returns true only for All, which tells the caller to hand the choice back at once. The
// second tap on 1 neither removes nor doubles it: 1, 5, 1 leaves {1, 5}.
TEST(ExportTypeChoice, AllIsHandedBackAtOnceOtherTypesJoin) {
    ExportTypeChoice c(std::nullopt);
    EXPECT_FALSE(c.tap(1));
    EXPECT_FALSE(c.tap(5));
    EXPECT_FALSE(c.tap(1));
    EXPECT_EQ(*c.value(), (QList<int>{1, 5}));
    EXPECT_TRUE(c.tap(-1));
    EXPECT_EQ(*c.value(), (QList<int>{-1}));
    EXPECT_FALSE(c.tap(2));
    EXPECT_EQ(*c.value(), (QList<int>{2})) << "a type makes All leave";
    EXPECT_FALSE(ExportTypeChoice(std::nullopt).value()) << "nothing tapped hands back none";
}

TEST_F(ExportPresenterTest, AllTimeTakesTheBillsDatedAhead) {
    // The clock takes milliseconds while bills store seconds, hence the three digits fewer below.
    // A range that ended at the present moment would return bill 1 alone.
    Clock::setFixedMs(1'765'000'000'000);           // 2025-12-06
    put(1, 1, 0, 1'765'000'000 - 86'400);           // yesterday
    put(2, 1, 0, 1'765'000'000 + 31 * 86'400);      // a plan's bill next month
    put(3, 1, 0, 1'765'000'000 + 5 * 365 * 86'400); // a repeat task's last bill
    ExportPresenter p(&view);
    p.start(book(1, QStringLiteral("Main")));
    p.setDateFilter(DateFilter::newAllFilter());
    EXPECT_EQ(ids(p.readBills()), (QList<qint64>{3, 2, 1}));
}
