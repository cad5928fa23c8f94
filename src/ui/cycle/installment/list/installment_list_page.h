#pragma once

#include "ui/base/base_state.h"
#include "ui/cycle/installment/list/installment_list_presenter.h"

#include <functional>
#include <memory>

class SlidingBottomBar;
class QScrollArea;
class QVBoxLayout;
class ZVButtonCommon;
class InstallmentItemWidget;

// The user's installment plans as cards, the notes under them, and a bar with the sort choice
// (more than three plans) and "+ Add". onDelivered runs after every load, so that the
// container's refresh button can stop.
class InstallmentListPage : public BasePage, public InstallmentListView {
    Q_OBJECT
public:
    explicit InstallmentListPage(std::function<void()> onDelivered = {}, QWidget* parent = nullptr);
    ~InstallmentListPage() override;

    // The container's refresh: asks the server.
    void startRefresh();
    void startAdd();
    void openSortMenu();

    InstallmentListPresenterImpl* presenter() const { return _p.get(); }
    QList<InstallmentItemWidget*> cards() const { return _cards; }
    QWidget* sortButton() const;
    QWidget* addButton() const;
    // Slides the bottom bar out of view (down) or back.
    void slideBar(bool visible);

    void onGetList(const std::optional<QList<Installment>>& list) override;
    std::optional<Handlers> initEventBus() override;

protected:
    void onStart() override;

private:
    void rebuild();

    std::function<void()> _onDelivered;
    std::unique_ptr<InstallmentListPresenterImpl> _p;
    QList<Installment> _plans;
    QVBoxLayout* _column = nullptr;
    QVBoxLayout* _cardColumn = nullptr;
    QList<InstallmentItemWidget*> _cards;
    QWidget* _notes = nullptr;
    QWidget* _bar = nullptr;
    SlidingBottomBar* _slide = nullptr;
    ZVButtonCommon* _sort = nullptr;
    ZVButtonCommon* _add = nullptr;
};
