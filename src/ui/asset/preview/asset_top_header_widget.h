#pragma once

#include "logic/asset/asset_stat_logic.h"
#include "ui/widget/listtile/zv_tap_row.h"

#include <QtWidgets/QWidget>
#include <functional>

class QLabel;

// One figure of the header card: a small title over its value. With a tap action it takes Tab
// focus and answers Enter and Space.
class HeaderItemWidget : public ZVTapRow {
    Q_OBJECT
public:
    HeaderItemWidget(const QString& title, const QString& value, bool monospace, std::function<void()> onTap,
                     QWidget* parent = nullptr);
    QString value() const;

private:
    QLabel* _value;
};

// The card over the asset list: net assets, and the total assets and debt beside each other.
// Amounts hidden by the eye show as "******"; a total whose rates are missing says it is being
// converted.
class AssetTopHeaderWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool amountVisible = true;
        std::function<void()> onTotalAssets; // the conversion details (several currencies)
        std::function<void()> onTotalDebt;   // the debt's parts
    };
    AssetTopHeaderWidget(const AssetStat& stat, Options o, QWidget* parent = nullptr);
    QString netText() const;
    HeaderItemWidget* totalDebt() const { return _debt; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QLabel* _net;
    HeaderItemWidget* _assets;
    HeaderItemWidget* _debt;
};

// The two tiles of debts and loans under the header card: what is owed and what is lent out, each
// opening its list when that door is there.
class DebtLoanEntryWidget : public QWidget {
    Q_OBJECT
public:
    DebtLoanEntryWidget(const AssetStat& stat, bool amountVisible, std::function<void(int stype)> onOpen,
                        QWidget* parent = nullptr);
    HeaderItemWidget* debtTile() const { return _debt; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    HeaderItemWidget* _debt;
    HeaderItemWidget* _loan;
};
