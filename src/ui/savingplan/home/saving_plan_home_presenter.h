#pragma once

#include "bean/saving_plan.h"

#include <QtCore/QList>
#include <QtCore/QObject>

namespace QCoro {
template <typename T>
class Task;
}

// What the home presenter hands its page.
class ISavingPlanHomeView {
public:
    virtual ~ISavingPlanHomeView() = default;
    // The plans to show; final when no server call follows.
    virtual void onGetData(const QList<SavingPlan>& plans, bool final) = 0;
    // The refresh ended without a new list (a refused call): the busy button stops.
    virtual void stopRefresh() = 0;
};

// Local first, the server when the table is empty or its stamp is an hour old.
class SavingPlanHomePresenter : public QObject {
    Q_OBJECT
public:
    explicit SavingPlanHomePresenter(ISavingPlanHomeView* view, QObject* parent = nullptr);

    QCoro::Task<void> autoLoad();
    QCoro::Task<void> loadFromAPI();
    // The pull or the refresh button: the server always once a final list is shown.
    QCoro::Task<void> onRefresh();
    QList<SavingPlan> loadFromDB() const;
    bool finalShown() const { return _final; }

private:
    void deliver(const QList<SavingPlan>& plans, bool final);

    ISavingPlanHomeView* _view;
    bool _final = false;
};
