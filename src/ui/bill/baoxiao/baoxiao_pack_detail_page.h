#pragma once

#include "bean/bill.h"
#include "ui/base/base_state.h"

#include <memory>

class AsyncView;
class BaoxiaoPackRecords;
class BillItemWidget;
class QLabel;
class QVBoxLayout;
class ZVAppBar;

// The reimbursement records that bill lists fold into one pack row, with full dates; each opens
// its detail sheet. Reloads when a bill is edited or deleted.
class BaoxiaoPackDetailPage : public BasePage {
    Q_OBJECT
public:
    explicit BaoxiaoPackDetailPage(Bill pack, QWidget* parent = nullptr);
    ~BaoxiaoPackDetailPage() override;

    static BaoxiaoPackDetailPage* open(const QWidget* context, const Bill& pack);
    // Installs the pack-row tap of the bill lists.
    static void install();

    std::optional<Handlers> initEventBus() override;

    const QString& title() const { return _title; }
    QList<BillItemWidget*> rows() const { return _rows; }
    QLabel* note() const { return _note; }

private:
    void refreshList();
    void rebuildRows();

    Bill _pack;
    QString _title;
    std::shared_ptr<BaoxiaoPackRecords> _records;
    ZVAppBar* _bar = nullptr;
    AsyncView* _async = nullptr;
    QVBoxLayout* _rowBox = nullptr;
    QList<BillItemWidget*> _rows;
    QLabel* _note = nullptr;
};
