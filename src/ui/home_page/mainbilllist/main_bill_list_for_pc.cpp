/*
 * Shows the desktop home's bills below a card that suits the current period. The constructor
 * watches the shared home data, and each change runs rebuild, which picks the card, the row style
 * and the rows for the model. Two delegates, each with its own batch binding, serve dated and
 * undated rows; _showDate says which pair is in use, so clicks and long presses must consult it.
 * Taps on the daily card come back through scrollToDay and doubleTapDay, and a click on a day
 * group also ends in doubleTapDay.
 */
#include "ui/home_page/mainbilllist/main_bill_list_for_pc.h"

#include "bean/billlist/bill_group.h"
#include "bean/billlist/bill_list_model.h"
#include "bean/billlist/home_page_data_list.h"
#include "generated/s.h"
#include "logic/state/home_data_loader_logic.h"
#include "logic/state/home_state_provider.h"
#include "responsive/responsive.h"
#include "ui/base/decorations.h"
#include "ui/home_page/dashboard/calendar_dashboard_month.h"
#include "ui/home_page/mainbilllist/calendar_dashboard_daily.h"
#include "ui/parts/bill/batch/bill_batch_list_binding.h"
#include "ui/parts/bill/batch/bill_batch_operation_panel.h"
#include "ui/parts/bill/bill_item.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "ui/widget/text/themed_label.h"
#include "utils/clock.h"

#include <QtCore/QDateTime>
#include <QtCore/QEasingCurve>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace main_bill_list_for_pc_impl {

constexpr int kScrollToDayMs = 600;
constexpr int kScrollToTopMs = 1000;

// A curve that starts fast and settles slowly. The segment begins at (0, 0) implicitly and has to
// end at (1, 1) for the scroll to arrive at its target.
QEasingCurve standardCurve() {
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(0.4, 0.0), QPointF(0.2, 1.0), QPointF(1.0, 1.0));
    return c;
}

// The card background behind the period card.
class CardBox : public QWidget {
public:
    CardBox() {
        setObjectName(QStringLiteral("pcListPeriodCard"));
        // The card colour is read on each paint, so a theme change needs no more than a repaint.
        AppTheme::watch(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        buildCardBg(this, {.bgColor = AppTheme::current().cardColor}).paint(p, QRectF(rect()));
    }
};

enum CardKind { kDaily = 0, kMonth = 1, kAll = 2 };

// A period that is neither a month nor a year falls through to the all-time card.
int cardKindOf(const DateFilter& f) {
    if (f.isMonthFilter()) return kDaily;
    if (f.isYearFilter()) return kMonth;
    return kAll;
}

// The cast is unchecked, so state must be the object that homeDataProvider().watch returned. The
// result can be null, and callers test it.
std::shared_ptr<const HomePageDataList> dataOf(const std::shared_ptr<QObject>& state) {
    return std::static_pointer_cast<home_providers::HomeData>(state)->value();
}

} // namespace main_bill_list_for_pc_impl

using namespace main_bill_list_for_pc_impl;

MainBillListForPC::MainBillListForPC(QWidget* parent) : QWidget(parent), _model(std::make_unique<BillListModel>()) {
    setObjectName(QStringLiteral("mainBillListForPC"));
    _monthRows = new BillItemDelegate(this);
    _datedRows = new BillItemDelegate({.showDate = true, .fullDate = true}, this);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::m, metrics::space::m, metrics::space::m, 0);
    col->setSpacing(metrics::space::m);
    auto* box = new CardBox;
    _cardBox = new QVBoxLayout(box);
    _cardBox->setContentsMargins(metrics::space::m, metrics::space::m, metrics::space::m, metrics::space::m);
    col->addWidget(box);
    _noData = themedLabel([] { return S::of().no_bill_data(); }, textformat::bodySmall, false);
    _noData->setObjectName(QStringLiteral("pcListNoData"));
    _noData->setAlignment(Qt::AlignCenter);
    col->addWidget(_noData);
    RefreshListView::Options o;
    o.model = _model.get();
    // Matches the initial _showDate of false; rebuild swaps the delegate when the period is not a
    // month.
    o.delegate = _monthRows;
    o.noMoreView = [] { return new ResponsiveListFooter(true); };
    o.onItemClick = [this](int row) { onItemClick(row); };
    // The binding is chosen when the press happens, not here, so it follows later changes of
    // _showDate and may be created after the list.
    o.onItemLongPress = [this](int row) { (_showDate ? _datedBatch : _monthBatch)->onItemLongPress(row); };
    _list = new RefreshListView(std::move(o), this);
    col->addWidget(_list, 1);
    // A held press starts selecting bills; the bar shows below the list while it lasts.
    _monthBatch = new BillBatchListBinding(_monthRows, _model.get(), this);
    _datedBatch = new BillBatchListBinding(_datedRows, _model.get(), this);
    connect(_monthBatch, &BillBatchListBinding::selectionChanged, _list,
            [this] { _list->listView()->viewport()->update(); });
    col->addWidget(new BillBatchOperationPanel(true, this));
    // rebuild reads _data and the widgets above, so the watch is stored after they exist and
    // before the first call.
    _data = home_providers::homeDataProvider().watch(this, [this] { rebuild(); });
    rebuild();
}

// Defined here because the header only forward-declares BillListModel, and the unique_ptr needs
// the full type to delete it.
MainBillListForPC::~MainBillListForPC() = default;

bool MainBillListForPC::isEmpty() const {
    const auto data = dataOf(_data);
    return !data || data->isEmpty();
}

QCoro::Task<void> MainBillListForPC::refreshDataAndStartSync(bool forceSync) {
    co_await home_data_loader::autoRefresh(forceSync);
}

void MainBillListForPC::rebuild() {
    const auto data = dataOf(_data);
    // Without data the card follows the chosen period, so it already fits while no bills are
    // there.
    const DateFilter period = data ? data->dateFilter : home_providers::homeTimeProvider().value();
    const int kind = cardKindOf(period);
    // Going from one month to another keeps the card; only a change of kind replaces it. The
    // initial _cardKind of -1 matches no kind, so the first call always builds one.
    if (kind != _cardKind) {
        if (_card) {
            _cardBox->removeWidget(_card);
            _card->hide();
            // Deletion waits for the event loop, so a call still running inside the old card can
            // finish; hiding it first keeps it off the screen until then.
            _card->deleteLater();
        }
        _cardKind = kind;
        // A plain pointer, unlike _card, so it is cleared by hand before the old daily card goes
        // away.
        _daily = nullptr;
        switch (kind) {
        case kDaily:
            _daily = new CalendarDashBoardDaily([this](int y, int m, int d) { scrollToDay(y, m, d); },
                                                [this](int y, int m, int d) { doubleTapDay(y, m, d); });
            _card = _daily;
            break;
        case kMonth: _card = new CalendarDashBoardMonth; break;
        default: _card = new CalendarDashBoardAll; break;
        }
        _cardBox->addWidget(_card);
    }
    if (_showDate != !period.isMonthFilter() || !_list->options().delegate) {
        _showDate = !period.isMonthFilter();
        RefreshListView::Options o = _list->options();
        o.delegate = _showDate ? _datedRows : _monthRows;
        _list->setOptions(std::move(o));
    }
    const bool empty = !data || data->isEmpty();
    // The same period again (a saved bill, a reload) keeps the rows that stay; a new one resets.
    const bool samePeriod = data && _shownPeriod && *_shownPeriod == data->dateFilter;
    // Stored only after the comparison above. Missing data clears it, so the next data counts as a
    // new period and resets the rows.
    _shownPeriod = data ? std::optional<DateFilter>(data->dateFilter) : std::nullopt;
    std::shared_ptr<const AbsRangeBillList> rows;
    // The aliasing constructor points at the bill list but shares ownership of the whole home
    // data, so the rows stay valid for as long as the pointer is held.
    if (data && data->billList) rows = std::shared_ptr<const AbsRangeBillList>(data, data->billList.get());
    if (samePeriod)
        _model->shareUpdate(std::move(rows));
    else
        _model->share(std::move(rows));
    _noData->setVisible(empty);
    _list->setVisible(!empty);
}

void MainBillListForPC::scrollToTop() { _list->scrollToRow(0, kScrollToTopMs, QEasingCurve(QEasingCurve::OutCirc)); }

void MainBillListForPC::scrollToDay(int year, int month, int day) {
    const auto data = dataOf(_data);
    if (!data || !data->billList) return;
    // Groups are looked up by the first moment of the local day, in seconds. A day without a group
    // leaves the list where it is.
    const qint64 at = QDate(year, month, day).startOfDay().toSecsSinceEpoch();
    const std::optional<int> row = data->billList->getGroupIndex(at);
    if (!row) return;
    // Header cards count as rows for the scroll: with one header, group row 7 is list row 8.
    _list->scrollToRow(_list->options().headerCount + *row, kScrollToDayMs, standardCurve());
}

// Opens a new bill on that day at the current time of day: 3 May double-tapped at 09:15 gives 3
// May, 09:15.
void MainBillListForPC::doubleTapDay(int year, int month, int day) {
    const QTime now = QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).time();
    home_routes::openBillEntry(this,
                               {.initType = 0, .billTime = QDateTime(QDate(year, month, day), now).toSecsSinceEpoch()});
}

void MainBillListForPC::onItemClick(int row) {
    // The binding has to belong to the delegate on show, and it gets the click first because a
    // running selection may consume it.
    if ((_showDate ? _datedBatch : _monthBatch)->onItemClick(row)) return;
    const BillListRow* r = _model->rowAt(row);
    if (!r) return;
    if (!r->isGroup()) {
        (_showDate ? _datedRows : _monthRows)->onItemClick(this, *_model, row);
        return;
    }
    const auto* day = dynamic_cast<const BillGroupDay*>(r->group);
    if (!day) return; // month headers are inert
    const QDate date = QDateTime::fromSecsSinceEpoch(day->time).date();
    doubleTapDay(date.year(), date.month(), date.day());
}

namespace main_bill_list_pc {

// HomePageForPC asks for this slot name when it builds its body, so registration must come first,
// or the page puts an empty box there.
void registerSlot() {
    home_routes::registerSlot(QStringLiteral("pc_bill_list"), [] { return new MainBillListForPC; });
}

} // namespace main_bill_list_pc
