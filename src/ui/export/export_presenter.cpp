/*
 * Turns the user's choices into a CSV export. Each setter stores a choice, forgets the last result
 * and has the view rebuild itself. _startExport freezes the choices into a Query, has a pool
 * thread spool the matching rows, then asks for a file name and hands the spool to the CSV
 * exporter. The presenter may be destroyed at any suspension, so the coroutine checks a weak token
 * after each wait before it uses a member again. ExportTypeChoice at the end holds the unconfirmed
 * state of the type chooser.
 */
#include "ui/export/export_presenter.h"

#include "core/account_manager.h"
#include "database/bill_dao.h"
#include "database/db_provider.h"
#include "database/worker_read_connection.h"
#include "generated/s.h"
#include "ui/export/csv_exporter.h"
#include "utils/clock.h"
#include "utils/database/sqlite_db.h"
#include "utils/date_utils.h"
#include "utils/log_categories.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPromise>
#include <QtCore/QThreadPool>
#include <exception>
#include <qcoro/qcorofuture.h>

ExportPresenter::ExportPresenter(IExportView* view) : _view(view) {}

// Resets choices and result without calling rebuild, unlike the setters, so the caller has to
// refresh the view itself. _exporting is left as it is.
void ExportPresenter::start(std::optional<Book> currentBook) {
    _books.clear();
    if (currentBook) _books << *currentBook;
    _dateFilter = DateFilter::newAllFilter();
    _types.reset();
    _assets.clear();
    _sortDesc = true;
    _exportedFile.reset();
    _exportedCount = 0;
}

QString ExportPresenter::_getBooksName() const {
    if (_books.isEmpty()) return S::of().common_to_select();
    QStringList names;
    for (const Book& b : _books)
        names << b.name.value_or(QString());
    return names.join(QLatin1Char(','));
}

// Spells out both days only when the filter has a start and an end and isThis2Year() is false;
// otherwise the filter's own title is used.
QString ExportPresenter::_getExportDateName() const {
    if (_dateFilter.start && _dateFilter.end && !_dateFilter.isThis2Year())
        return DateTimeExtension::formattedDate(*_dateFilter.start) + QStringLiteral(" ~ ") +
               DateTimeExtension::formattedDate(*_dateFilter.end);
    return _dateFilter.getTitle();
}

QString ExportPresenter::_getExportTypeName() const {
    // A -1 anywhere in the list outranks the other entries, matching passes(): {-1, 0} reads as
    // "all".
    if (!_types || _types->contains(-1)) return S::of().all();
    QStringList names;
    for (int t : *_types)
        names << CsvExporter::typeName(t);
    return names.join(QLatin1Char(','));
}

QString ExportPresenter::_getAssetsName() const {
    if (_assets.isEmpty()) return S::of().all();
    if (_assets.size() == 1) return _assets.first().name;
    return S::of().asset_title_short() + QLatin1Char('(') + QString::number(_assets.size()) + QLatin1Char(')');
}

// Drops the characters that Windows forbids in file names instead of replacing them, so "A/B:C"
// becomes "ABC". A name made only of such characters becomes empty.
QString ExportPresenter::_filterFileName(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (QChar ch : name) {
        if (QStringLiteral("/\\:*?\"<>|").contains(ch)) continue;
        out += ch;
    }
    return out;
}

QString ExportPresenter::_getSaveFileName() const {
    // One book gives its filtered name, two give "books2". The time format has no colons, because
    // only the book part goes through the filter.
    const QString part = _books.size() == 1 ? _books.first().name.value_or(QString())
                                            : QStringLiteral("books") + QString::number(_books.size());
    return QStringLiteral("Zelvo_") + _filterFileName(part) + QLatin1Char('_') +
           Clock::now().toLocalTime().toString(QStringLiteral("yyyy-MM-dd_HHmmss")) + QStringLiteral(".csv");
}

void ExportPresenter::flipSort() {
    _sortDesc = !_sortDesc;
    _reset();
}

void ExportPresenter::setBooks(const QList<Book>& books) {
    _books = books;
    _reset();
}

void ExportPresenter::setDateFilter(const DateFilter& filter) {
    _dateFilter = filter;
    _reset();
}

void ExportPresenter::setTypes(const std::optional<QList<int>>& types) {
    _types = types;
    _reset();
}

void ExportPresenter::setAssets(const QList<ChosenAsset>& assets) {
    _assets = assets;
    _reset();
}

// Any changed choice makes the last result stale, so the view stops offering it. Only the
// remembered path is cleared; the file on disk and _exportedCount stay.
void ExportPresenter::_reset() {
    _exportedFile.reset();
    _view->rebuild();
}

// Both tests must pass. No types, or a list with -1, lets every type through, while a present but
// empty list lets none through. An empty account set means no account filter; otherwise one match
// among the three ids is enough: a bill with fromid 3 and targetid 5 passes for {5}.
bool ExportPresenter::passes(const Bill& bill, const std::optional<QList<int>>& types, const QSet<qint64>& assetIds) {
    if (types && !types->contains(-1) && !types->contains(bill.type)) return false;
    if (!assetIds.isEmpty() && !assetIds.contains(bill.assetid) && !assetIds.contains(bill.fromid) &&
        !assetIds.contains(bill.targetid))
        return false;
    return true;
}

// Copies everything the read needs, so later changes to the choices do not affect an export
// already under way. Account names are left out, and the set merges repeated ids.
ExportPresenter::Query ExportPresenter::query() const {
    Query q;
    q.userId = AccountManager::instance().getLoginUserId();
    for (const Book& b : _books)
        q.bookIds << b.bookid;
    q.start = _dateFilter.getStartDayInSec();
    q.end = _dateFilter.getEndDayInSec();
    q.sortDesc = _sortDesc;
    q.types = _types;
    for (const ChosenAsset& a : _assets)
        q.assetIds.insert(a.id);
    return q;
}

void ExportPresenter::spoolBills(const Query& q, CsvSpool& spool) {
    BillDao::TimeOptions o;
    o.loadParentCategory = true;
    o.sortByTimeDesc = q.sortDesc;
    o.loadLinkedBills = false; // a row names its linked bills by id, from the bill's own extra
    const std::optional<QList<int>> types = q.types;
    const QSet<qint64> assetIds = q.assetIds;
    // The filter owns copies of the types and ids, so it does not depend on the lifetime of q.
    o.dbFilter = [types, assetIds](Bill& b) { return passes(b, types, assetIds); };
    BillDao().forEachByTime(q.userId, q.bookIds, q.start, q.end, o, [&spool](const Bill& b) { spool.add(b); });
}

// Unlike spoolBills, holds the whole result in memory and leaves loadLinkedBills at its default.
QList<Bill> ExportPresenter::readBills(const Query& q) {
    BillDao::TimeOptions o;
    o.loadParentCategory = true;
    o.sortByTimeDesc = q.sortDesc;
    const std::optional<QList<int>> types = q.types;
    const QSet<qint64> assetIds = q.assetIds;
    o.dbFilter = [types, assetIds](Bill& b) { return passes(b, types, assetIds); };
    return BillDao().listByTime(q.userId, q.bookIds, q.start, q.end, o);
}

namespace export_presenter_impl {

// The read on a worker over a read-only connection of its own: each bill's row goes to the spool
// as it is read, so no bill list is held. A failed read leaves the spool empty.
QCoro::Task<void> readOnWorker(ExportPresenter::Query q, std::shared_ptr<CsvSpool> spool) {
    QString path;
    try {
        // Looked up before the work is queued, so the worker needs only the path. On failure the
        // coroutine ends with the spool still empty, which the caller sees as a count of 0.
        path = DBProvider::db().database().path();
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "export: the database could not be opened:" << e.what();
        co_return;
    }
    // Shared because QThreadPool::start stores the job in a std::function, which must be copyable,
    // while QPromise can only be moved.
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, q = std::move(q), spool, path]() mutable {
        // The exception has to be caught here: if it left the job, finish() would not be reached
        // and the coroutine would not be resumed by it.
        try {
            WorkerReadConnection own(path);
            // One pass over the whole file: mapped, every page read would stay in the program's memory.
            WorkerReadConnection::current()->exec(QStringLiteral("PRAGMA mmap_size=0"));
            ExportPresenter::spoolBills(q, *spool);
        } catch (const std::exception& e) {
            qCWarning(lcUi) << "export: reading the bills failed:" << e.what();
            spool->clear(); // nothing half read is written
        }
        // Released before finish(), so this job no longer holds the spool when the waiting
        // coroutine resumes.
        spool.reset();
        promise->finish();
    });
    co_await future;
}

// A spool nobody writes is dropped on a worker too.
void dropOnWorker(std::shared_ptr<CsvSpool> spool) {
    QThreadPool::globalInstance()->start([spool = std::move(spool)]() mutable { spool.reset(); });
}

} // namespace export_presenter_impl

QCoro::Task<void> ExportPresenter::_startExport() {
    using namespace export_presenter_impl;
    // One export at a time: the flag is set before the first suspension, so a second call during
    // the read or the save dialog returns at once.
    if (_exporting) co_return;
    const S& s = S::of();
    if (_books.isEmpty()) {
        _view->toast(s.export_book_empty());
        co_return;
    }
    _exporting = true;
    _view->rebuild();
    // Taken while the presenter surely exists. After a co_await, this local token is tested first,
    // since reading a member of a destroyed presenter would be undefined.
    const std::weak_ptr<int> alive = _alive;
    const Query q = query();
    auto spool = std::make_shared<CsvSpool>(CsvContext::current(), q.sortDesc);
    co_await readOnWorker(q, spool);
    if (alive.expired()) {
        dropOnWorker(std::move(spool));
        co_return;
    }
    const int count = int(spool->count());
    // With no rows the user is not asked for a file at all.
    if (count == 0) {
        dropOnWorker(std::move(spool));
        _view->toast(s.common_no_data());
        _onExportFinished(0);
        co_return;
    }
    std::optional<QString> written;
    try {
        const std::optional<QString> path = co_await _view->askSaveFile(_getSaveFileName());
        if (alive.expired()) {
            dropOnWorker(std::move(spool));
            co_return;
        }
        if (path && !path->isEmpty()) {
            std::unique_ptr<IExporter<QList<Bill>>> exporter = ExportFactory::getExporter(*path);
            // Only a CsvExporter takes the spool. For another exporter, or a null one, written
            // stays unset.
            if (auto* csv = dynamic_cast<CsvExporter*>(exporter.get())) {
                // The callback captures the view and the token instead of this, so it can test
                // whether the presenter still exists before calling the view.
                IExportView* view = _view;
                csv->setProgress([view, alive](double share) {
                    if (!alive.expired()) view->progress(share);
                });
                std::shared_ptr<CsvSpool> rows = std::move(spool);
                if (co_await csv->startExport(std::move(rows))) written = *path;
            }
        }
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "export failed:" << e.what();
        written.reset();
    }
    // Still set if the dialog gave no path, no CsvExporter was found or something threw before the
    // move; after the move it is null.
    if (spool) dropOnWorker(std::move(spool));
    if (alive.expired()) co_return;
    // Success needs both a true result from the exporter and a file that exists at the path.
    if (written && QFileInfo::exists(*written)) {
        _exportedFile = *written;
        _view->toast(s.export_finished());
    } else {
        _view->toast(s.export_failed());
    }
    _onExportFinished(count);
}

// Must run after _exportedFile is set, so that the rebuild sees the flag, the count and the path
// together. The count is the number of rows read, also when writing failed, so exportedFile() is
// what tells success.
void ExportPresenter::_onExportFinished(int count) {
    _exporting = false;
    _exportedCount = count;
    _view->rebuild();
}

// -1 is the "all" row. The order is that of display, not of value: 5 comes before 2.
QList<int> ExportPresenter::typeChoices() { return {-1, 0, 1, 5, 2, 3, 20, 21}; }

// From {-1}, tapping 5 gives {5}, then 0 gives {5, 0}, and -1 goes back to {-1}. Tapping a type
// already chosen changes nothing.
bool ExportTypeChoice::tap(int type) {
    if (type == -1) {
        _types = QList<int>{-1};
        return true;
    }
    if (!_types) _types = QList<int>{};
    // -1 has to leave, since passes() would otherwise go on accepting every type whatever else is
    // listed.
    _types->removeAll(-1);
    if (!_types->contains(type)) _types->append(type);
    return false;
}
