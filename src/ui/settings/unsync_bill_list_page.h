#pragma once

#include "ui/base/base_state.h"

#include <memory>

class BillItemDelegate;
class BillListModel;
class RefreshListView;
class ZVAppBar;

// The bills that wait to be pushed, by day; it follows every sync run.
class UnSyncBillListPage : public BasePage {
    Q_OBJECT
public:
    explicit UnSyncBillListPage(QWidget* parent = nullptr);
    ~UnSyncBillListPage() override;

    const BillListModel& model() const { return *_model; }
    // Bills waiting (at most the limit); the model may still hold only the first page of them.
    int billCount() const { return _count; }
    bool loaded() const { return _loaded; }
    void reload();

protected:
    std::optional<Handlers> initEventBus() override;
    void onStart() override;

private:
    void loadRest();

    std::unique_ptr<BillListModel> _model;
    BillItemDelegate* _delegate = nullptr;
    ZVAppBar* _bar = nullptr;
    RefreshListView* _list = nullptr;
    int _count = 0;
    bool _loaded = false;
    int _generation = 0;
};
