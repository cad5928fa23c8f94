/*
 * Shows the statistics page and opens the bill lists behind its rows and charts. The filters live
 * in shared providers, not in the page: refresh() reads them and starts a load through the
 * presenter, which answers with onGetData() or onStatFailed(). A result is prepared, stored in
 * _result and laid out by rebuild(), which fills fixed header hosts above the list and hands the
 * rows to the model. The side switch lays out the stored result again without a load. A starting
 * period has to reach the provider before the first refresh(), which onStart() takes care of.
 */
#include "ui/statistics/bill_stat_page.h"

#include "bean/category.h"
#include "bean/filter/book_filters.h"
#include "bean/user_budget.h"
#include "core/book_manager.h"
#include "core/global/root_hooks.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "logic/doors/bill_doors.h"
#include "logic/doors/budget_openers.h"
#include "logic/doors/home_routes.h"
#include "logic/share/year_card_logic.h"
#include "logic/statistics/stat_pie_logic.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/base/toast.h"
#include "ui/parts/budget/budget_views.h"
#include "ui/parts/statistics/stat_pie_charts.h"
#include "ui/parts/sync/sync_ing_action_button.h"
#include "ui/statistics/base_chart_wrapper.h"
#include "ui/statistics/bill_stat_provider.h"
#include "ui/statistics/chart_wrapper_logic.h"
#include "ui/statistics/stat_bill_list_sheets.h"
#include "ui/statistics/stat_date_filter_pick_widget.h"
#include "ui/statistics/stat_filter/bill_stat_filter_list.h"
#include "ui/statistics/stat_filter/stat_filter_page_mobile.h"
#include "ui/statistics/stat_filter/stat_filter_provider.h"
#include "ui/statistics/stat_list_logic.h"
#include "ui/statistics/stat_list_view.h"
#include "ui/statistics/widget/stat_top_items_widget.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/appbar/app_theme_builders.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/state/async_view.h"
#include "ui/widget/text/themed_label.h"
#include "utils/clock.h"
#include "utils/crash/detach.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace bill_stat_page_impl {

// The hosts are, from 0: the notice, the overview grid, the time chart, the member pie and the
// category pie. setHost() and the positions list use these same numbers, so a new header shifts
// them all.
constexpr int kHeaderCount = 5;
// The side pane's width range by form, and its share of the page's width within that range.
constexpr int kPanePhone[] = {200, 300};
constexpr int kPaneTablet[] = {200, 320};
constexpr int kPaneDesktop[] = {250, 350};
constexpr double kPaneShare = 0.28;

using CardKind = chart_wrapper::CardKind;

// The finest grain wins: a result with day groups gets the day card even if it has month groups
// too. With no group at all there is no chart.
std::optional<CardKind> cardKindOf(const TimeRangeStatistics& r) {
    if (r.hasTimeGroupOfDay()) return CardKind::Day;
    if (r.hasTimeGroupOfMonth()) return CardKind::Month;
    if (r.hasTimeGroupOfYear()) return CardKind::Year;
    return std::nullopt;
}

// Whatever is neither a day nor a month card counts as a year card, so a further subclass of
// BaseChartWrapper would need its own test here.
std::optional<CardKind> cardKindOf(const BaseChartWrapper* w) {
    if (!w) return std::nullopt;
    if (qobject_cast<const DailyChartWrapper*>(w)) return CardKind::Day;
    if (qobject_cast<const MonthChartWrapper*>(w)) return CardKind::Month;
    return CardKind::Year;
}

} // namespace bill_stat_page_impl

using namespace bill_stat_page_impl;
using namespace stat_providers;

// Builds the widgets once around an empty result and loads nothing; the given period waits in
// _start until onStart().
BillStatPage::BillStatPage(std::optional<DateFilter> period, QWidget* parent)
    : BasePage(parent), _start(std::move(period)) {
    setObjectName(QStringLiteral("billStatPage"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    // Holding the filters keeps them for as long as the page lives.
    statDateFilterProvider().watch(this);
    _books = holdBooks(this);
    holdMembers(this);
    statCurrencyFilterProvider().watch(this);
    // The callbacks below can be held by objects other than the page, so they check this pointer
    // and do nothing once the page is gone.
    QPointer<BillStatPage> self(this);
    statRefreshProvider().watch(this, [self] {
        if (self) self->refresh();
    });
    _presenter = std::make_unique<StatPresenterImpl>(this);

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    _title = new StatTitleWidget2;
    _currency = new BillStatCurrencyActionButton;
    auto* sync = new SyncIngActionButton;
    _filterAction = new StatFilterActionButtonForMobile([self](const StatPickedFilters& picked) {
        if (self) self->onGetFilter(picked);
    });
    col->addWidget(app_theme::buildAppBar(QString(), {.actions = {sync, _currency, _filterAction},
                                                      .centerTitle = true,
                                                      .tapScrollToTop = true,
                                                      .titleWidget = _title}));
    _periodBar = new StatDateFilterPickWidget;
    col->addWidget(_periodBar);

    _rows = new StatRowsModel(this);
    // The hosts are made once and stay in the list for good. Later updates swap what is inside
    // them, so the list never has to build its headers again.
    for (int i = 0; i < kHeaderCount; ++i) {
        auto* host = new QWidget;
        host->setObjectName(QStringLiteral("statHeader%1").arg(i));
        auto* l = new QVBoxLayout(host);
        l->setContentsMargins(rowpaint::kCardInset, 0, rowpaint::kCardInset, 0);
        l->setSpacing(0);
        _hosts << host;
    }
    RefreshListView::Options o;
    o.headerCount = kHeaderCount;
    o.headerBuilder = [self](const QWidget*, int i) -> QWidget* { return self ? self->_hosts.value(i) : nullptr; };
    o.model = _rows;
    o.padding = QMargins(0, metrics::space::m, 0, 0);
    o.noMoreView = [] { return new ResponsiveListFooter(false); };
    o.onItemClick = [self](int row) {
        if (self) self->openRow(row);
    };
    // The delegate has to exist before the list, which takes it as an option, but its viewport
    // exists only afterwards; hence the separate setViewport() call below.
    _delegate = new StatRowDelegate(_rows, this);
    o.delegate = _delegate;
    _list = new RefreshListView(o);
    _list->setObjectName(ZVAppBar::kPrimaryScrollName);
    _delegate->setViewport(_list->listView()->viewport());
    _load = new AsyncView(_list, {.onRetry = [self] {
                              if (self) self->refresh();
                          }});
    _load->showContent();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("statContent"));
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(metrics::space::m);
    row->addWidget(_load, 1);
    _paneBox = new QWidget;
    _paneBox->setObjectName(QStringLiteral("statFilterPaneBox"));
    auto* paneCol = new QVBoxLayout(_paneBox);
    // This right margin is part of the box's width, which is why placeFilters() adds the same
    // amount to the pane's width.
    paneCol->setContentsMargins(0, 0, metrics::space::m, 0);
    row->addWidget(_paneBox);
    col->addWidget(content, 1);

    // The grid is put in host 1 once and then updated through its own refresh(); rebuild() leaves
    // that host alone.
    _grid = new StatTopItemsWidget(_result);
    setHost(1, _grid);
    // The page fills its own background from the Window colour of its palette, so a theme change
    // has to write the new canvas colour there.
    AppTheme::watch(this, [this] {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, AppTheme::current().canvasColor);
        setPalette(pal);
    });
    rebuild();
}

bool BillStatPage::isNarrow() const {
    return (Responsive::isMobile(this) && !Responsive::isLandscape(this)) || Responsive::isSmallTablet(this);
}

void BillStatPage::resizeEvent(QResizeEvent* e) {
    BasePage::resizeEvent(e);
    placeFilters();
}

// Shows either the filter button or the side pane, never both. It runs again on each resize,
// because turning or resizing the window can change the form as well as the width.
void BillStatPage::placeFilters() {
    const bool narrow = isNarrow();
    _filterAction->setVisible(narrow);
    _paneBox->setVisible(!narrow);
    if (narrow) return;
    if (!_pane) {
        _pane = new BillStatFilterList(true);
        _paneBox->layout()->addWidget(_pane);
    }
    // The phone range remains for a form that is neither desktop nor tablet, such as a phone in
    // landscape.
    int lo = kPanePhone[0], hi = kPanePhone[1];
    if (Responsive::isDesktop(this)) {
        lo = kPaneDesktop[0];
        hi = kPaneDesktop[1];
    } else if (Responsive::isTablet(this)) {
        lo = kPaneTablet[0];
        hi = kPaneTablet[1];
    }
    // On a desktop, a page 1000 wide gives a pane of 280; at 800 the share is 224 and is raised to
    // 250, at 1400 it is 392 and is cut to 350. The box's right margin comes on top.
    _paneBox->setFixedWidth(std::clamp(int(width() * kPaneShare), lo, hi) + metrics::space::m);
}

// Does not call refresh() itself; the reload comes when the watch on statRefreshProvider() fires.
void BillStatPage::onGetFilter(const StatPickedFilters& picked) {
    stat_filter::applyPicked(picked.period, picked.books.get(), picked.members.get());
}

// The presenter was built with a plain pointer to this page, so it is told that the view is going
// before the members are destroyed.
BillStatPage::~BillStatPage() { _presenter->detachView(); }

// Registers openers that are not tied to a page instance, so other parts can open this page
// without including it. Each call creates a new page.
void BillStatPage::install() {
    RootHooks::setOpenBillStat([](QObject* context) {
        if (const QWidget* w = linkContext(context)) gotoPage(w, new BillStatPage);
    });
    home_routes::setStatisticsOpener(
        [](QWidget* context, const std::optional<DateFilter>& period) { gotoPage(context, new BillStatPage(period)); });
    home_routes::registerPage(QStringLiteral("stats"), [](const home_routes::PageArgs&) { return new BillStatPage; });
    // Budget rows: the bills of the budget's category in the period, of the current book.
    budget_openers::setOpenCategoryBills([](QWidget* context, const UserBudget& budget, const DateFilter& period) {
        // A budget without a category has no bills to list here, so the tap does nothing.
        if (!budget.category) return;
        const Category& c = *budget.category;
        // A filter of its own, made from the current book, so the sheet neither follows nor
        // changes the books chosen on the statistics page.
        auto books = std::make_shared<BookFilter>(BookManager::instance().currentBook());
        AbsBillListByFilterSheet s{.filters = {.date = period, .books = books}};
        s.sheet.title = c.name.value_or(S::of().bill_list_title());
        // Missing values count as first level: no level is read as 1 and no parent as -1. Level 2,
        // or a parent of 7, makes it false.
        const bool firstLevel = c.level.value_or(1) == 1 && c.parentId.value_or(-1) == -1;
        const std::optional<BookConfig> config = books->getBookConfig();
        // The captures are copies; c refers into the budget passed in, which need not outlive this
        // call.
        AbsBillListByFilterState::open(
            context, [s, config, c, firstLevel] { return new BillListByCategorySheet(s, config, c, firstLevel); });
    });
}

// All three events ignore their payload and load everything again, since one bill can change the
// totals, the charts and the rows alike.
std::optional<BaseState::Handlers> BillStatPage::initEventBus() {
    QPointer<BillStatPage> self(this);
    const auto reload = [self] {
        if (self) self->refresh();
    };
    // A new bill counts once its sync has finished.
    return Handlers()
        .on(events::billEdit, [reload](const std::optional<Bill>&) { reload(); })
        .on(events::billDelete, [reload](const std::optional<Bill>&) { reload(); })
        .on(events::billOnSyncSuccess, [reload](const QList<int>&) { reload(); });
}

void BillStatPage::onStart() {
    placeFilters();
    // Has to come before refresh(), which takes the period from the provider and not from _start.
    // Without a starting period the provider keeps the value it has.
    if (_start) setStatPeriod(DateFilter().copy(*_start));
    refresh();
    setFocus();
}

// Reads every filter afresh from its provider, so a caller changes the provider first and then
// calls this. _reloads counts loads started and _results those that arrived, so the two differ
// while a load is running or after one fails.
void BillStatPage::refresh() {
    ++_reloads;
    const DateFilter period = statDateFilterProvider().get()->value();
    // Asks the presenter to keep the bills only when the period yields a year of 1 or more for the
    // year card.
    const bool keepBills = year_card_logic::shareVisibleYear(period, Clock::now().date()) >= 1;
    // Not awaited: the call returns at once, and the outcome arrives later through onGetData() or
    // onStatFailed().
    detach(_presenter->refresh(period, _books.get(), statMemberFilterProvider().get().get(),
                               statCurrencyFilterProvider().get()->value(), keepBills),
           QStringLiteral("statistics"));
}

// Works on a copy, as the incoming result is const and prepare() has to run first. The side is
// corrected against the prepared result before rebuild() uses it, so a side chosen earlier carries
// over only if fixSide() keeps it.
void BillStatPage::onGetData(const TimeRangeStatistics& result) {
    TimeRangeStatistics r = result;
    r.prepare();
    _side = stat_list::fixSide(r, _side);
    _result = std::move(r);
    _grid->refresh(_result);
    _currency->setCurrencies(_result.currencies);
    rebuild();
    _load->showContent();
    // Raised last, so whoever sees the new count finds the page already rebuilt.
    ++_results;
}

// Leaves _result as it was; the next result that arrives brings the content back through
// showContent().
void BillStatPage::onStatFailed(const QString& message) { _load->showError(message); }

// Replaces what a host holds; null empties it. A position outside the hosts is ignored, and
// content is then not taken over.
void BillStatPage::setHost(int position, QWidget* content) {
    QWidget* host = _hosts.value(position);
    if (!host) return;
    auto* l = static_cast<QVBoxLayout*>(host->layout());
    while (QLayoutItem* item = l->takeAt(0)) {
        // The grid and the current chart are spared because the page keeps pointers to them and
        // reuses them. Others go through deleteLater(), not delete, since a pie's own callback can
        // lead here through onSide(). Taking an item out of the layout passes it to the caller, so
        // it is deleted separately from its widget.
        if (QWidget* w = item->widget(); w && w != content && w != _grid && w != _chart) w->deleteLater();
        delete item;
    }
    if (content) {
        l->addWidget(content);
        // The last header has no gap below it, as the rows follow directly; the others keep one.
        l->setContentsMargins(rowpaint::kCardInset, 0, rowpaint::kCardInset, position == 4 ? 0 : metrics::space::m);
    } else {
        // Without margins an empty host takes no height, so a hidden section leaves no gap.
        l->setContentsMargins(0, 0, 0, 0);
    }
    host->updateGeometry();
}

// Lays out _result for the current _side without loading. It fills hosts 0, 2, 3 and 4 and then
// the rows, and also runs on the empty result when the page is built.
void BillStatPage::rebuild() {
    const DateFilter period = statDateFilterProvider().get()->value();
    const bool notice = stat_list::noticeShown(period, int(_books->books.size()), _books->getBookConfig().has_value());
    const QList<stat_list::Position> positions = stat_list::positions(_result, _side, notice);
    QWidget* noticeLabel = nullptr;
    if (notice) {
        auto* label = themedLabel(S::of().book_range_multiple_not_same(), textformat::caption);
        label->setAlignment(Qt::AlignCenter);
        noticeLabel = label;
    }
    setHost(0, noticeLabel);
    rebuildChart();
    QPointer<BillStatPage> self(this);
    // The pies are made anew on each rebuild, and setHost() disposes of the previous ones; unlike
    // the time chart they carry nothing over.
    setHost(3, positions[3].shown ? new MemberPieChartWrapper(_result,
                                                              [self](const MemberStat& m, int side) {
                                                                  if (self) self->onMember(m, side);
                                                              })
                                  : nullptr);
    setHost(4, positions[4].shown ? new CategoryPieChartWrapper(stat_pie::switchOffered(_result), _side, _result,
                                                                [self](int side) {
                                                                    if (self) self->onSide(side);
                                                                })
                                  : nullptr);
    const auto& currency = statCurrencyFilterProvider().get()->value();
    // A currency filter with an empty code is passed on as no currency, the same as no filter.
    _rows->setResult(_result, _side, positions,
                     currency && !currency->currency.isEmpty() ? std::optional<QString>(currency->currency)
                                                               : std::nullopt);
}

void BillStatPage::rebuildChart() {
    const std::optional<CardKind> kind = cardKindOf(_result);
    const DateFilter period = statDateFilterProvider().get()->value();
    if (!kind) {
        // _chart is cleared before setHost(), which would otherwise spare the old card. Both
        // setHost() and the line below may schedule its deletion; Qt accepts repeated
        // deleteLater() calls on one object.
        BaseChartWrapper* old = _chart;
        _chart = nullptr;
        setHost(2, nullptr);
        if (old) old->deleteLater();
        return;
    }
    // The card of the same grain keeps its series and touch; another grain gets a new card.
    if (_chart && cardKindOf(_chart) == kind) {
        _chart->setTimeStats(period, _books->getBookConfig(), _result.timeGroupStats);
        return;
    }
    BaseChartWrapper* old = _chart;
    // The total spend picks the series only for a new card, so a series the user has chosen
    // survives reloads of the same grain.
    const int series = chart_wrapper::initialSeries(*kind, _result.getTotalSpend());
    switch (*kind) {
    case CardKind::Day:
        _chart = new DailyChartWrapper(series, period, _books->getBookConfig(), _result.timeGroupStats);
        break;
    case CardKind::Month: _chart = new MonthChartWrapper(series, period, _result.timeGroupStats); break;
    case CardKind::Year: _chart = new YearChartWrapper(series, period, _result.timeGroupStats); break;
    }
    // _chart already points to the new card here, so setHost() no longer spares the old one.
    setHost(2, _chart);
    if (old) old->deleteLater();
}

// Choosing the current side again is ignored, which avoids building the pies anew for nothing.
void BillStatPage::onSide(int side) {
    if (side == _side) return;
    _side = side;
    rebuild();
}

// Takes a model row, headers not included. Rows out of range and kinds without a case below do
// nothing.
void BillStatPage::openRow(int row) {
    if (row < 0 || row >= _rows->rowCount()) return;
    const StatRowsModel::Row& r = _rows->row(row);
    const S& s = S::of();
    switch (r.kind) {
    case stat_list::RowKind::Category: onCategoryTap(_rows->category(r.index), r.index); return;
    case stat_list::RowKind::Time: {
        // Some time rows have no period to open, and a tap on them ends here.
        const std::optional<DateFilter> period = stat_list::timeRowPeriod(_rows->time(r.index));
        if (!period) return;
        AbsBillListByFilterSheet sheet{.filters = stat_bill_sheets::currentFilters()};
        // Starts from the filters in force and replaces just the date, so books, members and the
        // rest still apply to the day, month or year tapped.
        sheet.filters.date = *period;
        sheet.sheet.title = s.bill_list_title();
        AbsBillListByFilterState::open(this, [sheet] { return new BillListByDate(sheet); });
        return;
    }
    case stat_list::RowKind::AllRecords:
        stat_bill_sheets::open(
            this, [](AbsBillListByFilterSheet sheet) { return new BillListByDate(std::move(sheet)); },
            s.bill_list_title());
        return;
    default: return;
    }
}

// categoryTap() decides what the row opens; index is the row's place among the categories and is
// used only for the sub-category sheet.
void BillStatPage::onCategoryTap(const CategoryStat& row, int index) {
    using stat_list::CategoryTap;
    switch (stat_list::categoryTap(row)) {
    case CategoryTap::FeeSheet:
        stat_bill_sheets::open(
            this, [](AbsBillListByFilterSheet sheet) { return new BillListByTransfeeSheet(std::move(sheet), true); },
            QStringLiteral("含手续费账单"));
        return;
    case CategoryTap::BxManageSpend:
    case CategoryTap::BxManageIncome:
        // The door may not have been filled, in which case the tap does nothing.
        if (billDoors().bxManage) billDoors().bxManage(this);
        return;
    case CategoryTap::RefundDiff:
        stat_bill_sheets::open(
            this, [](AbsBillListByFilterSheet sheet) { return new BillListByRefundDiff(std::move(sheet)); },
            row.title());
        return;
    case CategoryTap::Unsupported: Toast::show(this, S::of().not_support()); return;
    case CategoryTap::SubSheet: {
        QPointer<BillStatPage> self(this);
        // Copied because the sheet is built by a callback in a detached task, while row is only a
        // reference that may not last that long.
        const CategoryStat parent = row;
        const auto& currency = statCurrencyFilterProvider().get()->value();
        const std::optional<QString> code =
            currency && !currency->currency.isEmpty() ? std::optional<QString>(currency->currency) : std::nullopt;
        detach(showSheet(this,
                         [self, parent, index, code] {
                             return new SubCateStatListSheet(
                                 parent, index,
                                 [self](const CategoryStat& sub, int) {
                                     // A sub-category leads to the same bill list as a category
                                     // without a sheet of its own.
                                     if (self) self->showBillListByCategory(sub);
                                 },
                                 code);
                         }),
               QStringLiteral("sub-category statistics"));
        return;
    }
    case CategoryTap::CategorySheet: showBillListByCategory(row); return;
    }
}

void BillStatPage::showBillListByCategory(const CategoryStat& row) {
    // Rows that stand for no real category have no bills to look up by category.
    if (!row.category) return;
    // The category's own book is listed, not the chosen books; its own bills alone.
    AbsBillListByFilterSheet sheet{.filters = stat_bill_sheets::currentFilters()};
    sheet.sheet.title = S::of().bill_list_title();
    const std::optional<BookConfig> config = _books->getBookConfig();
    const Category category = *row.category;
    // The last argument is the one install() fills with firstLevel; here it is false whatever the
    // category's level.
    AbsBillListByFilterState::open(
        this, [sheet, config, category] { return new BillListByCategorySheet(sheet, config, category, false); });
}

// The member is tied to the first of the chosen books, even when several are chosen. The side is
// the one the pie reports for the tap, not the page's _side.
void BillStatPage::onMember(const MemberStat& m, int side) {
    AbsBillListByFilterSheet sheet{.filters = stat_bill_sheets::currentFilters()};
    sheet.sheet.title = ComposedTexts::memberBillsTitle(m.userName);
    const BookMember member(_books->firstId(), m.userName, m.userid);
    AbsBillListByFilterState::open(this,
                                   [sheet, member, side] { return new BillListByMemberSheet(sheet, member, side); });
}
