/*
 * Resolves the data, documents and temporary folders, and counts moves of the data folder so that
 * dependent stores can notice them.
 */
#include "core/app_paths.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>

namespace {
QString& overridden() {
    static QString dir;
    return dir;
}
int g_generation = 0;
} // namespace

// Each fallback applies when the text is still empty. The folder is created at every call, so one
// deleted while running comes back.
QString AppPaths::dataDir() {
    QString dir = overridden();
    if (dir.isEmpty()) dir = qEnvironmentVariable("ZELVO_DATA_DIR");
    if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty()) dir = QDir::homePath() + "/.zelvo";
    QDir().mkpath(dir);
    return dir;
}

QString AppPaths::documentsDir() {
    QString env = qEnvironmentVariable("ZELVO_DOCUMENTS_DIR");
    if (!env.isEmpty()) return env;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString AppPaths::tempDir() { return QDir::tempPath(); }

void AppPaths::overrideDataDir(const QString& dir) {
    overridden() = dir;
    ++g_generation;
}

int AppPaths::generation() { return g_generation; }
