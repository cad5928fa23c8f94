/*
 * Serves the currency list from local rows and downloads it when those are missing, stale or a
 * refresh is forced. A download is saved first and then read back, so the view gets database rows
 * rather than the raw answer. The view is optional, and both lists and search results reach it
 * through callbacks.
 */
#include "logic/currency/currency_manage_presenter.h"

#include "core/account_manager.h"
#include "core/network/api/currency_api.h"
#include "database/currency_dao.h"
#include "utils/events.h"
#include "utils/log_categories.h"
#include "utils/time_gates.h"

#include <QtCore/QPointer>
#include <algorithm>
#include <qcoro/qcorotask.h>

CurrencyManagePresenterImpl::CurrencyManagePresenterImpl(ICurrencyManageView* view, QObject* parent)
    : QObject(parent), _view(view) {}

QList<Currency> CurrencyManagePresenterImpl::loadFromDB() const {
    QList<Currency> list = CurrencyDao().listAll({QStringLiteral("type")}, {1});
    sortList(list);
    return list;
}

QList<Currency> CurrencyManagePresenterImpl::listSelected() const {
    QList<Currency> list = CurrencyDao().listSelected();
    sortList(list);
    return list;
}

QCoro::Task<std::optional<QList<Currency>>> CurrencyManagePresenterImpl::loadFromAPI() {
    const APIResult r = co_await CurrencyAPI().list(AccountManager::instance().getLoginUserId());
    if (!r.isSuccess()) co_return std::nullopt;
    // Stamped only after a successful answer, so a failed download does not count as a refresh.
    gateStamp(gates::currencies);
    QList<Currency> list = r.dataAs<QList<Currency>>().value_or(QList<Currency>());
    CurrencyDao().saveAll(list);
    // The stored rows keep the user's chosen flags.
    list = CurrencyDao().listAll();
    sortList(list);
    co_return list;
}

bool CurrencyManagePresenterImpl::needRefreshData() { return gateOpen(gates::currencies); }

void CurrencyManagePresenterImpl::sortList(QList<Currency>& list) {
    std::stable_sort(list.begin(), list.end(), [](const Currency& a, const Currency& b) {
        // With B chosen and A and C not, the order is B, A, C; a flag other than 1 counts as not
        // chosen.
        const bool ca = a.iscommon == 1, cb = b.iscommon == 1;
        if (ca != cb) return ca;
        return a.symbol < b.symbol;
    });
}

// The view hears once when the local rows suffice, otherwise twice: first with finished false (no
// list when forced), then with the download's result, which is none on failure.
QCoro::Task<void> CurrencyManagePresenterImpl::startRefresh(bool force) {
    QPointer<CurrencyManagePresenterImpl> self(this);
    QList<Currency> local;
    if (!force) local = loadFromDB();
    const bool needed = force || local.isEmpty() || needRefreshData();
    if (_view) _view->onGetCurrencyList(force ? std::nullopt : std::optional<QList<Currency>>(local), !needed);
    if (!needed) co_return;
    const auto list = co_await loadFromAPI();
    // The presenter may be destroyed during the download, so self is tested before any member is
    // touched.
    if (self && self->_view) self->_view->onGetCurrencyList(list, true);
}

QCoro::Task<void> CurrencyManagePresenterImpl::search(QString text) {
    if (_lastSearch && *_lastSearch == text) co_return;
    _lastSearch = text;
    const QList<Currency> rows = CurrencyDao().search(text);
    if (_lastSearch != text) {
        qCInfo(lcUi) << "currency: search result overtaken:" << text;
        co_return;
    }
    if (_view) _view->onSearch(rows);
}

void CurrencyManagePresenterImpl::setSelect(const Currency& currency) const { CurrencyDao().update(currency); }
