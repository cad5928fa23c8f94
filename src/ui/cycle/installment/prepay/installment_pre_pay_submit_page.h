#pragma once

#include "ui/base/base_state.h"
#include "ui/cycle/installment/prepay/installment_pre_pay_presenter.h"

#include <memory>

class ImagePanelWidget;
class OptionEditItem;
class OptionItem;
class QLabel;
class QLineEdit;
class TextEditingController;
class ZVButtonCommon;

// The early repayment of a running plan: the plan's card and what it still owes, the paying
// account, the amount and charges, the date, a remark and pictures; "Next step" previews.
class InstallmentPrePaySubmitPage : public BasePage, public IInstallmentPrePayView {
    Q_OBJECT
public:
    explicit InstallmentPrePaySubmitPage(Installment plan, QWidget* parent = nullptr);
    ~InstallmentPrePaySubmitPage() override;

    InstallmentPrePayPresenter& presenter() { return *_p; }
    QLineEdit* amountField() const;
    void chooseSource();
    void next();

    void openCurrencyDialog(const Asset& source, const CurrencyValues& values,
                            std::function<void(const CurrencyValues&)> onConfirm) override;
    void openPreview(const QList<Bill>& bills, const nlohmann::ordered_json& request) override;

protected:
    void onStart() override;

private:
    void rebuild();
    void showDatePicker();

    std::unique_ptr<InstallmentPrePayPresenter> _p;
    std::shared_ptr<TextEditingController> _amount;
    std::shared_ptr<TextEditingController> _charges;
    std::shared_ptr<TextEditingController> _remark;
    QLabel* _planValue = nullptr;
    QLabel* _owedValue = nullptr;
    OptionItem* _sourceRow = nullptr;
    QLabel* _sourceValue = nullptr;
    QLabel* _dateValue = nullptr;
    OptionEditItem* _amountItem = nullptr;
    OptionEditItem* _chargesItem = nullptr;
    ImagePanelWidget* _strip = nullptr;
    ZVButtonCommon* _next = nullptr;
};

// The two bills of an early repayment before they are sent; Save sends them.
class InstallmentPrePayPreviewPage : public BasePage {
    Q_OBJECT
public:
    InstallmentPrePayPreviewPage(QList<Bill> bills, nlohmann::ordered_json request, std::function<void(bool)> onResult,
                                 QWidget* parent = nullptr);
    ~InstallmentPrePayPreviewPage() override;
    void save();

protected:
    void onStart() override;

private:
    std::unique_ptr<InstallmentPrePayPreviewPresenter> _p;
    std::function<void(bool)> _onResult;
    class ProcessButton* _save = nullptr;
};
