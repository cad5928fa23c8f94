#pragma once

#include "ui/widget/zv_option_item.h"

#include <functional>
#include <optional>

class QLabel;

// The "Bill Mark" row of a plan's bill template: the marks it keeps as a label, the mark dialog
// on a tap. Every answer of the dialog is reported, also one that changes nothing; switched off
// it reports (false, 0) and keeps the label.
class BillFlagSettingWidget : public OptionItem {
    Q_OBJECT
public:
    BillFlagSettingWidget(std::optional<int> flags, int billType, std::function<void(bool, int)> onChange,
                          QWidget* parent = nullptr);

    int flags() const { return _flags; }
    QLabel* valueLabel() const { return _value; }
    void openDialog();
    // The dialog's answer.
    void onDialogResult(bool enabled, int flags);

private:
    void repaintLabel();

    int _flags = 0;
    int _billType = 0;
    std::function<void(bool, int)> _onChange;
    QLabel* _value = nullptr;
};
