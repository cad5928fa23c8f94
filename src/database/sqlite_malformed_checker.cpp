#include "database/sqlite_malformed_checker.h"

#include "database/base_dao.h"
#include "database/db_provider.h"
#include "database/db_schema.h"
#include "database/page_salvage.h"
#include "utils/clock.h"
#include "utils/database/sqlite_db.h"
#include "utils/log_categories.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

bool SqliteAdapter::initDB() {
    try {
        zdb::Database probe;
        probe.open(QStringLiteral(":memory:"));
        probe.exec(QStringLiteral("SELECT 1"));
        probe.close();
        qCInfo(lcDb) << "database: SQLite" << sqlite3_libversion();
        return true;
    } catch (const std::exception& e) {
        qCCritical(lcDb) << "database: SQLite is not usable:" << e.what();
        return false;
    }
}

namespace sqlite_malformed_checker_impl {

std::atomic<bool>& damageFlag() {
    static std::atomic<bool> seen{false};
    return seen;
}

std::function<void()>& damageListener() {
    static std::function<void()> fn;
    return fn;
}

// One quick_check at a time; a check still running at exit is waited for.
struct Worker {
    std::mutex mutex;
    std::thread thread;
    ~Worker() {
        if (thread.joinable()) thread.join();
    }
};
Worker& worker() {
    static Worker w;
    return w;
}

// Opens the database through the provider: a damaged file fails here already (none when open).
std::optional<bool> openFailure() {
    try {
        DBProvider::db().database();
        return std::nullopt;
    } catch (const zdb::SqlError& e) {
        qCWarning(lcDb) << "database: check failed:" << e.what() << "code" << e.code();
        return e.isCorruption();
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "database: check failed:" << e.what();
        return false;
    }
}

// ---- salvage -------------------------------------------------------------------------------

using Keep = std::function<bool(const zdb::Row&)>;
constexpr qint64 kMinRowid = std::numeric_limits<qint64>::min();
constexpr qint64 kMaxRowid = std::numeric_limits<qint64>::max();
constexpr int kChunk = 256;

using Counts = std::function<bool(std::optional<qint64>)>;

struct Salvaged {
    QList<zdb::Row> rows;
    QSet<qint64> seen; // rowids read, kept or not
    int lost = 0;
    int fromPages = 0; // rows found only by reading the pages
};

// Takes the rowid column a query added off the row and notes it.
void noteRowid(zdb::Row& r, Salvaged& out) {
    auto it = r.find("zv_rowid");
    if (it == r.end()) return;
    if (it->is_number_integer()) out.seen.insert(it->get<qint64>());
    r.erase(it);
}

struct Candidate {
    qint64 rowid;
    std::optional<qint64> status;
};

// Names read from a damaged file go into SQL only when they are plain identifiers.
bool plainName(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

// The table's rowids as one of its indexes lists them (with the status where the index holds
// it), read from index pages alone; none when no index reads whole.
std::optional<std::vector<Candidate>> candidates(zdb::Database& db, const QString& table) {
    QList<zdb::Row> indexes;
    try {
        indexes = db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name=?"), {table});
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "database: salvage cannot list the indexes of" << table << e.what();
        return std::nullopt;
    }
    // Indexes holding the status first: they tell which lost rows were unsynced.
    QList<QPair<QString, bool>> order;
    for (const zdb::Row& r : indexes) {
        if (!r["name"].is_string()) continue;
        const QString name = QString::fromStdString(r["name"].get<std::string>());
        if (!plainName(name)) continue;
        bool hasStatus = false;
        try {
            for (const zdb::Row& c : db.query(QStringLiteral("PRAGMA index_info(%1)").arg(name)))
                hasStatus = hasStatus || (c["name"].is_string() && c["name"].get<std::string>() == "status");
        } catch (const std::exception&) {
            continue;
        }
        if (hasStatus)
            order.prepend({name, true});
        else
            order.append({name, false});
    }
    for (const auto& [name, hasStatus] : order) {
        try {
            const QString sql = QStringLiteral("SELECT rowid AS zv_rowid%1 FROM %2 INDEXED BY %3")
                                    .arg(hasStatus ? QStringLiteral(", status") : QString(), table, name);
            zdb::Statement st = db.prepareUncached(sql);
            std::vector<Candidate> out;
            while (st.step()) {
                Candidate c{st.int64(0), std::nullopt};
                if (hasStatus && !st.isNull(1)) c.status = st.int64(1);
                out.push_back(c);
            }
            std::sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) { return a.rowid < b.rowid; });
            return out;
        } catch (const std::exception& e) {
            qCWarning(lcDb) << "database: index" << name << "of" << table << "does not read whole:" << e.what();
        }
    }
    return std::nullopt;
}

// Every row with lo <= rowid <= hi, or none when a page on the way is damaged.
std::optional<QList<zdb::Row>> readRange(zdb::Database& db, const QString& table, qint64 lo, qint64 hi) {
    try {
        // A range scan reads one row past its end; a single row is looked up alone, so the last
        // row before a damaged page still reads.
        zdb::Statement st =
            lo == hi
                ? db.prepareUncached(QStringLiteral("SELECT rowid AS zv_rowid, * FROM %1 WHERE rowid = ?").arg(table))
                : db.prepareUncached(
                      QStringLiteral("SELECT rowid AS zv_rowid, * FROM %1 WHERE rowid BETWEEN ? AND ? ORDER BY rowid")
                          .arg(table));
        st.bind(1, lo);
        if (lo != hi) st.bind(2, hi);
        QList<zdb::Row> rows;
        while (st.step())
            rows.append(st.row());
        return rows;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Candidates [first, last] lie in the rowid range [lo, hi]; a range that fails is halved until
// single rows, so a damaged page loses only the rows on it.
void salvageSpan(zdb::Database& db, const QString& table, const std::vector<Candidate>& c, size_t first, size_t last,
                 qint64 lo, qint64 hi, const Keep& keep, const Counts& counts, Salvaged& out) {
    if (auto rows = readRange(db, table, lo, hi)) {
        for (zdb::Row& r : *rows) {
            noteRowid(r, out);
            if (keep(r)) out.rows.append(std::move(r));
        }
        return;
    }
    if (first == last) {
        if (lo != hi) {
            // Only this row then: the rest of the range holds nothing the index knows.
            salvageSpan(db, table, c, first, last, c[first].rowid, c[first].rowid, keep, counts, out);
            return;
        }
        if (counts(c[first].status)) ++out.lost;
        return;
    }
    const size_t mid = first + (last - first) / 2;
    salvageSpan(db, table, c, first, mid, lo, c[mid].rowid, keep, counts, out);
    salvageSpan(db, table, c, mid + 1, last, c[mid].rowid + 1, hi, keep, counts, out);
}

// Without a readable index: read onward in rowid order; past a damaged page, find the next
// readable rowid by doubling the step and halving back.
void salvageByScan(zdb::Database& db, const QString& table, const Keep& keep, Salvaged& out) {
    qint64 from = kMinRowid;
    auto readsFrom = [&](qint64 start) {
        try {
            zdb::Statement st = db.prepareUncached(
                QStringLiteral("SELECT rowid FROM %1 WHERE rowid >= ? ORDER BY rowid LIMIT 1").arg(table));
            st.bind(1, start);
            st.step();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    };
    for (int guard = 0; guard < 1'000'000; ++guard) {
        bool failed = false;
        int got = 0;
        try {
            zdb::Statement st = db.prepareUncached(
                QStringLiteral("SELECT rowid AS zv_rowid, * FROM %1 WHERE rowid >= ? ORDER BY rowid LIMIT %2")
                    .arg(table)
                    .arg(kChunk));
            st.bind(1, from);
            while (st.step()) {
                zdb::Row r = st.row();
                const qint64 rowid = r["zv_rowid"].get<qint64>();
                noteRowid(r, out);
                if (keep(r)) out.rows.append(std::move(r));
                ++got;
                if (rowid == kMaxRowid) return;
                from = rowid + 1;
            }
        } catch (const std::exception&) {
            failed = true;
        }
        if (!failed) {
            if (got < kChunk) return;
            continue;
        }
        // `from` cannot be read: find the first start beyond it that can.
        ++out.lost; // at least one row of unknown state
        qint64 step = 1;
        qint64 bad = from;
        qint64 good = 0;
        for (;;) {
            qint64 probe = 0;
            if (__builtin_add_overflow(bad, step, &probe)) return;
            if (readsFrom(probe)) {
                good = probe;
                break;
            }
            bad = probe;
            if (step > kMaxRowid / 2) return;
            step *= 2;
        }
        while (good - bad > 1) {
            const qint64 mid = bad + (good - bad) / 2;
            (readsFrom(mid) ? good : bad) = mid;
        }
        from = good;
    }
}

Salvaged salvageTable(zdb::Database& db, const QString& table, const Keep& keep, const Counts& counts) {
    Salvaged out;
    if (auto c = candidates(db, table)) {
        if (c->empty()) {
            salvageByScan(db, table, keep, out); // rows the index does not know, if any
            return out;
        }
        for (size_t first = 0; first < c->size(); first += kChunk) {
            const size_t last = std::min(c->size(), first + kChunk) - 1;
            const qint64 lo = first == 0 ? kMinRowid : (*c)[first].rowid;
            const qint64 hi = last + 1 == c->size() ? kMaxRowid : (*c)[last + 1].rowid - 1;
            salvageSpan(db, table, *c, first, last, lo, hi, keep, counts, out);
        }
    } else {
        salvageByScan(db, table, keep, out);
    }
    return out;
}

// A copy of a file whose header no longer names it a database, with a header made afresh, so
// that its pages can still be read. Tries the page size the header gives, then the usual ones.
std::optional<QString> withFreshHeader(const QString& path, const QTemporaryDir& tmp) {
    QFile src(path);
    if (!src.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray damaged = src.read(100);
    src.close();
    if (damaged.size() < 100) return std::nullopt;
    QList<int> sizes;
    const int given = (quint8(damaged[16]) << 8 | quint8(damaged[17])) == 1
                          ? 65536
                          : (quint8(damaged[16]) << 8 | quint8(damaged[17]));
    if (given >= 512 && given <= 65536 && (given & (given - 1)) == 0) sizes << given;
    for (int s : {4096, 1024, 2048, 8192, 16384, 32768, 65536, 512})
        if (!sizes.contains(s)) sizes << s;
    const bool hasWal = QFileInfo::exists(path + QStringLiteral("-wal"));
    for (int size : sizes) {
        const QString model = tmp.filePath(QStringLiteral("model-%1.db").arg(size));
        QByteArray header;
        try {
            zdb::Database m;
            m.open(model);
            m.exec(QStringLiteral("PRAGMA page_size=%1; CREATE TABLE t(a);").arg(size));
            m.close();
            QFile mf(model);
            if (!mf.open(QIODevice::ReadOnly)) continue;
            header = mf.read(100);
        } catch (const std::exception&) {
            continue;
        }
        if (header.size() < 100) continue;
        header[18] = header[19] = char(hasWal ? 2 : 1);
        for (int i = 28; i < 32; ++i) // the page count: taken from the file's size
            header[i] = 0;
        const QString copy = tmp.filePath(QStringLiteral("salvage-%1.db").arg(size));
        QFile::remove(copy);
        QFile::remove(copy + QStringLiteral("-wal"));
        if (!QFile::copy(path, copy)) return std::nullopt;
        if (hasWal) QFile::copy(path + QStringLiteral("-wal"), copy + QStringLiteral("-wal"));
        QFile cf(copy);
        if (!cf.open(QIODevice::ReadWrite)) continue;
        cf.write(header);
        cf.close();
        try {
            zdb::Database probe;
            probe.open(copy, {.readOnly = true, .create = false});
            probe.query(QStringLiteral("SELECT name FROM sqlite_master"));
            qCWarning(lcDb) << "database: header of the damaged file made afresh (page size" << size
                            << ") to salvage it";
            return copy;
        } catch (const std::exception&) {}
    }
    return std::nullopt;
}

// One table whose rows the server may not have yet.
struct TableSpec {
    QString table;
    const char* key;
    Keep keep;
    Counts counts;
    bool isBill = false;
};

struct Salvage {
    QList<TableSpec> specs;
    QList<Salvaged> tables; // in the order of specs
};

std::optional<qint64> statusOf(const zdb::Row& r) {
    auto it = r.find("status");
    if (it == r.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<qint64>();
}

QList<TableSpec> salvageSpecs(bool everything) {
    const Keep waiting = [everything](const zdb::Row& r) { return everything || statusOf(r) == 2; };
    const Counts waitingCounts = [everything](std::optional<qint64> s) { return everything || !s || *s == 2; };
    const Keep all = [](const zdb::Row&) { return true; };
    const Counts allCounts = [](std::optional<qint64>) { return true; };
    return {
        {QStringLiteral("user_bill"), "id", [everything](const zdb::Row& r) { return everything || statusOf(r) != 1; },
         [everything](std::optional<qint64> s) { return everything || s != 1; }, true},
        {QStringLiteral("bill_tags8"), "id", waiting, waitingCounts},
        {QStringLiteral("saving_plan"), "planid", waiting, waitingCounts},
        {QStringLiteral("user_asset"), "id", all, allCounts},
        {QStringLiteral("user_log"), "logid", all, allCounts},
    };
}

// The file as its pages stand, with the frames SQLite would replay from its log laid over them.
std::optional<page_salvage::Pages> pagesOfFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    auto pages = page_salvage::pagesOf(f.readAll());
    if (!pages) return std::nullopt;
    QFile walFile(path + QStringLiteral("-wal"));
    if (walFile.open(QIODevice::ReadOnly)) {
        const QByteArray wal = walFile.readAll();
        if (const auto info = page_salvage::readWal(wal)) {
            QList<int> replayed;
            for (int i = 0; i < info->replayed; ++i)
                replayed << i;
            pages = page_salvage::withFrames(std::move(*pages), wal, *info, replayed);
        }
    }
    return pages;
}

// The columns of an index from its CREATE INDEX text ("... ON t (a, b)"); empty when damaged.
QStringList indexColumns(const QString& sql) {
    static const QRegularExpression re(QStringLiteral("\\bON\\s+\"?\\w+\"?\\s*\\(([^)]*)\\)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(sql);
    if (!m.hasMatch()) return {};
    QStringList out;
    for (QString c : m.captured(1).split(QLatin1Char(',')))
        out << c.trimmed().section(QLatin1Char(' '), 0, 0).remove(QLatin1Char('"'));
    return out;
}

// The last road: every table-leaf page whose cells read as rows of the table gives the rows not
// read already; then the table's indexes, read page by page, tell the rows that are gone.
void salvagePages(const page_salvage::Pages& pages, const page_salvage::PageMap& map, const TableSpec& tableDef,
                  Salvaged& out) {
    const auto shape = page_salvage::shapeOf(tableDef.table);
    if (!shape) return;
    const int sqlLost = out.lost;
    int added = 0;
    for (qint64 number = 1; number <= pages.count(); ++number) {
        auto rows = page_salvage::pageRows(pages, map, *shape, number);
        if (!rows) continue;
        for (auto& [rowid, row] : *rows) {
            if (out.seen.contains(rowid)) continue;
            out.seen.insert(rowid);
            if (!tableDef.keep(row)) continue;
            out.rows.append(std::move(row));
            ++added;
        }
    }
    out.fromPages = added;

    // Rows an index lists but no page holds any more: the entries of the table's index trees,
    // and of index pages cut off from every tree whose entries fit one of the table's indexes.
    QHash<qint64, std::optional<qint64>> known;
    bool anyIndex = false;
    struct IndexShape {
        QList<char> kinds; // of the indexed columns, then the rowid
        qsizetype statusAt = -1;
    };
    QList<IndexShape> shapes;
    auto note = [&](const page_salvage::Record& r, qsizetype statusAt) {
        anyIndex = true;
        std::optional<qint64>& status = known[r.last().get<qint64>()];
        if (statusAt >= 0 && r[statusAt].is_number_integer()) status = r[statusAt].get<qint64>();
    };
    auto fits = [](const IndexShape& is, const page_salvage::Record& r) {
        if (r.size() != is.kinds.size() || !r.last().is_number_integer()) return false;
        for (qsizetype i = 0; i + 1 < r.size(); ++i) {
            const char k = is.kinds[i];
            if (r[i].is_null()) continue;
            if ((k == 'i' || k == 'n') && !r[i].is_number()) return false;
            if (k == 't' && !r[i].is_string()) return false;
        }
        return true;
    };
    for (const auto& e : map.schema) {
        if (e.type != QLatin1String("index") || e.table != tableDef.table || e.root < 2) continue;
        const QStringList columns = indexColumns(e.sql);
        IndexShape is;
        is.statusAt = columns.indexOf(QStringLiteral("status"));
        for (const QString& c : columns) {
            const qsizetype at = shape->columns.indexOf(c);
            is.kinds << (at >= 0 ? shape->kinds[at] : '*');
        }
        is.kinds << 'i';
        if (!columns.isEmpty()) shapes << is;
        for (const page_salvage::Record& r : page_salvage::indexRecords(pages, e.root)) {
            if (r.isEmpty() || !r.last().is_number_integer()) continue;
            if (!columns.isEmpty() && !fits(is, r)) continue;
            note(r, is.statusAt);
        }
    }
    for (qint64 number = 1; number <= pages.count() && !shapes.isEmpty(); ++number) {
        if (map.inIndex.contains(number) || map.tableOf.contains(number) || map.freed.contains(number)) continue;
        const auto records = page_salvage::indexPageRecords(pages, number);
        if (!records || records->isEmpty()) continue;
        for (const IndexShape& is : shapes) {
            if (!std::all_of(records->begin(), records->end(), [&](const auto& r) { return fits(is, r); })) continue;
            for (const page_salvage::Record& r : *records)
                note(r, is.statusAt);
            break;
        }
    }
    // What the reads through SQLite found unreadable and the pages did not give back counts too.
    out.lost = std::max(0, sqlLost - added);
    if (anyIndex) {
        int lost = 0;
        for (auto it = known.cbegin(); it != known.cend(); ++it)
            if (!out.seen.contains(it.key()) && tableDef.counts(it.value())) ++lost;
        out.lost = std::max(out.lost, lost);
    }
}

// Reads what can still be read of the rows the server may not have yet: every bill not known to
// be synced (every bill when nobody is signed in), the tags and plans waiting to be sent, the
// assets and the user log. Through SQLite first (a fresh header when the old one is damaged),
// then from the pages themselves, with the tables as the program defines them.
Salvage salvage(const QString& path, bool everything) {
    Salvage out;
    out.specs = salvageSpecs(everything);
    out.tables.resize(out.specs.size());
    if (!QFileInfo::exists(path)) return out;
    QTemporaryDir tmp;
    QString source = path;
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            zdb::Database old;
            old.open(source, {.readOnly = true, .create = false});
            old.query(QStringLiteral("SELECT name FROM sqlite_master"));
            for (int i = 0; i < out.specs.size(); ++i) {
                const TableSpec& tableDef = out.specs[i];
                try {
                    out.tables[i] = salvageTable(old, tableDef.table, tableDef.keep, tableDef.counts);
                } catch (const std::exception& e) {
                    qCWarning(lcDb) << "database: salvage cannot read" << tableDef.table << e.what();
                }
            }
            break;
        } catch (const zdb::SqlError& e) {
            qCWarning(lcDb) << "database: salvage cannot read" << source << e.what();
            if (attempt > 0 || !e.isCorruption() || !tmp.isValid()) break;
            const std::optional<QString> copy = withFreshHeader(path, tmp);
            if (!copy) break;
            source = *copy;
        } catch (const std::exception& e) {
            qCWarning(lcDb) << "database: salvage stopped:" << e.what();
            break;
        }
    }
    if (const auto pages = pagesOfFile(path)) {
        const page_salvage::PageMap map = page_salvage::mapPages(*pages);
        for (int i = 0; i < out.specs.size(); ++i) {
            salvagePages(*pages, map, out.specs[i], out.tables[i]);
            if (out.tables[i].fromPages > 0)
                qCWarning(lcDb) << "database:" << out.tables[i].fromPages << "rows of" << out.specs[i].table
                                << "read from the pages alone";
        }
    }
    return out;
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

// The rows as the new file's table takes them: unknown columns dropped, rows without their key
// left out. Bills are marked for pushing again (a pending deletion stays one).
int restore(const QString& table, const char* key, const QList<zdb::Row>& salvaged, bool isBill) {
    if (salvaged.isEmpty()) return 0;
    QSet<std::string> known;
    for (const DbSchema::Column& c : DbSchema::table(table)->columns)
        known.insert(c.name.toStdString());
    QList<zdb::Row> rows;
    for (const zdb::Row& r : salvaged) {
        zdb::Row row = zdb::Row::object();
        for (auto it = r.begin(); it != r.end(); ++it) {
            if (known.contains(it.key())) row[it.key()] = it.value();
        }
        if (!row.contains(key) || row[key].is_null()) continue;
        if (isBill) {
            if (!row[key].is_number_integer()) continue;
            const bool deleted =
                row.contains("status") && row["status"].is_number_integer() && row["status"].get<qint64>() == 0;
            row["status"] = deleted ? 0 : 2;
            if (!row.contains("money") || row["money"].is_null()) row["money"] = 0;
        }
        rows.append(row);
    }
    TableAccess(table, QString::fromLatin1(key)).saveAllRows(rows);
    return int(rows.size());
}

} // namespace sqlite_malformed_checker_impl

using namespace sqlite_malformed_checker_impl;

void SqliteMalformedChecker::noteDamage(const zdb::SqlError& e) {
    if (damageFlag().exchange(true)) return;
    qCWarning(lcDb) << "database: a read met a damaged file:" << e.what();
    if (damageListener() && QCoreApplication::instance())
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                if (damageListener()) damageListener()();
            },
            Qt::QueuedConnection);
}

bool SqliteMalformedChecker::damageSeen() { return damageFlag().load(); }

void SqliteMalformedChecker::setDamageListener(std::function<void()> listener) {
    damageListener() = std::move(listener);
}

void SqliteMalformedChecker::resetForTest() {
    damageFlag() = false;
    damageListener() = nullptr;
}

bool SqliteMalformedChecker::quickCheck(const QString& path) {
    if (!QFileInfo::exists(path)) return false;
    try {
        zdb::Database db;
        db.open(path, {.readOnly = true, .create = false});
        const QList<zdb::Row> rows = db.query(QStringLiteral("PRAGMA quick_check"));
        if (rows.isEmpty()) return true;
        const zdb::Row& first = rows.first();
        const bool ok = !first.empty() && first.begin().value() == "ok";
        if (!ok)
            qCWarning(lcDb).noquote() << "database: quick_check:" << QString::fromStdString(first.dump()).left(300);
        return !ok;
    } catch (const zdb::SqlError& e) {
        qCWarning(lcDb) << "database: quick_check failed:" << e.what() << "code" << e.code();
        return e.isCorruption();
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "database: quick_check failed:" << e.what();
        return false;
    }
}

bool SqliteMalformedChecker::checkDBMalformed() {
    if (damageSeen()) return true;
    if (auto failed = openFailure()) return *failed;
    return quickCheck(DBProvider::db().getDataBaseFile()) || damageSeen();
}

void SqliteMalformedChecker::checkDBMalformedAsync(QObject* context, std::function<void(bool)> done) {
    QPointer<QObject> ctx(context);
    auto finish = [ctx, done](bool damaged) {
        QMetaObject::invokeMethod(
            ctx ? ctx.data() : QCoreApplication::instance(),
            [ctx, done, damaged] {
                if (ctx) done(damaged || damageSeen());
            },
            Qt::QueuedConnection);
    };
    if (damageSeen()) return finish(true);
    if (auto failed = openFailure()) return finish(*failed);
    const QString path = DBProvider::db().getDataBaseFile();
    Worker& w = worker();
    std::lock_guard<std::mutex> lock(w.mutex);
    if (w.thread.joinable()) w.thread.join();
    w.thread = std::thread([path, finish] { finish(quickCheck(path)); });
}

SqliteMalformedChecker::RepairResult SqliteMalformedChecker::repairDBMalformed(const RepairHooks& hooks) {
    RepairResult result;
    if (hooks.resetSync) hooks.resetSync();
    DBProvider& provider = DBProvider::db();
    provider.close();
    const QString path = provider.getDataBaseFile();
    const bool signedIn = !DBProvider::loginUserId().isEmpty();
    const Salvage saved = salvage(path, !signedIn);

    if (!moveAside(path, result.movedTo, result.error)) {
        qCCritical(lcDb) << "database: repair stopped:" << result.error;
        return result;
    }
    qCWarning(lcDb) << "database: damaged file set aside as" << result.movedTo;
    try {
        provider.database();
        for (int i = 0; i < saved.specs.size(); ++i) {
            const TableSpec& tableDef = saved.specs[i];
            const int n = restore(tableDef.table, tableDef.key, saved.tables[i].rows, tableDef.isBill);
            result.lost += saved.tables[i].lost;
            if (tableDef.table == QLatin1String("user_bill")) {
                result.salvaged = n;
                result.billsLost = saved.tables[i].lost;
            } else if (tableDef.table == QLatin1String("bill_tags8")) {
                result.tags = n;
            } else if (tableDef.table == QLatin1String("saving_plan")) {
                result.plans = n;
            } else if (tableDef.table == QLatin1String("user_asset")) {
                result.assets = n;
            } else if (tableDef.table == QLatin1String("user_log")) {
                result.logs = n;
            }
        }
    } catch (const std::exception& e) {
        result.error = QString::fromUtf8(e.what());
        qCCritical(lcDb) << "database: repair could not open a new file:" << e.what();
        return result;
    }
    damageFlag() = false;
    result.ok = true;
    qCInfo(lcDb) << "database: repaired," << result.salvaged << "unsynced bills carried over," << result.billsLost
                 << "lost;" << result.tags << "tags," << result.plans << "plans," << result.assets << "assets and"
                 << result.logs << "log entries carried over;" << result.lost << "rows lost in all";
    if (hooks.startSync) hooks.startSync();
    return result;
}
