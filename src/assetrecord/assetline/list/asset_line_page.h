#pragma once

#include "assetrecord/assetline/list/asset_line_page_presenter.h"
#include "ui/base/base_state.h"

#include <QtCore/QList>
#include <memory>

class QHBoxLayout;
class QVBoxLayout;
class RangeYearSwitchWidget;
class ProcessButton;

// The month-end balances of one account over five years: a chart and a table of months, each
// with its flow and balance; in adjust mode the user types balances and saves or resets them.
class AssetLinePage : public BasePage, public IAssetLineView {
    Q_OBJECT
public:
    explicit AssetLinePage(Asset asset, QWidget* parent = nullptr);
    ~AssetLinePage() override;
    static void start(const QWidget* context, const Asset& asset);

    AssetLinePagePresenter& presenter() { return *_p; }
    void rebuild() override;

    // Table rows in shown order; each holds a "diffCell" and a "balanceCell".
    QList<QWidget*> rows() const { return _rows; }

    void showInputMoney(const SnapshotPtr& entry);
    void saveAdjust();
    void resetAdjust();
    void showRules();
    void showMonthBills(const SnapshotPtr& entry);

protected:
    void onStart() override;

private:
    void rebuildBottom();
    QWidget* buildRow(const SnapshotPtr& entry, bool hint);

    std::shared_ptr<AssetLinePagePresenter> _p;
    RangeYearSwitchWidget* _years = nullptr;
    QVBoxLayout* _column = nullptr;
    QHBoxLayout* _bottom = nullptr;
    QWidget* _chart = nullptr;
    QList<QWidget*> _rows;
    QList<QWidget*> _buttons;
};
