#include "database/log_checkpoints.h"

#include "utils/database/sqlite_db.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>
#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

namespace log_checkpoints {

namespace log_checkpoints_impl {

struct Worker {
    std::mutex mutex;
    std::thread thread;
    bool running = false; // under mutex
    std::atomic<int> finished{0};
    QString path; // of the connection the hook is installed on
    ~Worker() {
        if (thread.joinable()) thread.join();
    }
};

Worker& worker() {
    static Worker w;
    return w;
}

// A connection of its own for the copy: the shared one goes on writing meanwhile, and readers
// and writers never wait for a passive checkpoint.
void checkpoint(const QString& path) {
    try {
        zdb::Database db;
        db.open(path, {.create = false});
        // A connection finds the file's log at its first read; until then it has none to copy.
        db.exec(QStringLiteral("SELECT 1 FROM sqlite_master LIMIT 1"));
        int logPages = 0;
        int copied = 0;
        const int rc = sqlite3_wal_checkpoint_v2(db.handle(), "main", SQLITE_CHECKPOINT_PASSIVE, &logPages, &copied);
        if (rc != SQLITE_OK && rc != SQLITE_BUSY)
            qCWarning(lcDb) << "database: the log checkpoint failed:" << sqlite3_errstr(rc);
        db.close();
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "database: the log checkpoint could not open the file:" << e.what();
    }
}

void start() {
    Worker& w = worker();
    std::lock_guard lock(w.mutex);
    if (w.running) return;
    if (w.thread.joinable()) w.thread.join(); // the last one has finished
    w.running = true;
    w.thread = std::thread([path = w.path] {
        checkpoint(path);
        Worker& self = worker();
        std::lock_guard done(self.mutex);
        self.running = false;
        ++self.finished;
    });
}

int onCommit(void*, sqlite3*, const char* name, int pages) {
    if (pages >= kPages && std::strcmp(name, "main") == 0) start();
    return SQLITE_OK;
}

} // namespace log_checkpoints_impl

using namespace log_checkpoints_impl;

void install(zdb::Database& db, const QString& path) {
    waitForRunning();
    {
        std::lock_guard lock(worker().mutex);
        worker().path = path;
    }
    sqlite3_wal_hook(db.handle(), &onCommit, nullptr);
}

void waitForRunning() {
    Worker& w = worker();
    std::thread running;
    {
        std::lock_guard lock(w.mutex);
        running = std::move(w.thread);
    }
    if (running.joinable()) running.join();
}

int finished() { return worker().finished.load(); }

} // namespace log_checkpoints
