#include "database/sqlite_malformed_checker.h"

#include "core/clock.h"
#include "core/database/sqlite_db.h"
#include "database/base_dao.h"
#include "database/db_provider.h"
#include "database/db_schema.h"

#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <sqlite3.h>

bool SqliteAdapter::initDB() {
    try {
        zdb::Database probe;
        probe.open(QStringLiteral(":memory:"));
        probe.exec(QStringLiteral("SELECT 1"));
        probe.close();
        qInfo() << "database: SQLite" << sqlite3_libversion();
        return true;
    } catch (const std::exception& e) {
        qCritical() << "database: SQLite is not usable:" << e.what();
        return false;
    }
}

bool SqliteMalformedChecker::checkDBMalformed() {
    try {
        TableAccess category(QStringLiteral("category"));
        category.listAllRaw({}, {}, {.limit = 1});
        return false;
    } catch (const zdb::SqlError& e) {
        qWarning() << "database: check failed:" << e.what() << "code" << e.code();
        return e.isCorruption();
    } catch (const std::exception& e) {
        qWarning() << "database: check failed:" << e.what();
        return false;
    }
}

namespace {

// Reads what can still be read of the bills that may not be on the server yet. Reading stops at
// the first damaged page; the rows read before it are kept.
QList<zdb::Row> salvageBills(const QString& path, bool everyBill) {
    QList<zdb::Row> rows;
    if (!QFileInfo::exists(path)) return rows;
    try {
        zdb::Database old;
        old.open(path, {.readOnly = true, .create = false});
        const QString sql = everyBill ? QStringLiteral("SELECT * FROM user_bill")
                                      : QStringLiteral("SELECT * FROM user_bill WHERE status IS NOT 1");
        zdb::Statement st = old.prepareUncached(sql);
        while (st.step())
            rows.append(st.row());
    } catch (const std::exception& e) {
        qWarning() << "database: salvage stopped after" << rows.size() << "bills:" << e.what();
    }
    return rows;
}

bool moveAside(const QString& path, QString& target, QString& error) {
    if (!QFileInfo::exists(path)) return true;
    const QString stamp = QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    target = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, target)) {
        error = QStringLiteral("could not move the damaged file aside");
        return false;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString side = path + QLatin1String(suffix);
        if (QFileInfo::exists(side) && !QFile::rename(side, target + QLatin1String(suffix))) QFile::remove(side);
    }
    return true;
}

int restore(const QList<zdb::Row>& salvaged) {
    if (salvaged.isEmpty()) return 0;
    QSet<std::string> known;
    for (const DbSchema::Column& c : DbSchema::table(QStringLiteral("user_bill"))->columns)
        known.insert(c.name.toStdString());
    QList<zdb::Row> rows;
    for (const zdb::Row& r : salvaged) {
        zdb::Row row = zdb::Row::object();
        for (auto it = r.begin(); it != r.end(); ++it) {
            if (known.contains(it.key())) row[it.key()] = it.value();
        }
        if (!row.contains("id") || !row["id"].is_number_integer()) continue;
        // A pending local deletion stays one; everything else is pushed again.
        const bool deleted =
            row.contains("status") && row["status"].is_number_integer() && row["status"].get<qint64>() == 0;
        row["status"] = deleted ? 0 : 2;
        if (!row.contains("money") || row["money"].is_null()) row["money"] = 0;
        rows.append(row);
    }
    TableAccess bills(QStringLiteral("user_bill"));
    bills.saveAllRows(rows);
    return int(rows.size());
}

} // namespace

SqliteMalformedChecker::RepairResult SqliteMalformedChecker::repairDBMalformed(const RepairHooks& hooks) {
    RepairResult result;
    if (hooks.resetSync) hooks.resetSync();
    DBProvider& provider = DBProvider::db();
    provider.close();
    const QString path = provider.getDataBaseFile();
    const bool signedIn = !DBProvider::loginUserId().isEmpty();
    const QList<zdb::Row> salvaged = salvageBills(path, !signedIn);

    if (!moveAside(path, result.movedTo, result.error)) {
        qCritical() << "database: repair stopped:" << result.error;
        return result;
    }
    qWarning() << "database: damaged file set aside as" << result.movedTo;
    try {
        provider.database();
        result.salvaged = restore(salvaged);
    } catch (const std::exception& e) {
        result.error = QString::fromUtf8(e.what());
        qCritical() << "database: repair could not open a new file:" << e.what();
        return result;
    }
    result.ok = true;
    qInfo() << "database: repaired," << result.salvaged << "unsynced bills carried over";
    if (hooks.startSync) hooks.startSync();
    return result;
}
