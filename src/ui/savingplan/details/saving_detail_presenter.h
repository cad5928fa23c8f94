#pragma once

#include "bean/saving_plan.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

namespace QCoro {
template <typename T>
class Task;
}

// What the detail presenter hands its page.
class SavingDetailView {
public:
    virtual ~SavingDetailView() = default;
    // The plan (with its saved amount) and its deposits merged with the planned entries.
    virtual void onGetData(const SavingPlan& plan, const QList<SavingTransaction>& entries) = 0;
    // Read the plan again (after a cancelled deposit).
    virtual void refreshDetailPage() = 0;
    // Whether the page is on screen now; a level alert is shown only then.
    virtual bool detailShown() const = 0;
    // A level reached for the first time: the text "title;;message".
    virtual void showLevelAlert(int level, const QString& text) = 0;
};

class SavingDetailPresenter {
public:
    virtual ~SavingDetailPresenter() = default;
    virtual void loadData(const SavingPlan& plan, bool depositRefresh, bool loadPlan) = 0;
    virtual QCoro::Task<bool> cancelDeposit(SavingTransaction deposit) = 0;
    virtual QCoro::Task<bool> deletePlan(QString planid, bool deleteBills) = 0;
};

// Reads a plan's deposits, merges them with its schedule, announces a new level once, cancels
// deposits and deletes the plan on the server and here. Once the view is gone nothing is called.
class SavingDetailPresenterImpl : public QObject, public SavingDetailPresenter {
    Q_OBJECT
public:
    static constexpr int kAlertDelayMs = 500;

    explicit SavingDetailPresenterImpl(SavingDetailView* view, QObject* parent = nullptr);
    // The view is going: no callback after this.
    void detachView() { _view = nullptr; }

    void loadData(const SavingPlan& plan, bool depositRefresh, bool loadPlan) override;
    QCoro::Task<bool> cancelDeposit(SavingTransaction deposit) override;
    QCoro::Task<bool> deletePlan(QString planid, bool deleteBills) override;
    // Alerts waiting for their delay.
    int pendingAlerts() const { return _pending; }

private:
    void scheduleAlert(const SavingPlan& plan);
    SavingDetailView* _view;
    int _pending = 0;
};
