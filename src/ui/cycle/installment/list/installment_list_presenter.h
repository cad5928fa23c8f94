#pragma once

#include "bean/filter/value_filters.h"
#include "ui/cycle/installment/list/installment_list_contract.h"

#include <QtCore/QObject>
#include <QtCore/QString>

// The sort codes of the plan list, the menu's order and the stored choice.
namespace installment_sort {

struct Entry {
    int code;
    QString label;
};
// Menu order: creation, start, status, principal, remaining principal, remaining periods.
QList<Entry> menuEntries();
// The column of a code; code 0's column for any code outside the table.
QString columnOf(int code);
// The stored choice ("code,1|0"); creation date, newest first, when none or unreadable.
SortFilter stored();
void store(const SortFilter& sort);
// The choice after a tap on `code`: the same code flips the direction, another keeps it.
SortFilter next(const SortFilter& current, int code);

} // namespace installment_sort

class InstallmentListPresenterImpl : public QObject, public InstallmentListPresenter {
    Q_OBJECT
public:
    explicit InstallmentListPresenterImpl(InstallmentListView* view, QObject* parent = nullptr);

    QCoro::Task<void> loadList() override;
    QCoro::Task<void> loadFromAPI() override;
    void refreshLocal() override;
    void sort(int code, bool ascending) override;

    const SortFilter& currentSort() const { return _sort; }
    // The stored plans of the signed-in user in the current order, with their categories and
    // tags attached.
    QList<Installment> localList() const;

private:
    InstallmentListView* _view;
    SortFilter _sort;
    bool _loaded = false;
};
