/*
 * Builds the page of a single debt or loan and runs its finish and reopen flow. The header and the
 * buttons are made from the current asset, and both are made anew when the page rebuilds.
 * Finishing goes from a confirmation to a date picker and then to the database, while reopening
 * goes from the confirmation straight to the database. A flag shared by the button and the flow
 * blocks a second start while a write is running. Callbacks that can outlive the page hold it
 * through a QPointer and do nothing once it is gone.
 */
#include "ui/asset/detail/debt_asset_detail_page.h"

#include "bean/billlist/abs_range_bill_list.h"
#include "generated/s.h"
#include "logic/doors/asset_doors.h"
#include "responsive/responsive.h"
#include "ui/asset/debtloan/debt_bill_save_logic.h"
#include "ui/asset/debtloan/debt_forms.h"
#include "ui/asset/preview/asset_top_header_widget.h"
#include "ui/base/navigator.h"
#include "ui/icons/icon_view.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/date_picker_widget.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/zv_process_button.h"
#include "utils/clock.h"
#include "utils/crash/detach.h"
#include "utils/date_utils.h"
#include "utils/ui_hooks.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace debt_asset_detail_page_impl {

// Backdrop of the header grid. It paints its own card, so it has to ask for a repaint whenever the
// theme changes.
class GridCard : public QWidget {
public:
    GridCard() {
        AppTheme::watch(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double r = metrics::radius::m;
        rowpaint::card(p, QRectF(rect()), RoundCorners{r, r, r, r});
    }
};

QString plain(double v) { return date_utils::formatMoney(v); }

} // namespace debt_asset_detail_page_impl

using namespace debt_asset_detail_page_impl;

DebtAssetDetailPage::DebtAssetDetailPage(Asset asset, QWidget* parent) : AbsAssetDetailPage(std::move(asset), parent) {
    setObjectName(QStringLiteral("debtAssetDetailPage"));
    // Called from this constructor because virtual calls reach this class's overrides only once
    // the base constructor has finished.
    build();
}

// The tablet test comes first and is the one case where the number of cells matters: four cells on
// a tablet give 2 columns, five give 4. Otherwise a desktop window gets 4 and anything else 2.
int DebtAssetDetailPage::columnsFor(QSize window, int cellCount) {
    if (Responsive::isTablet(window)) return cellCount < 5 ? 2 : 4;
    return Responsive::isDesktop(window) ? 4 : 2;
}

QList<QWidget*> DebtAssetDetailPage::getActions() {
    const S& s = S::of();
    QPointer<DebtAssetDetailPage> self(this);
    auto* edit = new ZVBarIconButton({.glyph = QStringLiteral("edit"), .tooltip = s.common_edit(), .onTap = [self] {
                                          // The door is a replaceable hook that may be unset, in
                                          // which case the tap does nothing. The asset is read at
                                          // tap time, so an edit starts from the page's present
                                          // data and not from a copy made with the button.
                                          if (self && assetDoors().edit) assetDoors().edit(self, self->asset());
                                      }});
    edit->setObjectName(QStringLiteral("debtDetailEdit"));
    edit->setAccessibleName(s.common_edit());
    auto* del =
        new ZVBarIconButton({.glyph = QStringLiteral("delete_outline"), .tooltip = s.common_delete(), .onTap = [self] {
                                 if (!self || !assetDoors().remove) return;
                                 // The page closes only from the callback passed to the remove
                                 // door, not on the tap itself. The pointer is tested again there
                                 // because the page may have gone in the meantime.
                                 assetDoors().remove(self, self->asset(), [self] {
                                     if (self) self->closePage();
                                 });
                             }});
    del->setObjectName(QStringLiteral("debtDetailDelete"));
    del->setAccessibleName(s.common_delete());
    return {edit, del};
}

QWidget* DebtAssetDetailPage::buildHeader() {
    const S& s = S::of();
    const Asset& a = asset();
    const bool debt = a.stype == Asset::Debt;
    const std::optional<LoanInfo>& loan = a.loanInfo;
    // The header is built again on each rebuild, so the old cells must go first or the grid would
    // show them twice.
    _cells.clear();
    const QString leftTitle = a.stype == Asset::Debt   ? s.title_debtloan_left_pay_amount()
                              : a.stype == Asset::Loan ? s.title_debtloan_left_get_amount()
                                                       : QStringLiteral("--");
    // Shown without its sign, so a balance of -1200 reads as 1200. This cell must stay first,
    // since the loop below gives the large style to index 0.
    _cells.append({leftTitle, plain(Money::of(a.getDebtLoanMoney()).abs().value())});
    _cells.append(
        {s.title_debtloan_total_amount(), plain(Money::of(loan ? loan->money.value_or(0) : 0).abs().value())});
    _cells.append({debt ? s.title_debt_payed_amount() : s.title_loan_payed_amount(),
                   plain(loan ? loan->totalpay.value_or(0) : 0)});
    // The interest figure comes from the statistics of the page's bill list, not from the asset,
    // so it is only as current as that list when the header is built.
    const StatSet& stat = _p->model().list().statSet;
    _cells.append({s.title_debtloan_total_lixi(), plain(debt ? stat.zhaiwuLixiSpend : stat.zhaiwuLixiIncome)});
    if (loan && loan->startdate && !loan->startdate->isEmpty())
        _cells.append({s.title_debtloan_date(), *loan->startdate});
    if (loan && loan->enddate && !loan->enddate->isEmpty()) _cells.append({s.title_pay_debt_date(), *loan->enddate});
    _cells.append({s.debtloan_add_date(), date_utils::time2Date(a.createtime)});
    _cells.append(
        {debt ? s.title_debt_incount() : s.title_loan_incount(), a.incount == 1 ? s.common_yes() : s.common_no()});
    const bool finished = a.isFinished();
    // This cell must be appended last: the loop below finds the tappable finish date by its
    // position at the end. A time below 1 counts as no date, and the cell then says so.
    if (finished) {
        const qint64 ftime = a.extra ? a.extra->ftime.value_or(0) : 0;
        _cells.append({s.debtloan_finish_date(), ftime >= 1 ? date_utils::time2Date(ftime) : s.common_not_set()});
    }
    // Needs the final number of cells, so it has to follow every append above.
    _columns = columnsFor(Responsive::windowSize(this), int(_cells.size()));
    auto* card = new GridCard;
    card->setObjectName(QStringLiteral("debtDetailHeader"));
    auto* grid = new QGridLayout(card);
    grid->setContentsMargins(metrics::space::s, metrics::space::m, metrics::space::s, metrics::space::m);
    grid->setHorizontalSpacing(metrics::space::s);
    grid->setVerticalSpacing(metrics::space::m);
    QPointer<DebtAssetDetailPage> self(this);
    for (int i = 0; i < _cells.size(); ++i) {
        std::function<void()> tap;
        if (finished && i == _cells.size() - 1)
            tap = [self] {
                if (!self) return;
                const S& t = S::of();
                detach(platform_utils::showDialogReact(self, t.debtloan_finish_date(), t.debtloan_finish_date_hint(),
                                                       {.confirmText = t.common_close(), .withCancel = false}),
                       "finish date hint");
            };
        auto* w = new HeaderItemWidget(_cells[i].first, _cells[i].second, false, tap);
        if (i == 0)
            if (QLabel* v = w->findChild<QLabel*>(QStringLiteral("headerValue")))
                bindText(v, TextFormat{TextRole::Headline, TextColor::Main, 700});
        // Fills the grid row by row. With 9 cells in 4 columns, the last one (index 8) lands in
        // row 2, column 0.
        grid->addWidget(w, i / _columns, i % _columns);
    }
    // Equal stretch keeps the columns the same width whatever the length of their texts.
    for (int c = 0; c < _columns; ++c)
        grid->setColumnStretch(c, 1);
    return card;
}

// An open debt gets three buttons. A finished one gets only the last, greyed and labelled with its
// status, and a tap on it leads to reopening.
QWidget* DebtAssetDetailPage::buildBottomActions() {
    const S& s = S::of();
    const bool debt = isDebt();
    const bool finished = asset().isFinished();
    QList<QWidget*> buttons;
    QPointer<DebtAssetDetailPage> self(this);
    if (!finished) {
        auto* repay = new ProcessButton(debt ? s.tranfser_credit_simple() : s.title_pay_loan(), [self] {
            if (self) self->onRepay();
        });
        repay->setObjectName(QStringLiteral("debtDetailRepay"));
        auto* append = new ProcessButton(s.title_debtloan_append(), [self] {
            if (self) self->onAppend();
        });
        append->setObjectName(QStringLiteral("debtDetailAppend"));
        buttons << repay << append;
    }
    auto* icon = new IconView(
        {.glyph = QStringLiteral("done_all"), .size = 18, .color = AppTheme::color(ColorRole::ChartTooltipText)});
    _finish = new ProcessButton(finished ? s.title_debtloan_finish_status() : s.title_debtloan_finish(),
                                [self] {
                                    if (self) self->_beforeFinish();
                                },
                                {.bgColor = AppTheme::color(finished ? ColorRole::BaseGrey : ColorRole::ChartTooltip),
                                 .icon = icon,
                                 .textColor = AppTheme::color(ColorRole::ChartTooltipText)});
    _finish->setObjectName(QStringLiteral("debtDetailFinish"));
    // A rebuild during a running write makes a new button, which has to take over the busy state
    // from the flag.
    _finish->setLoading(_finishing);
    buttons << _finish;
    return buttonRow(buttons);
}

void DebtAssetDetailPage::onRepay() {
    // A balance of exactly 0 has nothing left to repay.
    if (Money::of(asset().money).isZero()) {
        functions::toast(S::of().debgloan_has_cleared());
        return;
    }
    PayDebtPage::open(this, asset());
}

void DebtAssetDetailPage::onAppend() { AppendDebtPage::open(this, asset()); }

// Both directions start at the same button, and the asset's present state picks the one to follow.
// Taps are ignored while an earlier write is still running.
void DebtAssetDetailPage::_beforeFinish() {
    if (_finishing) return;
    const S& s = S::of();
    QPointer<DebtAssetDetailPage> self(this);
    if (asset().isFinished()) {
        detach(platform_utils::showDialogReact(this, s.common_tips(), s.debtloan_cancel_finish_msg(),
                                               {.confirmCallback =
                                                    [self] {
                                                        // No date means reopen, so this path needs no
                                                        // picker.
                                                        if (self) detach(self->_doFinish(std::nullopt), "reopen debt");
                                                    }}),
               "reopen debt dialog");
        return;
    }
    detach(platform_utils::showDialogReact(this, s.common_tips(), s.debtloan_finish_msg(),
                                           {.confirmCallback =
                                                [self] {
                                                    if (self) self->_showFinishDatePicker();
                                                },
                                            .themeColor = colorOf(textformat::body.in(TextColor::Error))}),
           "finish debt dialog");
}

void DebtAssetDetailPage::_showFinishDatePicker() {
    QPointer<DebtAssetDetailPage> self(this);
    // The sheet's id is known only after openSheet returns, yet the callbacks that close it must
    // exist before that. They share this integer, which is filled in at the end of the method and
    // read when the user confirms or cancels.
    auto routeId = std::make_shared<int>(0);
    auto close = [self, routeId] {
        if (self)
            if (Navigator* nav = Navigator::of(self)) nav->closeRoute(*routeId);
    };
    DatePickerOptions o{.initialDateTime = Clock::now(),
                        .onConfirm =
                            [self, close](const QDateTime& d) {
                                // The sheet is closed first, so it is already on its way out when
                                // the write starts. Only the date part of the chosen moment is
                                // passed on.
                                close();
                                if (self) detach(self->_doFinish(d.date()), "finish debt");
                            },
                        .onCancel = close,
                        .title = S::of().select_debtloan_finish_date()};
    *routeId = openSheet(this, [o]() -> QWidget* { return new DatePickerWidget(o); }, {.isFullHeight = true});
}

// Writes the finish date, or reopens the debt when there is none, then shows the stored result.
// The busy flag is set before the first suspension, so a tap during the write finds it.
QCoro::Task<void> DebtAssetDetailPage::_doFinish(std::optional<QDate> date) {
    QPointer<DebtAssetDetailPage> self(this);
    _finishing = true;
    if (_finish) _finish->setLoading(true);
    const std::optional<Asset> row = co_await debt_bills::finish(asset().id, date);
    // The page may be destroyed while the coroutine is suspended. No member may be touched after
    // the wait until this test has passed.
    if (!self) co_return;
    // Cleared before the rebuild, because the new button copies this flag and would otherwise
    // start out as loading.
    _finishing = false;
    if (row && _p->onChangeAsset(*row)) {
        rebuild();
    }
    // Also covers the case without a rebuild, such as no row coming back, where the old button is
    // still on screen and has to stop loading. After a rebuild the pointer refers to the new
    // button.
    if (_finish) _finish->setLoading(false);
}
