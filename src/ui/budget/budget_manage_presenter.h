#pragma once

#include "bean/book.h"
#include "bean/filter/date_filter.h"
#include "bean/stat/budget_set_v2.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

// What the budget manager hears from its presenter. Every answer names the period it was asked
// for, so a late answer for another period can be told apart.
class BudgetManageView {
public:
    virtual ~BudgetManageView() = default;
    virtual void onGetData(const DateFilter& filter, std::optional<BudgetSetV2> set, bool finished,
                           bool fromServer) = 0;
    // list: the server's answer (none on a refusal or failure); reread: the period's set read
    // again from the local table after a successful save.
    virtual void onSaveFinished(const DateFilter& filter, std::optional<QList<UserBudget>> list,
                                std::optional<BudgetSetV2> reread) = 0;
};

class BudgetManagePresenter {
public:
    virtual ~BudgetManagePresenter() = default;
    virtual QCoro::Task<void> refreshAuto(DateFilter filter, Book book) = 0;
    virtual QCoro::Task<void> refreshByUser(DateFilter filter) = 0;
    virtual bool needRefreshFromAPI(const DateFilter& filter, const Book& book) const = 0;
    virtual QCoro::Task<std::optional<BudgetSetV2>> loadBudgetFromAPI(DateFilter filter) = 0;
    virtual QCoro::Task<void> saveBudget(BudgetSetV2 set, DateFilter filter) = 0;
};

// Local first, then the server under the budgets' time gate; the save sends the whole set. The
// page owns it through a shared pointer: work in flight keeps it alive, and the page clears the
// view when it goes, after which answers are dropped.
class BudgetManagePresenterImpl : public BudgetManagePresenter,
                                  public std::enable_shared_from_this<BudgetManagePresenterImpl> {
public:
    explicit BudgetManagePresenterImpl(BudgetManageView* view) : _view(view) {}
    void detachView() { _view = nullptr; }

    QCoro::Task<void> refreshAuto(DateFilter filter, Book book) override;
    QCoro::Task<void> refreshByUser(DateFilter filter) override;
    bool needRefreshFromAPI(const DateFilter& filter, const Book& book) const override;
    QCoro::Task<std::optional<BudgetSetV2>> loadBudgetFromAPI(DateFilter filter) override;
    QCoro::Task<void> saveBudget(BudgetSetV2 set, DateFilter filter) override;

private:
    BudgetManageView* _view;
};
