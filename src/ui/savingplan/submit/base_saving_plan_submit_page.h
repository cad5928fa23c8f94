#pragma once

#include "bean/saving_plan.h"
#include "ui/base/base_state.h"
#include "ui/savingplan/submit/saving_plan_submit_logic.h"
#include "ui/theme/text_format.h"

#include <memory>
#include <optional>

class OptionEditItem;
class OptionItem;
class ProcessButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class SetIconWidget;
class TextEditingController;

// The frame every saving plan form shares: the title, the icon square (a tap opens the icon and
// colour picker), name and remark, the mode's own rows, currency, start date and Save. The
// currency of a saved plan cannot change.
class BaseSavingPlanSubmitPage : public BasePage {
    Q_OBJECT
public:
    ~BaseSavingPlanSubmitPage() override;

    SavingPlanSubmitLogic& logic() const { return *_logic; }
    QLineEdit* nameField() const { return _name; }
    QPlainTextEdit* remarkField() const { return _remarkField; }
    // Where Return in the remark moves: the mode's first amount field.
    QLineEdit* firstAmountField() const { return _firstAmount; }
    QWidget* iconSquare() const { return _iconButton; }
    ProcessButton* saveButton() const { return _save; }
    QString valueOf(const QString& name) const;

    void startSave();
    void onClickCurrency();
    void showIconPicker();
    void startDatePicker(const std::optional<QDate>& date, std::function<void(const QDate&)> onPicked);
    void hideSoftKeyboard();

protected:
    BaseSavingPlanSubmitPage(std::optional<SavingPlan> plan, SavingsMode mode, QWidget* parent);
    void onStart() override;
    // Builds the page; called by each form's constructor.
    void build();
    // The mode's rows above the currency row, and after the start date.
    virtual void buildAmountRows(QVBoxLayout* v) = 0;
    virtual void buildAfterStart(QVBoxLayout*) {}
    // What the form's rows show, again.
    virtual void repaintRows();

    // Shared row makers.
    OptionEditItem* amountRow(const QString& name, const QString& title, QString* value);
    OptionItem* choiceRow(const QString& name, const QString& title, std::function<void()> onTap);
    void setValue(const QString& name, const QString& text, TextColor colour);
    void closePage();

    std::unique_ptr<SavingPlanSubmitLogic> _logic;
    QLabel* _hint = nullptr;

private:
    QLineEdit* _name = nullptr;
    QPlainTextEdit* _remarkField = nullptr;
    QLineEdit* _firstAmount = nullptr;
    QWidget* _iconButton = nullptr;
    SetIconWidget* _icon = nullptr;
    OptionItem* _currencyRow = nullptr;
    OptionItem* _startRow = nullptr;
    ProcessButton* _save = nullptr;
    QWidget* _keyboardSink = nullptr;
    QHash<QString, QLabel*> _values;
    QList<std::shared_ptr<TextEditingController>> _controllers;
};
