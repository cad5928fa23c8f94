/*
 * Shows one plan with its entries and starts the actions on them: deposit, cancel, edit and
 * delete. Data goes round in a loop: loadData asks the presenter, which answers through onGetData,
 * and that replaces _plan and _entries and rebuilds the whole column. Other pages start the same
 * loop through the two counters watched in onStart. Callbacks that outlive a call hold the page by
 * QPointer and test it first, since the page may be closed while a dialog or a request is open.
 */
#include "ui/savingplan/details/saving_plan_detail_page.h"

#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/base/clear_layout.h"
#include "ui/base/navigator.h"
#include "ui/savingplan/deposit/saving_plan_deposit_page.h"
#include "ui/savingplan/details/saving_detail_provider.h"
#include "ui/savingplan/details/saving_transaction_item_widgets.h"
#include "ui/savingplan/submit/saving_plan_submit_pages.h"
#include "ui/savingplan/widget/deposit_level_confetti_widget.h"
#include "ui/savingplan/widget/saving_plan_grid.h"
#include "ui/savingplan/widget/saving_plan_item_widget.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/page_parts.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/zelvo_dialog.h"
#include "utils/crash/detach.h"
#include "utils/ui_hooks.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace saving_plan_detail_page_impl {

// Opaque colour for the grid cells of a plan that has none of its own.
constexpr QRgb kDetailDefaultPlanColor = 0xFF326BEB;

// Decides between the two layouts: custom and random plans get a list of rows, the other modes a
// grid.
bool detailScheduled(SavingsMode m) { return m != SavingsMode::custom && m != SavingsMode::random; }

// (columns, ratio) of the grid by the window's layout class.
std::pair<int, double> detailGridShape(const QWidget* w) {
    // The first match wins, and a window that matches none of the three gets 3 columns.
    if (Responsive::isSmallPhone(w)) return {2, 1.6};
    if (Responsive::isTablet(w)) return {6, 2.0};
    if (Responsive::isDesktop(w)) return {8, 2.4};
    return {3, 2.2};
}

} // namespace saving_plan_detail_page_impl

using namespace saving_plan_detail_page_impl;

SavingPlanDetailPage::SavingPlanDetailPage(SavingPlan plan, QWidget* parent)
    : BasePage(parent), _p(std::make_unique<SavingDetailPresenterImpl>(this)), _plan(std::move(plan)) {
    setObjectName(QStringLiteral("savingPlanDetailPage"));
    setFocusPolicy(Qt::StrongFocus);
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    QPointer<SavingPlanDetailPage> self(this);
    _deposit = ZVAppBar::buildSimpleBarAction(this,
                                              [self] {
                                                  if (self) self->openDeposit(std::nullopt);
                                              },
                                              {.title = s.saving_plan_deposit(), .tooltips = s.saving_plan_deposit()});
    _deposit->setObjectName(QStringLiteral("savingDetailDeposit"));
    _options = ZVAppBar::buildSimpleBarAction(this,
                                              [self] {
                                                  if (self) self->showPlanOptions();
                                              },
                                              {.icon = QStringLiteral("more_vert"), .tooltips = s.common_option()});
    _options->setObjectName(QStringLiteral("savingDetailOptions"));
    col->addWidget(new ZVAppBar({.title = s.saving_plan_transactions(),
                                 .actions = {_deposit, _options},
                                 .withDivider = true,
                                 .tapScrollToTop = true}));
    _column = page_parts::primaryScrollColumn(
        col, QMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::l));
    _column->setSpacing(metrics::space::m);
    // Draws the given plan at once. There are no entries yet, so the empty text stands until the
    // first onGetData.
    rebuild();
}

SavingPlanDetailPage::~SavingPlanDetailPage() {
    // The presenter is a member and outlives this body, so it must forget the view first or it
    // could call into a page that is half destroyed.
    if (_p) _p->detachView();
}

void SavingPlanDetailPage::onStart() {
    setFocus();
    QPointer<SavingPlanDetailPage> self(this);
    // An edit reads the stored plan again but asks for no level check.
    saving_detail_refresh::refreshSavingDetailProvider().watch(this, _plan.planid, [self] {
        if (self) self->loadData(false, true);
    });
    // A deposit does both: it reads the plan again and lets the presenter look for a newly reached
    // level.
    saving_detail_refresh::savingDepositProvider().watch(this, _plan.planid, [self] {
        if (self) self->loadData(true, true);
    });
    // Runs on the next turn of the event loop, after onStart has returned.
    QTimer::singleShot(0, this, [self] {
        if (self) self->loadData();
    });
}

void SavingPlanDetailPage::loadData(bool depositRefresh, bool loadPlan) {
    // When loadPlan is set, the plan passed here serves for its id and as a fallback if the
    // database has no such plan.
    _p->loadData(_plan, depositRefresh, loadPlan);
}

void SavingPlanDetailPage::onGetData(const SavingPlan& plan, const QList<SavingTransaction>& entries) {
    _plan = plan;
    _entries = entries;
    rebuild();
}

void SavingPlanDetailPage::refreshDetailPage() { loadData(false, true); }

// In Qt this is also false while a parent is hidden, so a page on a hidden stack asks for no
// alert.
bool SavingPlanDetailPage::detailShown() const { return isVisible(); }

void SavingPlanDetailPage::showLevelAlert(int, const QString& text) { showDepositLevelDialog(this, text); }

bool SavingPlanDetailPage::gridForm() const { return detailScheduled(_plan.mode); }

void SavingPlanDetailPage::resizeEvent(QResizeEvent* e) {
    BasePage::resizeEvent(e);
    // Only the shape changes and the cells are kept. The pointer is null for list plans, which
    // need nothing here.
    if (_grid) {
        const auto shape = detailGridShape(this);
        _grid->setShape(shape.first, shape.second);
    }
}

void SavingPlanDetailPage::rebuild() {
    const S& s = S::of();
    // The old widgets go with the layout's content, so the pointers to them are reset before
    // anything else runs. resizeEvent relies on a null _grid to know that there is no grid.
    kit::clearLayout(_column);
    _cells.clear();
    _grid = nullptr;
    _footer = nullptr;
    _card = new SavingPlanItemWidget(_plan, {}, false);
    _column->addWidget(_card);
    _label = _entries.isEmpty() ? themedLabel(s.saving_transaction_empty(), textformat::body.in(TextColor::Hint))
                                : themedLabel(s.saving_transaction_record(), textformat::body.in(TextColor::Hint));
    _label->setObjectName(QStringLiteral("savingDetailLabel"));
    if (_entries.isEmpty()) _label->setAlignment(Qt::AlignCenter);
    _column->addWidget(_label);
    QPointer<SavingPlanDetailPage> self(this);
    if (gridForm()) {
        const auto [columns, ratio] = detailGridShape(this);
        _grid = new SavingPlanGrid(columns, ratio, metrics::space::s);
        _grid->setObjectName(QStringLiteral("savingDetailGrid"));
        const QColor colour = _plan.getPlanColor().value_or(QColor::fromRgba(kDetailDefaultPlanColor));
        for (const SavingTransaction& e : _entries) {
            // The entry is captured by value, because _entries is replaced on each load. A tap on
            // a recorded entry opens its options; a tap on a planned one opens the deposit form
            // with that day and amount.
            auto* cell = new SavingTransactionGridItemWidget(e, colour, [self, e] {
                if (!self) return;
                if (e.hasRecord())
                    self->showDepositOptions(e);
                else
                    self->openDeposit(e);
            });
            _grid->addCell(cell);
            _cells.append(cell);
        }
        // Done once, after the last cell has been added.
        _grid->relayout();
        _column->addWidget(_grid);
    } else {
        for (const SavingTransaction& e : _entries) {
            auto* row = new SavingTransactionListItemWidget(_plan, e, [self, e] {
                if (self) self->showDepositOptions(e);
            });
            _column->addWidget(row);
            _cells.append(row);
        }
    }
    _footer = new ResponsiveListFooter(false);
    _footer->setObjectName(QStringLiteral("savingDetailFooter"));
    _column->addWidget(_footer);
    // Takes the spare height, so a short list stays at the top.
    _column->addStretch(1);
}

void SavingPlanDetailPage::openDeposit(const std::optional<SavingTransaction>& entry) {
    // The form gets its own plan and entry and reports nothing back directly. A saved deposit
    // returns as a bump of savingDepositProvider, which reloads this page.
    gotoPage(this, new SavingPlanDepositPage(_plan, entry));
}

void SavingPlanDetailPage::showDepositOptions(const SavingTransaction& deposit) {
    const S& s = S::of();
    QPointer<SavingPlanDetailPage> self(this);
    QList<SimpleDialogChoice> choices;
    // The remark is offered as a choice of its own that copies it to the clipboard. Without one,
    // cancelling is the only choice.
    if (deposit.remark && !deposit.remark->isEmpty()) {
        const QString remark = *deposit.remark;
        choices.append({.text = remark, .onTap = [remark] { functions::copyToClipboard(remark); }});
    }
    choices.append({.text = s.saving_plan_deposit_cancel(),
                    .onTap =
                        [self, deposit] {
                            if (self) self->askCancelDeposit(deposit);
                        },
                    .textColor = AppTheme::current().scheme.error});
    showSimpleOptionsDialog(this, s.common_details(), std::nullopt, choices, s.common_close());
}

// Nothing is sent until the question is confirmed; the request starts in confirmCallback.
void SavingPlanDetailPage::askCancelDeposit(const SavingTransaction& deposit) {
    const S& s = S::of();
    QPointer<SavingPlanDetailPage> self(this);
    platform_utils::DialogReactOptions o;
    o.confirmText = s.common_confirm();
    o.themeColor = AppTheme::current().scheme.error;
    o.confirmCallback = [self, deposit] {
        if (!self) return;
        RouteHandle loading = showLoadingDialog(self);
        // The lambda captures nothing on purpose: captures live in the closure, which is gone when
        // the callback returns, while parameters are copied into the coroutine and last through
        // the wait.
        auto run = [](QPointer<SavingPlanDetailPage> page, SavingTransaction d,
                      RouteHandle loading) -> QCoro::Task<void> {
            if (!page) co_return;
            // On success the presenter calls refreshDetailPage itself, so only the loading dialog
            // is left to close here.
            co_await page->_p->cancelDeposit(d);
            // The handle is the coroutine's own copy, so the dialog can be closed even if the page
            // is gone by now.
            loading.close();
        };
        // No one awaits the task, so detach lets it run on by itself under this name.
        detach(run(self, deposit, loading), QStringLiteral("saving deposit cancel"));
    };
    detach(platform_utils::showDialogReact(this, std::nullopt, s.saving_plan_deposit_cancel_confirm(), o),
           QStringLiteral("saving deposit cancel question"));
}

void SavingPlanDetailPage::showPlanOptions() {
    const S& s = S::of();
    QPointer<SavingPlanDetailPage> self(this);
    showSimpleOptionsDialog(this, s.common_option(), std::nullopt,
                            {{.text = s.common_edit(),
                              .onTap =
                                  [self] {
                                      if (self) self->editPlan();
                                  }},
                             {.text = s.common_delete(),
                              .onTap =
                                  [self] {
                                      // Deleting takes a second dialog, where the user decides
                                      // about the bills.
                                      if (self) self->showDeleteOptions();
                                  },
                              .textColor = AppTheme::current().scheme.error}});
}

void SavingPlanDetailPage::editPlan() {
    // A null form means that this plan cannot be edited here, and the user gets a message instead
    // of an empty page.
    if (QWidget* form = saving_plan_forms::editForm(_plan))
        gotoPage(this, form);
    else
        functions::toast(S::of().not_support());
}

void SavingPlanDetailPage::showDeleteOptions() {
    const S& s = S::of();
    QPointer<SavingPlanDetailPage> self(this);
    const QColor error = AppTheme::current().scheme.error;
    // Both choices delete the plan with its deposits. They differ only in the flag: false keeps
    // the bills made by the deposits, true erases them too.
    showSimpleOptionsDialog(this, s.common_option(), std::nullopt,
                            {{.text = s.saving_plan_delete_without_bill(),
                              .onTap =
                                  [self] {
                                      if (self) self->deletePlan(false);
                                  },
                              .textColor = error},
                             {.text = s.saving_plan_delete_with_bill(),
                              .onTap =
                                  [self] {
                                      if (self) self->deletePlan(true);
                                  },
                              .textColor = error}});
}

void SavingPlanDetailPage::deletePlan(bool deleteBills) {
    RouteHandle loading = showLoadingDialog(this);
    // Free of captures for the same reason as in askCancelDeposit, with the plan id passed by
    // value so that it lasts through the request.
    auto run = [](QPointer<SavingPlanDetailPage> page, QString planid, bool withBills,
                  RouteHandle loading) -> QCoro::Task<void> {
        if (!page) co_return;
        const bool done = co_await page->_p->deletePlan(planid, withBills);
        loading.close();
        // The page is tested again, because it may have been closed during the wait. It closes
        // only when both the server and the local removal succeeded; otherwise it stays with the
        // plan still shown.
        if (done && page) page->closePage();
    };
    detach(run(this, _plan.planid, deleteBills, loading), QStringLiteral("saving plan delete"));
}

void SavingPlanDetailPage::closePage() {
    // Without a navigator around it the page stays as it is.
    if (Navigator* nav = Navigator::of(this)) nav->closeRouteOf(this);
}
