/*
 * Finds the program's folders and narrows the permissions of its private files. dataDir() picks
 * the folder, creates it when missing and runs secure() on it when it differs from the one secured
 * last. privateTempDir() builds on that through ensureOwnFolder(). The override, the last secured
 * folder and the generation counter are shared by the whole process.
 */
#include "utils/app_paths.h"
#include "utils/clock.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <sys/stat.h>

namespace app_paths_impl {
QString& overridden() {
    static QString dir;
    return dir;
}
int g_generation = 0;
QString& securedDir() {
    static QString dir;
    return dir;
}
} // namespace app_paths_impl

using namespace app_paths_impl;

namespace app_paths_impl {

// Narrows a file or folder to `mode` when it grants anything more; logs a failure.
void tighten(const QString& path, mode_t mode) {
    const QByteArray p = QFile::encodeName(path);
    struct stat st {};
    // Links are left alone, because chmod follows them and would change the target instead.
    if (::lstat(p.constData(), &st) != 0 || S_ISLNK(st.st_mode)) return;
    // For mode 0700, a folder at 0755 has the extra bits 0055 and is narrowed to 0700; one at 0500
    // has none and is left as it is.
    if ((st.st_mode & 07777 & ~mode) == 0) return;
    // Only takes bits away: a folder the user made read-only stays read-only.
    if (::chmod(p.constData(), st.st_mode & 07777 & mode) != 0)
        qCWarning(lcCore) << "cannot narrow the mode of" << path;
}

} // namespace app_paths_impl

using namespace app_paths_impl;

void AppPaths::secure(const QString& dir) {
    app_paths_impl::tighten(dir, 0700);
    const QDir d(dir);
    for (const QString& name : d.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        // Prefixes also take in files that sit beside the main one, such as "zelvoapp.db-wal".
        // Subfolders are not entered.
        if (name.startsWith(QLatin1String("settings")) || name.startsWith(QLatin1String("zelvoapp.db")) ||
            name == QLatin1String("zelvo_config.json"))
            app_paths_impl::tighten(d.filePath(name), 0600);
    }
}

void AppPaths::securePrivateFile(const QString& path) { app_paths_impl::tighten(path, 0600); }

QString AppPaths::dataDir() {
    // The first source that is not empty wins: override, environment variable, platform location,
    // then a folder in the home directory.
    QString dir = overridden();
    if (dir.isEmpty()) dir = qEnvironmentVariable("ZELVO_DATA_DIR");
    if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty()) dir = QDir::homePath() + "/.zelvo";
    // Settings, the key and the database are the user's alone: the folder is 0700, the files
    // 0600, also when an earlier release left them looser.
    if (!QFileInfo::exists(dir)) {
        // mkdir makes the folder private from the start but creates a single level; when a parent
        // is missing, mkpath builds the chain and tighten() narrows the last folder.
        if (::mkdir(QFile::encodeName(dir).constData(), 0700) != 0) QDir().mkpath(dir);
        app_paths_impl::tighten(dir, 0700);
    }
    // Saves a directory scan on each call. Files created later are not covered by this pass;
    // securePrivateFile() handles one by path.
    if (securedDir() != dir) {
        secure(dir);
        securedDir() = dir;
    }
    return dir;
}

QString AppPaths::documentsDir() {
    QString env = qEnvironmentVariable("ZELVO_DOCUMENTS_DIR");
    if (!env.isEmpty()) return env;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

bool AppPaths::ensureOwnFolder(const QString& path) {
    const QByteArray p = QFile::encodeName(path);
    struct stat st {};
    // lstat does not follow links, so a link to a folder is not taken for a folder and is moved
    // aside below.
    if (::lstat(p.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            app_paths_impl::tighten(path, 0700);
            return true;
        }
        // The time in milliseconds sets this name apart from earlier ones, and the old entry is
        // kept rather than deleted.
        const QString aside = path + QStringLiteral(".bad-") + QString::number(Clock::nowMs());
        if (::rename(p.constData(), QFile::encodeName(aside).constData()) != 0) {
            qCCritical(lcCore) << "not a folder and cannot be moved aside:" << path;
            return false;
        }
        qCCritical(lcCore) << "not a real folder, moved aside to" << aside;
    }
    // A failed mkdir is tolerated if something now exists at the path, for instance when another
    // process made it first; the last check decides whether it is a folder.
    if (::mkdir(p.constData(), 0700) != 0 && ::lstat(p.constData(), &st) != 0) {
        qCWarning(lcCore) << "cannot make the folder" << path;
        return false;
    }
    return ::lstat(p.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QString AppPaths::privateTempDir() {
    const QString dir = dataDir() + QStringLiteral("/tmp");
    // Callers must check for an empty result before joining a file name to it.
    return ensureOwnFolder(dir) ? dir : QString();
}

void AppPaths::overrideDataDir(const QString& dir) {
    overridden() = dir;
    // Code that holds a resolved path can compare generation() to see that the override was set
    // again. An empty dir removes the override; a change of ZELVO_DATA_DIR is not counted.
    ++g_generation;
}

int AppPaths::generation() { return g_generation; }
