#pragma once

#include "ui/savingplan/submit/base_saving_plan_submit_page.h"

class InputClearButton;

// A flexible plan: a target, and an optional end date.
class SubmitSavingPlanCustomPage : public BaseSavingPlanSubmitPage {
    Q_OBJECT
public:
    explicit SubmitSavingPlanCustomPage(std::optional<SavingPlan> plan, SavingsMode mode = SavingsMode::custom,
                                        QWidget* parent = nullptr);

protected:
    void buildAmountRows(QVBoxLayout* v) override;
    void buildAfterStart(QVBoxLayout* v) override;
    void repaintRows() override;

private:
    OptionItem* _endRow = nullptr;
    QWidget* _clear = nullptr;
    QWidget* _arrow = nullptr;
};

// A fixed amount per period: any frequency and count, or monthly for 12 or 36 months.
class SubmitSavingPlanFixedAmountPage : public BaseSavingPlanSubmitPage {
    Q_OBJECT
public:
    SubmitSavingPlanFixedAmountPage(std::optional<SavingPlan> plan, SavingsMode mode, QWidget* parent = nullptr);
    void showFrequencyDialog();
    void showPeriodDialog();

protected:
    void buildAmountRows(QVBoxLayout* v) override;
    void repaintRows() override;

private:
    OptionItem* _frequency = nullptr;
    OptionItem* _periods = nullptr;
};

// An amount that grows (or shrinks) by a step: 365 days, 52 weeks, 52 weeks reverse.
class SubmitSavingPlanIncreasingPage : public BaseSavingPlanSubmitPage {
    Q_OBJECT
public:
    SubmitSavingPlanIncreasingPage(std::optional<SavingPlan> plan, SavingsMode mode, QWidget* parent = nullptr);

protected:
    void buildAmountRows(QVBoxLayout* v) override;
};

namespace saving_plan_forms {

// The form of a new plan of the mode (none for random).
QWidget* newPlanForm(SavingsMode mode);
// The form that edits the plan (none for random).
QWidget* editForm(const SavingPlan& plan);

} // namespace saving_plan_forms
