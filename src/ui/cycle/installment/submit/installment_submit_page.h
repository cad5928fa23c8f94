#pragma once

#include "ui/base/base_state.h"
#include "ui/cycle/installment/submit/installment_submit_presenter.h"

#include <memory>

class QVBoxLayout;

// The wizard of a new installment plan: three steps, each built new when shown, with no way back
// to an earlier one; the bar closes the wizard.
class InstallmentSubmitPage : public BasePage, public IInstallmentSubmitView {
    Q_OBJECT
public:
    explicit InstallmentSubmitPage(QWidget* parent = nullptr);
    ~InstallmentSubmitPage() override;

    InstallmentSubmitPresenter& presenter() { return *_p; }
    int currentPage() const { return _current; }
    QWidget* currentStep() const { return _step; }
    void showPage(int index);

    // IInstallmentSubmitView
    void confirmSave(std::function<void()> confirmed) override;
    void closeWizard() override;
    void stateChanged() override;

protected:
    void onStart() override;

private:
    std::unique_ptr<InstallmentSubmitPresenter> _p;
    QVBoxLayout* _slot = nullptr;
    QWidget* _step = nullptr;
    int _current = -1;
};
