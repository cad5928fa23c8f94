#pragma once

#include "bean/repeat_task.h"
#include "ui/widget/button/pressable_widget.h"

#include <functional>

// The card of one repeat task: icon, title, remark and badge; the amount with its fee or coupon
// and the execution count; the rule with its end and the next run. The menu button opens the
// task's bills, a tap elsewhere the task's form.
class RepeatTaskItemWidget : public PressableWidget {
    Q_OBJECT
public:
    RepeatTaskItemWidget(const RepeatTask& task, std::function<void()> onTap, std::function<void()> onMenu,
                         QWidget* parent = nullptr);
    const RepeatTask& task() const { return _task; }
    QWidget* menuButton() const { return _menu; }
    // The texts shown, top to bottom (for tests and accessibility).
    QStringList texts() const;

protected:
    void paintContent(QPainter& p) override;

private:
    RepeatTask _task;
    QWidget* _menu = nullptr;
};
