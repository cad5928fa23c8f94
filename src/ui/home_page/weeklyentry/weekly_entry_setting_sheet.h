#pragma once

#include <QtWidgets/QWidget>
#include <qcoro/qcorotask.h>

#include <functional>

class SwitchButtonBase;
class QPushButton;

// The weekly card's settings: what it counts and which days it shows, or that it is hidden.
// Confirm hands the chosen mode to the callback (hiding toasts that it can be turned on again).
class WeeklyEntrySettingSheet : public QWidget {
    Q_OBJECT
public:
    WeeklyEntrySettingSheet(int mode, std::function<void(int)> onSelected, QWidget* parent = nullptr);
    // Shows the sheet for the card's mode; a chosen mode is stored for the current book and shown.
    static QCoro::Task<void> showSheet(const QWidget* context, int mode);

    int display() const { return _display; }
    SwitchButtonBase* typeSwitch() const { return _type; }
    SwitchButtonBase* displaySwitch() const { return _range; }
    QPushButton* confirmButton() const { return _confirm; }
    // The label of the spend-and-income choice in the interface language.
    static QString bothLabel();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void confirm();
    int _display = 0;
    int _content = 0;
    std::function<void(int)> _onSelected;
    SwitchButtonBase* _type = nullptr;
    SwitchButtonBase* _range = nullptr;
    QWidget* _typeRow = nullptr;
    QPushButton* _confirm = nullptr;
};
