#pragma once

#include <QtCore/QString>

// Folders of this installation. ZELVO_DATA_DIR overrides the application data folder
// (tests and scripts/run use it); otherwise the platform's application data location.
class AppPaths {
public:
    // Created on first use (mode 0700); on the first use of a folder its mode and those of the
    // settings, key and database files in it are narrowed to 0700 / 0600.
    static QString dataDir();
    static void secure(const QString& dir);
    static void securePrivateFile(const QString& path); // 0600 when looser
    static QString documentsDir();
    // "tmp" of the data folder (mode 0700): temporary files of this user alone. Empty when it
    // cannot be made.
    static QString privateTempDir();
    // Makes `path` a real folder of mode 0700: something else there (a symbolic link, a file) is
    // renamed aside to "<path>.bad-<ms>" and logged, never followed. False when no folder can be
    // made.
    static bool ensureOwnFolder(const QString& path);
    static QString dataFile(const QString& name) { return dataDir() + "/" + name; }

    // Tests point the data folder somewhere else; an empty text restores the default.
    static void overrideDataDir(const QString& dir);
    // Goes up by one whenever the data folder is moved; stores that keep files there reopen.
    static int generation();
};
