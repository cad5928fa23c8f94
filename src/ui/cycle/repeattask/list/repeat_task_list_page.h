#pragma once

#include "ui/base/base_state.h"
#include "ui/cycle/repeattask/list/repeat_task_list_presenter.h"

#include <functional>
#include <memory>

class RefreshListView;
class RepeatTaskItemDelegate;
class RepeatTaskListModel;
class SlidingBottomBar;
class ZVButtonCommon;

// The user's repeat tasks as cards, the notes under them, and a bar with the sort choice (more
// than three tasks) and "+ Add". onDelivered runs after every load, so that the container's
// refresh button can stop. "+ Add" and a card open the task form. A card opens by a click, Enter
// or Space; its bills by a click on its bills button or by the menu key on the card.
class RepeatTaskListPage : public BasePage, public RepeatTaskListView {
    Q_OBJECT
public:
    struct Options {
        std::function<void()> onDelivered;
    };
    explicit RepeatTaskListPage(Options o = {}, QWidget* parent = nullptr);
    ~RepeatTaskListPage() override;

    // The container's refresh: asks the server.
    void startRefresh();
    void startAdd();
    void openSortMenu();
    void slideBar(bool visible);

    RepeatTaskListPresenterImpl* presenter() const { return _p.get(); }
    RepeatTaskListModel* model() const { return _model; }
    RefreshListView* list() const { return _list; }
    int cardCount() const;
    void openTask(int row);
    void openBills(int row);
    QWidget* sortButton() const;
    QWidget* addButton() const;
    QWidget* bottomBar() const { return _bar; }

    void onGetList(const std::optional<QList<RepeatTask>>& list) override;
    std::optional<Handlers> initEventBus() override;

protected:
    void onStart() override;

private:
    void rebuild();
    void openForm(const std::optional<RepeatTask>& task);
    QWidget* buildNotes() const;

    Options _o;
    std::unique_ptr<RepeatTaskListPresenterImpl> _p;
    QList<RepeatTask> _tasks;
    RepeatTaskListModel* _model = nullptr;
    RepeatTaskItemDelegate* _delegate = nullptr;
    RefreshListView* _list = nullptr;
    QWidget* _bar = nullptr;
    SlidingBottomBar* _slide = nullptr;
    ZVButtonCommon* _sort = nullptr;
    ZVButtonCommon* _add = nullptr;
};
