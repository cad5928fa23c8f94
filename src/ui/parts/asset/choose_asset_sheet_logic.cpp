/*
 * Supplies the account picker with its rows: it reads accounts and groups from the database,
 * fetches the server's list when asked, filters both the same way and cuts the result into grid
 * sections. The functions keep no state of their own; what lasts sits in KV, the database and the
 * refresh gate. filterList() has to run before gridSections(), which relies on the order it gives
 * the rows.
 */
#include "ui/parts/asset/choose_asset_sheet_logic.h"

#include "core/asset/asset_store.h"
#include "core/network/api/asset_api.h"
#include "database/asset_dao.h"
#include "database/asset_group_dao.h"
#include "logic/asset/asset_stat_logic.h"
#include "utils/kv.h"
#include "utils/time_gates.h"

#include "utils/log_categories.h"
#include <QCoroTask>
#include <QtCore/QSet>

std::optional<int> ChooseAssetSheetLogic::storedMode() {
    const std::optional<qint64> m = KV::getUserInt(QString::fromLatin1(kModeKey));
    if (!m) return std::nullopt;
    return int(*m);
}

void ChooseAssetSheetLogic::storeMode(int mode) { KV::saveUserInt(QString::fromLatin1(kModeKey), mode); }

// A failed read looks like a user without accounts, and a count of 0 makes needRefresh() ask for
// the server.
QList<Asset> ChooseAssetSheetLogic::loadLocal(const QString& uid) {
    try {
        return AssetDao().listAllAssets(uid, -1);
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "accounts not read:" << e.what();
        return {};
    }
}

// Without groups the picker still works: every account then falls into the runs by type.
QList<AssetGroup> ChooseAssetSheetLogic::loadGroups(const QString& uid) {
    try {
        return AssetGroupDao().listAllGroups(uid);
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "account groups not read:" << e.what();
        return {};
    }
}

// With 0 or 1 local accounts the gate is not even looked at.
bool ChooseAssetSheetLogic::needRefresh(int localCount) { return localCount < 2 || gateOpen(gates::assets); }

QCoro::Task<std::optional<QList<Asset>>> ChooseAssetSheetLogic::loadFromServer(QString uid) {
    // Stored as the asset list stores it: waiting bills go first, and while any still waits the
    // local balances stay (and the gate stays open).
    co_await asset_store::pushBeforeList(uid);
    // Taken before the request goes out, so the mark handed to storeServerAssets() is older than
    // any move made during the wait.
    const quint64 askedAt = asset_store::localMoves();
    APIResult r;
    try {
        AssetAPI api;
        r = co_await api.list(uid, 0);
    } catch (const std::exception& e) {
        qCWarning(lcNet) << "account list failed:" << e.what();
        co_return std::nullopt;
    }
    if (!r.isSuccess()) co_return std::nullopt;
    // The accounts are the first element of the answer; a missing element gives an empty list
    // instead of an error.
    QList<Asset> shown = r.data.toList().value(0).value<QList<Asset>>();
    try {
        // The gate is stamped only on a false result; on true it is left as it was.
        if (!asset_store::storeServerAssets(uid, shown, 0, askedAt)) gateStamp(gates::assets);
        AssetDao dao;
        // Read back from the database, so the picker shows what was really stored. If storing
        // throws, the server's own list is returned.
        shown = dao.listAllAssets(uid, 0);
        for (const Asset& a : dao.listAllAssets(uid, Asset::Hidden))
            shown.append(a);
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "account list not stored:" << e.what();
    }
    co_return shown;
}

QList<ChooseAssetItem> ChooseAssetSheetLogic::filterList(const QList<Asset>& assets, const Filter& f,
                                                         const QList<AssetGroup>& groups) {
    // Only a user without any account gets this row; when the filters remove every account, the
    // result has no account row at all.
    if (assets.isEmpty()) return {ChooseAssetItem{ChooseAssetItem::Empty, std::nullopt}};
    QList<ChooseAssetItem> rows;
    if (f.canChooseNull) rows.append({ChooseAssetItem::None, std::nullopt});
    AssetStat stat;
    stat.setAssetList(
        assets, f.assetStatus, false, false,
        {.customGroups = groups, .restoreToggle = false, .sortCallback = [](const Asset& a, const Asset& b) {
             return Asset::sortAssetByTypeAndVisible(a, b);
         }});
    for (const Asset& a : std::as_const(stat.assets)) {
        if (a.isDebtLoan() || a.type == 6) continue;
        if (f.excludeIds.contains(a.id)) continue;
        if (f.assetType != -1 && a.type != f.assetType) continue;
        rows.append({ChooseAssetItem::Account, a});
    }
    return rows;
}

QList<ChooseAssetGridSection> ChooseAssetSheetLogic::gridSections(const QList<ChooseAssetItem>& rows,
                                                                  const QList<AssetGroup>& groups) {
    QList<ChooseAssetGridSection> out;
    QList<Asset> listed;
    for (const ChooseAssetItem& r : rows) {
        if (r.kind != ChooseAssetItem::Account) {
            out.append(ChooseAssetGridSection{.kind = r.kind});
        } else if (r.asset) {
            listed.append(*r.asset);
        }
    }
    // An account whose group is not in the list is not lost: its id is missing here, so it joins
    // the runs by type.
    QSet<QString> known;
    for (const AssetGroup& g : groups) {
        known.insert(g.id);
        ChooseAssetGridSection s{.title = g.name, .isCustomGroup = true};
        for (const Asset& a : std::as_const(listed))
            if (a.groupId && *a.groupId == g.id) s.assets.append(a);
        if (!s.assets.isEmpty()) out.append(std::move(s));
    }
    // The rest in list order, a new section at every change of type.
    std::optional<int> runType;
    for (const Asset& a : std::as_const(listed)) {
        if (a.groupId && !a.groupId->isEmpty() && known.contains(*a.groupId)) continue;
        // Types 1, 1, 2, 1 give three sections. The unset runType makes the first account open
        // one, so last() never hits a marker or a custom group.
        if (!runType || *runType != a.type) {
            out.append(ChooseAssetGridSection{});
            runType = a.type;
        }
        out.last().assets.append(a);
    }
    return out;
}

int ChooseAssetSheetLogic::gridColumns(int windowWidth) {
    // 375 gives 4 columns, 376 and 499 give 5, 500 and 1099 give 8, and 1100 is back to 5.
    if (windowWidth <= 375) return 4;
    if (windowWidth >= 500 && windowWidth < 1100) return 8;
    return 5;
}
