#pragma once

#include "bean/bill.h"
#include "bean/book.h"
#include "bean/filter/date_filter.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// What the export presenter needs of its page.
class CsvSpool;

class IExportView {
public:
    virtual ~IExportView() = default;
    virtual void rebuild() = 0;
    virtual void toast(const QString& text) = 0;
    // The save dialog with the proposed name; none when cancelled.
    virtual QCoro::Task<std::optional<QString>> askSaveFile(const QString& proposedName) = 0;
    // The share of the rows written so far (0..1) while an export runs.
    virtual void progress(double share) = 0;
};

// The export page's choices and the export itself.
class ExportPresenter {
public:
    struct ChosenAsset {
        qint64 id = -1;
        QString name;
    };

    explicit ExportPresenter(IExportView* view);

    // Defaults: the current book, all time, all types, all accounts, newest first.
    void start(std::optional<Book> currentBook);

    bool exporting() const { return _exporting; }
    const std::optional<QString>& exportedFile() const { return _exportedFile; }
    int exportedCount() const { return _exportedCount; }
    bool sortDesc() const { return _sortDesc; }
    const QList<Book>& books() const { return _books; }
    const DateFilter& dateFilter() const { return _dateFilter; }
    // None: all types.
    const std::optional<QList<int>>& types() const { return _types; }
    const QList<ChosenAsset>& assets() const { return _assets; }

    QString _getBooksName() const;
    QString _getExportDateName() const;
    QString _getExportTypeName() const;
    QString _getAssetsName() const;
    QString _getSaveFileName() const;
    static QString _filterFileName(const QString& name);

    void flipSort();
    void setBooks(const QList<Book>& books);
    void setDateFilter(const DateFilter& filter);
    void setTypes(const std::optional<QList<int>>& types);
    void setAssets(const QList<ChosenAsset>& assets);
    void _reset();

    // Reads, filters, asks for the file and writes it; the outcome is a toast.
    QCoro::Task<void> _startExport();

    // What a read of the export selects; plain values, so a worker can run it.
    struct Query {
        QString userId;
        QList<qint64> bookIds;
        qint64 start = 0;
        qint64 end = 0;
        bool sortDesc = true;
        std::optional<QList<int>> types;
        QSet<qint64> assetIds;
    };
    Query query() const;
    // The bills the choices select, in the export's order, through the calling thread's connection.
    static QList<Bill> readBills(const Query& q);
    // The bills of the query, each handed to the spool as it is read.
    static void spoolBills(const Query& q, CsvSpool& spool);
    QList<Bill> readBills() const { return readBills(query()); }
    // Keeps a bill of the chosen types that touches one of the chosen accounts.
    static bool passes(const Bill& bill, const std::optional<QList<int>>& types, const QSet<qint64>& assetIds);

    // The rows of the type chooser, in order.
    static QList<int> typeChoices();

private:
    void _onExportFinished(int count);

    IExportView* _view;
    // Gone with the presenter: an export still running when the page closes stops touching it.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
    bool _exporting = false;
    std::optional<QString> _exportedFile;
    int _exportedCount = 0;
    bool _sortDesc = true;
    DateFilter _dateFilter;
    QList<Book> _books;
    std::optional<QList<int>> _types;
    QList<ChosenAsset> _assets;
};

// The working choice of the type chooser.
class ExportTypeChoice {
public:
    explicit ExportTypeChoice(std::optional<QList<int>> start) : _types(std::move(start)) {}
    // "All" (-1) makes the choice {-1} and hands it back (true); a type joins and -1 leaves.
    bool tap(int type);
    bool isChosen(int type) const { return _types && _types->contains(type); }
    const std::optional<QList<int>>& value() const { return _types; }

private:
    std::optional<QList<int>> _types;
};
