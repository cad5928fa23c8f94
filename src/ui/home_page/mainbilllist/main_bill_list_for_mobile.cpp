/*
 * Fills the phone and tablet home list with header cards and bill rows. The constructor wires one
 * row model, one delegate and a refreshable list, then starts the notifier, whose view callbacks
 * are onListReset and onListChanged. Both put the month data into the model and call rebuild,
 * which reads the header codes and gives the list new options. The list then calls back into
 * buildHeader for a card and onItemClick for a tap, so _codes and the header count must change
 * together.
 */
#include "ui/home_page/mainbilllist/main_bill_list_for_mobile.h"

#include "bean/billlist/bill_group.h"
#include "bean/billlist/bill_list_model.h"
#include "bean/billlist/home_page_data_list.h"
#include "core/crash/crash_catcher.h"
#include "generated/s.h"
#include "logic/billlist/main_bill_list_logic.h"
#include "logic/doors/home_parts.h"
#include "responsive/responsive.h"
#include "ui/home_page/main_header_widget.h"
#include "ui/home_page/mainbilllist/baoxiao_entry_widget.h"
#include "ui/parts/bill/batch/bill_batch_list_binding.h"
#include "ui/parts/bill/batch/bill_batch_operation_panel.h"
#include "ui/parts/bill/bill_item.h"
#include "ui/widget/empty/empty_list_hint_widget.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "utils/clock.h"

#include "utils/crash/detach.h"
#include <QtCore/QDateTime>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

// The model and delegate come before the list because its options point at them. The list comes
// before the notifier starts, since the notifier's callbacks end in rebuild, which uses the list.
MainBillListForMobile::MainBillListForMobile(QWidget* parent)
    : QWidget(parent), _notifier(this), _model(std::make_unique<BillListModel>()) {
    setObjectName(QStringLiteral("mainBillListForMobile"));
    _delegate = new BillItemDelegate(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    RefreshListView::Options o;
    o.model = _model.get();
    o.delegate = _delegate;
    _list = new RefreshListView(std::move(o), this);
    layout->addWidget(_list);
    // A held press starts selecting bills; the bar shows below the list while it lasts.
    _batch = new BillBatchListBinding(_delegate, _model.get(), {.isMainListBatch = true}, this);
    // The delegate paints the rows, they are no widgets of their own, so a changed selection
    // becomes visible only when the viewport repaints.
    connect(_batch, &BillBatchListBinding::selectionChanged, _list,
            [this] { _list->listView()->viewport()->update(); });
    layout->addWidget(new BillBatchOperationPanel(false, this));
    _notifier.start();
    rebuild();
    // The first load after the first frame.
    QTimer::singleShot(
        0, this, [this] { detach(_notifier.refreshDataAndStartSync(false), QStringLiteral("home list: first load")); });
}

// The notifier has this object as its view, so it is stopped while the widget is still whole:
// _model is destroyed before _notifier, and a late callback would reach for it.
MainBillListForMobile::~MainBillListForMobile() { _notifier.stop(); }

QCoro::Task<void> MainBillListForMobile::refreshDataAndStartSync(bool forceSync) {
    co_await _notifier.refreshDataAndStartSync(forceSync);
}

void MainBillListForMobile::scrollToTop() { _list->listView()->verticalScrollBar()->setValue(0); }

void MainBillListForMobile::onListReset() {
    const auto& data = _notifier.monthData();
    // Missing month data or a missing bill list gives the model an empty list, which clears the
    // old rows.
    _model->refresh(data && data->billList ? data->billList->bills() : QList<Bill>{});
    rebuild();
}

void MainBillListForMobile::onListChanged() { onListReset(); }

void MainBillListForMobile::rebuild() {
    // Until the notifier has loaded there are no codes and headerCount is 0. With three codes it
    // is 3, and the builder turns indexes 0 to 2 into those codes.
    _codes = _notifier.loaded() ? _notifier.headerCodes() : QList<int>{};
    // Starting from the current options keeps the settings that are not assigned below.
    RefreshListView::Options o = _list->options();
    o.model = _model.get();
    o.delegate = _delegate;
    o.headerCount = int(_codes.size());
    o.headerBuilder = [this](const QWidget*, int index) { return buildHeader(_codes.value(index)); };
    o.emptyView = [] { return new ResponsiveListFooter(false); };
    o.noMoreView = [] { return new ResponsiveListFooter(false); };
    o.onRefresh = [this]() -> QCoro::Task<void> { co_await _notifier.refreshDataAndStartSync(true); };
    o.onItemClick = [this](int row) { onItemClick(row); };
    o.onItemLongPress = [this](int row) { _batch->onItemLongPress(row); };
    _list->setOptions(std::move(o));
}

namespace main_bill_list_for_mobile_impl {

// A header card, or none in its place: cards whose screens are registered later take no room.
QWidget* part(QWidget* card) {
    // The header count is fixed by the number of codes, so a code without a card still has to
    // yield a widget; zero height hides it.
    if (card) return card;
    auto* none = new QWidget;
    none->setFixedHeight(0);
    return none;
}

} // namespace main_bill_list_for_mobile_impl

QWidget* MainBillListForMobile::buildHeader(int code) {
    using main_bill_list_for_mobile_impl::part;
    using namespace main_bill_list_logic;
    switch (code) {
    case kTopHeader: {
        auto* header = new MainHeaderWidget(_notifier.monthData());
        return header;
    }
    // A hook may be unset, and calling an empty std::function throws, so each one is tested before
    // the call.
    case kLoginHint: return part(homeParts().signInHint ? homeParts().signInHint(this) : nullptr);
    case kWelcome: return part(homeParts().welcomeCard ? homeParts().welcomeCard() : nullptr);
    case kSyncEntry: return part(homeParts().syncEntry ? homeParts().syncEntry() : nullptr);
    case kActivity: return part(homeParts().activityBanner ? homeParts().activityBanner() : nullptr);
    case kBaoxiao: {
        const auto& data = _notifier.monthData();
        if (!data || !data->billList) return new QWidget;
        const StatSet& set = data->billList->statSet;
        return new BaoXiaoEntryWidget(set.totalBaoXiao, set.notBaoXiao, data->dateFilter);
    }
    case kEmpty:
        return new EmptyListHintWidget({.title = S::of().main_bill_empty_title(),
                                        .hint = S::of().main_bill_empty_hint(),
                                        .showImage = true,
                                        .image = QString::fromLatin1(EmptyListHintWidget::kMainEmptyImage),
                                        .imageHeight = 200});
    default: return part(home_routes::buildCard(code));
    }
}

void MainBillListForMobile::onItemClick(int row) {
    // While bills are being selected the batch binding may take the click; true means it did, and
    // nothing must open.
    if (_batch->onItemClick(row)) return;
    const BillListRow* r = _model->rowAt(row);
    if (!r) return;
    if (!r->isGroup()) {
        _delegate->onItemClick(this, *_model, row);
        return;
    }
    const auto* day = dynamic_cast<const BillGroupDay*>(r->group);
    if (!day) return; // month headers are inert
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(Clock::nowMs());
    // The new bill gets the group's date with the current time of day: a tap at 14:30 on the group
    // of 5 March gives 5 March, 14:30 local time.
    const QDateTime at(QDateTime::fromSecsSinceEpoch(day->time).date(), now.time());
    home_routes::openBillEntry(this, {.initType = 0, .billTime = at.toSecsSinceEpoch()});
}

namespace main_bill_list {

void registerSlot() {
    home_routes::registerSlot(QStringLiteral("mobile_bill_list"), [] { return new MainBillListForMobile; });
}

} // namespace main_bill_list
