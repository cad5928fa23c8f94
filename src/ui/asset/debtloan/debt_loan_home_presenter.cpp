/*
 * Loads the debts or loans of one status for a list page and works out the figures of its header.
 * A normal load shows the local rows first and asks the server when there are none or the gate is
 * open; a pull by the user goes straight to the server. The server's answer is stored and the list
 * read back from the database before the view gets it. fill() must run before header(), which
 * reads the totals that fill() left in the stat.
 */
#include "ui/asset/debtloan/debt_loan_home_presenter.h"

#include "core/account_manager.h"
#include "core/asset/asset_store.h"
#include "core/network/api/asset_api.h"
#include "database/asset_dao.h"
#include "utils/log_categories.h"
#include "utils/time_gates.h"

#include <QtCore/QPointer>
#include <qcoro/qcorotask.h>

#include <algorithm>

QString DebtLoanHeaderFigures::percentText() const { return QString::number(share * 100.0, 'f', 2) + QLatin1Char('%'); }

DebtLoanHomePresenterImpl::DebtLoanHomePresenterImpl(DebtLoanHomeView* view, int stype, int status, QObject* parent)
    : QObject(parent), _view(view), _stype(stype), _status(status) {}

QString DebtLoanHomePresenterImpl::_getRefreshTimeKey() const {
    return QStringLiteral("_%1_%2").arg(_stype).arg(_status);
}

QList<Asset> DebtLoanHomePresenterImpl::_loadFromDB() const {
    return AssetDao().listDebtLoan(AccountManager::instance().getLoginUserId(), _stype == Asset::Debt, _status == 1);
}

QCoro::Task<void> DebtLoanHomePresenterImpl::loadList(bool byUser) {
    QPointer<DebtLoanHomePresenterImpl> self(this);
    if (!byUser) {
        QList<Asset> local;
        try {
            // A failed read leaves the list empty, so the load goes on to the server as if nothing
            // were stored.
            local = _loadFromDB();
        } catch (const std::exception& e) {
            qCWarning(lcDb) << "debts not read:" << e.what();
        }
        if (_view->isPageShown()) _view->_updateList(local);
        if (!local.isEmpty() && !gateOpen(gates::debtLoans, _getRefreshTimeKey())) co_return;
    }
    qCInfo(lcNet) << "debt list from the server: sub type" << _stype << "status" << _status;
    // Taken before the request leaves, so the store gets the value from when the server was asked,
    // not from when it answered.
    const quint64 askedAt = asset_store::localMoves();
    const APIResult r = co_await AssetAPI().listLoan(AccountManager::instance().getLoginUserId(), _stype, _status);
    if (!self || !r.isSuccess()) co_return;
    const QList<Asset> list = r.data.value<QList<Asset>>();
    // If storing or reading back throws, the page still gets the server's own list.
    QList<Asset> shown = list;
    try {
        if (!asset_store::storeServerDebts(AccountManager::instance().getLoginUserId(), list, _stype, _status, askedAt))
            gateStamp(gates::debtLoans, _getRefreshTimeKey());
        shown = _loadFromDB();
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "debts not stored:" << e.what();
    }
    if (_view->isPageShown()) _view->_updateList(shown);
}

void DebtLoanHomePresenterImpl::fill(AssetStat& stat, const QList<Asset>& list, bool finished) {
    stat.setAssetList(list, finished ? 1 : 0, true, false, {.restoreToggle = false, .sortByType = false});
}

DebtLoanHeaderFigures DebtLoanHomePresenterImpl::header(const AssetStat& stat, bool debt) {
    DebtLoanHeaderFigures f;
    f.left = (debt ? stat.totalDebt : stat.totalLoan).abs();
    f.total = (debt ? stat.totalDebtAmount : stat.totalLoanAmount).abs();
    // With 800 in total and 500 left the share is 0.375, shown as 37.50%. A total of zero gives 0
    // instead of a division, and the clamp holds the share at 0 when more is left than the total.
    f.share = f.total.isZero() ? 0.0 : std::clamp((f.total - f.left).dividedBy(f.total), 0.0, 1.0);
    f.items = int(stat.assets.size());
    return f;
}
