/*
 * Recovers rows from log frames that follow a tear. inspect lays the frames over an image of the
 * database file in memory, reads the rows on the pages those frames touched and leaves the
 * database itself alone; it has to run before the open, which may replay and reset the log.
 * restore then takes the finding and an open connection and writes the rows that are missing or
 * differ. The last finding is held behind a mutex, so that one thread can set it and another take
 * it.
 */
#include "database/wal_check.h"

#include "database/page_salvage.h"
#include "utils/clock.h"
#include "utils/database/sqlite_db.h"
#include "utils/log_categories.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>

#include <mutex>

namespace wal_check {

namespace wal_check_impl {

// The tables whose rows may exist nowhere else.
const char* const kTables[] = {"user_bill", "bill_tags8", "saving_plan", "user_asset", "user_log"};

std::mutex& findingMutex() {
    static std::mutex m;
    return m;
}
// To be touched only while findingMutex() is held.
std::optional<Finding>& lastFinding() {
    static std::optional<Finding> f;
    return f;
}

// Appends -1, -2 and so on when a copy from the same second exists, because QFile::copy does not
// overwrite and would fail.
QString copyName(const QString& path) {
    const QString stamp = QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral("-wal.torn-") + stamp;
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral("-wal.torn-") + stamp + QLatin1Char('-') + QString::number(n);
    return target;
}

} // namespace wal_check_impl

using namespace wal_check_impl;

std::optional<Finding> inspect(const QString& path) {
    QFile walFile(path + QStringLiteral("-wal"));
    if (!walFile.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray wal = walFile.readAll();
    walFile.close();
    const auto info = page_salvage::readWal(wal);
    if (!info || info->tear < 0) return std::nullopt;
    // Only whole transactions past the tear: up to the last commit frame among them.
    QList<int> past;
    // An index into pastTear, not a frame number. Frames after the last commit belong to an
    // unfinished transaction and are left out: with pastTear 7, 8, 9 and the commit mark on 8,
    // `past` becomes 7, 8.
    int lastCommit = -1;
    for (int i = 0; i < info->pastTear.size(); ++i)
        if (info->frames[info->pastTear[i]].commitSize) lastCommit = i;
    for (int i = 0; i <= lastCommit; ++i)
        past << info->pastTear[i];
    if (past.isEmpty()) return std::nullopt;

    Finding f;
    f.copy = copyName(path);
    // A failed copy does not stop the recovery; the empty name then tells that no copy exists.
    if (!QFile::copy(walFile.fileName(), f.copy)) {
        qCWarning(lcDb) << "database: the log is torn and could not be copied aside to" << f.copy;
        f.copy.clear();
    }
    qCWarning(lcDb) << "database: the log is torn at frame" << info->tear << "of" << info->frames.size() << ";"
                    << past.size() << "committed frames follow it; a copy is kept as" << f.copy;

    QFile dbFile(path);
    QByteArray image;
    if (dbFile.open(QIODevice::ReadOnly)) image = dbFile.readAll();
    // Stays empty when the file cannot be read or split into pages, so the frames alone are used.
    page_salvage::Pages base;
    if (auto p = page_salvage::pagesOf(image)) base = std::move(*p);
    // Listed in log order, the replayed frames before those past the tear, so the newest form of a
    // page comes last.
    QList<int> frames;
    for (int i = 0; i < info->replayed; ++i)
        frames << i;
    frames << past;
    const page_salvage::Pages pages = page_salvage::withFrames(std::move(base), wal, *info, frames);
    const page_salvage::PageMap map = page_salvage::mapPages(pages);
    // Several frames may carry the same page; the set has its rows collected once.
    QSet<qint64> touched;
    for (int i : past)
        touched.insert(info->frames[i].page);
    for (const char* table : kTables) {
        const auto shape = page_salvage::shapeOf(QString::fromLatin1(table));
        if (!shape) continue;
        QList<nlohmann::ordered_json> rows;
        for (qint64 number : touched) {
            if (auto got = page_salvage::pageRows(pages, map, *shape, number)) {
                for (auto& [rowid, row] : *got)
                    rows.append(std::move(row));
            }
        }
        if (!rows.isEmpty()) f.rows.append(qMakePair(QString::fromLatin1(table), std::move(rows)));
    }
    return f;
}

// Opens no transaction itself, so a caller that needs all rows or none must hold one.
int restore(zdb::Database& db, const Finding& finding) {
    int written = 0;
    for (const auto& [table, rows] : finding.rows) {
        for (const nlohmann::ordered_json& row : rows) {
            QStringList columns;
            QStringList marks;
            QStringList same;
            QVariantList args;
            for (auto it = row.begin(); it != row.end(); ++it) {
                columns << QString::fromStdString(it.key());
                marks << QStringLiteral("?");
                // IS and not =, because NULL = NULL is not true in SQL: a row with a null column
                // would never be found and would be written again.
                same << QStringLiteral("%1 IS ?").arg(QString::fromStdString(it.key()));
                const auto& v = it.value();
                // Integers come before is_number(), which is true for them too; as a double, a
                // large 64-bit id would lose digits.
                if (v.is_null())
                    args << QVariant();
                else if (v.is_number_integer())
                    args << QVariant(v.get<qint64>());
                else if (v.is_number())
                    args << QVariant(v.get<double>());
                else
                    args << QVariant(QString::fromStdString(v.get<std::string>()));
            }
            // Column names come from the program's own table definitions, never from the file.
            if (!db.query(QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(table, same.join(QStringLiteral(" AND "))),
                          args)
                     .isEmpty())
                continue;
            // `args` fits both statements because conditions and columns were built in the same
            // order. REPLACE removes a row with the same key, so the form from the log wins.
            db.execute(QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
                           .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                       args);
            ++written;
        }
    }
    return written;
}

std::optional<Finding> takeLastFinding() {
    std::lock_guard lock(findingMutex());
    std::optional<Finding> f = std::move(lastFinding());
    // A moved-from optional still counts as set, so without the reset the next call would return
    // an emptied finding.
    lastFinding().reset();
    return f;
}

void setLastFinding(std::optional<Finding> finding) {
    std::lock_guard lock(findingMutex());
    lastFinding() = std::move(finding);
}

} // namespace wal_check
