#pragma once

#include "ui/parts/date/date_filter_panel_logic.h"
#include "ui/widget/filter/base_filter_panel.h"

#include <functional>
#include <memory>

class FilterDatePeriodButton;
class QLabel;

// The period panel of the search page (dropped down under its filter row) and of the export
// page's sheet (without a slide animation). It hands the chosen period to onChanged.
class DateFilterPanel : public BaseFilterPanel {
    Q_OBJECT
public:
    using Chip = DateFilterPanelLogic::Chip;

    DateFilterPanel(const DateFilter& filter, std::function<void(const DateFilter&)> onChanged,
                    OffsetAnimation* slide = nullptr, QWidget* parent = nullptr);
    ~DateFilterPanel() override;

    DateFilterPanelLogic& logic() { return *_logic; }
    FilterDatePeriodButton* chip(Chip c) const;
    FilterDatePeriodButton* startButton() const { return _start; }
    FilterDatePeriodButton* endButton() const { return _end; }
    FilterDatePeriodButton* confirmButton() const { return _confirm; }

protected:
    QWidget* buildContent() override;

private:
    void refresh();

    std::unique_ptr<DateFilterPanelLogic> _logic;
    FilterDatePeriodButton* _chips[8] = {};
    FilterDatePeriodButton* _start = nullptr;
    FilterDatePeriodButton* _end = nullptr;
    FilterDatePeriodButton* _confirm = nullptr;
};
