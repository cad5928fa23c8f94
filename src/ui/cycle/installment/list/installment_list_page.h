#pragma once

#include "ui/base/base_state.h"
#include "ui/cycle/installment/list/installment_list_presenter.h"

#include <functional>
#include <memory>

class InstallmentItemDelegate;
class InstallmentListModel;
class RefreshListView;
class SlidingBottomBar;
class ZVButtonCommon;

// The user's installment plans as painted cards, the notes under them, and a bar with the sort
// choice (more than three plans) and "+ Add". onDelivered runs after every load, so that the
// container's refresh button can stop. A card opens by a click, Enter or Space; its note row by a
// click on it or by the menu key on the card.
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
    InstallmentListModel* model() const { return _model; }
    RefreshListView* list() const { return _list; }
    int cardCount() const;
    void openPlan(int row);
    void openNote(int row);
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
    QWidget* buildNotes() const;

    std::function<void()> _onDelivered;
    std::unique_ptr<InstallmentListPresenterImpl> _p;
    InstallmentListModel* _model = nullptr;
    InstallmentItemDelegate* _delegate = nullptr;
    RefreshListView* _list = nullptr;
    QWidget* _bar = nullptr;
    SlidingBottomBar* _slide = nullptr;
    ZVButtonCommon* _sort = nullptr;
    ZVButtonCommon* _add = nullptr;
};
