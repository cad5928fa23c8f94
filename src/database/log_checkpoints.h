#pragma once

#include <QtCore/QString>

namespace zdb {
class Database;
}

// The shared connection's checkpoints (the copy of the write-ahead log into the file) run on a
// thread of their own: a commit that leaves the log at kPages or more starts one and returns at
// once, instead of copying the log itself. One runs at a time; a commit while one runs starts none
// (the next large commit asks again).
namespace log_checkpoints {

inline constexpr int kPages = 1000; // SQLite's own threshold for its automatic checkpoint

// Replaces SQLite's automatic checkpoint of `db`, the connection to the file at `path`.
void install(zdb::Database& db, const QString& path);
// Waits for a running checkpoint: before the connection closes or the file is replaced.
void waitForRunning();
// Checkpoints finished since the process started.
int finished();

} // namespace log_checkpoints
