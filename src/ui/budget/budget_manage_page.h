#pragma once

#include "bean/filter/date_filter.h"
#include "ui/base/base_state.h"
#include "ui/budget/budget_manage_logic.h"
#include "ui/widget/refreshbutton/zv_refresh_appbar_button.h"

#include <QtCore/QPointer>
#include <optional>

class DateFilterPickWidget;
class DatePickerTitleWidget;
class ProcessButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class ZVRefreshIndicator;

// The budgets of the current book for one month or year: the total card, the category budgets
// and the rules card; edits stay in memory until Save.
class BudgetManagePage : public BasePage, public IBudgetManagePageView {
    Q_OBJECT
public:
    explicit BudgetManagePage(const std::optional<DateFilter>& initial = std::nullopt, QWidget* parent = nullptr);
    ~BudgetManagePage() override;

    // The "budgets" page of the home menu and the "open_budget" link. Called once by the wiring
    // point.
    static void install();
    // The budget help page of the documentation site; empty without a host.
    static QString helpUrl();

    BudgetManageLogic& logic() { return _logic; }
    bool showingPlaceholder() const;
    DateFilterPickWidget* periodBar() const { return _bar; }
    ZVRefreshAppBarButton* refreshButton() const { return _refreshButton.data(); }
    ZVRefreshIndicator* refreshIndicator() const { return _indicator; }
    ProcessButton* saveButton() const { return _save; }
    QScrollArea* list() const { return _scroll; }

    // The actions of the list's parts, as their taps run them.
    void tapTotal();
    void tapCategoryTitle();
    void inputCategoryLimit(const std::optional<UserBudget>& budget, const Category& category, double currentLimit);
    void changePeriod(const DateFilter& filter);
    void save();

    // IBudgetManagePageView
    void redraw() override;
    void showToast(const QString& text) override;
    void setRefreshBusy(bool busy) override;
    void showOverSumNotice(std::function<void()> onDone) override;

protected:
    std::optional<Handlers> initEventBus() override;
    void onStart() override;

private:
    void buildContent();
    void rebuildList();
    void reload();

    BudgetManageLogic _logic;
    QStackedLayout* _stack = nullptr;
    QWidget* _placeholder = nullptr;
    QWidget* _content = nullptr;
    DatePickerTitleWidget* _title = nullptr;
    DateFilterPickWidget* _bar = nullptr;
    QPointer<ZVRefreshAppBarButton> _refreshButton;
    QWidget* _help = nullptr;
    ZVRefreshIndicator* _indicator = nullptr;
    QScrollArea* _scroll = nullptr;
    QWidget* _saveBar = nullptr;
    ProcessButton* _save = nullptr;
};
