#pragma once

#include <QtCore/QString>

#include <memory>

namespace zdb {
class Database;
}

// A read-only connection of a worker thread's own to the database file. While one lives on a
// thread, every DAO called on that thread reads through it instead of the shared connection, so
// a long read leaves the window free. Made and dropped on the same thread.
class WorkerReadConnection {
public:
    // Throws zdb::SqlError when the file cannot be opened.
    explicit WorkerReadConnection(const QString& path);
    ~WorkerReadConnection();
    WorkerReadConnection(const WorkerReadConnection&) = delete;
    WorkerReadConnection& operator=(const WorkerReadConnection&) = delete;

    // The calling thread's connection, or none.
    static zdb::Database* current();

private:
    std::unique_ptr<zdb::Database> _db;
    zdb::Database* _previous = nullptr;
};
