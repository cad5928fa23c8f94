/*
 * Lists the local bills that pass one test, in a sheet or dialog. Each subclass's loadFromDB hands
 * its test to query, which adds the stored period, books and currency and runs
 * bill_list_filter::load. The member filter is applied later, in onGetData, before the list base
 * takes the bills. An edit event runs the load again, while a delete event takes the row out of
 * the bills already shown. Rows, roles and clicks all read items() by index, so that list is the
 * one state they share.
 */
#include "ui/parts/bill/bill_list_by_filter_sheet.h"

#include "bean/billlist/bill_list_model.h"
#include "bean/filter/book_filters.h"
#include "core/book_manager.h"
#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/parts/bill/bill_item.h"
#include "ui/widget/cupertino_segmented_control_item_widget.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/sliding_segmented_control.h"
#include "utils/crash/detach.h"
#include "utils/events.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>

namespace bill_list_by_filter_sheet_impl {

// Every filtered sheet says "No data found" for an empty list.
AbsListSheetWidget<Bill> withEmptyHint(AbsListSheetWidget<Bill> w) {
    // A hint given by the opener wins; the common text only fills the gap.
    if (!w.emptyHint) w.emptyHint = S::of().common_no_bills();
    w.data.reset(); // the sheets load their bills themselves
    return w;
}

// The flag sheet always has a title row: the segments or a title replace the opener's.
AbsBillListByFilterSheet withTitleRow(AbsBillListByFilterSheet s) {
    // An empty string is still a set title, unlike no title at all. A title the opener gave is
    // kept, because buildTitle falls back to it when neither amount is set.
    if (!s.sheet.title) s.sheet.title = QString();
    return s;
}

} // namespace bill_list_by_filter_sheet_impl

using namespace bill_list_by_filter_sheet_impl;

// ---- the base

AbsBillListByFilterState::AbsBillListByFilterState(AbsBillListByFilterSheet s, QWidget* parent)
    : AbsListSheetState<Bill>(withEmptyHint(std::move(s.sheet)), parent), _filters(std::move(s.filters)),
      _fullDate(bill_list_filter::isFullDate(_filters.date)) {
    // _fullDate is worked out from the member _filters, since s.filters has been moved from by
    // then. That works because _filters is declared before _fullDate in the class.
    setObjectName(QStringLiteral("billListByFilterSheet"));
}

// The task is handed to detach, so the caller does not wait for the sheet to close and gets no
// result from it.
void AbsBillListByFilterState::open(const QWidget* context, std::function<QWidget*()> build) {
    detach(showSheet(context, std::move(build)), QStringLiteral("filtered bill list"));
}

std::optional<BaseState::Handlers> AbsBillListByFilterState::initEventBus() {
    // The handlers hold a QPointer and not this, so an event that arrives after the sheet is
    // destroyed finds null and does nothing.
    QPointer<AbsBillListByFilterState> self(this);
    return Handlers()
        .on(events::billEdit,
            [self](const std::optional<Bill>&) {
                // The edited bill itself is not looked at: an edit can bring a bill into the test
                // or out of it, so the whole query runs again.
                if (self) self->reloadFromLocal();
            })
        .on(events::billDelete, [self](const std::optional<Bill>& bill) {
            if (self) self->_onDelete(bill);
        });
}

void AbsBillListByFilterState::reloadFromLocal() { detach(loadDataFromLocal(), QStringLiteral("filtered bill list")); }

void AbsBillListByFilterState::onGetData(const std::optional<QList<Bill>>& list) {
    // Without a member filter a missing list leaves the shown bills as they are. With one it goes
    // on as an empty list.
    if (!list && !(_filters.members && _filters.members->hasValue())) return;
    // Members are filtered here because load reads only the period, books, currency and category
    // of the query.
    AbsListSheetState<Bill>::onGetData(
        bill_list_filter::byMembers(list.value_or(QList<Bill>()), _filters.members.get()));
    onItemsChanged();
}

void AbsBillListByFilterState::_onDelete(const std::optional<Bill>& bill) {
    if (!bill) return;
    // Works on a copy, and the next line returns before anything is replaced when the deleted bill
    // is not in this list.
    QList<Bill> shown = items();
    if (!bill_list_filter::removeById(shown, bill->id)) return;
    // Calls the base version and not the override above: these bills have already passed the
    // member filter.
    AbsListSheetState<Bill>::onGetData(shown);
    onItemsChanged();
}

// False whatever the local list holds, so an empty result does not ask for a refresh either.
QCoro::Task<bool> AbsBillListByFilterState::needRefresh(std::optional<QList<Bill>>) { co_return false; }

// No list is not the same as an empty one: without a member filter onGetData ignores the first,
// while the second would replace the shown bills.
QCoro::Task<std::optional<QList<Bill>>> AbsBillListByFilterState::loadFromAPI() { co_return std::nullopt; }

QWidget* AbsBillListByFilterState::buildItem(const Bill& item, int index) {
    // The switches match those in buildDelegate; change both together, or a row looks different as
    // a widget and when painted.
    return new BillItemWidget(index, item, {.fullDate = _fullDate, .showDate = true});
}

QAbstractItemDelegate* AbsBillListByFilterState::buildDelegate() {
    // Passing this as the parent lets Qt delete the delegate together with the sheet.
    return new BillItemDelegate({.showDate = true, .fullDate = _fullDate}, this);
}

QVariant AbsBillListByFilterState::rowData(int index, int role) const {
    // An index kept from before a reload or a deletion can lie past the end; it gets an invalid
    // QVariant.
    if (index < 0 || index >= items().size()) return {};
    // Must stay a reference into items(): a pointer made from a local copy would dangle as soon as
    // this method returns.
    const Bill& b = items().at(index);
    switch (role) {
    case BillItemDelegate::BillPointerRole: return BillItemDelegate::billPointer(b);
    case BillListModel::BillIdRole: return b.id;
    default: return {};
    }
}

void AbsBillListByFilterState::rowClicked(int index) {
    if (index < 0 || index >= items().size()) return;
    bill_item::openBill(this, items().at(index), true);
}

QList<Bill> AbsBillListByFilterState::query(bill_list_filter::Test test, bool loadParentCategory,
                                            std::optional<CategoryFilter> category) const {
    // A plain call with no co_await, so the loadFromDB coroutines built on it run their database
    // read in one go.
    return bill_list_filter::load(
        {.filters = _filters, .test = std::move(test), .loadParentCategory = loadParentCategory, .category = category});
}

// ---- the flag sheet

BillListByBillFlag::BillListByBillFlag(AbsBillListByFilterSheet s, Options o, QWidget* parent)
    : AbsBillListByFilterState(withTitleRow(std::move(s)), parent), _o(std::move(o)),
      _mode(bill_list_filter::flagModeOf(_o.notBudget, _o.notCount, _o.initialSegment)) {
    // _mode is worked out from _o, which therefore has to stay declared before it. With notBudget
    // 30 and notCount 5, initialSegment 0 starts in mode 1 and 1 in mode 2.
    setObjectName(QStringLiteral("billListByBillFlag"));
}

void BillListByBillFlag::chooseSegment(int segment) {
    const int mode = bill_list_filter::modeOfSegment(segment);
    // When code and not a tap chooses the segment, the control is moved along; _segments is null
    // until buildTitle has made it.
    if (_segments && _segments->selected() != segment) _segments->setSelected(segment);
    // The same mode lists the same bills, so nothing is reloaded. Should setSelected call back
    // into this method, the inner call makes the switch and the outer one stops here.
    if (mode == _mode) return;
    // Set before the reload, because the test in loadFromDB reads _mode.
    _mode = mode;
    reloadFromLocal();
}

QCoro::Task<std::optional<QList<Bill>>> BillListByBillFlag::loadFromDB() {
    // The test reads the mode as it runs, so a segment change lists the other bills.
    QPointer<BillListByBillFlag> self(this);
    // Once the sheet is gone self is null and the test drops every bill. A category in the options
    // replaces the query over all books, but the flag test still applies.
    co_return query([self](const Bill& b) { return self && bill_list_filter::keepFlag(b, self->_mode); }, false,
                    _o.category);
}

QWidget* BillListByBillFlag::buildTitle(const QString& title, const std::optional<QString>& subTitle) {
    using bill_list_filter::FlagTitle;
    const FlagTitle kind = bill_list_filter::flagTitleOf(_o.notBudget, _o.notCount);
    if (kind == FlagTitle::Segments) {
        const S& s = S::of();
        // The order fixes the numbers: segmentOfMode and modeOfSegment take 0 as not counted and 1
        // as not in budgets. Swapping the items would list the wrong bills.
        QList<CupertinoSegItem*> items{new CupertinoSegItem({.text = s.bill_flag_not_count(), .small = true}),
                                       new CupertinoSegItem({.text = s.bill_flag_not_budget(), .small = true})};
        QPointer<BillListByBillFlag> self(this);
        // Made without a parent; adding it to the row below gives it to box, so _segments only
        // points at a widget that box owns.
        _segments = new SlidingSegmentedControl(items, bill_list_filter::segmentOfMode(_mode), [self](int segment) {
            if (self) self->chooseSegment(segment);
        });
        _segments->setObjectName(QStringLiteral("billFlagSegments"));
        auto* box = new QWidget;
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        // Equal stretches on both sides keep the control in the middle.
        row->addStretch(1);
        row->addWidget(_segments);
        row->addStretch(1);
        return new SheetTitleWidget({.titleWidget = box});
    }
    // Only the Opener kind has no text at this point, so the opener's own title is used just when
    // neither amount is set.
    if (const std::optional<QString> text = bill_list_filter::flagTitleText(kind))
        return AbsBillListByFilterState::buildTitle(*text, subTitle);
    return AbsBillListByFilterState::buildTitle(title, subTitle);
}

// ---- the other three

BillListByRefundDiff::BillListByRefundDiff(AbsBillListByFilterSheet s, QWidget* parent)
    : AbsBillListByFilterState(std::move(s), parent) {
    setObjectName(QStringLiteral("billListByRefundDiff"));
}

QCoro::Task<std::optional<QList<Bill>>> BillListByRefundDiff::loadFromDB() {
    co_return query(&bill_list_filter::keepRefundDiff, true);
}

BillListByTransfeeSheet::BillListByTransfeeSheet(AbsBillListByFilterSheet s, bool isFee, QWidget* parent)
    : AbsBillListByFilterState(std::move(s), parent), _isFee(isFee) {
    setObjectName(QStringLiteral("billListByTransfee"));
}

QCoro::Task<std::optional<QList<Bill>>> BillListByTransfeeSheet::loadFromDB() {
    // Copied to a local so that the test holds the value and not this.
    const bool fee = _isFee;
    co_return query([fee](const Bill& b) { return bill_list_filter::keepTransfee(b, fee); }, true);
}

QCoro::Task<std::optional<QList<Bill>>> BillListByTransfeeSheet::loadFromAPI() { co_return QList<Bill>(); }

BillListByTypeSheet::BillListByTypeSheet(AbsBillListByFilterSheet s, int billType, QWidget* parent)
    : AbsBillListByFilterState(std::move(s), parent), _type(billType) {
    setObjectName(QStringLiteral("billListByType"));
}

QCoro::Task<std::optional<QList<Bill>>> BillListByTypeSheet::loadFromDB() {
    const int type = _type;
    // Only the bill's own type is compared, so parent categories are left unloaded by the default
    // argument.
    co_return query([type](const Bill& b) { return bill_list_filter::keepType(b, type); });
}

// ---- openers

namespace bill_list_sheets {

void openFlagged(QWidget* context, const DateFilter& period, double notInBudget) {
    // The filters share ownership of the book filter, which keeps it alive for as long as the
    // sheet can reload.
    auto books = std::make_shared<BookFilter>(BookManager::instance().currentBook());
    AbsBillListByFilterSheet s{.filters = {.date = period, .books = books}};
    // The lambda holds its own copies, as it may run after this function has returned. With
    // notInBudget 50 and notCount left at 0, the sheet opens in mode 2 with a fixed title and no
    // segments.
    AbsBillListByFilterState::open(context,
                                   [s, notInBudget] { return new BillListByBillFlag(s, {.notBudget = notInBudget}); });
}

} // namespace bill_list_sheets
