#pragma once

#include "bean/bill.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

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

class CsvExporter : public BaseExporter {
public:
    CsvExporter(QString file, CsvContext context) : BaseExporter(std::move(file)), _ctx(std::move(context)) {}
    explicit CsvExporter(QString file) : CsvExporter(std::move(file), CsvContext::current()) {}

    // Builds and writes the file on a worker thread, which also frees the bills; a failed write
    // ends the task with std::runtime_error.
    QCoro::Task<bool> startExport(QList<Bill> bills) override;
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
    CsvContext _ctx;
    std::function<void(double)> _progress;
};

class ExportFactory {
public:
    static std::unique_ptr<IExporter<QList<Bill>>> getExporter(const QString& file);
};
