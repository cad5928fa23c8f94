#pragma once

#include "bean/asset.h"
#include "logic/asset/asset_stat_logic.h"

#include <QtCore/QObject>

namespace QCoro {
template <typename T>
class Task;
}

// What the hidden-asset page asks of its view.
class IHideAssetListView {
public:
    virtual ~IHideAssetListView() = default;
    virtual void showList() = 0;
    virtual void setRefreshing(bool refreshing) = 0;
    virtual bool isPageShown() const = 0;
};

// The hidden accounts (no debts and loans), grouped like the asset list; the shown ones only
// take part in shared-limit sums. Local first; the server when forced, when nothing is listed or
// when its gate (suffix "_2") expired.
class HideAssetListPresenter : public QObject {
    Q_OBJECT
public:
    explicit HideAssetListPresenter(IHideAssetListView* view, QObject* parent = nullptr);

    AssetStat& stat() { return _stat; }
    const AssetStat& stat() const { return _stat; }
    bool hasRows() const;
    int serverAsks() const { return _asks; }

    QCoro::Task<void> _doRefresh(bool force);
    // Tells the server, then shows the asset again (its row and the notices) once it answered.
    QCoro::Task<void> cancelHide(Asset asset);
    void toggle(int index);

private:
    void _updateList(const QList<Asset>& assets);

    IHideAssetListView* _view;
    AssetStat _stat;
    QList<AssetGroup> _groups;
    int _asks = 0;
};
