/*
 * Keeps the groups and the shown accounts in step between the server, the local database and the
 * page. A load stores the server's groups, then its accounts; what is drawn is read back from the
 * database, never taken straight from an answer. A change goes to the server first, then runs
 * _onRefresh(), then tells other pages by an event. The page can close during a co_await, so
 * coroutines test a QPointer to themselves before they touch members again. AssetSelectState
 * stands apart: it holds the chooser's ticks and works out the two id lists that changeMembers()
 * takes.
 */
#include "ui/asset/group/asset_group_presenter.h"

#include "core/asset/asset_store.h"
#include "core/network/api/asset_api.h"
#include "core/network/api/asset_group_api.h"
#include "database/asset_dao.h"
#include "database/asset_group_dao.h"
#include "generated/s.h"
#include "utils/events.h"
#include "utils/log_categories.h"
#include "utils/session.h"
#include "utils/time_gates.h"
#include "utils/ui_hooks.h"

#include <QtCore/QPointer>
#include <qcoro/qcorotask.h>

#include <algorithm>

namespace asset_group_presenter_impl {

bool inNoGroup(const Asset& a) { return a.groupId.value_or(QString()).isEmpty(); }

} // namespace asset_group_presenter_impl

using asset_group_presenter_impl::inNoGroup;

// The view is neither owned nor tested before use, so it has to live at least as long as the
// presenter.
AssetGroupPresenter::AssetGroupPresenter(IAssetGroupView* view, QObject* parent) : QObject(parent), _view(view) {}

QList<Asset> AssetGroupPresenter::membersOf(const QString& groupId) const {
    QList<Asset> out;
    for (const Asset& a : _assets)
        if (a.groupId.value_or(QString()) == groupId) out << a;
    // Stable, so accounts with the same sort value keep the order the database gave them: sorts 2,
    // 1, 2 come out as 1, first 2, second 2.
    std::stable_sort(out.begin(), out.end(), [](const Asset& a, const Asset& b) { return a.sort < b.sort; });
    return out;
}

// If the read throws, _assets keeps its former list and the page goes on showing that.
void AssetGroupPresenter::reloadAssets() {
    try {
        _assets = AssetDao().listAllAssets(Session::userId(), Asset::Shown);
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "asset groups: accounts not read:" << e.what();
    }
}

// With complete false this is a first draw from the database: _loaded and the refresh mark are
// left alone because a server call follows.
void AssetGroupPresenter::_onGetData(const QList<AssetGroup>& groups, bool complete) {
    _groups = groups;
    reloadAssets();
    _view->rebuild();
    if (complete) {
        _loaded = true;
        _view->setRefreshing(false);
    }
}

QCoro::Task<void> AssetGroupPresenter::_autoLoad() {
    const QList<AssetGroup> local = AssetGroupDao().listAllGroups(Session::userId());
    // The server is asked when nothing is stored or the time gate is open; otherwise the stored
    // groups are the whole answer and the load ends with them.
    const bool needServer = local.isEmpty() || gateOpen(gates::assetGroups);
    if (!local.isEmpty()) _onGetData(local, !needServer);
    if (needServer) co_await _loadFromAPI();
}

QCoro::Task<void> AssetGroupPresenter::_loadFromAPI() {
    QPointer<AssetGroupPresenter> self(this);
    const QString uid = Session::userId();
    _view->showLoading();
    const APIResult r = co_await AssetGroupAPI().list(uid);
    if (!self) co_return;
    // The user may have changed while the call ran; the answer is stored only for the one it was
    // asked for. The gate is stamped last, so a failed store leaves it unstamped.
    if (r.isSuccess() && uid == Session::userId()) {
        try {
            const AssetGroupDao dao;
            dao.saveGroups(uid, r.dataAs<QList<AssetGroup>>().value_or(QList<AssetGroup>()));
            _onGetData(dao.listAllGroups(uid), true);
            gateStamp(gates::assetGroups);
        } catch (const std::exception& e) {
            qCWarning(lcDb) << "asset groups: list not stored:" << e.what();
        }
    }
    // Runs even when the group call failed; the spinner stays up over both calls and is taken down
    // once.
    co_await _updateAssetFromAPI();
    if (!self) co_return;
    _view->hideLoading();
    _view->setRefreshing(false);
}

QCoro::Task<void> AssetGroupPresenter::_updateAssetFromAPI() {
    QPointer<AssetGroupPresenter> self(this);
    const QString uid = Session::userId();
    co_await asset_store::pushBeforeList(uid);
    if (!self) co_return;
    // Marked after the push and before the request, so moves made while the list is on its way
    // count as later than it.
    const quint64 askedAt = asset_store::localMoves();
    const APIResult r = co_await AssetAPI().list(uid, Asset::Shown);
    if (!self || !r.isSuccess() || uid != Session::userId()) co_return;
    try {
        asset_store::storeServerAssets(uid, r.data.toList().value(0).value<QList<Asset>>(), Asset::Shown, askedAt);
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "asset groups: accounts not stored:" << e.what();
    }
    reloadAssets();
    _view->rebuild();
}

QCoro::Task<void> AssetGroupPresenter::_onRefresh() {
    _view->setRefreshing(true);
    // _loaded picks the route: true goes straight to the server, false draws the stored groups
    // first. The methods that change something set it before they call this.
    if (_loaded)
        co_await _loadFromAPI();
    else
        co_await _autoLoad();
}

std::optional<QString> AssetGroupPresenter::nameRefusal(const QString& name, const QString& except) const {
    const S& s = S::of();
    const QString n = name.trimmed();
    if (n.size() > kNameMax) return s.asset_group_too_long();
    if (n.size() < kNameMin) return s.asset_group_too_short();
    // Names are compared trimmed and with case: " Cash " clashes with Cash, cash does not. With an
    // empty except no group is exempt.
    for (const AssetGroup& g : _groups)
        if (g.name == n && (except.isEmpty() || g.id != except)) return s.asset_group_exists();
    return std::nullopt;
}

QCoro::Task<bool> AssetGroupPresenter::submit(QString name, std::optional<QString> groupId) {
    QPointer<AssetGroupPresenter> self(this);
    const QString n = name.trimmed();
    if (const std::optional<QString> refusal = nameRefusal(n, groupId.value_or(QString()))) {
        functions::toast(*refusal);
        co_return false;
    }
    const QString uid = Session::userId();
    _view->showLoading();
    const APIResult r = co_await AssetGroupAPI().submit(uid, n, groupId);
    if (!self) co_return false;
    _view->hideLoading();
    if (!r.isSuccess()) co_return false;
    if (const std::optional<AssetGroup> g = r.dataAs<AssetGroup>()) {
        try {
            AssetGroupDao().insertOrReplace(*g);
        } catch (const std::exception& e) {
            qCWarning(lcDb) << "asset groups: the group not stored:" << e.what();
        }
    }
    // Sends _onRefresh() through _autoLoad(), so the group just stored is drawn at once, before or
    // without a new list from the server.
    _loaded = false;
    co_await _onRefresh();
    if (!self) co_return true;
    send(events::assetGroupChanged);
    co_return true;
}

QCoro::Task<bool> AssetGroupPresenter::addGroup(QString name) { return submit(std::move(name), std::nullopt); }

QCoro::Task<bool> AssetGroupPresenter::renameGroup(AssetGroup group, QString name) {
    return submit(std::move(name), group.id);
}

QCoro::Task<void> AssetGroupPresenter::deleteGroup(AssetGroup group) {
    QPointer<AssetGroupPresenter> self(this);
    _view->showLoading();
    const APIResult r = co_await AssetGroupAPI().deleteGroup(Session::userId(), group.id);
    if (!self) co_return;
    const bool done = co_await _reloadAfter(r.isSuccess());
    if (done) send(events::assetGroupChanged);
}

QCoro::Task<void> AssetGroupPresenter::changeMembers(QString groupId, QList<qint64> added, QList<qint64> removed) {
    if (added.isEmpty() && removed.isEmpty()) co_return;
    QPointer<AssetGroupPresenter> self(this);
    const QString uid = Session::userId();
    _view->showLoading();
    bool anyDone = false;
    if (!added.isEmpty()) {
        const APIResult r = co_await AssetGroupAPI().add2Group(uid, groupId, added);
        if (!self) co_return;
        anyDone = r.isSuccess();
    }
    // A failed add does not stop the removals, a failed removal stops the rest. With added {4, 5}
    // and removed {7, 8}, a failure at 7 leaves 8 untouched, yet anyDone is still true from the
    // add.
    for (qint64 id : removed) {
        const APIResult r = co_await AssetGroupAPI().removeFromGroup(uid, id);
        if (!self) co_return;
        if (!r.isSuccess()) break;
        anyDone = true;
    }
    _view->hideLoading();
    // A partial failure still changed the server: show what it holds now.
    if (!anyDone) co_return;
    _loaded = true;
    co_await _onRefresh();
    if (!self) co_return;
    send(events::assetRefreshLocal);
}

QCoro::Task<void> AssetGroupPresenter::removeMember(Asset asset) {
    QPointer<AssetGroupPresenter> self(this);
    _view->showLoading();
    const APIResult r = co_await AssetGroupAPI().removeFromGroup(Session::userId(), asset.id);
    if (!self) co_return;
    const bool done = co_await _reloadAfter(r.isSuccess());
    if (!done) co_return;
    send(events::assetRefreshLocal);
    functions::toast(S::of().common_success());
}

QCoro::Task<bool> AssetGroupPresenter::_reloadAfter(bool succeeded) {
    QPointer<AssetGroupPresenter> self(this);
    // Takes down the spinner the caller put up; the reload shows and hides its own, so the calls
    // stay paired.
    _view->hideLoading();
    if (!succeeded) {
        functions::toast(S::of().common_operation_failed());
        co_return false;
    }
    _loaded = true;
    co_await _onRefresh();
    co_return self != nullptr;
}

QCoro::Task<void> AssetGroupPresenter::afterReorder() {
    QPointer<AssetGroupPresenter> self(this);
    _loaded = true;
    co_await _onRefresh();
    if (!self) co_return;
    send(events::assetGroupChanged);
}

AssetSelectState::AssetSelectState(QList<Asset> assets, QString groupId)
    : _assets(std::move(assets)), _groupId(std::move(groupId)) {
    // Current members start ticked and _removed starts empty, so confirming without a change gives
    // two empty lists.
    for (const Asset& a : _assets)
        if (a.groupId.value_or(QString()) == _groupId) _selected.insert(a.id);
}

QList<Asset> AssetSelectState::rows() const {
    if (_tab == 1) return _assets;
    QList<Asset> out;
    for (const Asset& a : _assets)
        if (inNoGroup(a)) out << a;
    return out;
}

// _removed records only members of this group. Unticking member 7 puts it there and ticking it
// again takes it out; ticking and unticking outsider 9 changes _selected alone.
void AssetSelectState::toggle(const Asset& asset) {
    if (_selected.contains(asset.id)) {
        _selected.remove(asset.id);
        if (asset.groupId.value_or(QString()) == _groupId) _removed.insert(asset.id);
    } else {
        _selected.insert(asset.id);
        _removed.remove(asset.id);
    }
}

// Walks _assets and not the set, so the ids come in list order.
QList<qint64> AssetSelectState::added() const {
    QList<qint64> out;
    for (const Asset& a : _assets)
        if (_selected.contains(a.id) && a.groupId.value_or(QString()) != _groupId) out << a.id;
    return out;
}

QList<qint64> AssetSelectState::removed() const {
    QList<qint64> out;
    for (const Asset& a : _assets)
        if (_removed.contains(a.id)) out << a.id;
    return out;
}
