/*
 * Loads the hidden accounts and keeps them as a grouped AssetStat for the view to draw. A refresh
 * shows the stored rows first, then asks the server if that is called for, stores the answer and
 * shows the list again. Un-hiding goes the other way round: the server first, then the local row.
 * Work after a network wait runs in coroutines, so the presenter may be gone when one resumes.
 */
#include "ui/asset/preview/hide_asset_list_presenter.h"

#include "core/account_manager.h"
#include "core/asset/asset_store.h"
#include "core/bills/ledger.h"
#include "core/network/api/asset_api.h"
#include "database/asset_dao.h"
#include "database/asset_group_dao.h"
#include "utils/core_ports.h"
#include "utils/events.h"
#include "utils/log_categories.h"
#include "utils/time_gates.h"

#include <QtCore/QPointer>
#include <qcoro/qcorotask.h>

namespace hide_asset_list_presenter {
// The gate is checked and stamped under this same suffix; if the two differed, a stamp would never
// close the gate being checked.
const QString kGateSuffix = QStringLiteral("_2");
} // namespace hide_asset_list_presenter

using namespace hide_asset_list_presenter;

HideAssetListPresenter::HideAssetListPresenter(IHideAssetListView* view, QObject* parent)
    : QObject(parent), _view(view) {}

// Headers alone don't count. Accounts in a closed group do, since their visibility is not looked
// at.
bool HideAssetListPresenter::hasRows() const {
    return std::any_of(_stat.items.begin(), _stat.items.end(), [](const AssetItem& i) { return !i.isHeader(); });
}

// Groups with whatever _groups holds, so callers fill that first.
void HideAssetListPresenter::_updateList(const QList<Asset>& assets) {
    _stat.setAssetList(
        assets, Asset::Hidden, false, true,
        {.customGroups = _groups, .priceMap = CurrencyConvertor::loadCurrencyMap(assets), .restoreToggle = false});
    _view->showList();
}

QCoro::Task<void> HideAssetListPresenter::_doRefresh(bool force) {
    if (!_view->isPageShown()) co_return;
    if (!AccountManager::instance().isLogin()) {
        _groups.clear();
        _stat.setAssetList({}, Asset::Hidden, false, true, {.priceMap = CurrencyPriceMap(), .restoreToggle = false});
        _view->showList();
        co_return;
    }
    const QString uid = AccountManager::instance().getLoginUserId();
    // Checked straight after the wait, before any member is touched, because the presenter can be
    // destroyed while the request is out.
    QPointer<HideAssetListPresenter> self(this);
    _view->setRefreshing(true);
    try {
        _groups = AssetGroupDao().listAllGroups(uid);
        if (!force) _updateList(AssetDao().listAllAssets(uid, Asset::Hidden));
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "hidden accounts not read:" << e.what();
    }
    // hasRows() here reflects the stored rows just loaded. An unforced refresh with two stored
    // accounts and a closed gate sends nothing; with none stored it asks regardless of the gate.
    if (force || !hasRows() || gateOpen(gates::assets, kGateSuffix)) {
        ++_asks;
        // Read before the request goes out, so the value given to storeServerAssets() dates from
        // the asking, not from the reply.
        const quint64 askedAt = asset_store::localMoves();
        const APIResult r = co_await AssetAPI().list(uid, Asset::Hidden);
        if (!self) co_return;
        if (r.isSuccess() && _view->isPageShown()) {
            // Part 0 holds the assets and part 1 the groups. A missing part gives an empty list,
            // because value() tolerates an index out of range.
            const QVariantList parts = r.data.toList();
            QList<Asset> hidden;
            for (const Asset& a : parts.value(0).value<QList<Asset>>()) {
                // Debts and loans are left out of the display only; the store below receives the
                // full answer.
                if (!a.isDebtLoan()) hidden << a;
            }
            _groups = parts.value(1).value<QList<AssetGroup>>();
            QList<Asset> all = hidden;
            try {
                all += AssetDao().listAllAssets(uid, Asset::Shown);
                // The gate is stamped only when this returns false. After an exception it stays
                // unstamped, yet the list is still shown from the server's answer.
                if (!asset_store::storeServerAssets(uid, parts.value(0).value<QList<Asset>>(), Asset::Hidden, askedAt))
                    gateStamp(gates::assets, kGateSuffix);
            } catch (const std::exception& e) {
                qCWarning(lcDb) << "hidden accounts not stored:" << e.what();
            }
            _updateList(all);
        }
    }
    _view->setRefreshing(false);
}

// Takes the asset by value, as the coroutine goes on after the caller's own copy may be gone.
QCoro::Task<void> HideAssetListPresenter::cancelHide(Asset asset) {
    // The server first: a list asked for before it took the change would drop the row that a
    // local write had already shown.
    const APIResult r = co_await AssetAPI().visible(AccountManager::instance().getLoginUserId(), asset.id);
    if (!r.isSuccess()) co_return; // the request layer said why; the account stays hidden
    try {
        // The stored row, never the list's copy, which carries the list's own marks.
        std::optional<Asset> stored = AssetDao().findById(asset.id);
        if (!stored) stored = asset;
        // The change is a toggle, so applying it to a row that is already shown would hide it
        // again.
        if (stored->status == Asset::Shown) co_return;
        stored->toggleVisible();
        ledger::Write().putAsset(*stored).push(false).commit();
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "account not shown again:" << e.what();
        co_return;
    }
    ports::shortcutsAssetChanged();
}

// The index is a position in _stat.items. The list is redrawn from memory, without a database read
// or a request.
void HideAssetListPresenter::toggle(int index) {
    _stat.toggleGroupVisible(index, false);
    _view->showList();
}
