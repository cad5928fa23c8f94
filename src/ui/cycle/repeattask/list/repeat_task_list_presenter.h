#pragma once

#include "bean/filter/value_filters.h"
#include "ui/cycle/repeattask/list/repeat_task_list_contract.h"

#include <QtCore/QObject>
#include <QtCore/QString>

// The sort codes of the task list, the menu's order and the stored choice.
namespace repeat_task_sort {

struct Entry {
    int code;
    QString label;
};
// Menu order: creation, status, execution count, bill type.
QList<Entry> menuEntries();
// The column of a code; code 0's column for any code outside the table.
QString columnOf(int code);
// The stored choice ("code,1|0"); creation time, newest first, when none or unreadable.
SortFilter stored();
void store(const SortFilter& sort);

} // namespace repeat_task_sort

// What a task's card shows.
namespace repeat_task_texts {

struct Badge {
    QString text;
    quint32 argb;
};
// "In Progress", "Suspended", "Completed", "Error" or "--", with the badge colour.
Badge badgeOf(const std::optional<int>& status);
// The bill type's text, "-" and the category's name when the task has a category.
QString titleOf(const RepeatTask& task);
// "100.00" or the total with its fee or coupon part: "102.00" + "(Fee2.00)", "105.00" + "(Coupon5.00)".
struct Amount {
    QString total;
    QString part;        // empty without fee or coupon
    bool coupon = false; // the part is a coupon (else a fee)
};
Amount amountOf(const RepeatTask& task);
// The rule and its end: "Monthly(15) Never End".
QString ruleLineOf(const RepeatTask& task);
// "Will execute again on 2026-06-15(Mon)" (in progress), none (suspended), "Do Not Run Anymore".
std::optional<QString> nextRunLineOf(const RepeatTask& task);

} // namespace repeat_task_texts

class RepeatTaskListPresenterImpl : public QObject, public RepeatTaskListPresenter {
    Q_OBJECT
public:
    explicit RepeatTaskListPresenterImpl(RepeatTaskListView* view, QObject* parent = nullptr);

    QCoro::Task<void> startRefresh() override;
    QCoro::Task<void> loadFromAPI() override;
    void refreshLocal() override;
    void sort(int code, bool ascending) override;

    const SortFilter& currentSort() const { return _sort; }
    // The stored tasks of the signed-in user in the current order, with their tags.
    QList<RepeatTask> localList() const;

private:
    RepeatTaskListView* _view;
    SortFilter _sort;
    bool _loaded = false;
};
