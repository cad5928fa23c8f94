#pragma once

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <nlohmann/json.hpp>

#include <optional>

namespace zdb {
class Database;
}

// SQLite replays a write-ahead log only up to its first frame that fails the checksum chain;
// committed frames after such a tear are dropped without a word. Before the database opens, the
// log is checked here; the rows on the pages of the frames past a tear are read back.
namespace wal_check {

struct Finding {
    QString copy; // where a copy of the torn log was kept
    // Rows of the tables that hold unsynced data, as the frames past the tear left them.
    QList<QPair<QString, QList<nlohmann::ordered_json>>> rows;
    int restored = 0; // rows written back into the database
};

// Checks the log of the database file `path`; none when there is no log or it is whole (or
// nothing past its tear holds a committed page). A torn log is copied beside the file first.
std::optional<Finding> inspect(const QString& path);

// Writes the finding's rows that the database lacks or holds in another form into `db`;
// returns how many.
int restore(zdb::Database& db, const Finding& finding);

// The last torn log found at open, until taken (the UI tells the user once).
std::optional<Finding> takeLastFinding();
void setLastFinding(std::optional<Finding> finding);

} // namespace wal_check
