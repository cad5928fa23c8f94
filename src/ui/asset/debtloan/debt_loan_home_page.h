#pragma once

#include "bean/asset.h"
#include "ui/asset/debtloan/debt_loan_home_presenter.h"
#include "ui/base/base_state.h"
#include "ui/widget/listtile/zv_tap_row.h"

#include <memory>

class QVBoxLayout;
class ZVAppBar;
class ZVRefreshIndicator;

// One debt or loan row: name, start date and the not-counted badge, the amount still open, and
// an arrow (a drag handle on the ordering page).
class DebtLoanItemWidget : public ZVTapRow {
    Q_OBJECT
public:
    DebtLoanItemWidget(const Asset& asset, std::optional<int> sortIndex = std::nullopt, QWidget* parent = nullptr);
    const Asset& asset() const { return _asset; }
    QString amountText() const;

private:
    Asset _asset;
    std::optional<int> _sortIndex;
};

// The totals over an open list: what is left, the ring of the repaid share, the count and sum.
class DebtLoanHeaderWidget : public QWidget {
    Q_OBJECT
public:
    DebtLoanHeaderWidget(int stype, const AssetStat& stat, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int _stype;
    DebtLoanHeaderFigures _f;
    QString _summary;
};

// The open (status 0) or finished (1) debts (51) or loans (52).
class DebtLoanHomePage : public BasePage, public DebtLoanHomeView {
    Q_OBJECT
public:
    DebtLoanHomePage(int stype, int status, QWidget* parent = nullptr);
    ~DebtLoanHomePage() override;

    static void open(const QWidget* context, int stype, int status = 0);

    DebtLoanHeaderWidget* header() const { return _header; }
    QList<DebtLoanItemWidget*> rows() const { return _rows; }
    QWidget* addButton() const { return _add; }
    QWidget* finishedButton() const { return _finished; }
    bool isFinishedList() const { return _status == 1; }

    QCoro::Task<void> _refreshByUser();
    void _autoRefresh();

    void _updateList(const QList<Asset>& list) override;
    bool isPageShown() const override { return !_closed; }
    std::optional<Handlers> initEventBus() override;

protected:
    void onStart() override;

private:
    void redraw();

    std::unique_ptr<DebtLoanHomePresenterImpl> _p;
    int _stype;
    int _status;
    AssetStat _stat;
    QVBoxLayout* _column = nullptr;
    DebtLoanHeaderWidget* _header = nullptr;
    QList<DebtLoanItemWidget*> _rows;
    QWidget* _add = nullptr;
    QWidget* _finished = nullptr;
    bool _closed = false;
};
