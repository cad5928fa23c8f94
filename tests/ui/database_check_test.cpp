#include "kit_fixture.h"

#include "core/database/sqlite_db.h"
#include "database/db_provider.h"
#include "database/sqlite_malformed_checker.h"
#include "generated/s.h"
#include "ui/startup/database_check.h"
#include "ui/widget/dialog/zv_dialog_react.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace database_check_test_impl {

// Each test gets its own data folder and a closed shared connection.
struct DbCheckEnv {
    testenv::ScopedDataDir dir;
    DbCheckEnv() { DBProvider::db().close(); }
    ~DbCheckEnv() { DBProvider::db().close(); }
    QString dbPath() const { return dir.path() + "/zelvoapp.db"; }
};

void writeGarbage(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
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
    EXPECT_FALSE(dialog->cancelButton());
    ASSERT_TRUE(dialog->confirmButton());
    EXPECT_EQ(dialog->confirmButton()->text(), S::of().sqlite_file_malformed_fix());

    QTest::keyClick(dialog, Qt::Key_Escape);
    KitWindow::settle();
    ASSERT_TRUE(win.nav->topRoute()); // still open: the repair is the way out

    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    KitWindow::settle();
    EXPECT_FALSE(win.nav->topRoute());
    EXPECT_FALSE(SqliteMalformedChecker::checkDBMalformed());
    EXPECT_EQ(QDir(env.dir.path()).entryList({"zelvoapp.db.damaged-*"}, QDir::Files).size(), 1);
}
