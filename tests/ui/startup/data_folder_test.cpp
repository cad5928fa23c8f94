/*
 * Starts the built program on a data folder it may not write to, and checks its exit code, its
 * output and that the folder stays as it was. The fixture writes the settings, notes their time
 * and takes the write permission away before the program runs. The other tests stay in this
 * process: one calls the folder check on a usable and an impossible path, the other reloads the
 * configuration with paths that give no readable file.
 */
#include "support/test_env.h"
#include "ui/startup/app_startup.h"
#include "utils/app_config.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace data_folder_test_impl {

// A data folder holding settings, made read-only; its parent lets anybody in.
struct ReadOnlyFolder {
    QTemporaryDir base;
    QString dir;
    QByteArray settings = R"({"theme_id":"dblack"})";
    QDateTime modified;

    // The settings are written before the folder goes to 0555, which would refuse an ordinary user
    // a new file. The base starts as 0700, so it is opened to 0755 for a program running under
    // another user id to pass through it.
    ReadOnlyFolder() {
        ::chmod(QFile::encodeName(base.path()).constData(), 0755);
        dir = base.path() + "/data";
        QDir().mkpath(dir);
        QFile f(dir + "/settings.json");
        f.open(QIODevice::WriteOnly);
        f.write(settings);
        f.close();
        ::chmod(QFile::encodeName(dir + "/settings.json").constData(), 0644);
        ::chmod(QFile::encodeName(dir).constData(), 0555);
        // chmod leaves the modification time alone, so this is the time of the write above, and a
        // later rewrite shows even when the bytes are the same.
        modified = QFileInfo(dir + "/settings.json").lastModified();
    }
    // Runs before `base` is destroyed: an ordinary user cannot delete the settings file while the
    // folder lacks write permission, and the temporary tree would stay behind.
    ~ReadOnlyFolder() { ::chmod(QFile::encodeName(dir).constData(), 0700); }

    QStringList entries() const { return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }
};

// The built program, as an ordinary user even when the tests run as root (who may write anywhere).
QProcess* startProgram(QProcess& p, const QString& dataDir, const QString& runtimeDir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ZELVO_STARTUP_PROBE", "1");
    env.insert("ZELVO_DATA_DIR", dataDir);
    env.insert("XDG_RUNTIME_DIR", runtimeDir);
    env.insert("HOME", runtimeDir);
    p.setProcessEnvironment(env);
    // Id 65534 owns none of these folders and gets in through the bits for others: 0755 on the
    // base, 0555 on the data folder. Without root, the tests' own user is held back by the owner
    // bits of the same 0555.
    if (::geteuid() == 0)
        p.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", ZELVO_APP_PATH});
    else
        p.start(ZELVO_APP_PATH, {});
    return &p;
}

} // namespace data_folder_test_impl

using namespace data_folder_test_impl;

TEST(DataFolder, AReadOnlyFolderIsNamedInADialogAndNothingInItIsTouched) {
    ReadOnlyFolder folder;
    // Serves as home and runtime folder of a program that may have another user id, so it is
    // opened to every user.
    QTemporaryDir runtime;
    ::chmod(QFile::encodeName(runtime.path()).constData(), 01777);
    const QStringList before = folder.entries();
    QProcess p;
    startProgram(p, folder.dir, runtime.path());
    // The program has to end by itself; a dialog that waited for a click would run into this
    // limit.
    ASSERT_TRUE(p.waitForFinished(60000)) << "the program did not end";
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(out.contains("data folder dialog:")) << out.toStdString() << err.toStdString();
    EXPECT_TRUE(out.contains(QDir::toNativeSeparators(folder.dir))) << out.toStdString();
    EXPECT_FALSE(out.contains("first frame after")) << "no window behind the dialog";
    EXPECT_TRUE(err.contains(folder.dir)) << "the log names it too";

    EXPECT_EQ(folder.entries(), before);
    QFile f(folder.dir + "/settings.json");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), folder.settings);
    EXPECT_EQ(QFileInfo(f).lastModified(), folder.modified);
    EXPECT_EQ(QFileInfo(folder.dir).permissions() & QFileDevice::WriteOwner, 0) << "still read-only";
}

TEST(DataFolder, AWritableFolderPassesTheCheckAndKeepsNoProbeFile) {
    QTemporaryDir dir;
    // An empty optional means no problem. The listing after it includes hidden entries, so a
    // leftover dot file would show as well.
    EXPECT_EQ(app_startup::dataFolderProblem(dir.path()), std::nullopt);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    // A folder that cannot be made (its parent is a file).
    QFile file(dir.path() + "/file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A plain file stands where a folder is needed, so this fails for root too, which a permission
    // bit would not ensure.
    EXPECT_TRUE(app_startup::dataFolderProblem(dir.path() + "/file/data"));
}

TEST(DataFolder, AConfigurationFileThatCannotBeReadIsLogged) {
    const QByteArray kept = qgetenv("ZELVO_CONFIG");
    QTemporaryDir dir;
    // The second path is the folder itself: it exists but cannot be opened as a file, so it must
    // get the other message.
    struct Case {
        QString path;
        const char* line;
    } cases[] = {{dir.path() + "/missing.json", "ZELVO_CONFIG names a file that does not exist"},
                 {dir.path(), "ZELVO_CONFIG names a file that cannot be read"}};
    for (const Case& c : cases) {
        qputenv("ZELVO_CONFIG", QFile::encodeName(c.path));
        // A new capture for each case, begun just before the reload, so a line from the first case
        // cannot satisfy the second.
        testenv::LogCapture log;
        AppConfig::reload();
        EXPECT_TRUE(log.contains(c.line)) << log.lines().join("\n").toStdString();
        EXPECT_TRUE(log.contains(c.path)) << log.lines().join("\n").toStdString();
        EXPECT_EQ(AppConfig::string("api.host_cn"), "https://api-cn.zelvo.invalid") << "the built-in hosts";
    }
    if (kept.isNull())
        qunsetenv("ZELVO_CONFIG");
    else
        qputenv("ZELVO_CONFIG", kept);
    // The configuration is shared by the process, so it is read again under the restored variable
    // for the tests that follow.
    AppConfig::reload();
}
