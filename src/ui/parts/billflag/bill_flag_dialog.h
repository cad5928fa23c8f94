#pragma once

#include "ui/parts/billflag/bill_flag_logic.h"

#include <QtWidgets/QWidget>
#include <functional>

class ZVCheckBox;
class ZVSwitchWidget;
class QLabel;

// The bill flag sheet: two flag rows (the budget row not for income), the feature switch,
// Confirm and the help link. It stores no flags: the caller receives (switch, flags) once, on
// Confirm or on a confirmed switch-off, and the sheet closes itself then.
class BillFlagDialog : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int flags = 0;
        std::optional<int> billType;
        std::function<void(bool, int)> onResult;
    };
    explicit BillFlagDialog(Options o, QWidget* parent = nullptr);

    BillFlagLogic& logic() { return _logic; }
    void confirm();
    // The switch's tap; the question's answer comes back through onSwitchOffAnswer.
    void onSwitchTapped();
    void onSwitchOffAnswer(bool confirmed);

private:
    void sync();
    void close();
    Options _o;
    BillFlagLogic _logic;
    ZVSwitchWidget* _switch = nullptr;
    ZVCheckBox* _notCount = nullptr;
    ZVCheckBox* _notBudget = nullptr;
    bool _done = false;
};
