/*
 * Loads the accounts and their groups, keeps them in one statistics object and has the page redraw
 * when that object changes. A refresh reads the database directly or, when forced, waits for
 * pushBeforeList, asks the server, stores the answer and shows the rows read back. Loaded lists
 * pass through updateList, which draws at once and lets a currency conversion follow in the
 * background. The run counter ties these waits together: a refresh that starts makes older server
 * answers and conversions stale. In both, code after a wait first checks that the presenter still
 * exists.
 */
#include "ui/asset/preview/asset_list_presenter.h"

#include "core/account_manager.h"
#include "core/asset/asset_store.h"
#include "core/bills/ledger.h"
#include "core/network/api/asset_api.h"
#include "database/asset_dao.h"
#include "database/asset_group_dao.h"
#include "utils/core_ports.h"
#include "utils/crash/detach.h"
#include "utils/events.h"
#include "utils/log_categories.h"

#include <QCoroTask>
#include <QtCore/QPointer>

AssetListPresenter::AssetListPresenter(IAssetListView* view, QObject* parent) : QObject(parent), _view(view) {}

bool AssetListPresenter::signedIn() const { return AccountManager::instance().isLogin(); }

void AssetListPresenter::refreshLocal() {
    const QString uid = AccountManager::instance().getLoginUserId();
    QList<Asset> assets;
    try {
        assets = AssetDao().listAllAssets(uid, -1, {.withDebtLoan = true});
        _groups = AssetGroupDao().listAllGroups(uid);
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "accounts not read:" << e.what();
    }
    updateList(assets, CurrencyConvertor::loadCurrencyMap(assets));
}

QCoro::Task<void> AssetListPresenter::doRefresh(bool force) {
    // Returns before the run number moves, so a refresh skipped on a hidden page does not make one
    // already waiting stale.
    if (!_view->isPageShown()) co_return;
    const int run = ++_run;
    if (!signedIn()) {
        _groups.clear();
        _stat.setAssetList({}, 0, true, true, {.priceMap = CurrencyPriceMap()});
        _stat.priceMap = CurrencyPriceMap();
        _view->showList();
        co_return;
    }
    _view->setRefreshing(true);
    if (!force) {
        refreshLocal();
        _view->setRefreshing(false);
        co_return;
    }
    // With no accounts in the model yet, the stored ones fill the page while the server is asked.
    if (_stat.assets.isEmpty()) refreshLocal();
    // Read once before the waits, so the request, the storing and the reading back all use the
    // same user.
    const QString uid = AccountManager::instance().getLoginUserId();
    QPointer<AssetListPresenter> self(this);
    co_await asset_store::pushBeforeList(uid);
    if (!self) co_return;
    APIResult r;
    quint64 askedAt = 0;
    try {
        AssetAPI api;
        // Taken before the request goes out, so it marks the moment of asking and not that of the
        // answer.
        askedAt = asset_store::localMoves();
        r = co_await api.list(uid, 0);
    } catch (const std::exception& e) {
        qCWarning(lcNet) << "account list failed:" << e.what();
    }
    if (!self) co_return;
    _view->setRefreshing(false);
    // If run 3 still waits when run 4 starts, 3 no longer equals _run and its answer is dropped
    // unstored.
    if (!r.isSuccess() || run != _run) co_return;
    const QVariantList parts = r.data.toList();
    const QList<Asset> shown = parts.value(0).value<QList<Asset>>();
    const QList<AssetGroup> groups = parts.value(1).value<QList<AssetGroup>>();
    // Stays in use if storing throws, so the server's list still shows.
    QList<Asset> assets = shown;
    try {
        asset_store::storeServerAssets(uid, shown, 0, askedAt);
        AssetGroupDao().saveGroups(uid, groups);
        _groups = groups;
        // The stored rows, so that balances kept over the list's are the ones shown.
        assets = AssetDao().listAllAssets(uid, 0, {.withDebtLoan = true});
        for (const Asset& a : AssetDao().listAllAssets(uid, Asset::Hidden)) {
            if (!a.isDebtLoan()) assets.append(a);
        }
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "account list not stored:" << e.what();
    }
    ports::shortcutsAssetChanged();
    // A page hidden meanwhile still has its answer stored; only the drawing is skipped.
    if (!_view->isPageShown()) co_return;
    updateList(assets, CurrencyConvertor::loadCurrencyMap(assets));
}

void AssetListPresenter::updateList(const QList<Asset>& assets, const CurrencyPriceMap& priceMap) {
    _stat.setAssetList(assets, 0, true, true, {.customGroups = _groups, .priceMap = priceMap});
    if (assets.isEmpty()) _stat.priceMap = priceMap;
    _view->showList();
    if (_stat.needConvertCurrency() || priceMap.size() > 1) detach(convert(priceMap, _run), "convert asset currencies");
}

QCoro::Task<void> AssetListPresenter::convert(CurrencyPriceMap priceMap, int run) {
    QPointer<AssetListPresenter> self(this);
    std::optional<CurrencyPriceMap> fresh = co_await CurrencyConvertor::startConvert(std::move(priceMap));
    // The presenter is tested first because _run is its member; without fresh prices the old map
    // stays.
    if (!self || !fresh || run != _run) co_return;
    _stat.priceMap = std::move(*fresh);
    _view->showList();
}

void AssetListPresenter::onResumed(qint64 awayMs) {
    if (shouldRefreshOnResume(awayMs)) detach(doRefresh(true), "refresh assets after resume");
}

void AssetListPresenter::toggle(int index) {
    _stat.toggleGroupVisible(index, true);
    _view->showList();
}

void AssetListPresenter::askHide(const Asset& asset) {
    const qint64 id = asset.id;
    QPointer<AssetListPresenter> self(this);
    _view->confirmHide(asset, [self, id] {
        if (self) detach(self->hideAsset(id), "hide asset");
    });
}

QCoro::Task<void> AssetListPresenter::hideAsset(qint64 assetId) {
    const QString uid = AccountManager::instance().getLoginUserId();
    std::optional<Asset> stored;
    try {
        // The stored row, never the list's copy, which carries the list's own marks.
        stored = AssetDao().findById(assetId);
        if (!stored || stored->isDebtLoan()) co_return;
        stored->toggleVisible();
        // Commits before the server is asked, and without a push, since the visible call below
        // carries this change.
        ledger::Write().putAsset(*stored).push(false).commit();
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "account not hidden:" << e.what();
        co_return;
    }
    AssetAPI api;
    // The local change stays when the server cannot be told: the list works offline.
    const APIResult r = co_await api.visible(uid, assetId);
    if (r.isSuccess()) ports::shortcutsAssetChanged();
}
