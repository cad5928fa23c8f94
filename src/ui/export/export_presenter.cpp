#include "ui/export/export_presenter.h"

#include "core/account_manager.h"
#include "database/bill_dao.h"
#include "generated/s.h"
#include "ui/export/csv_exporter.h"
#include "utils/clock.h"
#include "utils/date_utils.h"

#include <QtCore/QFileInfo>
#include <exception>

ExportPresenter::ExportPresenter(IExportView* view) : _view(view) {}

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

QString ExportPresenter::_getExportDateName() const {
    if (_dateFilter.start && _dateFilter.end && !_dateFilter.isThis2Year())
        return DateTimeExtension::formattedDate(*_dateFilter.start) + QStringLiteral(" ~ ") +
               DateTimeExtension::formattedDate(*_dateFilter.end);
    return _dateFilter.getTitle();
}

QString ExportPresenter::_getExportTypeName() const {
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

void ExportPresenter::_reset() {
    _exportedFile.reset();
    _view->rebuild();
}

bool ExportPresenter::passes(const Bill& bill, const std::optional<QList<int>>& types, const QSet<qint64>& assetIds) {
    if (types && !types->contains(-1) && !types->contains(bill.type)) return false;
    if (!assetIds.isEmpty() && !assetIds.contains(bill.assetid) && !assetIds.contains(bill.fromid) &&
        !assetIds.contains(bill.targetid))
        return false;
    return true;
}

QList<Bill> ExportPresenter::readBills() const {
    QSet<qint64> assetIds;
    for (const ChosenAsset& a : _assets)
        assetIds.insert(a.id);
    QList<qint64> bookIds;
    for (const Book& b : _books)
        bookIds << b.bookid;
    BillDao::TimeOptions o;
    o.loadParentCategory = true;
    o.sortByTimeDesc = _sortDesc;
    const std::optional<QList<int>> types = _types;
    o.dbFilter = [types, assetIds](Bill& b) { return passes(b, types, assetIds); };
    const qint64 start = _dateFilter.getStartDayInSec();
    const qint64 end = _dateFilter.getEndDayInSec();
    return BillDao().listByTime(AccountManager::instance().getLoginUserId(), bookIds, start, end, o);
}

QCoro::Task<void> ExportPresenter::_startExport() {
    if (_exporting) co_return;
    const S& s = S::of();
    if (_books.isEmpty()) {
        _view->toast(s.export_book_empty());
        co_return;
    }
    _exporting = true;
    _view->rebuild();
    QList<Bill> bills;
    try {
        bills = readBills();
    } catch (const std::exception&) {
        bills.clear();
    }
    if (bills.isEmpty()) {
        _view->toast(s.common_no_data());
        _onExportFinished(0);
        co_return;
    }
    std::optional<QString> written;
    try {
        const std::optional<QString> path = co_await _view->askSaveFile(_getSaveFileName());
        if (path && !path->isEmpty()) {
            CsvExporter exporter(*path);
            IExportView* view = _view;
            exporter.setProgress([view](double share) { view->progress(share); });
            if (co_await exporter.startExport(bills)) written = *path;
        }
    } catch (const std::exception&) {
        written.reset();
    }
    if (written && QFileInfo::exists(*written)) {
        _exportedFile = *written;
        _view->toast(s.export_finished());
    } else {
        _view->toast(s.export_failed());
    }
    _onExportFinished(int(bills.size()));
}

void ExportPresenter::_onExportFinished(int count) {
    _exporting = false;
    _exportedCount = count;
    _view->rebuild();
}

QList<int> ExportPresenter::typeChoices() { return {-1, 0, 1, 5, 2, 3, 20, 21}; }

bool ExportTypeChoice::tap(int type) {
    if (type == -1) {
        _types = QList<int>{-1};
        return true;
    }
    if (!_types) _types = QList<int>{};
    _types->removeAll(-1);
    if (!_types->contains(type)) _types->append(type);
    return false;
}
