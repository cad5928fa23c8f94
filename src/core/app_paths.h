#pragma once

#include <QtCore/QString>

// Folders of this installation. ZELVO_DATA_DIR overrides the application data folder
// (tests and scripts/run use it); otherwise the platform's application data location.
class AppPaths {
public:
    static QString dataDir(); // created on first use
    static QString documentsDir();
    static QString tempDir();
    static QString dataFile(const QString& name) { return dataDir() + "/" + name; }

    // Tests point the data folder somewhere else; an empty text restores the default.
    static void overrideDataDir(const QString& dir);
    // Goes up by one whenever the data folder is moved; stores that keep files there reopen.
    static int generation();
};
