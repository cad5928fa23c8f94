#pragma once

#include "bean/repeat_task.h"
#include "ui/base/base_state.h"

class PackBillsView;

// The bills a repeat task has made, newest first, under "Bill Records(3 txns)" and their totals;
// "No data found" without any. Reloads on every bill change.
class RepeatTaskDetailPage : public BasePage {
    Q_OBJECT
public:
    explicit RepeatTaskDetailPage(RepeatTask task, QWidget* parent = nullptr);

    const RepeatTask& task() const { return _task; }
    PackBillsView* billsView() const { return _view; }
    void refresh();

    std::optional<Handlers> initEventBus() override;

protected:
    void onStart() override;

private:
    RepeatTask _task;
    PackBillsView* _view = nullptr;
};
