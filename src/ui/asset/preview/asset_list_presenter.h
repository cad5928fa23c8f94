#pragma once

#include "utils/time_gates.h"

#include "logic/asset/asset_stat_logic.h"

#include <QtCore/QObject>
#include <functional>

namespace QCoro {
template <typename T>
class Task;
}

// What the presenter asks of the asset list page.
class IAssetListView {
public:
    virtual ~IAssetListView() = default;
    // The model or the totals changed: draw them again.
    virtual void showList() = 0;
    virtual void setRefreshing(bool refreshing) = 0;
    // Whether the page is on screen (a hidden page skips its refreshes).
    virtual bool isPageShown() const = 0;
    // Asks the user to confirm hiding the account; calls confirmed() on yes.
    virtual void confirmHide(const Asset& asset, std::function<void()> confirmed) = 0;
};

// The asset list: the signed-in user's shown accounts by group and type, with the totals, from
// the local table first and the server's list on a forced refresh.
class AssetListPresenter : public QObject {
    Q_OBJECT
public:
    explicit AssetListPresenter(IAssetListView* view, QObject* parent = nullptr);

    const AssetStat& stat() const { return _stat; }
    const QList<AssetGroup>& groups() const { return _groups; }
    bool signedIn() const;

    QCoro::Task<void> doRefresh(bool force);
    void refreshLocal();
    static bool shouldRefreshOnResume(qint64 awayMs) { return awayMs > gates::assetListResumeRefreshMs; }
    // The program came back after awayMs.
    void onResumed(qint64 awayMs);

    // A header's tap: collapses or opens its rows (a type header's state is stored).
    void toggle(int index);
    // The row's hide action: confirms, then hides (or shows a hidden account again).
    void askHide(const Asset& asset);
    // Flips the stored account's visibility, tells the list, and tells the server.
    QCoro::Task<void> hideAsset(qint64 assetId);

private:
    void updateList(const QList<Asset>& assets, const CurrencyPriceMap& priceMap);
    QCoro::Task<void> convert(CurrencyPriceMap priceMap, int run);

    IAssetListView* _view;
    AssetStat _stat;
    QList<AssetGroup> _groups;
    int _run = 0;
};
