/*
 * Declares the refund form as a widget that is also the view of RefundSubmitPresenter. The
 * presenter holds the refund's values and the saving, while the page holds the widgets, the text
 * controllers and the open state of the image strip. Calls go both ways: the page passes on input,
 * and the presenter answers through the IRefundSubmitView overrides.
 */
#pragma once

#include "ui/base/base_state.h"
#include "ui/refund/refund_submit_presenter.h"

#include <memory>

class Bill;
class ImagePanelWidget;
class OptionEditItem;
class OptionItem;
class ProcessButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class SelectTagsListTile;
class TextEditingController;

// Records a refund of a spend into an account, or edits a recorded refund (type 20).
class RefundSubmitPage : public BasePage, public IRefundSubmitView {
    Q_OBJECT
public:
    // Args.source starts a new refund of that bill and Args.refund edits a recorded one; when both
    // are set, the refund wins.
    explicit RefundSubmitPage(RefundSubmitPresenter::Args args, QWidget* parent = nullptr);
    ~RefundSubmitPage() override;

    // The doors of the detail sheet (refund) and of the edit handler (type 20); each refusal is
    // said and nothing opens.
    static RefundSubmitPage* newRefund(const QWidget* context, const Bill& bill);
    static RefundSubmitPage* editRefund(const QWidget* context, const Bill& bill);
    // Installs both as the bill rows' doors.
    static void install();

    RefundSubmitPresenter& presenter() { return *_p; }
    // The widget is replaced when the source bill changes, so the pointer must not be kept across
    // a rebuild.
    QWidget* sourceSlot() const { return _sourceSlot; }
    QLabel* accountLabel() const { return _accountValue; }
    OptionItem* timeRow() const { return _timeRow; }
    QLabel* timeLabel() const { return _timeValue; }
    QLineEdit* amountField() const;
    QPlainTextEdit* remarkField() const;
    // Null while bill images are turned off, whereas imageStrip() is set in either case.
    OptionItem* imagesRow() const { return _imagesRow; }
    ImagePanelWidget* imageStrip() const { return _strip; }

    void toggleImages();
    void showChooseAsset();
    void showDatePicker();
    void save();

    // IRefundSubmitView
    void rebuild() override;
    void closePage() override;
    void focusAmount() override;
    void dropFocus() override;
    void setAmountText(const QString& text) override;
    bool imagesPrepared() const override;
    std::optional<QStringList> imageKeys() const override;
    void openCurrencyDialog(const std::optional<Asset>& account, const CurrencyValues& values,
                            std::function<void(const CurrencyValues&)> onConfirm) override;

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    void rebuildSource();
    void rebuildImageIndicator();

    // The presenter keeps a plain pointer to this page, so it must not outlive it; owning it here
    // ensures that.
    std::unique_ptr<RefundSubmitPresenter> _p;
    std::shared_ptr<TextEditingController> _amount;
    std::shared_ptr<TextEditingController> _remark;
    QVBoxLayout* _sourceBox = nullptr;
    QWidget* _sourceSlot = nullptr;
    // The start value -2 differs from -1, which marks a shown spinner, so it stands for nothing
    // shown yet.
    qint64 _shownSourceId = -2;
    OptionItem* _accountRow = nullptr;
    QLabel* _accountValue = nullptr;
    OptionItem* _timeRow = nullptr;
    QLabel* _timeValue = nullptr;
    OptionEditItem* _amountItem = nullptr;
    OptionEditItem* _remarkItem = nullptr;
    // Null while tags are turned off.
    SelectTagsListTile* _tags = nullptr;
    OptionItem* _imagesRow = nullptr;
    QWidget* _imageBox = nullptr;
    QWidget* _imageIndicator = nullptr;
    ImagePanelWidget* _strip = nullptr;
    // Has to change together with the strip's visibility, as the row's corners and indicator are
    // drawn from it.
    bool _stripOpen = false;
    ProcessButton* _save = nullptr;
};
