#pragma once

#include "bean/saving_plan.h"
#include "ui/base/base_state.h"
#include "ui/savingplan/home/saving_plan_home_presenter.h"

#include <memory>

class EmptyListHintWidget;
class QScrollArea;
class ResponsiveListFooter;
class QVBoxLayout;
class SavingPlanGrid;
class SavingPlanItemWidget;
class ZVRefreshAppBarButton;
class ZVRefreshIndicator;
class ZVAppBar;

// The signed-in user's saving plans as cards: a list on phones and small tablets, two columns on
// tablets, three on wider windows. The bar refreshes, starts a plan of a chosen mode and opens
// the sort page.
class SavingPlanHomePage : public BasePage, public ISavingPlanHomeView {
    Q_OBJECT
public:
    explicit SavingPlanHomePage(QWidget* parent = nullptr);
    ~SavingPlanHomePage() override;

    void onGetData(const QList<SavingPlan>& plans, bool final) override;
    void stopRefresh() override;

    void onRefresh();
    void startAddPlan();
    void showOptionDialog();
    // Opens the form of the add sheet's row (0 to 6).
    void openForm(int row);

    SavingPlanHomePresenter* presenter() const { return _p.get(); }
    QList<SavingPlanItemWidget*> cards() const { return _cards; }
    EmptyListHintWidget* emptyHint() const { return _empty; }
    ResponsiveListFooter* listFooter() const { return _footer; }
    ZVAppBar* appBar() const { return _bar; }
    ZVRefreshAppBarButton* refreshButton() const { return _refresh; }
    QWidget* addAction() const { return _add; }
    // Columns the cards are laid in now (1: the list).
    int columns() const;

protected:
    void onStart() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void buildListContent();
    void autoLoad();
    std::unique_ptr<SavingPlanHomePresenter> _p;
    QList<SavingPlan> _plans;
    QList<SavingPlanItemWidget*> _cards;
    ZVAppBar* _bar = nullptr;
    ZVRefreshAppBarButton* _refresh = nullptr;
    QWidget* _add = nullptr;
    QWidget* _options = nullptr;
    QScrollArea* _scroll = nullptr;
    ZVRefreshIndicator* _pull = nullptr;
    SavingPlanGrid* _grid = nullptr;
    EmptyListHintWidget* _empty = nullptr;
    ResponsiveListFooter* _footer = nullptr;
    int _shownColumns = 0;
};
