/*
 * Recovers rows from the raw bytes of an SQLite file by decoding its b-tree pages, cells and
 * records directly. pagesOf settles the page size first, and the Pages it returns is what the page
 * readers work on. mapPages then notes which pages the stored tables, the indexes and the freelist
 * reach, and pageRows uses that map with the Shape from shapeOf to accept or refuse one leaf page.
 * A write-ahead log goes through readWal, and withFrames lays chosen frames of it over the file
 * image. Damaged input ends in an empty optional or a skipped item.
 */
#include "database/page_salvage.h"

#include "database/db_schema.h"

#include <QtCore/QRegularExpression>

#include <cstring>

namespace page_salvage {

namespace page_salvage_impl {

constexpr quint8 kInteriorIndex = 0x02;
constexpr quint8 kInteriorTable = 0x05;
constexpr quint8 kLeafIndex = 0x0A;
constexpr quint8 kLeafTable = 0x0D;
// No b-tree is deeper than this; a loop in damaged pointers ends here.
constexpr int kMaxDepth = 40;

// The casts to quint8 matter where char is signed: a byte of 0x80 or more would otherwise extend
// its sign over the higher bits.
quint32 be16(const char* p) { return quint32(quint8(p[0])) << 8 | quint8(p[1]); }
quint32 be32(const char* p) { return be16(p) << 16 | be16(p + 2); }

// A varint at p (at most end - p bytes); its length in *len, 0 when it runs past end.
quint64 varint(const char* p, const char* end, int* len) {
    quint64 v = 0;
    for (int i = 0; i < 9; ++i) {
        if (p + i >= end) {
            *len = 0;
            return 0;
        }
        // Seven bits per byte, highest first, and a clear top bit ends the number: 0x81 0x00 gives
        // 1, then 1 << 7 | 0 = 128, with length 2. A ninth byte gives all its eight bits, which
        // makes 8 * 7 + 8 = 64.
        const quint8 b = quint8(p[i]);
        if (i == 8) {
            v = (v << 8) | b;
            *len = 9;
            return v;
        }
        v = (v << 7) | (b & 0x7f);
        if (!(b & 0x80)) {
            *len = i + 1;
            return v;
        }
    }
    *len = 0;
    return 0;
}

// Body bytes taken by a column of this serial type, or -1 for the reserved types 10 and 11. From
// 12 on, even types are blobs and odd ones texts; the division drops the odd bit, so 22 and 23
// both mean (type - 12) / 2 = 5 bytes.
qint64 serialSize(quint64 type) {
    static const qint64 fixed[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
    if (type < 10) return fixed[type];
    if (type < 12) return -1;
    return qint64((type - 12) / 2);
}

// Header offset of a b-tree page: page 1 starts after the file header.
int headerAt(qint64 number) { return number == 1 ? 100 : 0; }

// The whole payload of a cell whose first bytes lie at p: local bytes, then the overflow chain.
std::optional<QByteArray> payload(const Pages& pages, const char* page, const char* p, quint64 size, bool tableLeaf) {
    const qint64 u = pages.usable;
    // x is the most a cell may keep on its own page and m the least once it spills over. With 4096
    // usable bytes, x is 4061 for a table leaf and 1002 for an index page, and m is 489 for both.
    const qint64 x = tableLeaf ? u - 35 : ((u - 12) * 64 / 255) - 23;
    const qint64 m = ((u - 12) * 32 / 255) - 23;
    // Turns away an absurd size from a damaged varint before it is cast to a signed number and
    // used for arithmetic.
    if (size > quint64(pages.bytes.size()) + quint64(u)) return std::nullopt;
    const qint64 total = qint64(size);
    qint64 local = total;
    if (total > x) {
        // Chosen so that the overflow pages are filled whole where possible. A table payload of
        // 5000 with u = 4096 gives k = 489 + 4511 % 4092 = 908, and the other 4092 bytes fill
        // exactly one overflow page.
        const qint64 k = m + ((total - m) % (u - 4));
        local = k <= x ? k : m;
    }
    const char* end = page + pages.usable;
    // A payload that spills needs four more bytes on the page, for the number of its first
    // overflow page.
    if (p + local > end || (local < total && p + local + 4 > end)) return std::nullopt;
    QByteArray out(p, int(local));
    if (local == total) return out;
    qint64 next = be32(p + local);
    // Each overflow page starts with the number of the next one, followed by up to u - 4 bytes of
    // payload. A chain that ends too soon reaches page 0, for which page() returns null, and the
    // hop limit stops one that runs longer than the file has pages.
    for (int hops = 0; out.size() < total; ++hops) {
        const char* o = pages.page(next);
        if (!o || hops > pages.count()) return std::nullopt;
        const qint64 take = std::min<qint64>(u - 4, total - out.size());
        out.append(o + 4, int(take));
        next = be32(o);
    }
    return out;
}

// The cells of a b-tree page: the start of each within the page; none for another page type.
std::optional<QList<const char*>> cellStarts(const Pages& pages, qint64 number, quint8* type) {
    const char* page = pages.page(number);
    if (!page) return std::nullopt;
    const int h = headerAt(number);
    *type = quint8(page[h]);
    if (*type != kInteriorIndex && *type != kInteriorTable && *type != kLeafIndex && *type != kLeafTable)
        return std::nullopt;
    const bool interior = *type == kInteriorIndex || *type == kInteriorTable;
    // Interior pages have four more header bytes, for the right-most child; the array of cell
    // offsets follows the header.
    const int headerSize = interior ? 12 : 8;
    const quint32 cells = be16(page + h + 3);
    if (h + headerSize + qint64(cells) * 2 > pages.usable) return std::nullopt;
    QList<const char*> out;
    out.reserve(cells);
    for (quint32 i = 0; i < cells; ++i) {
        const quint32 at = be16(page + h + headerSize + i * 2);
        // An offset into the header or past the usable bytes is dropped alone, so the other cells
        // of the page can still be read.
        if (at < quint32(h + headerSize) || at >= quint32(pages.usable)) continue;
        out << page + at;
    }
    return out;
}

} // namespace page_salvage_impl

using namespace page_salvage_impl;

const char* Pages::page(qint64 number) const {
    // count() rounds down, so a partial page at the end of a cut-off file cannot be reached and a
    // returned pointer has pageSize bytes behind it.
    if (pageSize <= 0 || number < 1 || number > count()) return nullptr;
    return bytes.constData() + (number - 1) * pageSize;
}

std::optional<Pages> pagesOf(QByteArray bytes) {
    // 512 is the smallest page size, and the header fields read below lie well within it.
    if (bytes.size() < 512) return std::nullopt;
    Pages out;
    // The header's two bytes cannot hold 65536, so the format writes that size as 1.
    const quint32 given = be16(bytes.constData() + 16);
    const int headerSize = given == 1 ? 65536 : int(given);
    QList<int> sizes;
    if (headerSize >= 512 && headerSize <= 65536 && (headerSize & (headerSize - 1)) == 0) sizes << headerSize;
    for (int s : {4096, 1024, 2048, 8192, 16384, 32768, 65536, 512})
        if (!sizes.contains(s)) sizes << s;
    // Must be read before bytes is moved away below. A value of 128 or more is taken as damage and
    // counts as no reserved bytes.
    const int reserved = quint8(bytes[20]) < 128 ? quint8(bytes[20]) : 0;
    out.bytes = std::move(bytes);
    for (int size : sizes) {
        out.pageSize = size;
        // The reserved count comes from the same header as the page size, so it is applied only
        // when that size is the one being tried.
        out.usable = size - (size == headerSize ? reserved : 0);
        quint8 type = 0;
        // Page 1 is the root of the schema table, so an index page there means that the size is
        // wrong.
        if (out.count() > 0 && cellStarts(out, 1, &type) && (type == kLeafTable || type == kInteriorTable)) return out;
    }
    // Nothing fits the first page: take the header's size (or the usual one) and read on.
    out.pageSize = sizes.first();
    out.usable = out.pageSize;
    return out;
}

std::optional<Record> decodeRecord(const char* data, qint64 size) {
    const char* end = data + size;
    int len = 0;
    const quint64 headerSize = varint(data, end, &len);
    // The header size includes its own varint, so it can be neither smaller than that varint nor
    // larger than the record.
    if (len == 0 || headerSize < quint64(len) || headerSize > quint64(size)) return std::nullopt;
    const char* h = data + len;
    const char* hend = data + headerSize;
    const char* body = hend;
    Record out;
    // Types are read from the header while body moves along the values. A header of 03 01 17 is
    // three bytes long and names a one-byte integer and a text of (23 - 12) / 2 = 5 bytes, so the
    // whole record must be 3 + 6 = 9 bytes.
    while (h < hend) {
        const quint64 type = varint(h, hend, &len);
        if (len == 0) return std::nullopt;
        h += len;
        const qint64 n = serialSize(type);
        if (n < 0 || body + n > end) return std::nullopt;
        if (type == 0) {
            out << Row(nullptr);
        } else if (type <= 6) {
            qint64 v = qint8(body[0]); // sign from the first byte
            for (qint64 i = 1; i < n; ++i)
                v = qint64(quint64(v) << 8 | quint8(body[i]));
            out << Row(v);
        } else if (type == 7) {
            quint64 bits = 0;
            for (int i = 0; i < 8; ++i)
                bits = bits << 8 | quint8(body[i]);
            double d = 0;
            std::memcpy(&d, &bits, sizeof d);
            out << Row(d);
        } else if (type == 8 || type == 9) {
            // These two types are the constants 0 and 1 and take no bytes in the body.
            out << Row(qint64(type - 8));
        } else {
            // Texts (and blobs, which no table of ours holds) as UTF-8.
            const QString text = QString::fromUtf8(body, int(n));
            // The way through QString replaces malformed byte sequences, so the JSON string is
            // valid UTF-8 even when the stored text is damaged.
            out << Row(text.toStdString());
        }
        body += n;
    }
    // Leftover bytes mean that header and body disagree. Asking for an exact fit also keeps stray
    // bytes from passing as a record.
    if (body != end) return std::nullopt;
    return out;
}

std::optional<QList<Cell>> tableLeafCells(const Pages& pages, qint64 number, int* broken) {
    quint8 type = 0;
    const auto starts = cellStarts(pages, number, &type);
    if (!starts || type != kLeafTable) return std::nullopt;
    const char* page = pages.page(number);
    const char* end = page + pages.usable;
    QList<Cell> out;
    int bad = 0;
    for (const char* p : *starts) {
        int a = 0, b = 0;
        const quint64 size = varint(p, end, &a);
        // The rowid follows the payload size. When the size cannot be read, b stays 0 and the cell
        // is counted as broken.
        const quint64 rowid = a ? varint(p + a, end, &b) : 0;
        if (!a || !b) {
            ++bad;
            continue;
        }
        const auto bytes = payload(pages, page, p + a + b, size, true);
        const auto record = bytes ? decodeRecord(bytes->constData(), bytes->size()) : std::nullopt;
        if (!record) {
            ++bad;
            continue;
        }
        out << Cell{qint64(rowid), *record};
    }
    // Written only for a page that is a table leaf; on the empty return above, the caller's number
    // is left as it was.
    if (broken) *broken = bad;
    return out;
}

namespace page_salvage_impl {

// Walks a b-tree from its root, calling visit(page, type, cells) on every page reached once.
template <class Visit>
void walk(const Pages& pages, qint64 root, Visit visit) {
    QSet<qint64> seen;
    // A stack rather than recursion, so pages come in neither key order nor page order, and
    // callers must not rely on the order of what they collect.
    QList<QPair<qint64, int>> todo{qMakePair(root, 0)};
    while (!todo.isEmpty()) {
        const auto [number, depth] = todo.takeLast();
        if (depth > kMaxDepth || seen.contains(number)) continue;
        quint8 type = 0;
        const auto starts = cellStarts(pages, number, &type);
        if (!starts) continue;
        // Marked only after the page has read as a b-tree page, so treePages never lists an
        // unreadable one.
        seen.insert(number);
        visit(number, type, *starts);
        if (type != kInteriorIndex && type != kInteriorTable) continue;
        const char* page = pages.page(number);
        // The right-most child is in the page header, the others in the first four bytes of each
        // cell; without this line the last subtree would be missed.
        todo.append(qMakePair(qint64(be32(page + headerAt(number) + 8)), depth + 1));
        for (const char* p : *starts) {
            if (p + 4 <= page + pages.usable) todo.append(qMakePair(qint64(be32(p)), depth + 1));
        }
    }
}

} // namespace page_salvage_impl

// Only child pointers are followed, so the overflow pages of long rows are not in the set.
QSet<qint64> treePages(const Pages& pages, qint64 root) {
    QSet<qint64> out;
    walk(pages, root, [&](qint64 number, quint8, const QList<const char*>&) { out.insert(number); });
    return out;
}

namespace page_salvage_impl {

void appendIndexRecords(const Pages& pages, qint64 number, quint8 type, const QList<const char*>& starts,
                        QList<Record>& out) {
    const char* page = pages.page(number);
    const char* end = page + pages.usable;
    for (const char* p : starts) {
        // Interior cells of an index hold a record of their own after the four-byte child number,
        // unlike those of a table, so both page types are read here.
        const char* q = type == kInteriorIndex ? p + 4 : p;
        int a = 0;
        const quint64 size = varint(q, end, &a);
        if (!a) continue;
        const auto bytes = payload(pages, page, q + a, size, false);
        if (!bytes) continue;
        if (auto r = decodeRecord(bytes->constData(), bytes->size())) out << *r;
    }
}

} // namespace page_salvage_impl

QList<Record> indexRecords(const Pages& pages, qint64 root) {
    QList<Record> out;
    walk(pages, root, [&](qint64 number, quint8 type, const QList<const char*>& starts) {
        if (type == kInteriorIndex || type == kLeafIndex) appendIndexRecords(pages, number, type, starts, out);
    });
    return out;
}

std::optional<QList<Record>> indexPageRecords(const Pages& pages, qint64 number) {
    quint8 type = 0;
    const auto starts = cellStarts(pages, number, &type);
    if (!starts || (type != kInteriorIndex && type != kLeafIndex)) return std::nullopt;
    QList<Record> out;
    appendIndexRecords(pages, number, type, *starts, out);
    return out;
}

QSet<qint64> freelistPages(const Pages& pages) {
    QSet<qint64> out;
    if (pages.bytes.size() < 100) return out;
    qint64 trunk = be32(pages.bytes.constData() + 32);
    // A trunk page holds the next trunk's number, a count and then that many leaf numbers. A trunk
    // seen before ends the loop, and a damaged count is cut off at the usable bytes: at 4096, no
    // more than 1022 numbers are read.
    for (int hops = 0; trunk != 0 && hops <= pages.count(); ++hops) {
        const char* t = pages.page(trunk);
        if (!t || out.contains(trunk)) break;
        out.insert(trunk);
        const quint32 n = be32(t + 4);
        for (quint32 i = 0; i < n && 8 + qint64(i) * 4 + 4 <= pages.usable; ++i)
            out.insert(be32(t + 8 + i * 4));
        trunk = be32(t);
    }
    return out;
}

QList<SchemaEntry> storedSchema(const Pages& pages) {
    QList<SchemaEntry> out;
    for (qint64 number : treePages(pages, 1)) {
        // Interior pages of the schema tree give none here and are passed over.
        const auto cells = tableLeafCells(pages, number);
        if (!cells) continue;
        for (const Cell& c : *cells) {
            // Type, name, table and root are required, while a missing fifth value only leaves sql
            // empty. A root that is no integer stays 0, and mapPages then ignores the entry.
            if (c.record.size() < 4) continue;
            auto text = [&](int i) {
                return c.record[i].is_string() ? QString::fromStdString(c.record[i].get<std::string>()) : QString();
            };
            SchemaEntry e{text(0), text(1), text(2), 0, c.record.size() > 4 ? text(4) : QString()};
            if (c.record[3].is_number_integer()) e.root = c.record[3].get<qint64>();
            out << e;
        }
    }
    return out;
}

std::optional<Shape> shapeOf(const QString& table) {
    const DbSchema::Table* t = DbSchema::table(table);
    if (!t) return std::nullopt;
    Shape s;
    s.table = table;
    static const QRegularExpression aliasRe(QStringLiteral("^INTEGER\\b.*\\bPRIMARY\\s+KEY\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (const DbSchema::Column& c : t->columns) {
        const QString d = c.declaration.toUpper();
        char kind = '*';
        // The first match wins, in the order of SQLite's own affinity rules: BIGINT gives 'i',
        // VARCHAR(20) gives 't', and a declaration with none of these words stays '*'.
        if (d.contains(QLatin1String("INT")))
            kind = 'i';
        else if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("TEXT")) ||
                 d.contains(QLatin1String("CLOB")))
            kind = 't';
        else if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("NUM")) ||
                 d.contains(QLatin1String("FLOA")) || d.contains(QLatin1String("DOUB")))
            kind = 'n';
        // Only the exact type INTEGER makes a primary key stand for the rowid; INT PRIMARY KEY is
        // an ordinary column. The size before the append is this column's index.
        if (aliasRe.match(c.declaration).hasMatch()) s.rowidAlias = int(s.columns.size());
        s.columns << c.name;
        s.kinds << kind;
        s.required << d.contains(QLatin1String("NOT NULL"));
    }
    // Half the columns, rounded up and at least one: 7 columns need 4 values, and 8 also need 4.
    s.minColumns = std::max(1, int(s.columns.size() + 1) / 2);
    return s;
}

std::optional<Row> rowOf(const Shape& shape, const Cell& cell) {
    const Record& r = cell.record;
    // A longer record cannot belong to this table. A shorter one is accepted down to minColumns,
    // and the columns it lacks are then absent from the row, not null.
    if (r.size() > shape.columns.size() || r.size() < shape.minColumns) return std::nullopt;
    Row row = Row::object();
    for (int i = 0; i < int(r.size()); ++i) {
        const Row& v = r[i];
        if (i == shape.rowidAlias) {
            // SQLite stores null in this column and keeps the value as the cell's rowid, so
            // anything else points to another table.
            if (!v.is_null()) return std::nullopt;
            row[shape.columns[i].toStdString()] = cell.rowid;
            continue;
        }
        if (v.is_null()) {
            if (shape.required[i]) return std::nullopt;
        } else {
            switch (shape.kinds[i]) {
            case 'i':
            // Both kinds accept integers and reals alike.
            case 'n':
                if (!v.is_number()) return std::nullopt;
                break;
            case 't':
                if (!v.is_string()) return std::nullopt;
                break;
            default: break;
            }
        }
        row[shape.columns[i].toStdString()] = v;
    }
    return row;
}

PageMap mapPages(const Pages& pages) {
    PageMap m;
    m.schema = storedSchema(pages);
    // The schema's own pages are entered first, so a damaged root pointing into them cannot claim
    // them for another table.
    for (qint64 p : treePages(pages, 1))
        m.tableOf.insert(p, QStringLiteral("sqlite_master"));
    for (const SchemaEntry& e : m.schema) {
        // Views and triggers have no b-tree and carry root 0, and page 1 is the schema itself.
        if (e.root < 2) continue;
        if (e.type == QLatin1String("index")) {
            m.inIndex.unite(treePages(pages, e.root));
        } else if (e.type == QLatin1String("table")) {
            for (qint64 p : treePages(pages, e.root))
                if (!m.tableOf.contains(p)) m.tableOf.insert(p, e.name);
        }
    }
    m.freed = freelistPages(pages);
    return m;
}

std::optional<QList<QPair<qint64, Row>>> pageRows(const Pages& pages, const PageMap& map, const Shape& shape,
                                                  qint64 number) {
    const auto owner = map.tableOf.constFind(number);
    // A page without a known owner passes, as those are the leaves cut off from their tree; its
    // cells then have to match the shape. Index pages need no test here because tableLeafCells
    // refuses their type.
    if ((owner != map.tableOf.constEnd() && *owner != shape.table) || map.freed.contains(number)) return std::nullopt;
    const auto cells = tableLeafCells(pages, number);
    if (!cells || cells->isEmpty()) return std::nullopt;
    QList<QPair<qint64, Row>> rows;
    rows.reserve(cells->size());
    for (const Cell& c : *cells) {
        auto row = rowOf(shape, c);
        if (!row) return std::nullopt; // a page of another table
        rows.append(qMakePair(c.rowid, std::move(*row)));
    }
    return rows;
}

namespace page_salvage_impl {

constexpr quint32 kWalMagic = 0x377f0682;

// The log's running checksum over `n` bytes (a multiple of 8) at p.
void walChecksum(const char* p, qint64 n, bool bigEndian, quint32& s0, quint32& s1) {
    for (qint64 i = 0; i + 8 <= n; i += 8) {
        quint32 a = 0, b = 0;
        if (bigEndian) {
            a = be32(p + i);
            b = be32(p + i + 4);
        } else {
            a = quint32(quint8(p[i])) | quint32(quint8(p[i + 1])) << 8 | quint32(quint8(p[i + 2])) << 16 |
                quint32(quint8(p[i + 3])) << 24;
            b = quint32(quint8(p[i + 4])) | quint32(quint8(p[i + 5])) << 8 | quint32(quint8(p[i + 6])) << 16 |
                quint32(quint8(p[i + 7])) << 24;
        }
        // The order matters, since the second sum uses the first one already updated. From 0 and
        // 0, the words 1 and 2 give 1 and 3; the same words again give 1 + 1 + 3 = 5 and 3 + 2 + 5
        // = 10.
        s0 += a + s1;
        s1 += b + s0;
    }
}

} // namespace page_salvage_impl

std::optional<Wal> readWal(const QByteArray& bytes) {
    if (bytes.size() < 32) return std::nullopt;
    const char* h = bytes.constData();
    const quint32 magic = be32(h);
    // The lowest bit only tells the byte order of the words in the checksum, so it is masked out
    // here.
    if ((magic & ~1u) != kWalMagic) return std::nullopt;
    const bool bigEndian = magic & 1;
    Wal w;
    w.pageSize = int(be32(h + 8));
    if (w.pageSize == 1) w.pageSize = 65536;
    if (w.pageSize < 512 || w.pageSize > 65536 || (w.pageSize & (w.pageSize - 1))) return std::nullopt;
    quint32 s0 = 0, s1 = 0;
    // These sums check the log's header and are also where the chain of the frames starts.
    walChecksum(h, 24, bigEndian, s0, s1);
    if (s0 != be32(h + 24) || s1 != be32(h + 28)) return std::nullopt; // SQLite ignores such a log
    const quint32 salt1 = be32(h + 16), salt2 = be32(h + 20);
    const qint64 frameSize = 24 + qint64(w.pageSize);
    bool valid = true;
    for (qint64 at = 32; at + frameSize <= bytes.size(); at += frameSize) {
        const char* f = h + at;
        Wal::Frame frame{be32(f), be32(f + 4), at + 24};
        const bool sameLog = be32(f + 8) == salt1 && be32(f + 12) == salt2;
        const int index = int(w.frames.size());
        // Added before any check, so the list may hold the bad frame and the one that ends the
        // loop; replayed and pastTear tell which frames count.
        w.frames << frame;
        if (valid) {
            // Worked out on copies, so that a failing frame leaves the sums of the valid chain
            // alone. The sums cover the page number, the commit size and the page, but not the
            // salts.
            quint32 t0 = s0, t1 = s1;
            walChecksum(f, 8, bigEndian, t0, t1);
            walChecksum(f + 24, w.pageSize, bigEndian, t0, t1);
            if (sameLog && frame.page != 0 && t0 == be32(f + 16) && t1 == be32(f + 20)) {
                s0 = t0;
                s1 = t1;
                // Moves only on a commit: with five valid frames and commits on the second and
                // fourth, it ends at 4.
                if (frame.commitSize) w.replayed = index + 1;
                continue;
            }
            valid = false;
            w.tear = index;
            // Past the tear the chain restarts from each frame's own stored sums.
            s0 = be32(f + 16);
            s1 = be32(f + 20);
            continue;
        }
        if (!sameLog || frame.page == 0) break; // an older generation of the log begins here
        quint32 t0 = s0, t1 = s1;
        walChecksum(f, 8, bigEndian, t0, t1);
        walChecksum(f + 24, w.pageSize, bigEndian, t0, t1);
        // The frame right after the tear cannot be checked against it; later ones can.
        const bool chained = t0 == be32(f + 16) && t1 == be32(f + 20);
        // With the tear at frame 3, frame 4 is taken even when its sums do not follow, but frame 5
        // must follow from those stored in frame 4.
        if (!chained && index != w.tear + 1) break;
        w.pastTear << index;
        s0 = be32(f + 16);
        s1 = be32(f + 20);
    }
    // A bad frame with nothing usable after it is just the end of the log, not a tear.
    if (w.pastTear.isEmpty()) w.tear = -1;
    return w;
}

// The wal bytes must be the ones info was read from, and the indexes must lie within info.frames.
// Later entries overwrite earlier copies of the same page, so frames should be in log order.
Pages withFrames(Pages pages, const QByteArray& wal, const Wal& info, const QList<int>& frames) {
    if (pages.pageSize <= 0) {
        pages.pageSize = info.pageSize;
        pages.usable = info.pageSize;
    }
    // Frames of another page size cannot be placed, so the image is returned unchanged.
    if (pages.pageSize != info.pageSize) return pages;
    for (int i : frames) {
        const Wal::Frame& f = info.frames[i];
        // With 10 pages in the image and 4 frames in the log, page 14 is still placed and page 15
        // is skipped.
        const qint64 at = (qint64(f.page) - 1) * pages.pageSize;
        // A page number past what a log of this size could ever have written is no page.
        if (f.page == 0 || f.page > quint32(std::max<qint64>(pages.count(), 0) + info.frames.size())) continue;
        if (at + pages.pageSize > pages.bytes.size()) pages.bytes.resize(at + pages.pageSize, '\0');
        std::memcpy(pages.bytes.data() + at, wal.constData() + f.offset, size_t(pages.pageSize));
    }
    return pages;
}

} // namespace page_salvage
