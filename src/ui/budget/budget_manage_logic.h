#pragma once

#include "bean/book.h"
#include "bean/category.h"
#include "bean/filter/date_filter.h"
#include "bean/stat/budget_set_v2.h"
#include "ui/budget/budget_manage_presenter.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

// What the budget manager's logic asks of its page.
class IBudgetManagePageView {
public:
    virtual ~IBudgetManagePageView() = default;
    virtual void redraw() = 0;
    virtual void showToast(const QString& text) = 0;
    virtual void setRefreshBusy(bool busy) = 0;
    // The one-time notice that the total follows the category sum; its button runs onDone.
    virtual void showOverSumNotice(std::function<void()> onDone) = 0;
};

// The state and rules of the budget manager: the period, the set shown, the edits kept in
// memory until Save, and when the local table or the server is read.
class BudgetManageLogic : public BudgetManageView {
public:
    BudgetManageLogic(IBudgetManagePageView* page, const std::optional<DateFilter>& initial);
    ~BudgetManageLogic() override;

    // The period the page opens on: the given month or year, else the current month.
    static DateFilter openingPeriod(const std::optional<DateFilter>& initial);

    const DateFilter& filter() const { return _filter; }
    const BudgetSetV2& set() const { return _set; }
    bool loading() const { return _loading; }
    bool hasUnsavedChanges() const { return _unsaved; }
    bool saving() const { return _saving; }
    bool serverRefresh() const { return _serverRefresh; }
    bool loaded() const { return _loaded; }
    // A signed-in user (record and token).
    static bool canEdit();
    bool showRefreshButton() const { return canEdit() && !_unsaved; }
    // The period switch and arrows refuse while a load runs.
    bool beforeSwitch() const { return !_loading; }

    // The refresh of a pull: the server when asked once already, else the local table under the
    // gate.
    QCoro::Task<void> doRefresh();
    // The refresh button: the server.
    QCoro::Task<void> refreshFromServer();
    // A new period: edits are dropped; the page then runs doRefresh.
    void changePeriod(const DateFilter& filter);

    // Amounts typed into the dialogs (empty reads 0).
    void inputTotal(const QString& text);
    void inputCategory(const std::optional<UserBudget>& budget, const Category& category, double currentLimit,
                       const QString& text);
    void deleteBudget(const UserBudget& budget);
    // Sends the set; the page does not wait.
    QCoro::Task<void> startSave();

    // The current total limit and category sum (0 without a total).
    double totalLimit() const;
    double categorySum() const;

    void onGetData(const DateFilter& filter, std::optional<BudgetSetV2> set, bool finished, bool fromServer) override;
    void onSaveFinished(const DateFilter& filter, std::optional<QList<UserBudget>> list,
                        std::optional<BudgetSetV2> reread) override;

private:
    static bool checkEditable() { return canEdit(); }
    void finalAddCategory(const Category& category, double limit);
    void changed();

    IBudgetManagePageView* _page;
    std::shared_ptr<BudgetManagePresenterImpl> _presenter;
    DateFilter _filter;
    BudgetSetV2 _set;
    bool _loading = false;
    bool _unsaved = false;
    bool _saving = false;
    bool _serverRefresh = false;
    bool _loaded = false;
    bool _overSumNoticeShown = false;
};
