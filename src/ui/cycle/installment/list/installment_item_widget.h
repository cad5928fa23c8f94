#pragma once

#include "bean/installment.h"
#include "ui/widget/listtile/zv_tap_row.h"

#include <functional>

class ZVTapRow;

// One plan of the list: its name and card, the badge, the remaining amounts, the start and next
// dates with the progress, and a note row when the card's debt leaves part of it out. The card
// opens the plan; its note row (a control of its own, reached by Tab) explains the note.
class InstallmentItemWidget : public ZVTapRow {
    Q_OBJECT
public:
    InstallmentItemWidget(const Installment& plan, std::function<void()> onTap, QWidget* parent = nullptr);

    const Installment& plan() const { return _plan; }
    ZVTapRow* noteRow() const { return _note; }
    void showNoteDialog();

private:
    Installment _plan;
    ZVTapRow* _note = nullptr;
};
