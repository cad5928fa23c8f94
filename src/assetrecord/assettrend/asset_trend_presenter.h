#pragma once

#include "assetrecord/assettrend/asset_trend_data_loader_logic.h"
#include "bean/filter/date_filter.h"

#include <QtCore/QList>
#include <memory>
#include <optional>
#include <utility>

// What the presenter needs of the net-worth trend page.
class IAssetTrendView {
public:
    virtual ~IAssetTrendView() = default;
    virtual void rebuild() = 0;
    virtual void setRefreshing(bool busy) = 0;
};

// The net-worth trend page's state: the period, the month sheets newest first (the live sheet
// of the current month on top when the period holds it), the open-debt tip, and the loads from
// the local database and the server.
class AssetTrendPresenter : public std::enable_shared_from_this<AssetTrendPresenter> {
public:
    AssetTrendPresenter(std::shared_ptr<BalanceSheet> liveSheet, IAssetTrendView* view);

    const DateFilter& dateFilter() const { return _filter; }
    void setDateFilter(const DateFilter& filter);
    const QList<SheetPtr>& sheets() const { return _sheets; }
    bool loading() const { return _loading; }
    bool openDebt() const { return _openDebt; }
    // The tip to show: 3 while a closed debt or loan without an end date is shown and the tip
    // was not dismissed; none otherwise.
    std::optional<int> tipsCode() const;
    void dismissTips();

    // (from, to) month filters of the period.
    std::pair<DateFilter, DateFilter> ensureDateRange() const;
    // From the local database; on the first load also from the server when its gate is open.
    QCoro::Task<void> refreshFromDB(bool fromStart);
    // The stored month values from the server, replacing the whole local table on success.
    QCoro::Task<bool> refreshFromAPI();

    void detachView() { _view = nullptr; }

private:
    // Builds the sheets on a worker; false when a newer load started meanwhile (nothing shown).
    QCoro::Task<bool> loadFromDB();
    void redraw();
    void busy(bool on);

    std::shared_ptr<BalanceSheet> _live;
    IAssetTrendView* _view;
    DateFilter _filter;
    QList<SheetPtr> _sheets;
    bool _loading = false;
    bool _openDebt = false;
    int _loadSeq = 0;
    int _shownSeq = 0;
};
