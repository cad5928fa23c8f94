#pragma once

#include "bean/saving_plan.h"
#include "ui/base/base_state.h"

#include <memory>
#include <optional>

class DepositBillInfoWidget;
class OptionEditItem;
class OptionItem;
class QLabel;
class QLineEdit;
class SavingPlanDepositPresenter;
class TextEditingController;
class ZVAppBar;

// One deposit into a plan: time, amount in the plan's currency, remark and the optional bill.
// Opened with a planned entry it starts on that entry's day and amount.
class SavingPlanDepositPage : public BasePage {
    Q_OBJECT
public:
    SavingPlanDepositPage(SavingPlan plan, std::optional<SavingTransaction> entry, QWidget* parent = nullptr);
    ~SavingPlanDepositPage() override;

    void startSave();
    void chooseTime();

    DepositBillInfoWidget* billInfo() const { return _bill; }
    QLineEdit* amountField() const;
    QWidget* remarkField() const;
    QString timeText() const;
    QWidget* saveAction() const { return _save; }

protected:
    void onStart() override;

private:
    void repaint();
    void closePage();
    std::unique_ptr<SavingPlanDepositPresenter> _p;
    std::shared_ptr<TextEditingController> _amount;
    std::shared_ptr<TextEditingController> _remark;
    ZVAppBar* _bar = nullptr;
    OptionItem* _timeRow = nullptr;
    QLabel* _time = nullptr;
    OptionEditItem* _amountRow = nullptr;
    OptionEditItem* _remarkRow = nullptr;
    DepositBillInfoWidget* _bill = nullptr;
    QWidget* _save = nullptr;
    bool _settingAmount = false;
    bool _shownSaving = false;
};
