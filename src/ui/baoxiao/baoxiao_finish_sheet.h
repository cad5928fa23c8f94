#pragma once

#include "ui/baoxiao/baoxiao_finish_presenter.h"
#include "ui/base/base_state.h"

#include <QtCore/QPointer>
#include <memory>

class ElidedLabel;
class IBxPresenter;
class ImagePanelWidget;
class ProcessButton;
class QLabel;
class FocusHold;
class OptionEditItem;
class QPlainTextEdit;
class TextEditingController;
class QVBoxLayout;
class SelectBillNotifier;
class SelectTagsListTile;
class ZVListTile;

// The reimbursement finish form over the manager's selection: account, amount (rules sheet and
// custom amount), time, remark, tags, images and "Complete Reimb.". Embedded in the manager's
// bottom panel, or shown as a full-height sheet (asSheet).
class BoxiaoFinishSheet : public BasePage, public IBaoxiaoFinishView {
    Q_OBJECT
public:
    BoxiaoFinishSheet(bool asSheet, std::shared_ptr<SelectBillNotifier> selection,
                      std::shared_ptr<IBxPresenter> presenter, QWidget* parent = nullptr);
    ~BoxiaoFinishSheet() override;

    BaoxiaoFinishPresenter& presenter() { return *_p; }
    QPlainTextEdit* remarkField() const;
    // The remark cannot take the focus while a picker, sheet or dialog of the form is up.
    bool remarkFocusHeld() const;

    void showChooseAssetSheet();
    void showInputMoney();
    void showMoneyTipsSheet();
    void showDatePicker();
    void toggleImagePanel();

    // IBaoxiaoFinishView
    void showMixedCurrency() override;
    void openCurrencyDialog(const CurrencyExtra& values, const std::optional<Asset>& account) override;
    bool imagesPrepared() const override;
    QStringList imageKeys() const override;
    void confirm(const QString& message, std::function<void()> yes) override;
    void toast(const QString& text) override;
    void redraw() override;
    void finished() override;

    QSize sizeHint() const override;

    // The refusal of a selection in two currencies, shared with the manager.
    static void showMixedCurrencyDialog(const QWidget* context);

private:
    QWidget* buildRows();
    // Before a picker, sheet or dialog opens.
    void holdFocus();

    bool _asSheet;
    std::unique_ptr<BaoxiaoFinishPresenter> _p;
    ZVListTile* _accountRow = nullptr;
    ElidedLabel* _accountName = nullptr;
    QLabel* _received = nullptr;
    ZVListTile* _amountRow = nullptr;
    QLabel* _amountMain = nullptr;
    QLabel* _amountTotal = nullptr;
    ElidedLabel* _timeLabel = nullptr;
    std::shared_ptr<TextEditingController> _remarkText;
    OptionEditItem* _remarkItem = nullptr;
    FocusHold* _remarkHold = nullptr;
    SelectTagsListTile* _tags = nullptr;
    QVBoxLayout* _imageIndicatorBox = nullptr;
    QPointer<QWidget> _imageIndicator;
    ImagePanelWidget* _images = nullptr;
    bool _imagesOpen = false;
    ProcessButton* _done = nullptr;
};
