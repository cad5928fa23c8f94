/*
 * Declares the wallet page as the view half of a view and presenter pair. The presenter loads,
 * filters and deletes cards, then calls back through ICardManageView: onGetList() after a load,
 * onDelete() after a confirmed deletion. The page holds no card list of its own beside the model
 * and reads the rest from the presenter.
 */
#pragma once

#include "ui/base/base_state.h"
#include "ui/card/list/card_manage_presenter.h"

#include <QtCore/QPointer>
#include <memory>

// Pointers are all this header needs of these widget types, so forward declarations do.
class CardItemDelegate;
class CardListModel;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;
class RefreshListView;
class ZVAppBar;
class ZVChip;
class ZVRefreshAppBarButton;

// The card wallet: the user's card and account numbers to look up and copy, filtered by type;
// a placeholder until the first list.
class CardManage : public BasePage, public ICardManageView {
    Q_OBJECT
public:
    static constexpr int kPresenterDelayMs = 250;
    static constexpr int kGuideDelayMs = 300;

    explicit CardManage(QWidget* parent = nullptr);
    ~CardManage() override;

    // The page keeps ownership; the pointer is good only while the page lives.
    CardManagePresenterImpl* presenter() const { return _p.get(); }
    bool listArrived() const { return _arrived; }
    QWidget* placeholder() const { return _placeholder; }
    QWidget* addAction() const { return _add; }
    QList<ZVChip*> chips() const { return _chips; }
    RefreshListView* list() const { return _list; }
    QWidget* emptyView() const { return _empty; }
    CardListModel* model() const { return _model; }

    // What the end of the start delay runs: the presenter and the first list (once).
    void startList();

    void onAdd();
    void showOptionDialog();
    void showRowOptions(int row);
    void confirmDelete(const Card& card);

    // ICardManageView
    void onGetList(bool fromServer) override;
    void onDelete() override;
    // An automatic refresh asks this right after onGetList(false), so the answer must already
    // reflect that list: true sends the request even when the gate is closed.
    bool isEmptyList() const override;

    std::optional<Handlers> initEventBus() override;

protected:
    void onStart() override;

private:
    void buildContent();
    void rebuild();
    void rebuildChips();
    void showSortGuide();
    void gotoUserGuide();
    void refreshAuto();

    std::unique_ptr<CardManagePresenterImpl> _p;
    QVBoxLayout* _col = nullptr;
    QWidget* _placeholder = nullptr;
    ZVAppBar* _bar = nullptr;
    ZVRefreshAppBarButton* _refresh = nullptr;
    QWidget* _add = nullptr;
    QWidget* _options = nullptr;
    QScrollArea* _chipStrip = nullptr;
    QHBoxLayout* _chipRow = nullptr;
    QList<ZVChip*> _chips;
    CardListModel* _model = nullptr;
    CardItemDelegate* _delegate = nullptr;
    RefreshListView* _list = nullptr;
    QWidget* _empty = nullptr;
    bool _arrived = false;
    bool _guidePlanned = false;
};
