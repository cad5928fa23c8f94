/*
 * Holds the state behind the reimbursement manager and turns taps, filters and searches into
 * changes of the month list and the shared selection. A new filter, keyword, book or sub-category
 * flag ends in refresh(), which reads the bills through the presenter and passes them to
 * onGetList() to fill the model and redraw the view. Selection changes come back through the
 * notifier's changed signal to onSelectionChanged(), which decides whether the bottom panel shows.
 * Checked months are kept apart from the selected bills, as a set of collapse keys.
 */
#include "ui/baoxiao/baoxiao_manage_logic.h"

#include "bean/billlist/bill_group.h"
#include "ui/baoxiao/baoxiao_presenter.h"
#include "ui/baoxiao/baoxiao_select_notifier.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <qcoro/qcorotask.h>

namespace baoxiao_manage_logic_impl {
// Packs year and month of the local date into one comparable number: a time in March 2024 gives
// 2024 * 100 + 3 = 202403, so the same month of two years stays distinct.
int monthOf(qint64 seconds) {
    const QDate d = QDateTime::fromSecsSinceEpoch(seconds).date();
    return d.year() * 100 + d.month();
}
qint64 groupTime(const AbsBillGroup& g) {
    if (const auto* m = dynamic_cast<const BillGroupMonth*>(&g)) return m->time;
    return 0;
}
} // namespace baoxiao_manage_logic_impl

using namespace baoxiao_manage_logic_impl;

BaoxiaoManageLogic::BaoxiaoManageLogic(IBaoxiaoManageView* view, std::shared_ptr<IBxPresenter> presenter, qint64 bookId,
                                       QObject* parent)
    : QObject(parent), _view(view), _presenter(std::move(presenter)), _selection(baoxiaoSelectProvider().get()),
      _bookId(bookId) {
    auto list = std::make_unique<RangeBillListMonth>();
    list->setCollapseParam();
    // The pointer is taken before the list moves into the model, which owns it from then on.
    _list = list.get();
    _model = std::make_unique<BillListModel>(std::move(list));
    connect(_selection.get(), &StateNode::changed, this, [this] { onSelectionChanged(); });
}

BaoxiaoManageLogic::~BaoxiaoManageLogic() = default;

void BaoxiaoManageLogic::refresh() { onGetList(_presenter->refresh(_type, _bookId, _keyword, _includeSub)); }

void BaoxiaoManageLogic::onGetList(const QList<Bill>& bills) {
    _loaded = true;
    _list->resetGroupCollapsed();
    _model->refresh(bills);
    _view->redraw();
}

bool BaoxiaoManageLogic::checkCanSelect(const Bill& bill) {
    if (_selection->canTap(bill)) return true;
    _view->showMixedCurrency();
    return false;
}

void BaoxiaoManageLogic::tapBill(const Bill& bill) {
    if (checkCanSelect(bill)) toggleBillSelect(bill);
}

void BaoxiaoManageLogic::toggleBillSelect(const Bill& bill) {
    // A true result ends the work here; otherwise the loop finds the header of the bill's month
    // and takes its check mark away.
    if (_selection->toggle(bill)) return;
    const int month = monthOf(bill.time);
    const AbsRangeBillList& list = _model->list();
    for (int i = 0; i < list.size(); ++i) {
        const BillListRow& r = list.item(i);
        if (r.group && groupTime(*r.group) > 0 && monthOf(groupTime(*r.group)) == month) {
            _groups.remove(r.group->getCollapseKey());
            _view->redraw();
            return;
        }
    }
}

void BaoxiaoManageLogic::toggleGroupSelect(const AbsBillGroup& group, bool on) {
    if (on)
        _groups.insert(group.getCollapseKey());
    else
        _groups.remove(group.getCollapseKey());
    const int month = monthOf(groupTime(group));
    QList<Bill> bills;
    for (const Bill& b : _model->list().bills()) {
        if (b.isBaoXiao() && monthOf(b.time) == month) bills << b;
    }
    if (on)
        _selection->addAll(bills);
    else
        _selection->removeAll(bills);
    _view->redraw();
}

bool BaoxiaoManageLogic::isGroupChecked(const AbsBillGroup& group) const {
    return _groups.contains(group.getCollapseKey());
}

void BaoxiaoManageLogic::toggleCollapse(int row) {
    _model->toggleGroup(row);
    _view->redraw();
}

void BaoxiaoManageLogic::setFilterType(BXFilterType type) {
    if (type == _type) return;
    // Bills picked under one filter must not stay selected under another, so the selection goes
    // before the reload.
    _selection->clear();
    _groups.clear();
    _type = type;
    refresh();
}

void BaoxiaoManageLogic::search(const QString& text) {
    _groups.clear();
    _selection->clear();
    _keyword = text;
    refresh();
}

bool BaoxiaoManageLogic::setIncludeSubCategories(bool include) {
    if (include == _includeSub) return false;
    _includeSub = include;
    refresh();
    return true;
}

bool BaoxiaoManageLogic::chooseBook(qint64 bookId) {
    if (bookId == _bookId) return false;
    _bookId = bookId;
    refresh();
    return true;
}

QCoro::Task<bool> BaoxiaoManageLogic::cancel() {
    QPointer<BaoxiaoManageLogic> self(this);
    // The coroutine holds its own references, so selection and presenter outlive the await even if
    // this object is destroyed meanwhile; nothing after co_await touches a member.
    auto selection = _selection;
    auto presenter = _presenter;
    const bool ok = co_await presenter->cancelBaoXiao(selection->bills());
    if (ok) selection->clear();
    co_return ok;
}

void BaoxiaoManageLogic::onSelectionChanged() {
    const bool has = _selection->length() > 0;
    if (!has) _groups.clear();
    // The view hears only of a switch between empty and not empty, so going from one bill to two
    // redraws without sliding the panel in again.
    if (has != _panelVisible) {
        _panelVisible = has;
        _view->setPanelVisible(has);
    }
    _view->redraw();
}
