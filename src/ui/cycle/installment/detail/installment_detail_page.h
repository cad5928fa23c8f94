#pragma once

#include "ui/base/base_state.h"
#include "ui/cycle/installment/detail/installment_detail_presenter.h"

#include <memory>

class PackBillsView;
class PressableWidget;

// One plan: the six amounts, the status row (opens the plan's periods), the bills it made; the
// bar's settings open Settings, PrePayment and Delete.
class InstallmentDetailPage : public BasePage {
    Q_OBJECT
public:
    explicit InstallmentDetailPage(Installment plan, QWidget* parent = nullptr);
    ~InstallmentDetailPage() override;

    // The bills shown as painted rows.
    int billCount() const;
    const Installment& plan() const;
    PackBillsView* billsView() const { return _view; }
    void refresh();
    void openOptions();
    void openSettings();
    void openPrepay();
    void askDelete();

    std::optional<Handlers> initEventBus() override;

protected:
    void onStart() override;

private:
    void rebuildHeader();
    QWidget* buildHeader(int index);
    void closePage();

    std::unique_ptr<InstallmentDetailPresenter> _p;
    PackBillsView* _view = nullptr;
    PressableWidget* _planRow = nullptr;
};
