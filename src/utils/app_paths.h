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
    static QString tempDir();
    static QString dataFile(const QString& name) { return dataDir() + "/" + name; }

    // Tests point the data folder somewhere else; an empty text restores the default.
    static void overrideDataDir(const QString& dir);
    // Goes up by one whenever the data folder is moved; stores that keep files there reopen.
    static int generation();
};
