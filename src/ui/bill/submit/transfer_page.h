#pragma once

#include "ui/base/base_state.h"
#include "ui/bill/submit/transfer_page_logic.h"

#include <memory>

class QVBoxLayout;
class SubmitBillPresenter;

// The Transfer tab: the transfer-out and transfer-in account boxes, the swap button and the
// repayment row.
class TransferPage : public BasePage {
    Q_OBJECT
public:
    TransferPage(SubmitBillPresenter& page, TransferPageLogic::Args args, QWidget* parent = nullptr);
    // Opens the account picker for one side.
    void showChooseAssetSheet(bool transferOut);

protected:
    void onStart() override;

private:
    void rebuild();
    QWidget* accountBox(const std::optional<Asset>& asset, bool transferOut);
    std::unique_ptr<TransferPageLogic> _logic;
    QVBoxLayout* _col = nullptr;
    QWidget* _body = nullptr;
};
