#pragma once

#include "bean/saving_plan.h"
#include "ui/widget/listtile/zv_tap_row.h"

// One plan of the sort page: icon, name and dates, saved of total over a thin bar, the handle.
class SavingPlanSortWidget : public ZVTapRow {
    Q_OBJECT
public:
    explicit SavingPlanSortWidget(const SavingPlan& plan, QWidget* parent = nullptr);

private:
    QString _amount;
};
