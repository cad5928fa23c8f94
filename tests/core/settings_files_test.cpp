#include "database/db_provider.h"
#include "support/test_env.h"
#include "utils/app_paths.h"
#include "utils/database/sqlite_db.h"
#include "utils/encrypt.h"
#include "utils/kv.h"
#include "utils/prefs_store.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace settings_files_test {

mode_t modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// While it lives, this thread cannot bypass file modes, even as root: a file of mode 0 then
// really cannot be opened.
class NoModeOverride {
public:
    NoModeOverride() {
        __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
        if (syscall(SYS_capget, &head, _saved) != 0) return;
        __user_cap_data_struct now[2] = {_saved[0], _saved[1]};
        now[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        _active = syscall(SYS_capset, &head, now) == 0;
    }
    ~NoModeOverride() {
        if (!_active) return;
        __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
        syscall(SYS_capset, &head, _saved);
    }

private:
    __user_cap_data_struct _saved[2]{};
    bool _active = false;
};

} // namespace settings_files_test

using namespace settings_files_test;

TEST(SettingsFiles, AnUnreadableFileIsMovedAsideNeverOverwritten) {
    testenv::ScopedDataDir dir;
    KV::closeForTest();
    const QByteArray kept = R"({"token": "keep me", "n": 5})";
    {
        QFile f(KV::filePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kept);
    }
    ::chmod(QFile::encodeName(KV::filePath()).constData(), 0);
    {
        NoModeOverride noOverride;
        QFile probe(KV::filePath());
        if (probe.open(QIODevice::ReadOnly)) GTEST_SKIP() << "file modes cannot be enforced here";
        testenv::LogCapture log;
        EXPECT_FALSE(KV::containsKey("n"));
        EXPECT_TRUE(log.contains("cannot read"));
        EXPECT_TRUE(KV::saveSysInt("m", 1));
    }
    const QStringList aside = QDir(dir.path()).entryList({"settings.json.bad-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(contentOf(dir.path() + "/" + aside[0]), kept);
    KV::closeForTest();
    EXPECT_EQ(KV::getSysInt("m"), 1);
    KV::closeForTest();
}

// Run by SettingsFiles.AFullDiskIsReportedToTheCaller in a child on a tiny file system.
ZELVO_CHILD_TEST(SettingsFilesChild, SaveOnAFullDisk) {
    const QString dataDir = qEnvironmentVariable("ZELVO_FULL_DISK_DIR");
    ASSERT_FALSE(dataDir.isEmpty());
    AppPaths::overrideDataDir(dataDir);
    ASSERT_TRUE(KV::saveSysString("before", QString("kept")));
    {
        QFile filler(dataDir + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {}
    }
    testenv::LogCapture log;
    EXPECT_FALSE(KV::saveSysString("big", QString(20000, 'y')));
    EXPECT_TRUE(log.contains("no space left"));
    QFile::remove(dataDir + "/filler");
    KV::closeForTest();
    EXPECT_EQ(KV::getSysString("before"), "kept"); // the old file is whole
    EXPECT_FALSE(KV::containsKey("big"));
}

TEST(SettingsFiles, AFullDiskIsReportedToTheCaller) {
    const QString unshare = QStandardPaths::findExecutable("unshare");
    if (unshare.isEmpty() || geteuid() != 0) GTEST_SKIP() << "needs unshare and root for a tiny file system";
    testenv::ScopedDataDir dir;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZELVO_FULL_DISK_DIR", dir.path());
    env.insert("ZELVO_TEST_BINARY", QCoreApplication::applicationFilePath());
    env.insert(testenv::kChildTestVariable, "SettingsFilesChild.SaveOnAFullDisk");
    child.setProcessEnvironment(env);
    child.start(unshare, {"-m", "--propagation", "private", "sh", "-c",
                          "mount -t tmpfs -o size=64k tmpfs \"$ZELVO_FULL_DISK_DIR\" || exit 77; "
                          "exec \"$ZELVO_TEST_BINARY\" --gtest_filter=SettingsFilesChild.SaveOnAFullDisk"});
    ASSERT_TRUE(child.waitForFinished(60000));
    if (child.exitCode() == 77) GTEST_SKIP() << "no tmpfs: " << child.readAllStandardError().toStdString();
    const std::string out = child.readAllStandardOutput().toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out; // the child half ran
}

TEST(SettingsFiles, PrivateModesForTheFolderAndItsFiles) {
    QTemporaryDir parent;
    const QString data = parent.path() + "/data";
    AppPaths::overrideDataDir(data);
    KV::closeForTest();
    KV::saveSysInt("n", 1);
    Encrypt::aesEncrypt("x");
    DBProvider::db().close();
    DBProvider::db().database().exec("CREATE TABLE IF NOT EXISTS t(a)");
    EXPECT_EQ(modeOf(data), 0700u);
    for (const char* name : {"settings.json", "settings_key.json", "zelvoapp.db"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(modeOf(data + "/" + name), 0600u);
    }
    DBProvider::db().close();
    KV::closeForTest();

    // Looser modes left by an earlier release are narrowed when the folder is first used.
    for (const char* name : {"settings.json", "zelvoapp.db", "zelvoapp.db-wal"}) {
        QFile f(data + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.close();
        ::chmod(QFile::encodeName(f.fileName()).constData(), 0644);
    }
    ::chmod(QFile::encodeName(data).constData(), 0755);
    AppPaths::overrideDataDir(parent.path() + "/elsewhere");
    AppPaths::dataDir();
    AppPaths::overrideDataDir(data);
    AppPaths::dataDir();
    EXPECT_EQ(modeOf(data), 0700u);
    for (const char* name : {"settings.json", "zelvoapp.db", "zelvoapp.db-wal"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(modeOf(data + "/" + name), 0600u);
    }
    AppPaths::overrideDataDir(QString());
}
