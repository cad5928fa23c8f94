#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <nlohmann/json.hpp>

#include <optional>

// Reads rows straight from the pages of an SQLite file, without SQLite: the last road of the
// repair when the b-tree above the leaves (a root or interior page, the stored schema) is
// damaged. Every bound is checked against the bytes given; nothing here trusts the file.
namespace page_salvage {

using Row = nlohmann::ordered_json;

// One SQLite record: the values of its columns (null, integer, real or text).
using Record = QList<Row>;

// Decodes a record (header and body); none when it does not decode whole.
std::optional<Record> decodeRecord(const char* data, qint64 size);

// The file's pages as SQLite lays them out.
struct Pages {
    QByteArray bytes;
    int pageSize = 0;
    int usable = 0; // page size less the reserved bytes at each page's end
    qint64 count() const { return pageSize > 0 ? bytes.size() / pageSize : 0; }
    // The page's bytes (numbered from 1), or null past the end.
    const char* page(qint64 number) const;
};

// The pages of a file image: the page size from its header, else the first usual size whose
// first page reads as a b-tree page. None when nothing fits.
std::optional<Pages> pagesOf(QByteArray bytes);

// One table cell of a leaf page: its rowid and record.
struct Cell {
    qint64 rowid = 0;
    Record record;
};

// The cells of a table-leaf page (type 0x0D), overflow chains followed; none when the page is
// not a table leaf. Cells that do not decode are left out and counted in `broken`.
std::optional<QList<Cell>> tableLeafCells(const Pages& pages, qint64 number, int* broken = nullptr);

// Every page reachable from a b-tree root (interior and leaf pages, table or index).
QSet<qint64> treePages(const Pages& pages, qint64 root);
// The records of an index b-tree: every cell of its interior and leaf pages that decodes.
QList<Record> indexRecords(const Pages& pages, qint64 root);
// The records of one index page (interior or leaf); none for another page type.
std::optional<QList<Record>> indexPageRecords(const Pages& pages, qint64 number);
// The pages on the freelist (trunks and leaves).
QSet<qint64> freelistPages(const Pages& pages);

// What the stored schema (the b-tree of page 1, read page by page) names: type, name, table and
// root page. Entries whose text is damaged keep what still reads.
struct SchemaEntry {
    QString type;
    QString name;
    QString table;
    qint64 root = 0;
    QString sql;
};
QList<SchemaEntry> storedSchema(const Pages& pages);

// What a table's rows look like, from the program's own table definitions.
struct Shape {
    QString table;
    QStringList columns;
    QList<char> kinds;    // 'i' integer, 't' text, 'n' number, '*' anything
    QList<bool> required; // NOT NULL
    int rowidAlias = -1;  // the INTEGER PRIMARY KEY column, stored as null in the record
    int minColumns = 0;   // records of older files may lack the columns added since
};
std::optional<Shape> shapeOf(const QString& table);

// The record as a row of the shape (rowid alias filled in), or none when it does not fit.
std::optional<Row> rowOf(const Shape& shape, const Cell& cell);

// Where each page of the file belongs, as far as the intact parts of its b-trees tell.
struct PageMap {
    QList<SchemaEntry> schema;
    QHash<qint64, QString> tableOf; // pages reached from a table's root
    QSet<qint64> inIndex;           // pages reached from an index's root
    QSet<qint64> freed;             // the freelist's pages
};
PageMap mapPages(const Pages& pages);

// The rows of a table-leaf page when every cell on it reads as a row of the shape and nothing
// ties the page to another table or the freelist; none otherwise. Rows come with their rowids.
std::optional<QList<QPair<qint64, Row>>> pageRows(const Pages& pages, const PageMap& map, const Shape& shape,
                                                  qint64 number);

// A write-ahead log, checked frame by frame as SQLite does (salts and the checksum chain).
struct Wal {
    struct Frame {
        quint32 page = 0;
        quint32 commitSize = 0; // non-zero on the last frame of a transaction
        qint64 offset = 0;      // of the page's bytes within the log
    };
    int pageSize = 0;
    QList<Frame> frames; // every frame whose header fits in the log
    int replayed = 0;    // frames SQLite replays: the valid prefix up to its last commit
    int tear = -1;       // the first frame that fails its check, when frames follow it
    QList<int> pastTear; // frames after the tear of the same log generation, in order
};
// None when the bytes are no write-ahead log.
std::optional<Wal> readWal(const QByteArray& bytes);

// The file image with the given frames of the log laid over its pages (grown as needed).
Pages withFrames(Pages pages, const QByteArray& wal, const Wal& info, const QList<int>& frames);

} // namespace page_salvage
