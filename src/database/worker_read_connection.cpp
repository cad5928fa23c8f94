#include "database/worker_read_connection.h"

#include "utils/database/sqlite_db.h"

namespace worker_read_connection_impl {
thread_local zdb::Database* tCurrent = nullptr;
} // namespace worker_read_connection_impl

using namespace worker_read_connection_impl;

WorkerReadConnection::WorkerReadConnection(const QString& path) : _db(std::make_unique<zdb::Database>()) {
    _db->open(path, {.readOnly = true, .create = false});
    // As the shared connection: a new connection's first reads come from the mapped file.
    _db->exec(QStringLiteral("PRAGMA cache_size=-32768; PRAGMA temp_store=MEMORY; PRAGMA mmap_size=268435456"));
    _previous = tCurrent;
    tCurrent = _db.get();
}

WorkerReadConnection::~WorkerReadConnection() {
    tCurrent = _previous;
    _db->close();
}

zdb::Database* WorkerReadConnection::current() { return tCurrent; }
