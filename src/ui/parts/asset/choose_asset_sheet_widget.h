#pragma once

#include "ui/parts/asset/choose_asset_sheet_logic.h"
#include "ui/widget/sheet/listsheet/zelvo_list_sheet.h"

#include <QtCore/QRectF>
#include <QtCore/QSet>
#include <functional>

class QPainter;

class ArrowFocusGroup;
class AssetGridWidget;
class QVBoxLayout;

// The round icon of an account: its picture by name from the icon table, else the glyph of its
// type; an empty circle in a faint hint colour for no account.
class AssetIconWidget : public QWidget {
    Q_OBJECT
public:
    explicit AssetIconWidget(const std::optional<Asset>& asset, int size = 28, QWidget* parent = nullptr);
    static QString glyphOf(const Asset& asset);
    // Paints the icon of the account (or of none) filling the square box.
    static void paintIcon(QPainter& p, const QRectF& box, const std::optional<Asset>& asset);
    QSize sizeHint() const override { return {_size, _size}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<Asset> _asset;
    int _size;
};

// The account picker: the user's accounts in the asset list's order (custom groups first, then
// by type) as a list or a grid of icons, an optional "No Account" row, filters by type, status
// and excluded ids, and "Add" for a new account. The first single-select opening asks for the
// display mode, which is kept for the user. The caller closes it.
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
    // Buttons in place of the sheet's own (the mode toggle and "Add").
    void setActions(QList<ActionItem> actions) { _actions = std::move(actions); }

    // 1 grid, 2 list; none while the user is still to choose.
    std::optional<int> mode() const { return _mode; }
    // The mode choice: stores the mode and shows the accounts in it.
    void chooseMode(int mode);
    // The title's toggle between grid and list.
    void switchShowMode();
    // "Add": the type picker, then the editor of a new account.
    void chooseAssetAddType();
    AssetGridWidget* grid() const { return _grid; }
    QWidget* modeChoice() const { return _modeChoice; }
    QList<QWidget*> titleActions() const;

    std::optional<Handlers> initEventBus() override;

protected:
    void onStart() override;
    void startLoading() override;
    QWidget* buildTitle(const QString& title, const std::optional<QString>& subTitle) override;
    QList<ActionItem> buildActions() override;
    int itemCount() const override;
    QWidget* buildRow(int index) override;
    QCoro::Task<std::optional<QList<ChooseAssetItem>>> loadFromDB() override;
    QCoro::Task<bool> needRefresh(std::optional<QList<ChooseAssetItem>> local) override;
    QCoro::Task<std::optional<QList<ChooseAssetItem>>> loadFromAPI() override;
    QWidget* buildItem(const ChooseAssetItem& item, int index) override;

private:
    bool choosingMode() const { return !_mode; }
    QWidget* buildModeChoice();
    QWidget* buildGrid();
    void refreshTitle();
    void toggle(const Asset& asset);
    Options _o;
    QString _title;
    QList<ActionItem> _actions;
    std::optional<int> _mode;
    QList<AssetGroup> _groups;
    int _localCount = 0;
    QVBoxLayout* _titleBox = nullptr;
    QWidget* _modeChoice = nullptr;
    AssetGridWidget* _grid = nullptr;
    ArrowFocusGroup* _arrows = nullptr;
};
