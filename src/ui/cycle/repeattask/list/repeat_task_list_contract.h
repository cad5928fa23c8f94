#pragma once

#include "bean/repeat_task.h"

#include <QtCore/QList>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// What the repeat task list presenter hands its page.
class RepeatTaskListView {
public:
    virtual ~RepeatTaskListView() = default;
    // A list to show, or none when a request brought nothing (the page keeps what it shows).
    // Called after every load, so the page's container can end its refresh.
    virtual void onGetList(const std::optional<QList<RepeatTask>>& list) = 0;
};

class RepeatTaskListPresenter {
public:
    virtual ~RepeatTaskListPresenter() = default;
    // The stored tasks first; the server when the table is empty, the gate open or a list was
    // shown before.
    virtual QCoro::Task<void> startRefresh() = 0;
    virtual QCoro::Task<void> loadFromAPI() = 0;
    virtual void refreshLocal() = 0;
    virtual void sort(int code, bool ascending) = 0;
};
