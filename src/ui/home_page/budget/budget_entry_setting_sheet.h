#pragma once

#include "logic/state/home_refresh_provider.h"

#include <QtWidgets/QWidget>
#include <qcoro/qcorotask.h>

class SwitchButtonBase;
class QPushButton;

// The home budget card's settings: shown or hidden and the data type. Opens on the stored
// settings; every change previews on the cards, Confirm stores them, closing drops the preview.
class BudgetEntrySettingSheet : public QWidget {
    Q_OBJECT
public:
    explicit BudgetEntrySettingSheet(QWidget* parent = nullptr);
    // Shows the sheet over context; the preview is dropped once it has closed.
    static QCoro::Task<void> showSheet(const QWidget* context);

    const BudgetEntrySettings& settings() const { return _s; }
    SwitchButtonBase* styleSwitch() const { return _style; }
    SwitchButtonBase* typeSwitch() const { return _type; }
    QPushButton* confirmButton() const { return _confirm; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void preview();
    BudgetEntrySettings _s;
    SwitchButtonBase* _style = nullptr;
    SwitchButtonBase* _type = nullptr;
    QWidget* _typeRow = nullptr;
    QPushButton* _confirm = nullptr;
};
