#pragma once

#include "bean/repeat_task.h"
#include "ui/base/base_state.h"
#include "ui/cycle/repeattask/submit/repeattask_submit_presenter.h"

#include <memory>

class ImagePanelWidget;
class OptionEditItem;
class OptionItem;
class QLabel;
class QVBoxLayout;
class TextEditingController;
class ProcessButton;

// A recurring bill, new or edited: start, rule and end; book, type and category; the account or
// the two accounts of a transfer and the amount; time, remark, tags, marks and images. Save sends
// the task; an edited task can also be suspended or resumed and deleted.
class RepeatTaskSubmitPage : public BasePage {
    Q_OBJECT
public:
    explicit RepeatTaskSubmitPage(std::optional<RepeatTask> task = std::nullopt, QWidget* parent = nullptr);
    ~RepeatTaskSubmitPage() override;

    RepeatTaskSubmitPresenter& presenter() { return *_p; }
    OptionItem* row(const QString& name) const;
    QString valueOf(const QString& name) const;
    QLabel* moneyHintLabel() const { return _hint; }
    QWidget* saveButton() const;
    // What the rows show, again from the form's values.
    void repaintRows();

    void chooseStart();
    void chooseRule();
    void chooseEnd();
    void chooseEndDate();
    void chooseEndCount();
    void chooseBook();
    void chooseType();
    void chooseCategory(int categoryType);
    void chooseAccount(bool sourceRow);
    void enterAmount();
    void chooseTime();
    void save();
    void startToggle();
    void startDelete();

protected:
    void onStart() override;

private:
    OptionItem* addRow(QVBoxLayout* v, const QString& name, const QString& title, std::function<void()> onTap,
                       const std::optional<QString>& subTitle = std::nullopt);
    void setValue(const QString& name, const QString& text, bool missing);
    void closePage();
    void hideKeyboard();

    std::unique_ptr<RepeatTaskSubmitPresenter> _p;
    std::shared_ptr<TextEditingController> _remark;
    QHash<QString, OptionItem*> _rows;
    QHash<QString, QLabel*> _values;
    QLabel* _hint = nullptr;
    ImagePanelWidget* _strip = nullptr;
    QWidget* _save = nullptr;
    QWidget* _suspend = nullptr;
    QWidget* _keyboardSink = nullptr;
};
