/*
 * Declares the wizard's three pages as separate widgets, each with its own rows, text controllers
 * and picked values. The rules for what may be entered are kept out of them:
 * InstallmentSubmitPresenter answers each step with a refusal text or nullopt and gathers
 * everything into a single plan. Since a page is built new when shown, whatever has to outlive it
 * belongs in the presenter.
 */
#pragma once

#include "bean/asset.h"
#include "bean/category.h"
#include "bean/tag.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <memory>
#include <optional>

class BillFlagSettingWidget;
class ImagePanelWidget;
class InstallmentSubmitPage;
class InstallmentSubmitPresenter;
class OptionEditItem;
class OptionItem;
class ProcessButton;
class QLabel;
class QLineEdit;
class SelectTagsListTile;
class TextEditingController;
class ZVButtonCommon;
class ZVSwitchWidget;

// Step 1: the plan's name and credit card.
class InstallmentSubmitPage0 : public QWidget {
    Q_OBJECT
public:
    explicit InstallmentSubmitPage0(InstallmentSubmitPage* frame, QWidget* parent = nullptr);
    QLineEdit* nameField() const;
    OptionItem* accountRow() const { return _account; }
    ZVButtonCommon* nextButton() const { return _next; }
    void chooseCard();
    void setCard(const Asset& card);
    void next();

private:
    // The wizard owns the presenter in a unique_ptr, so a presenter reference obtained through
    // this pointer is good only while the wizard lives.
    InstallmentSubmitPage* _frame;
    std::shared_ptr<TextEditingController> _name;
    OptionEditItem* _nameItem = nullptr;
    OptionItem* _account = nullptr;
    QLabel* _accountValue = nullptr;
    // Has the type page0Next takes for the card; an empty one is refused there with noAccountText.
    std::optional<Asset> _card;
    ZVButtonCommon* _next = nullptr;
};

// Step 2: the template of the plan's bills.
class InstallmentSubmitPage1 : public QWidget {
    Q_OBJECT
public:
    explicit InstallmentSubmitPage1(InstallmentSubmitPage* frame, QWidget* parent = nullptr);
    OptionItem* categoryRow() const { return _categoryRow; }
    QLineEdit* remarkField() const;
    ZVButtonCommon* nextButton() const { return _next; }
    void chooseBookThenCategory();
    void chooseCategory(qint64 bookId);
    void setCategory(const Category& c);
    void next();

private:
    void toggleImages();
    InstallmentSubmitPage* _frame;
    std::shared_ptr<TextEditingController> _remark;
    OptionItem* _categoryRow = nullptr;
    QLabel* _categoryValue = nullptr;
    // Null counts as no category: page1Next then refuses the step.
    std::shared_ptr<const Category> _category;
    int _flags = 0;
    // Full tags, while BillTemplate::tagIds takes strings, so they have to be turned into ids on
    // the way to the presenter.
    QList<Tag> _tags;
    OptionEditItem* _remarkItem = nullptr;
    ImagePanelWidget* _strip = nullptr;
    OptionItem* _imagesRow = nullptr;
    QWidget* _imageBox = nullptr;
    QWidget* _imageIndicator = nullptr;
    bool _stripOpen = false;
    ZVButtonCommon* _next = nullptr;
};

// Step 3: the amounts, periods and interest, the preview and Save.
class InstallmentSubmitPage2 : public QWidget {
    Q_OBJECT
public:
    explicit InstallmentSubmitPage2(InstallmentSubmitPage* frame, QWidget* parent = nullptr);
    QLineEdit* principalField() const;
    QLineEdit* periodsField() const;
    QLineEdit* interestField() const;
    ZVButtonCommon* previewButton() const { return _preview; }
    ProcessButton* saveButton() const { return _save; }
    // preCheck refuses the amounts as long as the presenter has no start date.
    void setStart(const QDateTime& start);
    void showPlan();
    void rebuild();

private:
    void showDatePicker();
    void showExecutedTips();
    void chooseFeeType();
    void chooseLeftType();
    void setInDebt(bool on);
    void setFeeInDebt(bool on);
    void showHelp(const QString& message);
    InstallmentSubmitPresenter& p() const;

    InstallmentSubmitPage* _frame;
    std::shared_ptr<TextEditingController> _principal;
    std::shared_ptr<TextEditingController> _periods;
    std::shared_ptr<TextEditingController> _interest;
    ZVSwitchWidget* _inDebt = nullptr;
    // Has an effect only together with the first switch's value: doSave sends inDebt && feeInDebt.
    ZVSwitchWidget* _feeInDebt = nullptr;
    QWidget* _feeInDebtRow = nullptr;
    OptionItem* _startRow = nullptr;
    QLabel* _startValue = nullptr;
    OptionEditItem* _principalItem = nullptr;
    OptionEditItem* _periodsItem = nullptr;
    OptionEditItem* _interestItem = nullptr;
    QLabel* _executedValue = nullptr;
    QLabel* _principalTip = nullptr;
    QLabel* _interestTip = nullptr;
    QLabel* _feeTypeValue = nullptr;
    QLabel* _leftTypeValue = nullptr;
    ZVButtonCommon* _preview = nullptr;
    // The presenter's saveHidden() starts true and turns false one second after the first preview
    // that passes the checks.
    ProcessButton* _save = nullptr;
};
