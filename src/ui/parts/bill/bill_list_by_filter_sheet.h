#pragma once

#include "bean/bill.h"
#include "ui/parts/bill/bill_list_filter_logic.h"
#include "ui/widget/sheet/listsheet/zelvo_list_sheet.h"
#include "ui/widget/sheet/sheets.h"

#include <functional>
#include <optional>

class SlidingSegmentedControl;

// What a filtered bill-list sheet is opened with: the list-sheet values (title, subtitle) and
// the period, books and optional members and currency whose local bills it lists.
struct AbsBillListByFilterSheet {
    AbsListSheetWidget<Bill> sheet;
    bill_list_filter::Filters filters;
};

// The base of the sheets that list the local bills of a period and books passing one more test,
// as painted bill rows (a tap opens the bill). Read-only: never asks the server. "bill.edit"
// reloads; "bill.delete" takes the deleted bill's row out without a reload.
class AbsBillListByFilterState : public AbsListSheetState<Bill> {
    Q_OBJECT
public:
    const bill_list_filter::Filters& filters() const { return _filters; }
    bool fullDate() const { return _fullDate; }
    // Reads the local bills again.
    void reloadFromLocal();

    // Shows a sheet through showSheet: a dialog on desktop widths, a bottom sheet elsewhere.
    static void open(const QWidget* context, std::function<QWidget*()> build);

protected:
    AbsBillListByFilterState(AbsBillListByFilterSheet s, QWidget* parent);

    std::optional<Handlers> initEventBus() override;
    void onGetData(const std::optional<QList<Bill>>& list) override;
    QCoro::Task<bool> needRefresh(std::optional<QList<Bill>> local) override;
    QCoro::Task<std::optional<QList<Bill>>> loadFromAPI() override;
    QWidget* buildItem(const Bill& item, int index) override;
    QAbstractItemDelegate* buildDelegate() override;
    QVariant rowData(int index, int role) const override;
    void rowClicked(int index) override;

    void _onDelete(const std::optional<Bill>& bill);
    // After the shown bills changed (a load or a deletion).
    virtual void onItemsChanged() {}
    // The query every sheet runs with its own test.
    QList<Bill> query(bill_list_filter::Test test, bool loadParentCategory = false,
                      std::optional<CategoryFilter> category = std::nullopt) const;

private:
    bill_list_filter::Filters _filters;
    bool _fullDate = false;
};

// The bills flagged not to count in income and expense (mode 1) or in budgets (mode 2). With
// both amounts set the title row is a two-segment control that switches the mode.
class BillListByBillFlag : public AbsBillListByFilterState {
    Q_OBJECT
public:
    struct Options {
        double notBudget = 0; // amount excluded from budgets
        double notCount = 0;  // amount excluded from income and expense
        std::optional<CategoryFilter> category;
        int initialSegment = 0;
    };
    BillListByBillFlag(AbsBillListByFilterSheet s, Options o, QWidget* parent = nullptr);

    int mode() const { return _mode; }
    SlidingSegmentedControl* segments() const { return _segments; }
    // A segment chosen: 0 not counted, 1 not in budgets; the list reloads.
    void chooseSegment(int segment);

protected:
    QCoro::Task<std::optional<QList<Bill>>> loadFromDB() override;
    QWidget* buildTitle(const QString& title, const std::optional<QString>& subTitle) override;

private:
    Options _o;
    int _mode;
    SlidingSegmentedControl* _segments = nullptr;
};

// Spend and reimbursable spend bills refunded by more than their amount.
class BillListByRefundDiff : public AbsBillListByFilterState {
    Q_OBJECT
public:
    explicit BillListByRefundDiff(AbsBillListByFilterSheet s, QWidget* parent = nullptr);

protected:
    QCoro::Task<std::optional<QList<Bill>>> loadFromDB() override;
};

// Bills with a fee (isFee) or with a coupon.
class BillListByTransfeeSheet : public AbsBillListByFilterState {
    Q_OBJECT
public:
    BillListByTransfeeSheet(AbsBillListByFilterSheet s, bool isFee, QWidget* parent = nullptr);

protected:
    QCoro::Task<std::optional<QList<Bill>>> loadFromDB() override;
    QCoro::Task<std::optional<QList<Bill>>> loadFromAPI() override;

private:
    bool _isFee;
};

// Bills of one type.
class BillListByTypeSheet : public AbsBillListByFilterState {
    Q_OBJECT
public:
    BillListByTypeSheet(AbsBillListByFilterSheet s, int billType, QWidget* parent = nullptr);

protected:
    QCoro::Task<std::optional<QList<Bill>>> loadFromDB() override;

private:
    int _type;
};

namespace bill_list_sheets {
// The budget card's flag sheet: the period's bills of the current book flagged not to count in
// budgets (the wiring point hands it to the budget card).
void openFlagged(QWidget* context, const DateFilter& period, double notInBudget);
} // namespace bill_list_sheets
