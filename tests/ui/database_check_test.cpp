/*
 * Drives the startup check of the database file and the dialogs it shows, with a fresh data folder
 * for each test. A healthy file opens nothing, a file of garbage leads to a repair dialog and then
 * a result dialog, and a planted log finding is reported once. A scheduled check opens its dialog
 * later, so the tests wait for a route on the window's navigator before they read texts and press
 * buttons.
 */
#include "kit_fixture.h"

#include "database/db_provider.h"
#include "database/sqlite_malformed_checker.h"
#include "database/wal_check.h"
#include "generated/s.h"
#include "ui/startup/database_check.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "utils/database/sqlite_db.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace database_check_test_impl {

// Each test gets its own data folder and a closed shared connection.
struct DbCheckEnv {
    // As a member the folder is set up before the constructor body and removed after the
    // destructor body, so the shared connection is closed before its folder goes away.
    testenv::ScopedDataDir dir;
    DbCheckEnv() { DBProvider::db().close(); }
    ~DbCheckEnv() { DBProvider::db().close(); }
    QString dbPath() const { return dir.path() + "/zelvoapp.db"; }
};

void writeGarbage(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A SQLite file begins with a fixed text header, which these bytes lack. The file must not be
    // empty, since SQLite takes an empty file for a new database.
    f.write(QByteArray(8192, '\x5a'));
}

} // namespace database_check_test_impl

using namespace database_check_test_impl;

TEST(DatabaseCheck, HealthyFileOpensNoDialog) {
    DbCheckEnv env;
    DBProvider::db().database(); // a new file
    KitWindow win;
    EXPECT_FALSE(DatabaseCheck::run(win.root));
    KitWindow::settle();
    EXPECT_FALSE(win.nav->topRoute());
}

TEST(DatabaseCheck, DamagedFileOffersARepairThatOnlyItsButtonCloses) {
    DbCheckEnv env;
    writeGarbage(env.dbPath());
    KitWindow win;
    DatabaseCheck::schedule(win.root, 0);
    ASSERT_TRUE(testenv::waitUntil([&] { return win.nav->topRoute().has_value(); }, 2000));
    auto* dialog = qobject_cast<ZVDialogReact*>(win.nav->topContent());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->titleLabel()->text(), S::of().sqlite_file_malformed());
    // There is no button to decline with, and Escape is tried below as the other way out.
    EXPECT_FALSE(dialog->cancelButton());
    ASSERT_TRUE(dialog->confirmButton());
    EXPECT_EQ(dialog->confirmButton()->text(), S::of().sqlite_file_malformed_fix());

    QTest::keyClick(dialog, Qt::Key_Escape);
    KitWindow::settle();
    ASSERT_TRUE(win.nav->topRoute()); // still open: the repair is the way out

    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    KitWindow::settle();
    EXPECT_FALSE(SqliteMalformedChecker::checkDBMalformed());
    const QStringList kept = QDir(env.dir.path()).entryList({"zelvoapp.db.damaged-*"}, QDir::Files);
    // The old file is kept under a new name. This must hold before the name is used below, as
    // first() needs a non-empty list.
    ASSERT_EQ(kept.size(), 1);

    // The end is never silent: what was carried over, what was lost, where the old file lies.
    auto told = [&] { return qobject_cast<ZVDialogReact*>(win.nav->topContent()); };
    // The result dialog takes the place of the repair dialog, so the top content is looked up
    // afresh each time and may be null in between.
    ASSERT_TRUE(testenv::waitUntil(
        [&] { return told() && told()->titleLabel()->text() == S::of().sqlite_repair_done(); }, 2000));
    EXPECT_EQ(
        told()->messageLabel()->text(),
        S::of().sqlite_repair_done_message("0", "0", QDir::toNativeSeparators(env.dir.path() + "/" + kept.first())));
    QTest::mouseClick(told()->confirmButton(), Qt::LeftButton);
    KitWindow::settle();
    EXPECT_FALSE(win.nav->topRoute());
}

TEST(DatabaseCheck, ATornLogFoundAtOpeningIsToldOnce) {
    DbCheckEnv env;
    DBProvider::db().database();
    // No log is really torn: the finding is planted, so this covers the telling and not the
    // detecting. The database itself is healthy, which keeps the repair dialog out of the way.
    wal_check::Finding torn;
    torn.copy = env.dbPath() + "-wal.torn-1";
    torn.restored = 3;
    wal_check::setLastFinding(torn);
    KitWindow win;
    DatabaseCheck::schedule(win.root, 0);
    ASSERT_TRUE(testenv::waitUntil([&] { return win.nav->topRoute().has_value(); }, 2000));
    auto* dialog = qobject_cast<ZVDialogReact*>(win.nav->topContent());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->titleLabel()->text(), S::of().sqlite_wal_torn());
    EXPECT_EQ(dialog->messageLabel()->text(),
              S::of().sqlite_wal_torn_message("3", QDir::toNativeSeparators(torn.copy)));
    // Showing the dialog has already taken the finding, so a second take comes back empty.
    EXPECT_FALSE(wal_check::takeLastFinding()) << "told once";
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    KitWindow::settle();
    EXPECT_FALSE(win.nav->topRoute());
}
