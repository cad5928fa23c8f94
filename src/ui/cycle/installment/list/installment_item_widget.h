#pragma once

#include "bean/installment.h"
#include "ui/widget/button/pressable_widget.h"

#include <functional>

// One plan of the list: its name and card, the badge, the remaining amounts, the start and next
// dates with the progress, and a note row when the card's debt leaves part of it out. The card
// opens the plan; its note row (a control of its own, reached by Tab) explains the note.
class InstallmentItemWidget : public PressableWidget {
    Q_OBJECT
public:
    InstallmentItemWidget(const Installment& plan, std::function<void()> onTap, QWidget* parent = nullptr);

    PressableWidget* noteRow() const { return _note; }
    void showNoteDialog();

protected:
    void paintContent(QPainter& p) override;

private:
    Installment _plan;
    PressableWidget* _note = nullptr;
    QWidget* _dates = nullptr;
};
