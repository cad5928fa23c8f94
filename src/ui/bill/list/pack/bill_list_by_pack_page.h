#pragma once

#include "ui/base/base_state.h"
#include "ui/bill/list/pack/bill_list_by_pack_provider.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <memory>

class AsyncView;
#include "ui/widget/stat/bill_list_stat_summary_widget.h"
class BillItemDelegate;
class BillListModel;
class RefreshListView;
class ZVAppBar;

// A stand-in of the bill-type chips above the pack's bills: it draws nothing.
class BillTypesFilterChipList : public QWidget {
    Q_OBJECT
public:
    explicit BillTypesFilterChipList(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {0, 0}; }
    QSize minimumSizeHint() const override { return {0, 0}; }
};

// Every bill of one import pack, under a summary card with a sort toggle, grouped by day with
// years. Local only; "bill.edit" and "bill.delete" load it again.
class BillListByImportPack : public BasePage {
    Q_OBJECT
public:
    explicit BillListByImportPack(qint64 packId, QWidget* parent = nullptr);
    ~BillListByImportPack() override;

    // The link target "import_pack?id=<pack id>". Called once by the wiring point.
    static void install();

    const bill_list_by_pack::LoadKey& key() const { return _key; }
    const AsyncValue<bill_list_by_pack::PackList>& value() const;
    ZVAppBar* appBar() const { return _bar; }
    RefreshListView* list() const { return _list; }
    AsyncView* loadView() const { return _load; }
    // The summary card now shown above the bills.
    BillListStatSummaryWidget* summary() const { return _summary; }
    const BillListModel& model() const { return *_model; }
    // Newest first <-> oldest first; the list loads again.
    void toggleSort();

protected:
    std::optional<Handlers> initEventBus() override;
    void onStart() override;

private:
    void watchKey();
    void refreshList();
    void showValue();
    QWidget* buildHeader(int index);

    qint64 _packId;
    bill_list_by_pack::LoadKey _key;
    std::shared_ptr<bill_list_by_pack::Provider> _provider;
    QObject* _watch = nullptr; // holds the watched provider; replaced with the key
    std::unique_ptr<BillListModel> _model;
    BillItemDelegate* _delegate = nullptr;
    ZVAppBar* _bar = nullptr;
    RefreshListView* _list = nullptr;
    AsyncView* _load = nullptr;
    QPointer<BillListStatSummaryWidget> _summary;
};
