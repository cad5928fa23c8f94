#pragma once

#include <QtCore/QString>

#include <functional>

class QObject;
namespace zdb {
class SqlError;
}

// Prepares the SQLite library once at start-up, before the database is opened.
class SqliteAdapter {
public:
    // Checks the library by opening and closing an in-memory database; false when that fails.
    // DBProvider runs it once, before it opens the first file.
    static bool initDB();
};

// Tells whether the database file is damaged and replaces a damaged file by a new one.
class SqliteMalformedChecker {
public:
    // True when the file is damaged or is no database: it does not open, PRAGMA quick_check
    // finds a fault, or a query of the program's own connection has already met damage.
    // Runs quick_check here, on the calling thread.
    static bool checkDBMalformed();
    // The same, with quick_check on a worker thread over a connection of its own; `done` runs
    // on the thread of `context` unless the context is gone by then.
    static void checkDBMalformedAsync(QObject* context, std::function<void(bool damaged)> done);
    // quick_check of one file through its own read-only connection: true when it finds damage.
    static bool quickCheck(const QString& path);

    // The program's connection reports every error that shows damage here. The first one calls
    // the listener (queued on the main thread), so the repair can be offered at once.
    static void noteDamage(const zdb::SqlError& e);
    static bool damageSeen();
    static void setDamageListener(std::function<void()> listener);
    static void resetForTest();

    struct RepairHooks {
        std::function<void()> resetSync; // stop a running sync and forget its pull bookkeeping
        std::function<void()> startSync; // pull everything again
    };
    struct RepairResult {
        bool ok = false;
        QString movedTo;   // where the damaged file was set aside
        int salvaged = 0;  // unsynced bills carried over into the new file
        int lost = 0;      // rows the server may not have (of every table) that could not be read
        int billsLost = 0; // of them, unsynced bills (or bills of unknown state)
        int tags = 0;      // unsynced tags carried over
        int plans = 0;     // unsynced saving plans carried over
        int assets = 0;    // assets carried over
        int logs = 0;      // user log entries carried over
        QString error;
    };
    // Sets the damaged file aside (it is never deleted), opens a new one, carries over every bill,
    // tag and plan that the server may not have yet and the assets and log, reading the old file
    // in ranges of rows so that a damaged page loses only its own rows, then page by page for
    // what the b-tree no longer reaches, and starts a full sync. `lost` counts the rows the old
    // file's indexes list that no page holds any more.
    static RepairResult repairDBMalformed(const RepairHooks& hooks = {});
};
