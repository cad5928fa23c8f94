#pragma once

#include "assetrecord/assettrend/asset_trend_presenter.h"
#include "ui/base/base_state.h"

#include <QtCore/QList>
#include <memory>

class QVBoxLayout;
class ZVRefreshAppBarButton;
class DateFilterPickWidget;
class BalanceSheetWidgetStyle1;

// The net-worth trend: a chart of net assets, assets or debts per month, the tips card and a
// card per month, newest first, the live month on top.
class AssetTrendPage : public BasePage, public IAssetTrendView {
    Q_OBJECT
public:
    explicit AssetTrendPage(std::shared_ptr<BalanceSheet> liveSheet, QWidget* parent = nullptr);
    ~AssetTrendPage() override;
    // Nothing while the module is off; the start pages first while it was never started.
    static void start(const QWidget* context, std::shared_ptr<BalanceSheet> liveSheet);

    AssetTrendPresenter& presenter() { return *_p; }
    void rebuild() override;
    void setRefreshing(bool busy) override;

    QList<BalanceSheetWidgetStyle1*> monthCards() const { return _cards; }
    void setChartMode(int mode);
    void openFilterDrawer();
    void setPeriod(const DateFilter& filter);
    void showTipsSheet();

protected:
    void onStart() override;
    std::optional<Handlers> initEventBus() override;

private:
    QWidget* buildChartCard();
    QWidget* buildTipsCard();

    std::shared_ptr<AssetTrendPresenter> _p;
    QVBoxLayout* _column = nullptr;
    ZVRefreshAppBarButton* _refresh = nullptr;
    DateFilterPickWidget* _period = nullptr;
    QWidget* _filterButton = nullptr;
    QWidget* _tips = nullptr;
    QWidget* _chartCard = nullptr;
    QList<BalanceSheetWidgetStyle1*> _cards;
    int _mode = 2;
};
