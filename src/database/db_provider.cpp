#include "database/db_provider.h"

#include "database/db_schema.h"
#include "database/log_checkpoints.h"
#include "database/sqlite_malformed_checker.h"
#include "database/wal_check.h"
#include "database/worker_read_connection.h"
#include "utils/app_paths.h"
#include "utils/database/sqlite_db.h"
#include "utils/log_categories.h"
#include "utils/session.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

DBProvider& DBProvider::db() {
    static DBProvider instance;
    return instance;
}

DBProvider::DBProvider() = default;
DBProvider::~DBProvider() = default;

QString DBProvider::loginUserId() { return Session::userId(); }

bool DBProvider::isOpen() const { return _db && _db->isOpen(); }

void DBProvider::close() {
    log_checkpoints::waitForRunning();
    if (_db) _db->close();
    _db.reset();
}

zdb::Database& DBProvider::database() {
    if (zdb::Database* own = WorkerReadConnection::current()) return *own;
    if (!_db) _db = openFile(getDataBaseFile());
    return *_db;
}

QString DBProvider::getDataBaseFile() {
    const QString path = AppPaths::dataFile(QString::fromLatin1(kFileName));
    if (QFileInfo::exists(path)) return path;
    const QString docs = AppPaths::documentsDir();
    if (docs.isEmpty()) return path;
    const QString old = QDir(docs).filePath(QString::fromLatin1(kFileName));
    if (!QFileInfo::exists(old)) return path;
    // Copy first and remove the old file only once the copy is complete.
    const QString partial = path + QStringLiteral(".moving");
    QFile::remove(partial);
    if (!QFile::copy(old, partial) || !QFile::rename(partial, path)) {
        qCWarning(lcDb) << "database: could not move the file from" << old;
        QFile::remove(partial);
        return path;
    }
    for (const char* suffix : {"-wal", "-shm"}) { // a file left open in WAL mode keeps its tail here
        const QString side = old + QLatin1String(suffix);
        if (QFileInfo::exists(side) && !QFile::copy(side, path + QLatin1String(suffix)))
            qCWarning(lcDb) << "database: could not move" << side;
    }
    if (!QFile::remove(old)) qCWarning(lcDb) << "database: could not remove the old file" << old;
    QFile::remove(old + QStringLiteral("-wal"));
    QFile::remove(old + QStringLiteral("-shm"));
    return path;
}

std::unique_ptr<zdb::Database> DBProvider::openFile(const QString& path) {
    // The library is checked before the first file is opened, not at start: the first frame
    // then touches none of SQLite.
    static const bool checked = SqliteAdapter::initDB();
    Q_UNUSED(checked);
    QElapsedTimer timer;
    timer.start();
    // Checked before SQLite replays the log: what a tear would drop is read back below.
    std::optional<wal_check::Finding> torn = wal_check::inspect(path);
    auto db = std::make_unique<zdb::Database>();
    db->open(path);
    // The first read that meets damage counts as the check's finding.
    db->setDamageListener([](const zdb::SqlError& e) { SqliteMalformedChecker::noteDamage(e); });
    try {
        db->exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        // Lists over many bills read the same pages again and again: keep them in memory. The file
        // is read through a mapping: a first read takes its pages from the system's file cache
        // without a copy into SQLite's own.
        db->exec(QStringLiteral("PRAGMA cache_size=-32768; PRAGMA temp_store=MEMORY; PRAGMA mmap_size=268435456"));
        log_checkpoints::install(*db, path);
        zdb::Transaction tx(*db, zdb::Transaction::Kind::Exclusive);
        const int version = db->userVersion();
        if (version == 0) {
            DbSchema::createAll(*db);
        } else if (version < DbSchema::kVersion) {
            DbSchema::upgrade(*db, version, DbSchema::kVersion, loginUserId());
        }
        // A file written by a newer version keeps its version and everything in it.
        if (version < DbSchema::kVersion) db->setUserVersion(DbSchema::kVersion);
        tx.commit();
    } catch (...) {
        log_checkpoints::waitForRunning();
        db->close();
        throw;
    }
    // One commit for all indexes: a new file would otherwise sync once per index. Deferred, so a
    // file that has them all takes no write lock; a failed index is skipped as before.
    try {
        zdb::Transaction tx(*db, zdb::Transaction::Kind::Deferred);
        DbSchema::ensureIndexes(*db);
        tx.commit();
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "database: the indexes could not be written:" << e.what();
    }
    if (torn) {
        try {
            zdb::Transaction tx(*db);
            torn->restored = wal_check::restore(*db, *torn);
            tx.commit();
            qCWarning(lcDb) << "database:" << torn->restored << "rows read back from past the tear of the log";
        } catch (const std::exception& e) {
            qCWarning(lcDb) << "database: rows past the tear of the log could not be written back:" << e.what();
        }
        wal_check::setLastFinding(std::move(torn));
    }
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        AppPaths::securePrivateFile(path + QLatin1String(suffix));
    qCInfo(lcDb) << "database: opened in" << timer.elapsed() << "ms";
    return db;
}
