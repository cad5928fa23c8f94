/*
 * Supplies the account picker's rows: accounts come from the local database or the server, and one
 * filter turns either list into rows. Exceptions are caught and logged here, so a failed local
 * read gives an empty list and a failed server call gives nullopt. A successful fetch also updates
 * the database and the refresh gate that needRefresh consults.
 */
#include "ui/asset/choose_asset_sheet_logic.h"

#include "core/network/api/asset_api.h"
#include "database/asset_dao.h"
#include "utils/time_gates.h"

#include "utils/log_categories.h"
#include <QCoroTask>
#include <algorithm>

QList<Asset> ChooseAssetSheetLogic::loadLocal(const QString& uid) {
    try {
        return AssetDao().listAllAssets(uid, -1);
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "accounts not read:" << e.what();
        return {};
    }
}

bool ChooseAssetSheetLogic::needRefresh(int localCount) { return localCount < 2 || gateOpen(gates::assets); }

QCoro::Task<std::optional<QList<Asset>>> ChooseAssetSheetLogic::loadFromServer(QString uid) {
    APIResult r;
    try {
        AssetAPI api;
        r = co_await api.list(uid, 0);
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "account list failed:" << e.what();
        co_return std::nullopt;
    }
    if (!r.isSuccess()) co_return std::nullopt;
    QList<Asset> shown = r.data.toList().value(0).value<QList<Asset>>();
    try {
        AssetDao dao;
        dao.savePreviewList(uid, shown, 0);
        // Stamped only once the list is stored: a save that throws leaves the gate as it was.
        gateStamp(gates::assets);
        for (const Asset& a : dao.listAllAssets(uid, Asset::Hidden))
            shown.append(a);
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "account list not stored:" << e.what();
    }
    co_return shown;
}

QList<ChooseAssetItem> ChooseAssetSheetLogic::filterList(QList<Asset> assets, const Filter& f) {
    // Tested before the filters: accounts that are all filtered out give no Empty row, and without
    // accounts the None row is left out too.
    if (assets.isEmpty()) return {ChooseAssetItem{ChooseAssetItem::Empty, std::nullopt}};
    QList<ChooseAssetItem> rows;
    if (f.canChooseNull) rows.append({ChooseAssetItem::None, std::nullopt});
    std::stable_sort(assets.begin(), assets.end(),
                     [](const Asset& a, const Asset& b) { return Asset::sortAssetByTypeAndVisible(a, b) < 0; });
    for (const Asset& a : assets) {
        if (a.isDebtLoan() || a.type == 6) continue;
        if (f.assetStatus >= 0 && a.status != f.assetStatus) continue;
        if (f.excludeIds.contains(a.id)) continue;
        if (f.assetType != -1 && a.type != f.assetType) continue;
        rows.append({ChooseAssetItem::Account, a});
    }
    return rows;
}
