#pragma once

#include <QtCore/QString>

#include <functional>

// Prepares the SQLite library once at start-up, before the database is opened.
class SqliteAdapter {
public:
    // Checks the library by opening and closing an in-memory database; false when that fails.
    static bool initDB();
};

// Tells whether the database file is damaged and replaces a damaged file by a new one.
class SqliteMalformedChecker {
public:
    // True only when reading fails because the file is damaged or is no database.
    static bool checkDBMalformed();

    struct RepairHooks {
        std::function<void()> resetSync; // stop a running sync and forget its pull bookkeeping
        std::function<void()> startSync; // pull everything again
    };
    struct RepairResult {
        bool ok = false;
        QString movedTo;  // where the damaged file was set aside
        int salvaged = 0; // unsynced bills carried over into the new file
        QString error;
    };
    // Sets the damaged file aside (it is never deleted), opens a new one, carries over every bill
    // that the server may not have yet, and starts a full sync.
    static RepairResult repairDBMalformed(const RepairHooks& hooks = {});
};
