#pragma once

#include "ui/statistics/stat_filter/stat_filter_logic.h"
#include "ui/widget/filter/base_filter_panel.h"

#include <functional>
#include <memory>

class FilterDatePeriodButton;

// The drop-down period panel of the single-item page: six period chips and a custom range that
// Confirm applies with open ends as often as it is pressed.
class CategoryDateFilterPanel : public BaseFilterPanel {
    Q_OBJECT
public:
    CategoryDateFilterPanel(std::shared_ptr<StateProvider<DateFilter>> date, std::function<void()> onClose,
                            OffsetAnimation* slide = nullptr, QWidget* parent = nullptr);
    ~CategoryDateFilterPanel() override;

    stat_filter::CategoryDatePanelLogic& logic() { return *_logic; }
    FilterDatePeriodButton* chip(stat_filter::QuickChip c) const;
    FilterDatePeriodButton* confirmButton() const { return _confirm; }
    // The first chip, for the keyboard when the panel opens.
    QWidget* firstControl() const;
    void refresh();

protected:
    QWidget* buildContent() override;

private:
    void pick(bool isStart);

    std::shared_ptr<StateProvider<DateFilter>> _date;
    std::function<void()> _onClose;
    std::unique_ptr<stat_filter::CategoryDatePanelLogic> _logic;
    FilterDatePeriodButton* _chips[6] = {};
    FilterDatePeriodButton* _start = nullptr;
    FilterDatePeriodButton* _end = nullptr;
    FilterDatePeriodButton* _confirm = nullptr;
};
