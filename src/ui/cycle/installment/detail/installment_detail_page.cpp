/*
 * Shows one installment plan with its amounts, status and bills, and runs the actions on it. The
 * presenter owns the plan; the page reads it again whenever a header is built, the periods sheet
 * is opened or an action starts. Bill events only reload the list, while a changed plan is first
 * stored in the presenter and then drawn. Settings and deletion run as detached coroutines, so
 * their callbacks hold guarded pointers to the page and test them before use.
 */
#include "ui/cycle/installment/detail/installment_detail_page.h"

#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/common/header_money_item_widget.h"
#include "ui/cycle/installment/installment_plan_bills_sheet.h"
#include "ui/cycle/installment/prepay/installment_pre_pay_submit_page.h"
#include "ui/cycle/pack_bills_view.h"
#include "ui/icons/icon_view.h"
#include "ui/parts/bill/bill_item.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/pressable_widget.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/listtile/zv_tap_row.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/zelvo_dialog.h"
#include "ui/widget/zv_option_item.h"
#include "ui/widget/zv_switch_widget.h"
#include "utils/crash/detach.h"
#include "utils/ui_hooks.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace installment_detail_page_impl {

constexpr int kHeaderColumns = 2; // two to a row, so that the long labels fit a phone
constexpr int kHeaders = 2;       // the amounts and the status row

// The settings dialog's content: the two switches, the second only while the first is on.
class DetailSettingsContent : public QWidget {
public:
    DetailSettingsContent(bool inDebt, bool feeInDebt, std::function<void(bool, bool)> onChanged)
        : _inDebt(inDebt), _feeInDebt(feeInDebt), _onChanged(std::move(onChanged)) {
        const S& s = S::of();
        setObjectName(QStringLiteral("installmentSettings"));
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        // Each switch passes its own new value together with the other one's stored value, so
        // set() gets the complete pair whichever was tapped.
        _first = new ZVSwitchWidget({.value = inDebt, .onChanged = [this](bool on) { set(on, _feeInDebt); }});
        _first->setAccessibleName(s.installment_incount());
        col->addWidget(new OptionItem(s.installment_incount(), _first));
        _second = new ZVSwitchWidget({.value = feeInDebt, .onChanged = [this](bool on) { set(_inDebt, on); }});
        _second->setAccessibleName(s.installment_fee_in_count());
        _secondRow = new OptionItem(s.installment_fee_in_count(), _second);
        col->addWidget(_secondRow);
        _secondRow->setVisible(inDebt);
    }

private:
    // Both switches report through here, which keeps the fields, the switches and the second row's
    // visibility in step. Hiding the second row does not reset its value: from (true, true),
    // turning the first off reports (false, true), and turning it on again brings back (true,
    // true).
    void set(bool inDebt, bool feeInDebt) {
        _inDebt = inDebt;
        _feeInDebt = feeInDebt;
        _first->setValue(inDebt);
        _second->setValue(feeInDebt);
        _secondRow->setVisible(inDebt);
        if (_onChanged) _onChanged(inDebt, feeInDebt);
    }
    bool _inDebt;
    bool _feeInDebt;
    std::function<void(bool, bool)> _onChanged;
    ZVSwitchWidget* _first = nullptr;
    ZVSwitchWidget* _second = nullptr;
    QWidget* _secondRow = nullptr;
};

// The status row: a card that opens the plan's periods.
class InstallmentPlanRow : public PressableWidget {
protected:
    void paintContent(QPainter& p) override {
        const double r = metrics::radius::m;
        // The card has to be painted before the base content, or it would cover what the base
        // class draws.
        rowpaint::card(p, QRectF(rect()), {r, r, r, r});
        PressableWidget::paintContent(p);
    }
};

} // namespace installment_detail_page_impl

using namespace installment_detail_page_impl;

InstallmentDetailPage::InstallmentDetailPage(Installment plan, QWidget* parent)
    : BasePage(parent), _p(std::make_unique<InstallmentDetailPresenter>(std::move(plan))) {
    setObjectName(QStringLiteral("installmentDetailPage"));
    setFocusPolicy(Qt::StrongFocus);
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    QPointer<InstallmentDetailPage> self(this);
    QWidget* settings =
        ZVAppBar::buildSimpleBarAction(this,
                                       [self] {
                                           if (self) self->openOptions();
                                       },
                                       {.icon = QStringLiteral("settings"), .tooltips = s.common_setting()});
    settings->setObjectName(QStringLiteral("installmentOptions"));
    col->addWidget(new ZVAppBar({.title = s.installment_detail_title(), .actions = {settings}, .withDivider = true}));
    // The view asks for its headers by index, 0 for the amounts and 1 for the status row, so
    // kHeaders must match the cases in buildHeader(). The group title puts the number of bills in
    // brackets, followed by the counting word.
    _view = new PackBillsView({.headerCount = kHeaders,
                               .headerBuilder = [this](const QWidget*, int index) { return buildHeader(index); },
                               .groupTitle =
                                   [](int n) {
                                       const S& s = S::of();
                                       return s.installment_bill_record() + QLatin1Char('(') + QString::number(n) +
                                              s.common_tiao() + QLatin1Char(')');
                                   }});
    col->addWidget(_view, 1);
}

InstallmentDetailPage::~InstallmentDetailPage() = default;

// The bill events ignore their payload and reload the whole list, because a changed bill may have
// joined or left this plan's pack. The reload is a local query through loadBills().
std::optional<BaseState::Handlers> InstallmentDetailPage::initEventBus() {
    return Handlers()
        .on(events::billEdit, [this](const std::optional<Bill>&) { refresh(); })
        .on(events::billDelete, [this](const std::optional<Bill>&) { refresh(); })
        .on(events::billAdd, [this](const Bill&) { refresh(); })
        .on(events::billOnSyncSuccess, [this](const QList<int>&) { refresh(); })
        .on(events::installRefreshDetails, [this](const Installment& plan) {
            // The event can concern another plan, so the id is compared first. The new plan must
            // be stored before the two calls below, since buildHeader() and loadBills() both read
            // it from the presenter; refresh() is needed too because the pack id may have changed.
            if (plan.id == _p->plan().id) {
                _p->setPlan(plan);
                rebuildHeader();
                refresh();
            }
        });
}

// The first load happens here and not in the constructor, so a page that is built but not started
// runs no bill query.
void InstallmentDetailPage::onStart() {
    setFocus();
    refresh();
}

void InstallmentDetailPage::refresh() { _view->setBills(_p->loadBills()); }

void InstallmentDetailPage::rebuildHeader() { _view->rebuildHeaders(); }

// Builds a new widget on each call and returns it without a parent, for the view to place. Index 0
// gives the amounts, any other index the status row. The side margins use the bill cards' inset so
// that the headers line up with the rows below.
QWidget* InstallmentDetailPage::buildHeader(int index) {
    const Installment& plan = _p->plan();
    const double r = metrics::radius::m;
    auto* box = new QWidget;
    auto* pad = new QVBoxLayout(box);
    pad->setContentsMargins(BillItemDelegate::kCardInset, metrics::space::m, BillItemDelegate::kCardInset, 0);
    if (index == 0) {
        auto* cells = new ZVTapRow;
        cells->setObjectName(QStringLiteral("installmentDetailCells"));
        cells->setCorners({r, r, r, r});
        auto* grid = new QGridLayout(cells);
        grid->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::m);
        grid->setHorizontalSpacing(metrics::space::s);
        grid->setVerticalSpacing(metrics::space::m);
        int i = 0;
        for (const installment_texts::Cell& c : installment_texts::detailCells(plan)) {
            // Cells fill the grid row by row: with two columns, cell 3 lands in row 1, column 1,
            // and the six cells take three rows.
            grid->addWidget(new HeaderMoneyItemWidget({.money = c.value, .label = c.label}), i / kHeaderColumns,
                            i % kHeaderColumns);
            ++i;
        }
        pad->addWidget(cells);
        return box;
    }
    // A rebuild replaces this pointer with the new row, so it should not be kept elsewhere across
    // rebuildHeader().
    _planRow = new InstallmentPlanRow;
    _planRow->setObjectName(QStringLiteral("installmentPlanRow"));
    _planRow->setRing({.radius = r});
    const installment_texts::StatusLine line = installment_texts::statusLineOf(plan);
    _planRow->setAccessibleName(line.text);
    auto* row = new QHBoxLayout(_planRow);
    row->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::m);
    row->setSpacing(metrics::space::s);
    // Error wins over hint, and a plan still running has neither and gets the main colour. The
    // count beside the text uses the same colour.
    const TextColor colour = line.error ? TextColor::Error : line.hint ? TextColor::Hint : TextColor::Main;
    row->addWidget(themedLabel(line.text, textformat::body.bold().in(colour)), 1);
    // An early repaid plan has withCount false, so its line shows the repayment time without a
    // count such as 3/12.
    if (line.withCount)
        row->addWidget(themedLabel(installment_texts::progressText(plan), textformat::body.in(colour), false));
    row->addWidget(new IconView({.glyph = QStringLiteral("chevron_right"), .size = metrics::size::icon}));
    QPointer<InstallmentDetailPage> self(this);
    // The plan is read at the moment of the click, so the sheet shows what the last setPlan()
    // stored and not the plan this row was built from.
    connect(_planRow, &QAbstractButton::clicked, this, [self] {
        if (self) InstallmentPlanBillsSheet::open(self, self->_p->plan());
    });
    pad->addWidget(_planRow);
    return box;
}

int InstallmentDetailPage::billCount() const { return _view->billCount(); }

const Installment& InstallmentDetailPage::plan() const { return _p->plan(); }

// The entries run after this method has returned, so each one tests the guarded pointer before
// calling back into the page.
void InstallmentDetailPage::openOptions() {
    const S& s = S::of();
    QPointer<InstallmentDetailPage> self(this);
    showSimpleOptionsDialog(this, s.common_option(), std::nullopt,
                            {{.text = s.common_setting(),
                              .onTap =
                                  [self] {
                                      if (self) self->openSettings();
                                  }},
                             {.text = s.installment_pre_pay(),
                              .onTap =
                                  [self] {
                                      if (self) self->openPrepay();
                                  }},
                             {.text = s.common_delete(), .onTap = [self] {
                                  if (self) self->askDelete();
                              }}});
}

void InstallmentDetailPage::openSettings() {
    const S& s = S::of();
    // The pair is shared by the dialog's content and its confirm handler, and holds the choice
    // until it is confirmed. Cancelling therefore leaves the plan untouched. A missing incount is
    // taken as 1, meaning counted, the same default noteOf() uses.
    auto values =
        std::make_shared<std::pair<bool, bool>>(_p->plan().incount.value_or(1) == 1, _p->plan().isFeeInCount());
    QPointer<InstallmentDetailPage> self(this);
    auto* content = new DetailSettingsContent(values->first, values->second, [values](bool a, bool b) {
        values->first = a;
        values->second = b;
    });
    auto* dialog = new ZVDialogReact({.title = s.common_setting(),
                                      .messageWidget = content,
                                      .confirmText = s.common_confirm(),
                                      .cancelText = s.common_cancel(),
                                      .onConfirm =
                                          [self, values] {
                                              if (!self) return;
                                              // The result is not looked at here: saveConfig()
                                              // changes the plan only after the server accepts, so
                                              // a refusal leaves the old values, which the next
                                              // opening of this dialog shows again.
                                              detach(self->_p->saveConfig(values->first, values->second),
                                                     QStringLiteral("installment settings"));
                                          },
                                      .withCancel = true,
                                      .withConfirm = true});
    showZVDialog(this, dialog);
}

void InstallmentDetailPage::openPrepay() {
    // Only a plan in progress opens the repayment page, which gets the plan as it stands now. A
    // completed plan and one in any other state get their own message.
    switch (_p->prepayAction()) {
    case InstallmentDetailPresenter::PrepayAction::Open:
        gotoPage(this, new InstallmentPrePaySubmitPage(_p->plan()));
        break;
    case InstallmentDetailPresenter::PrepayAction::ToastFinished:
        functions::toast(S::of().installment_pre_pay_status_finished());
        break;
    case InstallmentDetailPresenter::PrepayAction::ToastOther:
        functions::toast(S::of().installment_pre_pay_status_other());
        break;
    }
}

// Deletion takes two steps, a question and then a confirm code, before the request is sent. The
// page can close during either, so the pointer is tested again at each step.
void InstallmentDetailPage::askDelete() {
    const S& s = S::of();
    QPointer<InstallmentDetailPage> self(this);
    platform_utils::DialogReactOptions o;
    o.confirmText = s.common_delete();
    o.themeColor = AppTheme::current().scheme.error;
    o.confirmCallback = [self] {
        if (!self) return;
        showConfirmCodeDialog(self, [self] {
            if (!self) return;
            // A tap outside does not dismiss the loading dialog, which keeps the page covered
            // while the request runs.
            RouteHandle loading = showLoadingDialog(self, {}, {.cancelOnTouchOutSide = false});
            // This coroutine lambda captures nothing and takes its values as parameters.
            // Parameters are copied into the coroutine's frame, whereas captures live in the
            // lambda object, which is gone when the code resumes after the await.
            auto run = [](QPointer<InstallmentDetailPage> page, RouteHandle loading) -> QCoro::Task<void> {
                const bool done = co_await page->_p->deletePlan();
                // The loading dialog closes before the result is tested, so a refused deletion
                // removes it as well and leaves the page open. The page is closed only on success,
                // and only if it still exists after the wait.
                loading.close();
                if (done && page) page->closePage();
            };
            detach(run(self, loading), QStringLiteral("installment delete"));
        });
    };
    detach(platform_utils::showDialogReact(this, s.common_delete(), s.installment_delete_message(), o),
           QStringLiteral("installment delete question"));
}

// Without a navigator above the page there is no route to close, and the call does nothing.
void InstallmentDetailPage::closePage() {
    if (Navigator* nav = Navigator::of(this)) nav->closeRouteOf(this);
}
