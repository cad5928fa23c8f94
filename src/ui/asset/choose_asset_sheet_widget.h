#pragma once

#include "ui/asset/choose_asset_sheet_logic.h"
#include "ui/widget/sheet/listsheet/zelvo_list_sheet.h"

#include <QtCore/QSet>
#include <functional>

// The round icon of an account: its picture by name from the icon table, else the glyph of its
// type; an empty circle in a faint hint colour for no account.
class AssetIconWidget : public QWidget {
    Q_OBJECT
public:
    explicit AssetIconWidget(const std::optional<Asset>& asset, int size = 28, QWidget* parent = nullptr);
    static QString glyphOf(const Asset& asset);
    QSize sizeHint() const override { return {_size, _size}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<Asset> _asset;
    int _size;
};

// The account picker (list form): the user's accounts in asset order with their balances, an
// optional "No Account" row, filters by type, status and excluded ids. The caller closes it.
class ChooseAssetSheetWidget : public AbsListSheetState<ChooseAssetItem> {
    Q_OBJECT
public:
    struct Options {
        std::function<void(const std::optional<Asset>&)> onChoose;
        std::optional<QString> title;
        ChooseAssetSheetLogic::Filter filter;
        std::optional<QString> emptyHint;
        // Several accounts: a tap toggles a row's check and reports the whole selection.
        bool multiple = false;
        QSet<qint64> multipleSelects;
        std::function<void(const QList<Asset>&)> onMultipleSelected;
    };
    explicit ChooseAssetSheetWidget(Options o, QWidget* parent = nullptr);

    const QSet<qint64>& multipleSelects() const { return _o.multipleSelects; }
    // Buttons in place of the sheet's own (none).
    void setActions(QList<ActionItem> actions) { _actions = std::move(actions); }

    std::optional<Handlers> initEventBus() override;

protected:
    QCoro::Task<std::optional<QList<ChooseAssetItem>>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(std::optional<QList<ChooseAssetItem>> local) override;
    QCoro::Task<std::optional<QList<ChooseAssetItem>>> loadFromAPI() override;
    QWidget* buildItem(const ChooseAssetItem& item, int index) override;
    QList<ActionItem> buildActions() override { return _actions; }

private:
    void toggle(const Asset& asset);
    Options _o;
    QList<ActionItem> _actions;
    int _localCount = 0;
};
