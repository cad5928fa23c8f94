#pragma once

#include "bean/billlist/bill_list_model.h"
#include "database/bill_dao.h"

#include <QtCore/QObject>
#include <QtCore/QSet>
#include <memory>
#include <optional>

class AbsBillGroup;
class Book;
class IBxPresenter;
class SelectBillNotifier;
namespace QCoro {
template <typename T>
class Task;
}

// What the manager's rules ask of its page.
class IBaoxiaoManageView {
public:
    virtual ~IBaoxiaoManageView() = default;
    // The refusal of a selection in two currencies.
    virtual void showMixedCurrency() = 0;
    // Shows or hides the bottom panel (slides it in or out).
    virtual void setPanelVisible(bool visible) = 0;
    virtual void redraw() = 0;
};

// The reimbursement manager's state: the filter, the book, the keyword, the month list and the
// checked months over the shared selection.
class BaoxiaoManageLogic : public QObject {
    Q_OBJECT
public:
    BaoxiaoManageLogic(IBaoxiaoManageView* view, std::shared_ptr<IBxPresenter> presenter, qint64 bookId,
                       QObject* parent = nullptr);
    ~BaoxiaoManageLogic() override;

    SelectBillNotifier& selection() const { return *_selection; }
    const std::shared_ptr<SelectBillNotifier>& selectionPtr() const { return _selection; }
    const std::shared_ptr<IBxPresenter>& presenterPtr() const { return _presenter; }
    BillListModel& model() { return *_model; }
    // Whether a list has been loaded once (before: the spinner).
    bool loaded() const { return _loaded; }
    BXFilterType filterType() const { return _type; }
    qint64 bookId() const { return _bookId; }
    bool includeSubCategories() const { return _includeSub; }
    bool panelVisible() const { return _panelVisible; }

    // Reads the list for the filter, book and keyword; the groups start again with the first
    // expanded and the others collapsed.
    void refresh();
    void onGetList(const QList<Bill>& bills);

    // Whether a tap on the bill's check box may go on; a refusal shows the currency dialog.
    bool checkCanSelect(const Bill& bill);
    // The check box of a bill: asks checkCanSelect, then toggles; clearing a bill turns its
    // month's check box off.
    void tapBill(const Bill& bill);
    void toggleBillSelect(const Bill& bill);
    // A month's check box: every loaded bill of that month (collapsed ones too), one change.
    void toggleGroupSelect(const AbsBillGroup& group, bool on);
    bool isGroupChecked(const AbsBillGroup& group) const;
    // A tap on a month header: collapses or expands it.
    void toggleCollapse(int row);

    void setFilterType(BXFilterType type);
    void search(const QString& text);
    // False when the flag was already so.
    bool setIncludeSubCategories(bool include);
    // False (nothing happens) for the book already shown; the selection stays.
    bool chooseBook(qint64 bookId);

    // The panel's cancellation: clears the selection when it succeeded.
    QCoro::Task<bool> cancel();

private:
    void onSelectionChanged();

    IBaoxiaoManageView* _view;
    std::shared_ptr<IBxPresenter> _presenter;
    std::shared_ptr<SelectBillNotifier> _selection;
    std::unique_ptr<BillListModel> _model;
    AbsRangeBillList* _list = nullptr; // the model's list
    bool _loaded = false;
    BXFilterType _type = BXFilterType::Not;
    qint64 _bookId = -1;
    std::optional<QString> _keyword;
    bool _includeSub = true;
    QSet<QString> _groups;
    bool _panelVisible = false;
};
