#pragma once

#include "ui/parts/asset/choose_asset_sheet_logic.h"
#include "ui/widget/listtile/zv_tap_row.h"

#include <QtWidgets/QWidget>
#include <functional>
#include <optional>

class ArrowFocusGroup;

// One account of the picker's grid: its icon, its name on one line and its balance in its
// currency; the "No Account" cell without a balance.
class AssetGridItemWidget : public ZVTapRow {
    Q_OBJECT
public:
    AssetGridItemWidget(const std::optional<Asset>& asset, std::function<void()> onTap, QWidget* parent = nullptr);
    const std::optional<Asset>& asset() const { return _asset; }
    QString amountText() const { return _amount; }

private:
    std::optional<Asset> _asset;
    QString _amount;
};

// The picker's grid: its sections one under the other, separated by bands of the page colour.
// A group section shows its name above its cells, the empty section the way to add an account.
class AssetGridWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QList<ChooseAssetGridSection> sections;
        int columns = 5;
        std::function<void(const std::optional<Asset>&)> onTap;
        std::function<void()> onAdd;
        ArrowFocusGroup* arrows = nullptr; // the cells join it in reading order
    };
    explicit AssetGridWidget(Options o, QWidget* parent = nullptr);

    QList<AssetGridItemWidget*> cells() const;
    // The titles of the group sections, top to bottom.
    QStringList sectionTitles() const { return _titles; }

    // The row of a user without accounts: a picture, the hint and the way to add one.
    static QWidget* buildEmptyView(std::function<void()> onAdd);

private:
    Options _o;
    QStringList _titles;
};
