#pragma once

#include "bean/bill.h"
#include "ui/base/base_state.h"
#include "ui/widget/sheet/sheets.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

class QVBoxLayout;
class QScrollArea;

struct BillPreviewOptions {
    bool withBindBills = true; // the linked-bill sections (false in a sheet opened from one)
    bool editable = true;      // the action chips
};

// The one detail sheet of a bill: amounts, category, member, source, account, time, tags,
// images, remark, the linked bills and the copy, refund, edit and delete actions.
class BillPreviewSheet : public BasePage {
    Q_OBJECT
public:
    BillPreviewSheet(Bill bill, BillPreviewOptions o = {}, QWidget* parent = nullptr);

    const Bill& bill() const { return _bill; }
    const BillPreviewOptions& options() const { return _o; }
    // The named parts, for tests and screen readers.
    QWidget* chip(const QString& text) const;
    QWidget* imagesFade() const { return _fade; }

    std::optional<Handlers> initEventBus() override;

    void onCopy();
    void onRefund();
    void onEdit();
    void onDelete();
    void gotoAssetDetails();

private:
    void build();
    void closeSelf();

    Bill _bill;
    BillPreviewOptions _o;
    QVBoxLayout* _content = nullptr;
    QList<QWidget*> _chips;
    QList<QWidget*> _rows;
    QWidget* _fade = nullptr;
    QScrollArea* _strip = nullptr;
};

// The records of a source bill in the detail sheet.
class BillPreviewBindBillsLayout : public QWidget {
    Q_OBJECT
public:
    explicit BillPreviewBindBillsLayout(const Bill& bill, QWidget* parent = nullptr);
    QList<QWidget*> rows() const;

private:
    void rebuild();
    Bill _bill;
};

// The source bill of a refund or reimbursement record.
class BillPreviewSourceBillsLayout : public QWidget {
    Q_OBJECT
public:
    explicit BillPreviewSourceBillsLayout(const Bill& bill, QWidget* parent = nullptr);

private:
    void rebuild();
    Bill _bill;
};

// The notice of a bill type this version cannot show (above 22); empty otherwise.
class BillPreviewNeedUpgrade : public QWidget {
    Q_OBJECT
public:
    explicit BillPreviewNeedUpgrade(const Bill& bill, QWidget* parent = nullptr);
};

// Opens the sheet through showSheet.
void showBillPreviewSheet(const QWidget* context, const Bill& bill, const BillPreviewOptions& o = {});
