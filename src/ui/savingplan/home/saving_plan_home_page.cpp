/*
 * Shows the saving plans as cards and keeps their layout in step with the data and the window.
 * onStart creates the presenter, watches the shared refresh counter and queues the first load; the
 * presenter answers through onGetData, which stores the list and rebuilds the cards. A resize
 * rebuilds them from that stored list when the column count changes. The bar starts a refresh, the
 * sheet for a new plan or the options dialog, and callbacks that may run late hold a guarded
 * pointer to the page.
 */
#include "ui/savingplan/home/saving_plan_home_page.h"

#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/savingplan/details/saving_plan_detail_page.h"
#include "ui/savingplan/home/saving_plan_home_provider.h"
#include "ui/savingplan/sort/saving_plan_sort_page.h"
#include "ui/savingplan/submit/saving_plan_submit_pages.h"
#include "ui/savingplan/widget/saving_plan_grid.h"
#include "ui/savingplan/widget/saving_plan_item_widget.h"
#include "ui/theme/metrics.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/empty/empty_list_hint_widget.h"
#include "ui/widget/refreshbutton/zv_refresh_appbar_button.h"
#include "ui/widget/refreshindicator/zv_refresh_indicator.h"
#include "ui/widget/sheet/listsheet/zelvo_list_sheet.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/sheet/sheets.h"
#include "utils/crash/detach.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace saving_plan_home_page_impl {

struct HomeModeRow {
    SavingsMode mode;
    QString title;
    QString intro;
    const char* icon;
    // Written as alpha, red, green, blue, so the leading FF means opaque; it is read back with
    // QColor::fromRgba, which honours the alpha.
    QRgb color;
};

// The order here is both what the add sheet shows and what openForm indexes: row 2 is weekly52.
// Both call this function, so they stay in step, but a caller passing a fixed row number depends
// on the order.
QList<HomeModeRow> homeModeRows() {
    const S& s = S::of();
    return {{SavingsMode::custom, s.saving_plan_custom(), s.saving_plan_custom_intro(),
             "assets/icons/saving_plan_custom.svg", 0xFF007AFF},
            {SavingsMode::daily365, s.saving_plan_365(), s.saving_plan_365_intro(), "assets/icons/saving_plan_365.svg",
             0xFFFF6150},
            {SavingsMode::weekly52, s.saving_plan_52(), s.saving_plan_52_intro(), "assets/icons/saving_plan_52w.svg",
             0xFF8C62D1},
            {SavingsMode::reverseWeekly52, s.saving_plan_52_reverse(), s.saving_plan_52_reverse_intro(),
             "assets/icons/saving_plan_52w_reverse.svg", 0xFF6592FD},
            {SavingsMode::fixedAmount, s.saving_plan_fixed_amount(), s.saving_plan_fixed_amount_intro(),
             "assets/icons/saving_plan_fixed_amount.svg", 0xFF32ACE5},
            {SavingsMode::fixedAmount12, s.saving_plan_12m(), s.saving_plan_12m_intro(),
             "assets/icons/saving_plan_12m.svg", 0xFFFF9500},
            {SavingsMode::fixedAmount36, s.saving_plan_36m(), s.saving_plan_36m_intro(),
             "assets/icons/saving_plan_36m.svg", 0xFFFF2C55}};
}

constexpr double kHomeTabletRatio = 2.1;
constexpr double kHomeDesktopRatio = 2.2;

// (columns, ratio) by the window's layout class: 1 is the list.
std::pair<int, double> homeShapeOf(const QWidget* w) {
    // Tested from the narrow classes up, so the last return takes whatever is left.
    if (Responsive::isMobile(w) || Responsive::isSmallTablet(w)) return {1, 0};
    if (Responsive::isTablet(w)) return {2, kHomeTabletRatio};
    return {3, kHomeDesktopRatio};
}

} // namespace saving_plan_home_page_impl

using namespace saving_plan_home_page_impl;

SavingPlanHomePage::SavingPlanHomePage(QWidget* parent) : BasePage(parent) {
    setObjectName(QStringLiteral("savingPlanHomePage"));
    setFocusPolicy(Qt::StrongFocus);
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Turns null when the page is destroyed, so a callback run afterwards does nothing.
    QPointer<SavingPlanHomePage> self(this);
    _refresh = new ZVRefreshAppBarButton({.onRefresh = [self] {
        if (self) self->onRefresh();
    }});
    _refresh->setObjectName(QStringLiteral("savingPlanRefresh"));
    _add = ZVAppBar::buildSimpleBarAction(
        this,
        [self] {
            if (self) self->startAddPlan();
        },
        {.iconAsset = QStringLiteral("assets/icons/ic_appbar_add.png"), .tooltips = s.saving_plan_add()});
    _add->setObjectName(QStringLiteral("savingPlanAdd"));
    _options = ZVAppBar::buildSimpleBarAction(this,
                                              [self] {
                                                  if (self) self->showOptionDialog();
                                              },
                                              {.icon = QStringLiteral("settings"), .tooltips = s.common_option()});
    _options->setObjectName(QStringLiteral("savingPlanOptions"));
    // The title's place is set for the first show here and again in resizeEvent, as the window's
    // layout class can change.
    _bar = new ZVAppBar({.title = s.saving_plan(),
                         .actions = {_refresh, _add, _options},
                         .withDivider = true,
                         .centerTitle = !Responsive::isMobile(this),
                         .tapScrollToTop = true});
    col->addWidget(_bar);

    _scroll = new QScrollArea;
    // Carries the name the app bar defines for a primary scroll area, unlike the page's own names
    // around it.
    _scroll->setObjectName(QString::fromLatin1(ZVAppBar::kPrimaryScrollName));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::l);
    // The hint stands where the cards would, while there are none.
    _empty = new EmptyListHintWidget(
        {.title = s.saving_plan_empty(), .hint = s.saving_plan_empty_hint(), .showImage = true});
    _empty->setObjectName(QStringLiteral("savingPlanEmpty"));
    v->addWidget(_empty);
    _grid = new SavingPlanGrid(1, 0, metrics::space::m);
    _grid->setObjectName(QStringLiteral("savingPlanGrid"));
    v->addWidget(_grid);
    // Room after the last card of the list form; grids end at their last row.
    _footer = new ResponsiveListFooter(false);
    _footer->setObjectName(QStringLiteral("savingPlanListFooter"));
    v->addWidget(_footer);
    // Takes the leftover height, so a few cards stay at the top instead of spreading out.
    v->addStretch(1);
    _scroll->setWidget(body);
    // This task ends as soon as the refresh is started; the wait for the server shows on the bar
    // button, which runs until stopRefresh.
    _pull = new ZVRefreshIndicator({.child = _scroll, .onRefresh = [self]() -> QCoro::Task<void> {
                                        if (self) self->onRefresh();
                                        co_return;
                                    }});
    col->addWidget(_pull, 1);
}

// The presenter goes with the page. That clears its own guarded pointer, so a server call still
// under way ends without touching the view.
SavingPlanHomePage::~SavingPlanHomePage() = default;

void SavingPlanHomePage::onStart() {
    setFocus();
    // Must exist before the watch and the timer below can fire, because autoLoad does nothing
    // without it.
    _p = std::make_unique<SavingPlanHomePresenter>(this);
    QPointer<SavingPlanHomePage> self(this);
    saving_home_refresh::refreshSavingHomeProvider().watch(this, [self] {
        if (self) self->autoLoad();
    });
    // Draws the page once before any data, so it starts with the empty hint and no cards.
    buildListContent();
    // Waits for the event loop, so onStart is over before stored plans are delivered; with this
    // page as context, the timer is dropped if the page goes first.
    QTimer::singleShot(0, this, [self] {
        if (self) self->autoLoad();
    });
}

void SavingPlanHomePage::autoLoad() {
    if (_p) detach(_p->autoLoad(), QStringLiteral("saving plan list"));
}

// One load can arrive twice, first the stored plans with final false, then the server's with final
// true. Each call replaces the whole list, and only the final one stops the busy button.
void SavingPlanHomePage::onGetData(const QList<SavingPlan>& plans, bool final) {
    _plans = plans;
    buildListContent();
    if (final) _refresh->stopRefresh();
}

void SavingPlanHomePage::stopRefresh() { _refresh->stopRefresh(); }

void SavingPlanHomePage::onRefresh() {
    // The button turns busy before the presenter is asked, since a final stored list can come back
    // within that call and its stop must follow the start.
    _refresh->startRefresh();
    if (_p) detach(_p->onRefresh(), QStringLiteral("saving plan refresh"));
}

int SavingPlanHomePage::columns() const { return _grid->columns(); }

void SavingPlanHomePage::resizeEvent(QResizeEvent* e) {
    BasePage::resizeEvent(e);
    const auto shape = homeShapeOf(this);
    // Compares column counts, so resizing within one layout class keeps the existing cards. The
    // stored count starts at 0, which no shape uses, so the first resize builds as well.
    if (shape.first != _shownColumns) buildListContent();
    _bar->setCenterTitle(!Responsive::isMobile(this));
}

void SavingPlanHomePage::buildListContent() {
    const auto [columns, ratio] = homeShapeOf(this);
    _shownColumns = columns;
    const bool grid = columns > 1;
    _grid->clear();
    // Emptied together with the grid, so cards() lists only cards of the current build.
    _cards.clear();
    // The list form replaces the 0 from homeShapeOf with 1000.0, so the grid is not given a zero
    // ratio.
    _grid->setShape(columns, grid ? ratio : 1000.0);
    for (const SavingPlan& plan : _plans) {
        QPointer<SavingPlanHomePage> self(this);
        // Each tap handler holds its own copy of the plan, so it stays valid when _plans is
        // replaced.
        auto* card = new SavingPlanItemWidget(
            plan,
            [self, plan] {
                if (self) gotoPage(self, new SavingPlanDetailPage(plan));
            },
            grid);
        _grid->addCell(card);
        _cards.append(card);
    }
    // Done once after the last card is added rather than for each one.
    _grid->relayout();
    // The footer needs both the list form and at least one plan; the hint needs no plans, whatever
    // the form.
    _footer->setVisible(!grid && !_plans.isEmpty());
    _empty->setVisible(_plans.isEmpty());
}

void SavingPlanHomePage::startAddPlan() {
    QPointer<SavingPlanHomePage> self(this);
    // The route number is known only once openSheet returns, while the tap handlers are built for
    // it earlier. They share this int and read it at the tap, when it has been filled in.
    auto route = std::make_shared<int>(0);
    *route = openSheet(this,
                       [self, route] {
                           const QList<HomeModeRow> rows = homeModeRows();
                           QStringList titles;
                           for (const HomeModeRow& r : rows)
                               titles << r.title;
                           AbsListSheetWidget<QString> w;
                           w.data = titles;
                           // The builder keeps its own copy of the rows, so it can make items
                           // after this function has returned.
                           return new SimpleOptionListSheet(
                               w, {.options = titles, .itemBuilder = [self, route, rows](int i) {
                                       const HomeModeRow& r = rows.at(i);
                                       return buildSheetOptionColoredItemWidget(
                                           {.imageUrl = QString::fromLatin1(r.icon),
                                            .title = r.title,
                                            .subtitle = r.intro,
                                            .color = QColor::fromRgba(r.color),
                                            .onTap =
                                                [self, route, i] {
                                                    if (!self) return;
                                                    // The sheet closes before the form opens, so leaving
                                                    // the form leads back to the page and not to the
                                                    // sheet.
                                                    if (Navigator* nav = Navigator::of(self)) nav->closeRoute(*route);
                                                    self->openForm(i);
                                                },
                                            .bottomMargin = i == int(rows.size()) - 1});
                                   }});
                       },
                       {.isFullHeight = true});
}

void SavingPlanHomePage::openForm(int row) {
    const QList<HomeModeRow> rows = homeModeRows();
    // A row outside the list, such as -1 or 7, opens nothing, and neither does a mode for which
    // newPlanForm returns null.
    if (row < 0 || row >= rows.size()) return;
    if (QWidget* form = saving_plan_forms::newPlanForm(rows.at(row).mode)) gotoPage(this, form);
}

void SavingPlanHomePage::showOptionDialog() {
    const S& s = S::of();
    QPointer<SavingPlanHomePage> self(this);
    showSimpleOptionsDialog(this, s.common_option(), std::nullopt,
                            {{.text = s.common_sort(), .onTap = [self] {
                                  if (!self) return;
                                  // Decided at the tap and not when the dialog opens, so a window
                                  // resized in between gets the form that fits it now: a sheet on
                                  // desktop, a page elsewhere.
                                  if (Responsive::isDesktop(self.data()))
                                      detach(showSheet(self, [] { return new SavingPlanSortPage(true); }),
                                             QStringLiteral("saving sort"));
                                  else
                                      gotoPage(self, new SavingPlanSortPage(false));
                              }}});
}
