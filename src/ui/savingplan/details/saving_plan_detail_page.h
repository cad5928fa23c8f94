#pragma once

#include "bean/saving_plan.h"
#include "ui/base/base_state.h"
#include "ui/savingplan/details/saving_detail_presenter.h"

#include <memory>

class QVBoxLayout;
class QLabel;
class SavingPlanGrid;
class SavingPlanItemWidget;

// One plan's card over its deposits merged with the planned ones: a grid for scheduled modes, a
// list for the custom and random ones. A planned cell opens the deposit page on its day and
// amount; a recorded one its options (copy the remark, cancel it). The bar deposits and opens the
// plan's options (edit, delete with or without the bills).
class SavingPlanDetailPage : public BasePage, public SavingDetailView {
    Q_OBJECT
public:
    explicit SavingPlanDetailPage(SavingPlan plan, QWidget* parent = nullptr);
    ~SavingPlanDetailPage() override;

    void onGetData(const SavingPlan& plan, const QList<SavingTransaction>& entries) override;
    void refreshDetailPage() override;
    bool detailShown() const override;
    void showLevelAlert(int level, const QString& text) override;

    void loadData(bool depositRefresh = false, bool loadPlan = false);
    void openDeposit(const std::optional<SavingTransaction>& entry);
    void showDepositOptions(const SavingTransaction& deposit);
    void askCancelDeposit(const SavingTransaction& deposit);
    void showPlanOptions();
    void editPlan();
    void showDeleteOptions();
    void deletePlan(bool deleteBills);

    const QList<SavingTransaction>& entries() const { return _entries; }
    bool gridForm() const;
    QList<QWidget*> cells() const { return _cells; }
    SavingPlanItemWidget* card() const { return _card; }
    SavingPlanGrid* grid() const { return _grid; }
    QWidget* listFooter() const { return _footer; }

protected:
    void onStart() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void rebuild();
    void closePage();
    std::unique_ptr<SavingDetailPresenterImpl> _p;
    SavingPlan _plan;
    QList<SavingTransaction> _entries;
    QVBoxLayout* _column = nullptr;
    SavingPlanItemWidget* _card = nullptr;
    QLabel* _label = nullptr;
    SavingPlanGrid* _grid = nullptr;
    QWidget* _footer = nullptr;
    QVBoxLayout* _rows = nullptr;
    QList<QWidget*> _cells;
    QWidget* _deposit = nullptr;
    QWidget* _options = nullptr;
    int _shownColumns = 0;
};
