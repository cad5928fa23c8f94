/*
 * Shows one month of bills as a calendar, with the month's totals and the selected day's bills
 * below it. The selected date drives the page: taps, paging, the title's month choice and the jump
 * button change it, redraw through refreshUi and then ask the presenter to read bills. The
 * presenter answers through onGetData or onGetBillsOfDay, which drop an answer that does not match
 * the selected month or day, store the rest and redraw. The content is built once, after a short
 * delay, and a placeholder fills the page until then.
 */
#include "ui/calendarhub/calendar_hub_page.h"

#include "bean/billlist/abs_range_bill_list.h"
#include "bean/billlist/bill_group.h"
#include "bean/billlist/bill_list_model.h"
#include "bean/filter/date_filter.h"
#include "core/account_manager.h"
#include "core/api_configs.h"
#include "core/goto_handler.h"
#include "core/network/api/user_api.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "logic/billlist/main_bill_list_notifier.h"
#include "logic/doors/home_routes.h"
#include "ui/base/base.h"
#include "ui/base/decorations.h"
#include "ui/calendarhub/calendar_hub_logic.h"
#include "ui/common/lazy_load_empty_page.h"
#include "ui/parts/bill/batch/bill_batch_list_binding.h"
#include "ui/parts/bill/batch/bill_batch_operation_panel.h"
#include "ui/parts/bill/bill_item.h"
#include "ui/parts/date/date_filter_pick_widget.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/zv_floating_button.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/text/themed_label.h"
#include "utils/clock.h"
#include "utils/crash/detach.h"
#include "utils/currency_helper.h"
#include "utils/date_utils.h"
#include "utils/kv.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QStyleHints>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace calendar_hub_page_impl {

constexpr int kCardTop = 12;
// Blank height after the last bill. The floating buttons lie over the bottom of the scroll area,
// so without it they could cover the last rows with no way to scroll them free.
constexpr int kEndSpace = 96;
constexpr int kGuideInset = 3;
constexpr int kPinGlyph = 20;

// Reads the app's Clock, as the month view does, so both agree on which day is today.
QDateTime now() { return QDateTime::fromMSecsSinceEpoch(Clock::nowMs()); }

// A card background under its children: rounded at the top or at the bottom.
class CardPanel : public QWidget {
public:
    explicit CardPanel(bool top) : _top(top) {
        AppTheme::watch(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        (_top ? buildCardBgRoundTop(this) : buildCardBgRoundBottom(this)).paint(p, QRectF(rect()));
    }

private:
    bool _top;
};

// The slide guide over the calendar: it lets every touch through.
class SlideGuide : public QWidget {
public:
    SlideGuide() {
        setObjectName(QStringLiteral("calendarSlideGuide"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        AppTheme::watch(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A dark theme takes its canvas colour as it is; a light one takes black at 87% opacity,
        // so the calendar still shows faintly through.
        QColor bg = t.isDark() ? t.canvasColor : QColor(Qt::black);
        if (!t.isDark()) bg.setAlphaF(0.87);
        const QRect box = rect().adjusted(kGuideInset, kGuideInset, -kGuideInset, 0);
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawRoundedRect(QRectF(box), metrics::radius::m, metrics::radius::m);
        paintText(p, box.adjusted(metrics::space::m, 0, -metrics::space::m, 0), S::of().calendar_hub_slide_tips(),
                  textformat::body.in(ColorRole::ImageText), Qt::AlignCenter);
    }
};

// The day's bills, painted by the bill delegate (a day holds few bills, and the page scrolls).
// A held press starts selecting bills; taps then tick rows.
class DayBillsView : public QWidget {
public:
    DayBillsView(BillListModel* model, BillItemDelegate* delegate) : _model(model), _delegate(delegate) {
        setObjectName(QStringLiteral("calendarDayBills"));
        setCursor(Qt::PointingHandCursor);
        AppTheme::watch(this, [this] { update(); });
        _batch = new BillBatchListBinding(delegate, model, this);
        // A changed selection repaints the rows but does not ask the layout for a new height.
        connect(_batch, &BillBatchListBinding::selectionChanged, this, [this] { update(); });
        _hold.setSingleShot(true);
        _hold.setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
        // Fires while the button is still down. Setting _held makes the release that follows skip
        // its click, so a long press does not also open or tick the bill.
        connect(&_hold, &QTimer::timeout, this, [this] {
            _held = true;
            if (_pressedRow >= 0) _batch->onItemLongPress(_pressedRow);
        });
    }
    // Call this after the model has changed: the widget is as high as its rows together, so the
    // layout must ask sizeHint again and a repaint alone is not enough.
    void refresh() {
        updateGeometry();
        update();
    }
    // Adds up the heights of the drawn rows, so a day without bills takes no height. A width of 0
    // is reported as 360.
    QSize sizeHint() const override {
        int h = 0;
        for (int r = 0; r < _model->rowCount(); ++r)
            if (shown(r)) h += _delegate->sizeHint(option(r, 0), _model->index(r)).height();
        return {width() > 0 ? width() : 360, h};
    }

protected:
    // The page's own line names the day: the model's day header is not drawn again.
    bool shown(int r) const {
        return _model->index(r).data(BillListModel::KindRole).toInt() != BillListModel::GroupHeader;
    }
    // Describes a row that starts at y and spans the widget. The height stays 0 because it is what
    // the delegate is asked for; paintEvent fills it in before painting.
    QStyleOptionViewItem option(int, int y) const {
        QStyleOptionViewItem o;
        o.initFrom(this);
        o.widget = this;
        o.rect = QRect(0, y, width(), 0);
        return o;
    }
    // Returns the model row at a height, or -1 below the last bill. Hidden headers take no height
    // but keep their index: with a header at row 0 and bills of height 60 at rows 1 and 2, a press
    // at 70 lies past 0 to 60 and gives row 2.
    int rowAt(double at) const {
        int y = 0;
        for (int r = 0; r < _model->rowCount(); ++r) {
            if (!shown(r)) continue;
            const int h = _delegate->sizeHint(option(r, y), _model->index(r)).height();
            if (at >= y && at < y + h) return r;
            y += h;
        }
        return -1;
    }
    void mousePressEvent(QMouseEvent* e) override {
        _held = false;
        // Another button, or a press off the rows, gives -1, which keeps the hold timer from
        // starting.
        _pressedRow = e->button() == Qt::LeftButton ? rowAt(e->position().y()) : -1;
        if (_pressedRow >= 0) _hold.start();
    }
    // A tap on a bill opens it, or ticks it while selecting.
    void mouseReleaseEvent(QMouseEvent* e) override {
        _hold.stop();
        const bool held = std::exchange(_held, false);
        const int r = rowAt(e->position().y());
        if (held || r < 0) return;
        if (_batch->onItemClick(r)) return;
        _delegate->onItemClick(this, *_model, r);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        int y = 0;
        for (int r = 0; r < _model->rowCount(); ++r) {
            if (!shown(r)) continue;
            QStyleOptionViewItem o = option(r, y);
            // Measured the same way as in sizeHint and rowAt. If the three differed, a tap would
            // reach another bill than the one drawn there.
            const int h = _delegate->sizeHint(o, _model->index(r)).height();
            o.rect.setHeight(h);
            _delegate->paint(&p, o, _model->index(r));
            y += h;
        }
    }

private:
    BillListModel* _model;
    BillItemDelegate* _delegate;
    BillBatchListBinding* _batch = nullptr;
    QTimer _hold;
    int _pressedRow = -1;
    bool _held = false;
};

} // namespace calendar_hub_page_impl

using namespace calendar_hub_page_impl;

CalendarHubPage::CalendarHubPage(int year, int month, QWidget* parent)
    : BasePage(parent), _presenter(this), _dayModel(std::make_unique<BillListModel>()) {
    setObjectName(QStringLiteral("calendarHubPage"));
    // A chosen month keeps today's day where it can: on 31 May, month 2 opens on 1 February, and
    // month 3 on 31 March.
    _selected = calendar_hub_logic::initialSelected(year, month, now());
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    _lazy = new LazyLoadEmptyPage({.title = S::of().calendar_hub_title(), .centerTitle = true});
    _layout->addWidget(_lazy);
}

// Clears the pointer that the presenter checks before each callback.
CalendarHubPage::~CalendarHubPage() { _presenter.detachView(); }

// Each event reloads the whole selected month, whichever bill it carries, because one change can
// touch the totals, a day's amounts and the day's list together.
std::optional<BaseState::Handlers> CalendarHubPage::initEventBus() {
    return Handlers()
        .on(events::billOnSyncSuccess, [this](const QList<int>&) { _autoRefresh(); })
        .on(events::billAdd, [this](const Bill&) { _autoRefresh(); })
        .on(events::billEdit, [this](const std::optional<Bill>&) { _autoRefresh(); })
        .on(events::billDelete, [this](const std::optional<Bill>&) { _autoRefresh(); });
}

// The guide flag and the week start are read first because buildContent uses both.
void CalendarHubPage::onStart() {
    _guideDismissed = KV::getSysBool(QString::fromLatin1(kGuideKey));
    _refreshStartOfWeek();
    // The page is the timer's context object, so the callback is dropped if the page is destroyed
    // within the delay.
    QTimer::singleShot(kLazyMs, this, [this] {
        // Must be set before _autoRefresh, which returns at once while it is false.
        _loaded = true;
        buildContent();
        _autoRefresh();
    });
}

// Runs once, while _lazy still points to the placeholder. The closing refreshUi and placeButtons
// need the widgets made above them.
void CalendarHubPage::buildContent() {
    const S& s = S::of();
    _layout->removeWidget(_lazy);
    // Hidden at once, because deleteLater removes the widget only when control is back in the
    // event loop.
    _lazy->hide();
    _lazy->deleteLater();
    _lazy = nullptr;

    _title = new DateFilterPickWidget(
        {.filter = DateFilter::newMonthFilter({.month = _selected.date().month(), .year = _selected.date().year()}),
         .onChange = [this](const DateFilter& f) { onMonthChosen(f); },
         .expand = true});
    QWidget* weekAction =
        ZVAppBar::buildSimpleBarAction(this, [this] { _showWeekStartPicker(); },
                                       {.icon = QStringLiteral("date_range"), .tooltips = s.title_week_start()});
    weekAction->setObjectName(QStringLiteral("calendarWeekStart"));
    auto* bar = new ZVAppBar({.closeIcon = QStringLiteral("close"),
                              .titleWidget = _title,
                              .actions = {weekAction},
                              .withDivider = true,
                              .centerTitle = true,
                              .tapScrollToTop = true});
    _layout->addWidget(bar);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QString::fromLatin1(ZVAppBar::kPrimaryScrollName));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(metrics::space::m, kCardTop, metrics::space::m, 0);
    col->setSpacing(0);

    auto* card = new CardPanel(true);
    card->setObjectName(QStringLiteral("calendarCard"));
    // A grid lets the calendar and the guide share cell (0, 0). The guide is added second and so
    // lies on top.
    auto* cardCol = new QGridLayout(card);
    cardCol->setContentsMargins(0, 0, 0, 0);
    _view = new CalendarMonthView;
    _view->setWeekStart(_weekStart);
    _view->setFocusedDay(_selected.date());
    // A day signal stays within the shown month and loads one day; a page signal moves the month
    // and reloads all of it.
    connect(_view, &CalendarMonthView::daySelected, this, [this](const QDate& d) { onDaySelected(d); });
    connect(_view, &CalendarMonthView::pageChanged, this, [this](const QDate& d) { onPageChanged(d); });
    cardCol->addWidget(_view, 0, 0);
    if (!_guideDismissed) {
        // Over the calendar, in the same cell.
        _guide = new SlideGuide;
        cardCol->addWidget(_guide, 0, 0);
    }
    col->addWidget(card);

    // Rounded at the bottom and set under the calendar card without spacing, so the two look like
    // one card.
    auto* summaryCard = new CardPanel(false);
    summaryCard->setObjectName(QStringLiteral("calendarSummary"));
    auto* sumCol = new QVBoxLayout(summaryCard);
    sumCol->setContentsMargins(metrics::space::m, metrics::space::s, metrics::space::m, metrics::space::m);
    _summary = themedLabel(QString(), textformat::bodySmall, true);
    sumCol->addWidget(_summary);
    col->addWidget(summaryCard);

    _dayHeader = new QWidget;
    _dayHeader->setObjectName(QStringLiteral("calendarDayHeader"));
    auto* headCol = new QVBoxLayout(_dayHeader);
    headCol->setContentsMargins(metrics::space::s, metrics::space::m, metrics::space::s, metrics::space::s);
    _dayHeaderLabel = themedLabel(QString(), textformat::bodySmall, false);
    headCol->addWidget(_dayHeaderLabel);
    col->addWidget(_dayHeader);

    // The view only borrows its model and delegate: the page holds the model and is the delegate's
    // parent.
    _dayList = new DayBillsView(_dayModel.get(), new BillItemDelegate({.showDate = true}, this));
    col->addWidget(_dayList);
    col->addSpacing(kEndSpace);
    // Takes up spare height when the content is shorter than the viewport, which keeps the rows at
    // the top.
    col->addStretch(1);
    scroll->setWidget(body);
    _layout->addWidget(scroll, 1);
    // Sits below the scroll area and not inside it, so it stays in place while the bills scroll.
    _layout->addWidget(new BillBatchOperationPanel(true, this));

    _jump = new ZVFloatingButton({.glyph = QStringLiteral("location_on"),
                                  .tooltip = s.a11y_current_month(),
                                  .small = true,
                                  .glyphSize = kPinGlyph},
                                 this);
    _jump->setObjectName(QStringLiteral("calendarJumpToday"));
    connect(_jump, &QAbstractButton::clicked, this, [this] { _jumpToToday(); });
    _add = new ZVFloatingButton({.glyph = QStringLiteral("add"), .tooltip = s.add_bill()}, this);
    _add->setObjectName(QStringLiteral("calendarAdd"));
    connect(_add, &QAbstractButton::clicked, this, [this] { openAdd(); });
    // The two buttons are in no layout. They are raised to stay above the scroll area, and
    // placeButtons sets their geometry.
    _jump->raise();
    _add->raise();
    // Draws the selected month without amounts; these come with the _autoRefresh that onStart
    // calls next.
    refreshUi();
    placeButtons();
}

void CalendarHubPage::resizeEvent(QResizeEvent* e) {
    BasePage::resizeEvent(e);
    placeButtons();
}

// Keeps the add button at margin m from the right and bottom edges, with the jump button centred
// above it. With widths of 56 and 40, the jump button starts (56 - 40) / 2 = 8 further right.
void CalendarHubPage::placeButtons() {
    // Resizes can come before the content exists. _jump is created before _add, so testing _add
    // covers both.
    if (!_add) return;
    const int m = metrics::space::l;
    const QSize a = _add->sizeHint();
    const QSize j = _jump->sizeHint();
    _add->setGeometry(width() - m - a.width(), height() - m - a.height(), a.width(), a.height());
    _jump->setGeometry(width() - m - a.width() + (a.width() - j.width()) / 2,
                       _add->y() - metrics::space::s - j.height(), j.width(), j.height());
}

QString CalendarHubPage::summaryText() const {
    // Until a month has been read, a default StatSet stands in, so the line keeps its three
    // amounts.
    const StatSet set = _monthList ? _monthList->statSet : StatSet();
    const QString sign = CurrencyHelper::getCommonCurrencySign();
    const auto money = [&](double v) { return date_utils::formatMoney(v, {.currencySign = sign}); };
    return ComposedTexts::calendarMonthSummary(money(set.totalIncome()), money(set.totalSpend()), money(set.jieYu()));
}

// Reads the selected month and day again. An event that comes before the content is built loses
// nothing, since onStart does the first load itself.
void CalendarHubPage::_autoRefresh() {
    if (!_loaded) return;
    const QDate d = _selected.date();
    detach(_presenter.loadMonthData(d.year(), d.month(), d.day()), QStringLiteral("calendar month"));
}

void CalendarHubPage::onGetData(int year, int month, std::shared_ptr<RangeBillListDay> monthList,
                                std::optional<QList<Bill>> dayBills) {
    // Day amounts are stored by day number alone, so those of another month would land on the
    // wrong dates.
    if (year != _selected.date().year() || month != _selected.date().month()) return;
    _monthList = std::move(monthList);
    _dayMap.clear();
    for (const BillListRow& row : _monthList->rows()) {
        // Bill rows, and groups that are not day groups, give null here and are skipped.
        const auto* day = row.isGroup() ? dynamic_cast<const BillGroupDay*>(row.group) : nullptr;
        if (!day) continue;
        const QDate date = QDateTime::fromSecsSinceEpoch(day->time).date();
        // The group's time is in seconds and was turned into a local date. Days outside the month
        // are left out, and the first group of a day wins over a later one.
        if (date.year() != year || date.month() != month || _dayMap.contains(date.day())) continue;
        _dayMap.insert(date.day(), {day->getTotalSpend(), day->getTotalIncome()});
    }
    processBillList(dayBills);
    _lunar.clear();
    const QDate first(year, month, 1);
    // Names are made for every day from 1 to the month's length, though the calendar shows one
    // only where a day has no amounts.
    for (int d = 1; d <= first.daysInMonth(); ++d)
        _lunar.insert(d, calendar_hub_logic::lunarDayName(calendar_hub_logic::lunarDay(QDate(year, month, d))));
    refreshUi();
}

void CalendarHubPage::onGetBillsOfDay(int year, int month, int day, QList<Bill> bills) {
    // The whole date is compared, so bills of an earlier choice do not replace those of the day
    // now selected.
    if (QDate(year, month, day) != _selected.date()) return;
    processBillList(std::move(bills));
    refreshUi();
}

// No value means that the month has no bills, which is shown as an empty day. The list and the
// model change together here, because the day header's visibility follows the list and the rows
// follow the model.
void CalendarHubPage::processBillList(const std::optional<QList<Bill>>& bills) {
    _dayBills = bills.value_or(QList<Bill>{});
    _dayModel->refresh(_dayBills);
}

// Empties the old month before the new one is read. The maps know only day numbers, so the amounts
// of 5 March would otherwise be drawn on 5 April.
void CalendarHubPage::resetMonth() {
    _monthList.reset();
    _dayMap.clear();
    _lunar.clear();
    processBillList(std::nullopt);
}

// Copies the page's state into the widgets, and does nothing before buildContent. The calendar's
// setters emit no signal, so a redraw does not come back as a day or page change.
void CalendarHubPage::refreshUi() {
    if (!_view) return;
    _view->setWeekStart(_weekStart);
    _view->setFocusedDay(_selected.date());
    _view->setDays(_dayMap, _lunar);
    _title->setDateFilter(
        DateFilter::newMonthFilter({.month = _selected.date().month(), .year = _selected.date().year()}));
    _summary->setText(summaryText());
    _dayHeader->setVisible(!_dayBills.isEmpty());
    _dayHeaderLabel->setText(S::of().bill_list_title() + QStringLiteral(" ") + date_utils::date2Short(_selected));
    _dayList->refresh();
    const QDate today = now().date();
    const bool thisMonth = _selected.date().year() == today.year() && _selected.date().month() == today.month();
    // Shown only when the selected month is not the present one. The year counts too, so May of
    // last year still offers the jump.
    _jump->setShownAnimated(!thisMonth, kFadeMs);
    if (_guide) _guide->setVisible(!_guideDismissed);
}

// Runs at the first new day or page turn. The stored flag keeps the guide away the next time the
// page opens, and later calls return at once.
void CalendarHubPage::_hideSlideGuide() {
    if (_guideDismissed) return;
    _guideDismissed = true;
    KV::saveSysBool(QString::fromLatin1(kGuideKey), true);
    if (_guide) _guide->hide();
}

void CalendarHubPage::onDaySelected(const QDate& day) {
    // The calendar also reports a tap on the day already focused; returning here saves a needless
    // read.
    if (day == _selected.date()) return;
    // The day gets the present time of day, because openAdd passes the selected moment on as the
    // new bill's time.
    _selected = calendar_hub_logic::changeDate(day, now());
    _hideSlideGuide();
    refreshUi();
    ++_dayLoads;
    detach(_presenter.loadBillsByDay(day.year(), day.month(), day.day()), QStringLiteral("calendar day"));
}

// The order matters: the date moves first because refreshUi and _autoRefresh read it, and the old
// month is cleared before the redraw.
void CalendarHubPage::onPageChanged(const QDate& focused) {
    _hideSlideGuide();
    _selected = calendar_hub_logic::changeDate(focused, now());
    resetMonth();
    refreshUi();
    _autoRefresh();
}

// A year or month of 0 or less in the filter keeps the selected one. From 31 January, choosing
// February selects 1 February.
void CalendarHubPage::onMonthChosen(const DateFilter& f) {
    const int year = f.year > 0 ? f.year : _selected.date().year();
    const int month = f.month > 0 ? f.month : _selected.date().month();
    _selected = calendar_hub_logic::monthChosen(_selected, year, month, now());
    resetMonth();
    refreshUi();
    _autoRefresh();
}

void CalendarHubPage::_jumpToToday() {
    const QDateTime n = now();
    // Worked out before _selected is overwritten, as the two dates would be equal afterwards.
    const bool otherMonth = n.date().year() != _selected.date().year() || n.date().month() != _selected.date().month();
    _selected = n;
    if (otherMonth) {
        // Another month needs its own list and amounts, so the jump takes the paging path; within
        // the present month only the day's bills are read.
        onPageChanged(n.date());
        return;
    }
    refreshUi();
    ++_dayLoads;
    detach(_presenter.loadBillsByDay(n.date().year(), n.date().month(), n.date().day()),
           QStringLiteral("calendar day"));
}

void CalendarHubPage::openAdd() {
    home_routes::openBillEntry(this, {.initType = 0, .billTime = _selected.toSecsSinceEpoch()});
}

void CalendarHubPage::_refreshStartOfWeek() {
    _weekStart = calendar_hub_logic::weekStartNumber(UserApiConfigs::getWeekStart());
}

void CalendarHubPage::_showWeekStartPicker() {
    const S& s = S::of();
    showSimpleOptionsDialog(this, s.title_week_start(), std::nullopt,
                            {{s.common_week_monday(), [this] { _setStartOfWeek(1); }},
                             {s.common_week_saturday(), [this] { _setStartOfWeek(6); }},
                             {s.common_week_sunday(), [this] { _setStartOfWeek(7); }}});
}

// Saves the setting first and then reads it back, so the page shows what was stored. The server
// update starts after the redraw and is not waited for.
void CalendarHubPage::_setStartOfWeek(int number) {
    const UserApiConfigs::Json map = {{"weekstart", calendar_hub_logic::weekStartValue(number).toStdString()}};
    UserApiConfigs::saveConfigs(map);
    _refreshStartOfWeek();
    refreshUi();
    // The lambda captures nothing and takes its data as parameters by value. A coroutine keeps its
    // parameters in its own frame, while captures would be gone with the temporary lambda once the
    // call suspends.
    detach(
        [](QString uid, UserAPI::Json settings) -> QCoro::Task<void> {
            co_await UserAPI().updateConfig(uid, settings);
        }(AccountManager::instance().getLoginUserId(), map),
        QStringLiteral("week start"));
    main_bill_list_logic::refreshWeeklyData();
}

namespace calendar_hub {

// Sets up two ways in: the opener passes a year and month, and the link passes 0 and 0, which
// selects the present moment. The link target returns false when its context gives no widget to
// open from.
void registerRoutes() {
    home_routes::setCalendarOpener(
        [](QWidget* context, int year, int month) { gotoPage(context, new CalendarHubPage(year, month)); });
    GotoHandler::instance().registerTarget(QStringLiteral("open_calendar"), [](QObject* context, const QUrlQuery&) {
        const QWidget* w = linkContext(context);
        if (!w) return false;
        gotoPage(w, new CalendarHubPage(0, 0));
        return true;
    });
}

} // namespace calendar_hub
