#pragma once

#include "bean/bill.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

// Writes the bills of an export into a file.
template <typename T>
class IExporter {
public:
    virtual ~IExporter() = default;
    // True when the whole file was written; a failed write throws.
    virtual QCoro::Task<bool> startExport(T data) = 0;
};

class BaseExporter : public IExporter<QList<Bill>> {
public:
    explicit BaseExporter(QString file) : _file(std::move(file)) {}
    const QString& file() const { return _file; }

    // Writes the UTF-8 text through a temporary file that replaces the target only once the whole
    // text is on disk, so a failed write leaves an existing file as it was and no cut file.
    // Throws std::runtime_error on any failure.
    void save2File(const QByteArray& utf8) const;

private:
    QString _file;
};

// What a row needs to know beyond the bill; the signed-in user's values by default.
struct CsvContext {
    QString baseCurrency = QStringLiteral("CNY");
    QString loginUserId;
    std::optional<QString> loginUserName;
    bool chinese = false;
    static CsvContext current();
};

class CsvSpool;

class CsvExporter : public BaseExporter {
public:
    CsvExporter(QString file, CsvContext context) : BaseExporter(std::move(file)), _ctx(std::move(context)) {}
    explicit CsvExporter(QString file) : CsvExporter(std::move(file), CsvContext::current()) {}

    // Builds and writes the file on a worker thread, which also frees the bills; a failed write
    // ends the task with std::runtime_error.
    QCoro::Task<bool> startExport(QList<Bill> bills) override;
    // The spooled rows written to the file on a worker, with the share done as setProgress gives.
    QCoro::Task<bool> startExport(std::shared_ptr<CsvSpool> spool);
    // One bill's row as written, without the line break before it.
    QByteArray rowOf(const Bill& bill) const;
    // The same row appended to out.
    void appendRow(const Bill& bill, QByteArray& out) const;
    // The whole file's bytes: the byte-order mark, the header and one row per bill.
    QByteArray buildFile(const QList<Bill>& bills) const;
    QByteArray buildFile(const QList<Bill>& bills, const std::function<void(double)>& progress) const;
    // On the calling thread, while startExport runs: the share of rows built so far (0..1).
    void setProgress(std::function<void(double)> fn) { _progress = std::move(fn); }

    static QStringList getCsvTitle();
    // 18 values; the amount (column 6) is a double.
    QVariantList parseData(const Bill& bill) const;

    static QString wrapBillId(qint64 id);
    static QString getSourceBillId(const Bill& bill);
    QString parseUserName(const Bill& bill) const;
    static QString parseBillFlag(const CowOptional<BillExtra>& extra, bool chinese);
    static QString parseTags(const std::optional<QList<Tag>>& tags);
    static QString parseRealImageUrls(const std::optional<QStringList>& images);

    // The localised name of a bill type code.
    static QString typeName(int type);
    // Shortest text that reads back as the same double: plain with at least one decimal from 1e-6
    // to below 1e21, else the exponent form ("1e+21", "1e-7").
    static QString formatNumber(double value);
    // One field as written: quoted (inner quotes doubled) when it holds , " CR or LF.
    static QString quoteField(const QString& text);
    // A text a spreadsheet would run as a formula gets a leading apostrophe.
    static QString guardFormula(const QString& text);
    static QString formatTime(qint64 seconds);

private:
    // Runs work on a worker, handing it a setter of its share done (0..1) that reaches the progress
    // callback on this thread; what work holds is freed on the worker. Throws work's error here.
    QCoro::Task<bool> runOnWorker(std::function<void(const std::function<void(double)>& share)> work);

    CsvContext _ctx;
    std::function<void(double)> _progress;
};

// An export written while its bills are read: each bill's row goes to a temporary file as it
// comes, and only its place in the bill order stays in memory. Rows arrive in ordered runs (one
// per book); writeTo merges the runs into the chosen file. Used by one thread at a time.
class CsvSpool {
public:
    explicit CsvSpool(CsvContext context, bool sortDesc = true);
    ~CsvSpool();
    CsvSpool(const CsvSpool&) = delete;
    CsvSpool& operator=(const CsvSpool&) = delete;

    // Throws std::runtime_error when the temporary file cannot be written.
    void add(const Bill& bill);
    qint64 count() const { return _count; }
    // Drops every row.
    void clear();
    // The byte-order mark, the header and every row in the bill order, through a temporary file
    // that replaces path only once all of it is written; progress gets the share written (0..1).
    // Throws std::runtime_error on any failure, leaving an existing file as it was.
    void writeTo(const QString& path, const std::function<void(double)>& progress);

private:
    struct Key {
        qint64 time, packId, id;
        qint32 length;
    };
    struct Run {
        std::FILE* file = nullptr;
        std::vector<Key> keys;
    };
    void flush();
    bool before(const Key& a, const Key& b) const;

    CsvExporter _rows;
    bool _desc;
    std::vector<Run> _runs;
    QByteArray _buffer; // rows of the last run not yet in its file
    qint64 _count = 0;
};

class ExportFactory {
public:
    static std::unique_ptr<IExporter<QList<Bill>>> getExporter(const QString& file);
};
