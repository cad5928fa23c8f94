#pragma once

#include "ui/search/more_filter_panel_logic.h"
#include "ui/widget/filter/base_filter_panel.h"

#include <QtCore/QMap>
#include <functional>

class FilterDatePeriodButton;
class KitGlyphButton;
class QLineEdit;
class QScrollArea;
class SelectTagsListTile;
class ZVListTile;

// The drop-down panel behind the search page's "Filter" button: accounts, tags, an amount
// range, one bill type, images, source and two switches. Confirm hands every working value to
// onConfirmed; Reset restores the defaults (accounts and tags kept) and hands nothing over.
class MoreFilterPanel : public BaseFilterPanel {
    Q_OBJECT
public:
    using OnConfirmed = std::function<void(const search_page_logic::MoreFilterValues&)>;
    MoreFilterPanel(OnConfirmed onConfirmed, OffsetAnimation* slide = nullptr, QWidget* parent = nullptr);
    ~MoreFilterPanel() override;

    MoreFilterPanelLogic& logic() { return _logic; }
    ZVListTile* accountsRow() const { return _accounts; }
    SelectTagsListTile* tagsRow() const { return _tags; }
    QLineEdit* minField() const { return _min; }
    FilterDatePeriodButton* typeChip(int code) const { return _typeChips.value(code); }
    QWidget* confirmButton() const { return _confirm; }

    void reset();
    void confirm();
    // Opens the account picker (the accounts row's tap).
    void chooseAsset();

protected:
    QWidget* buildContent() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void refresh();
    void dropFocus();

    MoreFilterPanelLogic _logic;
    OnConfirmed _onConfirmed;
    QScrollArea* _scroll = nullptr;
    ZVListTile* _accounts = nullptr;
    QWidget* _accountsText = nullptr;
    SelectTagsListTile* _tags = nullptr;
    QLineEdit* _min = nullptr;
    QLineEdit* _max = nullptr;
    KitGlyphButton* _clear = nullptr;
    QMap<int, FilterDatePeriodButton*> _typeChips, _imageChips, _sourceChips;
    FilterDatePeriodButton* _noAsset = nullptr;
    FilterDatePeriodButton* _subCategory = nullptr;
    QWidget* _reset = nullptr;
    QWidget* _confirm = nullptr;
};
