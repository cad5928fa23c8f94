#pragma once

#include "bean/asset.h"
#include "logic/asset/asset_stat_logic.h"
#include "ui/widget/listtile/zv_tap_row.h"

#include <QtWidgets/QWidget>
#include <functional>

class ElidedLabel;
class QLabel;

// The thin bar of a card's available credit: the share left in the secondary colour, a used-up
// limit as a full bar in the spend colour.
class CreditBarWidget : public QWidget {
    Q_OBJECT
public:
    explicit CreditBarWidget(double ratio, bool full, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double _ratio;
    bool _full;
};

struct AssetRowOptions {
    bool amountVisible = true;
    bool showHideLabel = true;
    bool tappable = true; // a row that only shows takes no focus
    std::function<void()> onTap;
};

// One account of the list: icon, name over its badges, balance. A credit card shows its due-date
// line, its limit bar and what is still available instead.
class AssetRowWidget : public ZVTapRow {
    Q_OBJECT
public:
    AssetRowWidget(const Asset& asset, AssetRowOptions o, QWidget* parent = nullptr);
    const Asset& asset() const { return _asset; }
    QString amountText() const;
    QString availableText() const;
    QStringList badges() const { return _badges; }

private:
    QWidget* buildBadges(bool credit);
    Asset _asset;
    AssetRowOptions _o;
    QLabel* _amount = nullptr;
    ElidedLabel* _pay = nullptr;
    QLabel* _available = nullptr;
    CreditBarWidget* _bar = nullptr;
    QStringList _badges;
};

// The header of a group or a type: name, the sum of its rows in the base currency, and an arrow
// that shows whether the rows are open. A tap opens or collapses them.
class AssetGroupHeaderWidget : public ZVTapRow {
    Q_OBJECT
public:
    AssetGroupHeaderWidget(const AssetStat& stat, const AssetItem& item, bool amountVisible,
                           std::function<void()> onTap, QWidget* parent = nullptr);
    QString amountText() const;

private:
    QLabel* _amount = nullptr;
    bool _expanded;
};

// The credit line under an open credit header: the installments still to repay, opening the
// installment plans when that door is there.
class AssetInstallmentWidget : public ZVTapRow {
    Q_OBJECT
public:
    explicit AssetInstallmentWidget(Money installment, bool amountVisible, std::function<void()> onTap,
                                    QWidget* parent = nullptr);
};
