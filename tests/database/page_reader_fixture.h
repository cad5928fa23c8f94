#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <gtest/gtest.h>

// A small page reader of the tests' own, the yardstick of the salvage tests: what an SQLite
// file's pages physically hold, counted without SQLite and without the program's reader.
namespace page_reader {

struct Reader {
    QByteArray file;
    qint64 pageSize = 0;

    quint8 byte(qsizetype at) const { return at < file.size() ? quint8(file[at]) : 0; }
    quint64 varint(qsizetype& at) const {
        quint64 v = 0;
        for (int i = 0; i < 9; ++i) {
            const quint8 b = byte(at++);
            if (i == 8) return (v << 8) | b;
            v = (v << 7) | (b & 0x7f);
            if (!(b & 0x80)) break;
        }
        return v;
    }
    qint64 pages() const { return file.size() / pageSize; }
    // The starts of the cells of a page of the given type (none for another type).
    QList<qsizetype> cells(qint64 page, quint8 type) const {
        const qsizetype base = (page - 1) * pageSize;
        const qsizetype head = base + (page == 1 ? 100 : 0);
        QList<qsizetype> out;
        if (byte(head) != type) return out;
        const int hsize = (type == 0x02 || type == 0x05) ? 12 : 8;
        const int n = byte(head + 3) << 8 | byte(head + 4);
        for (int i = 0; i < n; ++i)
            out << base + (byte(head + hsize + 2 * i) << 8 | byte(head + hsize + 1 + 2 * i));
        return out;
    }
    // Rowids of bill rows (24 columns, the first stored as null) on every table-leaf page.
    QSet<qint64> billRows() const {
        QSet<qint64> out;
        for (qint64 p = 1; p <= pages(); ++p) {
            for (qsizetype at : cells(p, 0x0d)) {
                varint(at);
                const qint64 rowid = qint64(varint(at));
                qsizetype h = at;
                const qsizetype end = at + qsizetype(varint(h));
                int columns = 0;
                bool firstNull = false;
                while (h < end) {
                    const quint64 t = varint(h);
                    if (columns++ == 0) firstNull = t == 0;
                }
                if (columns == 24 && firstNull) out << rowid;
            }
        }
        return out;
    }
    // The rowids (last value of each entry) on the given index pages.
    QSet<qint64> indexRowids(const QSet<qint64>& indexPages) const {
        QSet<qint64> out;
        for (qint64 p : indexPages) {
            if (p > pages()) continue;
            for (quint8 type : {quint8(0x0a), quint8(0x02)}) {
                for (qsizetype at : cells(p, type)) {
                    if (type == 0x02) at += 4;
                    varint(at);
                    qsizetype h = at;
                    const qsizetype end = at + qsizetype(varint(h));
                    qsizetype body = end;
                    quint64 last = 0;
                    qsizetype lastAt = 0;
                    while (h < end) {
                        const quint64 t = varint(h);
                        static const int fixed[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
                        const qsizetype n = t < 10 ? fixed[t] : qsizetype((t - 12) / 2);
                        last = t;
                        lastAt = body;
                        body += n;
                    }
                    if (last < 1 || last > 6) continue;
                    qint64 v = qint8(byte(lastAt));
                    static const int size[] = {0, 1, 2, 3, 4, 6, 8};
                    for (int i = 1; i < size[last]; ++i)
                        v = qint64(quint64(v) << 8 | byte(lastAt + i));
                    out << v;
                }
            }
        }
        return out;
    }
};

inline Reader readerOf(const QString& path, qint64 pageSize) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return {f.readAll(), pageSize};
}

} // namespace page_reader
